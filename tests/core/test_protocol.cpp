// The protocol file: the record layout against a fixture built byte by byte, short texts,
// file names, cut and empty files, the retest scan, the review's read, write failures and
// appends from several processes at once.
#include "protocol.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#ifdef _WIN32
#include <atomic>
#include <thread>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const QString Testing = QStringLiteral("Тестирование");
const QString Training = QStringLiteral("Тренировка");

QByteArray Read_File(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void Write_File(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Bytes(const vt::Prot_Rec &rec)
{
    return QByteArray(reinterpret_cast<const char *>(&rec), sizeof rec);
}

vt::Prot_Rec Rec(const QString &date, const QString &regim, const QString &time = {})
{
    vt::Prot_Rec rec{};
    vt::Set_Short(rec.Date, 8, date);
    vt::Set_Short(rec.Regim, 12, regim);
    vt::Set_Short(rec.Time, 8, time);
    return rec;
}

QByteArray File_Of(const std::vector<vt::Prot_Rec> &recs)
{
    QByteArray bytes;
    for (const vt::Prot_Rec &r : recs)
        bytes += Bytes(r);
    return bytes;
}

std::vector<vt::Prot_Rec> Read_All(const QString &path)
{
    std::vector<vt::Prot_Rec> recs;
    vt::Read_Protocol(path, [&](const vt::Prot_Rec &r) {
        recs.push_back(r);
        return true;
    });
    return recs;
}

class Protocol : public testing::Test {
protected:
    QString Path(const QString &name = QStringLiteral("p.pkd")) const { return Dir.filePath(name); }
    QTemporaryDir Dir;
};

// An answer record of a choice question, byte by byte as the file holds it.
QByteArray Fixture()
{
    QByteArray b(256, '\0');
    const unsigned char head[] = {3, 4, 3, 82, 5, 2, 60, 0};
    std::memcpy(b.data(), head, sizeof head);
    b.replace(8, 6, QByteArray("\x05" "12:34", 6));
    b.replace(17, 12, QByteArray("\x0B\xC8\xE2\xE0\xED\xEE\xE2\x20\xC8\x2E\xC8\x2E", 12)); // Иванов И.И.
    b.replace(35, 9, QByteArray("\x08" "17.12.24", 9));
    b.replace(44, 9, QByteArray("\x08\xC3\xF0\xF3\xEF\xEF\xE0\x20\x33", 9)); // Группа 3
    b.replace(54, 13, QByteArray("\x0C\xD2\xE5\xF1\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xE5", 13)); // Тестирование
    b[66 + 1] = 1;  // marker 1
    b[66 + 61] = 1; // marker 61, the red point
    b[66 + 65] = 1; // marker 65
    return b;
}

TEST_F(Protocol, FixtureRecordReadsFieldByField)
{
    Write_File(Path(), Fixture());
    const auto recs = Read_All(Path());
    ASSERT_EQ(recs.size(), 1u);
    const vt::Prot_Rec &r = recs[0];
    EXPECT_EQ(r.No, 3);
    EXPECT_EQ(r.Diag, 4);
    EXPECT_EQ(r.Sch, 3);
    EXPECT_EQ(r.Que, 82);
    EXPECT_EQ(r.Mark, 5);
    EXPECT_EQ(r.Good, 2);
    EXPECT_EQ(r.Crank, 60);
    EXPECT_EQ(vt::Get_Short(r.Time, 8), QStringLiteral("12:34"));
    EXPECT_EQ(vt::Get_Short(r.Name, 17), QStringLiteral("Иванов И.И."));
    EXPECT_EQ(vt::Get_Short(r.Date, 8), QStringLiteral("17.12.24"));
    EXPECT_EQ(vt::Get_Short(r.Group, 9), QStringLiteral("Группа 3"));
    EXPECT_EQ(vt::Get_Short(r.Regim, 12), Testing);
    for (unsigned k = 1; k <= 65; ++k)
        EXPECT_EQ(r.Marks[k - 1], (k == 1 || k == 61 || k == 65) ? 1 : 0) << k;
}

TEST_F(Protocol, WrittenRecordMatchesTheFixtureByteForByte)
{
    vt::Prot_Rec rec{};
    rec.No = 3;
    rec.Diag = 4;
    rec.Sch = 3;
    rec.Que = 82;
    rec.Mark = 5;
    rec.Good = 2;
    rec.Crank = 60;
    vt::Set_Short(rec.Time, 8, QStringLiteral("12:34"));
    vt::Set_Short(rec.Name, 17, QStringLiteral("Иванов И.И."));
    vt::Set_Short(rec.Date, 8, QStringLiteral("17.12.24"));
    vt::Set_Short(rec.Group, 9, QStringLiteral("Группа 3"));
    vt::Set_Short(rec.Regim, 12, Testing);
    rec.Marks[0] = rec.Marks[60] = rec.Marks[64] = 1;
    vt::Create_Protocol(Path(), rec);
    EXPECT_EQ(Read_File(Path()), Fixture());
}

TEST(ShortText, WriterCutsAndReaderNeverTrustsTheLengthBeyondCapacity)
{
    uint8_t name[18];
    std::memset(name, 0xAA, sizeof name);
    vt::Set_Short(name, 17, QStringLiteral("Константинопольский")); // 19 characters
    EXPECT_EQ(name[0], 17);
    EXPECT_EQ(vt::Get_Short(name, 17), QStringLiteral("Константинопольс"
                                                      "к"));
    uint8_t date[9];
    vt::Set_Short(date, 8, QStringLiteral("17.12.2024"));
    EXPECT_EQ(date[0], 8);
    EXPECT_EQ(vt::Get_Short(date, 8), QStringLiteral("17.12.20"));

    // A shorter text leaves no trace of what the field held before.
    std::memset(name, 0xAA, sizeof name);
    vt::Set_Short(name, 17, QStringLiteral("Ли"));
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(name), 18),
              QByteArray("\x02\xCB\xE8", 3) + QByteArray(15, '\0'));

    // Length bytes beyond the capacity: exactly capacity characters, nothing after.
    const uint8_t bad[10] = {200, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'X'};
    EXPECT_EQ(vt::Get_Short(bad, 8), QStringLiteral("abcdefgh"));
    const uint8_t nine[10] = {9, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'X'};
    EXPECT_EQ(vt::Get_Short(nine, 8), QStringLiteral("abcdefgh"));
    const uint8_t empty[9] = {0, 'a'};
    EXPECT_EQ(vt::Get_Short(empty, 8), QString());

    // A character cp1251 cannot hold becomes '?'.
    vt::Set_Short(date, 8, QStringLiteral("1✓2"));
    EXPECT_EQ(vt::Get_Short(date, 8), QStringLiteral("1?2"));
}

