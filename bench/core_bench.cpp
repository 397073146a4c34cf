// The protocol file's costs: one recorded answer with its locks and flush against plain
// appends. The files live in a temporary folder removed at the end.
#include "protocol.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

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

QString Scratch(const QString &name)
{
    static const QTemporaryDir dir;
    return dir.filePath(name);
}

void BM_Append_Answer(benchmark::State &state)
{
    const QString path = Scratch(QStringLiteral("append.pkd"));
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
    const QByteArray path = QFile::encodeName(Scratch(QStringLiteral("raw.pkd")));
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

} // namespace

BENCHMARK_MAIN();
