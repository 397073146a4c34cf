// The journal against the ledger: every kind of change made outside the writer program is
// listed and marks its rows; who recorded a run and where; voids; and files planted to break
// or mislead the journal (too big, locked, named in no encoding, a folder behind a link).
#include "command_line.h"
#include "csv.h"
#include "journal_data.h"
#include "journal_view.h"
#include "ledger_fixture.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using fx::Answer;

// Each student's name is the file name without ".pkd". The maps built below are keyed by that
// name, so these constants and the expected student strings must stay in step.
const QString Ivanov = QStringLiteral("Иванов Иван.pkd");
const QString Petrov = QStringLiteral("Петров Пётр.pkd");
// Only the name is set, so the other registration fields keep fx::Reg's defaults. Every record of
// the second student carries this registration, which keeps their run apart from the first
// student's.
const fx::Reg Petrov_Reg{.Name = QStringLiteral("Петров Пётр")};

// Two students' tests, their records coming in turns as on two computers of a lab.
void Fill(const QString &folder)
{
    // Records go to the two files in turns, so the ledger's lines interleave the students. The
    // first file gets 4 records (a first record and three answers) and the second gets 2. The
    // cut-file and deleted-file texts below count against these numbers.
    fx::Ledger_Writer w(folder);
    w.Append(Ivanov, fx::First());
    w.Append(Petrov, fx::First(Petrov_Reg), "petrov", "lab-2");
    w.Append(Ivanov, Answer(1, fx::Right_Arc, 1, 5));
    w.Append(Petrov, Answer(1, fx::Wrong_Arc, 0, 2, Petrov_Reg), "petrov", "lab-2");
    w.Append(Ivanov, Answer(2, fx::Right_Point, 2, 5));
    w.Append(Ivanov, Answer(3, fx::Right_Choice, 3, 5), "ivanov", "lab-3");
}

class Ledger_Folder : public testing::Test {
protected:
    // Each test gets its own temporary folder, filled before the test body runs and removed with
    // the fixture.
    void SetUp() override { Fill(Dir.path()); }
    QString Path(const QString &name) const { return Dir.filePath(name); }
    // The loader's result is dereferenced without a check. Every test here therefore expects a
    // journal back, even from a damaged folder, with its problems listed inside it.
    jr::Journal Load() const { return *jr::Load_Folder(Dir.path()); }

    QTemporaryDir Dir;
};

// The students whose rows say "изменён вне программы", and all problem texts by file.
std::map<QString, bool> Changed_Rows(const jr::Journal &j)
{
    // A student is marked if any one of their runs has the status text. operator[] first inserts
    // false, so every student with at least one run gets an entry. A deleted protocol leaves no
    // runs and so no entry.
    std::map<QString, bool> rows;
    for (const jr::Run &r : j.Runs)
        rows[j.Files[r.File].Student] |= jr::Status_Text(r).startsWith(QStringLiteral("изменён вне программы"));
    return rows;
}

std::map<QString, QString> Problems(const jr::Journal &j)
{
    // Each reason is appended with a trailing '|'. Tests can then search a file's joined text with
    // contains, whatever the number or order of its problems.
    std::map<QString, QString> by_file;
    for (const jr::Problem &p : j.Problems)
        by_file[p.File] += p.Reason + u'|';
    return by_file;
}

