// The platform layer: code page 1251, short dates, message boxes and their seam, the
// completion message held back while a box is open, window lookup, picture resources
// and where section libraries are loaded from.
#include "zplatform.h"

#include "sel_var_u.h"
#include "zarent_contract.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// ---- Code page 1251 ----------------------------------------------------------------

TEST(Cp1251, KnownBytesDecodeToTheirCharacters)
{
    // Each row pairs one byte with the single UTF-16 unit From_Cp1251 must give for it. The rows
    // cover ASCII, both ends of the Cyrillic block, Ё, ё, Ukrainian letters and the punctuation
    // between 0x80 and 0xBF. They also cover 0x98, which the code page leaves undefined and so
    // decodes to U+FFFD, and NUL, which must still give a one-character string.
    const struct {
        unsigned char byte;
        char16_t character;
    } cases[] = {
        {0x41, u'A'}, {0x7F, 0x007F}, {0xC0, u'А'},   {0xDF, u'Я'},   {0xE0, u'а'}, {0xFF, u'я'},
        {0xA8, u'Ё'}, {0xB8, u'ё'},   {0xB9, u'№'},   {0x88, u'€'},   {0x80, u'Ђ'}, {0x96, u'–'},
        {0x97, u'—'}, {0xAB, u'«'},   {0xBB, u'»'},   {0xA0, 0x00A0}, {0xA5, u'Ґ'}, {0xB4, u'ґ'},
        {0xB2, u'І'}, {0xBF, u'ї'},   {0x98, 0xFFFD}, {0x00, 0x0000},
    };
    for (const auto &c : cases) {
        const char byte = static_cast<char>(c.byte);
        // A view of exactly one byte, so NUL is counted by length and does not end the text; size
        // 1 is asserted before the character is read.
        const QString text = zp::From_Cp1251(QByteArrayView(&byte, 1));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), c.character) << "byte " << int(c.byte);
    }
}

// 0x98 is skipped because it decodes to U+FFFD, and To_Cp1251 turns that into '?', so it can never
// come back as 0x98.
TEST(Cp1251, EveryDefinedByteSurvivesTheRoundTrip)
{
    for (int value = 0; value < 256; ++value) {
        if (value == 0x98)
            continue;
        const QByteArray byte(1, static_cast<char>(value));
        EXPECT_EQ(zp::To_Cp1251(zp::From_Cp1251(byte)), byte) << "byte " << value;
    }
}

// The contract bytes must decode to this exact title and encode back to the same bytes, because
// the window lookup below matches titles by these bytes.
TEST(Cp1251, TitleOfTheLauncherMatchesTheContract)
{
    const QString title = QStringLiteral("ЗЕЛОР (ВИНСК) - кафедра \"Тавролин\"");
    EXPECT_EQ(zp::From_Cp1251(ZARENT_LAUNCHER_TITLE_CP1251), title);
    EXPECT_EQ(zp::To_Cp1251(title), QByteArray(ZARENT_LAUNCHER_TITLE_CP1251));
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // Each Cyrillic letter maps to its own byte (И, в, а, н to C8 E2 E0 ED), while 中, which the
    // code page lacks, becomes a single '?'.
    EXPECT_EQ(zp::To_Cp1251(u"Иван 中 ok"), QByteArray("\xC8\xE2\xE0\xED ? ok"));
    // One character outside the basic plane, one mark.
    EXPECT_EQ(zp::To_Cp1251(QString::fromUtf8("a\xF0\x9F\x98\x80z")), QByteArray("a?z"));
    // U+FFFD is also outside the code page and becomes '?'.
    EXPECT_EQ(zp::To_Cp1251(QString(QChar(0xFFFD))), QByteArray("?"));
}

// ---- Short dates -------------------------------------------------------------------

class ShortDate : public testing::Test {
protected:
    // Restores the system locale and clears the date override, so a later test neither writes
    // dates in a foreign locale nor sees a fixed today.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        zp::Set_Today_Override(std::nullopt);
    }
};