TEST_F(Protocol, RecordLengthBytesBeyondCapacityInAFile)
{
    QByteArray b = Fixture();
    b[17] = char(255); // Name: 17 characters at most
    b[17 + 12] = 'X';
    std::memset(b.data() + 17 + 13, 'Y', 5);
    b[54] = char(13); // Regim: 12 at most
    Write_File(Path(), b);
    const auto recs = Read_All(Path());
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(vt::Get_Short(recs[0].Name, 17), QStringLiteral("Иванов И.И.XYYYYY"));
    EXPECT_EQ(vt::Get_Short(recs[0].Regim, 12), Testing);
}

TEST(CountByte, Saturates)
{
    EXPECT_EQ(vt::Count_Byte(0), 0);
    EXPECT_EQ(vt::Count_Byte(15), 15);
    EXPECT_EQ(vt::Count_Byte(255), 255);
    EXPECT_EQ(vt::Count_Byte(256), 255);
    EXPECT_EQ(vt::Count_Byte(4294967295u), 255);
}

TEST(FileName, StaysInsideReport)
{
    struct Case {
        QString Name, Safe;
    };
    const Case cases[] = {
        {QStringLiteral("Иванов И.И."), QStringLiteral("Иванов И.И.")},
        {QStringLiteral("../x"), QStringLiteral(".._x")},
        {QStringLiteral("a/b\\c:d"), QStringLiteral("a_b_c_d")},
        {QStringLiteral("*?\"<>|"), QStringLiteral("______")},
        {QStringLiteral("a\tb\nc") + QChar(0x7F) + QChar(0x01) + QChar(0x9B), QStringLiteral("a_b_c___")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vt::Safe_File_Name(c.Name), c.Safe) << c.Name.toStdString();
        EXPECT_EQ(vt::Protocol_Path(c.Name),
                  QDir::toNativeSeparators(QStringLiteral("Report/") + c.Safe + QStringLiteral(".pkd")));
    }
    EXPECT_EQ(vt::Protocol_Path(QString()), QDir::toNativeSeparators(QStringLiteral("Report/.pkd")));
    EXPECT_EQ(vt::Protocol_Path(QStringLiteral("../../etc/passwd")),
              QDir::toNativeSeparators(QStringLiteral("Report/.._.._etc_passwd.pkd")));
}

