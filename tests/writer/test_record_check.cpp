// The writer's checks of a record, as a table of faults, and its ranges against the module's.
#include "zp_cp1251.h"
#include "record_check.h"

#include "crank_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Held in CP1251, as records hold it. At 30 bytes the name is longer than the 17-byte Name field,
// so a record carries only its first 17 bytes, and the "whole name" fault cuts it to 16.
const std::string Name = *zp::cp1251::From_Utf8("Константинопольский Константин");
// The days are passed in, so the checks do not depend on the clock.
const std::string Today = "17.12.26";
const std::string Yesterday = "16.12.26";

// Writes the length-prefixed field like the writer test's Set, but takes the bytes unchanged, with
// no conversion.
void Set(uint8_t *field, size_t capacity, const std::string &bytes)
{
    const std::string cut = bytes.substr(0, capacity);
    std::memset(field, 0, capacity + 1);
    field[0] = uint8_t(cut.size());
    std::memcpy(field + 1, cut.data(), cut.size());
}

// An accepted answer: the second of a run with one right, in training mode, scheme 3 at crank 72,
// with point 65 marked through Marks[64].
vt::Prot_Rec Good_Answer()
{
    vt::Prot_Rec r;
    std::memset(&r, 0, sizeof r);
    r.No = 2;
    r.Diag = 4;
    r.Sch = 3;
    r.Que = 100;
    r.Mark = 2;
    r.Good = 1;
    r.Crank = 72;
    r.Marks[64] = 1;
    Set(r.Time, 8, "10:00:00");
    Set(r.Name, 17, Name);
    Set(r.Date, 8, Today);
    Set(r.Group, 9, "DVS-21");
    Set(r.Regim, 12, std::string(vt::Regim_Training_Cp1251));
    return r;
}

} // namespace

// Each entry spoils one thing in the good answer, and Check_Answer must report a problem. The
// cases place the limits: No from 1, Diag up to 4, Sch from 1, Que up to 100, Mark 2 to 5 and
// marks 0 or 1. They also require zeroed reserved bytes, lengths within capacity, zeros after the
// text, the file's name, a known regim, and a date of today or, for a later answer, yesterday.
TEST(RecordCheck, AnswerFaults)
{
    ASSERT_FALSE(vt::Check_Answer(Good_Answer(), Name, Today, Yesterday));
    const std::vector<std::pair<const char *, std::function<void(vt::Prot_Rec &)>>> faults = {
        {"No 0", [](vt::Prot_Rec &r) { r.No = 0; }},
        {"Diag 5", [](vt::Prot_Rec &r) { r.Diag = 5; }},
        {"Sch 0", [](vt::Prot_Rec &r) { r.Sch = 0; }},
        {"Que 101", [](vt::Prot_Rec &r) { r.Que = 101; }},
        {"Mark 6", [](vt::Prot_Rec &r) { r.Mark = 6; }},
        {"Mark 1", [](vt::Prot_Rec &r) { r.Mark = 1; }},
        {"Good above No", [](vt::Prot_Rec &r) { r.Good = 3; }},
        {"Crank past scheme 1", [](vt::Prot_Rec &r) { r.Sch = 1, r.Crank = 36; }},
        {"mark 2", [](vt::Prot_Rec &r) { r.Marks[3] = 2; }},
        {"reserved", [](vt::Prot_Rec &r) { r.Reserved2[0] = 1; }},
        {"length past capacity", [](vt::Prot_Rec &r) { r.Time[0] = 9; }},
        {"bytes after text", [](vt::Prot_Rec &r) { r.Group[9] = 'x'; }},
        {"other name", [](vt::Prot_Rec &r) { r.Name[1] = 'X'; }},
        {"whole name", [](vt::Prot_Rec &r) { Set(r.Name, 17, Name.substr(0, 16)); }},
        {"yesterday on a run's first answer", [](vt::Prot_Rec &r) { r.No = 1, r.Good = 0, Set(r.Date, 8, Yesterday); }},
        {"two days ago", [](vt::Prot_Rec &r) { Set(r.Date, 8, "15.12.26"); }},
        {"regim", [](vt::Prot_Rec &r) { Set(r.Regim, 12, "Test"); }},
    };
    for (const auto &[what, spoil] : faults) {
        vt::Prot_Rec r = Good_Answer();
        spoil(r);
        const auto problem = vt::Check_Answer(r, Name, Today, Yesterday);
        EXPECT_TRUE(problem) << what;
    }
}

TEST(RecordCheck, RunPastMidnightKeepsItsDay)
{
    // Only a run's first answer must carry today's date, so an answer dated yesterday continues a
    // run begun before midnight.
    vt::Prot_Rec r = Good_Answer();
    Set(r.Date, 8, Yesterday);
    EXPECT_FALSE(vt::Check_Answer(r, Name, Today, Yesterday)) << "an answer going on with yesterday's run";
}

TEST(RecordCheck, NumberingAndFirstRecord)
{
    // Check_Numbering returns a problem when `next` does not follow `last`. No must rise by one,
    // Good by zero or one, and the group must not change.
    vt::Prot_Rec last = Good_Answer();
    vt::Prot_Rec next = last;
    next.No = 3;
    EXPECT_FALSE(vt::Check_Numbering(&last, next));
    next.Good = 2;
    EXPECT_FALSE(vt::Check_Numbering(&last, next));
    next.Good = 3;
    EXPECT_TRUE(vt::Check_Numbering(&last, next)) << "two right answers at once";
    next.Good = 1;
    next.No = 4;
    EXPECT_TRUE(vt::Check_Numbering(&last, next)) << "a skipped number";
    next.No = 3;
    Set(next.Group, 9, "DVS-22");
    EXPECT_TRUE(vt::Check_Numbering(&last, next)) << "the group changed within a run";
    // With no last record, the run must begin at No 1.
    EXPECT_TRUE(vt::Check_Numbering(nullptr, last)) << "a run must start at 1";
    // At 255 both counters stop, so 255 after 255 passes.
    last.No = last.Good = 255;
    next = last;
    EXPECT_FALSE(vt::Check_Numbering(&last, next)) << "the counters stop at 255";
    // A record with No 1 and Good 0 starts a new run after any last record.
    vt::Prot_Rec start = Good_Answer();
    start.No = 1;
    start.Good = 0;
    EXPECT_FALSE(vt::Check_Numbering(&last, start)) << "a new run";

    // The first record must carry the answer's registration with every counter, choice and mark at
    // zero. A nonzero Que or a different Regim is refused.
    vt::Prot_Rec first = start;
    first.No = first.Diag = first.Sch = first.Que = first.Mark = first.Good = first.Crank = 0;
    std::memset(first.Marks, 0, sizeof first.Marks);
    EXPECT_FALSE(vt::Check_First(first, start));
    first.Que = 1;
    EXPECT_TRUE(vt::Check_First(first, start));
    first.Que = 0;
    Set(first.Regim, 12, std::string(vt::Regim_Testing_Cp1251));
    EXPECT_TRUE(vt::Check_First(first, start));
}

// The writer's own crank limits must agree with the module's Last_Position for schemes 0 to 5.
TEST(RecordCheck, CrankRangesAreTheModules)
{
    for (uint8_t sch = 0; sch <= 5; ++sch)
        EXPECT_EQ(vt::Last_Crank_Position(sch), vt::Last_Position(sch)) << int(sch);
}
