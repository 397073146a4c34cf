// The journal's costs on a big folder: 1 000 protocol files of 300 records each
// (300 000 records, 75 MiB). Loading (reading, splitting into runs, re-judging every
// answer with the key) is measured beside reading all the bytes of the same files once;
// then filtering and sorting the journal view of those runs, by itself and through the
// window's sort/filter proxy. Then the check against the ledger: a lab's term, 150 students
// with a test and a training run on each of 30 days, loaded with its ledger, beside reading
// the same bytes and hashing every record and every ledger line once.
#include "journal_data.h"
#include "journal_model.h"
#include "journal_view.h"
#include "ledger.h"
#include "protocol.h"
#include "read_bytes.h"
#include "zp_sha256.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Files = 1000;
constexpr int Records = 300;

// Each student: training runs and tests of 15 answers over several days, in six groups.
class Folder {
public:
    Folder()
    {
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> que(1, 99), diag(1, 4), sch(1, 4), crank(0, 35), mark(2, 5), marker(1, 65);
        for (int f = 0; f < Files; ++f) {
            std::vector<vt::Prot_Rec> recs(Records);
            const QString name = QStringLiteral("Студент %1").arg(f);
            const QString group = QStringLiteral("Группа %1").arg(f % 6 + 1);
            for (int i = 0; i < Records; ++i) {
                vt::Prot_Rec &r = recs[size_t(i)];
                const int run = i == 0 ? 0 : (i - 1) / 15;
                const QString date = QStringLiteral("%1.12.26").arg(run % 28 + 1, 2, 10, QLatin1Char('0'));
                vt::Set_Short(r.Time, 8, QStringLiteral("12:34"));
                vt::Set_Short(r.Name, 17, name);
                vt::Set_Short(r.Date, 8, date);
                vt::Set_Short(r.Group, 9, group);
                vt::Set_Short(r.Regim, 12, run % 3 ? vt::Regim_Training : vt::Regim_Testing);
                if (i == 0)
                    continue;
                r.No = uint8_t((i - 1) % 15 + 1);
                r.Que = uint8_t(que(rng));
                r.Diag = uint8_t(diag(rng));
                r.Sch = uint8_t(sch(rng));
                r.Crank = uint8_t(crank(rng));
                r.Good = uint8_t(r.No / 2);
                r.Mark = uint8_t(mark(rng));
                for (int m = 0; m < 6; ++m)
                    r.Marks[marker(rng) - 1] = 1;
            }
            QFile file(Dir.filePath(name + QStringLiteral(".pkd")));
            if (!file.open(QIODevice::WriteOnly)
                || file.write(reinterpret_cast<const char *>(recs.data()), qint64(recs.size() * sizeof(vt::Prot_Rec)))
                    != qint64(recs.size() * sizeof(vt::Prot_Rec)))
                throw std::runtime_error("cannot write the benchmark folder");
        }
    }
    QString Path() const { return Dir.path(); }

private:
    QTemporaryDir Dir;
};

const Folder &Big()
{
    static const Folder folder;
    return folder;
}

// The floor: list the folder, then open, read whole and close every file once.
void BM_Read_All_Bytes(benchmark::State &state)
{
    const QString path = Big().Path();
    std::vector<char> buffer(Records * sizeof(vt::Prot_Rec));
    for (auto _ : state) {
        size_t bytes = 0;
        for (const QFileInfo &info : QDir(path).entryInfoList({QStringLiteral("*.pkd")}, QDir::Files, QDir::Name)) {
            bytes += Read_Bytes(info.filePath(), buffer);
        }
        benchmark::DoNotOptimize(bytes);
        state.counters["MB"] = double(bytes) / 1e6;
    }
}
BENCHMARK(BM_Read_All_Bytes)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Load_Folder(benchmark::State &state)
{
    const QString path = Big().Path();
    for (auto _ : state) {
        const std::optional<jr::Journal> journal = jr::Load_Folder(path);
        state.counters["runs"] = double(journal->Runs.size());
        benchmark::DoNotOptimize(journal->Runs.data());
    }
}
BENCHMARK(BM_Load_Folder)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

