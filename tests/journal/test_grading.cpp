// Grading a group: the group sheet cell by cell, marks only for finished tests, the item
// analysis by hand and under any order of the runs, and the command line's exit codes.
#include "command_line.h"
#include "day_report.h"
#include "fixture.h"
#include "group_sheet.h"
#include "items.h"
#include "journal_model.h"
#include "journal_view.h"
#include "judge.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

const fx::Shown Filler{2, 1, 1, 0, {}}; // question 2 with nothing marked: always wrong

// A run of `answers` answers of which the first `right` are right, with the stored
// counters as the module writes them and `mark` on the last answer.
std::vector<vt::Prot_Rec> Run_Of(int answers, int right, uint8_t mark, const fx::Reg &reg,
                                 const QString &time = QStringLiteral("05:00"))
{
    std::vector<vt::Prot_Rec> recs;
    for (int a = 1; a <= answers; ++a)
        recs.push_back(fx::Answer(uint8_t(a), a <= right ? fx::Right_Arc : fx::Wrong_Arc, uint8_t(std::min(a, right)),
                                  a == answers ? mark : 2, reg, time));
    return recs;
}

std::vector<vt::Prot_Rec> operator+(std::vector<vt::Prot_Rec> a, const std::vector<vt::Prot_Rec> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

fx::Reg Reg_Of(const QString &name, const QString &group = QStringLiteral("Группа 3"),
               const QString &date = QStringLiteral("17.12.26"), const QString &regim = vt::Regim_Testing)
{
    return {date, regim, group, name};
}

// ---- The group sheet ----------------------------------------------------------------------

class Sheet : public testing::Test {
protected:
    void SetUp() override
    {
        auto write = [&](const QString &name, const std::vector<vt::Prot_Rec> &recs) {
            fx::Write(Dir.filePath(name + QStringLiteral(".pkd")), std::vector<vt::Prot_Rec>{fx::First()} + recs);
        };
        const QString train = vt::Regim_Training;
        write(QStringLiteral("Андреев Андрей"), Run_Of(15, 14, 5, Reg_Of(QStringLiteral("Андреев Андрей"))));
        // Left after 9 answers: the stored mark is a 5, the test is not done.
        write(QStringLiteral("Борисов Борис"),
              Run_Of(9, 9, 5, Reg_Of(QStringLiteral("Борисов Борис")), QStringLiteral("03:10")));
        write(QStringLiteral("Васильев Василий"),
              Run_Of(15, 15, 5,
                     Reg_Of(QStringLiteral("Васильев Василий"), QStringLiteral("Группа 3"), QStringLiteral("17.12.26"),
                            train)));
        // A test on another day only.
        write(QStringLiteral("Григорьев Григорий"),
              Run_Of(15, 12, 4,
                     Reg_Of(QStringLiteral("Григорьев Григорий"), QStringLiteral("Группа 3"),
                            QStringLiteral("16.12.26"))));
        // Unfinished, then taken again to the end: the first test counts.
        write(QStringLiteral("Дмитриев Дмитрий"),
              Run_Of(5, 1, 2, Reg_Of(QStringLiteral("Дмитриев Дмитрий")))
                  + Run_Of(15, 11, 4, Reg_Of(QStringLiteral("Дмитриев Дмитрий"))));
        // Interrupted, voided by the lecturer, taken again: the second test counts.
        write(QStringLiteral("Егоров Егор"),
              Run_Of(4, 0, 2, Reg_Of(QStringLiteral("Егоров Егор")))
                  + Run_Of(15, 9, 3, Reg_Of(QStringLiteral("Егоров Егор"))));
        // Not on the list; the group typed in another case and with a blank.
        write(QStringLiteral("Жуков Жан"),
              Run_Of(15, 6, 2, Reg_Of(QStringLiteral("Жуков Жан"), QStringLiteral("группа 3 "))));
        // Another group the same day.
        write(QStringLiteral("Зуев Захар"),
              Run_Of(15, 15, 5, Reg_Of(QStringLiteral("Зуев Захар"), QStringLiteral("Группа 4"))));
        J = *jr::Load_Folder(Dir.path());
        for (jr::Run &run : J.Runs)
            if (J.Files[run.File].Student == QStringLiteral("Егоров Егор") && run.Answers() == 4)
                run.Voided = true;
    }
    QTemporaryDir Dir;
    jr::Journal J;
    const QStringList Listed{
        QStringLiteral("Андреев Андрей"),   QStringLiteral("Борисов  Борис"),     QStringLiteral(""),
        QStringLiteral("Васильев Василий"), QStringLiteral("Григорьев Григорий"), QStringLiteral("дмитриев дмитрий"),
        QStringLiteral("Егоров Егор"),      QStringLiteral("Андреев Андрей")};
};

TEST_F(Sheet, EveryListedStudentThenThoseNotListedCellByCell)
{
    const jr::Group_Sheet sheet = jr::Make_Group_Sheet(J, QStringLiteral(" ГРУППА 3"), QDate(2026, 12, 17), Listed);
    // clang-format off
    const QStringList expected[] = {
        {"1", "Андреев Андрей",     "15", "14", "05:00", "5",           ""},
        {"2", "Борисов Борис",      "9",  "9",  "03:10", "не выполнен", ""},
        {"3", "Васильев Василий",   "",   "",   "",      "н/я",         ""},
        {"4", "Григорьев Григорий", "",   "",   "",      "н/я",         ""},
        {"5", "дмитриев дмитрий",   "5",  "1",  "05:00", "не выполнен", "повторных тестов не учтено: 1"},
        {"6", "Егоров Егор",        "15", "9",  "05:00", "3",           ""},
        {"7", "Жуков Жан",          "15", "6",  "05:00", "2",           "нет в списке"},
    };
    // clang-format on
    ASSERT_EQ(sheet.Rows.size(), std::size(expected));
    for (size_t r = 0; r < sheet.Rows.size(); ++r)
        for (int c = 0; c < int(jr::Sheet_Column::Count); ++c)
            EXPECT_EQ(jr::Sheet_Cell_Text(J, sheet, r, jr::Sheet_Column(c)), expected[r][c])
                << "row " << r + 1 << ", column " << c;

    const jr::Sheet_Totals totals = jr::Count_Sheet(J, sheet);
    EXPECT_EQ(totals.Marks, (std::array<uint32_t, 4>{1, 1, 0, 1}));
    EXPECT_EQ(totals.Unfinished, 2u);
    EXPECT_EQ(totals.Absent, 2u);
    EXPECT_EQ(jr::Totals_Text(totals), QStringLiteral("«5»: 1 · «4»: 0 · «3»: 1 · «2»: 1 · не выполнен: 2 · н/я: 2"));

    const QByteArray csv = jr::Sheet_Csv(J, sheet);
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF№;Студент;Ответов;Верных;Время;Оценка;Примечание\r\n"));
    EXPECT_TRUE(csv.contains("\r\n2;Борисов Борис;9;9;03:10;не выполнен;\r\n"));
}

TEST_F(Sheet, PdfOfAGroupOfThirtyIsOnePage)
{
    // Six names of the list and one student off it, then 23 more names.
    QStringList thirty = Listed;
    for (int i = 1; i <= 23; ++i)
        thirty << QStringLiteral("Константинопольский-Длиннофамильный Студент Номер %1").arg(i);
    const jr::Group_Sheet sheet = jr::Make_Group_Sheet(J, QStringLiteral("Группа 3"), QDate(2026, 12, 17), thirty);
    ASSERT_EQ(sheet.Rows.size(), 30u);
    jr::Sheet_Header header = jr::Parse_Sheet_Config(
        QStringLiteral("# настройка\nINSTITUTION = \"Морской университет\"\nDEPARTMENT=Кафедра ДВС\nDATA_DIR=/x\n"));
    EXPECT_EQ(header.Institution, QStringLiteral("Морской университет"));
    EXPECT_EQ(header.Department, QStringLiteral("Кафедра ДВС"));
    EXPECT_FALSE(header.Discipline.isEmpty()); // the default
    header.Lecturer = QStringLiteral("Петров П.П.");
    const QString pdf = Dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(jr::Write_Sheet_Pdf(J, sheet, header, pdf).Ok());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 1);
    const zp::Result<void> failed = jr::Write_Sheet_Pdf(J, sheet, header, Dir.filePath(QStringLiteral("no/sheet.pdf")));
    EXPECT_FALSE(failed.Ok());
    EXPECT_TRUE(failed.Message().contains(QStringLiteral("sheet.pdf")));
}

