// The group sheet («Ведомость») of one group's test day: every student of the group's list
// in list order, then those who took the test under the group without being on it, each
// with the test that counts for the day; as a table for the window and the CSV, and as an
// A4 page to sign.
#pragma once

#include "journal_data.h"
#include "zp_result.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace jr {

// The texts of the sheet's head: the data folder's configuration fills the first four, the
// lecturer types his name once in the window.
struct Sheet_Header {
    QString Institution, Department, Discipline, Section, Lecturer;
};

// The configuration file in the data folder (the folder holding "Report" and "Списки"):
// KEY=VALUE lines as in the system's configuration; INSTITUTION, DEPARTMENT, DISCIPLINE and
// SECTION are read, the last line of a key wins, blanks around the value and a
// pair of enclosing quotes are dropped; a key not there keeps its default.
inline constexpr char Sheet_Config_Name[] = "zarent.conf";
Sheet_Header Parse_Sheet_Config(const QString &text);
// The header of the data folder's configuration; the defaults when the file is not there,
// the message when it is there and cannot be read.
zp::Result<Sheet_Header> Read_Sheet_Config(const QString &data_folder);

// The data folder of a Report folder: its parent.
QString Data_Folder_Of(const QString &report_folder);

// The group's names from "<lists_folder>/<group>.doc", the file found by its name matched
// as Same_Group matches, so that "Группа 7" finds "Группа 7 .doc"; a message when there is
// no such list or it cannot be read.
zp::Result<QStringList> Read_Sheet_List(const QString &lists_folder, const QString &group);

enum class Sheet_State { Passed, Unfinished, Absent };

struct Sheet_Row {
    QString Student;
    bool Listed = true; // on the group's list
    // The day's test that counts: the first one that was not voided. None: absent («н/я»).
    std::optional<uint32_t> Run;
    uint32_t Later_Tests = 0; // tests of the day after it, which do not count
};

struct Group_Sheet {
    QString Group;
    QDate Day;
    std::vector<Sheet_Row> Rows;
};

// The sheet of the students listed (the list's lines; blank lines and repeats are left out)
// for the tests taken under group (Same_Group) on day. A student on the list is found by the
// name of his protocol file, ignoring case and runs of blanks.
Group_Sheet Make_Group_Sheet(const Journal &journal, const QString &group, QDate day, const QStringList &listed);

Sheet_State State_Of(const Journal &journal, const Sheet_Row &row);

// clang-format off
enum class Sheet_Column { No, Student, Answers, Right, Time, Mark, Note, Count };
// clang-format on

QString Sheet_Column_Title(Sheet_Column column);
// Row `row` (0-based) of the sheet: the mark is «не выполнен» for an unfinished test and
// «н/я» for a student without a test that day.
QString Sheet_Cell_Text(const Journal &journal, const Group_Sheet &sheet, size_t row, Sheet_Column column);

struct Sheet_Totals {
    std::array<uint32_t, 4> Marks{}; // marks 2..5
    uint32_t Unfinished = 0, Absent = 0;
};
Sheet_Totals Count_Sheet(const Journal &journal, const Group_Sheet &sheet);
// "«5»: 3 · «4»: 5 · «3»: 4 · «2»: 1 · не выполнен: 1 · н/я: 2"
QString Totals_Text(const Sheet_Totals &totals);

// The sheet's table as CSV (csv.h), the column titles first.
QByteArray Sheet_Csv(const Journal &journal, const Group_Sheet &sheet);

// The sheet as an A4 PDF to sign: the head, the table (a group of 30 fits one page; a longer
// one goes on), the totals, the lecturer's signature line and the date. Written whole or
// not at all.
zp::Result<void> Write_Sheet_Pdf(const Journal &journal, const Group_Sheet &sheet, const Sheet_Header &header,
                                 const QString &pdf_path);

} // namespace jr
