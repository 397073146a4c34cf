// The launcher window driven by its control names: layout, the registration steps with
// their colours and fallbacks, group list files, the hand-off to fixture modules and the
// return, and the record as a module sees it.
#include "sel_var_u.h"
#include "section_label.h"
#include "vars.h"
#include "zarent_contract.h"
#include "zplatform.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#endif

namespace {

// Label colours the section and step checks compare against: black at rest, red while hovered or
// on the step captions, green for the selected section.
const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
// Caption that every recorded message box of the launcher is expected to carry.
const QString App_Caption = QStringLiteral("ЗАРЕНТ - система контроля знаний по разделам курса");
const QString Missing_Library_Text =
    QStringLiteral("Не найден один из служебных файлов. Работа с выбранным разделом невозможна.");

// Text as its code page 1251 bytes in hex within brackets, the form in which the fixture module's
// log shows record fields; for example "x" gives "[78]".
QByteArray Hex(const QString &text) { return "[" + zp::To_Cp1251(text).toHex() + "]"; }

QStringList Items(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

class Launcher : public testing::Test {
protected:
    // Each test runs in a new temporary site, made the current folder, that holds an empty Списки
    // folder for the group lists. The fixture module logs its calls to calls.log and marks a
    // planted library's run. The create and show variables are cleared so each test starts from
    // the fixture's defaults. The locale and today's date are pinned so that the date sent to
    // modules is fixed. The seam is enabled so that message boxes are recorded for Take_Recorded.
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(site.path());
        QDir().mkdir(QStringLiteral("Списки"));
        log = site.filePath(QStringLiteral("calls.log"));
        qputenv("ZARENT_FIXTURE_LOG", QFile::encodeName(log));
        qputenv("ZARENT_PLANTED_MARKER", QFile::encodeName(site.filePath(QStringLiteral("planted-ran"))));
        qunsetenv("ZARENT_FIXTURE_CREATE");
        qunsetenv("ZARENT_FIXTURE_SHOW");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        zp::Set_Today_Override(QDate(2026, 3, 5));
        zp::seam::Enable();
        window = std::make_unique<TSel_Var>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window goes first, then the library is unloaded and the global Lib_Handle cleared, so
    // the next test starts with no module loaded; the previous current folder comes back last.
    void TearDown() override
    {
        window.reset();
        zp::Unload_Library(Vars::Lib_Handle);
        Vars::Lib_Handle = nullptr;
        zp::seam::Disable();
        zp::Set_Today_Override(std::nullopt);
        QDir::setCurrent(previous);
    }

    // Writes the bytes as they are, with no conversion, to Списки/<group>.doc relative to the
    // current folder, which is the site; the group text keeps any trailing blank in the file name.
    void Write_List(const QString &group, const QByteArray &bytes)
    {
        QFile file(QStringLiteral("Списки/") + group + QStringLiteral(".doc"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void Click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, 4)); }

    // Asserts the list is shown, since a click on a hidden list would select nothing and the test
    // would go on from the wrong state; scrolling first puts the item's rectangle inside the
    // viewport, which row 99999 of a 100000-row list needs.
    void Pick(QListWidget *list, int row, Qt::KeyboardModifiers modifiers = {})
    {
        ASSERT_TRUE(list->isVisible());
        QListWidgetItem *item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
    }

    // One entry per logged call; with no log file no module was called, and the list is empty.
    QStringList Calls() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The window's address printed with %p, the way the fixture module logs the parent window
    // handed to it.
    QString Window_Pointer() const
    {
        char text[32];
        std::snprintf(text, sizeof text, "%p", static_cast<void *>(window.get()));
        return QString::fromLatin1(text);
    }

    // Section, first group, first name, the given mode: the start button is shown then.
    void Register(TSection_Label *section, int mode = 0)
    {
        Click(section);
        Pick(window->GroupList, 0);
        Pick(window->NameList, 0);
        Pick(window->ModeList, mode);
        // The start button appears only once section, group, name and mode are all picked.
        ASSERT_TRUE(window->But_FIO_Ok->isVisible());
    }

    void Expect_Visible(std::initializer_list<QWidget *> shown, std::initializer_list<QWidget *> hidden)
    {
        for (QWidget *control : shown)
            EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
        for (QWidget *control : hidden)
            EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();
    }

    // The state after a start that failed or a module that returned: the launcher is shown and not
    // minimized.
    void Expect_Back_In_Registration()
    {
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
    }

    // The box of a group whose list could not be read.
    static QString Broken(const QString &group, const QString &cause)
    {
        // The path is given with native separators, so on Windows the message shows backslashes.
        return QStringLiteral("Список группы «%1» (%2) не прочитан: %3. Без списка группы тест не начинается: "
                              "сообщите преподавателю.")
            .arg(group, QDir::toNativeSeparators(QStringLiteral("Списки/") + group + QStringLiteral(".doc")), cause);
    }

    QTemporaryDir site;
    QString previous;
    QString log;
    // Made in SetUp after the environment, locale, date and seam are set, and destroyed first in
    // TearDown.
    std::unique_ptr<TSel_Var> window;
};

// ---- The window ---------------------------------------------------------------------

TEST_F(Launcher, WindowIsFoundAsTheContractSaysAndSitsWhereTheFormPutsIt)
{
    // The contract's class name and its code page 1251 title are what zp_find_window looks the
    // launcher up by.
    EXPECT_STREQ(window->metaObject()->className(), ZARENT_LAUNCHER_CLASS);
    EXPECT_EQ(zp_find_window(ZARENT_LAUNCHER_CLASS, ZARENT_LAUNCHER_TITLE_CP1251), window.get());
    EXPECT_EQ(window->frameGeometry(), QRect(13, 1, 780, 596));
    EXPECT_EQ(window->font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(window->font().pixelSize(), 11);

    // Each control is found by its name as well as through its member.
    const std::pair<const char *, QWidget *> controls[] = {
        {"Label1", window->Label1},
        {"Label4", window->Label4},
        {"L_Vt_Ring", window->L_Vt_Ring},
        {"L_Ind_Diag", window->L_Ind_Diag},
        {"L_TA", window->L_TA},
        {"L_Tb", window->L_Tb},
        {"L_GroupList", window->L_GroupList},
        {"GroupList", window->GroupList},
        {"L_NameList", window->L_NameList},
        {"NameList", window->NameList},
        {"L_ModeList", window->L_ModeList},
        {"ModeList", window->ModeList},
        {"But_FIO_Ok", window->But_FIO_Ok},
    };
    // The object name each control carries leads to the same widget as the member.
    for (const auto &[name, control] : controls)
        EXPECT_EQ(window->findChild<QWidget *>(QString::fromLatin1(name)), control) << name;
}

TEST_F(Launcher, ControlsHaveTheirPlacesFontsColoursAndCaptions)
{
    const struct {
        const char *name;
        QRect place;
        const char *family;
        int pixels;
        bool bold;
        bool italic;
        QColor color;
        const char *caption;
    } labels[] = {
        {"Label1", {72, 16, 221, 33}, "Courier New", 29, true, true, QColor(0, 0, 255), "ЗАРЕНТ"},
        {"Label4",
         {56, 136, 588, 27},
         "Courier New",
         24,
         true,
         false,
         QColor(128, 0, 0),
         "Система контроля знаний по разделам курса:"},
        {"L_Vt_Ring",
         {16, 176, 676, 23},
         "Courier New",
         21,
         false,
         false,
         Black,
         "1. Круговые диаграммы фаз газораспределения дизелей."},
        {"L_Ind_Diag",
         {16, 208, 676, 23},
         "Courier New",
         21,
         false,
         false,
         Black,
         "2. Индикаторные диаграммы рабочих процессов дизелей."},
        {"L_TA", {16, 240, 403, 23}, "Courier New", 21, false, false, Black, "3. Топливо и продукты сгорания."},
        {"L_Tb",
         {16, 272, 650, 23},
         "Courier New",
         21,
         false,
         false,
         Black,
         "4. Тепловой баланс двигателя внутреннего сгорания."},
        {"L_GroupList", {28, 400, 154, 16}, "MS Sans Serif", 13, false, false, Red, "Выберите Вашу группу:"},
        {"L_NameList", {300, 400, 148, 16}, "MS Sans Serif", 13, false, false, Red, "Выберите Ваше Ф.И.О.:"},
        {"L_ModeList", {580, 400, 164, 16}, "MS Sans Serif", 13, false, false, Red, "Выберите режим работы:"},
    };
    for (const auto &expected : labels) {
        SCOPED_TRACE(expected.name);
        auto *label = window->findChild<QLabel *>(QString::fromLatin1(expected.name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->geometry(), expected.place);
        EXPECT_EQ(label->text(), QString::fromUtf8(expected.caption));
        EXPECT_EQ(label->font().family(), QString::fromLatin1(expected.family));
        EXPECT_EQ(label->font().pixelSize(), expected.pixels);
        EXPECT_EQ(label->font().bold(), expected.bold);
        EXPECT_EQ(label->font().italic(), expected.italic);
        EXPECT_EQ(label->palette().color(label->foregroundRole()), expected.color);
        // The stand-in font has Cyrillic letters, and the caption fits the label's width.
        const QFontMetrics metrics(label->font());
        // Each character of the caption must exist in the label's font, and the caption drawn in
        // that font must fit the label's width.
        for (const QChar c : label->text())
            EXPECT_TRUE(metrics.inFont(c))
                << QString(c).toStdString() << " in " << QFontInfo(label->font()).family().toStdString();
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
    }

    const struct {
        QWidget *control;
        QRect place;
    } others[] = {
        {window->GroupList, {32, 424, 121, 65}},
        {window->NameList, {304, 424, 137, 137}},
        {window->ModeList, {616, 424, 89, 33}},
        {window->But_FIO_Ok, {618, 477, 86, 36}},
    };
    for (const auto &expected : others) {
        SCOPED_TRACE(expected.control->objectName().toStdString());
        EXPECT_EQ(expected.control->geometry(), expected.place);
    }
    EXPECT_EQ(window->But_FIO_Ok->text(), QStringLiteral("Начать работу"));
}

TEST_F(Launcher, ListsHoldTheirItemsInRowsOf13AndFollowTheTabOrder)
{
    // The seventh group carries a trailing blank;
    // SeventhGroupKeepsItsBlankInTheRecordAndTheFileName checks it reaches the record and the file
    // name unchanged.
    EXPECT_EQ(Items(window->GroupList),
              (QStringList{"Группа 1", "Группа 2", "Группа 3", "Группа 4", "Группа 5", "Группа 6", "Группа 7 ",
                           "Группа 8", "Группа 9", "Группа 10"}));
    // Before any group is picked the name list holds one placeholder item; note that it differs in
    // case from the "Noname" the record gets when no name is selected.
    EXPECT_EQ(Items(window->NameList), QStringList{"NoName"});
    EXPECT_EQ(Items(window->ModeList), (QStringList{"Тренировка", "Тестирование"}));

    for (QListWidget *list : {window->GroupList, window->NameList, window->ModeList}) {
        list->show();
        EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 13) << list->objectName().toStdString();
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    }

    // Walks the focus chain once round from the start button back to it, keeping only the widgets
    // that take Tab focus, which gives the order Tab moves through.
    QList<QWidget *> order;
    QWidget *next = window->But_FIO_Ok;
    do {
        if (next->focusPolicy() & Qt::TabFocus)
            order.append(next);
        next = next->nextInFocusChain();
    } while (next != window->But_FIO_Ok);
    EXPECT_EQ(order, (QList<QWidget *>{window->But_FIO_Ok, window->GroupList, window->NameList, window->ModeList}));
}

// ---- Registration -------------------------------------------------------------------

TEST_F(Launcher, SectionColoursFollowTheMouseAndTheSelection)
{
    TSection_Label *first = window->L_Vt_Ring;
    TSection_Label *third = window->L_TA;
    const QPoint bare(740, 100);

    // Hover makes a section red, and moving to the bare window surface makes it black again.
    QTest::mouseMove(window.get(), third->geometry().center());
    EXPECT_EQ(third->Font_Color(), Red);
    QTest::mouseMove(window.get(), bare);
    EXPECT_EQ(third->Font_Color(), Black);

    // Left straight for a title label, the section stays red until the bare surface.
    QTest::mouseMove(window.get(), first->geometry().center());
    QTest::mouseMove(window.get(), window->Label4->geometry().center());
    EXPECT_EQ(first->Font_Color(), Red);

    // A click marks the section with Tag 1, and it turns green once the mouse has left.
    Click(first);
    EXPECT_EQ(first->Tag, 1);
    QTest::mouseMove(window.get(), bare);
    EXPECT_EQ(first->Font_Color(), Green);

    QTest::mouseMove(window.get(), third->geometry().center());
    Click(third);
    EXPECT_EQ(third->Tag, 1);
    EXPECT_EQ(third->Font_Color(), Red);
    // Selecting another section clears the first one's mark and colour: one section is selected at
    // a time.
    EXPECT_EQ(first->Tag, 0);
    EXPECT_EQ(first->Font_Color(), Black);
    QTest::mouseMove(window.get(), bare);
    EXPECT_EQ(third->Font_Color(), Green);

    // A second click on the selected section changes no mark or colour.
    QTest::mouseMove(window.get(), third->geometry().center());
    Click(third);
    EXPECT_EQ(third->Tag, 1);
    EXPECT_EQ(first->Tag, 0);
}

TEST_F(Launcher, StepsAppearInOrderAndFillTheRecord)
{
    Write_List(QStringLiteral("Группа 1"), zp::To_Cp1251(u"Абрамов Олег Петрович\r\nБелова Анна Игоревна\r\n"));
    const auto *w = window.get();
    // No step is shown until a section is picked.
    Expect_Visible(
        {}, {w->L_GroupList, w->GroupList, w->L_NameList, w->NameList, w->L_ModeList, w->ModeList, w->But_FIO_Ok});

    Click(window->L_Ind_Diag);
    Expect_Visible({w->L_GroupList, w->GroupList},
                   {w->L_NameList, w->NameList, w->L_ModeList, w->ModeList, w->But_FIO_Ok});

    // Picking a group reads its list file into the name list and stores the group in the record as
    // bytes.
    Pick(window->GroupList, 0);
    EXPECT_EQ(Items(window->NameList), (QStringList{"Абрамов Олег Петрович", "Белова Анна Игоревна"}));
    EXPECT_STREQ(Vars::Pup_Data.Group, "\xC3\xF0\xF3\xEF\xEF\xE0 1");
    Expect_Visible({w->L_NameList, w->NameList}, {w->L_ModeList, w->ModeList, w->But_FIO_Ok});

    Pick(window->NameList, 1);
    EXPECT_EQ(QByteArray(Vars::Pup_Data.Name), zp::To_Cp1251(u"Белова Анна Игоревна"));
    Expect_Visible({w->L_ModeList, w->ModeList}, {w->But_FIO_Ok});

    // Row 1 gives Regim 0 and row 0 gives Regim 1; picking back and forth checks that each pick
    // rewrites Regim, not only the first.
    for (const auto &[row, regim] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 0}}) {
        Pick(window->ModeList, row);
        EXPECT_EQ(Vars::Pup_Data.Regim, regim) << "row " << row;
    }
    EXPECT_TRUE(window->But_FIO_Ok->isVisible());

    // Keyboard picks are clicks too.
    window->ModeList->setFocus();
    // Up from row 1 moves to row 0, which sets Regim to 1 like a click on that row.
    QTest::keyClick(window->ModeList, Qt::Key_Up);
    EXPECT_EQ(Vars::Pup_Data.Regim, 1);

    // Another section takes the lists back to the group step; the record stays.
    Click(window->L_Tb);
    Expect_Visible({w->L_GroupList, w->GroupList},
                   {w->L_NameList, w->NameList, w->L_ModeList, w->ModeList, w->But_FIO_Ok});
    EXPECT_EQ(QByteArray(Vars::Pup_Data.Name), zp::To_Cp1251(u"Белова Анна Игоревна"));
    // The whole path raised no message box.
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
}

TEST_F(Launcher, ChangingTheGroupReloadsNamesButKeepsTheLaterStepsAndTheName)
{
    Write_List(QStringLiteral("Группа 1"), zp::To_Cp1251(u"Абрамов Олег Петрович\r\n"));
    Write_List(QStringLiteral("Группа 2"), zp::To_Cp1251(u"Волкова Дарья Сергеевна\r\nГусев Иван Павлович\r\n"));
    Register(window->L_Vt_Ring);
    ASSERT_EQ(QByteArray(Vars::Pup_Data.Name), zp::To_Cp1251(u"Абрамов Олег Петрович"));

    // A new group reloads the names, yet the mode list and button stay shown, and the record keeps
    // the earlier name until another is picked.
    Pick(window->GroupList, 1);
    EXPECT_EQ(Items(window->NameList), (QStringList{"Волкова Дарья Сергеевна", "Гусев Иван Павлович"}));
    EXPECT_TRUE(window->ModeList->isVisible());
    EXPECT_TRUE(window->But_FIO_Ok->isVisible());
    EXPECT_EQ(QByteArray(Vars::Pup_Data.Name), zp::To_Cp1251(u"Абрамов Олег Петрович"));

    Pick(window->NameList, 1);
    EXPECT_EQ(QByteArray(Vars::Pup_Data.Name), zp::To_Cp1251(u"Гусев Иван Павлович"));
    // Taking the pick back leaves no name selected: the fallback name.
    Pick(window->NameList, 1, Qt::ControlModifier);
    ASSERT_TRUE(window->NameList->selectedItems().isEmpty());
    EXPECT_STREQ(Vars::Pup_Data.Name, "Noname");
}

TEST_F(Launcher, SeventhGroupKeepsItsBlankInTheRecordAndTheFileName)
{
    Write_List(QStringLiteral("Группа 7 "), zp::To_Cp1251(u"Юдин Степан Ильич\r\n"));
    Click(window->L_Vt_Ring);
    Pick(window->GroupList, 6);
    EXPECT_STREQ(Vars::Pup_Data.Group, "\xC3\xF0\xF3\xEF\xEF\xE0 7 ");
    EXPECT_EQ(Items(window->NameList), QStringList{"Юдин Степан Ильич"});
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
}

TEST_F(Launcher, GroupListFilesShowWhatTheyHold)
{
    // Cases go alternately into Группа 1 and Группа 2 (group % 2), so each pick is a change of
    // group that reads the file again: the third case, for example, writes Группа 1 and picks row
    // 0.
    const QByteArray long_line(200000, '\xC0');
    const struct {
        const char *what;
        QByteArray bytes;
        QStringList names;
    } cases[] = {
        {"CR LF", "\xC0\r\n\xC1\r\n", {"А", "Б"}},
        {"LF", "\xC0\n\xC1\n", {"А", "Б"}},
        {"CR", "\xC0\r\xC1\r", {"А", "Б"}},
        {"mixed, no final break", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        // A blank line is no name: its protocol would have no name, hidden among the others.
        {"empty line in the middle", "a\r\n\r\nb\r\n", {"a", "b"}},
        {"line of blanks", "a\r\n \t\xA0\r\nb", {"a", "b"}},
        {"only a break", "\r\n", {}},
        {"name with blanks around", " a \r\n", {" a "}},
        {"empty file", "", {}},
        {"undefined byte", "\xC0\x98\xC1", {QStringLiteral("А\uFFFDБ")}},
        {"binary", QByteArray("\x00\x01\xFF\n\x7F", 5), {QString(QChar(0)) + QChar(1) + u'я', QString(QChar(0x7F))}},
        {"very long line", long_line, {QString(long_line.size(), u'А')}},
    };
    Click(window->L_Vt_Ring);
    int group = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Группа %1").arg(group % 2 + 1);
        Write_List(name, c.bytes);
        Pick(window->GroupList, group % 2);
        EXPECT_EQ(Items(window->NameList), c.names);
        EXPECT_TRUE(window->NameList->isVisible());
        ++group;
    }
    // No file in these cases raised a message, not even the binary or the very long one.
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
    // An empty list offers no name to pick, so the mode list stays away.
    EXPECT_FALSE(window->ModeList->isVisible());
}

TEST_F(Launcher, VeryLongLineLooksLikeItsStart)
{
    // Only the start of a row can be seen; drawing no more than that must not show.
    const QString start = QStringLiteral("Иванов Иван Иванович ");
    // The line repeats the 21-character start until it is at least 3000 long, 143 times for 3003
    // characters; Группа 2 gets its first 1500. Both lists must draw the same, and Группа 1's item
    // holds just those 1500 characters, so longer lines are cut there.
    QString line = start;
    while (line.size() < 3000)
        line += start;
    Write_List(QStringLiteral("Группа 1"), zp::To_Cp1251(line) + "\r\n");
    Write_List(QStringLiteral("Группа 2"), zp::To_Cp1251(line.left(1500)) + "\r\n");
    Click(window->L_Vt_Ring);
    Pick(window->GroupList, 0);
    const QImage whole = window->NameList->grab().toImage();
    Pick(window->GroupList, 1);
    const QImage cut = window->NameList->grab().toImage();
    EXPECT_EQ(whole, cut);
    EXPECT_EQ(window->NameList->item(0)->text(), line.left(1500));
}

TEST_F(Launcher, HugeGroupListLoadsWhole)
{
    QByteArray bytes;
    // 100000 names; picking the last one also needs Pick's scroll.
    for (int i = 1; i <= 100000; ++i)
        bytes += zp::To_Cp1251(QStringLiteral("Студент %1\r\n").arg(i));
    Write_List(QStringLiteral("Группа 3"), bytes);
    Click(window->L_Vt_Ring);
    Pick(window->GroupList, 2);
    ASSERT_EQ(window->NameList->count(), 100000);
    EXPECT_EQ(window->NameList->item(99999)->text(), QStringLiteral("Студент 100000"));
    Pick(window->NameList, 99999);
    EXPECT_EQ(QByteArray(Vars::Pup_Data.Name), zp::To_Cp1251(u"Студент 100000"));
}

TEST_F(Launcher, MissingOrUnreadableGroupListStartsNothing)
{
    Write_List(QStringLiteral("Группа 1"), zp::To_Cp1251(u"Абрамов Олег Петрович\r\n"));
    // A folder where Группа 3's list file should be.
    QDir().mkdir(QStringLiteral("Списки/Группа 3.doc"));
    Click(window->L_Vt_Ring);
    Pick(window->GroupList, 0);
    Pick(window->NameList, 0);
    Pick(window->ModeList, 0);

    // Row 1 is Группа 2, which has no file; row 2 is Группа 3, whose list is a folder.
    const struct {
        int Row;
        const char *Cause;
    } cases[] = {{1, "нет такого файла"}, {2, "Это каталог, а не обычный файл"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Row);
        Pick(window->GroupList, c.Row);
        const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Text, Broken(window->GroupList->item(c.Row)->text(), QString::fromUtf8(c.Cause)));
        EXPECT_EQ(boxes[0].Caption, App_Caption);
        // A failed list empties the name, unlike a taken-back pick, which gives "Noname", while
        // the group picked is still recorded.
        EXPECT_STREQ(Vars::Pup_Data.Name, "");
        EXPECT_EQ(QByteArray(Vars::Pup_Data.Group), zp::To_Cp1251(window->GroupList->item(c.Row)->text()));
        // Neither the earlier group's names nor the steps after them stay on offer.
        EXPECT_EQ(window->NameList->count(), 0);
        Expect_Visible(
            {window->GroupList},
            {window->L_NameList, window->NameList, window->L_ModeList, window->ModeList, window->But_FIO_Ok});
    }
    // A list that is read again leads on as before.
    Pick(window->GroupList, 0);
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
    EXPECT_EQ(Items(window->NameList), QStringList{"Абрамов Олег Петрович"});
    // The name step has to be done again: the mode list does not come back by itself.
    EXPECT_FALSE(window->ModeList->isVisible());
}