TEST(Sheet_List, FoundIgnoringCaseAndBlanksAroundTheName)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Группа 7 .doc")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("Первый Студент\r\nВторой Студент\r\n").toUtf8());
    f.close();
    const zp::Result<QStringList> found = jr::Read_Sheet_List(dir.path(), QStringLiteral("группа 7"));
    ASSERT_TRUE(found.Ok()) << found.Message().toStdString();
    EXPECT_EQ(found.Value(), (QStringList{QStringLiteral("Первый Студент"), QStringLiteral("Второй Студент")}));
    const zp::Result<QStringList> missing = jr::Read_Sheet_List(dir.path(), QStringLiteral("Группа 8"));
    ASSERT_FALSE(missing.Ok());
    EXPECT_TRUE(missing.Message().contains(QStringLiteral("Группа 8")));
}

// ---- Marks of unfinished tests ------------------------------------------------------------

TEST_F(Sheet, UnfinishedTestsHaveNoMarkAndTrainingIsNeverCounted)
{
    jr::Filter all;
    all.Modes = jr::Mode_Filter::All;
    all.Group = QStringLiteral("группа 3"); // matches "Группа 3" and "группа 3 "
    const std::vector<uint32_t> runs = jr::Select_Runs(J, all);
    jr::Journal_Model table;
    table.Set_Journal(std::make_shared<const jr::Journal>(J));
    for (uint32_t i : runs) {
        const jr::Run &run = J.Runs[i];
        if (run.Kind != jr::Mode::Testing)
            continue;
        SCOPED_TRACE(run.Name.toStdString());
        const QModelIndex mark = table.index(int(i), int(jr::Column::Mark));
        // No text and no colour (an invalid one would paint the cell black).
        EXPECT_EQ(mark.data().toString(), run.Counted() ? QString::number(run.Mark) : QString());
        EXPECT_EQ(mark.data(Qt::BackgroundRole).isValid(), run.Counted());
    }
    // Counted: Андреев 5, Григорьев 4, Дмитриев 4, Егоров 3, Жуков 2; the training 5 is not.
    const jr::Summary s = jr::Summarize(J, runs);
    EXPECT_EQ(s.Marks, (std::array<uint32_t, 4>{1, 1, 2, 1}));
    EXPECT_DOUBLE_EQ(s.Mean, 18.0 / 5);
    EXPECT_EQ(s.Incomplete, 3u); // Борисов, Дмитриев's first, Егоров's voided
}

