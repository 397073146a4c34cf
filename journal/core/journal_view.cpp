/*
 * Decides which runs of a loaded journal are shown, in what order, and what the summary line under
 * them says. Run_Filter turns a Filter into one flag per group rank and one per file when it is
 * built, so Passes only indexes vectors and compares dates. Select_Runs applies it to every run
 * and sorts the surviving indices with Run_Order, and Before gives the same comparison to the
 * table proxy. In both, ties fall back to date, group, student and start. Summarize and
 * Summaries_By_Group count students, runs, unfinished tests and marks over a list of run indices,
 * and Summary_Text formats the result with Russian number formatting.
 */
#include "journal_view.h"

#include <QLocale>

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace jr {
namespace {

// Runs whose date cannot be read sort as the oldest.
int64_t Day_Key(const Run &run) { return run.Day.isValid() ? run.Day.toJulianDay() : 0; }

// Sort key of the Status column: 0 for any run that is not a test, 1 for an unfinished test, 2 for
// a finished one. An ascending sort therefore puts training first and finished tests last.
int Status_Rank(const Run &run) { return run.Kind != Mode::Testing ? 0 : run.Complete ? 2 : 1; }

// The default order, newest first: date, then group, student and place in the file
// (which decide ties of any column).
auto Default_Key(const Journal &journal, const Run &run)
{
    // Day_Key is negated so that an ascending tuple comparison puts newer days first. An
    // unreadable date gives 0, which is above every negated real day, so such runs come last in
    // the default order. Descending never flips this key, so ties stay newest first in either
    // direction.
    return std::make_tuple(-Day_Key(run), run.Group_Rank, journal.Files[run.File].Student_Rank, run.Begin);
}

// Whether run a comes before run b. One object for a whole sort, with the key worked out
// inside the comparison, so that sorting a big folder has it all inlined.
struct Run_Order {
    // Held by reference, so the journal must outlive the comparator.
    const Journal &Data;
    Column Sort;
    // Flips only the comparison by the sort column, never the tie-break.
    bool Descending;

    bool operator()(const Run &a, const Run &b) const
    {
        // Login and Host are text, so they are compared as strings rather than through the integer
        // key below. QString::compare without a case argument is case-sensitive.
        if (Sort == Column::Login || Sort == Column::Host) {
            const QString &ta = Sort == Column::Login ? a.Logins : a.Hosts;
            const QString &tb = Sort == Column::Login ? b.Logins : b.Hosts;
            if (const int c = ta.compare(tb); c != 0)
                return Descending ? c > 0 : c < 0;
            return Default_Key(Data, a) < Default_Key(Data, b);
        }
        // Every other column maps to one integer. For Mark, a run with no shown mark gets 0, so it
        // sorts below any nonzero mark.
        auto key = [&](const Run &r) -> int64_t {
            switch (Sort) {
            case Column::Student: return Data.Files[r.File].Student_Rank;
            case Column::Group: return r.Group_Rank;
            case Column::Date: return Day_Key(r);
            case Column::Mode: return int64_t(r.Kind);
            case Column::Answers: return r.Answers();
            case Column::Right: return r.Good;
            case Column::Mark: return Shown_Mark(r).value_or(0);
            case Column::Time: return r.Seconds;
            case Column::Status: return Status_Rank(r);
            case Column::Login:
            case Column::Host:
            case Column::Count: break;
            }
            // Login and Host are handled above, and Count is not a real column, so all three get 0
            // and leave the order to Default_Key.
            return 0;
        };
        const int64_t ka = key(a), kb = key(b);
        // Example for a Time sort with Seconds 40 and 90: ascending puts 40 first, and descending
        // returns 90 > 40, so 90 comes first. Only equal Seconds reach Default_Key.
        if (ka != kb)
            return Descending ? ka > kb : ka < kb;
        return Default_Key(Data, a) < Default_Key(Data, b);
    }
};

} // namespace

bool Same_Group(const QString &a, const QString &b)
{
    // Both sides are trimmed as views and compared ignoring case, so " group 7 " equals "Group 7".
    // Blanks inside the text must match exactly.
    return QStringView(a).trimmed().compare(QStringView(b).trimmed(), Qt::CaseInsensitive) == 0;
}

bool Has_Group(const Journal &journal, const QString &group)
{
    // Scans the journal's list of group names, not the runs themselves.
    return std::any_of(journal.Groups.begin(), journal.Groups.end(),
                       [&](const QString &g) { return Same_Group(g, group); });
}

std::optional<uint8_t> Shown_Mark(const Run &run)
{
    // Only a test that is not Counted loses its mark. Every other run, training included, shows
    // its stored Mark as it is, even outside 2..5.
    if (run.Kind == Mode::Testing && !run.Counted())
        return std::nullopt;
    return run.Mark;
}

QString Column_Title(Column column)
{
    switch (column) {
    case Column::Student: return QStringLiteral("Студент");
    case Column::Group: return QStringLiteral("Группа");
    case Column::Date: return QStringLiteral("Дата");
    case Column::Mode: return QStringLiteral("Режим");
    case Column::Answers: return QStringLiteral("Ответов");
    case Column::Right: return QStringLiteral("Верных");
    case Column::Mark: return QStringLiteral("Оценка");
    case Column::Time: return QStringLiteral("Время");
    case Column::Status: return QStringLiteral("Состояние");
    case Column::Login: return QStringLiteral("Учётная запись");
    case Column::Host: return QStringLiteral("Компьютер");
    case Column::Count: break;
    }
    // Count, and any value outside the enumerators, gets an empty title.
    return {};
}

Run_Filter::Run_Filter(const Journal &journal, const Filter &filter) : Wanted(filter)
{
    // With a group set, Group_Match gets one flag per group of the journal. If the journal has no
    // groups it stays empty, and Passes then rejects every run because each rank is out of range.
    if (filter.Group) {
        Group_Match.resize(journal.Groups.size());
        for (size_t i = 0; i < journal.Groups.size(); ++i)
            Group_Match[i] = Same_Group(journal.Groups[i], *filter.Group);
    }
    // A part that is blank after trimming means no name search, and Student_Match stays empty.
    const QString part = filter.Student.trimmed();
    if (part.isEmpty())
        return;
    // One flag per file, set when the part occurs anywhere in the file's student name, ignoring
    // case: "van" matches "Ivanov".
    Student_Match.resize(journal.Files.size());
    for (size_t i = 0; i < journal.Files.size(); ++i)
        Student_Match[i] = journal.Files[i].Student.contains(part, Qt::CaseInsensitive);
}

bool Run_Filter::Passes(const Run &run) const
{
    // Tests keeps only testing runs, and Training keeps every other kind.
    switch (Wanted.Modes) {
    case Mode_Filter::Tests:
        if (run.Kind != Mode::Testing)
            return false;
        break;
    case Mode_Filter::Training:
        if (run.Kind == Mode::Testing)
            return false;
        break;
    case Mode_Filter::All: break;
    }
    // A group rank outside the table fails instead of being read past its end.
    if (Wanted.Group && (run.Group_Rank >= Group_Match.size() || !Group_Match[run.Group_Rank]))
        return false;
    if (Wanted.From || Wanted.To) {
        // When either bound is set, a run with an unreadable date fails. Both bounds are
        // inclusive, because only strictly earlier or strictly later days fail.
        if (!run.Day.isValid() || (Wanted.From && run.Day < *Wanted.From) || (Wanted.To && run.Day > *Wanted.To))
            return false;
    }
    // run.File indexes Student_Match with no bounds check, so the filter must have been built from
    // the journal that holds the run.
    return Student_Match.empty() || Student_Match[run.File];
}

bool Before(const Journal &journal, const Run &a, const Run &b, Column sort, bool descending)
{
    // Journal_Proxy::lessThan calls this with the runs swapped back and descending set, so the
    // proxy and Select_Runs order runs alike.
    return Run_Order{journal, sort, descending}(a, b);
}

std::vector<uint32_t> Select_Runs(const Journal &journal, const Filter &filter, Column sort, bool descending)
{
    const Run_Filter passing(journal, filter);
    std::vector<uint32_t> rows;
    rows.reserve(journal.Runs.size());
    for (uint32_t i = 0; i < journal.Runs.size(); ++i)
        if (passing.Passes(journal.Runs[i]))
            rows.push_back(i);
    const Run_Order order{journal, sort, descending};
    // std::sort is not stable. The Default_Key tie-break leaves runs equal only when they share
    // date, group, student rank and start.
    std::sort(rows.begin(), rows.end(),
              [&](uint32_t a, uint32_t b) { return order(journal.Runs[a], journal.Runs[b]); });
    return rows;
}

// The match is by start and exact file path, because a reload can renumber runs. The first match
// in `in` wins, and run must be a valid index in `from`.
std::optional<uint32_t> Same_Run(const Journal &from, uint32_t run, const Journal &in)
{
    const Run &was = from.Runs[run];
    const QString &path = from.Files[was.File].Path;
    const auto same = std::find_if(in.Runs.begin(), in.Runs.end(),
                                   [&](const Run &r) { return r.Begin == was.Begin && in.Files[r.File].Path == path; });
    if (same == in.Runs.end())
        return std::nullopt;
    return uint32_t(same - in.Runs.begin());
}

QString Cell_Text(const Journal &journal, const Run &run, Column column)
{
    switch (column) {
    case Column::Student: return journal.Files[run.File].Student;
    case Column::Group: return run.Group;
    case Column::Date: return run.Date_Text;
    case Column::Mode: return run.Regim;
    case Column::Answers: return QString::number(run.Answers());
    case Column::Right: return QString::number(run.Good);
    case Column::Mark: {
        const std::optional<uint8_t> mark = Shown_Mark(run);
        // A test that is not Counted shows a blank mark cell rather than its stored mark.
        return mark ? QString::number(*mark) : QString();
    }
    case Column::Time: return run.Time;
    case Column::Status: return Status_Text(run);
    case Column::Login: return run.Logins;
    case Column::Host: return run.Hosts;
    case Column::Count: break;
    }
    return {};
}

Summary Summarize(const Journal &journal, const std::vector<uint32_t> &runs)
{
    Summary s;
    // A student is a file and a group: namesakes of two groups share one file.
    std::unordered_set<uint64_t> seen;
    uint32_t sum = 0, counted = 0;
    // Duplicate indices in runs are counted again in Runs and in the marks, but not again in
    // Students.
    for (uint32_t i : runs) {
        const Run &run = journal.Runs[i];
        ++s.Runs;
        // File and group rank are packed into one key, with the file in the high 32 bits: file 3
        // in group 1 and file 1 in group 3 give different keys.
        if (seen.insert(uint64_t(run.File) << 32 | run.Group_Rank).second)
            ++s.Students;
        // An unfinished test is counted as Incomplete and skipped before the marks, so it never
        // adds to Marks or Mean.
        if (run.Kind == Mode::Testing && !run.Complete) {
            ++s.Incomplete;
            continue;
        }
        // Training marks and voided tests say nothing of what a student has passed.
        if (run.Counted() && run.Mark >= 2 && run.Mark <= 5) {
            // Marks[0] counts 2s and Marks[3] counts 5s. Marks outside 2..5 are left out of both
            // the counts and the mean.
            ++s.Marks[run.Mark - 2];
            sum += run.Mark;
            ++counted;
        }
    }
    // The mean is taken over counted marks only and is 0 when there are none. Marks 5, 4 and 3
    // give 12/3 = 4.0.
    s.Mean = counted ? double(sum) / counted : 0;
    return s;
}

std::vector<std::pair<QString, Summary>> Summaries_By_Group(const Journal &journal, const std::vector<uint32_t> &runs)
{
    // One bucket per group rank keeps the output in the order of journal.Groups. Each run's
    // Group_Rank is used as an index unchecked, so it must be below Groups.size().
    std::vector<std::vector<uint32_t>> by_group(journal.Groups.size());
    for (uint32_t i : runs)
        by_group[journal.Runs[i].Group_Rank].push_back(i);
    std::vector<std::pair<QString, Summary>> result;
    for (size_t g = 0; g < by_group.size(); ++g)
        if (!by_group[g].empty())
            result.emplace_back(journal.Groups[g], Summarize(journal, by_group[g]));
    return result;
}

QString Summary_Text(const Summary &s)
{
    // The Russian locale writes the mean with a decimal comma, and one decimal rounds 3.875 to
    // 3,9.
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    QString text = QStringLiteral("Студентов: %1 · Прогонов: %2").arg(s.Students).arg(s.Runs);
    const uint32_t counted = s.Marks[0] + s.Marks[1] + s.Marks[2] + s.Marks[3];
    // The marks part is left out entirely when no mark was counted. The counts are printed from 5
    // down to 2, so Marks[3] comes first.
    if (counted)
        text += QStringLiteral(" · Средняя оценка: %1 · «5»: %2 «4»: %3 «3»: %4 «2»: %5")
                    .arg(ru.toString(s.Mean, 'f', 1))
                    .arg(s.Marks[3])
                    .arg(s.Marks[2])
                    .arg(s.Marks[1])
                    .arg(s.Marks[0]);
    if (s.Incomplete)
        text += QStringLiteral(" · Не завершено: %1").arg(s.Incomplete);
    return text;
}

} // namespace jr