// Pipes and links to devices are what a POSIX share can hold.
#ifndef _WIN32
TEST_F(Launcher, ListsThatArePipesLinksSocketsOrHugeAreNamedAndStartNothing)
{
    // Anyone who may write the lists folder may put such a file there: no click may hang or
    // eat memory, and none may let a run start without a name of the list.
    struct Watchdog {
        // If a read blocks, for example on the FIFO, the alarm's signal ends the test process
        // after 60 seconds rather than letting it hang; the destructor cancels the alarm.
        Watchdog() { alarm(60); }
        ~Watchdog() { alarm(0); }
    } watchdog;
    // Rows 0 to 8 are Группа 1 to Группа 9: a FIFO, a link to /dev/zero and a bound socket take
    // the first three lists, Группа 4 is a good list, Группа 5 a relative link to it, Группа 6 one
    // byte over the 4194304-byte limit, Группа 8 exactly at it, and Группа 9 a link to itself.
    ASSERT_EQ(::mkfifo(QFile::encodeName(QStringLiteral("Списки/Группа 1.doc")).constData(), 0666), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QStringLiteral("Списки/Группа 2.doc")));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, QFile::encodeName(QStringLiteral("Списки/Группа 3.doc")).constData());
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    Write_List(QStringLiteral("Группа 4"), zp::To_Cp1251(u"Абрамов Олег Петрович\r\n"));
    // The link points to a good list beside it, and it is still refused because it is a link.
    ASSERT_TRUE(QFile::link(QStringLiteral("Группа 4.doc"), QStringLiteral("Списки/Группа 5.doc")));
    Write_List(QStringLiteral("Группа 6"), QByteArray(4 * 1024 * 1024 + 1, 'a'));
    ASSERT_TRUE(QFile::link(QStringLiteral("Группа 9.doc"), QStringLiteral("Списки/Группа 9.doc")));
    Write_List(QStringLiteral("Группа 8"), QByteArray(4 * 1024 * 1024, 'a'));
    const struct {
        int Row;
        const char *Cause;
    } cases[] = {
        {0, "Это канал (FIFO), а не обычный файл"},
        {1, "Это символическая ссылка, а не обычный файл"},
        {2, "Это сокет, а не обычный файл"},
        {4, "Это символическая ссылка, а не обычный файл"},
        {5, "файл длиннее 4194304 байт, такого списка группы не бывает"},
        {8, "Это символическая ссылка, а не обычный файл"},
    };
    Click(window->L_Vt_Ring);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Row);
        // Each case first puts a real name in the record through Группа 4, so the failing pick is
        // seen to clear it to empty.
        Pick(window->GroupList, 3);
        Pick(window->NameList, 0);
        Pick(window->GroupList, c.Row);
        const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Text, Broken(window->GroupList->item(c.Row)->text(), QString::fromUtf8(c.Cause)));
        EXPECT_STREQ(Vars::Pup_Data.Name, "");
        EXPECT_FALSE(window->NameList->isVisible());
        EXPECT_FALSE(window->ModeList->isVisible());
    }
    // A list of just the limit loads.
    Pick(window->GroupList, 7);
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
    EXPECT_EQ(window->NameList->count(), 1);
    ::close(socket);
}

