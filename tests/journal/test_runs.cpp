// Reading a Report folder: how runs are told apart in a file that mixes days and modes,
// the counters of a run, and files that cannot be used listed without stopping the rest.
#include "fixture.h"
#include "journal_data.h"

#include <QDir>
#include <QTemporaryDir>

#include <tuple>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using fx::Answer;

// The folders here have no ledger: that is said once, first, and the rest is what the
// protocols themselves give.
class Folder : public testing::Test {
protected:
    QString Path(const QString &name) const { return Dir.filePath(name); }
    jr::Journal Load() const
    {
        jr::Journal j = *jr::Load_Folder(Dir.path());
        EXPECT_FALSE(j.Problems.empty());
        if (!j.Problems.empty()) {
            EXPECT_EQ(j.Problems.front().File, QStringLiteral("zarent.ledger"));
            j.Problems.erase(j.Problems.begin());
        }
        return j;
    }
    QTemporaryDir Dir;
};

// A run begins at answer number 1, where the registration (date, mode, group, name)
// changes, or where the number goes back; an answer repeating the number before it stays.
TEST_F(Folder, RunsOfAFileMixingDaysAndModes)
{
    const fx::Reg test_16{QStringLiteral("16.12.26"), vt::Regim_Testing};
    const fx::Reg train_16{QStringLiteral("16.12.26"), vt::Regim_Training};
    const fx::Reg train_17{QStringLiteral("17.12.26"), vt::Regim_Training};
    const fx::Reg test_17{QStringLiteral("17.12.26"), vt::Regim_Testing};
    std::vector<vt::Prot_Rec> recs{fx::First(train_16)};
    // 16th: two training runs back to back, each from answer 1.
    recs.push_back(Answer(1, fx::Right_Arc, 1, 5, train_16));
    recs.push_back(Answer(2, fx::Wrong_Arc, 1, 2, train_16));
    recs.push_back(Answer(1, fx::Right_Point, 1, 5, train_16));
    // 16th: a test of 15 answers, its last answer recorded twice.
    for (uint8_t n = 1; n <= 15; ++n)
        recs.push_back(Answer(n, fx::Right_Choice, n, 5, test_16, QStringLiteral("%1:00").arg(n)));
    recs.push_back(Answer(15, fx::Right_Choice, 16, 5, test_16, QStringLiteral("15:30")));
    // 17th: training whose first answers are lost (it starts at 3, the mode and date change)
    recs.push_back(Answer(3, fx::Right_Arc, 3, 5, train_17));
    recs.push_back(Answer(4, fx::Right_Arc, 4, 5, train_17));
    // a test that stops after 2 answers
    recs.push_back(Answer(1, fx::Wrong_Arc, 0, 2, test_17));
    recs.push_back(Answer(2, fx::Right_Arc, 1, 2, test_17));
    // training numbered on from the test's 2 (the mode changes), then numbers going back
    recs.push_back(Answer(2, fx::Right_Arc, 1, 2, train_17));
    recs.push_back(Answer(3, fx::Right_Arc, 2, 3, train_17));
    recs.push_back(Answer(2, fx::Right_Arc, 3, 5, train_17));
    fx::Write(Path(QStringLiteral("Иванов Иван.pkd")), recs);

    const jr::Journal j = Load();
    ASSERT_TRUE(j.Problems.empty());
    ASSERT_EQ(j.Files.size(), 1u);
    EXPECT_EQ(j.Files[0].Student, QStringLiteral("Иванов Иван"));
    struct Expect {
        uint32_t Answers;
        jr::Mode Kind;
        QString Date;
        bool Complete;
        uint8_t Good;
    };
    const std::vector<Expect> expected{
        {2, jr::Mode::Training, "16.12.26", false, 1}, {1, jr::Mode::Training, "16.12.26", false, 1},
        {16, jr::Mode::Testing, "16.12.26", true, 16}, {2, jr::Mode::Training, "17.12.26", false, 4},
        {2, jr::Mode::Testing, "17.12.26", false, 1},  {2, jr::Mode::Training, "17.12.26", false, 2},
        {1, jr::Mode::Training, "17.12.26", false, 3}};
    ASSERT_EQ(j.Runs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const jr::Run &r = j.Runs[i];
        EXPECT_EQ(r.Answers(), expected[i].Answers);
        EXPECT_EQ(r.Kind, expected[i].Kind);
        EXPECT_EQ(r.Date_Text, expected[i].Date);
        EXPECT_EQ(r.Complete, expected[i].Complete);
        EXPECT_EQ(r.Good, expected[i].Good);
    }
    EXPECT_EQ(j.Runs[2].Time, QStringLiteral("15:30"));
    EXPECT_EQ(j.Runs[2].Seconds, 15u * 60 + 30);
    EXPECT_EQ(j.Runs[2].Day, QDate(2026, 12, 16));
    EXPECT_EQ(j.Runs[2].Mark, 5);
    EXPECT_EQ(jr::Status_Text(j.Runs[2]), QStringLiteral("не подтверждён журналом учёта; завершён"));
    EXPECT_EQ(jr::Status_Text(j.Runs[4]), QStringLiteral("не подтверждён журналом учёта; не завершён"));
    EXPECT_EQ(jr::Status_Text(j.Runs[0]), QStringLiteral("не подтверждён журналом учёта; —"));
}