// 5 March 2026 must always read "05.03.26", as day, month and two-digit year, even where the
// locale would put the month first, as in the United States.
TEST_F(ShortDate, IsTheSameTextInEveryLocale)
{
    // Computers of one lab may differ in their locales; the one-test-a-day rule compares
    // the texts they write.
    const QDate date(2026, 3, 5);
    const std::pair<QLocale::Language, QLocale::Territory> locales[] = {
        {QLocale::Russian, QLocale::Russia},        {QLocale::English, QLocale::UnitedStates},
        {QLocale::English, QLocale::UnitedKingdom}, {QLocale::Japanese, QLocale::Japan},
        {QLocale::Hungarian, QLocale::Hungary},     {QLocale::Dutch, QLocale::Netherlands},
    };
    for (const auto &[language, territory] : locales) {
        QLocale::setDefault(QLocale(language, territory));
        EXPECT_EQ(zp::Short_Date_Text(date), QStringLiteral("05.03.26")) << QLocale().name().toStdString();
    }
}

// While an override is set, both Today and Today_Short_Date return it (31 December 2025 reads
// "31.12.25"); once cleared, they fall back to the current date in dd.MM.yy form.
TEST_F(ShortDate, TodayComesFromTheOverrideWhileOneIsSet)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    zp::Set_Today_Override(QDate(2025, 12, 31));
    EXPECT_EQ(zp::Today_Short_Date(), QStringLiteral("31.12.25"));
    EXPECT_EQ(zp::Today(), QDate(2025, 12, 31));
    zp::Set_Today_Override(std::nullopt);
    EXPECT_EQ(zp::Today_Short_Date(), QDate::currentDate().toString(QStringLiteral("dd.MM.yy")));
}

// A text within the limit is returned unchanged. Otherwise both ends are kept around one ellipsis:
// "abcdefgh" with limit 5 gives 2 + 1 + 2 = 5 units, "ab…gh". With no limit given, a
// ten-million-character name comes out at 200 units and keeps both its ends.
TEST(Texts, LongTextsAreShortenedInTheMiddle)
{
    EXPECT_EQ(zp::Elide_Middle(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(zp::Elide_Middle(QStringLiteral("abcdefgh"), 5), QStringLiteral("ab…gh"));
    const QString name = QStringLiteral("Начало") + QString(10000000, u'ы') + QStringLiteral("Конец");
    const QString shown = zp::Elide_Middle(name);
    EXPECT_EQ(shown.size(), 200);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Начало")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Конец")));
    // A character outside the basic plane is never cut in half.
    const QString pairs = QString::fromUcs4(U"😀😀😀😀😀😀");
    // Six characters outside the basic plane take twelve units. For each limit from 3 to 6, the
    // result must fit the limit and keep no lone surrogate half at either end or beside the
    // ellipsis, so a side may end up shorter than an even split.
    for (const qsizetype max : {3, 4, 5, 6}) {
        const QString cut = zp::Elide_Middle(pairs, max);
        EXPECT_LE(cut.size(), max);
        EXPECT_FALSE(cut.front().isLowSurrogate() || cut.back().isHighSurrogate()) << max;
        const qsizetype dots = cut.indexOf(QChar(0x2026));
        EXPECT_FALSE(cut.at(dots - 1).isHighSurrogate()) << max;
        if (dots + 1 < cut.size()) {
            EXPECT_FALSE(cut.at(dots + 1).isLowSurrogate()) << max;
        }
    }
}

// ---- Message boxes and the seam ----------------------------------------------------

class Boxes : public testing::Test {
protected:
    // With the seam on, boxes are recorded and answered from its queue instead of being shown. It
    // is turned off after each test so the real-box test below gets a real dialog.
    void SetUp() override { zp::seam::Enable(); }
    void TearDown() override { zp::seam::Disable(); }
};

// The plain box is recorded with its own caption. The one queued answer, true, goes to the first
// confirmation; the second finds the queue empty and gets false. Both confirmations carry the
// fixed caption "Предупреждение", and Take_Recorded empties the record, so a second call returns
// nothing.
TEST_F(Boxes, SeamRecordsBoxesAndAnswersConfirmationsFromItsQueue)
{
    zp::Message_Box(nullptr, QStringLiteral("Текст"), QStringLiteral("Заголовок"));
    zp::seam::Queue_Confirm_Answer(true);
    EXPECT_TRUE(zp::Confirm_Warning(nullptr, QStringLiteral("Завершить?")));
    EXPECT_FALSE(zp::Confirm_Warning(nullptr, QStringLiteral("Ещё раз?")));

    const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Текст"));
    EXPECT_EQ(boxes[0].Caption, QStringLiteral("Заголовок"));
    EXPECT_FALSE(boxes[0].Confirmation);
    EXPECT_EQ(boxes[1].Caption, QStringLiteral("Предупреждение"));
    EXPECT_TRUE(boxes[1].Confirmation);
    EXPECT_EQ(boxes[2].Text, QStringLiteral("Ещё раз?"));
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
}