TEST_F(Launcher, ListsFolderThatIsALinkIsRefusedWhereverItLeads)
{
    // Names from a folder someone else chose are no names of the lecturer's lists, and a
    // folder link that loops must not read as a link in place of the list.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QFile list(elsewhere.filePath(QStringLiteral("Группа 1.doc")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(zp::To_Cp1251(u"Подставной Студент\r\n"));
    list.close();
    // The real lists folder is removed; in each case the link left by the previous case is deleted
    // and a new Списки link is made.
    ASSERT_TRUE(QDir(QStringLiteral("Списки")).removeRecursively());
    const struct {
        const char *What;
        QString Target;
    } cases[] = {{"to another folder", elsewhere.path()}, {"to itself", QStringLiteral("Списки")}};
    Click(window->L_Vt_Ring);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(QStringLiteral("Списки"));
        ASSERT_TRUE(QFile::link(c.Target, QStringLiteral("Списки")));
        Pick(window->GroupList, 0);
        const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(
            boxes[0].Text,
            Broken(QStringLiteral("Группа 1"), QStringLiteral("папка Списки — символическая ссылка, а не папка")));
        // The names in the folder the link leads to never reach the name list.
        EXPECT_EQ(window->NameList->count(), 0);
        EXPECT_FALSE(window->ModeList->isVisible());
    }
}
#endif

