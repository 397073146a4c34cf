#include "journal_data.h"

#include "judge.h"
#include "ledger.h"
#include "ledger_check.h"
#include "protocol.h"
#include "question_bank.h"
#include "zplatform.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <future>
#include <iterator>
#include <numeric>
#include <thread>
#include <utility>

namespace jr {
namespace {

// Folders of fewer files load on one thread: a second one would cost more than it saves.
constexpr int Parallel_From = 64;

// A short text field's meaningful bytes: the length byte and that many characters.
QByteArrayView Field(const uint8_t *field, size_t capacity)
{
    return QByteArrayView(field, qsizetype(1 + std::min<size_t>(field[0], capacity)));
}

template <size_t N>
QByteArrayView Field(const uint8_t (&field)[N])
{
    return Field(field, N - 1);
}

// The registration a record carries; the answers of one run all carry the same. The four
// texts lie side by side: when all their bytes are equal, so are the texts, which is the
// common case and one comparison.
bool Same_Registration(const vt::Prot_Rec &a, const vt::Prot_Rec &b)
{
    constexpr size_t from = offsetof(vt::Prot_Rec, Name), to = offsetof(vt::Prot_Rec, Marks);
    const auto *pa = reinterpret_cast<const char *>(&a), *pb = reinterpret_cast<const char *>(&b);
    if (std::memcmp(pa + from, pb + from, to - from) == 0)
        return true;
    return Field(a.Date) == Field(b.Date) && Field(a.Regim) == Field(b.Regim) && Field(a.Group) == Field(b.Group)
        && Field(a.Name) == Field(b.Name);
}

bool Is_First_Record(const vt::Prot_Rec &r)
{
    return r.No == 0 && r.Diag == 0 && r.Sch == 0 && r.Que == 0 && r.Mark == 0 && r.Good == 0 && r.Crank == 0;
}

bool Is_Answer_Record(const vt::Prot_Rec &r)
{
    return r.Que >= 1 && r.Que <= vt::Bank_Size && r.Diag >= 1 && r.Diag <= 4 && r.Sch >= 1 && r.Sch <= 4
        && r.Mark <= 5;
}

Mode Mode_Of(const vt::Prot_Rec &r)
{
    static const QByteArray testing = zp::To_Cp1251(vt::Regim_Testing);
    static const QByteArray training = zp::To_Cp1251(vt::Regim_Training);
    const QByteArrayView text = Field(r.Regim).sliced(1);
    return text == testing ? Mode::Testing : text == training ? Mode::Training : Mode::Other;
}

uint32_t Clock_Seconds(QStringView clock)
{
    const qsizetype colon = clock.indexOf(u':');
    return colon < 0 ? 0 : clock.left(colon).toUInt() * 60 + clock.mid(colon + 1).toUInt();
}

// Texts repeat in every run of a folder (a handful of groups, dates and modes, a name a
// file); each distinct one is decoded once, and looked up without copying the bytes.
class Texts {
public:
    template <size_t N>
    QString Of(const uint8_t (&field)[N])
    {
        const QByteArrayView bytes = Field(field);
        const auto found = Cache.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (found != Cache.constEnd())
            return *found;
        const QString text = zp::From_Cp1251(bytes.sliced(1));
        Cache.insert(bytes.toByteArray(), text);
        return text;
    }

private:
    QHash<QByteArray, QString> Cache;
};

// The 65 marker bytes as bits, bit k for marker k, eight bytes at a time: a folder holds
// hundreds of thousands of answers. Any byte but 0 counts as marked.
std::bitset<66> Pack_Marks(const uint8_t (&marks)[65])
{
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full, high = 0x8080808080808080ull;
    uint64_t bits = 0;
    for (int word = 0; word < 8; ++word) {
        uint64_t w;
        std::memcpy(&w, marks + 8 * word, sizeof w);
        // The low bit of each byte: 1 where the byte is not 0. The product gathers the
        // eight low bits, byte i to bit i, in its top byte.
        const uint64_t nonzero = ((((w & low7) + low7) | w) & high) >> 7;
        bits |= ((nonzero * 0x0102040810204080ull) >> 56) << (8 * word);
    }
    std::bitset<66> packed(bits);
    packed <<= 1;
    packed[65] = marks[64] != 0;
    return packed;
}

// How runs are told apart in a file that holds training and tests of many days. A run
// is what one start of the module recorded: its answers are numbered from 1 without gaps
// (No), and each of them carries the registration of that start, the same Date, Regim,
// Group and Name texts. So an answer begins a new run when
//   - its No is 1, or
//   - its registration differs from the answer before it (another day, mode or group), or
//   - its No is lower than the one before (a run whose first answers are lost).
// An answer with the same No as the one before stays in its run: the module once recorded
// the last answer of a test again when its answer button was pressed after the end, and
// the No of a very long training run stops at 255.
bool Starts_Run(const vt::Prot_Rec &r, const vt::Prot_Rec *before)
{
    return !before || r.No == 1 || r.No < before->No || !Same_Registration(r, *before);
}

void Close_Run(Run &run, const Student_File &file, Texts &texts, const vt::Prot_Rec &first, const vt::Prot_Rec &last)
{
    run.Kind = Mode_Of(first);
    run.Regim = texts.Of(first.Regim);
    run.Date_Text = texts.Of(first.Date);
    run.Group = texts.Of(first.Group);
    run.Name = texts.Of(first.Name);
    run.Time = vt::Get_Short(last.Time, sizeof last.Time - 1);
    run.Seconds = Clock_Seconds(run.Time);
    run.Good = last.Good;
    run.Mark = last.Mark;
    run.Complete = run.Kind == Mode::Testing && run.Answers() >= Test_Length;
    for (uint32_t i = run.Begin; i < run.End; ++i) {
        const Answer &a = file.Answers[i];
        run.Rejudged += a.Right;
        run.Disagrees |= a.Counter == Stored::Odd || (a.Counter == Stored::Right && !a.Right)
            || (a.Counter == Stored::Wrong && a.Right);
    }
}

// How runs are kept apart in a file two namesakes of different groups share: their
// answers may come in turns, each start of the module appending its own. An answer goes on
// the run open for its registration, so each group's run stays whole; in the file's usual
// order, one run after another, this is the rule of Starts_Run.
struct Open_Run {
    uint32_t Run; // the file's run number
    const vt::Prot_Rec *Last;
};

// The answers and runs of one file's records; the reason the file cannot be used, or an
// empty text (a note on records left out comes back in `note`).
QString Add_File(Journal &journal, Student_File &file, const std::vector<vt::Prot_Rec> &recs, Texts &texts,
                 QString &note)
{
    if (recs.empty())
        return {};
    size_t start = 0;
    if (Is_First_Record(recs[0]))
        start = 1;
    else if (!Is_Answer_Record(recs[0]))
        return QStringLiteral("первая запись не похожа на запись протокола: файл не протокол");
    // A file that was empty when the first answer came holds that answer as record 0.

    file.Answers.reserve(recs.size() - start);
    std::vector<uint32_t> run_of; // by answer
    run_of.reserve(recs.size() - start);
    std::vector<std::pair<const vt::Prot_Rec *, const vt::Prot_Rec *>> ends; // first and last record by run
    std::vector<Open_Run> open;
    size_t last_open = 0; // the entry of open the answer before went on
    bool interleaved = false;
    size_t skipped = 0, first_skipped = 0;
    for (size_t i = start; i < recs.size(); ++i) {
        const vt::Prot_Rec &r = recs[i];
        if (!Is_Answer_Record(r)) {
            if (skipped++ == 0)
                first_skipped = i;
            continue;
        }
        // Registrations in open are distinct, and an answer mostly goes on the run of the one
        // before: that run is tried first.
        auto same = open.begin() + std::ptrdiff_t(last_open);
        if (same == open.end() || !Same_Registration(*same->Last, r))
            same = std::find_if(open.begin(), open.end(),
                                [&](const Open_Run &o) { return Same_Registration(*o.Last, r); });
        const vt::Prot_Rec *before = same == open.end() ? nullptr : same->Last;
        const bool starts = Starts_Run(r, before);
        last_open = same == open.end() ? open.size() : size_t(same - open.begin());
        uint32_t run;
        if (starts) {
            run = uint32_t(ends.size());
            ends.emplace_back(&r, &r);
            if (same == open.end())
                open.push_back({run, &r});
            else
                *same = {run, &r};
        } else {
            run = same->Run;
            interleaved |= run + 1 != ends.size();
            ends[run].second = &r;
            same->Last = &r;
        }
        Answer a;
        a.Record = uint32_t(i);
        a.No = r.No;
        a.Diag = r.Diag;
        a.Sch = r.Sch;
        a.Que = r.Que;
        a.Mark = r.Mark;
        a.Good = r.Good;
        a.Crank = r.Crank;
        // Judged on the stored bytes, kept as bits.
        std::array<uint8_t, 66> marked{};
        std::memcpy(marked.data() + 1, r.Marks, sizeof r.Marks);
        a.Right = Is_Right(a.Que, a.Diag, a.Sch, a.Crank, marked);
        a.Marks = Pack_Marks(r.Marks);
        const int good_before = starts ? (r.No == 1 ? 0 : -1) : before->Good;
        if (good_before >= 0 && good_before < 255) {
            const int step = int(r.Good) - good_before;
            a.Counter = step == 1 ? Stored::Right : step == 0 ? Stored::Wrong : Stored::Odd;
        }
        file.Answers.push_back(a);
        run_of.push_back(run);
    }
    // Each run's answers side by side, runs in the order they began, answers in file order.
    std::vector<uint32_t> begin(ends.size() + 1);
    for (uint32_t run : run_of)
        ++begin[run + 1];
    for (size_t k = 1; k < begin.size(); ++k)
        begin[k] += begin[k - 1];
    if (interleaved) {
        std::vector<Answer> laid(file.Answers.size());
        std::vector<uint32_t> next(begin.begin(), begin.end() - 1);
        for (size_t i = 0; i < file.Answers.size(); ++i)
            laid[next[run_of[i]]++] = file.Answers[i];
        file.Answers = std::move(laid);
    }
    const uint32_t file_index = uint32_t(journal.Files.size());
    for (size_t k = 0; k < ends.size(); ++k) {
        Run run;
        run.File = file_index;
        run.Begin = begin[k];
        run.End = begin[k + 1];
        Close_Run(run, file, texts, *ends[k].first, *ends[k].second);
        journal.Runs.push_back(std::move(run));
    }
    if (skipped)
        note = QStringLiteral(
                   "пропущено записей с недопустимыми номерами вопроса, диаграммы или схемы: %1 (первая — запись %2)")
                   .arg(skipped)
                   .arg(first_skipped);
    return {};
}

// Places of students and groups in collation order, so that sorting the journal
// compares numbers; and the dates of the runs, each distinct text read once.
void Rank(Journal &journal)
{
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto ranks = [&](const std::vector<QString> &texts) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString &t : texts)
            keys.push_back(collator.sortKey(t));
        std::vector<uint32_t> order(texts.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // One total order: texts equal but for case (groups "ГР-1" and "гр-1") are told apart
        // exactly, so that nothing depends on the order they were met in.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const int by_key = keys[a].compare(keys[b]);
            if (by_key != 0)
                return by_key < 0;
            const int exact = texts[a].compare(texts[b]);
            return exact != 0 ? exact < 0 : a < b;
        });
        return order;
    };

    std::vector<QString> students;
    for (const Student_File &f : journal.Files)
        students.push_back(f.Student);
    const std::vector<uint32_t> by_name = ranks(students);
    for (uint32_t i = 0; i < by_name.size(); ++i)
        journal.Files[by_name[i]].Student_Rank = i;

    QHash<QString, uint32_t> groups;
    QHash<QString, QDate> days;
    for (const Run &run : journal.Runs) {
        groups.insert(run.Group, 0);
        if (!days.contains(run.Date_Text))
            days.insert(run.Date_Text, Parse_Date(run.Date_Text));
    }
    const std::vector<QString> names(groups.keyBegin(), groups.keyEnd());
    const std::vector<uint32_t> by_group = ranks(names);
    journal.Groups.clear();
    for (uint32_t i = 0; i < by_group.size(); ++i) {
        journal.Groups.push_back(names[by_group[i]]);
        groups[names[by_group[i]]] = i;
    }
    for (Run &run : journal.Runs) {
        run.Group_Rank = groups.value(run.Group);
        run.Day = days.value(run.Date_Text);
    }
}

