// The journal's CSV byte for byte, the summary line and the exit codes of "--csv".
#include "command_line.h"
#include "csv.h"
#include "fixture.h"
#include "ledger_fixture.h"
#include "journal_view.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fx::Answer;

// A test and a training run of two students, one with ";" and quotes in his name, which his
// file name holds escaped.
class Two_Students : public testing::Test {
protected:
    // Every record goes through Ledger_Writer so each protocol has its ledger lines, and the
    // folder is then loaded as the journal program reads it.
    void SetUp() override
    {
        const fx::Reg petrov{QStringLiteral("17.12.26"), vt::Regim_Testing, QStringLiteral("Группа 3"),
                             QStringLiteral("Петров П.П.")};
        const fx::Reg sidorov{QStringLiteral("16.12.26"), vt::Regim_Training, QStringLiteral("Группа 3"),
                              QStringLiteral("Сидоров; \"С\"")};
        fx::Ledger_Writer w(Dir.path());
        const QString petrov_file = QStringLiteral("Петров П.П..pkd");
        // Sidorov's name holds ';' and quotes, so his file name is made with Safe_File_Name, while
        // the CSV must still show the name itself.
        const QString sidorov_file = vt::Safe_File_Name(sidorov.Name) + QStringLiteral(".pkd");
        // Petrov's test: the first record and two answers, the last at 02:10, which the CSV gives
        // as the run's time.
        for (const vt::Prot_Rec &r : {fx::First(petrov), Answer(1, fx::Right_Arc, 1, 5, petrov),
                                      Answer(2, fx::Wrong_Arc, 1, 2, petrov, QStringLiteral("02:10"))})
            w.Append(petrov_file, r);
        // A different login and host check that each run's columns come from the ledger lines of
        // its own file.
        for (const vt::Prot_Rec &r : {fx::First(sidorov), Answer(1, fx::Right_Point, 1, 5, sidorov)})
            w.Append(sidorov_file, r, "sidorov", "lab-2");
        J = *jr::Load_Folder(Dir.path());
    }
    QTemporaryDir Dir;
    jr::Journal J;
};

TEST_F(Two_Students, JournalCsvByteForByte)
{
    // The default filter keeps tests only, so All is set to include the training run.
    jr::Filter all;
    all.Modes = jr::Mode_Filter::All;
    // A UTF-8 byte order mark, ';' between fields and CRLF line ends; Sidorov's name is quoted
    // with its quotes doubled, and the unfinished test has an empty mark.
    const QByteArray expected = QStringLiteral("\xFEFF"
                                               "Студент;Группа;Дата;Режим;Ответов;Верных;Оценка;Время;Состояние;"
                                               "Учётная запись;Компьютер\r\n"
                                               "Петров П.П.;Группа 3;17.12.26;Тестирование;2;1;;02:10;не завершён;"
                                               "ivanov;lab-1\r\n"
                                               "\"Сидоров; \"\"С\"\"\";Группа 3;16.12.26;Тренировка;1;1;5;01:00;—;"
                                               "sidorov;lab-2\r\n")
                                    .toUtf8();
    EXPECT_EQ(jr::Journal_Csv(J, jr::Select_Runs(J, all)), expected);
}

TEST_F(Two_Students, FiltersAndSummary)
{
    jr::Filter f;
    EXPECT_EQ(jr::Select_Runs(J, f).size(), 1u); // tests only by default
    f.Modes = jr::Mode_Filter::All;
    // Matching takes part of a name and ignores case: "сидор" finds "Сидоров".
    f.Student = QStringLiteral("сидор");
    EXPECT_EQ(jr::Select_Runs(J, f).size(), 1u);
    f.Student.clear();
    // From 17 December keeps Petrov's run of 17.12.26 and drops Sidorov's of 16.12.26.
    f.From = QDate(2026, 12, 17);
    EXPECT_EQ(jr::Select_Runs(J, f).size(), 1u);
    f.From.reset();
    f.Group = QStringLiteral("Группа 4");
    EXPECT_TRUE(jr::Select_Runs(J, f).empty());
    f.Group.reset();
    // With false the earlier time, 01:00, comes first.
    const std::vector<uint32_t> by_time = jr::Select_Runs(J, f, jr::Column::Time, false);
    ASSERT_EQ(by_time.size(), 2u);
    EXPECT_EQ(J.Runs[by_time[0]].Time, QStringLiteral("01:00"));
    const auto groups = jr::Summaries_By_Group(J, by_time);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].first, QStringLiteral("Группа 3"));
    // Neither the unfinished test nor the training run has a mark that counts.
    EXPECT_EQ(groups[0].second.Marks, (std::array<uint32_t, 4>{0, 0, 0, 0}));
    // Two students with one run each; Petrov's test is the one unfinished.
    EXPECT_EQ(jr::Summary_Text(jr::Summarize(J, by_time)),
              QStringLiteral("Студентов: 2 · Прогонов: 2 · Не завершено: 1"));
}