TEST_F(Launcher, ListsInUtf8OrCodePage1251)
{
    // The same two names are written in each encoding, with and without a UTF-8 byte-order mark;
    // each must read as the same names.
    const QString names = QStringLiteral("Ёлкина Алёна\r\nЩукин Юрий\r\n");
    const struct {
        const char *What;
        QByteArray Bytes;
        QStringList Names;
    } cases[] = {
        {"UTF-8", names.toUtf8(), {"Ёлкина Алёна", "Щукин Юрий"}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + names.toUtf8(), {"Ёлкина Алёна", "Щукин Юрий"}},
        {"code page 1251", zp::To_Cp1251(names), {"Ёлкина Алёна", "Щукин Юрий"}},
        {"code page 1251 with a UTF-8 byte-order mark",
         "\xEF\xBB\xBF" + zp::To_Cp1251(names),
         {"Ёлкина Алёна", "Щукин Юрий"}},
        {"code page 1251 of only ASCII", "Ivanov\r\nPetrov", {"Ivanov", "Petrov"}},
        {"code page 1251 that starts like UTF-8", "\xD0\xE0\xE9", {"Рай"}},
        {"UTF-8 cut in the last character",
         QByteArray("\xD0\xA0\xD0"),
         {QStringLiteral("Р") + QChar(0xA0) + QStringLiteral("Р")}},
    };
    Click(window->L_Vt_Ring);
    int group = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // The cases alternate between two groups so each pick reloads the list.
        Write_List(QStringLiteral("Группа %1").arg(group % 2 + 1), c.Bytes);
        Pick(window->GroupList, group % 2);
        EXPECT_EQ(Items(window->NameList), c.Names);
        ++group;
    }
}

