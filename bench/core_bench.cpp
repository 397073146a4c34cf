// The protocol file's costs: one recorded answer with its locks and flush against plain
// appends, the retest scan against a plain read of the same file, and the review's read on
// a huge file against a small one. The files live in a temporary folder removed at the end.
#include "protocol.h"
#include "read_bytes.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

vt::Prot_Rec Rec(const QString &date, const QString &regim)
{
    vt::Prot_Rec rec{};
    vt::Set_Short(rec.Time, 8, QStringLiteral("12:34"));
    vt::Set_Short(rec.Name, 17, QStringLiteral("Иванов И.И."));
    vt::Set_Short(rec.Date, 8, date);
    vt::Set_Short(rec.Group, 9, QStringLiteral("Группа 3"));
    vt::Set_Short(rec.Regim, 12, regim);
    return rec;
}

// Protocol files of n records, none of them a test of "17.12.24", made once per run.
class Files {
public:
    QString Of(size_t records)
    {
        auto found = Made.find(records);
        if (found != Made.end())
            return found->second;
        const QString path = Dir.filePath(QStringLiteral("p%1.pkd").arg(records));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create " + path.toStdString());
        const vt::Prot_Rec rec = Rec(QStringLiteral("16.12.24"), QStringLiteral("Тестирование"));
        std::vector<vt::Prot_Rec> block(4096, rec);
        for (size_t left = records; left > 0;) {
            const size_t n = std::min(left, block.size());
            f.write(reinterpret_cast<const char *>(block.data()), qint64(n * sizeof rec));
            left -= n;
        }
        f.close();
        Made[records] = path;
        return path;
    }
    QString Scratch(const QString &name) const { return Dir.filePath(name); }

private:
    QTemporaryDir Dir;
    std::map<size_t, QString> Made;
};

Files &Bench_Files()
{
    static Files files;
    return files;
}

void BM_Append_Answer(benchmark::State &state)
{
    const QString path = Bench_Files().Scratch(QStringLiteral("append.pkd"));
    const vt::Prot_Rec rec = Rec(QStringLiteral("17.12.24"), QStringLiteral("Тренировка"));
    vt::Append_Answer(path, rec, rec, vt::If_Missing::Create);
    for (auto _ : state)
        vt::Append_Answer(path, rec, rec, vt::If_Missing::Fail);
    QFile::remove(path);
}
BENCHMARK(BM_Append_Answer)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Yardsticks for one answer: the record's bytes appended with no lock and no checks, once
// without and once with the flush; Append_Answer's cost above the second is what its
// locks and checks cost, the second's above the first what the flush costs.
void Raw_Append(benchmark::State &state, bool flush)
{
    const QByteArray path = QFile::encodeName(Bench_Files().Scratch(QStringLiteral("raw.pkd")));
    const vt::Prot_Rec rec = Rec(QStringLiteral("17.12.24"), QStringLiteral("Тренировка"));
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        const off_t at = ::lseek(fd, 0, SEEK_END);
        benchmark::DoNotOptimize(::pwrite(fd, &rec, sizeof rec, at));
        if (flush)
            ::fsync(fd);
        ::close(fd);
    }
    ::unlink(path.constData());
}
void BM_Raw_Append(benchmark::State &state) { Raw_Append(state, false); }
void BM_Raw_Append_Flushed(benchmark::State &state) { Raw_Append(state, true); }
BENCHMARK(BM_Raw_Append)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw_Append_Flushed)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Retest_Check_No_Match(benchmark::State &state)
{
    const QString path = Bench_Files().Of(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::Check_Retest(path, QDate(2024, 12, 17)));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 256);
}
BENCHMARK(BM_Retest_Check_No_Match)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The yardstick for the scan: the same file's bytes read once, in 1 MiB blocks.
void BM_Read_File_Bytes(benchmark::State &state)
{
    const QString path = Bench_Files().Of(size_t(state.range(0)));
    std::vector<char> buf(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(Read_Bytes(path, buf));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 256);
}
BENCHMARK(BM_Read_File_Bytes)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Read_Review_Tail(benchmark::State &state)
{
    const QString path = Bench_Files().Of(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::Read_Review_Tail(path));
}
BENCHMARK(BM_Read_Review_Tail)->Arg(300)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