// The real box, answered from inside its own event loop.
TEST(RealBoxes, ConfirmationReadsInRussian)
{
    // The translations must be set up first for the standard Yes and No buttons to read in
    // Russian.
    zp::Setup_Translations();
    QString title;
    QStringList buttons;
    // Confirm_Warning blocks in the box's own modal loop, so a zero timer queued beforehand fires
    // inside that loop, while the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (const QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
            buttons << box->button(b)->text().remove(u'&');
        // Clicking No closes the box, so Confirm_Warning returns false.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(zp::Confirm_Warning(nullptr, QStringLiteral("Завершить тестирование?")));
    EXPECT_EQ(title, QStringLiteral("Предупреждение"));
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
}

// The hook sees the box as already open: the outer box counts 1, and the box opened from inside
// its hook counts 2. Only the first call nests, so the second hook call opens nothing, and the
// count is back to 0 once both have closed.
TEST_F(Boxes, BoxCountsAsOpenWhileItsHookRuns)
{
    QList<int> counts_seen;
    zp::seam::Set_While_Open([&](const zp::Recorded_Box &) {
        counts_seen.append(zp::Open_Boxes());
        if (counts_seen.size() == 1)
            zp::Message_Box(nullptr, QStringLiteral("внутри"), QString());
    });
    zp::Message_Box(nullptr, QStringLiteral("снаружи"), QString());
    EXPECT_EQ(counts_seen, (QList<int>{1, 2}));
    EXPECT_EQ(zp::Open_Boxes(), 0);
}

// Guarded catches whatever the handler throws and reports it as a box. The caption is the owner
// window's title, or the application name when there is no owner. A thrown value that is not an
// exception, here the int 42, still gets a non-empty text.
TEST_F(Boxes, ErrorLeavingAHandlerIsReportedUnderTheWindowTitle)
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Окно"));
    zp::Guarded(&owner, [] { throw std::runtime_error("Не удалось записать файл"); });
    zp::Guarded(nullptr, [] { throw std::runtime_error("без окна"); });
    zp::Guarded(&owner, [] { throw 42; });

    const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Не удалось записать файл"));
    EXPECT_EQ(boxes[0].Caption, QStringLiteral("Окно"));
    EXPECT_EQ(boxes[1].Caption, QCoreApplication::applicationName());
    EXPECT_FALSE(boxes[2].Text.isEmpty());
    EXPECT_EQ(boxes[2].Caption, QStringLiteral("Окно"));
}

// ---- Windows and the completion message ----------------------------------------------

class Receiver : public QWidget {
public:
    // Counts completion events delivered to this widget.
    int completions = 0;

protected:
    bool event(QEvent *event) override
    {
        // The completion event is consumed here and never reaches QWidget::event.
        if (event->type() == ZARENT_COMPLETION_EVENT) {
            ++completions;
            return true;
        }
        return QWidget::event(event);
    }
};

// Posting returns 1 and only queues the event, so the count stays 0 until the event loop runs; a
// null window returns 0.
TEST_F(Boxes, CompletionIsQueuedNeverSent)
{
    Receiver receiver;
    EXPECT_EQ(zp_post_message(&receiver, ZARENT_WM_USER), 1);
    EXPECT_EQ(receiver.completions, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.completions, 1);
    EXPECT_EQ(zp_post_message(nullptr, ZARENT_WM_USER), 0);
}