// The re-judged verdict against the counter stored in the records: agreement, a counter
// that counted a wrong answer, and a run starting without answer 1 whose first step is unknown.
TEST_F(Folder, StoredCounterCheckedAgainstTheKey)
{
    fx::Write(Path(QStringLiteral("Иванов Иван.pkd")),
              {fx::First(), Answer(1, fx::Right_Arc, 1, 5), Answer(2, fx::Wrong_Arc, 2, 5),
               Answer(3, fx::Right_Point, 3, 5)});
    const fx::Reg petrov{.Name = QStringLiteral("Петров Пётр")};
    fx::Write(Path(QStringLiteral("Петров Пётр.pkd")),
              {fx::First(petrov), Answer(4, fx::Wrong_Arc, 7, 5, petrov), Answer(5, fx::Right_Arc, 8, 5, petrov)});
    const jr::Journal j = Load();
    ASSERT_EQ(j.Runs.size(), 2u);
    const auto &a = j.Files[j.Runs[0].File].Answers;
    EXPECT_EQ(a[0].Counter, jr::Stored::Right);
    EXPECT_EQ(a[1].Counter, jr::Stored::Right);
    EXPECT_FALSE(a[1].Right);
    EXPECT_TRUE(j.Runs[0].Disagrees);
    EXPECT_EQ(j.Runs[0].Rejudged, 2u);
    EXPECT_EQ(jr::Status_Text(j.Runs[0]),
              QStringLiteral("не подтверждён журналом учёта; не завершён; по ключу верных 2"));
    const auto &b = j.Files[j.Runs[1].File].Answers;
    EXPECT_EQ(b[0].Counter, jr::Stored::Unknown);
    EXPECT_EQ(b[1].Counter, jr::Stored::Right);
    EXPECT_FALSE(j.Runs[1].Disagrees);
}