// A protocol file of the folder: its name there (valid UTF-8) and its path.
struct Entry {
    QString Name, Path;
};

bool Is_Protocol_Name(std::string_view name)
{
    constexpr std::string_view ext = ".pkd";
    if (name.size() <= ext.size())
        return false;
    const std::string_view end = name.substr(name.size() - ext.size());
    return std::equal(end.begin(), end.end(), ext.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// A name that is no UTF-8 shown so that the administrator can find the file: its bytes
// outside printable ASCII as \xNN.
QString Escaped(std::string_view bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\')
            text += QChar(b);
        else
            text += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// The protocol files of folder in name order; the names that cannot be told (no UTF-8) as
// problems. The listing goes by the names' bytes: a name the file system holds but Qt cannot
// decode would be lost to the journal without a word.
std::vector<Entry> List_Protocols(const QString &folder, std::vector<Problem> &problems, QString &error)
{
    std::vector<Entry> entries;
    const QDir dir(folder);
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::path(folder.toStdU16String()), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::u8string raw = it->path().filename().u8string();
        const std::string_view bytes(reinterpret_cast<const char *>(raw.data()), raw.size());
        if (!Is_Protocol_Name(bytes))
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString name = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        if (utf8.hasError()) {
            problems.push_back({Escaped(bytes), QStringLiteral("имя файла не в UTF-8: файл не прочитан"), true});
            continue;
        }
        entries.push_back({name, dir.filePath(name)});
    }
    if (ec)
        error = QStringLiteral("Ошибка чтения папки %1: %2")
                    .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(ec.message()));
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.Name < b.Name; });
    return entries;
}