const jr::Journal &Loaded()
{
    static const jr::Journal journal = *jr::Load_Folder(Big().Path());
    return journal;
}

// The filter and sort cases: every run by three columns, and the tests of one student by group.
void Filter_Sort_Cases(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"modes", "search", "column"})
        ->Args({int(jr::Mode_Filter::All), 0, int(jr::Column::Student)})
        ->Args({int(jr::Mode_Filter::All), 0, int(jr::Column::Date)})
        ->Args({int(jr::Mode_Filter::All), 0, int(jr::Column::Mark)})
        ->Args({int(jr::Mode_Filter::Tests), 1, int(jr::Column::Group)})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

jr::Filter Case_Filter(const benchmark::State &state)
{
    jr::Filter filter;
    filter.Modes = jr::Mode_Filter(state.range(0));
    filter.From = QDate(2026, 12, 3);
    filter.Student = state.range(1) ? QStringLiteral("студент 1") : QString();
    return filter;
}

// What a change of filter or a click on a column header costs in the journal view.
void BM_Filter_Sort(benchmark::State &state)
{
    const jr::Journal &journal = Loaded();
    const jr::Filter filter = Case_Filter(state);
    const auto column = jr::Column(state.range(2));
    for (auto _ : state) {
        const std::vector<uint32_t> rows = jr::Select_Runs(journal, filter, column, true);
        state.counters["rows"] = double(rows.size());
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_Filter_Sort)->Apply(Filter_Sort_Cases);

// The window shows the journal through a proxy that asks Qt's sort for one comparison at a
// time: a new filter on a fresh proxy, then a click on the column's header.
void BM_Proxy_Filter_Sort(benchmark::State &state)
{
    static const auto journal = std::make_shared<const jr::Journal>(Loaded());
    const jr::Filter filter = Case_Filter(state);
    for (auto _ : state) {
        jr::Journal_Proxy proxy;
        proxy.Set(journal, filter);
        proxy.sort(int(state.range(2)), Qt::DescendingOrder);
        state.counters["rows"] = double(proxy.rowCount());
        benchmark::DoNotOptimize(proxy.Run_At(0));
    }
}
BENCHMARK(BM_Proxy_Filter_Sort)->Apply(Filter_Sort_Cases);

// ---- The ledger's check ----------------------------------------------------------------------

constexpr int Term_Students = 150;
constexpr int Term_Days = 30;

// Each student's day: a test of 15 answers and a training run of 10, recorded through the
// writer's ledger, the students taking turns as the computers of a lab do.
class Term {
public:
    Term()
    {
        std::mt19937 rng(2);
        std::uniform_int_distribution<int> que(1, 99), diag(1, 4), sch(1, 4), marker(1, 65);
        std::vector<std::vector<vt::Prot_Rec>> files(Term_Students);
        std::string ledger, prev(vt::ledger::First_Prev);
        auto append = [&](int student, const vt::Prot_Rec &rec) {
            vt::ledger::Entry e;
            e.Time = "2026-12-17T13:05:02Z";
            e.Login = "student" + std::to_string(student);
            e.Host = "lab-" + std::to_string(student % 12 + 1);
            e.File = Name(student).toStdString() + ".pkd";
            e.Record = files[size_t(student)].size();
            e.Detail = vt::ledger::Record_Hash(&rec);
            e.Prev = prev;
            const std::string line = vt::ledger::Format_Line(e);
            prev = line.substr(line.size() - vt::ledger::Hash_Hex_Size);
            ledger += line + '\n';
            files[size_t(student)].push_back(rec);
        };
        for (int day = 0; day < Term_Days; ++day)
            for (const auto &[regim, answers] : {std::pair{vt::Regim_Testing, 15}, std::pair{vt::Regim_Training, 10}})
                for (int no = day == 0 && regim == vt::Regim_Testing ? 0 : 1; no <= answers; ++no)
                    for (int s = 0; s < Term_Students; ++s) {
                        vt::Prot_Rec r{};
                        vt::Set_Short(r.Time, 8, QStringLiteral("12:34"));
                        vt::Set_Short(r.Name, 17, Name(s));
                        vt::Set_Short(r.Date, 8, QStringLiteral("%1.11.26").arg(day + 1, 2, 10, QLatin1Char('0')));
                        vt::Set_Short(r.Group, 9, QStringLiteral("Группа %1").arg(s % 6 + 1));
                        vt::Set_Short(r.Regim, 12, regim);
                        if (no > 0) {
                            r.No = uint8_t(no);
                            r.Que = uint8_t(que(rng));
                            r.Diag = uint8_t(diag(rng));
                            r.Sch = uint8_t(sch(rng));
                            r.Good = uint8_t(no / 2);
                            r.Mark = 3;
                            for (int m = 0; m < 6; ++m)
                                r.Marks[marker(rng) - 1] = 1;
                        }
                        append(s, r);
                    }
        for (int s = 0; s < Term_Students; ++s)
            Put(Name(s) + QStringLiteral(".pkd"),
                QByteArray(reinterpret_cast<const char *>(files[size_t(s)].data()),
                           qsizetype(files[size_t(s)].size() * sizeof(vt::Prot_Rec))));
        Put(QStringLiteral("zarent.ledger"), QByteArray::fromStdString(ledger));
    }
    QString Path() const { return Dir.path(); }

private:
    static QString Name(int s) { return QStringLiteral("Студент %1").arg(s); }
    void Put(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the benchmark folder");
    }
    QTemporaryDir Dir;
};

const Term &Lab_Term()
{
    static const Term term;
    return term;
}

// The floor of the check: every protocol and the ledger read whole, every record and every
// ledger line hashed once with the same SHA-256.
void BM_Read_And_Hash_Once(benchmark::State &state)
{
    const QString path = Lab_Term().Path();
    std::vector<char> buffer(size_t(vt::Max_Protocol_Size));
    for (auto _ : state) {
        size_t bytes = 0;
        uint8_t folded = 0;
        for (const QFileInfo &info : QDir(path).entryInfoList({QStringLiteral("*.pkd")}, QDir::Files, QDir::Name)) {
            const size_t got = Read_Bytes(info.filePath(), buffer);
            bytes += got;
            for (size_t at = 0; at + vt::Prot_Rec_Size <= got; at += vt::Prot_Rec_Size)
                folded ^= zp::Sha256(buffer.data() + at, vt::Prot_Rec_Size)[0];
        }
        // The ledger is bigger than any protocol: read whole here, as the floor's one read.
        QFile ledger(QDir(path).filePath(QStringLiteral("zarent.ledger")));
        if (!ledger.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the benchmark ledger");
        const QByteArray text = ledger.readAll();
        bytes += size_t(text.size());
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype end = text.indexOf('\n', at);
            folded ^= zp::Sha256(text.constData() + at, size_t(end - at))[0];
            at = end + 1;
        }
        benchmark::DoNotOptimize(folded);
        state.counters["MB"] = double(bytes) / 1e6;
    }
}
BENCHMARK(BM_Read_And_Hash_Once)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Load_With_Ledger(benchmark::State &state)
{
    const QString path = Lab_Term().Path();
    for (auto _ : state) {
        const std::optional<jr::Journal> journal = jr::Load_Folder(path);
        if (!journal->Problems.empty())
            throw std::runtime_error("the benchmark folder does not match its ledger");
        state.counters["runs"] = double(journal->Runs.size());
        benchmark::DoNotOptimize(journal->Runs.data());
    }
}
BENCHMARK(BM_Load_With_Ledger)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
