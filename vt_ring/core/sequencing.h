// Choosing the next question, the next diagram or scheme, and the clock's text.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <random>

namespace vt {

// Training order: 1..100, then 1 again; 0 (before the first question) gives 1.
unsigned Next_Training_Id(unsigned que_id);

// Testing: a uniform draw from 0..99, repeated until it is not 0 and the question is not
// used yet (used[id - 1] == 0), so only ids 1..99 are ever put. Throws std::logic_error
// when every id 1..99 is used, where the draw could never end.
unsigned Draw_Test_Id(const std::array<uint8_t, 100> &used, std::mt19937 &rng);

// Diagrams and schemes are numbered 1..4.
bool Is_Panel_Number(unsigned n);
// What the selection buttons step to: the next of 1..4 after 4 wraps to 1, and a number
// outside 1..4 (a record under review may hold any) gives 1.
uint8_t Next_Panel(unsigned n);

// "%.2d:%.2d": "00:01", "45:00", "100:00".
QString Clock_Text(unsigned minutes, unsigned seconds);

} // namespace vt