enum class Outcome { Read, Busy, Failed };

QString Read_Failed(const QString &path, const QString &reason)
{
    return QStringLiteral("Ошибка чтения протокола %1: %2").arg(zp::Elide_Middle(path), reason);
}

// Every whole record of path into recs, without waiting for the lock. Failed with error
// set when nothing could be read; Read with error set when a cut last record was left out.
// A file over the largest protocol is not read at all: a sparse file of any size costs a
// reader nothing to make.
Outcome Read_Records(const QString &path, std::vector<vt::Prot_Rec> &recs, QString &error)
{
    recs.clear();
    error.clear();
    zp::Shared_File file;
    if (!file.Open(path, zp::Shared_File::Access::Read, zp::Shared_File::Lock::Shared, std::chrono::milliseconds(0))) {
        if (file.Busy())
            return Outcome::Busy;
        error = Read_Failed(path, file.Error());
        return Outcome::Failed;
    }
    const uint64_t size = file.Opened_Size();
    if (size > vt::Max_Protocol_Size) {
        error = QStringLiteral("слишком большой файл: %1 байт").arg(size);
        return Outcome::Failed;
    }
    recs.resize(size_t(size / vt::Prot_Rec_Size));
    const std::optional<size_t> got = file.Read_At(recs.data(), recs.size() * vt::Prot_Rec_Size, 0);
    if (!got) {
        recs.clear();
        error = Read_Failed(path, file.Error());
        return Outcome::Failed;
    }
    // A file that another program shrinks meanwhile gives the records still there.
    recs.resize(*got / vt::Prot_Rec_Size);
    if (size % vt::Prot_Rec_Size != 0)
        error = Read_Failed(path,
                            QStringLiteral("последняя запись неполная (длина файла %1 байт не кратна %2)")
                                .arg(size)
                                .arg(vt::Prot_Rec_Size));
    return Outcome::Read;
}

