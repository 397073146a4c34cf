// Choosing the next question and the clock's text.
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

// "%.2d:%.2d": "00:01", "45:00", "100:00".
QString Clock_Text(unsigned minutes, unsigned seconds);

} // namespace vt