// ---- Item analysis ------------------------------------------------------------------------

// Six finished tests of 15 answers: questions 1, 56 and 82 once each (right: 1, wrong: 0),
// then 12 answers to question 2, always wrong. The rest score of an item is the run's right
// answers without it.
//        Q1 Q56 Q82  right
//   R1    1   1   0    2
//   R2    1   1   0    2
//   R3    1   0   0    1
//   R4    0   0   1    1
//   R5    0   0   1    1
//   R6    1   1   1    3
// r = (nΣxy − ΣxΣy) / √((nΣx² − (Σx)²)(nΣy² − (Σy)²)), n = 6:
//   Q1:  x 1 1 1 0 0 1, y 1 1 0 1 1 2: Σx 4, Σy 6, Σxy 4 → 24 − 24 = 0 → r = 0
//   Q56: x 1 1 0 0 0 1, y 1 1 1 1 1 2: Σx 3, Σy 7, Σxy 4, Σx² 3, Σy² 9
//        → (24 − 21) / √((18 − 9)(54 − 49)) = 3 / √45 = 0.4472
//   Q82: x 0 0 0 1 1 1, y 2 2 1 0 0 2: Σx 3, Σy 7, Σxy 2, Σx² 3, Σy² 13
//        → (12 − 21) / √(9 · 29) = −9 / √261 = −0.5571 (negative: flagged)
//   Q2:  always wrong: no variance, no value.
// Facility: Q2 0/72, Q56 3/6, Q82 3/6, Q1 4/6; Q1, Q56 and Q82 have fewer than 10 answers.
// An unfinished test and a training run of the same folder change none of it.
class Items : public testing::Test {
protected:
    void SetUp() override
    {
        const int pattern[6][3] = {{1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {1, 1, 1}};
        const fx::Shown right[3] = {fx::Right_Arc, fx::Right_Point, fx::Right_Choice};
        const fx::Shown wrong[3] = {fx::Wrong_Arc, fx::Wrong_Point, fx::Wrong_Choice};
        for (int r = 0; r < 6; ++r) {
            std::vector<vt::Prot_Rec> recs{fx::First()};
            int good = 0;
            for (int q = 0; q < 3; ++q) {
                good += pattern[r][q];
                recs.push_back(fx::Answer(uint8_t(q + 1), pattern[r][q] ? right[q] : wrong[q], uint8_t(good), 2));
            }
            for (int a = 4; a <= 15; ++a)
                recs.push_back(fx::Answer(uint8_t(a), Filler, uint8_t(good), 2));
            if (r == 0) {
                for (uint8_t a = 1; a <= 5; ++a) // unfinished
                    recs.push_back(fx::Answer(a, fx::Right_Choice, a, 5));
                for (uint8_t a = 1; a <= 15; ++a) // training
                    recs.push_back(fx::Answer(a, fx::Wrong_Point, 0, 2, {.Regim = vt::Regim_Training}));
            }
            fx::Write(Dir.filePath(QStringLiteral("R%1.pkd").arg(r + 1)), recs);
        }
        J = *jr::Load_Folder(Dir.path());
        Rows.resize(J.Runs.size());
        std::iota(Rows.begin(), Rows.end(), 0u);
    }
    QTemporaryDir Dir;
    jr::Journal J;
    std::vector<uint32_t> Rows;
};

TEST_F(Items, PointBiserialAgainstTheRestScoreByHand)
{
    ASSERT_FALSE(jr::Is_Right(2, Filler.Diag, Filler.Sch, 0, {}));
    EXPECT_EQ(jr::Counted_Tests(J, Rows), 6u);
    const std::vector<jr::Item_Stat> items = jr::Item_Analysis(J, Rows);
    struct Expected {
        unsigned Que;
        uint32_t Asked;
        double Facility;
        std::optional<double> Discrimination;
        bool Few, Negative;
    };
    // clang-format off
    const Expected expected[] = {
        {2,  72, 0.0,     std::nullopt,          false, false},
        {56, 6,  0.5,     3 / std::sqrt(45.0),   true,  false},
        {82, 6,  0.5,     -9 / std::sqrt(261.0), true,  true},
        {1,  6,  4.0 / 6, 0.0,                   true,  false},
    };
    // clang-format on
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        const Expected &e = expected[i];
        SCOPED_TRACE(e.Que);
        EXPECT_EQ(items[i].Que, e.Que);
        EXPECT_EQ(items[i].Asked, e.Asked);
        EXPECT_DOUBLE_EQ(items[i].Facility, e.Facility);
        ASSERT_EQ(items[i].Discrimination.has_value(), e.Discrimination.has_value());
        if (e.Discrimination) {
            EXPECT_NEAR(*items[i].Discrimination, *e.Discrimination, 1e-12);
        }
        EXPECT_EQ(items[i].Few(), e.Few);
        EXPECT_EQ(items[i].Negative(), e.Negative);
    }
    EXPECT_EQ(jr::Item_Cell_Text(items[3], jr::Item_Column::Discrimination), QStringLiteral("0,00"));
    EXPECT_TRUE(jr::Item_Cell_Text(items[2], jr::Item_Column::Note).contains(QStringLiteral("отрицательное")));
    // Only a question answered often enough is named among the hardest.
    const std::vector<jr::Item_Stat> hardest = jr::Hardest(items, 5);
    ASSERT_EQ(hardest.size(), 1u);
    EXPECT_EQ(hardest[0].Que, 2u);
    const QString html = jr::Day_Report_Html(J, QStringLiteral("Группа 3"), QStringLiteral("17.12.26"));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>2</td><td>72</td><td>0,00</td><td>—</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<td>56</td>")));
}