// What one file's records are to the ledger, kept until the whole folder is read.
struct Checked {
    uint32_t File = 0; // index into Journal::Files
    QString Name;
    File_Verdict Verdict;
    std::vector<zp::Sha256_Hex_Array> Tail; // hashes of the records the ledger did not know yet
};

// One thread's share of the loading.
struct Part {
    Journal Data;
    std::vector<Checked> Checks;
    std::vector<uint32_t> Busy; // entries whose lock another holder kept
};

// Loads entries[which...] into part; next_file is asked before each file and stops the
// loading when it answers false.
void Load_Files(const std::vector<Entry> &entries, const std::vector<uint32_t> &which, const Ledger &ledger, Part &part,
                const std::function<bool()> &next_file)
{
    Texts texts;
    Journal &journal = part.Data;
    // One buffer for every file: its memory is touched once, not once a file.
    std::vector<vt::Prot_Rec> recs;
    for (const uint32_t i : which) {
        if (!next_file())
            return;
        const Entry &entry = entries[i];
        // Every problem of a protocol leaves it unconfirmed: it was not read as written.
        auto problem = [&](const QString &reason) { journal.Problems.push_back({entry.Name, reason, true}); };
        QString cut;
        switch (Read_Records(entry.Path, recs, cut)) {
        case Outcome::Busy: part.Busy.push_back(i); continue;
        case Outcome::Failed: problem(cut); continue;
        case Outcome::Read: break;
        }
        Student_File file;
        file.Path = entry.Path;
        file.Student = vt::Name_Of_File(QFileInfo(entry.Name).completeBaseName());
        QString note;
        const QString unusable = Add_File(journal, file, recs, texts, note);
        if (!unusable.isEmpty()) {
            problem(unusable);
            continue;
        }
        if (!cut.isEmpty())
            problem(cut + QStringLiteral("; целые записи до неё загружены"));
        if (!note.isEmpty())
            journal.Problems.push_back({entry.Name, note});
        if (ledger.Present()) {
            Checked check{
                uint32_t(journal.Files.size()), entry.Name, Ledger::Compare(ledger.Find(entry.Name), recs), {}};
            for (uint64_t r = 0; r < check.Verdict.Unknown_Count; ++r)
                check.Tail.push_back(vt::ledger::Record_Hash_Digits(&recs[size_t(check.Verdict.Unknown_From + r)]));
            part.Checks.push_back(std::move(check));
        }
        journal.Files.push_back(std::move(file));
    }
}