// The outer box's hook opens an inner box, whose hook posts a completion and spins the event loop.
// Neither that loop nor the outer hook's loop delivers it while a box is open, so 0 is seen
// inside. After the outer box closes it is still 0, and exactly one completion arrives on the next
// pass of the loop.
TEST_F(Boxes, CompletionPostedWhileBoxesAreOpenArrivesAfterTheLastCloses)
{
    Receiver receiver;
    int seen_inside_boxes = -1;
    zp::seam::Set_While_Open([&](const zp::Recorded_Box &box) {
        if (box.Text == QStringLiteral("внешнее")) {
            zp::Message_Box(nullptr, QStringLiteral("внутреннее"), QString());
            // The outer box is still open: its nested loop must not deliver it.
            QCoreApplication::processEvents();
            seen_inside_boxes = receiver.completions;
        } else {
            zp_post_message(&receiver, ZARENT_WM_USER);
            QCoreApplication::processEvents();
        }
    });
    zp::Message_Box(nullptr, QStringLiteral("внешнее"), QString());
    EXPECT_EQ(seen_inside_boxes, 0);
    EXPECT_EQ(receiver.completions, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.completions, 1);
}

// Completions are held for two windows while a box is open, and one window is deleted before the
// box closes. The held completion for the deleted window is dropped, while the other window
// receives its one.
TEST_F(Boxes, CompletionHeldForAWindowThatIsGoneIsDropped)
{
    auto *gone = new Receiver;
    Receiver staying;
    zp::seam::Set_While_Open([&](const zp::Recorded_Box &) {
        zp_post_message(gone, ZARENT_WM_USER);
        zp_post_message(&staying, ZARENT_WM_USER);
        delete gone;
    });
    zp::Message_Box(nullptr, QStringLiteral("окно закрывается"), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(staying.completions, 1);
}

// TSel_Var sets the launcher's title, and neither widget is ever shown, so hidden windows are
// searched too. The class name decides between two windows with the same title: the launcher class
// finds the launcher, and "QWidget" finds the plain widget. A wrong title or class finds nothing,
// and so does the launcher once its title changes.
TEST(Windows, LauncherIsFoundByClassNameAndTitleEvenWhenHidden)
{
    TSel_Var launcher;
    ASSERT_EQ(launcher.windowTitle(), zp::From_Cp1251(ZARENT_LAUNCHER_TITLE_CP1251));
    QWidget other;
    other.setWindowTitle(launcher.windowTitle());

    EXPECT_EQ(zp_find_window(ZARENT_LAUNCHER_CLASS, ZARENT_LAUNCHER_TITLE_CP1251), &launcher);
    EXPECT_EQ(zp::Find_Top_Level_Window("QWidget", launcher.windowTitle()), &other);
    EXPECT_EQ(zp_find_window(ZARENT_LAUNCHER_CLASS, "other title"), nullptr);
    EXPECT_EQ(zp_find_window("TOther", ZARENT_LAUNCHER_TITLE_CP1251), nullptr);
    launcher.setWindowTitle(QStringLiteral("ЗЕЛОР"));
    EXPECT_EQ(zp_find_window(ZARENT_LAUNCHER_CLASS, ZARENT_LAUNCHER_TITLE_CP1251), nullptr);
}

// ---- Picture resources -------------------------------------------------------------

TEST(Resources, PictureIsFoundWhateverTheCaseAndExtension)
{
    // "point_DOT" names the picture in a different case from how it is stored, and the picture
    // comes back at the requested 12×12.
    const QImage dot =
        zp::Load_Bitmap_Resource(QStringLiteral(":/Fixture"), QStringLiteral("point_DOT"), QSize(12, 12));
    ASSERT_FALSE(dot.isNull());
    EXPECT_EQ(dot.size(), QSize(12, 12));
    // Drawn red on the left half, and on white where the drawing leaves it bare.
    EXPECT_EQ(dot.pixelColor(2, 6), QColor(255, 0, 0));
    EXPECT_EQ(dot.pixelColor(10, 6), QColor(255, 255, 255));
    // The same drawing under a name without an extension is known by its content.
    const QImage bare =
        zp::Load_Bitmap_Resource(QStringLiteral(":/Fixture"), QStringLiteral("Bare_Dot"), QSize(12, 12));
    // A resource without an extension is recognised by its content and must give the same image.
    EXPECT_EQ(bare, dot);

    // The requested size does not enlarge a picture: TINY stays 2×1 when 40×40 is asked for.
    const QImage tiny = zp::Load_Bitmap_Resource(QStringLiteral(":/Fixture"), QStringLiteral("TINY"), QSize(40, 40));
    ASSERT_EQ(tiny.size(), QSize(2, 1));
    EXPECT_EQ(tiny.pixelColor(1, 0), QColor(0, 128, 0));

    // A name must match in full, since "Point" does not find point_DOT; an unknown resource prefix
    // also gives a null image.
    EXPECT_TRUE(zp::Load_Bitmap_Resource(QStringLiteral(":/Fixture"), QStringLiteral("Point"), QSize(6, 6)).isNull());
    EXPECT_TRUE(zp::Load_Bitmap_Resource(QStringLiteral(":/None"), QStringLiteral("Tiny"), QSize(6, 6)).isNull());
}

// ---- Section libraries -------------------------------------------------------------

TEST(Libraries, SectionLibraryLoadsFromTheProgramsFolder)
{
    // The module constant maps to the file name "Ic_Plot.so".
    EXPECT_EQ(zp::Section_Library_File_Name(QStringLiteral(ZARENT_MODULE_2)), QStringLiteral("Ic_Plot.so"));
    void *library = zp::Load_Section_Library(QStringLiteral("Ic_Plot.so"));
    ASSERT_NE(library, nullptr);
    // Resolve_Symbol finds what the library exports and gives null for a symbol it lacks.
    EXPECT_NE(zp::Resolve_Symbol(library, "Create_Ic_Plot"), nullptr);
    EXPECT_EQ(zp::Resolve_Symbol(library, "Create_Fuel"), nullptr);
    zp::Unload_Library(library);
    // Unloading null is accepted, and a file that does not exist loads as null.
    zp::Unload_Library(nullptr);
    EXPECT_EQ(zp::Load_Section_Library(QStringLiteral("Missing.so")), nullptr);
}

// Each test gets a fresh temporary folder whose marker path is passed through the environment; the
// planted library creates the marker when it is loaded. The working folder is switched to the
// planted folder and put back in TearDown.
class Planted : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        marker = folder.filePath(QStringLiteral("planted-ran"));
        qputenv("ZARENT_PLANTED_MARKER", QFile::encodeName(marker));
        // The planted library lies in the current folder and on LD_LIBRARY_PATH (set for
        // the test process), where a search for its bare name would find it.
        ASSERT_TRUE(qgetenv("LD_LIBRARY_PATH").contains(ZARENT_PLANTED_DIR))
            << "run through ctest, which puts the planted folder on LD_LIBRARY_PATH";
        previous = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(ZARENT_PLANTED_DIR));
        ASSERT_TRUE(QFile::exists(QStringLiteral("Vt_Ring.so")));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    QTemporaryDir folder;
    QString marker;
    QString previous;
};

