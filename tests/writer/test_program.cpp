// The writer program itself, driven through its pipes as the module and the journal drive
// it, on a temporary data folder named by a temporary configuration.
#include "zp_cp1251.h"
#include "file_name.h"
#include "ledger.h"
#include "prot_layout.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives the local date as dd.mm.yy, the eight characters a hello reply begins with and a record's
// Date holds.
std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%d.%m.%y", &local);
    return text;
}

// Names the test process's own group, which the config makes the lecturers group so that the
// caller may void. It falls back to "root" when the gid has no name.
std::string Own_Group()
{
    const group *g = ::getgrgid(::getgid());
    return g ? g->gr_name : "root";
}

// Writes a length-prefixed field: byte 0 holds the length and the CP1251 text follows, cut to
// capacity. The memset clears the prefix and all capacity bytes, so nothing nonzero follows the
// text.
void Set(uint8_t *field, size_t capacity, const std::string &utf8)
{
    const std::string bytes = zp::cp1251::From_Utf8(utf8)->substr(0, capacity);
    std::memset(field, 0, capacity + 1);
    field[0] = uint8_t(bytes.size());
    std::memcpy(field + 1, bytes.data(), bytes.size());
}

// Builds an answer record at run position `no` with `good` right answers, dated today and in
// testing mode by default. Crank 5 lies inside scheme 2, which ends at 40.
vt::Prot_Rec Answer(uint8_t no, uint8_t good, const std::string &name, const std::string &group,
                    const std::string &regim = "Тестирование", const std::string &date = Today())
{
    vt::Prot_Rec r;
    std::memset(&r, 0, sizeof r);
    r.No = no;
    r.Diag = 1;
    r.Sch = 2;
    r.Que = 7;
    r.Mark = 5;
    r.Good = good;
    r.Crank = 5;
    Set(r.Time, 8, "10:00:00");
    Set(r.Name, 17, name);
    Set(r.Date, 8, date);
    Set(r.Group, 9, group);
    Set(r.Regim, 12, regim);
    return r;
}

// The run's first record keeps the answer's registration texts and zeroes every counter and
// choice.
vt::Prot_Rec First_Of(const vt::Prot_Rec &answer)
{
    vt::Prot_Rec f = answer;
    f.No = f.Diag = f.Sch = f.Que = f.Mark = f.Good = f.Crank = 0;
    return f;
}

// Frames a text as a two-byte little-endian length followed by its bytes. For example, 600 bytes
// give the length bytes 0x58 and 0x02.
void Text(std::string &out, const std::string &text)
{
    out += char(text.size() & 0xFF);
    out += char(text.size() >> 8);
    out += text;
}

// Holds a reply's status byte and payload. Status stays -1 only in replies that Run pads in when
// fewer came back than expected.
struct Reply {
    int Status = -1; // -1: no reply
    std::string Bytes;
};