// Puts the files, runs, problems and checks of later after those of part.
void Append(Part &part, Part &&later)
{
    Journal &journal = part.Data;
    const uint32_t shift = uint32_t(journal.Files.size());
    for (Run &run : later.Data.Runs)
        run.File += shift;
    for (Checked &c : later.Checks)
        c.File += shift;
    std::move(later.Data.Files.begin(), later.Data.Files.end(), std::back_inserter(journal.Files));
    std::move(later.Data.Runs.begin(), later.Data.Runs.end(), std::back_inserter(journal.Runs));
    std::move(later.Data.Problems.begin(), later.Data.Problems.end(), std::back_inserter(journal.Problems));
    std::move(later.Checks.begin(), later.Checks.end(), std::back_inserter(part.Checks));
    part.Busy.insert(part.Busy.end(), later.Busy.begin(), later.Busy.end());
}

// The names a run's answers were recorded under, each once, in the order met.
QString Names_Of(const std::vector<uint32_t> &indices, const std::vector<QString> &names)
{
    QStringList list;
    for (const uint32_t i : indices)
        if (!list.contains(names[i]))
            list << names[i];
    return list.join(QStringLiteral(", "));
}

// The ledger's word on every loaded protocol: the runs marked, who recorded them where,
// their voids, and the problems.
void Apply_Ledger(Journal &journal, std::vector<Checked> &checks, Ledger &ledger)
{
    const bool late = std::any_of(checks.begin(), checks.end(), [](const Checked &c) { return !c.Tail.empty(); });
    // The writer appends a record before its line: records the ledger did not know when it
    // was read may have their lines now.
    if (late)
        ledger.Read_More();
    std::vector<const Checked *> by_file(journal.Files.size(), nullptr);
    for (Checked &c : checks) {
        by_file[c.File] = &c;
        const Ledger_File *lf = ledger.Find(c.Name);
        File_Verdict &v = c.Verdict;
        const uint64_t had = lf ? lf->Records.size() : 0;
        while (!c.Tail.empty() && v.Unknown_From < had
               && std::memcmp(c.Tail.front().data(), lf->Records[size_t(v.Unknown_From)].Hash.data(),
                              vt::ledger::Hash_Hex_Size)
                   == 0) {
            c.Tail.erase(c.Tail.begin());
            ++v.Unknown_From;
            --v.Unknown_Count;
        }
        QStringList reasons;
        if (lf && !lf->Suspect.isEmpty())
            reasons << lf->Suspect;
        reasons << v.Reasons;
        if (v.Unknown_Count && v.Unknown_From == 0 && !lf)
            reasons << QStringLiteral("протокола нет в журнале учёта: записан вне программы");
        else if (v.Unknown_Count)
            reasons << QStringLiteral("записи, которых нет в журнале учёта: %1 (с записи %2)")
                           .arg(v.Unknown_Count)
                           .arg(v.Unknown_From);
        v.Changed = !reasons.isEmpty();
        if (v.Changed)
            journal.Problems.push_back({c.Name, reasons.join(QStringLiteral("; ")), true});
    }
    std::vector<uint8_t> void_used;
    for (Run &run : journal.Runs) {
        const Checked *c = by_file[run.File];
        if (!c)
            continue;
        run.Ledger = c->Verdict.Changed ? Check::Changed : Check::Confirmed;
        const Ledger_File *known = ledger.Find(c->Name);
        if (!known)
            continue;
        const std::vector<Answer> &answers = journal.Files[run.File].Answers;
        std::vector<uint32_t> logins, hosts;
        for (uint32_t a = run.Begin; a < run.End; ++a) {
            const uint32_t record = answers[a].Record;
            if (record < known->Records.size() && known->Records[record].Hash[0] != 0) {
                logins.push_back(known->Records[record].Login);
                hosts.push_back(known->Records[record].Host);
            }
        }
        run.Logins = Names_Of(logins, ledger.Names());
        run.Hosts = Names_Of(hosts, ledger.Names());
        for (const Ledger_Void &v : known->Voids)
            if (run.End > run.Begin && v.Record == answers[run.Begin].Record) {
                run.Voided = true;
                run.Void_Login = v.Login;
                run.Void_Time = v.Time;
                run.Void_Reason = v.Reason;
            }
    }
}

