// What the journal knows of a Report folder: every protocol file, the runs in it, each
// answer re-judged with the module's answer key, and the files it could not use.
#pragma once

#include "prot_layout.h"
#include "stored_date.h"

#include <QDate>
#include <QString>

#include <array>
#include <chrono>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace jr {

enum class Mode : uint8_t { Testing, Training, Other };

// What the right-answer counter stored in the records says of one answer: it went up by
// one (Right), stayed (Wrong), jumped otherwise (Odd), or cannot be told (Unknown: the
// run's first answer when the run does not start at answer 1, or a saturated counter).
enum class Stored : uint8_t { Unknown, Right, Wrong, Odd };

// What the ledger (ledger_check.h) says of a run's records: written by the writer program
// as they are, not known to it (no ledger, or a record it never wrote), or changed, cut,
// reordered or added outside the program.
enum class Check : uint8_t { Confirmed, Unconfirmed, Changed };

// A test is complete with this many answers.
constexpr uint32_t Test_Length = 15;

// One answer record as the journal keeps it.
struct Answer {
    uint32_t Record = 0; // record number in its file
    uint8_t No = 0, Diag = 0, Sch = 0, Que = 0, Mark = 0, Good = 0, Crank = 0;
    bool Right = false; // re-judged with the answer key
    Stored Counter = Stored::Unknown;
    std::bitset<66> Marks; // bit k: marker k (1..65) marked; kept small, a folder holds many

    // The flags as the answer key takes them: entry k for marker k, entry 0 unused.
    std::array<uint8_t, 66> Marked() const;
};

struct Run {
    uint32_t File = 0; // index into Journal::Files
    uint32_t Begin = 0, End = 0; // its answers: [Begin, End) of the file's Answers
    Mode Kind = Mode::Other;
    QString Regim, Date_Text, Group, Name, Time; // as stored (Time: clock text of the last answer)
    QDate Day; // Date_Text read as a date; null when it is not one
    uint8_t Good = 0, Mark = 0; // the stored counters of the last answer
    uint32_t Rejudged = 0; // right answers by the answer key
    uint32_t Seconds = 0; // Time in seconds, for sorting
    bool Complete = false; // a test with Test_Length answers or more
    bool Disagrees = false; // the stored counter contradicts the key somewhere
    uint32_t Group_Rank = 0; // the group's place in the sorted list of groups
    Check Ledger = Check::Unconfirmed;
    bool Name_Differs = false; // the name inside the records is not the file's
    QString Logins, Hosts; // who recorded its answers and where, by the ledger; ", " between several
    bool Voided = false; // a lecturer voided the test so that the student may take it again
    // Who voided the run, when and why, by the ledger.
    QString Void_Login, Void_Time, Void_Reason;

    uint32_t Answers() const { return End - Begin; }
    // A finished test that stands: the only kind of run whose mark counts anywhere.
    bool Counted() const { return Kind == Mode::Testing && Complete && !Voided; }
};

struct Student_File {
    QString Path;
    QString Student; // the file's name without ".pkd": the full name
    uint32_t Student_Rank = 0; // place in the sorted list of students
    std::vector<Answer> Answers;
};

struct Problem {
    QString File; // name within the folder
    QString Reason;
    // A protocol that cannot be taken as the writer program left it: the ledger disagrees,
    // or the file could not be read to tell. What the administrator's check reports.
    bool Integrity = false;
};

struct Journal {
    QString Folder;
    QString Folder_Error; // set when the folder itself cannot be read
    std::vector<Student_File> Files;
    std::vector<Run> Runs;
    std::vector<Problem> Problems;
    std::vector<QString> Groups; // sorted
};

// Reads every "*.pkd" of folder and checks each against the folder's ledger. A file that
// another holder keeps locked is tried again until Busy_Wait has passed since the start,
// never waited for one by one; a file still busy then is a problem.
// A folder reached through a symbolic link at its last component is refused (Folder_Error):
// a Report replaced by a link would show another folder's protocols as this one's.
// progress(done, total) is called before each file and
// once at the end with done == total; when it answers false, loading stops and nullopt
// is returned.
inline constexpr std::chrono::milliseconds Busy_Wait{2000};
std::optional<Journal> Load_Folder(const QString &folder, const std::function<bool(int, int)> &progress = {});

// The journal of one protocol's whole records, as Load_Folder makes it of each file it
// reads (path: the file's; cut: the reader's message on a cut last record, or empty). The
// records are taken as they are: the fuzzing of the protocol reader feeds it any bytes.
Journal Load_Records(const QString &path, const std::vector<vt::Prot_Rec> &records, const QString &cut = {});

// A stored date text's day as the testing review reads it too: its preferred reading
// (stored_date.h), a null date for a text that is no date.
using vt::Parse_Date;

// "отменён: <reason> (<login>, <time>)" for a voided run; empty for a run that stands.
QString Void_Text(const Run &run);

// "завершён", "не завершён" (tests), "—" otherwise; with the re-judged count when the
// stored counter disagrees with the key.
// A run whose records the ledger does not confirm, or whose file names another student,
// says so first: "изменён вне программы; завершён"; a voided run then says why it was voided.
QString Status_Text(const Run &run);

} // namespace jr