TEST_F(Planted, PlantedLibraryRunsWhenLoaded)
{
    // The working folder holds a library that runs once it is loaded: the tests below
    // see that nothing loads it.
    void *handle = dlopen("./Vt_Ring.so", RTLD_NOW);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(QFile::exists(marker));
    dlclose(handle);
}

TEST_F(Planted, PlatformLayerComesFromTheProgramsFolder)
{
    // This process: its platform layer is the one beside it, not the planted one.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains(ZARENT_BIN_DIR "/libzplatform.so"));
    EXPECT_FALSE(mapped.contains(ZARENT_PLANTED_DIR "/libzplatform.so"));
    EXPECT_FALSE(QFile::exists(marker));

    // The launcher and a module, with the planted folder as the working folder and on
    // LD_LIBRARY_PATH, also as an empty entry that stands for the working folder.
    for (const char *binary : {"/Test_Zarent", "/Vt_Ring.so"}) {
        SCOPED_TRACE(binary);
        QProcess loader;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The leading ':' adds an empty entry, which the dynamic loader reads as the working
        // folder, ahead of the planted folder.
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(":" ZARENT_PLANTED_DIR));
        loader.setProcessEnvironment(env);
        // The loader's --list option prints how each dependency resolves without running the
        // binary.
        loader.start(QStringLiteral("/lib64/ld-linux-x86-64.so.2"),
                     {QStringLiteral("--list"), QStringLiteral(ZARENT_BIN_DIR) + QString::fromLatin1(binary)});
        ASSERT_TRUE(loader.waitForFinished(30000));
        const QByteArray listed = loader.readAllStandardOutput();
        EXPECT_TRUE(listed.contains("libzplatform.so => " ZARENT_BIN_DIR "/libzplatform.so")) << listed.toStdString();

        // Their own folder and nothing else: no RUNPATH, which comes after LD_LIBRARY_PATH,
        // and no empty entry, which stands for the working folder.
        QProcess elf;
        elf.start(QStringLiteral("readelf"),
                  {QStringLiteral("-d"), QStringLiteral(ZARENT_BIN_DIR) + QString::fromLatin1(binary)});
        ASSERT_TRUE(elf.waitForFinished(30000));
        const QByteArray dynamic = elf.readAllStandardOutput();
        // DT_RPATH is searched before LD_LIBRARY_PATH and DT_RUNPATH after it, so only an RPATH of
        // exactly $ORIGIN keeps both binaries on their own folder.
        EXPECT_TRUE(dynamic.contains("Library rpath: [$ORIGIN]\n")) << dynamic.toStdString();
        EXPECT_FALSE(dynamic.contains("RUNPATH")) << dynamic.toStdString();
    }
}