// Runs whose records name someone else than their file does: a protocol copied or renamed
// to another student. The records keep the first 17 characters of the name, in cp1251.
void Check_Names(Journal &journal)
{
    std::vector<QString> expected(journal.Files.size());
    for (size_t f = 0; f < journal.Files.size(); ++f)
        expected[f] = zp::From_Cp1251(zp::To_Cp1251(journal.Files[f].Student).left(sizeof vt::Prot_Rec::Name - 1));
    std::vector<uint8_t> said(journal.Files.size());
    for (Run &run : journal.Runs) {
        run.Name_Differs = run.Name != expected[run.File];
        if (!run.Name_Differs || said[run.File]++)
            continue;
        journal.Problems.push_back({QFileInfo(journal.Files[run.File].Path).fileName(),
                                    QStringLiteral("в записях имя «%1», а файл назван «%2»: протокол скопирован или "
                                                   "переименован")
                                        .arg(run.Name, journal.Files[run.File].Student),
                                    true});
    }
}

} // namespace

std::optional<Journal> Load_Folder(const QString &folder, const std::function<bool(int, int)> &progress)
{
    const auto started = std::chrono::steady_clock::now();
    Part whole;
    Journal &journal = whole.Data;
    journal.Folder = folder;
    // "Report/" names the folder a link at "Report" leads to: the check is on the name itself.
    const QFileInfo folder_info(QDir::cleanPath(folder));
    if (folder_info.isSymLink()) {
        journal.Folder_Error =
            QStringLiteral("Папка %1 — символическая ссылка на %2; протоколы по ссылке не читаются: "
                           "укажите саму папку.")
                .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(folder_info.symLinkTarget()));
        return journal;
    }
    if (!folder_info.isDir()) {
        journal.Folder_Error = QStringLiteral("Папка %1 не найдена.").arg(QDir::toNativeSeparators(folder));
        return journal;
    }
    if (!folder_info.isReadable()) {
        journal.Folder_Error = QStringLiteral("Нет доступа к папке %1.").arg(QDir::toNativeSeparators(folder));
        return journal;
    }
    Ledger ledger(folder);
    ledger.Read_More();
    std::vector<Problem> named;
    const std::vector<Entry> entries = List_Protocols(folder, named, journal.Folder_Error);
    if (!journal.Folder_Error.isEmpty())
        return journal;
    const uint32_t total = uint32_t(entries.size());
    // Reading and re-judging a big folder is mostly work of the processor, so with a second
    // core the later half of the files is loaded beside the first and appended after it:
    // the journal comes out as one pass in name order would make it.
    const uint32_t split = QThread::idealThreadCount() > 1 && total >= Parallel_From ? total / 2 : total;
    std::vector<uint32_t> first(split), second(total - split);
    std::iota(first.begin(), first.end(), 0u);
    std::iota(second.begin(), second.end(), split);
    std::atomic<int> later_done = 0;
    std::atomic<bool> stop = false;
    Part later;
    std::future<void> helper;
    if (split < total)
        helper = std::async(std::launch::async, [&] {
            Load_Files(entries, second, ledger, later, [&] {
                ++later_done;
                return !stop.load();
            });
        });
    int done = 0;
    auto go_on = [&] {
        if (progress && !progress(done++ + later_done.load(), int(total)))
            stop = true;
        return !stop.load();
    };
    try {
        Load_Files(entries, first, ledger, whole, go_on);
    } catch (...) {
        stop = true;
        if (helper.valid())
            helper.wait();
        throw;
    }
    if (helper.valid()) {
        // The first half may be done long before the second: progress goes on meanwhile.
        while (helper.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (progress && !progress(done + later_done.load(), int(total)))
                stop = true;
        helper.get();
        Append(whole, std::move(later));
    }
    // Files another holder keeps locked are tried again together, never waited for one by
    // one: a student holding a lock on every protocol costs the load Busy_Wait, not a wait
    // a file.
    // Each gets one more try even when reading the folder took longer than that.
    for (bool again = true;
         !whole.Busy.empty() && !stop && (again || std::chrono::steady_clock::now() - started < Busy_Wait);
         again = false) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Part retried;
        Load_Files(entries, std::exchange(whole.Busy, {}), ledger, retried, [&] { return !stop.load(); });
        Append(whole, std::move(retried));
    }
    if (stop || (progress && !progress(int(total), int(total))))
        return std::nullopt;
    for (const uint32_t i : whole.Busy)
        journal.Problems.push_back(
            {entries[i].Name,
             QStringLiteral("файл занят: другой пользователь держит его блокировку; не прочитан, повторите загрузку"),
             true});
    if (ledger.Present())
        Apply_Ledger(journal, whole.Checks, ledger);
    QSet<QString> listed;
    for (const Entry &e : entries)
        listed.insert(e.Name);
    for (const Ledger_File &known : ledger.Files())
        if (!known.Records.empty() && !listed.contains(known.Name))
            journal.Problems.push_back(
                {known.Name, QStringLiteral("протокол удалён: в журнале учёта записей %1").arg(known.Records.size()),
                 true});
    Check_Names(journal);
    // The ledger's own problems first; that it is missing matters only when there is
    // something to confirm.
    std::vector<Problem> problems = ledger.Present() || !entries.empty() ? ledger.Problems() : std::vector<Problem>{};
    problems.insert(problems.end(), named.begin(), named.end());
    problems.insert(problems.end(), journal.Problems.begin(), journal.Problems.end());
    journal.Problems = std::move(problems);
    Rank(journal);
    return journal;
}

