#include "crank_model.h"

#include <array>
#include <cstddef>

namespace vt {
namespace {

// One row of a scheme's table: positions First..Last share a head picture, the spray's
// state and a piston formula Top = Base + Step * position.
struct Crank_Row {
    uint8_t First, Last;
    uint8_t Head;
    const char *Bitmap;
    bool Spray;
    int Base, Step;
};

// Scheme 1, 2-stroke with valves: positions 0..35.
constexpr std::array<Crank_Row, 9> Scheme_1 = {{
    {0, 2, 1, "KrCyl_21", true, 182, 4},
    {3, 5, 1, "KrCyl_21", false, 182, 4},
    {6, 7, 1, "KrCyl_21", false, 177, 5},
    {8, 14, 2, "KrCyl_22", false, 177, 5},
    {15, 17, 2, "KrCyl_22", false, 191, 4},
    {18, 21, 2, "KrCyl_22", false, 331, -4},
    {22, 22, 1, "KrCyl_21", false, 331, -4},
    {23, 32, 1, "KrCyl_21", false, 353, -5},
    {33, 35, 1, "KrCyl_21", true, 353, -5},
}};

// Scheme 2, 2-stroke with ports only: no head image, positions 0..40.
constexpr std::array<Crank_Row, 4> Scheme_2 = {{
    {0, 2, 0, nullptr, true, 158, 4},
    {3, 20, 0, nullptr, false, 158, 4},
    {21, 37, 0, nullptr, false, 318, -4},
    {38, 40, 0, nullptr, true, 318, -4},
}};

// Schemes 3 and 4, 4-stroke: two crankshaft turns, positions 0..72.
constexpr std::array<Crank_Row, 10> Scheme_4_Stroke = {{
    {0, 2, 1, "KrCyl_41", true, 196, 3},
    {3, 15, 1, "KrCyl_41", false, 196, 3},
    {16, 18, 3, "KrCyl_43", false, 196, 3},
    {19, 33, 3, "KrCyl_43", false, 305, -3},
    {34, 36, 4, "KrCyl_44", false, 305, -3},
    {37, 39, 4, "KrCyl_44", false, 88, 3},
    {40, 54, 2, "KrCyl_42", false, 88, 3},
    {55, 57, 2, "KrCyl_42", false, 413, -3},
    {58, 68, 1, "KrCyl_41", false, 413, -3},
    {69, 72, 1, "KrCyl_41", true, 413, -3},
}};

template <std::size_t N>
std::optional<Crank_View> Find(const std::array<Crank_Row, N> &rows, uint8_t pos)
{
    for (const Crank_Row &r : rows)
        if (pos >= r.First && pos <= r.Last)
            return Crank_View{r.Head, r.Bitmap, r.Spray, r.Base + r.Step * pos};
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

uint8_t Next_Position(uint8_t sch, uint8_t pos)
{
    return pos >= Last_Position(sch) ? 0 : pos + 1;
}

} // namespace vt