TEST_F(Launcher, ANameThatCannotCrossIntactIsNoPick)
{
    // "a\0b" would reach the module as "a", "Müller" as "M?ller": each as another name.
    Write_List(QStringLiteral("Группа 1"), QByteArray("a\0b\n", 4) + QStringLiteral("Müller\nГусев Иван\n").toUtf8());
    Click(window->L_Vt_Ring);
    Pick(window->GroupList, 0);
    // Гусев is a name that can be written, so a valid name is in the record before each refused
    // pick.
    Pick(window->NameList, 2);
    EXPECT_EQ(QByteArray(Vars::Pup_Data.Name), zp::To_Cp1251(u"Гусев Иван"));
    const struct {
        int Row;
        QString Text;
    } cases[] = {
        {0,
         QStringLiteral("Ф.И.О. «a") + QChar(0)
             + QStringLiteral("b» нельзя записать в протокол: в нём есть нулевой символ. "
                              "Исправьте список группы.")},
        {1,
         QStringLiteral("Ф.И.О. «Müller» нельзя записать в протокол: в нём есть знаки, которых нет в кодировке "
                        "Windows-1251: ü. Исправьте список группы.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Row);
        Pick(window->NameList, c.Row);
        const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Text, c.Text);
        // A refused pick leaves the fallback name and no selected row, so the previously picked
        // name cannot start a run.
        EXPECT_STREQ(Vars::Pup_Data.Name, "Noname") << "another student's name stayed picked";
        EXPECT_TRUE(window->NameList->selectedItems().isEmpty());
    }
}

TEST_F(Launcher, WithoutTheListsFolderNothingStarts)
{
    QDir(QStringLiteral("Списки")).removeRecursively();
    Click(window->L_Vt_Ring);
    Pick(window->GroupList, 0);
    const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, Broken(QStringLiteral("Группа 1"), QStringLiteral("нет такого файла")));
    EXPECT_FALSE(window->NameList->isVisible());
    EXPECT_FALSE(window->ModeList->isVisible());
}