QByteArray Read(const QString &path)
{
    // Gives an empty array when the file can't be opened, for instance after a case has removed
    // it.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString &path, const QByteArray &bytes)
{
    // An ASSERT failure here returns only from this helper, not from the calling test. Truncate
    // makes a shorter write, such as the cut file, really shorten the file.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST_F(Ledger_Folder, AsWrittenEveryRunIsConfirmedWithWhoAndWhere)
{
    // The streamed message is evaluated only when the expectation fails, and then Problems is
    // non-empty, so the [0] access is in range.
    const jr::Journal j = Load();
    EXPECT_TRUE(j.Problems.empty()) << j.Problems[0].File.toStdString() << j.Problems[0].Reason.toStdString();
    ASSERT_EQ(j.Runs.size(), 2u);
    for (const jr::Run &r : j.Runs) {
        EXPECT_EQ(r.Ledger, jr::Check::Confirmed);
        EXPECT_FALSE(r.Name_Differs);
    }
    // The order of the runs is not assumed. The index is picked by the student of the run's file.
    const jr::Run &ivanov = j.Runs[j.Files[j.Runs[0].File].Student == QStringLiteral("Иванов Иван") ? 0 : 1];
    EXPECT_EQ(ivanov.Logins, QStringLiteral("ivanov"));
    // The records appended without a host yield lab-1 and the last record yields lab-3. The
    // repeated lab-1 is listed once, and the two hosts are joined with ", ".
    EXPECT_EQ(ivanov.Hosts, QStringLiteral("lab-1, lab-3"));
    EXPECT_EQ(jr::Cell_Text(j, ivanov, jr::Column::Host), QStringLiteral("lab-1, lab-3"));
    // Three answers don't make a finished test, so a confirmed run still reads as not finished.
    EXPECT_EQ(jr::Status_Text(ivanov), QStringLiteral("не завершён"));
    // The exported rows end with the login and the host, matching the last two header columns.
    const QByteArray csv = jr::Journal_Csv(j, {0, 1});
    EXPECT_TRUE(csv.contains("Учётная запись;Компьютер\r\n"));
    EXPECT_TRUE(csv.contains(";petrov;lab-2\r\n"));
}

// Do changes a folder already filled by Fill. Problem_File and Problem_Text give the problem
// expected for that change. Marked lists the students whose rows must read as changed, and every
// other student must stay unmarked.
struct Tampering {
    const char *What;
    std::function<void(const QDir &)> Do;
    QString Problem_File, Problem_Text;
    QStringList Marked; // the students whose rows are marked
};

// Each change made outside the program: the problem it is listed as and the row it marks.
TEST(Ledger_Tampering, EveryChangeOutsideTheProgramIsListedAndMarksItsRow)
{
    // The ledger file that Fill's writer keeps beside the protocols. Several lambdas capture this
    // name by reference.
    const QString ledger = QStringLiteral("zarent.ledger");
    const Tampering cases[] = {
        {"copied protocol",
         [](const QDir &f) { QFile::copy(f.filePath(Ivanov), f.filePath(QStringLiteral("Смирнов Олег.pkd"))); },
         QStringLiteral("Смирнов Олег.pkd"),
         QStringLiteral("протокола нет в журнале учёта"),
         {QStringLiteral("Смирнов Олег")}},
        {"changed record",
         [](const QDir &f) {
             // Records are 256 bytes each, so record k starts at k·256. Changing the mark of
             // record 2 and the counter of record 1 gives two changed records, the first being
             // record 1.
             QByteArray b = Read(f.filePath(Ivanov));
             b[2 * 256 + offsetof(vt::Prot_Rec, Mark)] = 3;
             b[1 * 256 + offsetof(vt::Prot_Rec, Good)] = 9;
             Put(f.filePath(Ivanov), b);
         },
         Ivanov,
         QStringLiteral("записи изменены или переставлены вне программы: 2 (первая — запись 1)"),
         {QStringLiteral("Иванов Иван")}},
        {"swapped pair",
         [](const QDir &f) {
             // Records 1 and 2 swap places, while record 0 and everything from byte 768 stay put.
             // The bytes are the same, only their order differs, and this is still counted as two
             // records changed or reordered.
             const QByteArray b = Read(f.filePath(Ivanov));
             Put(f.filePath(Ivanov), b.left(256) + b.mid(512, 256) + b.mid(256, 256) + b.mid(768));
         },
         Ivanov,
         QStringLiteral("изменены или переставлены вне программы: 2"),
         {QStringLiteral("Иванов Иван")}},
        {"cut file",
         [](const QDir &f) { Put(f.filePath(Ivanov), Read(f.filePath(Ivanov)).left(3 * 256)); },
         Ivanov,
         QStringLiteral("файл короче, чем записано в журнале учёта: записей 3 из 4"),
         {QStringLiteral("Иванов Иван")}},
        {"deleted file",
         [](const QDir &f) { QFile::remove(f.filePath(Petrov)); },
         Petrov,
         QStringLiteral("протокол удалён: в журнале учёта записей 2"),
         {}},
        {"appended foreign record",
         [](const QDir &f) {
             // The second student's file holds records 0 and 1, so this answer becomes record 2,
             // which the ledger never recorded.
             const vt::Prot_Rec r = Answer(2, fx::Right_Arc, 1, 5, Petrov_Reg);
             Put(f.filePath(Petrov),
                 Read(f.filePath(Petrov)) + QByteArray(reinterpret_cast<const char *>(&r), sizeof r));
         },
         Petrov,
         QStringLiteral("записи, которых нет в журнале учёта: 1 (с записи 2)"),
         {QStringLiteral("Петров Пётр")}},
        {"broken chain line: a login changed",
         [&](const QDir &f) {
             QByteArray b = Read(f.filePath(ledger));
             b.replace("\tpetrov\t", "\tivanov\t");
             Put(f.filePath(ledger), b);
         },
         // Petrov's record 0 has no line that can be read; Ivanov's line before it may
         // be the one a change hides behind.
         ledger,
         QStringLiteral("строка 2:"),
         {QStringLiteral("Иванов Иван"), QStringLiteral("Петров Пётр")}},
        {"broken chain line: a line removed",
         [&](const QDir &f) {
             QList<QByteArray> lines = Read(f.filePath(ledger)).split('\n');
             // removeAt is zero-based, so this drops the fifth line. The next line moves up into
             // its place, which is where the expected text reports the broken chain.
             lines.removeAt(4);
             Put(f.filePath(ledger), lines.join('\n'));
         },
         // The files of the lines on both sides of the gap.
         ledger,
         QStringLiteral("строка 5: цепочка нарушена"),
         {QStringLiteral("Иванов Иван"), QStringLiteral("Петров Пётр")}},
    };
    // Each case starts from a freshly filled folder, so one case's change can't leak into the
    // next.
    for (const Tampering &c : cases) {
        SCOPED_TRACE(c.What);
        QTemporaryDir dir;
        Fill(dir.path());
        c.Do(QDir(dir.path()));
        const jr::Journal j = *jr::Load_Folder(dir.path());
        const std::map<QString, QString> problems = Problems(j);
        ASSERT_TRUE(problems.count(c.Problem_File));
        EXPECT_TRUE(problems.at(c.Problem_File).contains(c.Problem_Text)) << problems.at(c.Problem_File).toStdString();
        // Both students start out unmarked. A deleted protocol has no runs and so no row, which is
        // why its key is erased before the marked students are set to true.
        std::map<QString, bool> expected{{QStringLiteral("Иванов Иван"), false},
                                         {QStringLiteral("Петров Пётр"), false}};
        if (QString(c.What) == QStringLiteral("deleted file"))
            expected.erase(QStringLiteral("Петров Пётр"));
        for (const QString &student : c.Marked)
            expected[student] = true;
        EXPECT_EQ(Changed_Rows(j), expected);
        // Every such change is what the administrator's check reports.
        EXPECT_TRUE(
            std::any_of(j.Problems.begin(), j.Problems.end(), [](const jr::Problem &p) { return p.Integrity; }));
    }
}

TEST_F(Ledger_Folder, ACopiedProtocolNamesItsOwnerInsideAndIsFlagged)
{
    // The copy keeps the first student's records under another file name. The name inside the
    // records then differs from the name of the file.
    QFile::copy(Path(Ivanov), Path(QStringLiteral("Смирнов Олег.pkd")));
    const jr::Journal j = Load();
    const std::map<QString, QString> problems = Problems(j);
    EXPECT_TRUE(
        problems.at(QStringLiteral("Смирнов Олег.pkd")).contains(QStringLiteral("в записях имя «Иванов Иван»")));
    // Only the runs loaded from the copy may have Name_Differs set. The original file's run must
    // not.
    for (const jr::Run &r : j.Runs)
        EXPECT_EQ(r.Name_Differs, j.Files[r.File].Student == QStringLiteral("Смирнов Олег"));
}

TEST(Ledger_Void, IsKeptOnItsRun)
{
    QTemporaryDir dir;
    fx::Ledger_Writer w(dir.path());
    // Answer 1 appearing again starts a second run. Void with 2 must land on that second run only,
    // with its reason kept as given.
    w.Append(Ivanov, fx::First());
    w.Append(Ivanov, Answer(1, fx::Right_Arc, 1, 5));
    w.Append(Ivanov, Answer(1, fx::Right_Arc, 1, 5));
    w.Void(Ivanov, 2, "списывал");
    const jr::Journal j = *jr::Load_Folder(dir.path());
    // A void is recorded through the ledger, so it is not listed as a problem.
    EXPECT_TRUE(j.Problems.empty());
    ASSERT_EQ(j.Runs.size(), 2u);
    EXPECT_FALSE(j.Runs[0].Voided);
    EXPECT_TRUE(j.Runs[1].Voided);
    EXPECT_EQ(j.Runs[1].Void_Login, QStringLiteral("petrova"));
    EXPECT_EQ(j.Runs[1].Void_Time, QStringLiteral("2026-12-18T09:00:00Z"));
    EXPECT_EQ(j.Runs[1].Void_Reason, QStringLiteral("списывал"));
}

TEST(Ledger_Missing, EveryProtocolIsUnconfirmedAndSaidOnce)
{
    QTemporaryDir dir;
    // These protocols are written directly, with no ledger writer, so the folder has no ledger. A
    // single problem on the ledger's name is expected, not one per protocol.
    fx::Write(
        dir.filePath(QStringLiteral("a.pkd")),
        {fx::First({.Name = QStringLiteral("a")}), Answer(1, fx::Right_Arc, 1, 5, {.Name = QStringLiteral("a")})});
    fx::Write(
        dir.filePath(QStringLiteral("b.pkd")),
        {fx::First({.Name = QStringLiteral("b")}), Answer(1, fx::Right_Arc, 1, 5, {.Name = QStringLiteral("b")})});
    const jr::Journal j = *jr::Load_Folder(dir.path());
    ASSERT_EQ(j.Problems.size(), 1u);
    EXPECT_EQ(j.Problems[0].File, QStringLiteral("zarent.ledger"));
    EXPECT_TRUE(j.Problems[0].Reason.contains(QStringLiteral("ни один протокол не подтверждён")));
    ASSERT_EQ(j.Runs.size(), 2u);
    for (const jr::Run &r : j.Runs)
        EXPECT_EQ(jr::Status_Text(r), QStringLiteral("не подтверждён журналом учёта; не завершён"));

    // A folder with neither protocols nor a ledger reports nothing.
    QTemporaryDir empty;
    EXPECT_TRUE(jr::Load_Folder(empty.path())->Problems.empty());
}

// A line over the limit is refused, not read whole, and the lines after it still count.
TEST_F(Ledger_Folder, ALedgerLineOverTheLimitIsAProblemOfItsOwn)
{
    QByteArray b = Read(Path(QStringLiteral("zarent.ledger")));
    b.insert(0, QByteArray(int(vt::ledger::Max_Line_Bytes) + 10, 'x') + '\n');
    Put(Path(QStringLiteral("zarent.ledger")), b);
    const std::map<QString, QString> problems = Problems(Load());
    EXPECT_TRUE(
        problems.at(QStringLiteral("zarent.ledger")).contains(QStringLiteral("строка 1: строка длиннее 4096 байт")));
}

// Two namesakes of different groups share a file; their answers come in turns.
TEST(Namesakes, RunsOfTwoGroupsInOneFileStayApart)
{
    QTemporaryDir dir;
    // Group 1 owns records 0, 1, 3 and 5, and group 2 owns records 2 and 4. The stored counters of
    // group 2 go 0 then 1, matching a wrong answer followed by a right one.
    const fx::Reg g1{.Group = QStringLiteral("Группа 1")}, g2{.Group = QStringLiteral("Группа 2")};
    fx::Write(dir.filePath(QStringLiteral("Иванов Иван.pkd")),
              {fx::First(g1), Answer(1, fx::Right_Arc, 1, 5, g1), Answer(1, fx::Wrong_Arc, 0, 2, g2),
               Answer(2, fx::Right_Point, 2, 5, g1), Answer(2, fx::Right_Point, 1, 2, g2),
               Answer(3, fx::Right_Choice, 3, 5, g1)});
    const jr::Journal j = *jr::Load_Folder(dir.path());
    ASSERT_EQ(j.Runs.size(), 2u);
    const jr::Run &a = j.Runs[0], &b = j.Runs[1];
    EXPECT_EQ(a.Group, QStringLiteral("Группа 1"));
    EXPECT_EQ(a.Answers(), 3u);
    EXPECT_EQ(a.Rejudged, 3u);
    EXPECT_FALSE(a.Disagrees);
    EXPECT_EQ(b.Group, QStringLiteral("Группа 2"));
    EXPECT_EQ(b.Answers(), 2u);
    EXPECT_FALSE(b.Disagrees);
    // Each run's answers sit next to each other even though the records were interleaved in the
    // file. Run a starts at record 1 and its third answer is record 5; run b holds records 2 and
    // 4.
    const auto &answers = j.Files[0].Answers;
    EXPECT_EQ(answers[a.Begin].Record, 1u);
    EXPECT_EQ(answers[a.Begin + 2].Record, 5u);
    EXPECT_EQ(answers[b.Begin].Record, 2u);
    EXPECT_EQ(answers[b.Begin + 1].Record, 4u);
    // Both runs come from one file, yet they count as two students because their groups differ.
    EXPECT_EQ(jr::Summarize(j, {0, 1}).Students, 2u);
}

// ---- Hostile files ------------------------------------------------------------------------

TEST(Hostile, AFileOverTheLargestProtocolIsNotRead)
{
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.pkd")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sparse: costs the disk nothing, and would cost a reader everything.
    ASSERT_TRUE(big.resize(qint64(vt::Max_Protocol_Size) + 256));
    big.close();
    const std::map<QString, QString> problems = Problems(*jr::Load_Folder(dir.path()));
    EXPECT_TRUE(problems.at(QStringLiteral("big.pkd"))
                    .contains(QStringLiteral("слишком большой файл: %1 байт").arg(vt::Max_Protocol_Size + 256)));
}

TEST(Hostile, FormulasAreWrittenAsText)
{
    QTemporaryDir dir;
    // The file name and the group start with '=' or '@'. The export must quote them and prefix an
    // apostrophe so a spreadsheet reads them as text.
    fx::Write(dir.filePath(QStringLiteral("=HYPERLINK(1).pkd")),
              {fx::First(),
               Answer(1, fx::Right_Arc, 1, 5,
                      {.Group = QStringLiteral("@SUM(1)"), .Name = QStringLiteral("=HYPERLINK(1)")})});
    const jr::Journal j = *jr::Load_Folder(dir.path());
    const QByteArray csv = jr::Journal_Csv(j, {0});
    EXPECT_TRUE(csv.contains("\r\n\"'=HYPERLINK(1)\";\"'@SUM(1)\";")) << csv.toStdString();
    // Each other leading character is tried on its own, in a copy of the journal with only the
    // group changed.
    for (const char *field : {"+1", "-1", "\t1", "\r1"}) {
        jr::Journal one = j;
        one.Runs[0].Group = QString::fromLatin1(field);
        EXPECT_TRUE(jr::Journal_Csv(one, {0}).contains(";\"'" + QByteArray(field) + "\";")) << field;
    }
}

TEST(Hostile, GroupsEqualButForCaseHaveOneOrder)
{
    QTemporaryDir dir;
    // The three group names differ only in letter case. The expected list is in code-point order,
    // where capital Cyrillic letters come before small ones.
    for (const QString &group : {QStringLiteral("гр-1"), QStringLiteral("ГР-1"), QStringLiteral("Гр-1")}) {
        const fx::Reg reg{.Group = group, .Name = group};
        fx::Write(dir.filePath(group + QStringLiteral(" x.pkd")),
                  {fx::First(reg), Answer(1, fx::Right_Arc, 1, 5, reg)});
    }
    const jr::Journal j = *jr::Load_Folder(dir.path());
    EXPECT_EQ(j.Groups, (std::vector<QString>{QStringLiteral("ГР-1"), QStringLiteral("Гр-1"), QStringLiteral("гр-1")}));
}

TEST(Hostile, AFolderReachedThroughALinkIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    // Some file systems can't make symbolic links, and then the test is skipped rather than
    // failed.
    if (!QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("Report"))))
        GTEST_SKIP() << "the file system makes no links";
    // The folder is given both with and without a trailing slash. A trailing slash makes the path
    // resolve through the link.
    for (const QString &given : {dir.filePath(QStringLiteral("Report")), dir.filePath(QStringLiteral("Report/"))}) {
        const jr::Journal j = *jr::Load_Folder(given);
        EXPECT_TRUE(j.Folder_Error.contains(QStringLiteral("символическая ссылка"))) << given.toStdString();
    }
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // The check must exit with 1 for a linked folder and give the reason on error output.
    EXPECT_EQ(jr::Run_Command({QStringLiteral("Zarent_Journal"), QStringLiteral("--verify"),
                                  dir.filePath(QStringLiteral("Report"))},
                                 out, err),
              1);
    EXPECT_TRUE(QString::fromUtf8(err.data()).contains(QStringLiteral("символическая ссылка")));
}

