// Item statistics on a small fixture with hand-computed values, the journal's CSV byte
// for byte, the summary line, the day's PDF report, and the exit codes of "--csv".
#include "command_line.h"
#include "csv.h"
#include "day_report.h"
#include "fixture.h"
#include "ledger_fixture.h"
#include "items.h"
#include "journal_view.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fx::Answer;

// Six tests (the right answers in brackets) and one training run that must not count:
//   R1 [3]: Q1 right, Q56 right, Q82 right     R4 [1]: Q1 wrong, Q56 right
//   R2 [2]: Q1 right, Q56 right, Q82 wrong     R5 [0]: Q1 wrong, Q56 wrong, Q82 wrong
//   R3 [1]: Q1 right, Q56 wrong, Q82 wrong     R6 [0]: Q1 wrong, Q82 wrong
// Facility: Q1 3/6 = 0.50, Q56 3/5 = 0.60, Q82 1/5 = 0.20.
// Thirds of six runs are two: top R1 R2, bottom R5 R6.
// Discrimination: Q1 1 - 0 = 1.00; Q56 1 - 0 (R5 alone was asked it) = 1.00; Q82 0.5 - 0 = 0.50.
class Items : public testing::Test {
protected:
    void SetUp() override
    {
        using S = fx::Shown;
        const std::vector<std::vector<S>> runs{
            {fx::Right_Arc, fx::Right_Point, fx::Right_Choice}, {fx::Right_Arc, fx::Right_Point, fx::Wrong_Choice},
            {fx::Right_Arc, fx::Wrong_Point, fx::Wrong_Choice}, {fx::Wrong_Arc, fx::Right_Point},
            {fx::Wrong_Arc, fx::Wrong_Point, fx::Wrong_Choice}, {fx::Wrong_Arc, fx::Wrong_Choice}};
        for (size_t r = 0; r < runs.size(); ++r) {
            std::vector<vt::Prot_Rec> recs{fx::First()};
            for (size_t a = 0; a < runs[r].size(); ++a)
                recs.push_back(Answer(uint8_t(a + 1), runs[r][a], 0, 2));
            if (r == 0) // training of the same student, all wrong on Q56
                for (uint8_t a = 1; a <= 5; ++a)
                    recs.push_back(Answer(a, fx::Wrong_Point, 0, 2, {.Regim = vt::Regim_Training}));
            fx::Write(Dir.filePath(QStringLiteral("R%1.pkd").arg(r + 1)), recs);
        }
        J = *jr::Load_Folder(Dir.path());
        // In file order, R1..R6, so that equal counts keep that order.
        for (uint32_t i = 0; i < J.Runs.size(); ++i)
            Rows.push_back(i);
    }
    QTemporaryDir Dir;
    jr::Journal J;
    std::vector<uint32_t> Rows;
};

TEST_F(Items, FacilityAndDiscriminationByHand)
{
    const std::vector<jr::Item_Stat> items = jr::Item_Analysis(J, Rows);
    ASSERT_EQ(items.size(), 3u);
    const std::tuple<unsigned, uint32_t, double, double> expected[] = {
        {82, 5, 0.2, 0.5}, {1, 6, 0.5, 1.0}, {56, 5, 0.6, 1.0}};
    for (size_t i = 0; i < 3; ++i) {
        const auto &[que, asked, facility, discrimination] = expected[i];
        SCOPED_TRACE(que);
        EXPECT_EQ(items[i].Que, que);
        EXPECT_EQ(items[i].Asked, asked);
        EXPECT_DOUBLE_EQ(items[i].Facility, facility);
        ASSERT_TRUE(items[i].Discrimination);
        EXPECT_DOUBLE_EQ(*items[i].Discrimination, discrimination);
    }
    const QByteArray csv = jr::Items_Csv(items);
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF\xD0\x92")); // BOM, "В"опрос
    EXPECT_TRUE(csv.contains("\r\n82;5;0,20;0,50;"));
    EXPECT_TRUE(csv.contains("\r\n1;6;0,50;1,00;"));
}

TEST_F(Items, FewerThanThreeTestsHaveNoDiscrimination)
{
    const std::vector<jr::Item_Stat> items = jr::Item_Analysis(J, {Rows[0], Rows[2]});
    ASSERT_FALSE(items.empty());
    for (const jr::Item_Stat &s : items)
        EXPECT_FALSE(s.Discrimination);
    EXPECT_EQ(jr::Index_Text(std::nullopt), QStringLiteral("—"));
}