TEST_F(Launcher, NoRunStartsWithoutANamePickedFromTheList)
{
    Write_List(QStringLiteral("Группа 1"), zp::To_Cp1251(u"Абрамов Олег Петрович\r\n"));
    Register(window->L_Ind_Diag);
    // The pick is taken back: the mode list and the button stay, the name does not.
    Pick(window->NameList, 0, Qt::ControlModifier);
    ASSERT_TRUE(window->NameList->selectedItems().isEmpty());
    EXPECT_STREQ(Vars::Pup_Data.Name, "Noname");
    // Start with no name: one box, no call to any module, and the window stays in registration.
    Click(window->But_FIO_Ok);
    const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Выберите Ваше Ф.И.О. в списке группы: без него тест не начинается."));
    EXPECT_TRUE(Calls().isEmpty()) << Calls().join(u'\n').toStdString();
    Expect_Back_In_Registration();
    // Picking the name again starts the run.
    Pick(window->NameList, 0);
    Click(window->But_FIO_Ok);
    EXPECT_FALSE(Calls().isEmpty());
}

// ---- Hand-off and return ------------------------------------------------------------

TEST_F(Launcher, MissingLibraryBringsTheWindowBackWithOneMessage)
{
    // The first section's module is not found in these tests, so every press ends with the
    // missing-library box.
    Write_List(QStringLiteral("Группа 1"), "x\r\n");
    Register(window->L_Vt_Ring);
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        QTest::mouseClick(window->But_FIO_Ok, Qt::LeftButton);
        Expect_Back_In_Registration();
        const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].Text, Missing_Library_Text);
        EXPECT_EQ(boxes[0].Caption, App_Caption);
        EXPECT_TRUE(window->But_FIO_Ok->isVisible());
        // Nothing stays loaded after a failed load, so the next press tries again from the start.
        EXPECT_EQ(Vars::Lib_Handle, nullptr);
    }
    // A library of that name in the current folder and on the search path never ran.
    EXPECT_FALSE(QFile::exists(site.filePath(QStringLiteral("planted-ran"))));
}