#ifndef _WIN32
// Windows file names are always Unicode; on Linux a name is any bytes.
TEST(Hostile, ANameInNoEncodingIsListed)
{
    QTemporaryDir dir;
    // The file name is built from raw bytes, not from a QString. It is expected to be listed with
    // each byte written as \x followed by two lowercase hex digits.
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xC8\xE2\xE0\xED\xEE\xE2.pkd"; // cp1251
    // The file is created empty with the POSIX call, so the bytes reach the file system unchanged.
    const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::map<QString, QString> problems = Problems(*jr::Load_Folder(dir.path()));
    ASSERT_TRUE(problems.count(QStringLiteral("\\xc8\\xe2\\xe0\\xed\\xee\\xe2.pkd")));
    EXPECT_TRUE(problems.at(QStringLiteral("\\xc8\\xe2\\xe0\\xed\\xee\\xe2.pkd")).contains(QStringLiteral("UTF-8")));
}

// Another holder of the lock on many protocols: each is listed busy, none silently dropped,
// and the files not held load. Open file description locks conflict with the reader's lock
// even inside this one process.
TEST(Hostile, LockedProtocolsAreListedBusyNotDropped)
{
    QTemporaryDir dir;
    std::vector<int> held;
    for (int i = 0; i < 5; ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.pkd").arg(i));
        const fx::Reg reg{.Name = QString::number(i)};
        fx::Write(path, {fx::First(reg), Answer(1, fx::Right_Arc, 1, 5, reg)});
        if (i == 2)
            continue;
        // Every protocol except number 2 gets a lock held through this descriptor. The lock stays
        // in place until the descriptor is closed.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        // The lock covers a single byte at offset 2^62, far beyond any data in the file. The test
        // expects the reader's own lock to conflict with it.
        range.l_start = off_t(1) << 62;
        range.l_len = 1;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &range), 0);
        held.push_back(fd);
    }
    // The locks are released only after loading, so the loader sees four busy files.
    const jr::Journal j = *jr::Load_Folder(dir.path());
    for (int fd : held)
        ::close(fd);
    // Only the unlocked protocol yields a run, and its student is its file name without the
    // extension.
    ASSERT_EQ(j.Runs.size(), 1u);
    EXPECT_EQ(j.Files[0].Student, QStringLiteral("2"));
    const std::map<QString, QString> problems = Problems(j);
    for (const char *busy : {"0.pkd", "1.pkd", "3.pkd", "4.pkd"})
        EXPECT_TRUE(problems.at(QString::fromLatin1(busy)).contains(QStringLiteral("файл занят"))) << busy;
}
#endif

