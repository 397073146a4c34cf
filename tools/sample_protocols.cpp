#include "sample_protocols.h"

#include "answer_key.h"
#include "crank_model.h"
#include "group_file.h"
#include "judge.h"
#include "ledger.h"
#include "marker_geometry.h"
#include "protocol.h"
#include "question_bank.h"
#include "sequencing.h"
#include "zplatform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <future>
#include <string>
#include <random>
#include <vector>

namespace sample {
namespace {

struct Registration {
    QString Name, Group, Date, Regim;
    QDate Day; // Date as a date
};

// A record as the writer program would have put it into the ledger: the lines are written
// once every group is done, in group order, so that the chain does not depend on the order
// the threads ran in.
struct Ledger_Item {
    std::string Time, File; // File: the name in the folder, UTF-8
    uint64_t Record = 0;
    std::string Hash;
};

constexpr std::string_view Sample_Login = "sample", Sample_Host = "sample";

void Register(vt::Prot_Rec &rec, const Registration &reg, const QString &time)
{
    vt::Set_Short(rec.Time, 8, time);
    vt::Set_Short(rec.Name, 17, reg.Name);
    vt::Set_Short(rec.Date, 8, reg.Date);
    vt::Set_Short(rec.Group, 9, reg.Group);
    vt::Set_Short(rec.Regim, 12, reg.Regim);
}

template <class T>
T Pick(const std::vector<T> &from, std::mt19937 &rng)
{
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

// What a student shows for question q: the right answer with probability skill, else one
// typical mistake of the question's kind.
void Answer_Question(unsigned q, double skill, std::mt19937 &rng, vt::Prot_Rec &rec)
{
    const vt::Bank_Entry *entry = vt::Bank(q);
    std::bernoulli_distribution knows(skill);
    std::uniform_int_distribution<int> one_to_four(1, 4);
    std::fill(std::begin(rec.Marks), std::end(rec.Marks), 0);

    if (entry->Kind == vt::Que_Kind::Choice) {
        // The set-up shows the diagram with its red point; the answer is scheme and crank.
        rec.Diag = entry->Diag;
        rec.Marks[entry->Red_Mark - 1] = 1;
        const std::vector<int> schemes = jr::Accepted_Schemes(q, rec.Diag);
        rec.Sch = uint8_t(Pick(schemes, rng));
        const vt::Expected exp = jr::Expected_For(q, rec.Diag, rec.Sch);
        const std::vector<int> right = jr::Flag_Numbers(exp.Exp_Cranks.data(), 0, vt::Last_Position(rec.Sch));
        rec.Crank = uint8_t(Pick(right, rng));
        if (!knows(rng)) {
            if (std::bernoulli_distribution(0.3)(rng)) {
                rec.Sch = uint8_t(one_to_four(rng));
                rec.Crank = std::min(rec.Crank, vt::Last_Position(rec.Sch));
            } else {
                const int off = std::uniform_int_distribution<int>(3, 8)(rng) * (rng() % 2 ? 1 : -1);
                rec.Crank = uint8_t(std::clamp(int(rec.Crank) + off, 0, int(vt::Last_Position(rec.Sch))));
            }
        }
        return;
    }

    // Arc and point questions: scheme and diagram as the key wants them, then the points.
    if (entry->Kind == vt::Que_Kind::Point) {
        rec.Sch = entry->Sch;
        rec.Crank = entry->Crank;
    }
    const std::vector<int> diags = jr::Accepted_Diagrams(q, entry->Kind == vt::Que_Kind::Point ? entry->Sch : 1);
    rec.Diag = uint8_t(Pick(diags, rng));
    if (entry->Kind == vt::Que_Kind::Arc) {
        rec.Sch = jr::Expected_For(q, rec.Diag, 1).Exp_Sch;
        rec.Crank = uint8_t(std::uniform_int_distribution<int>(0, vt::Last_Position(rec.Sch))(rng));
    }
    const vt::Expected exp = jr::Expected_For(q, rec.Diag, rec.Sch);
    std::vector<int> points = jr::Flag_Numbers(exp.Exp_Marks.data(), 1, 65);
    if (entry->Kind == vt::Que_Kind::Point)
        points = {Pick(points, rng)};

    if (!knows(rng)) {
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0: // another diagram, the same marker numbers
            rec.Diag = uint8_t(rec.Diag % 4 + 1);
            break;
        case 1: // another scheme
            rec.Sch = uint8_t(rec.Sch % 4 + 1);
            break;
        default: { // one end of the arc off by one or two markers
            const int count = vt::Marker_Count(rec.Diag);
            const int shift = std::uniform_int_distribution<int>(1, 2)(rng);
            if (entry->Kind == vt::Que_Kind::Point || points.size() < 3)
                points = {std::clamp(points.back() + shift + 2, 1, count)};
            else if (rng() % 2)
                points.resize(points.size() - size_t(shift));
            else
                for (int k = 1; k <= shift; ++k)
                    if (points.back() + k <= count)
                        points.push_back(points.back() + k);
            break;
        }
        }
    }
    for (int k : points)
        rec.Marks[k - 1] = 1;
}

enum class Kind { Training, Test };

// One start of the module: `answers` answers recorded one after the other, the file
// created with the first of them as the module does.
void Write_Run(const QString &path, const Registration &reg, Kind kind, unsigned answers, double skill,
               std::mt19937 &rng, std::vector<Ledger_Item> &ledger)
{
    const std::string file = QFileInfo(path).fileName().toStdString();
    std::array<uint8_t, 100> used{};
    unsigned que = 0, seconds = 0, good = 0;
    for (unsigned n = 1; n <= answers; ++n) {
        if (kind == Kind::Training)
            que = vt::Next_Training_Id(que);
        else
            used[(que = vt::Draw_Test_Id(used, rng)) - 1] = 1;
        seconds += std::uniform_int_distribution<unsigned>(35, 200)(rng);
        const QString clock = vt::Clock_Text(seconds / 60, seconds % 60);
        vt::Prot_Rec first{};
        Register(first, reg, clock);
        vt::Prot_Rec rec{};
        Answer_Question(que, skill, rng, rec);
        std::array<uint8_t, 66> marked{};
        std::copy(std::begin(rec.Marks), std::end(rec.Marks), marked.begin() + 1);
        const vt::Expected exp = jr::Expected_For(que, rec.Diag, rec.Sch);
        good += !vt::Is_Wrong(que, marked, exp, rec.Diag, rec.Sch, rec.Crank);
        rec.No = vt::Count_Byte(n);
        rec.Que = uint8_t(que);
        rec.Good = vt::Count_Byte(good);
        rec.Mark = vt::Mark_For(good, n);
        Register(rec, reg, clock);
        // The records the append adds: `first` too when the file had no whole record.
        const uint64_t had = uint64_t(QFileInfo(path).size()) / vt::Prot_Rec_Size;
        vt::Append_Answer(path, first, rec, n == 1 ? vt::If_Missing::Create : vt::If_Missing::Fail);
        const std::string time =
            QDateTime(reg.Day, QTime(0, 0).addSecs(int(seconds)), Qt::UTC).toString(Qt::ISODate).toStdString();
        if (had == 0)
            ledger.push_back({time, file, 0, vt::ledger::Record_Hash(&first)});
        ledger.push_back({time, file, had == 0 ? 1 : had, vt::ledger::Record_Hash(&rec)});
    }
}

// One group's students: training before the test day, sometimes training on the day,
// then the test; in the first group one test stops early, as by the time limit or "Выход".
struct Group_Result {
    int Files = 0;
    std::vector<Ledger_Item> Ledger;
};

Group_Result Write_Group(const QString &list_path, const QString &report_dir, const QDate &test_day, unsigned seed,
                         bool one_incomplete)
{
    Group_Result result;
    QFile list(list_path);
    if (!list.open(QIODevice::ReadOnly))
        return result;
    std::mt19937 rng(seed);
    const QString group = QFileInfo(list_path).completeBaseName();
    for (const QString &line : Split_Lines(zp::From_Cp1251(list.readAll()))) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        const QString path = QDir(report_dir).filePath(vt::Safe_File_Name(name) + QStringLiteral(".pkd"));
        const double skill = std::uniform_real_distribution<double>(0.35, 0.97)(rng);
        auto reg = [&](const QDate &day, const QString &regim) {
            return Registration{name, group, zp::Short_Date_Text(day), regim, day};
        };
        std::bernoulli_distribution often(0.7), sometimes(0.3), mostly(0.9);
        if (often(rng))
            Write_Run(path, reg(test_day.addDays(-std::uniform_int_distribution<int>(1, 3)(rng)), vt::Regim_Training),
                      Kind::Training, std::uniform_int_distribution<unsigned>(8, 25)(rng), skill * 0.9, rng,
                      result.Ledger);
        if (sometimes(rng))
            Write_Run(path, reg(test_day, vt::Regim_Training), Kind::Training,
                      std::uniform_int_distribution<unsigned>(5, 10)(rng), skill * 0.95, rng, result.Ledger);
        if (mostly(rng)) {
            Write_Run(path, reg(test_day, vt::Regim_Testing), Kind::Test, one_incomplete ? 9 : 15, skill, rng,
                      result.Ledger);
            one_incomplete = false;
        }
        result.Files += QFileInfo::exists(path);
    }
    return result;
}

// The chain of the ledger's last line, First_Prev when there is no ledger yet: the sample
// goes on an existing ledger's chain.
std::string Last_Chain(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::string(vt::ledger::First_Prev);
    if (!file.open(QIODevice::ReadOnly))
        throw vt::Protocol_Error("Журнал учёта не прочитан: " + file.errorString().toStdString());
    const QByteArray text = file.readAll();
    if (text.isEmpty())
        return std::string(vt::ledger::First_Prev);
    const qsizetype end = text.endsWith('\n') ? text.size() - 1 : text.size();
    const qsizetype start = text.lastIndexOf('\n', end - 1) + 1;
    std::string why;
    const auto last = vt::ledger::Parse_Line(std::string_view(text.constData() + start, size_t(end - start)), &why);
    if (!last)
        throw vt::Protocol_Error("Последняя строка журнала учёта испорчена: " + why);
    return last->Chain;
}

void Write_Ledger(const QString &path, const std::vector<Group_Result> &groups)
{
    std::string prev = Last_Chain(path), text;
    for (const Group_Result &g : groups)
        for (const Ledger_Item &item : g.Ledger) {
            vt::ledger::Entry e;
            e.Time = item.Time;
            e.Login = Sample_Login;
            e.Host = Sample_Host;
            e.File = item.File;
            e.Record = item.Record;
            e.Detail = item.Hash;
            e.Prev = prev;
            const std::string line = vt::ledger::Format_Line(e);
            prev = line.substr(line.size() - vt::ledger::Hash_Hex_Size);
            text += line;
            text += '\n';
        }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
        throw vt::Protocol_Error("Журнал учёта не записан: " + file.errorString().toStdString());
}

} // namespace

