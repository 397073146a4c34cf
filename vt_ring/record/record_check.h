// What the writer program checks of a record before it appends it: the fields within what
// the module writes, the name and date its own, and the numbering of the run. Each check
// gives nullopt for a sound record and otherwise the reason, in Russian.
#pragma once

#include "prot_layout.h"

#include <optional>
#include <string>
#include <string_view>

namespace vt {

// The module's ranges: four diagrams and four schemes, a hundred questions, marks 2 to 5, a
// crank position up to the last of its scheme (crank_model.cpp), each marker marked or not.
inline constexpr uint8_t Panel_Count = 4;
inline constexpr uint8_t Question_Count = 100;
inline constexpr uint8_t Lowest_Mark = 2;
inline constexpr uint8_t Highest_Mark = 5;
// The last crank position of scheme 1..4.
uint8_t Last_Crank_Position(uint8_t sch);
// The answer counter and the right-answer counter are bytes that stop at 255 (a long
// training run), so a No of 255 may follow 255.
inline constexpr uint8_t Saturated_Count = 255;

using Problem = std::optional<std::string>;

// An answer record on its own: its fields in range; Name is name_cp1251's first 17
// characters, Date is today ("dd.MM.yy"), Regim one of the two modes; every short field's
// length within its capacity and the bytes after the text zero, the reserved bytes zero.
// An answer that goes on with a run (No above 1) may also bear yesterday's date: a run that
// passed midnight keeps its day, and Check_Numbering holds it to the run's first answer.
Problem Check_Answer(const Prot_Rec &rec, std::string_view name_cp1251, std::string_view today,
                     std::string_view yesterday);
// Record 0 of a new file, with the first answer: no numbers, no marks; Name, Date, Group and
// Regim those of the answer.
Problem Check_First(const Prot_Rec &first, const Prot_Rec &answer);
// The answer after the file's last record (nullptr when the file has no answer yet): No 1
// starts a run (Good 0 or 1); otherwise No and Good go on from the last answer's, and Name,
// Group, Date and Regim are the last answer's. Every answer the writer appended passed
// this, so the last answer carries its run's first answer's texts.
Problem Check_Numbering(const Prot_Rec *last, const Prot_Rec &rec);

// Whether a record opens a test (No 1, Regim "Тестирование") of the day today of the group
// (the record's Group against group_cp1251's first 9 characters).
bool Opens_Test(const Prot_Rec &rec, std::string_view group_cp1251, std::string_view today);

// The text of a short field of capacity characters as its first capacity characters give it.
std::string Short_Of(std::string_view text, size_t capacity);

} // namespace vt