TEST_F(Protocol, FirstAnswerCreatesFolderAndFileThenAppends)
{
    const QString path = Dir.filePath(QStringLiteral("Report/Иванов.pkd"));
    const vt::Prot_Rec first = Rec(QStringLiteral("17.12.24"), Training, QStringLiteral("00:05"));
    vt::Create_Protocol(path, first);
    EXPECT_TRUE(QDir(Dir.filePath(QStringLiteral("Report"))).exists());
    EXPECT_EQ(Read_File(path), Bytes(first));

    vt::Prot_Rec answer = Rec(QStringLiteral("17.12.24"), Training, QStringLiteral("00:40"));
    answer.No = 1;
    answer.Que = 1;
    vt::Append_Answer(path, answer);
    EXPECT_EQ(Read_File(path), Bytes(first) + Bytes(answer));
}

TEST_F(Protocol, CreateLeavesAFileAnotherProcessHasWritten)
{
    // Two computers at the first answer of the same name: the later one keeps the first
    // record and whatever was appended after it.
    const vt::Prot_Rec theirs = Rec(QStringLiteral("17.12.24"), Testing, QStringLiteral("01:00"));
    const vt::Prot_Rec answer = Rec(QStringLiteral("17.12.24"), Testing, QStringLiteral("01:10"));
    Write_File(Path(), Bytes(theirs) + Bytes(answer));
    vt::Create_Protocol(Path(), Rec(QStringLiteral("17.12.24"), Testing, QStringLiteral("01:05")));
    EXPECT_EQ(Read_File(Path()), Bytes(theirs) + Bytes(answer));

    // A file without a whole record gets the first record.
    const vt::Prot_Rec mine = Rec(QStringLiteral("18.12.24"), Training);
    Write_File(Path(QStringLiteral("q.pkd")), QByteArray(100, 'z'));
    vt::Create_Protocol(Path(QStringLiteral("q.pkd")), mine);
    EXPECT_EQ(Read_File(Path(QStringLiteral("q.pkd"))), Bytes(mine));
}

TEST_F(Protocol, CutFileFailsAtTheCutRecordAndTheNextAnswerMendsIt)
{
    const std::vector<vt::Prot_Rec> three = {Rec("17.12.24", Training, "a"), Rec("17.12.24", Training, "b"),
                                             Rec("17.12.24", Training, "c")};
    const QByteArray whole = File_Of(three);
    Write_File(Path(), whole + QByteArray(232, 'x')); // 1000 bytes
    std::vector<QString> seen;
    EXPECT_THROW(vt::Read_Protocol(Path(),
                                   [&](const vt::Prot_Rec &r) {
                                       seen.push_back(vt::Get_Short(r.Time, 8));
                                       return true;
                                   }),
                 vt::Protocol_Error);
    EXPECT_EQ(seen, (std::vector<QString>{"a", "b", "c"}));
    // The bulk read keeps the whole records before the cut, in a buffer that held more.
    std::vector<vt::Prot_Rec> bulk(5);
    EXPECT_THROW(vt::Read_All_Records(Path(), bulk), vt::Protocol_Error);
    ASSERT_EQ(bulk.size(), 3u);
    EXPECT_EQ(vt::Get_Short(bulk[2].Time, 8), "c");

    const vt::Prot_Rec answer = Rec("17.12.24", Training, "d");
    vt::Append_Answer(Path(), answer);
    const QByteArray after = Read_File(Path());
    EXPECT_EQ(after.size(), 1024);
    EXPECT_EQ(after, whole + Bytes(answer));
    EXPECT_EQ(Read_All(Path()).size(), 4u);
    vt::Read_All_Records(Path(), bulk);
    EXPECT_EQ(bulk.size(), 4u);
    EXPECT_THROW(vt::Read_All_Records(Path(QStringLiteral("missing.pkd")), bulk), vt::Protocol_Error);
}

