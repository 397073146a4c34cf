// The real module library, loaded, run and unloaded the way the launcher does it: every
// run starts from zero and nothing of a run outlives the library.
#include "writer_config.h"
#include "zarent_contract.h"
#include "zplatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#endif

class TSel_Var : public QWidget {
    Q_OBJECT
public:
    TSel_Var() { setWindowTitle(zp::From_Cp1251(ZARENT_LAUNCHER_TITLE_CP1251)); }
    int Completions = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != ZARENT_COMPLETION_EVENT)
            return QWidget::event(e);
        ++Completions;
        return true;
    }
};

namespace {

QWidget *Module_Window()
{
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qstrcmp(w->metaObject()->className(), "TVt_Ring_f") == 0) {
            EXPECT_EQ(found, nullptr) << "one module window at a time";
            found = w;
        }
    }
    return found;
}

bool Module_Mapped()
{
#ifdef _WIN32
    return GetModuleHandleW(L"Vt_Ring.dll") != nullptr;
#else
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/Vt_Ring.so");
#endif
}

// The processes this one started that still run: the run's writer must not outlive it.
int Child_Processes()
{
#ifdef _WIN32
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int children = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        children += entry.th32ParentProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return children;
#else
    int children = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        const QByteArray pids = list.readAll().simplified(); // "123 456"
        children += pids.isEmpty() ? 0 : int(pids.count(' ')) + 1;
    }
    return children;
#endif
}

int Cycles()
{
    const int n = qEnvironmentVariableIntValue("ZARENT_MODULE_CYCLES");
    return n > 0 ? n : 2;
}

} // namespace

TEST(Module_Library, EveryRunStartsFromZeroAndUnloadLeavesNothing)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString old_dir = QDir::currentPath();
    QDir::setCurrent(work.path());
    Use_Data_Folder(work.path());
    TSel_Var launcher;
    const QByteArray name = zp::To_Cp1251(u"Цикл Повторов");
    const QByteArray group = zp::To_Cp1251(u"Группа 1");
    const QByteArray date = zp::To_Cp1251(zp::Today_Short_Date());
    TPup_Data record{name.constData(), group.constData(), date.constData(), ZARENT_REGIM_TRAINING};

    for (int cycle = 1; cycle <= Cycles(); ++cycle) {
        SCOPED_TRACE(cycle);
        void *lib = zp::Load_Section_Library(zp::Section_Library_File_Name(ZARENT_MODULE_1));
        ASSERT_NE(lib, nullptr);
        auto create = reinterpret_cast<Zarent_Create_Fn>(zp::Resolve_Symbol(lib, "Create_Vt_Ring"));
        auto show = reinterpret_cast<Zarent_Show_Fn>(zp::Resolve_Symbol(lib, "Show_Vt_Ring"));
        ASSERT_TRUE(create && show);
        ASSERT_EQ(create(&launcher), 1);
        ASSERT_EQ(show(&launcher, &record), 1);
        QWidget *window = Module_Window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());

        // A fresh run: first question, nothing answered, clock at its start.
        EXPECT_EQ(window->findChild<QLabel *>("Ques_Num")->text(), "1");
        EXPECT_EQ(window->findChild<QLabel *>("Good_Que_Num")->text(), "00");
        EXPECT_EQ(window->findChild<QLabel *>("Mark_Num")->text(), "2");
        EXPECT_EQ(window->findChild<QLabel *>("L_Time")->text(), "00 : 00");
        EXPECT_TRUE(window->findChild<QPlainTextEdit *>("Vopros")->toPlainText().endsWith(
            "Укажите участок круговой диаграммы, соответствующий процессу продувки."));

        // Leave traces in the run state: answers, skips, a mark.
        QTest::mouseClick(window->findChild<QPushButton *>("But_Answer"), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QPushButton *>("But_Next_Que"), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QPushButton *>("But_Answer"), Qt::LeftButton);
        EXPECT_EQ(window->findChild<QLabel *>("Ques_Num")->text(), "3");

        QTest::mouseClick(window->findChild<QPushButton *>("But_Exit"), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(launcher.Completions, cycle);

        EXPECT_EQ(Child_Processes(), 1) << "one writer for the run";
        zp::Unload_Library(lib);
        EXPECT_EQ(Module_Window(), nullptr) << "the window goes with the library";
        EXPECT_FALSE(Module_Mapped()) << "the library must really be unmapped";
        EXPECT_EQ(Child_Processes(), 0) << "the run's writer ends with the library";
    }
    // The runs' answers reached the writer.
    EXPECT_EQ(QFileInfo(QStringLiteral("Report/Цикл Повторов.pkd")).size(), (1 + 2 * Cycles()) * 256);
    qunsetenv("ZARENT_CONFIG");
    QDir::setCurrent(old_dir);
}

// Starts a run and ends the process with the module still loaded, as the end of a
// session does.
[[noreturn]] void Exit_With_The_Module_Loaded()
{
    TSel_Var launcher;
    const QByteArray date = zp::To_Cp1251(zp::Today_Short_Date());
    TPup_Data record{"Exit", "Group", date.constData(), ZARENT_REGIM_TRAINING};
    void *lib = zp::Load_Section_Library(zp::Section_Library_File_Name(ZARENT_MODULE_1));
    auto create = reinterpret_cast<Zarent_Create_Fn>(zp::Resolve_Symbol(lib, "Create_Vt_Ring"));
    auto show = reinterpret_cast<Zarent_Show_Fn>(zp::Resolve_Symbol(lib, "Show_Vt_Ring"));
    if (!create || create(&launcher) != 1 || show(&launcher, &record) != 1)
        std::exit(2);
    std::exit(0);
}

TEST(Module_Library, ProcessEndsCleanlyWithTheModuleLoaded)
{
    // The module's state goes with the process in an order that never reads what is gone.
    // What is still allocated then goes with the process: no leak to report (under
    // AddressSanitizer, the child reads its options from the environment at its start).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray options = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", options + (options.isEmpty() ? "" : ":") + "detect_leaks=0");
    EXPECT_EXIT(Exit_With_The_Module_Loaded(), testing::ExitedWithCode(0), "");
    if (options.isNull())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", options);
}

#include "test_library.moc"