TEST_F(Items, NoOrderOfTheRunsChangesAnyValue)
{
    const std::vector<jr::Item_Stat> first = jr::Item_Analysis(J, Rows);
    std::vector<uint32_t> order = Rows;
    int permutations = 0;
    do {
        const std::vector<jr::Item_Stat> again = jr::Item_Analysis(J, order);
        ASSERT_EQ(again.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(again[i].Que, first[i].Que);
            EXPECT_EQ(again[i].Asked, first[i].Asked);
            EXPECT_EQ(again[i].Right, first[i].Right);
            EXPECT_EQ(again[i].Discrimination, first[i].Discrimination); // to the last bit
        }
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(permutations, 40320); // eight runs: six tests, an unfinished one, a training run
}

// ---- The command line ---------------------------------------------------------------------

struct Command {
    int Code;
    QByteArray Out, Err;
};

Command Run_Journal(const QStringList &args)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = jr::Run_Command(QStringList{QStringLiteral("Zarent_Journal")} + args, out, err);
    return {code, out.data(), err.data()};
}

TEST_F(Sheet, CommandExitCodes)
{
    // The data folder: Report with the protocols, Списки with the lists.
    QTemporaryDir data;
    const QString report = data.filePath(QStringLiteral("Report"));
    ASSERT_TRUE(QDir(Dir.path()).rename(Dir.path(), report));
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("Списки")));
    QFile list(data.filePath(QStringLiteral("Списки/Группа 3 .doc")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(Listed.join(u'\n').toUtf8());
    list.close();
    const QString pdf = data.filePath(QStringLiteral("sheet.pdf"));
    struct Case {
        QStringList Args;
        int Code;
        const char *Says; // on standard output for 0, on error output otherwise
    };
    // clang-format off
    const Case cases[] = {
        {{"--help"},                                                   0, "Использование"},
        {{"--version"},                                                0, "Zarent_Journal 1."},
        {{"--csv", report},                                            0, "Андреев"},
        {{"--csv", "--group", " группа 3 ", report},                   0, "Жуков"},
        {{"--csv", "--group", "Группа 9", report},                     1, "нет группы «Группа 9»"},
        {{"--csv", "--from", "18.12.26", "--to", "17.12.26", report},  1, "позже"},
        {{"--csv", "--from", "32.13.26", report},                      2, "не дата"},
        {{"--csv", "--bogus", report},                                 2, "Неизвестный ключ"},
        {{"--csv", "--items", report},                                 2, "Укажите одно"},
        {{"--items", "--group", "группа 3", report},                   0, "Вопрос;Задан раз"},
        {{"--items", "--pdf", pdf, report},                            2, "не применяется"},
        {{"--sheet", "Группа 3", "17.12.2026", report},                0, "не выполнен"},
        {{"--sheet", "группа 3", "17.12.26", "--pdf", pdf, report},    0, ""},
        {{"--sheet", "Группа 9", "17.12.26", report},                  1, "нет группы «Группа 9»"},
        {{"--sheet", "Группа 3", "31.02.26", report},                  1, "не дата"},
        {{"--sheet", "Группа 3", report},                              2, "нужны дата и папка"},
        {{"--sheet", "Группа 3", "17.12.26", "--group", "x", report},  2, "не применяется"},
        {{"--csv", "/nonexistent/Report"},                             1, "не найдена"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const Command got = Run_Journal(c.Args);
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        EXPECT_EQ(got.Code, c.Code) << got.Err.toStdString();
        EXPECT_TRUE((c.Code == 0 ? got.Out : got.Err).contains(c.Says))
            << got.Out.toStdString() << got.Err.toStdString();
        if (c.Code != 0) {
            EXPECT_TRUE(got.Out.isEmpty());
        }
    }
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));
}

// The program itself, without a display: help, version and a sheet's PDF.
TEST(Program, HelpVersionAndSheetWithoutADisplay)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    const std::pair<QStringList, int> cases[] = {
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--sheet", "Группа 1", "17.12.26", "--pdf", dir.filePath("s.pdf"), dir.path()}, 1}, // no such group
    };
    for (const auto &[args, code] : cases) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZARENT_JOURNAL_BIN), args);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), code) << args.join(' ').toStdString() << p.readAllStandardError().toStdString();
    }
}

} // namespace