// Load_Refusal returns an empty text for an acceptable library. Otherwise it returns a reason
// followed by a fixed closing sentence. For example, folder 0755 with library 0775 gives
// "Библиотека раздела <path> доступна для записи группе пользователей … Раздел не запущен.
// Сообщите администратору."
TEST(Libraries, LibraryOthersCanChangeIsRefusedWithItsReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString library = folder.filePath(QStringLiteral("Vt_Ring.so"));
    QFile file(library);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray dir = QFile::encodeName(folder.path()), lib = QFile::encodeName(library);
    // Another ordinary user: a library of theirs would run in the session of whoever starts
    // the program, root's included.
    const uid_t other = ::getuid() == 65534 ? 65533 : 65534;
    const uid_t self = ::getuid();
    // Only an effective root can give files to another user, so the rows that need a change of
    // owner are skipped otherwise.
    const bool can_give_away = ::geteuid() == 0;
    const struct {
        mode_t Dir, Lib;
        uid_t Dir_Owner, Lib_Owner;
        const char *Refusal;
    } cases[] = {
        {0755, 0755, self, self, nullptr},
        {0755, 0644, self, self, nullptr},
        {0755, 0666, self, self, "Библиотека раздела %1 доступна для записи всем пользователям"},
        {0755, 0775, self, self, "Библиотека раздела %1 доступна для записи группе пользователей"},
        {0777, 0755, self, self, "Папка программы %2 доступна для записи всем пользователям"},
        {01777, 0755, self, self, "Папка программы %2 доступна для записи всем пользователям"},
        {0775, 0755, self, self, "Папка программы %2 доступна для записи группе пользователей"},
        {0755, 0755, self, other, "Библиотека раздела %1 принадлежит пользователю"},
        {0755, 0755, other, self, "Папка программы %2 принадлежит пользователю"},
        {0755, 0755, other, other, "Библиотека раздела %1 принадлежит пользователю"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.Dir << " " << c.Lib << std::dec << " " << c.Dir_Owner << " "
                                        << c.Lib_Owner);
        if ((c.Dir_Owner != self || c.Lib_Owner != self) && !can_give_away)
            continue;
        // A gid of -1 leaves the group unchanged; the owner is set first and the mode after it,
        // for both the folder and the library.
        ASSERT_EQ(::lchown(dir.constData(), c.Dir_Owner, gid_t(-1)), 0);
        ASSERT_EQ(::lchown(lib.constData(), c.Lib_Owner, gid_t(-1)), 0);
        ASSERT_EQ(::chmod(dir.constData(), c.Dir), 0);
        ASSERT_EQ(::chmod(lib.constData(), c.Lib), 0);
        const QString refusal = zp::Load_Refusal(library);
        if (c.Refusal == nullptr) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        EXPECT_TRUE(
            refusal.startsWith(QString::fromUtf8(c.Refusal).replace("%1", library).replace("%2", folder.path())))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.endsWith(QStringLiteral(" Раздел не запущен. Сообщите администратору.")))
            << refusal.toStdString();
        // A refusal over ownership names the other user's uid in parentheses. When both the folder
        // and the library belong to another user, the library's reason is the one given.
        if (c.Dir_Owner != self || c.Lib_Owner != self) {
            EXPECT_TRUE(refusal.contains(QStringLiteral("(%1)").arg(other))) << refusal.toStdString();
        }
    }
    ::lchown(dir.constData(), self, gid_t(-1));
    ::chmod(dir.constData(), 0700);
}

// A symbolic link to a real library, a link that points to itself and a folder named like a
// library are each refused with their own text. A missing file is not refused here: its refusal is
// empty.
TEST(Libraries, LinksAndOtherFilesInPlaceOfALibraryAreRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString real = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Balance.so"));
    const QString link = folder.filePath(QStringLiteral("Link.so"));
    const QString loop = folder.filePath(QStringLiteral("Loop.so"));
    const QString sub = folder.filePath(QStringLiteral("Folder.so"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(QFile::link(loop, loop));
    ASSERT_TRUE(QDir().mkdir(sub));
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    const QString link_text = QStringLiteral(" — символическая ссылка, а не файл.");
    EXPECT_TRUE(zp::Load_Refusal(link).startsWith(QStringLiteral("Библиотека раздела ") + link + link_text));
    EXPECT_TRUE(zp::Load_Refusal(loop).startsWith(QStringLiteral("Библиотека раздела ") + loop + link_text));
    EXPECT_TRUE(zp::Load_Refusal(sub).startsWith(QStringLiteral("Библиотека раздела ") + sub
                                                 + QStringLiteral(": Это каталог, а не обычный файл.")));
    EXPECT_TRUE(zp::Load_Refusal(folder.filePath(QStringLiteral("Missing.so"))).isEmpty());
}

TEST(Libraries, LibraryOthersCanChangeNeverRuns)
{
    // A copy of a fixture module beside this program, writable by everyone.
    const QString name = QStringLiteral("Open_%1.so").arg(QCoreApplication::applicationPid());
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Balance.so")), path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    QString refusal;
    // The copy is writable by everyone, so it is refused with its reason, and /proc/self/maps
    // shows it was never mapped.
    void *library = zp::Load_Section_Library(name, &refusal);
    EXPECT_EQ(library, nullptr);
    zp::Unload_Library(library);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Библиотека раздела ") + path)) << refusal.toStdString();
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains(QFile::encodeName(name))) << "the library was loaded";
    ::chmod(QFile::encodeName(path).constData(), 0644);
    refusal.clear();
    // Loaded through its opened file, again and again: each load is the library asked for,
    // and each unload really unmaps it.
    for (int round = 0; round < 3; ++round) {
        library = zp::Load_Section_Library(name, &refusal);
        ASSERT_NE(library, nullptr);
        EXPECT_TRUE(refusal.isEmpty());
        void *other = zp::Load_Section_Library(QStringLiteral("Ic_Plot.so"));
        ASSERT_NE(other, nullptr);
        EXPECT_NE(zp::Resolve_Symbol(library, "Create_Balance"), nullptr);
        EXPECT_EQ(zp::Resolve_Symbol(library, "Create_Ic_Plot"), nullptr);
        EXPECT_NE(zp::Resolve_Symbol(other, "Create_Ic_Plot"), nullptr);
        zp::Unload_Library(library);
        zp::Unload_Library(other);
        QFile now(QStringLiteral("/proc/self/maps"));
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        EXPECT_FALSE(now.readAll().contains(QFile::encodeName(name))) << "the library stayed mapped";
    }
    // A library of another user beside the program: root's session must not run it.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, gid_t(-1)), 0);
        refusal.clear();
        EXPECT_EQ(zp::Load_Section_Library(name, &refusal), nullptr);
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Библиотека раздела %1 принадлежит пользователю").arg(path)))
            << refusal.toStdString();
    }
    QFile::remove(path);
}

// ---- Files others place --------------------------------------------------------------

TEST(Files, EveryFailureReadsInRussian)
{
    // Whatever the system's language: a text of the system would reach a student untranslated.
    for (int err = 1; err < 134; ++err) {
        // Every errno from 1 to 133 must give a text containing at least one Cyrillic character.
        const QString text = zp::System_Error_Text(err);
        SCOPED_TRACE(testing::Message() << err << " " << text.toStdString());
        EXPECT_TRUE(
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; }));
    }
}