struct Command {
    int Code;
    QByteArray Out, Err;
};

// Runs the command inside this process with buffers as output and error streams; the program name
// comes first, as in argv.
Command Run_Csv(const QStringList &args)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = jr::Run_Command(QStringList{QStringLiteral("Zarent_Journal")} + args, out, err);
    return {code, out.data(), err.data()};
}

TEST_F(Two_Students, CsvCommandExitCodes)
{
    const QString dir = Dir.path();
    // Code 2 is for arguments that cannot be used: no folder, two folders, an unknown option, a
    // bad date, an option without its value, a repeated --group; 1 is for a folder that does not
    // exist.
    const std::pair<QStringList, int> cases[] = {
        {{"--csv", dir}, 0},
        {{"--csv"}, 2},
        {{"--csv", dir, dir}, 2},
        {{"--csv", "--bogus", dir}, 2},
        {{"--csv", "--from", "32.13.26", dir}, 2},
        {{"--csv", "--group"}, 2},
        {{"--csv", "--group", "a", "--group", "b", dir}, 2},
        {{"--csv", "/nonexistent/Report"}, 1},
    };
    for (const auto &[args, code] : cases) {
        const Command c = Run_Csv(args);
        EXPECT_EQ(c.Code, code) << args.join(' ').toStdString();
        if (code == 2) {
            EXPECT_TRUE(c.Err.contains("Использование")) << c.Err.toStdString();
        }
        // A failing command writes nothing to its output, so no partial CSV can be taken for a
        // whole one.
        if (code != 0) {
            EXPECT_TRUE(c.Out.isEmpty());
        }
    }
    const Command filtered =
        Run_Csv({"--csv", "--tests-only", "--group", "Группа 3", "--from", "17.12.2026", "--to", "2026-12-17", dir});
    EXPECT_EQ(filtered.Code, 0);
    EXPECT_EQ(filtered.Out.count("\r\n"), 2); // the header and Петров's test
    EXPECT_TRUE(filtered.Out.contains("Петров"));
}

TEST(Window_Arguments, AtMostOneFolder)
{
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    EXPECT_EQ(jr::Window_Folder({"Zarent_Journal"}, err), QString());
    EXPECT_EQ(jr::Window_Folder({"Zarent_Journal", "/srv/Report"}, err), QStringLiteral("/srv/Report"));
    EXPECT_TRUE(err.data().isEmpty());
    // More than one folder or an option is not a folder for the window: no value is returned and
    // the usage goes to err.
    EXPECT_FALSE(jr::Window_Folder({"Zarent_Journal", "a", "b"}, err));
    EXPECT_FALSE(jr::Window_Folder({"Zarent_Journal", "--tests-only"}, err));
    EXPECT_TRUE(err.data().contains("Использование"));
}

// The program itself: no display is needed for the CSV, and bad arguments end with 2.
TEST_F(Two_Students, ProgramWritesCsvWithoutADisplay)
{
    // Without DISPLAY and QT_QPA_PLATFORM the program would fail if --csv needed a display.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZARENT_JOURNAL_BIN), {QStringLiteral("--csv"), Dir.path()});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    jr::Filter all;
    all.Modes = jr::Mode_Filter::All;
    // The program's output must match, byte for byte, the CSV built inside this process.
    EXPECT_EQ(p.readAllStandardOutput(), jr::Journal_Csv(J, jr::Select_Runs(J, all)));
    // A QProcess can be started again once its run has finished; a --to with no date must end with
    // 2.
    p.start(QStringLiteral(ZARENT_JOURNAL_BIN), {QStringLiteral("--csv"), QStringLiteral("--to")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace
