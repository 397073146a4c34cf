/*
 * Small helpers the run's controls call: the training and test order of questions, stepping
 * through the panels numbered 1..4, and the clock's text. Only Draw_Test_Id touches shared state,
 * by advancing the run's random engine.
 */
#include "sequencing.h"

#include <algorithm>
#include <stdexcept>

namespace vt {

unsigned Next_Training_Id(unsigned que_id) { return que_id >= 100 ? 1 : que_id + 1; }

unsigned Draw_Test_Id(const std::array<uint8_t, 100> &used, std::mt19937 &rng)
{
    // Id 100 is never drawn (r = 0 is refused and r stops at 99), so only 1..99 count.
    if (std::all_of(used.begin(), used.begin() + 99, [](uint8_t u) { return u != 0; }))
        throw std::logic_error("Draw_Test_Id: every question 1..99 is used");
    std::uniform_int_distribution<unsigned> draw(0, 99);
    for (;;) {
        const unsigned r = draw(rng);
        // Example: with used[4] set, a draw of 5 is retried and a draw of 6 returns 6; a draw of 0
        // is always retried.
        if (r != 0 && used[r - 1] == 0)
            return r;
    }
}

bool Is_Panel_Number(unsigned n) { return n >= 1 && n <= 4; }

uint8_t Next_Panel(unsigned n) { return Is_Panel_Number(n) && n < 4 ? uint8_t(n + 1) : 1; }

QString Clock_Text(unsigned minutes, unsigned seconds) { return QString::asprintf("%.2u:%.2u", minutes, seconds); }

} // namespace vt
