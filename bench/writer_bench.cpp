// One answer recorded through a running writer program (request, checks, the protocol's and
// the ledger's flushes, reply) side by side with the direct append it replaces, on the same
// folder.
#include "zp_cp1251.h"
#include "prot_layout.h"
#include "protocol.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// The local date formatted as day.month.two-digit year: eight characters, the Date field's
// capacity.
std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%d.%m.%y", &local);
    return text;
}

// Fills a length-prefixed field: byte 0 holds the length, followed by up to capacity bytes of the
// text in code page 1251. All capacity + 1 bytes are cleared first, so no old tail is left;
// "10:00:00" put into Time gives length 8 and fills the field.
void Set(uint8_t *field, size_t capacity, const std::string &utf8)
{
    const std::string bytes = zp::cp1251::From_Utf8(utf8)->substr(0, capacity);
    std::memset(field, 0, capacity + 1);
    field[0] = uint8_t(bytes.size());
    std::memcpy(field + 1, bytes.data(), bytes.size());
}

// A training answer: the counters stop at 255, so a run goes on as long as the bench does.
vt::Prot_Rec Answer(uint8_t no, const std::string &name)
{
    vt::Prot_Rec r;
    std::memset(&r, 0, sizeof r);
    r.No = no;
    r.Diag = r.Sch = r.Que = 1;
    r.Mark = 2;
    Set(r.Time, 8, "10:00:00");
    Set(r.Name, 17, name);
    Set(r.Date, 8, Today());
    Set(r.Group, 9, "ДВС-21");
    Set(r.Regim, 12, "Тренировка");
    return r;
}

// A unique folder under /tmp with a data subfolder and a config that names it as DATA_DIR; the
// destructor removes the whole tree.
struct Folder {
    Folder()
    {
        char pattern[] = "/tmp/zarent_writer_bench_XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("no temporary folder");
        Path = pattern;
        fs::create_directory(Path / "data");
        std::ofstream(Path / "zarent.conf") << "DATA_DIR=" << (Path / "data").string() << "\n";
    }
    ~Folder() { fs::remove_all(Path); }
    fs::path Path;
};

class Writer_Process {
public:
    explicit Writer_Process(const fs::path &config)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("no pipe");
        // The child reads requests from one pipe on standard input and writes replies to the other
        // on standard output; it exits with 127 if the writer cannot be started.
        Pid = ::fork();
        if (Pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execl(ZARENT_WRITER_PATH, "Zarent_Writer", "--config", config.c_str(), (char *)nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        To = in[1];
        From = out[0];
    }
    // The pipes are closed before the wait, so the child sees the end of its input first.
    ~Writer_Process()
    {
        ::close(To);
        ::close(From);
        ::waitpid(Pid, nullptr, 0);
    }
    // One request and its reply; false when refused.
    bool Ask(const std::string &request)
    {
        if (::write(To, request.data(), request.size()) != ssize_t(request.size()))
            return false;
        // Reply: a status byte, then a 4-byte length in host byte order, then that many bytes,
        // which are read and dropped; status 0 means accepted.
        char head[5];
        if (!Read(head, 5))
            return false;
        uint32_t n;
        std::memcpy(&n, head + 1, 4);
        std::string rest(n, '\0');
        return Read(rest.data(), n) && head[0] == 0;
    }

private:
    // Loops over partial reads; returns false on end of file or error.
    bool Read(char *p, size_t n)
    {
        while (n > 0) {
            const ssize_t got = ::read(From, p, n);
            if (got <= 0)
                return false;
            p += got;
            n -= size_t(got);
        }
        return true;
    }
    pid_t Pid = -1;
    int To = -1, From = -1;
};

// Request: "A", then the name's byte length with the low byte first, the name in UTF-8, and 256
// bytes of each record. "Иванов Иван" is 21 bytes, so the length bytes are 21 and 0.
std::string Append_Request(const std::string &name, const vt::Prot_Rec &rec)
{
    // Record 0 of a new file: the answer's texts, no numbers.
    vt::Prot_Rec first = rec;
    first.No = first.Diag = first.Sch = first.Que = first.Mark = first.Good = first.Crank = 0;
    std::string r = "A";
    r += char(name.size() & 0xFF);
    r += char(name.size() >> 8);
    r += name;
    r.append(reinterpret_cast<const char *>(&first), 256);
    r.append(reinterpret_cast<const char *>(&rec), 256);
    return r;
}

void BM_Writer_Append(benchmark::State &state)
{
    Folder folder;
    Writer_Process writer(folder.Path / "zarent.conf");
    const std::string name = "Иванов Иван";
    int no = 0;
    for (auto _ : state) {
        // The counter stops at 255, the most that No can hold.
        no = std::min(no + 1, 255);
        if (!writer.Ask(Append_Request(name, Answer(uint8_t(no), name)))) {
            // The loop must be left after SkipWithError.
            state.SkipWithError("the writer refused");
            break;
        }
    }
}
// Real time, since the writer's work happens in another process.
BENCHMARK(BM_Writer_Append)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Direct_Append(benchmark::State &state)
{
    Folder folder;
    const QString path = QDir(QString::fromStdString((folder.Path / "data").string())).filePath("Report/Иванов.pkd");
    const vt::Prot_Rec rec = Answer(1, "Иванов Иван");
    // Creates the file before the loop; the timed appends use Fail, so each one finds the file
    // already there.
    vt::Append_Answer(path, rec, rec, vt::If_Missing::Create);
    for (auto _ : state)
        vt::Append_Answer(path, rec, rec, vt::If_Missing::Fail);
}
BENCHMARK(BM_Direct_Append)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