Journal Load_Records(const QString &path, const std::vector<vt::Prot_Rec> &records, const QString &cut)
{
    Journal journal;
    const QFileInfo info(path);
    journal.Folder = info.path();
    Texts texts;
    Student_File file;
    file.Path = path;
    file.Student = vt::Name_Of_File(info.completeBaseName());
    QString note;
    const QString unusable = Add_File(journal, file, records, texts, note);
    // The problems as Load_Files notes them.
    auto problem = [&](const QString &reason) { journal.Problems.push_back({info.fileName(), reason}); };
    if (!unusable.isEmpty()) {
        problem(unusable);
    } else {
        if (!cut.isEmpty())
            problem(cut + QStringLiteral("; целые записи до неё загружены"));
        if (!note.isEmpty())
            problem(note);
        journal.Files.push_back(std::move(file));
    }
    Check_Names(journal);
    Rank(journal);
    return journal;
}

QString Void_Text(const Run &run)
{
    if (!run.Voided)
        return {};
    return QStringLiteral("отменён: %1 (%2, %3)").arg(run.Void_Reason, run.Void_Login, run.Void_Time);
}

QString Status_Text(const Run &run)
{
    QStringList parts;
    if (run.Ledger == Check::Changed)
        parts << QStringLiteral("изменён вне программы");
    else if (run.Ledger == Check::Unconfirmed)
        parts << QStringLiteral("не подтверждён журналом учёта");
    if (run.Name_Differs)
        parts << QStringLiteral("в записях другое имя: %1").arg(run.Name);
    if (run.Voided)
        parts << Void_Text(run);
    parts << (run.Kind != Mode::Testing ? QStringLiteral("—")
                  : run.Complete        ? QStringLiteral("завершён")
                                        : QStringLiteral("не завершён"));
    if (run.Disagrees)
        parts << QStringLiteral("по ключу верных %1").arg(run.Rejudged);
    return parts.join(QStringLiteral("; "));
}

std::array<uint8_t, 66> Answer::Marked() const
{
    std::array<uint8_t, 66> flags{};
    for (size_t k = 1; k < flags.size(); ++k)
        flags[k] = Marks[k];
    return flags;
}

} // namespace jr
