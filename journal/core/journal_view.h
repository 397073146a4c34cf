// The journal view without a window: which runs the filters let through, in which order,
// and the summary line under them.
#pragma once

#include "journal_data.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace jr {

enum class Mode_Filter { Tests, Training, All };

struct Filter {
    std::optional<QString> Group; // none: every group; matched as Same_Group matches
    Mode_Filter Modes = Mode_Filter::Tests;
    std::optional<QDate> From, To; // inclusive; a run whose date cannot be read passes only
        // when neither is set
    QString Student; // part of the name, any case
};

enum class Column { Student, Group, Date, Mode, Answers, Right, Mark, Time, Status, Login, Host, Count };

// Whether two group texts name one group: the launcher's list names and the stored texts
// differ in case and in blanks around them ("Группа 7 " is "группа 7").
bool Same_Group(const QString &a, const QString &b);

// Whether any run of the journal is of the group.
bool Has_Group(const Journal &journal, const QString &group);

// The mark the journal shows and counts: none for a test that was not finished or was
// voided, whatever its records say.
std::optional<uint8_t> Shown_Mark(const Run &run);

// Header texts of the columns, as the window, the CSV and the PDF show them.
QString Column_Title(Column column);

// Which runs a filter lets through. The name search is decided once a student when the
// filter is made, not once a run.
class Run_Filter {
public:
    Run_Filter() = default;
    Run_Filter(const Journal &journal, const Filter &filter);
    bool Passes(const Run &run) const;

private:
    Filter Wanted;
    std::vector<uint8_t> Student_Match; // by file; empty: no name search
    std::vector<uint8_t> Group_Match; // by group rank; empty: every group
};

// Whether run a comes before run b in the journal sorted by column; ties keep the default
// order: newest date first, then group, student and place in the file.
bool Before(const Journal &journal, const Run &a, const Run &b, Column sort, bool descending);

// The shown runs (indices into journal.Runs) in the order of Before.
std::vector<uint32_t> Select_Runs(const Journal &journal, const Filter &filter, Column sort = Column::Date,
                                  bool descending = true);

// Run `run` of `from` found in `in`, a later load of the same folder: the run of the same
// file that starts at the same answer (appends to a file leave its runs' starts in place).
std::optional<uint32_t> Same_Run(const Journal &from, uint32_t run, const Journal &in);

// The text of one cell as the view and the CSV show it.
QString Cell_Text(const Journal &journal, const Run &run, Column column);

struct Summary {
    uint32_t Students = 0; // different students among the runs (a file and a group)
    uint32_t Runs = 0;
    uint32_t Incomplete = 0; // tests that did not reach the end: their marks are not counted
    std::array<uint32_t, 4> Marks{}; // counts of marks 2..5 of the counted tests (Run::Counted)
    double Mean = 0; // of those marks
};
Summary Summarize(const Journal &journal, const std::vector<uint32_t> &runs);
// The summary of each group's runs among runs, in the order of journal.Groups; groups
// with no run among them are left out.
std::vector<std::pair<QString, Summary>> Summaries_By_Group(const Journal &journal, const std::vector<uint32_t> &runs);

// "Студентов: 12 · Прогонов: 14 · Средняя оценка: 3,9 · «5»: 3 «4»: 5 «3»: 4 «2»: 1 · Не завершено: 1"
QString Summary_Text(const Summary &summary);

} // namespace jr