class Writer_Program : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder with an empty data folder. The config gives DATA_DIR
    // as that folder's absolute path, quoted, and names the process's own group as the lecturers.
    void SetUp() override
    {
        char pattern[] = "/tmp/zarent_writer_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Dir = pattern;
        Data = Dir / "data";
        fs::create_directory(Data);
        Write_Config("DATA_DIR=\"" + Data.string() + "\"\nLECTURERS_GROUP=" + Own_Group() + "\n");
    }
    void TearDown() override { fs::remove_all(Dir); }

    void Write_Config(const std::string &text) { std::ofstream(Dir / "zarent.conf") << text; }

    // Runs the writer on the requests and returns its replies and its exit status.
    std::vector<Reply> Run(const std::string &requests, size_t expected, int *exit_status = nullptr)
    {
        // The `in` pipe feeds the writer's stdin and the `out` pipe carries its stdout back.
        int in[2], out[2];
        EXPECT_EQ(::pipe(in), 0);
        EXPECT_EQ(::pipe(out), 0);
        const pid_t pid = ::fork();
        // In the child, the pipe ends go onto fds 0 and 1 and the unused ends are closed before
        // the writer is executed. Exit code 127 marks an exec that failed.
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            const std::string config = (Dir / "zarent.conf").string();
            ::execl(ZARENT_WRITER_PATH, "Zarent_Writer", "--config", config.c_str(), (char *)nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::signal(SIGPIPE, SIG_IGN);
        // Every request is written before any reply is read, and the input is then closed so the
        // writer sees the end of its stream. Because SIGPIPE is ignored, a writer that stops early
        // makes this write fail instead of killing the test.
        EXPECT_EQ(::write(in[1], requests.data(), requests.size()), ssize_t(requests.size()));
        ::close(in[1]);
        std::string got;
        char buffer[65536];
        // Reads until end of file, when the writer has closed its stdout.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, size_t(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // An exit status is reported only for a normal exit, and -1 for a death by signal.
        if (exit_status)
            *exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::vector<Reply> replies;
        size_t at = 0;
        // Each reply is a status byte, a four-byte count copied in host byte order, and that many
        // bytes, so a Done reply is five zero bytes. A partial frame at the end stops the loop and
        // fails the check below.
        while (at + 5 <= got.size()) {
            uint32_t n;
            std::memcpy(&n, got.data() + at + 1, 4);
            if (at + 5 + n > got.size())
                break;
            replies.push_back({static_cast<unsigned char>(got[at]), got.substr(at + 5, n)});
            at += 5 + n;
        }
        EXPECT_EQ(at, got.size()) << "a cut reply";
        EXPECT_EQ(replies.size(), expected);
        // Resizing pads the list with Status -1 replies or drops extra ones, so callers can index
        // up to expected − 1 even after the count check has failed.
        replies.resize(expected);
        return replies;
    }

    // An append is 'A', the name, then the run's first record and the answer, 256 raw bytes each.
    static std::string Append(const std::string &name, const vt::Prot_Rec &first, const vt::Prot_Rec &rec)
    {
        std::string r = "A";
        Text(r, name);
        r.append(reinterpret_cast<const char *>(&first), 256);
        r.append(reinterpret_cast<const char *>(&rec), 256);
        return r;
    }
    // The tests below expect a one-byte reply to this request, 1 while a standing test of that
    // name and group exists and 0 otherwise.
    static std::string Retest(const std::string &name, const std::string &group)
    {
        std::string r = "R";
        Text(r, name);
        Text(r, group);
        return r;
    }
    static std::string Void(const std::string &name, const std::string &group, const std::string &date,
                            const std::string &reason)
    {
        std::string r = "V";
        Text(r, name);
        Text(r, group);
        Text(r, date);
        Text(r, reason);
        return r;
    }
    // A whole test run of n answers of name in group.
    static std::string Run_Of(const std::string &name, const std::string &group, int n)
    {
        // Answer i carries No i and Good i, so every answer is right and the numbering checks
        // pass. Every append repeats the same first record.
        std::string r;
        for (int i = 1; i <= n; ++i) {
            const vt::Prot_Rec a = Answer(uint8_t(i), uint8_t(i), name, group);
            r += Append(name, First_Of(a), a);
        }
        return r;
    }

    // Reads the student's file under Data/Report, with the name made safe as the writer makes it.
    // The result is empty when the file is absent.
    std::string Protocol(const std::string &name) const
    {
        std::ifstream f(Data / "Report" / (vt::Safe_File_Name_Utf8(name) + ".pkd"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::vector<std::string> Ledger_Lines() const
    {
        std::ifstream f(Data / "Report" / "zarent.ledger");
        std::vector<std::string> lines;
        for (std::string line; std::getline(f, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path Dir, Data;
};

const std::string Ivanov = "Иванов Иван Иванович";

} // namespace

// The reply payload starts with today's date in dd.mm.yy form.
TEST_F(Writer_Program, HelloTellsTheDayAndTheCaller)
{
    const auto r = Run("H", 1);
    ASSERT_EQ(r[0].Status, 0);
    EXPECT_EQ(r[0].Bytes.substr(0, 8), Today());
}

TEST_F(Writer_Program, AppendsANewFileAndContinuesWithChainedLedgerLines)
{
    // Three appends make four records: the first append creates the file with the first record and
    // its answer, and each later append adds only its answer.
    const auto r = Run(Run_Of(Ivanov, "ДВС-21", 3), 3);
    for (const Reply &x : r)
        EXPECT_EQ(x.Status, 0) << x.Bytes;
    const std::string file = Protocol(Ivanov);
    ASSERT_EQ(file.size(), 4 * 256u);
    // Offset 768 starts the fourth record, and No sits at its first byte.
    EXPECT_EQ(uint8_t(file[256 * 3]), 3); // No of the last answer
    EXPECT_TRUE(fs::is_directory(Data / "Report"));
    // The Report folder the writer creates must give no permissions to others.
    EXPECT_EQ(fs::status(Data / "Report").permissions() & fs::perms::others_all, fs::perms::none);

    // The ledger has one line per record, chained from First_Prev. Line i names record i, and its
    // Detail is the hash of that record's 256 bytes in the file.
    const auto lines = Ledger_Lines();
    ASSERT_EQ(lines.size(), 4u);
    std::string prev(vt::ledger::First_Prev);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string why;
        const auto e = vt::ledger::Parse_Line(lines[i], &why);
        ASSERT_TRUE(e) << why;
        EXPECT_EQ(e->Prev, prev);
        EXPECT_EQ(e->Record, i);
        EXPECT_EQ(e->File, Ivanov + ".pkd");
        EXPECT_EQ(e->Detail, vt::ledger::Record_Hash(file.data() + 256 * i));
        prev = e->Chain;
    }
}

// After one good answer, seven bad ones follow: a skipped number, an old date, another name, an
// unknown regim, a Group length of 10 in a 9-byte field, a crank past scheme 2, and Good 3 on
// answer 2. Each must be refused, and the file and ledger must keep only the first two records.
TEST_F(Writer_Program, RefusesWhatTheModuleNeverWrites)
{
    const vt::Prot_Rec good = Answer(1, 1, Ivanov, "ДВС-21");
    vt::Prot_Rec skipped = Answer(3, 1, Ivanov, "ДВС-21");
    vt::Prot_Rec yesterday = Answer(2, 1, Ivanov, "ДВС-21", "Тестирование", "01.01.01");
    vt::Prot_Rec other_name = Answer(2, 1, "Петров Пётр", "ДВС-21");
    vt::Prot_Rec bad_regim = Answer(2, 1, Ivanov, "ДВС-21", "Экзамен");
    vt::Prot_Rec long_field = Answer(2, 1, Ivanov, "ДВС-21");
    long_field.Group[0] = 10;
    vt::Prot_Rec bad_crank = Answer(2, 1, Ivanov, "ДВС-21");
    bad_crank.Crank = 41; // scheme 2 ends at 40
    vt::Prot_Rec jump_good = Answer(2, 2, Ivanov, "ДВС-21");
    jump_good.Good = 3;
    std::string requests = Append(Ivanov, First_Of(good), good);
    for (const auto *bad : {&skipped, &yesterday, &other_name, &bad_regim, &long_field, &bad_crank, &jump_good})
        requests += Append(Ivanov, First_Of(*bad), *bad);
    const auto r = Run(requests, 8);
    EXPECT_EQ(r[0].Status, 0) << r[0].Bytes;
    for (size_t i = 1; i < r.size(); ++i) {
        EXPECT_EQ(r[i].Status, 1) << i;
        EXPECT_NE(r[i].Bytes.find("не записан"), std::string::npos) << r[i].Bytes;
    }
    EXPECT_EQ(Protocol(Ivanov).size(), 512u);
    EXPECT_EQ(Ledger_Lines().size(), 2u);
}

TEST_F(Writer_Program, OneTestADayUnlessVoidedAndRetestSeesOnlyTheGroup)
{
    // A second run of the same test on the same day starts again at No 1 and is refused. Retest
    // reports 1 only for the group the test was taken in.
    const std::string first_test = Run_Of(Ivanov, "ДВС-21", 2);
    const std::string again = Run_Of(Ivanov, "ДВС-21", 1);
    auto r =
        Run(first_test + again + Retest(Ivanov, "ДВС-21") + Retest(Ivanov, "ДВС-22") + Retest("Никто", "ДВС-21"), 6);
    EXPECT_EQ(r[0].Status, 0);
    EXPECT_EQ(r[1].Status, 0);
    EXPECT_EQ(r[2].Status, 1);
    EXPECT_NE(r[2].Bytes.find("уже пройден"), std::string::npos) << r[2].Bytes;
    EXPECT_EQ(r[3].Bytes, std::string(1, '\1'));
    EXPECT_EQ(r[4].Bytes, std::string(1, '\0')) << "a namesake in another group";
    EXPECT_EQ(r[5].Bytes, std::string(1, '\0'));

    // Voided by a lecturer, the test may be taken again; then that one stands.
    r = Run(Void(Ivanov, "ДВС-21", Today(), "  ") + Void(Ivanov, "ДВС-21", Today(), "болел") + Retest(Ivanov, "ДВС-21")
                + again + Retest(Ivanov, "ДВС-21") + Void(Ivanov, "ДВС-22", Today(), "x"),
            6);
    // In the second session, a reason of blanks counts as none. After a void, Retest reports 0 and
    // a new run is accepted, after which Retest reports 1 again. Voiding in a group with no test
    // is refused.
    EXPECT_EQ(r[0].Status, 1) << "a reason is required";
    EXPECT_EQ(r[1].Status, 0) << r[1].Bytes;
    EXPECT_EQ(r[2].Bytes, std::string(1, '\0'));
    EXPECT_EQ(r[3].Status, 0) << r[3].Bytes;
    EXPECT_EQ(r[4].Bytes, std::string(1, '\1'));
    EXPECT_EQ(r[5].Status, 1) << "no test of that group";
    // The first session left three ledger lines, for records 0 to 2, so the void line is the
    // fourth. Its Record is 1 and its Detail holds the reason.
    const auto lines = Ledger_Lines();
    const auto v = vt::ledger::Parse_Line(lines[3]);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->What, vt::ledger::Kind::Void);
    EXPECT_EQ(v->Record, 1u);
    EXPECT_EQ(v->Detail, "болел");
}

TEST_F(Writer_Program, OnlyLecturersVoid)
{
    // When the caller's group is not the lecturers group, appends still pass but a void is
    // refused.
    Write_Config("DATA_DIR=" + Data.string() + "\nLECTURERS_GROUP=no-such-group-here\n");
    const auto r = Run(Run_Of(Ivanov, "ДВС-21", 1) + Void(Ivanov, "ДВС-21", Today(), "болел"), 2);
    EXPECT_EQ(r[1].Status, 1);
    EXPECT_NE(r[1].Bytes.find("только преподаватель"), std::string::npos) << r[1].Bytes;
}

TEST_F(Writer_Program, ReviewTailGivesTheFirstRecordAndTheLastAnswers)
{
    // A review request is 'T', the name, and a count of 2 sent as four little-endian bytes.
    std::string t = "T";
    Text(t, Ivanov);
    t += std::string("\x02\0\0\0", 4);
    std::string missing = "T";
    Text(missing, "Никто");
    missing += std::string("\x02\0\0\0", 4);
    const auto r = Run(Run_Of(Ivanov, "ДВС-21", 3) + t + missing, 5);
    ASSERT_EQ(r[3].Status, 0);
    // The reply is a found byte, the first record, four more bytes and the last two answers: 1 +
    // 256 + 4 + 512 = 773 bytes. With four records in the file, the two answers start at file
    // offset 512 and at payload offset 261.
    ASSERT_EQ(r[3].Bytes.size(), 1 + 256 + 4 + 2 * 256u);
    EXPECT_EQ(r[3].Bytes[0], '\1');
    EXPECT_EQ(r[3].Bytes.substr(1, 256), Protocol(Ivanov).substr(0, 256));
    EXPECT_EQ(r[3].Bytes.substr(261), Protocol(Ivanov).substr(512));
    // A name with no file gets five zero bytes.
    EXPECT_EQ(r[4].Bytes, std::string(5, '\0'));
}

TEST_F(Writer_Program, NamesStayInsideReport)
{
    // A name that climbs out with "../" must still become one file inside Report, and no folder
    // may be made outside the data folder.
    const std::string name = "../../Взлом/x";
    const auto r = Run(Run_Of(name, "ДВС-21", 1), 1);
    EXPECT_EQ(r[0].Status, 0) << r[0].Bytes;
    EXPECT_TRUE(fs::exists(Data / "Report" / (vt::Safe_File_Name_Utf8(name) + ".pkd")));
    EXPECT_FALSE(fs::exists(Dir / "Взлом"));
}

TEST_F(Writer_Program, RefusesALinkedReportFolder)
{
    fs::create_directory(Dir / "elsewhere");
    // Report as a symbolic link makes the append fail with a message that names Report, and
    // nothing is written through the link.
    fs::create_directory_symlink(Dir / "elsewhere", Data / "Report");
    const auto r = Run(Run_Of(Ivanov, "ДВС-21", 1), 1);
    EXPECT_EQ(r[0].Status, 1);
    EXPECT_NE(r[0].Bytes.find("Report"), std::string::npos) << r[0].Bytes;
    EXPECT_TRUE(fs::is_empty(Dir / "elsewhere"));
}

TEST_F(Writer_Program, StopsAtAnOverlongTextOrAnUnknownRequest)
{
    std::string overlong = "R";
    // A 600-byte text is past the name bound, so the session ends after one refusal with exit
    // status 1 and the "H" after it gets no reply. An unknown op ends the session the same way.
    // "A" followed by a single length byte is a cut request.
    Text(overlong, std::string(600, 'x'));
    int status = 0;
    auto r = Run(overlong + "H", 1, &status);
    EXPECT_EQ(r[0].Status, 1);
    EXPECT_EQ(status, 1);
    r = Run("Z", 1, &status);
    EXPECT_EQ(r[0].Status, 1);
    EXPECT_EQ(status, 1);
    r = Run("A\x05", 1, &status);
    EXPECT_EQ(r[0].Status, 1) << "a cut request";
}

TEST_F(Writer_Program, RefusesARelativeDataFolder)
{
    // DATA_DIR must be a full path, and a relative one is refused with a message saying so.
    Write_Config("DATA_DIR=data\n");
    const auto r = Run(Run_Of(Ivanov, "ДВС-21", 1), 1);
    EXPECT_EQ(r[0].Status, 1);
    EXPECT_NE(r[0].Bytes.find("полным путём"), std::string::npos) << r[0].Bytes;
}
