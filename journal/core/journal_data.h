// What the journal knows of a Report folder: every protocol file, the runs in it, each
// answer re-judged with the module's answer key, and the files it could not use.
#pragma once

#include "prot_layout.h"
#include "stored_date.h"

#include <QDate>
#include <QString>

#include <array>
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

    uint32_t Answers() const { return End - Begin; }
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
};

struct Journal {
    QString Folder;
    QString Folder_Error; // set when the folder itself cannot be read
    std::vector<Student_File> Files;
    std::vector<Run> Runs;
    std::vector<Problem> Problems;
    std::vector<QString> Groups; // sorted
};

// Reads every "*.pkd" of folder. progress(done, total) is called before each file and
// once at the end with done == total; when it answers false, loading stops and nullopt
// is returned.
std::optional<Journal> Load_Folder(const QString &folder, const std::function<bool(int, int)> &progress = {});

// The journal of one protocol's whole records, as Load_Folder makes it of each file it
// reads (path: the file's; cut: the reader's message on a cut last record, or empty). The
// records are taken as they are: the fuzzing of the protocol reader feeds it any bytes.
Journal Load_Records(const QString &path, const std::vector<vt::Prot_Rec> &records, const QString &cut = {});

// A stored date text's day as the retest rule reads it too: its preferred reading
// (stored_date.h), a null date for a text that is no date.
using vt::Parse_Date;

// "завершён", "не завершён" (tests), "—" otherwise; with the re-judged count when the
// stored counter disagrees with the key.
QString Status_Text(const Run &run);

} // namespace jr
