#include "journal_view.h"

#include <QLocale>

#include <algorithm>
#include <tuple>

namespace jr {
namespace {

bool Passes(const Run &run, const Filter &filter, const std::vector<uint8_t> &student_match)
{
    switch (filter.Modes) {
    case Mode_Filter::Tests:
        if (run.Kind != Mode::Testing)
            return false;
        break;
    case Mode_Filter::Training:
        if (run.Kind == Mode::Testing)
            return false;
        break;
    case Mode_Filter::All:
        break;
    }
    if (filter.Group && run.Group != *filter.Group)
        return false;
    if (filter.From || filter.To) {
        if (!run.Day.isValid() || (filter.From && run.Day < *filter.From)
            || (filter.To && run.Day > *filter.To))
            return false;
    }
    return student_match.empty() || student_match[run.File];
}

// Runs whose date cannot be read sort as the oldest.
int64_t Day_Key(const Run &run)
{
    return run.Day.isValid() ? run.Day.toJulianDay() : 0;
}

int Status_Rank(const Run &run)
{
    return run.Kind != Mode::Testing ? 0 : run.Complete ? 2 : 1;
}

// The default order, newest first: date, then group, student and place in the file
// (which decide ties of any column).
auto Default_Key(const Journal &journal, const Run &run)
{
    return std::make_tuple(-Day_Key(run), run.Group_Rank,
                           journal.Files[run.File].Student_Rank, run.Begin);
}

} // namespace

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
    case Column::Count: break;
    }
    return {};
}

std::vector<uint32_t> Select_Runs(const Journal &journal, const Filter &filter, Column sort,
                                  bool descending)
{
    // The name search is decided once a student, not once a run.
    std::vector<uint8_t> student_match;
    if (!filter.Student.trimmed().isEmpty()) {
        const QString part = filter.Student.trimmed();
        student_match.resize(journal.Files.size());
        for (size_t i = 0; i < journal.Files.size(); ++i)
            student_match[i] = journal.Files[i].Student.contains(part, Qt::CaseInsensitive);
    }
    std::vector<uint32_t> rows;
    rows.reserve(journal.Runs.size());
    for (uint32_t i = 0; i < journal.Runs.size(); ++i)
        if (Passes(journal.Runs[i], filter, student_match))
            rows.push_back(i);

    auto key = [&](const Run &r) -> int64_t {
        switch (sort) {
        case Column::Student: return journal.Files[r.File].Student_Rank;
        case Column::Group: return r.Group_Rank;
        case Column::Date: return Day_Key(r);
        case Column::Mode: return int64_t(r.Kind);
        case Column::Answers: return r.Answers();
        case Column::Right: return r.Good;
        case Column::Mark: return r.Mark;
        case Column::Time: return r.Seconds;
        case Column::Status: return Status_Rank(r);
        case Column::Count: break;
        }
        return 0;
    };
    std::sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
        const Run &ra = journal.Runs[a], &rb = journal.Runs[b];
        const int64_t ka = key(ra), kb = key(rb);
        if (ka != kb)
            return descending ? ka > kb : ka < kb;
        return Default_Key(journal, ra) < Default_Key(journal, rb);
    });
    return rows;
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
    case Column::Mark: return QString::number(run.Mark);
    case Column::Time: return run.Time;
    case Column::Status: return Status_Text(run);
    case Column::Count: break;
    }
    return {};
}

Summary Summarize(const Journal &journal, const std::vector<uint32_t> &runs)
{
    Summary s;
    std::vector<uint8_t> seen(journal.Files.size());
    uint32_t sum = 0, counted = 0;
    for (uint32_t i : runs) {
        const Run &run = journal.Runs[i];
        ++s.Runs;
        if (!seen[run.File]) {
            seen[run.File] = 1;
            ++s.Students;
        }
        if (run.Kind == Mode::Testing && !run.Complete) {
            ++s.Incomplete;
            continue;
        }
        if (run.Mark >= 2 && run.Mark <= 5) {
            ++s.Marks[run.Mark - 2];
            sum += run.Mark;
            ++counted;
        }
    }
    s.Mean = counted ? double(sum) / counted : 0;
    return s;
}

std::vector<std::pair<QString, Summary>> Summaries_By_Group(const Journal &journal,
                                                          const std::vector<uint32_t> &runs)
{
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
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    QString text = QStringLiteral("Студентов: %1 · Прогонов: %2").arg(s.Students).arg(s.Runs);
    const uint32_t counted = s.Marks[0] + s.Marks[1] + s.Marks[2] + s.Marks[3];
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