TEST_F(Protocol, ReaderStopsWhenAskedWithoutMeetingTheCut)
{
    Write_File(Path(), File_Of({Rec("1", Training), Rec("2", Training)}) + QByteArray(10, 'x'));
    int visits = 0;
    EXPECT_NO_THROW(vt::Read_Protocol(Path(), [&](const vt::Prot_Rec &) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
}

TEST_F(Protocol, LargeFilesAreReadWholeAcrossBlocks)
{
    // More records than one read block holds, and a cut right after a block's worth.
    for (unsigned n : {2500u, 2048u}) {
        std::vector<vt::Prot_Rec> recs(n);
        for (unsigned i = 0; i < n; ++i)
            recs[i].Good = uint8_t(i), recs[i].Crank = uint8_t(i >> 8);
        Write_File(Path(), File_Of(recs));
        const auto back = Read_All(Path());
        ASSERT_EQ(back.size(), n);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(back[i].Good | back[i].Crank << 8, int(i));
    }
    Write_File(Path(), Read_File(Path()) + QByteArray(1, 'x'));
    unsigned visits = 0;
    EXPECT_THROW(vt::Read_Protocol(Path(), [&](const vt::Prot_Rec &) { return ++visits, true; }),
                 vt::Protocol_Error);
    EXPECT_EQ(visits, 2048u);
}

TEST_F(Protocol, EmptyFileHoldsNoRecord)
{
    Write_File(Path(), {});
    EXPECT_TRUE(Read_All(Path()).empty());
    const vt::Review_Read review = vt::Read_Review_Tail(Path());
    EXPECT_FALSE(review.Has_First);
    EXPECT_TRUE(review.Candidates.empty());
    EXPECT_FALSE(vt::Tested_Today(Path(), QStringLiteral("17.12.24")));
    const vt::Prot_Rec answer = Rec("17.12.24", Training, "x");
    vt::Append_Answer(Path(), answer);
    EXPECT_EQ(Read_File(Path()), Bytes(answer));
}

TEST_F(Protocol, RetestScan)
{
    const QString today = QStringLiteral("17.12.24");
    const QByteArray cut_match = Bytes(Rec(today, Testing)).left(100);
    struct Case {
        const char *What;
        QByteArray File;
        QString Today;
        bool Tested;
    };
    const Case cases[] = {
        {"match in the first record", File_Of({Rec(today, Testing)}), today, true},
        {"match after others",
         File_Of({Rec("16.12.24", Testing), Rec(today, Training), Rec(today, Testing)}), today, true},
        {"training records only", File_Of({Rec(today, Training), Rec(today, Training)}), today, false},
        {"tests of other days", File_Of({Rec("16.12.24", Testing), Rec("17.12.23", Testing)}), today, false},
        {"cut before a match", File_Of({Rec("16.12.24", Testing)}) + cut_match, today, false},
        {"match before a cut", File_Of({Rec(today, Testing)}) + cut_match, today, true},
        {"today of 10 characters", File_Of({Rec("17.12.2024", Testing)}), "17.12.2024", false},
        {"stored date cut to 8", File_Of({Rec("17.12.2024", Testing)}), "17.12.20", true},
        {"mode one letter short", File_Of({Rec(today, "Тестировани")}), today, false},
        {"mode of another case", File_Of({Rec(today, "тестирование")}), today, false},
        {"shorter date", File_Of({Rec("1.1.24", Testing)}), "1.1.24", true},
        {"stored date longer", File_Of({Rec("1.1.245", Testing)}), "1.1.24", false},
        {"stored date shorter", File_Of({Rec("1.1.2", Testing)}), "1.1.24", false},
        {"empty dates", File_Of({Rec("", Testing)}), "", true},
        {"today cp1251 cannot hold", File_Of({Rec("17?12.24", Testing)}), "17✓12.24", false},
        {"empty file", QByteArray(), today, false},
    };
    for (const Case &c : cases) {
        Write_File(Path(), c.File);
        EXPECT_EQ(vt::Tested_Today(Path(), c.Today), c.Tested) << c.What;
    }
    // A length byte beyond the capacity is read as the capacity.
    QByteArray b = Bytes(Rec(today, Testing));
    b[54] = char(13);
    Write_File(Path(), b);
    EXPECT_TRUE(vt::Tested_Today(Path(), today));
    b[35] = char(200);
    Write_File(Path(), b);
    EXPECT_TRUE(vt::Tested_Today(Path(), today));

    // Bytes after the stored length carry no meaning.
    b = Bytes(Rec(QStringLiteral("1.1.24"), Testing));
    b[35 + 7] = 'X';
    b[35 + 8] = 'Y';
    Write_File(Path(), b);
    EXPECT_TRUE(vt::Tested_Today(Path(), QStringLiteral("1.1.24")));

    EXPECT_FALSE(vt::Tested_Today(Path(QStringLiteral("missing.pkd")), today));
}

TEST_F(Protocol, ReviewReadsTheFirstRecordAndTheLast200Answers)
{
    std::vector<vt::Prot_Rec> recs = {Rec("17.12.24", Training, "first")};
    for (unsigned n = 1; n <= 250; ++n)
        recs.push_back(Rec("17.12.24", Training, QString::number(n)));

    const auto answers_of = [](const vt::Review_Read &r) {
        std::vector<QString> times;
        for (const vt::Prot_Rec &c : r.Candidates)
            times.push_back(vt::Get_Short(c.Time, 8));
        return times;
    };
    const auto numbers = [](unsigned from, unsigned to) {
        std::vector<QString> v;
        for (unsigned n = from; n <= to; ++n)
            v.push_back(QString::number(n));
        return v;
    };

    Write_File(Path(), File_Of({recs.begin(), recs.begin() + 4}));
    vt::Review_Read r = vt::Read_Review_Tail(Path());
    ASSERT_TRUE(r.Has_First);
    EXPECT_EQ(vt::Get_Short(r.First.Time, 8), QStringLiteral("first"));
    EXPECT_EQ(answers_of(r), numbers(1, 3));

    Write_File(Path(), File_Of(recs));
    r = vt::Read_Review_Tail(Path());
    EXPECT_EQ(vt::Get_Short(r.First.Time, 8), QStringLiteral("first"));
    EXPECT_EQ(answers_of(r), numbers(51, 250));

    r = vt::Read_Review_Tail(Path(), 5);
    EXPECT_EQ(answers_of(r), numbers(246, 250));

    Write_File(Path(), File_Of({recs[0]}));
    r = vt::Read_Review_Tail(Path());
    EXPECT_TRUE(r.Has_First);
    EXPECT_TRUE(r.Candidates.empty());
}

TEST_F(Protocol, ReviewReadFailsOnCutOrMissingFiles)
{
    Write_File(Path(), File_Of({Rec("17.12.24", Training), Rec("17.12.24", Training)}) + QByteArray(5, 'x'));
    try {
        vt::Read_Review_Tail(Path());
        FAIL() << "a cut file was read";
    } catch (const vt::Protocol_Error &e) {
        const QString what = QString::fromUtf8(e.what());
        EXPECT_TRUE(what.startsWith(QStringLiteral("Ошибка чтения протокола ") + Path())) << e.what();
        EXPECT_TRUE(what.contains(QStringLiteral("неполная"))) << e.what();
    }
    EXPECT_THROW(vt::Read_Review_Tail(Path(QStringLiteral("missing.pkd"))), vt::Protocol_Error);
    EXPECT_THROW(vt::Read_Protocol(Path(QStringLiteral("missing.pkd")), [](const vt::Prot_Rec &) { return true; }),
                 vt::Protocol_Error);
}

TEST(ReviewSelection, TestingKeepsTodaysTestsInFileOrder)
{
    const QString today = QStringLiteral("17.12.24");
    const std::vector<vt::Prot_Rec> candidates = {
        Rec(today, Testing, "a"), Rec(today, Training, "b"), Rec("16.12.24", Testing, "c"),
        Rec(today, Testing, "d"), Rec(today, "Тестирование!", "e"), // 13 characters: cut to 12
    };
    const auto times = [](const std::vector<vt::Prot_Rec> &recs) {
        std::vector<QString> t;
        for (const vt::Prot_Rec &r : recs)
            t.push_back(vt::Get_Short(r.Time, 8));
        return t;
    };
    EXPECT_EQ(times(vt::Select_Review(candidates, true, today)),
              (std::vector<QString>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(times(vt::Select_Review(candidates, false, today)), (std::vector<QString>{"a", "d", "e"}));
    EXPECT_TRUE(vt::Select_Review(candidates, false, QStringLiteral("17.12.2024")).empty());
}

TEST_F(Protocol, WriteFailuresAreProtocolErrors)
{
    const QString missing = Path(QStringLiteral("gone.pkd"));
    try {
        vt::Append_Answer(missing, Rec("17.12.24", Training));
        FAIL() << "appended to a missing file";
    } catch (const vt::Protocol_Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Ошибка записи протокола ") + missing
                      + QStringLiteral(": Нет такого файла или каталога"));
    }
    EXPECT_FALSE(QFile::exists(missing)) << "the append created the file";

    // A folder where the file would be: neither call may pass it as success.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder.pkd")));
    EXPECT_THROW(vt::Create_Protocol(Path(QStringLiteral("folder.pkd")), Rec("1", Training)), vt::Protocol_Error);
    EXPECT_THROW(vt::Append_Answer(Path(QStringLiteral("folder.pkd")), Rec("1", Training)), vt::Protocol_Error);
}

TEST_F(Protocol, ReportThatCannotBeAFolderFailsTheCreation)
{
    // A file stands where the folder should be: the folder cannot be made, and the
    // failure shows when the protocol file is created, with the system's reason.
    const QString report = Dir.filePath(QStringLiteral("Report"));
    QFile blocker(report);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        vt::Create_Protocol(report + QStringLiteral("/x.pkd"), Rec("1", Training));
        ADD_FAILURE() << "created a file under a plain file";
    } catch (const vt::Protocol_Error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral(": Это не каталог"))) << e.what();
    }
}

TEST(ProtocolDisk, FullDiskFailsBothWriters)
{
    const QString full = QStringLiteral("/dev/full");
    if (!QFile::exists(full))
        GTEST_SKIP() << "no /dev/full here";
    for (int writer = 0; writer < 2; ++writer) {
        try {
            if (writer == 0)
                vt::Create_Protocol(full, Rec("1", Training));
            else
                vt::Append_Answer(full, Rec("1", Training));
            ADD_FAILURE() << "a write to a full disk passed as success";
        } catch (const vt::Protocol_Error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Ошибка записи протокола /dev/full: Нет места на устройстве"));
        }
    }
}

// A record that tells which writer wrote it and which of its records it is, and whose
// every byte follows from those two, so a torn or mixed record shows.
vt::Prot_Rec Writer_Rec(unsigned writer, unsigned n)
{
    vt::Prot_Rec rec;
    auto *b = reinterpret_cast<uint8_t *>(&rec);
    for (unsigned i = 0; i < sizeof rec; ++i)
        b[i] = uint8_t(writer * 131 + n * 7 + i);
    rec.No = uint8_t(writer);
    rec.Good = uint8_t(n);
    rec.Crank = uint8_t(n >> 8);
    return rec;
}

TEST_F(Protocol, AppendsFromSeveralProcessesAreAllKept)
{
    constexpr unsigned Writers = 4, Each = 500;
    const vt::Prot_Rec first = Rec("17.12.24", Training, "first");
    vt::Create_Protocol(Path(), first);

    const auto write_all = [&](unsigned w) {
        for (unsigned n = 0; n < Each; ++n)
            vt::Append_Answer(Path(), Writer_Rec(w, n));
    };
#ifdef _WIN32
    // Windows locks belong to an open file, not to a process: writers in threads, each
    // append with a file of its own, contend as processes do.
    std::atomic<unsigned> failed{0};
    std::vector<std::thread> writers;
    for (unsigned w = 1; w <= Writers; ++w) {
        writers.emplace_back([&, w] {
            try {
                write_all(w);
            } catch (...) {
                ++failed;
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    EXPECT_EQ(failed, 0u);
#else
    std::vector<pid_t> children;
    for (unsigned w = 1; w <= Writers; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                write_all(w);
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
#endif

    const auto recs = Read_All(Path());
    ASSERT_EQ(recs.size(), 1 + Writers * Each);
    EXPECT_EQ(Bytes(recs[0]), Bytes(first));
    std::set<std::pair<unsigned, unsigned>> seen;
    std::vector<unsigned> next(Writers + 1, 0);
    for (size_t i = 1; i < recs.size(); ++i) {
        const unsigned w = recs[i].No, n = recs[i].Good | recs[i].Crank << 8;
        ASSERT_TRUE(w >= 1 && w <= Writers && n < Each) << "record " << i;
        ASSERT_EQ(Bytes(recs[i]), Bytes(Writer_Rec(w, n))) << "record " << i << " is torn";
        EXPECT_TRUE(seen.insert({w, n}).second) << "record " << i << " twice";
        EXPECT_EQ(n, next[w]++) << "writer " << w << " out of order";
    }
    EXPECT_EQ(seen.size(), Writers * Each);
}

} // namespace