TEST_F(Items, DayReportHoldsTheGroupTableMarksAndHardestQuestions)
{
    const QString html = jr::Day_Report_Html(J, QStringLiteral("Группа 3"), QStringLiteral("17.12.26"));
    EXPECT_TRUE(html.contains(QStringLiteral("Группа 3, 17.12.26")));
    EXPECT_EQ(html.count(QStringLiteral("<tr><td>")), 6 + 3); // six tests, three questions
    EXPECT_TRUE(html.contains(QStringLiteral("Не завершено: 6")));
    const QString pdf = Dir.filePath(QStringLiteral("day.pdf"));
    QString error;
    ASSERT_TRUE(jr::Write_Day_Report(J, QStringLiteral("Группа 3"), QStringLiteral("17.12.26"), pdf, &error));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    EXPECT_FALSE(jr::Write_Day_Report(J, QStringLiteral("Группа 3"), QStringLiteral("17.12.26"),
                                      Dir.filePath(QStringLiteral("none/day.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A test and a training run of two students, one with ";" and quotes in his name, which his
// file name holds escaped.
class Two_Students : public testing::Test {
protected:
    void SetUp() override
    {
        const fx::Reg petrov{QStringLiteral("17.12.26"), vt::Regim_Testing, QStringLiteral("Группа 3"),
                             QStringLiteral("Петров П.П.")};
        const fx::Reg sidorov{QStringLiteral("16.12.26"), vt::Regim_Training, QStringLiteral("Группа 3"),
                              QStringLiteral("Сидоров; \"С\"")};
        fx::Ledger_Writer w(Dir.path());
        const QString petrov_file = QStringLiteral("Петров П.П..pkd");
        const QString sidorov_file = vt::Safe_File_Name(sidorov.Name) + QStringLiteral(".pkd");
        for (const vt::Prot_Rec &r : {fx::First(petrov), Answer(1, fx::Right_Arc, 1, 5, petrov),
                                      Answer(2, fx::Wrong_Arc, 1, 2, petrov, QStringLiteral("02:10"))})
            w.Append(petrov_file, r);
        for (const vt::Prot_Rec &r : {fx::First(sidorov), Answer(1, fx::Right_Point, 1, 5, sidorov)})
            w.Append(sidorov_file, r, "sidorov", "lab-2");
        J = *jr::Load_Folder(Dir.path());
    }
    QTemporaryDir Dir;
    jr::Journal J;
};

TEST_F(Two_Students, JournalCsvByteForByte)
{
    jr::Filter all;
    all.Modes = jr::Mode_Filter::All;
    const QByteArray expected = QStringLiteral("\xFEFF"
                                               "Студент;Группа;Дата;Режим;Ответов;Верных;Оценка;Время;Состояние;"
                                               "Учётная запись;Компьютер\r\n"
                                               "Петров П.П.;Группа 3;17.12.26;Тестирование;2;1;2;02:10;не завершён;"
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
    f.Student = QStringLiteral("сидор");
    EXPECT_EQ(jr::Select_Runs(J, f).size(), 1u);
    f.Student.clear();
    f.From = QDate(2026, 12, 17);
    EXPECT_EQ(jr::Select_Runs(J, f).size(), 1u);
    f.From.reset();
    f.Group = QStringLiteral("Группа 4");
    EXPECT_TRUE(jr::Select_Runs(J, f).empty());
    f.Group.reset();
    const std::vector<uint32_t> by_time = jr::Select_Runs(J, f, jr::Column::Time, false);
    ASSERT_EQ(by_time.size(), 2u);
    EXPECT_EQ(J.Runs[by_time[0]].Time, QStringLiteral("01:00"));
    const auto groups = jr::Summaries_By_Group(J, by_time);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].first, QStringLiteral("Группа 3"));
    EXPECT_EQ(groups[0].second.Marks, (std::array<uint32_t, 4>{0, 0, 0, 1}));
    EXPECT_EQ(jr::Summary_Text(jr::Summarize(J, by_time)),
              QStringLiteral("Студентов: 2 · Прогонов: 2 · Средняя оценка: 5,0 · «5»: 1 «4»: 0 «3»: 0 «2»: 0 · "
                             "Не завершено: 1"));
}

struct Command {
    int Code;
    QByteArray Out, Err;
};

Command Run_Csv(const QStringList &args)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = jr::Csv_Command(QStringList{QStringLiteral("Zarent_Journal")} + args, out, err);
    return {code, out.data(), err.data()};
}

TEST_F(Two_Students, CsvCommandExitCodes)
{
    const QString dir = Dir.path();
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
    EXPECT_FALSE(jr::Window_Folder({"Zarent_Journal", "a", "b"}, err));
    EXPECT_FALSE(jr::Window_Folder({"Zarent_Journal", "--tests-only"}, err));
    EXPECT_TRUE(err.data().contains("Использование"));
}

// The program itself: no display is needed for the CSV, and bad arguments end with 2.
TEST_F(Two_Students, ProgramWritesCsvWithoutADisplay)
{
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
    EXPECT_EQ(p.readAllStandardOutput(), jr::Journal_Csv(J, jr::Select_Runs(J, all)));
    p.start(QStringLiteral(ZARENT_JOURNAL_BIN), {QStringLiteral("--csv"), QStringLiteral("--to")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace
