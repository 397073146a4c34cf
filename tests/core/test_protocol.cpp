// The protocol file: the record layout against a fixture built byte by byte, short texts,
// file names, cut and empty files, the review's choice of answers, write failures, files a
// hostile student or a broken disk leaves, the lock, and appends from several processes at
// once.
#include "protocol.h"
#include "review.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// Failures of a full or broken disk, injected: this program's own fsync, pwrite and mkdir
// come before the C library's. Each holds the errno its next call fails with; 0 passes.
namespace fault {
int Fsync = 0, Pwrite = 0, Mkdir = 0;

template <class Fn>
Fn Real(const char *name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
} // namespace fault

extern "C" int fsync(int fd)
{
    if (const int e = std::exchange(fault::Fsync, 0)) {
        errno = e;
        return -1;
    }
    static const auto real = fault::Real<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" ssize_t pwrite(int fd, const void *buf, size_t n, off_t at)
{
    if (const int e = std::exchange(fault::Pwrite, 0)) {
        errno = e;
        return -1;
    }
    static const auto real = fault::Real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    return real(fd, buf, n, at);
}

extern "C" int mkdir(const char *path, mode_t mode)
{
    if (const int e = std::exchange(fault::Mkdir, 0)) {
        errno = e;
        return -1;
    }
    static const auto real = fault::Real<int (*)(const char *, mode_t)>("mkdir");
    return real(path, mode);
}

namespace {

// A file that never answers would hang the test: it fails instead.
class Watchdog {
public:
    Watchdog() { alarm(60); }
    ~Watchdog() { alarm(0); }
};

constexpr off_t Lock_Byte = off_t(1) << 62;

// A lock as another computer holds it. An open-file-description lock conflicts with the
// protocol's own locks even within this process.
class Held_Lock {
public:
    Held_Lock(const QString &path, short type, off_t start, off_t len)
    {
        Fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = len;
        Taken = Fd >= 0 && ::fcntl(Fd, F_OFD_SETLK, &lock) == 0;
    }
    ~Held_Lock()
    {
        Release();
        if (Releaser.joinable())
            Releaser.join();
    }
    // Releases the lock after `after` from another thread, unless it is released before.
    void Release_After(std::chrono::milliseconds after)
    {
        Releaser = std::thread([this, after] {
            const auto until = std::chrono::steady_clock::now() + after;
            while (!Released && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Release();
        });
    }
    bool Taken = false;
    std::atomic<bool> Released{false};

private:
    void Release()
    {
        if (Released.exchange(true))
            return;
        ::close(Fd);
    }
    int Fd = -1;
    std::thread Releaser;
};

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

QByteArray Bytes(const vt::Prot_Rec &rec) { return QByteArray(reinterpret_cast<const char *>(&rec), sizeof rec); }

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

std::vector<vt::Prot_Rec> Read_All(const QString &path, std::chrono::milliseconds lock_wait = zp::Default_Lock_Wait)
{
    std::vector<vt::Prot_Rec> recs;
    vt::Read_Protocol(
        path,
        [&](const vt::Prot_Rec &r) {
            recs.push_back(r);
            return true;
        },
        lock_wait);
    return recs;
}

// The first record the appends below give a file that has none.
vt::Prot_Rec First() { return Rec("01.01.24", "Тренировка", "first"); }

void Append(const QString &path, const vt::Prot_Rec &rec, vt::If_Missing missing = vt::If_Missing::Fail,
            std::chrono::milliseconds lock_wait = zp::Default_Lock_Wait)
{
    vt::Append_Answer(path, First(), rec, missing, lock_wait);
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
    b.replace(8, 6,
              QByteArray("\x05"
                         "12:34",
                         6));
    b.replace(17, 12, QByteArray("\x0B\xC8\xE2\xE0\xED\xEE\xE2\x20\xC8\x2E\xC8\x2E", 12)); // Иванов И.И.
    b.replace(35, 9,
              QByteArray("\x08"
                         "17.12.24",
                         9));
    b.replace(44, 9, QByteArray("\x08\xC3\xF0\xF3\xEF\xEF\xE0\x20\x33", 9)); // Группа 3
    b.replace(54, 13, QByteArray("\x0C\xD2\xE5\xF1\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xE5", 13)); // Тестирование
    b[66 + 1] = 1; // marker 1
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
    Append(Path(), rec, vt::If_Missing::Create);
    EXPECT_EQ(Read_File(Path()), Bytes(First()) + Fixture());
}

TEST(ShortText, WriterCutsAndReaderNeverTrustsTheLengthBeyondCapacity)
{
    uint8_t name[18];
    std::memset(name, 0xAA, sizeof name);
    vt::Set_Short(name, 17, QStringLiteral("Константинопольский")); // 19 characters
    EXPECT_EQ(name[0], 17);
    EXPECT_EQ(vt::Get_Short(name, 17),
              QStringLiteral("Константинопольс"
                             "к"));
    uint8_t date[9];
    vt::Set_Short(date, 8, QStringLiteral("17.12.2024"));
    EXPECT_EQ(date[0], 8);
    EXPECT_EQ(vt::Get_Short(date, 8), QStringLiteral("17.12.20"));

    // A shorter text leaves no trace of what the field held before.
    std::memset(name, 0xAA, sizeof name);
    vt::Set_Short(name, 17, QStringLiteral("Ли"));
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(name), 18), QByteArray("\x02\xCB\xE8", 3) + QByteArray(15, '\0'));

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

// The file name back to the name: %XX is the character XX, anything else stands for itself;
// a name not in its usual letter case carries its case mask after %5E (file_name.h).
TEST(FileName, SafeNamesStayAndTheRestAreEscaped)
{
    struct Case {
        QString Name, Safe;
    };
    const Case cases[] = {
        {QStringLiteral("Иванов И.И."), QStringLiteral("Иванов И.И.")},
        {QStringLiteral("Петров Пётр"), QStringLiteral("Петров Пётр")},
        {QStringLiteral("a_b"), QStringLiteral("a_b%5E0")},
        {QStringLiteral("100% Ок"), QStringLiteral("100% Ок")},
        {QStringLiteral("a%zz"), QStringLiteral("a%zz%5E0")},
        {QStringLiteral("Группа 7 "), QStringLiteral("Группа 7 ")},
        {QStringLiteral("../x"), QStringLiteral("..%2Fx%5E0")},
        {QStringLiteral("a/b\\c:d"), QStringLiteral("a%2Fb%5Cc%3Ad%5E0")},
        {QStringLiteral("*?\"<>|"), QStringLiteral("%2A%3F%22%3C%3E%7C")},
        {QStringLiteral("a\tb\nc") + QChar(0x7F) + QChar(0x01) + QChar(0x9B), QStringLiteral("a%09b%0Ac%7F%01%9B%5E0")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a%00b%5E0")},
        {QStringLiteral("a%2Fb"), QStringLiteral("a%252Fb%5E4")},
        {QStringLiteral("CON"), QStringLiteral("%43ON%5EE")},
        {QStringLiteral("nul.txt"), QStringLiteral("%6Eul.txt%5E00")},
        {QStringLiteral("Com1 "), QStringLiteral("%43om1 ")},
        {QStringLiteral("LPT9"), QStringLiteral("%4CPT9%5EE")},
        {QStringLiteral("CONSTANTIN"), QStringLiteral("CONSTANTIN%5EFFC")},
        {QStringLiteral("COM0"), QStringLiteral("COM0%5EE")},
        {QStringLiteral("."), QStringLiteral(".")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vt::Safe_File_Name(c.Name), c.Safe) << c.Name.toStdString();
        EXPECT_EQ(vt::Name_Of_File(c.Safe), c.Name) << c.Name.toStdString();
        EXPECT_EQ(vt::Protocol_Path(c.Name),
                  QDir::toNativeSeparators(QStringLiteral("Report/") + c.Safe + QStringLiteral(".pkd")));
    }
    EXPECT_EQ(vt::Protocol_Path(QString()), QDir::toNativeSeparators(QStringLiteral("Report/.pkd")));
}

TEST(FileName, DifferentNamesNeverShareAFile)
{
    // Names that the file name of another could be mistaken for.
    const QStringList names = {
        "a/b",
        "a\\b",
        "a_b",
        "a%2Fb",
        "a%5Cb",
        "a%252Fb",
        "a:b",
        "a?b",
        "a",
        "a.",
        "a ",
        "a%2E",
        "a%20",
        "NUL.",
        "a..",
        "a%",
        "a%%",
        "%41",
        "A",
        "a" + QString(QChar(0)),
        "a" + QString(QChar(1)),
        "a%00",
        "CON",
        "%43ON",
        "con",
        "nul",
        "",
        ".",
        "..",
        "%",
        "%2",
        "%%2F",
        "%/",
    };
    std::set<QString> files;
    for (const QString &n : names) {
        EXPECT_TRUE(files.insert(vt::Safe_File_Name(n)).second) << n.toStdString() << " shares a file";
        EXPECT_FALSE(vt::Safe_File_Name(n).contains(u'/'));
    }
}

TEST_F(Protocol, NamesTooLongForAFileNameGetAShortUniqueOne)
{
    const QString start = QString(200, u'Щ');
    const QStringList names = {
        start + "а", start + "б", start + "/", start + "%2F", QString(300, u'x') + "%41", QString(1000000, u'ж')};
    std::set<QString> files;
    ASSERT_TRUE(QDir(Dir.path()).mkdir("Report"));
    for (const QString &n : names) {
        const QString file = vt::Safe_File_Name(n);
        EXPECT_LE(file.toUtf8().size() + 4, 255) << n.left(20).toStdString();
        EXPECT_TRUE(file.startsWith(QString(100, n.at(0))));
        EXPECT_TRUE(files.insert(file).second) << n.left(20).toStdString() << " shares a file";
        // Read back, it is the name's start and a mark that the rest is left out.
        const QString shown = vt::Name_Of_File(file);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_TRUE(n.startsWith(shown.chopped(1)));
        // The file system takes the name.
        Append(Dir.filePath(vt::Protocol_Path(n)), Rec("1", "x"), vt::If_Missing::Create);
    }
    EXPECT_EQ(QDir(Dir.filePath("Report")).entryList(QDir::Files).size(), qsizetype(names.size()));
    // The longest name that still fits keeps its file name.
    EXPECT_EQ(vt::Safe_File_Name(u'Ж' + QString(124, u'ж') + "x"), u'Ж' + QString(124, u'ж') + "x");
}

TEST_F(Protocol, FirstAnswerCreatesFolderAndFileThenAppends)
{
    const QString path = Dir.filePath(QStringLiteral("Report/Иванов.pkd"));
    const vt::Prot_Rec first = Rec(QStringLiteral("17.12.24"), Training, QStringLiteral("00:05"));
    vt::Prot_Rec answer = Rec(QStringLiteral("17.12.24"), Training, QStringLiteral("00:40"));
    answer.No = 1;
    answer.Que = 1;
    vt::Append_Answer(path, first, answer, vt::If_Missing::Create);
    EXPECT_TRUE(QDir(Dir.filePath(QStringLiteral("Report"))).exists());
    EXPECT_EQ(Read_File(path), Bytes(first) + Bytes(answer));

    // Later answers, of this run or another, add one record each and no first record.
    answer.No = 2;
    vt::Append_Answer(path, Rec("18.12.24", Testing), answer, vt::If_Missing::Fail);
    vt::Append_Answer(path, Rec("18.12.24", Testing), answer, vt::If_Missing::Create);
    EXPECT_EQ(Read_File(path), Bytes(first) + Bytes(answer).replace(0, 1, "\x01") + Bytes(answer) + Bytes(answer));
}

TEST_F(Protocol, AFileWithoutAWholeRecordIsNewAndGetsItsFirstRecord)
{
    // Two computers at the first answer of the same name: the later one keeps the first
    // record and whatever was appended after it.
    const vt::Prot_Rec theirs = Rec(QStringLiteral("17.12.24"), Testing, QStringLiteral("01:00"));
    const vt::Prot_Rec answer = Rec(QStringLiteral("17.12.24"), Testing, QStringLiteral("01:10"));
    const vt::Prot_Rec mine = Rec(QStringLiteral("17.12.24"), Testing, QStringLiteral("01:20"));
    Write_File(Path(), Bytes(theirs) + Bytes(answer));
    vt::Append_Answer(Path(), Rec("17.12.24", Testing, "01:05"), mine, vt::If_Missing::Create);
    EXPECT_EQ(Read_File(Path()), Bytes(theirs) + Bytes(answer) + Bytes(mine));

    // An empty file (a first answer that met a full disk leaves one) or one cut inside its
    // first record holds no record: the answer goes after a first record, at any answer.
    for (const int size : {0, 1, 100, 255}) {
        SCOPED_TRACE(size);
        Write_File(Path(), QByteArray(size, 'z'));
        Append(Path(), answer);
        EXPECT_EQ(Read_File(Path()), Bytes(First()) + Bytes(answer));
    }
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

    const vt::Prot_Rec answer = Rec("17.12.24", Training, "d");
    Append(Path(), answer);
    const QByteArray after = Read_File(Path());
    EXPECT_EQ(after.size(), 1024);
    EXPECT_EQ(after, whole + Bytes(answer));
    EXPECT_EQ(Read_All(Path()).size(), 4u);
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
    EXPECT_THROW(vt::Read_Protocol(Path(), [&](const vt::Prot_Rec &) { return ++visits, true; }), vt::Protocol_Error);
    EXPECT_EQ(visits, 2048u);
}

TEST_F(Protocol, EmptyFileHoldsNoRecord)
{
    Write_File(Path(), {});
    EXPECT_TRUE(Read_All(Path()).empty());
}

TEST_F(Protocol, ReadFailsOnCutOrMissingFilesNamingTheFile)
{
    Write_File(Path(), File_Of({Rec("17.12.24", Training), Rec("17.12.24", Training)}) + QByteArray(5, 'x'));
    try {
        Read_All(Path());
        FAIL() << "a cut file was read";
    } catch (const vt::Protocol_Error &e) {
        const QString what = QString::fromUtf8(e.what());
        EXPECT_TRUE(what.startsWith(QStringLiteral("Ошибка чтения протокола ") + Path())) << e.what();
        EXPECT_TRUE(what.contains(QStringLiteral("неполная"))) << e.what();
    }
    try {
        Read_All(Path(QStringLiteral("missing.pkd")));
        FAIL() << "a missing file was read";
    } catch (const vt::Protocol_Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Ошибка чтения протокола ") + Path(QStringLiteral("missing.pkd"))
                      + QStringLiteral(": Нет такого файла или каталога"));
    }
}

TEST(ReviewSelection, TestingKeepsTodaysTestsInFileOrder)
{
    const QString today = QStringLiteral("17.12.24");
    const QDate day(2024, 12, 17);
    // clang-format off
    const std::vector<vt::Prot_Rec> candidates = {
        Rec(today, Testing, "a"),
        Rec(today, Training, "b"),
        Rec("16.12.24", Testing, "c"),
        Rec(today, Testing, "d"),
        Rec(today, "Тестирование!", "e"), // 13 characters: cut to 12
        Rec(today, "Тестировани", "f"), // the mode is matched whole, in its letter case
        Rec(today, "тестирование", "g"),
    };
    // clang-format on
    const auto times = [](const std::vector<vt::Prot_Rec> &recs) {
        std::vector<QString> t;
        for (const vt::Prot_Rec &r : recs)
            t.push_back(vt::Get_Short(r.Time, 8));
        return t;
    };
    EXPECT_EQ(times(vt::Select_Review(candidates, true, day)),
              (std::vector<QString>{"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(times(vt::Select_Review(candidates, false, day)), (std::vector<QString>{"a", "d", "e"}));
    EXPECT_TRUE(vt::Select_Review(candidates, false, day.addDays(1)).empty());
    // A test of today written under another locale is today's too.
    EXPECT_EQ(times(vt::Select_Review({Rec("12/17/24", Testing, "h")}, false, day)), std::vector<QString>{"h"});
}

TEST_F(Protocol, WriteFailuresAreProtocolErrors)
{
    const QString missing = Path(QStringLiteral("gone.pkd"));
    try {
        Append(missing, Rec("17.12.24", Training));
        FAIL() << "appended to a missing file";
    } catch (const vt::Protocol_Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Ошибка записи протокола ") + missing
                      + QStringLiteral(": Нет такого файла или каталога"));
    }
    EXPECT_FALSE(QFile::exists(missing)) << "the append created the file";

    // A folder where the file would be: neither call may pass it as success.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder.pkd")));
    EXPECT_THROW(Append(Path(QStringLiteral("folder.pkd")), Rec("1", Training), vt::If_Missing::Create),
                 vt::Protocol_Error);
    EXPECT_THROW(Append(Path(QStringLiteral("folder.pkd")), Rec("1", Training)), vt::Protocol_Error);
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
        Append(report + QStringLiteral("/x.pkd"), Rec("1", Training), vt::If_Missing::Create);
        ADD_FAILURE() << "created a file under a plain file";
    } catch (const vt::Protocol_Error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral(": Это не каталог"))) << e.what();
    }
}

TEST_F(Protocol, FolderThatCannotBeMadeIsNamedWithItsCause)
{
    // A working folder the student may not write to: the folder's failure is the cause,
    // not the missing file that follows from it.
    fault::Mkdir = EACCES;
    const QString path = Dir.filePath(QStringLiteral("Report/x.pkd"));
    try {
        Append(path, Rec("1", Training), vt::If_Missing::Create);
        ADD_FAILURE() << "created a file without its folder";
    } catch (const vt::Protocol_Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Ошибка записи протокола ") + path + QStringLiteral(": не удалось создать папку ")
                      + Dir.filePath("Report") + QStringLiteral(": Отказано в доступе"));
    }
}

TEST_F(Protocol, FailedWriteOrFlushTakesTheRecordBack)
{
    const vt::Prot_Rec answer = Rec("17.12.24", Training, "a");
    struct Case {
        const char *What;
        int *Fault;
        int Error;
        QByteArray Before;
    };
    const QByteArray two = File_Of({First(), answer});
    const Case cases[] = {
        {"full disk at the first answer", &fault::Pwrite, ENOSPC, {}},
        {"full disk later", &fault::Pwrite, ENOSPC, two},
        {"flush failing at the first answer", &fault::Fsync, EIO, {}},
        {"flush failing later", &fault::Fsync, EIO, two},
        {"flush failing after a cut record", &fault::Fsync, EIO, two + "cut"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(Path());
        if (!c.Before.isNull())
            Write_File(Path(), c.Before);
        *c.Fault = c.Error;
        EXPECT_THROW(Append(Path(), answer, vt::If_Missing::Create), vt::Protocol_Error);
        EXPECT_EQ(Read_File(Path()), c.Before.left(c.Before.size() / 256 * 256)) << "the record stayed";
        // The retry records the answer once, after a first record.
        Append(Path(), answer, vt::If_Missing::Create);
        EXPECT_EQ(Read_File(Path()), c.Before.isEmpty() ? two : two + Bytes(answer));
    }
}

TEST_F(Protocol, LinksPipesAndDevicesAreNeverReadOrWrittenThrough)
{
    const Watchdog watchdog;
    const QString target = Path(QStringLiteral("other student.pkd"));
    const QByteArray theirs = File_Of({Rec("17.12.24", Testing, "theirs")});
    Write_File(target, theirs);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(Path("link.pkd")).constData()), 0);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(Path("nowhere")).constData(), QFile::encodeName(Path("dangling.pkd")).constData()),
        0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(Path("zero.pkd")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo.pkd")).constData(), 0666), 0);
    const struct {
        const char *Name;
        const char *Cause;
    } cases[] = {
        {"link.pkd", "Это символическая ссылка, а не обычный файл"},
        {"dangling.pkd", "Это символическая ссылка, а не обычный файл"},
        {"zero.pkd", "Это символическая ссылка, а не обычный файл"},
        {"fifo.pkd", "Это канал (FIFO), а не обычный файл"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Path(QString::fromLatin1(c.Name));
        const QString cause = QStringLiteral(": ") + QString::fromUtf8(c.Cause);
        for (const auto missing : {vt::If_Missing::Create, vt::If_Missing::Fail}) {
            try {
                Append(path, Rec("18.12.24", Testing, "mine"), missing);
                ADD_FAILURE() << "written through";
            } catch (const vt::Protocol_Error &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка записи протокола ") + path + cause);
            }
        }
        try {
            Read_All(path);
            ADD_FAILURE() << "read through";
        } catch (const vt::Protocol_Error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка чтения протокола ") + path + cause);
        }
    }
    EXPECT_EQ(Read_File(target), theirs);
    EXPECT_FALSE(QFile::exists(Path("nowhere")));
}

TEST_F(Protocol, TheLockIsOneBytePastTheRecordsNeverTheRecords)
{
    const Watchdog watchdog;
    Append(Path(), Rec("17.12.24", Training, "a"), vt::If_Missing::Create);
    // Another computer holding a lock over the records keeps no writer or reader waiting.
    Held_Lock records(Path(), F_WRLCK, 0, 512);
    ASSERT_TRUE(records.Taken);
    records.Release_After(std::chrono::seconds(10));
    Append(Path(), Rec("17.12.24", Training, "b"));
    EXPECT_EQ(Read_All(Path()).size(), 3u);
    EXPECT_FALSE(records.Released) << "waited on a lock over the records";
}

TEST_F(Protocol, ReadersWaitForAWriterAndWritersForReaders)
{
    const Watchdog watchdog;
    Append(Path(), Rec("17.12.24", Testing, "a"), vt::If_Missing::Create);
    // Long enough to be seen waited for, well within the program's wait.
    constexpr std::chrono::milliseconds Held_For{30};
    {
        // A writer on another computer between its write and its flush.
        Held_Lock writer(Path(), F_WRLCK, Lock_Byte, 1);
        ASSERT_TRUE(writer.Taken);
        writer.Release_After(Held_For);
        std::vector<bool> released_at_visit;
        vt::Read_Protocol(Path(), [&](const vt::Prot_Rec &) {
            released_at_visit.push_back(writer.Released);
            return true;
        });
        EXPECT_EQ(released_at_visit, (std::vector<bool>{true, true})) << "read while a record was being written";
    }
    {
        Held_Lock reader(Path(), F_RDLCK, Lock_Byte, 1);
        ASSERT_TRUE(reader.Taken);
        reader.Release_After(Held_For);
        Append(Path(), Rec("17.12.24", Testing, "b"));
        EXPECT_TRUE(reader.Released) << "wrote while another computer read";
    }
    {
        // Readers share the lock with one another: a reader never waits for another.
        Held_Lock reader(Path(), F_RDLCK, Lock_Byte, 1);
        ASSERT_TRUE(reader.Taken);
        reader.Release_After(std::chrono::seconds(10));
        EXPECT_EQ(Read_All(Path()).size(), 3u);
        EXPECT_FALSE(reader.Released) << "waited for another reader";
    }
}

TEST_F(Protocol, ALockHeldTooLongFailsWithAClearMessage)
{
    const Watchdog watchdog;
    Append(Path(), Rec("17.12.24", Testing, "a"), vt::If_Missing::Create);
    const QByteArray before = Read_File(Path());
    Held_Lock writer(Path(), F_WRLCK, Lock_Byte, 1);
    ASSERT_TRUE(writer.Taken);
    writer.Release_After(std::chrono::seconds(8));
    // The program waits seconds; the message names whatever wait was given.
    constexpr std::chrono::milliseconds Short_Wait{100};
    const QString busy = QStringLiteral(": файл занят: другой компьютер записывает или читает его дольше 0,1 с");
    try {
        Append(Path(), Rec("17.12.24", Testing, "b"), vt::If_Missing::Fail, Short_Wait);
        ADD_FAILURE() << "written under another writer's lock";
    } catch (const vt::Protocol_Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка записи протокола ") + Path() + busy);
    }
    try {
        Read_All(Path(), Short_Wait);
        ADD_FAILURE() << "read under another writer's lock";
    } catch (const vt::Protocol_Error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка чтения протокола ") + Path() + busy);
    }
    EXPECT_FALSE(writer.Released);
    EXPECT_EQ(Read_File(Path()), before);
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
    Write_File(Path(), Bytes(first));

    std::vector<pid_t> children;
    for (unsigned w = 1; w <= Writers; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                // Four writers at full speed on one file keep one another waiting longer
                // than any lab does: a writer that finds the file busy tries again.
                for (unsigned n = 0; n < Each; ++n)
                    for (;;) {
                        try {
                            Append(Path(), Writer_Rec(w, n));
                            break;
                        } catch (const vt::Protocol_Error &e) {
                            if (!QString::fromUtf8(e.what()).contains(QStringLiteral("файл занят")))
                                throw;
                        }
                    }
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
