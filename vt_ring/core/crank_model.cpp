#include "crank_model.h"

#include <array>
#include <cstddef>

namespace vt {
namespace {

// One row of a scheme's table: positions First..Last share a head picture and the spray's
// state.
struct Crank_Row {
    uint8_t First, Last;
    uint8_t Head;
    const char *Bitmap;
    bool Spray;
};

// Scheme 1, 2-stroke with valves: positions 0..35.
constexpr std::array<Crank_Row, 5> Scheme_1 = {{
    {0, 2, 1, "KrCyl_21", true},
    {3, 7, 1, "KrCyl_21", false},
    {8, 21, 2, "KrCyl_22", false},
    {22, 32, 1, "KrCyl_21", false},
    {33, 35, 1, "KrCyl_21", true},
}};

// Scheme 2, 2-stroke with ports only: no head image, positions 0..40.
constexpr std::array<Crank_Row, 3> Scheme_2 = {{
    {0, 2, 0, nullptr, true},
    {3, 37, 0, nullptr, false},
    {38, 40, 0, nullptr, true},
}};

// Schemes 3 and 4, 4-stroke: two crankshaft turns, positions 0..72.
constexpr std::array<Crank_Row, 7> Scheme_4_Stroke = {{
    {0, 2, 1, "KrCyl_41", true},
    {3, 15, 1, "KrCyl_41", false},
    {16, 33, 3, "KrCyl_43", false},
    {34, 39, 4, "KrCyl_44", false},
    {40, 57, 2, "KrCyl_42", false},
    {58, 68, 1, "KrCyl_41", false},
    {69, 72, 1, "KrCyl_41", true},
}};

template <std::size_t N>
std::optional<Crank_View> Find(const std::array<Crank_Row, N> &rows, uint8_t pos)
{
    for (const Crank_Row &r : rows)
        if (pos >= r.First && pos <= r.Last)
            return Crank_View{r.Head, r.Bitmap, r.Spray};
    return std::nullopt;
}

} // namespace

uint8_t Last_Position(uint8_t sch)
{
    switch (sch) {
    case 1: return 35;
    case 2: return 40;
    case 3:
    case 4: return 72;
    default: return 0;
    }
}

std::optional<Crank_View> Crank_Model(uint8_t sch, uint8_t pos)
{
    switch (sch) {
    case 1: return Find(Scheme_1, pos);
    case 2: return Find(Scheme_2, pos);
    case 3:
    case 4: return Find(Scheme_4_Stroke, pos);
    default: return std::nullopt;
    }
}

uint8_t Next_Position(uint8_t sch, uint8_t pos) { return pos >= Last_Position(sch) ? 0 : pos + 1; }

uint8_t Previous_Position(uint8_t sch, uint8_t pos)
{
    return pos == 0 || pos > Last_Position(sch) ? Last_Position(sch) : pos - 1;
}

} // namespace vt