TEST(Files, LinksLoopsAndSocketsAreToldApart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    // The tree holds a link to itself, a link to /dev/null, a folder, a link to that folder and a
    // socket inside the folder.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop")), dir.filePath(QStringLiteral("loop"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("link.doc"))));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("lists")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("lists")), dir.filePath(QStringLiteral("lists-link"))));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socket_path = QFile::encodeName(dir.filePath(QStringLiteral("lists/socket.doc")));
    // sun_path is a fixed array, so the path must fit with its terminating NUL before it is
    // copied.
    ASSERT_LT(size_t(socket_path.size()), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.constData());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);

    // What opening without following a link says, and what the path tells of it.
    const struct {
        const char *Path;
        const char *Text;
    } opened[] = {
        {"link.doc", "Это символическая ссылка, а не обычный файл"},
        {"loop/list.doc", "Символические ссылки на пути замкнуты в петлю"},
        {"lists/socket.doc", "Это сокет, а не обычный файл"},
    };
    for (const auto &c : opened) {
        SCOPED_TRACE(c.Path);
        const QString path = dir.filePath(QString::fromUtf8(c.Path));
        // O_NOFOLLOW makes opening a final symbolic link fail, and opening a socket also fails.
        // Both link.doc and loop/list.doc fail with ELOOP, but Open_Error_Text tells a final link
        // apart from a loop on the path.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        ASSERT_LT(fd, 0);
        // errno still holds the failure of the open call, because the failed assertion is the only
        // statement between them.
        EXPECT_EQ(zp::Open_Error_Text(path, errno), QString::fromUtf8(c.Text));
    }

    // Read_Placed_File rejects a folder that is itself a link, even one pointing to a real folder.
    // It reports a loop on the folder's path with the folder named, a file that is not regular,
    // and a name that leads out of the folder with "../".
    const struct {
        const char *Folder, *Name;
        const char *Text; // %1: the folder's path
    } placed[] = {
        {"loop", "list.doc", "папка %1 — символическая ссылка, а не папка"},
        {"loop/lists", "list.doc", "папка %1: Символические ссылки на пути замкнуты в петлю"},
        {"lists-link", "list.doc", "папка %1 — символическая ссылка, а не папка"},
        {"link.doc", "list.doc", "папка %1 — символическая ссылка, а не папка"},
        {"lists", "socket.doc", "Это сокет, а не обычный файл"},
        {"", "link.doc", "Это символическая ссылка, а не обычный файл"},
        {"", "lists", "Это каталог, а не обычный файл"},
        {"", "../x", "имя файла ../x ведёт за пределы папки"},
    };
    for (const auto &c : placed) {
        SCOPED_TRACE(testing::Message() << c.Folder << " " << c.Name);
        const QString path = dir.filePath(QString::fromUtf8(c.Folder));
        const auto read = zp::Read_Placed_File(path, QString::fromUtf8(c.Name), 100);
        ASSERT_FALSE(read.Ok());
        EXPECT_EQ(read.Message(), QString::fromUtf8(c.Text).replace(QStringLiteral("%1"), path));
    }
    // A missing folder, and a missing file in a folder that exists, both give a result whose
    // Value() is false.
    EXPECT_FALSE(zp::Read_Placed_File(dir.filePath(QStringLiteral("none")), QStringLiteral("a"), 1).Value());
    EXPECT_FALSE(zp::Read_Placed_File(dir.filePath(QStringLiteral("lists")), QStringLiteral("a"), 1).Value());
    ::close(socket);
}

// A bare name, a relative path with a folder, an absolute path into the planted folder and a path
// through ".." each return null, and the marker stays absent, so none of them ran the planted
// copy.
TEST_F(Planted, PlantedLibraryNeverRuns)
{
    EXPECT_EQ(zp::Load_Section_Library(QStringLiteral("Vt_Ring.so")), nullptr);
    EXPECT_EQ(zp::Load_Section_Library(QStringLiteral("planted/Vt_Ring.so")), nullptr);
    EXPECT_EQ(zp::Load_Section_Library(QStringLiteral(ZARENT_PLANTED_DIR "/Vt_Ring.so")), nullptr);
    EXPECT_EQ(zp::Load_Section_Library(QStringLiteral("../launcher-tests/planted/Vt_Ring.so")), nullptr);
    EXPECT_FALSE(QFile::exists(marker));
}

} // namespace