TEST_F(Folder, FilesThatCannotBeUsedAreListedAndTheRestLoads)
{
    // Each file's records name its student, as the module writes them.
    auto of = [](const char *name) { return fx::Reg{.Name = QString::fromLatin1(name)}; };
    fx::Write(Path(QStringLiteral("good.pkd")), {fx::First(of("good")), Answer(1, fx::Right_Arc, 1, 5, of("good"))});
    fx::Write(Path(QStringLiteral("cut.pkd")), {fx::First(of("cut")), Answer(1, fx::Right_Arc, 1, 5, of("cut"))},
              QByteArray(100, 'x'));
    QFile text(Path(QStringLiteral("text.pkd")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(256, 'A'));
    text.close();
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder.pkd")));
#ifndef _WIN32
    // A pipe and a symbolic link: Windows folders hold neither.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("fifo.pkd"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("good.pkd")), Path(QStringLiteral("link.pkd"))));
#endif
    fx::Write(Path(QStringLiteral("empty.pkd")), {});
    // Record 0 of a file that was empty when the first answer came is that answer.
    fx::Write(Path(QStringLiteral("headless.pkd")), {Answer(1, fx::Right_Arc, 1, 5, of("headless"))});
    // A record with a question number outside the bank is left out, the others kept.
    vt::Prot_Rec bad = Answer(2, fx::Right_Arc, 2, 5, of("odd"));
    bad.Que = 101;
    fx::Write(Path(QStringLiteral("odd.pkd")), {fx::First(of("odd")), Answer(1, fx::Right_Arc, 1, 5, of("odd")), bad});

    const jr::Journal j = Load();
    std::map<QString, QString> problems;
    for (const jr::Problem &p : j.Problems)
        problems[p.File] += p.Reason;
#ifdef _WIN32
    EXPECT_EQ(problems.size(), 4u);
#else
    EXPECT_EQ(problems.size(), 6u);
    EXPECT_TRUE(problems[QStringLiteral("fifo.pkd")].contains(QStringLiteral("не обычный файл")));
    EXPECT_TRUE(problems[QStringLiteral("link.pkd")].contains(QStringLiteral("ссылка")));
#endif
    EXPECT_TRUE(problems[QStringLiteral("cut.pkd")].contains(QStringLiteral("неполная")));
    EXPECT_TRUE(problems[QStringLiteral("text.pkd")].contains(QStringLiteral("не протокол")));
    EXPECT_TRUE(problems[QStringLiteral("folder.pkd")].contains(QStringLiteral("не обычный файл")));
    EXPECT_TRUE(problems[QStringLiteral("odd.pkd")].contains(QStringLiteral("запись 2")));

    // good, cut (its whole records), empty, headless and odd load; one run each but empty.
    std::map<QString, uint32_t> answers;
    for (const jr::Run &r : j.Runs)
        answers[j.Files[r.File].Student] += r.Answers();
    EXPECT_EQ(answers, (std::map<QString, uint32_t>{{"cut", 1}, {"good", 1}, {"headless", 1}, {"odd", 1}}));
}

// The records of one file, handed over without a file (as the fuzzing of the reader does),
// give what loading the folder gives of that file: its runs, counters and problems.
TEST_F(Folder, RecordsOfOneFileLoadAsTheFolderLoadsThem)
{
    const fx::Reg training{QStringLiteral("16.12.26"), vt::Regim_Training};
    vt::Prot_Rec bad = Answer(3, fx::Right_Point, 2, 5);
    bad.Diag = 9;
    const std::vector<vt::Prot_Rec> recs = {fx::First(),
                                            Answer(1, fx::Right_Arc, 1, 5, training),
                                            Answer(2, fx::Wrong_Point, 1, 5, training),
                                            Answer(1, fx::Right_Choice, 1, 5),
                                            Answer(2, fx::Wrong_Arc, 2, 5),
                                            bad};
    const QString path = Path(QStringLiteral("Петров%2FПётр.pkd"));
    fx::Write(path, recs, QByteArray(7, 'x'));
    const jr::Journal from_folder = Load();
    // The folder's own problems (no ledger beside the protocols) are not the file's.
    std::vector<jr::Problem> file_problems;
    for (const jr::Problem &p : from_folder.Problems)
        if (p.File == QStringLiteral("Петров%2FПётр.pkd"))
            file_problems.push_back(p);
    // The cut record, the wrong diagram, and the records' name that is not the file's.
    ASSERT_EQ(file_problems.size(), 3u);
    const jr::Journal from_records = jr::Load_Records(path, recs, QStringLiteral("последняя запись неполная"));

    ASSERT_EQ(from_records.Files.size(), 1u);
    EXPECT_EQ(from_records.Files[0].Student, QStringLiteral("Петров/Пётр"));
    EXPECT_EQ(from_records.Files[0].Answers.size(), from_folder.Files[0].Answers.size());
    ASSERT_EQ(from_records.Runs.size(), 2u);
    ASSERT_EQ(from_records.Runs.size(), from_folder.Runs.size());
    for (size_t i = 0; i < from_records.Runs.size(); ++i) {
        const jr::Run &a = from_records.Runs[i], &b = from_folder.Runs[i];
        EXPECT_EQ(std::tie(a.Begin, a.End, a.Kind, a.Date_Text, a.Group, a.Rejudged, a.Disagrees, a.Group_Rank),
                  std::tie(b.Begin, b.End, b.Kind, b.Date_Text, b.Group, b.Rejudged, b.Disagrees, b.Group_Rank));
        EXPECT_EQ(a.Day, b.Day);
    }
    EXPECT_EQ(from_records.Groups, from_folder.Groups);
    ASSERT_EQ(from_records.Problems.size(), 3u);
    EXPECT_EQ(from_records.Problems[0].File, QStringLiteral("Петров%2FПётр.pkd"));
    EXPECT_TRUE(from_records.Problems[0].Reason.contains(QStringLiteral("неполная")));
    for (size_t i = 1; i < 3; ++i)
        EXPECT_EQ(from_records.Problems[i].Reason, file_problems[i].Reason) << i;
}

TEST(Folder_Missing, IsAFolderErrorNotACrash)
{
    const std::optional<jr::Journal> j = jr::Load_Folder(QStringLiteral("/nonexistent/Report"));
    ASSERT_TRUE(j);
    EXPECT_FALSE(j->Folder_Error.isEmpty());
    EXPECT_TRUE(j->Runs.empty());
}

TEST_F(Folder, LoadingReportsProgressAndStopsWhenCancelled)
{
    for (int i = 0; i < 3; ++i)
        fx::Write(Path(QStringLiteral("%1.pkd").arg(i)), {fx::First(), Answer(1, fx::Right_Arc, 1, 5)});
    std::vector<std::pair<int, int>> calls;
    ASSERT_TRUE(jr::Load_Folder(Dir.path(), [&](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    }));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(3, 3));
    EXPECT_FALSE(jr::Load_Folder(Dir.path(), [](int, int) { return false; }));
}