// ---- The administrator's check ------------------------------------------------------------

TEST_F(Ledger_Folder, VerifyExitCodes)
{
    // The real binary is launched without any display variables, so it must run headless. The
    // helper returns the exit code and can also hand back standard output.
    const auto verify = [](const QStringList &args, QByteArray *printed = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZARENT_JOURNAL_BIN), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        if (printed)
            *printed = p.readAllStandardOutput();
        return p.exitCode();
    };
    QByteArray printed;
    // An untouched folder exits with 0 and prints nothing.
    EXPECT_EQ(verify({QStringLiteral("--verify"), Dir.path()}, &printed), 0);
    EXPECT_TRUE(printed.isEmpty());

    // The second student's protocol is deleted and record 1 of the first is changed. Exactly two
    // lines are expected, one for each file.
    QFile::remove(Path(Petrov));
    QByteArray b = Read(Path(Ivanov));
    b[256 + offsetof(vt::Prot_Rec, Good)] = 9;
    Put(Path(Ivanov), b);
    EXPECT_EQ(verify({QStringLiteral("--verify"), Dir.path()}, &printed), 1);
    const QStringList lines = QString::fromUtf8(printed).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << printed.toStdString();
    EXPECT_TRUE(lines.filter(Ivanov + QStringLiteral(": записи изменены")).size() == 1) << printed.toStdString();
    EXPECT_TRUE(lines.filter(Petrov + QStringLiteral(": протокол удалён")).size() == 1) << printed.toStdString();

    // Usage errors exit with 2: no folder given, two folders given, or an unknown key.
    EXPECT_EQ(verify({QStringLiteral("--verify")}), 2);
    EXPECT_EQ(verify({QStringLiteral("--verify"), Dir.path(), Dir.path()}), 2);
    EXPECT_EQ(verify({QStringLiteral("--verify"), QStringLiteral("--bogus"), Dir.path()}), 2);
}

} // namespace