int Write_Sample(const QString &lists_dir, const QString &report_dir, const QDate &today, unsigned seed)
{
    QDir().mkpath(report_dir);
    // Test days of the groups in turn: two groups are tested today.
    const int test_offsets[] = {0, 1, 0, 2, 7};
    const QFileInfoList lists = QDir(lists_dir).entryInfoList({QStringLiteral("*.doc")}, QDir::Files, QDir::Name);
    // Every recorded answer is flushed to the disk, as the module does; the groups are
    // written side by side so that those waits overlap. Each group has its own random
    // sequence, so the files do not depend on the order the threads run in.
    std::vector<std::future<Group_Result>> groups;
    for (qsizetype g = 0; g < lists.size(); ++g)
        groups.push_back(std::async(std::launch::async, Write_Group, lists[g].filePath(), report_dir,
                                    today.addDays(-test_offsets[g % std::size(test_offsets)]),
                                    unsigned(seed * 1000 + g), g == 0));
    std::vector<Group_Result> written;
    int files = 0;
    for (auto &g : groups) {
        written.push_back(g.get());
        files += written.back().Files;
    }
    Write_Ledger(
        QDir(report_dir)
            .filePath(QString::fromUtf8(vt::ledger::File_Name.data(), qsizetype(vt::ledger::File_Name.size()))),
        written);
    return files;
}

} // namespace sample