// A big folder is loaded in two halves side by side: the journal must be the one a single
// pass in name order makes, each run pointing at its own file, problems in name order.
TEST_F(Folder, ABigFolderLoadsAsOnePassInNameOrder)
{
    const int files = 150;
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("Студент %1").arg(i, 3, 10, QLatin1Char('0'));
        const fx::Reg reg{QStringLiteral("17.12.26"), vt::Regim_Testing, QStringLiteral("Группа 1"), name};
        std::vector<vt::Prot_Rec> recs{fx::First(reg)};
        for (uint8_t n = 1; n <= uint8_t(i % 5 + 1); ++n)
            recs.push_back(Answer(n, fx::Right_Arc, n, 5, reg));
        fx::Write(Path(name + QStringLiteral(".pkd")), recs);
    }
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Студент 010 папка.pkd")));
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Студент 140 папка.pkd")));

    const jr::Journal j = Load();
    ASSERT_EQ(j.Files.size(), size_t(files));
    ASSERT_EQ(j.Runs.size(), size_t(files));
    for (int i = 0; i < files; ++i)
        EXPECT_EQ(j.Files[i].Student, QStringLiteral("Студент %1").arg(i, 3, 10, QLatin1Char('0')));
    for (const jr::Run &r : j.Runs) {
        ASSERT_LT(r.File, j.Files.size());
        EXPECT_EQ(r.Name, j.Files[r.File].Student);
        EXPECT_EQ(r.Answers(), uint32_t(r.Name.right(3).toInt() % 5 + 1));
    }
    ASSERT_EQ(j.Problems.size(), 2u);
    EXPECT_EQ(j.Problems[0].File, QStringLiteral("Студент 010 папка.pkd"));
    EXPECT_EQ(j.Problems[1].File, QStringLiteral("Студент 140 папка.pkd"));
}

TEST(Dates, OrdersOfTheModuleAndOfOtherComputers)
{
    const std::pair<const char *, QDate> cases[] = {{"17.12.26", QDate(2026, 12, 17)},
                                                    {"7.1.26", QDate(2026, 1, 7)},
                                                    {"17.12.2026", QDate(2026, 12, 17)},
                                                    {"12/17/26", QDate(2026, 12, 17)},
                                                    {"26-12-17", QDate(2026, 12, 17)},
                                                    {"2026-12-17", QDate(2026, 12, 17)},
                                                    {"17.13.26", QDate()},
                                                    {"", QDate()},
                                                    {"вчера", QDate()}};
    for (const auto &[text, date] : cases)
        EXPECT_EQ(jr::Parse_Date(QString::fromUtf8(text)), date) << text;
}

} // namespace
