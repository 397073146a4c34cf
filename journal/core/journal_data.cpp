#include "journal_data.h"

#include "judge.h"
#include "protocol.h"
#include "question_bank.h"
#include "zplatform.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <cstddef>
#include <cstring>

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
    const uint32_t file_index = uint32_t(journal.Files.size());
    const vt::Prot_Rec *before = nullptr;
    const vt::Prot_Rec *run_first = nullptr;
    size_t skipped = 0, first_skipped = 0;
    auto close = [&] {
        if (run_first)
            Close_Run(journal.Runs.back(), file, texts, *run_first, *before);
    };
    for (size_t i = start; i < recs.size(); ++i) {
        const vt::Prot_Rec &r = recs[i];
        if (!Is_Answer_Record(r)) {
            if (skipped++ == 0)
                first_skipped = i;
            continue;
        }
        const bool starts = Starts_Run(r, before);
        if (starts) {
            close();
            Run run;
            run.File = file_index;
            run.Begin = run.End = uint32_t(file.Answers.size());
            journal.Runs.push_back(std::move(run));
            run_first = &r;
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
        ++journal.Runs.back().End;
        before = &r;
    }
    close();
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
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) < 0; });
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

// Loads entries[begin, end) into journal; next_file is asked before each file and stops
// the loading when it answers false.
void Load_Files(const QFileInfoList &entries, int begin, int end, Journal &journal,
                const std::function<bool()> &next_file)
{
    Texts texts;
    // One buffer for every file: its memory is touched once, not once a file.
    std::vector<vt::Prot_Rec> recs;
    for (int i = begin; i < end; ++i) {
        if (!next_file())
            return;
        const QFileInfo &info = entries[i];
        auto problem = [&](const QString &reason) { journal.Problems.push_back({info.fileName(), reason}); };
        // Anyone may place a file in a shared folder: the protocol reader opens only plain
        // files, never through a link, and says what anything else is.
        QString cut;
        try {
            vt::Read_All_Records(info.filePath(), recs);
        } catch (const vt::Protocol_Error &e) {
            if (recs.empty()) {
                problem(QString::fromUtf8(e.what()));
                continue;
            }
            cut = QString::fromUtf8(e.what());
        }
        Student_File file;
        file.Path = info.filePath();
        file.Student = vt::Name_Of_File(info.completeBaseName());
        QString note;
        const QString unusable = Add_File(journal, file, recs, texts, note);
        if (!unusable.isEmpty()) {
            problem(unusable);
            continue;
        }
        if (!cut.isEmpty())
            problem(cut + QStringLiteral("; целые записи до неё загружены"));
        if (!note.isEmpty())
            problem(note);
        journal.Files.push_back(std::move(file));
    }
}

// Puts the files, runs and problems of later after those of journal.
void Append(Journal &journal, Journal &&later)
{
    const uint32_t shift = uint32_t(journal.Files.size());
    for (Run &run : later.Runs)
        run.File += shift;
    std::move(later.Files.begin(), later.Files.end(), std::back_inserter(journal.Files));
    std::move(later.Runs.begin(), later.Runs.end(), std::back_inserter(journal.Runs));
    std::move(later.Problems.begin(), later.Problems.end(), std::back_inserter(journal.Problems));
}

} // namespace

std::optional<Journal> Load_Folder(const QString &folder, const std::function<bool(int, int)> &progress)
{
    Journal journal;
    journal.Folder = folder;
    const QFileInfo folder_info(folder);
    if (!folder_info.isDir()) {
        journal.Folder_Error = QStringLiteral("Папка %1 не найдена.").arg(QDir::toNativeSeparators(folder));
        return journal;
    }
    if (!folder_info.isReadable()) {
        journal.Folder_Error = QStringLiteral("Нет доступа к папке %1.").arg(QDir::toNativeSeparators(folder));
        return journal;
    }
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*.pkd")}, QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name);
    const int total = int(entries.size());
    // Reading and re-judging a big folder is mostly work of the processor, so with a second
    // core the later half of the files is loaded beside the first and appended after it:
    // the journal comes out as one pass in name order would make it.
    const int split = QThread::idealThreadCount() > 1 && total >= Parallel_From ? total / 2 : total;
    std::atomic<int> later_done = 0;
    std::atomic<bool> stop = false;
    Journal later;
    std::future<void> helper;
    if (split < total)
        helper = std::async(std::launch::async, [&] {
            Load_Files(entries, split, total, later, [&] {
                ++later_done;
                return !stop.load();
            });
        });
    int done = 0;
    auto go_on = [&] {
        if (progress && !progress(done++ + later_done.load(), total))
            stop = true;
        return !stop.load();
    };
    try {
        Load_Files(entries, 0, split, journal, go_on);
    } catch (...) {
        stop = true;
        if (helper.valid())
            helper.wait();
        throw;
    }
    if (helper.valid()) {
        // The first half may be done long before the second: progress goes on meanwhile.
        while (helper.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (progress && !progress(done + later_done.load(), total))
                stop = true;
        helper.get();
        Append(journal, std::move(later));
    }
    if (stop || (progress && !progress(total, total)))
        return std::nullopt;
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
    Rank(journal);
    return journal;
}

QString Status_Text(const Run &run)
{
    QString status = run.Kind != Mode::Testing ? QStringLiteral("—")
        : run.Complete                         ? QStringLiteral("завершён")
                                               : QStringLiteral("не завершён");
    if (run.Disagrees)
        status += QStringLiteral("; по ключу верных %1").arg(run.Rejudged);
    return status;
}

std::array<uint8_t, 66> Answer::Marked() const
{
    std::array<uint8_t, 66> flags{};
    for (size_t k = 1; k < flags.size(); ++k)
        flags[k] = Marks[k];
    return flags;
}

} // namespace jr