TEST_F(Launcher, EntryPointResultsDecideWhetherTheModuleRuns)
{
    Write_List(QStringLiteral("Группа 1"), "x\r\n");
    // Create must return exactly 1 for Show to be called, so 0 and 2 stop there; Show then starts
    // the run for any nonzero result, so 1 and 2 run and 0 does not.
    const struct {
        const char *create;
        const char *show;
        bool runs;
        bool Show_Called;
    } cases[] = {
        {"0", "1", false, false}, {"2", "1", false, false}, {"1", "0", false, true},
        {"1", "1", true, true},   {"1", "2", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("Create ") + c.create + ", Show " + c.show);
        // Each case starts with no log, so Calls shows only this start's calls.
        QFile::remove(log);
        qputenv("ZARENT_FIXTURE_CREATE", c.create);
        qputenv("ZARENT_FIXTURE_SHOW", c.show);
        Register(window->L_Ind_Diag);
        QTest::mouseClick(window->But_FIO_Ok, Qt::LeftButton);

        // Show gets the window, the name, the group and the date as hex code page 1251 bytes, and
        // then the mode.
        QStringList expected{"Create 1 " + Window_Pointer()};
        if (c.Show_Called)
            expected.append("Show " + Window_Pointer() + " " + Hex(QStringLiteral("x")) + " "
                            + Hex(QStringLiteral("Группа 1")) + " " + Hex(QStringLiteral("05.03.26")) + " 1");
        // Each start loads the library afresh, also after a failed one.
        EXPECT_EQ(Calls(), expected);
        EXPECT_NE(Vars::Lib_Handle, nullptr);
        EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
        // A running module hides and minimizes the launcher; the posted ZARENT_WM_USER is the
        // completion, and handling it unloads the library.
        if (c.runs) {
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
            zp_post_message(window.get(), ZARENT_WM_USER);
            QCoreApplication::processEvents();
            EXPECT_EQ(Vars::Lib_Handle, nullptr);
        } else {
            // A start that does not run keeps the button, so the same registration can be started
            // again.
            EXPECT_TRUE(window->But_FIO_Ok->isVisible());
        }
        Expect_Back_In_Registration();
    }
}

TEST_F(Launcher, MissingShowEntryPointBringsTheWindowBackSilently)
{
    Write_List(QStringLiteral("Группа 1"), "x\r\n");
    Register(window->L_Tb);
    QTest::mouseClick(window->But_FIO_Ok, Qt::LeftButton);
    // The fourth section's module logs only its Create: without a Show entry point the launcher
    // comes back with no message.
    EXPECT_EQ(Calls(), QStringList{"Create Balance"});
    Expect_Back_In_Registration();
    EXPECT_TRUE(window->But_FIO_Ok->isVisible());
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
}

TEST_F(Launcher, ModuleReceivesTheRecordAsCodePage1251Bytes)
{
    Write_List(QStringLiteral("Группа 7 "), zp::To_Cp1251(u"Ёлкина Алёна Юрьевна\r\n"));
    Click(window->L_Ind_Diag);
    Pick(window->GroupList, 6);
    Pick(window->NameList, 0);
    Pick(window->ModeList, 1);
    QTest::mouseClick(window->But_FIO_Ok, Qt::LeftButton);

    // The bytes are written out here rather than converted, so that they check the conversion too.
    const QByteArray name("\xA8\xEB\xEA\xE8\xED\xE0 \xC0\xEB\xB8\xED\xE0 \xDE\xF0\xFC\xE5\xE2\xED\xE0");
    const QByteArray group("\xC3\xF0\xF3\xEF\xEF\xE0 7 ");
    const QStringList calls = Calls();
    // One Create line and one Show line; the name and group bytes are checked in the Show line.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1],
              QStringLiteral("Show %1 [%2] [%3] [%4] 0")
                  .arg(Window_Pointer(), QString::fromLatin1(name.toHex()), QString::fromLatin1(group.toHex()),
                       QString::fromLatin1(QByteArray("05.03.26").toHex())));
}

TEST_F(Launcher, ModuleWrittenInCHandsControlBack)
{
    Write_List(QStringLiteral("Группа 1"), "x\r\n");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        QFile::remove(log);
        Register(window->L_TA);
        QTest::mouseClick(window->But_FIO_Ok, Qt::LeftButton);
        // The completion is queued: the launcher is still away when the start returns.
        EXPECT_FALSE(window->isVisible());
        EXPECT_NE(Vars::Lib_Handle, nullptr);
        QCoreApplication::processEvents();

        // The module written in C logs its own form of the calls, "found-launcher" in place of a
        // window pointer.
        EXPECT_EQ(Calls(), (QStringList{"Create 1", "Show found-launcher 1"}));
        EXPECT_EQ(Vars::Lib_Handle, nullptr);
        Expect_Back_In_Registration();
        const auto *w = window.get();
        Expect_Visible(
            {w->Label1, w->Label4, w->L_Vt_Ring, w->L_Ind_Diag, w->L_TA, w->L_Tb},
            {w->L_GroupList, w->GroupList, w->L_NameList, w->NameList, w->L_ModeList, w->ModeList, w->But_FIO_Ok});
        // After the return every step is hidden again, yet the section picked before stays marked.
        EXPECT_EQ(window->L_TA->Tag, 1);
    }
}

// Keys typed on the window go to its focus widget, shown or not; none of them may reach
// a control the return has hidden.
TEST_F(Launcher, AfterARunNoKeyStartsAnythingUntilAModeIsPickedAgain)
{
    Write_List(QStringLiteral("Группа 1"), "x\r\n");
    Register(window->L_Ind_Diag);
    // Focus sits on the start button when the run begins, so after the return the keys below would
    // reach it if the hidden button kept the focus.
    window->But_FIO_Ok->setFocus();
    QTest::mouseClick(window->But_FIO_Ok, Qt::LeftButton);
    zp_post_message(window.get(), ZARENT_WM_USER);
    QCoreApplication::processEvents();
    QFile::remove(log);

    const auto *w = window.get();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Down,
                              Qt::Key_Space, Qt::Key_Backtab, Qt::Key_Return}) {
        const QWidget *focus = window->focusWidget();
        EXPECT_TRUE(focus == nullptr || focus->isVisible()) << focus->objectName().toStdString();
        QTest::keyClick(window->windowHandle(), key);
    }
    // None of the keys called a module or loaded a library.
    EXPECT_TRUE(Calls().isEmpty());
    EXPECT_EQ(Vars::Lib_Handle, nullptr);
    Expect_Back_In_Registration();
    Expect_Visible(
        {}, {w->L_GroupList, w->GroupList, w->L_NameList, w->NameList, w->L_ModeList, w->ModeList, w->But_FIO_Ok});

    // The next student goes through the steps again, and then the button starts the run.
    Register(window->L_Ind_Diag);
    QTest::mouseClick(window->But_FIO_Ok, Qt::LeftButton);
    // Create and Show again: the button works once the steps are done anew.
    EXPECT_EQ(Calls().size(), 2);
}

TEST_F(Launcher, CompletionWithoutAModuleOnlyReturnsToTheStart)
{
    Write_List(QStringLiteral("Группа 1"), "x\r\n");
    Register(window->L_Vt_Ring);
    // The window is hidden and a completion posted with no module loaded: it only brings
    // registration back.
    window->hide();
    zp_post_message(window.get(), ZARENT_WM_USER);
    QCoreApplication::processEvents();
    Expect_Back_In_Registration();
    const auto *w = window.get();
    Expect_Visible(
        {}, {w->L_GroupList, w->GroupList, w->L_NameList, w->NameList, w->L_ModeList, w->ModeList, w->But_FIO_Ok});
    EXPECT_EQ(window->L_Vt_Ring->Tag, 1);
    // The return keeps the record: the section mark and the name picked stay.
    EXPECT_STREQ(Vars::Pup_Data.Name, "x");
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
}

} // namespace
