// The crank positions of the four schemes: which cylinder-head picture and whether the
// fuel spray shows at each position, and the rotate buttons' steps. Where the piston and
// the crank stand is the crank geometry's (art/crank_geometry.h).
#pragma once

#include <cstdint>
#include <optional>

namespace vt {

struct Crank_View {
    uint8_t Head; // picture number 1..4 (0 = scheme without a head image: scheme 2)
    const char *Head_Bitmap; // "KrCyl_21" .. "KrCyl_44", nullptr for scheme 2
    bool Spray;
};

// 35, 40, 72, 72 for schemes 1..4; 0 for a number outside 1..4.
uint8_t Last_Position(uint8_t sch);

// nullopt when sch is outside 1..4 or pos above the scheme's last position.
std::optional<Crank_View> Crank_Model(uint8_t sch, uint8_t pos);

// One step forward with wrap-around: 0 after the last position, and 0 for a position
// above it (left over from another scheme) or a scheme outside 1..4.
uint8_t Next_Position(uint8_t sch, uint8_t pos);

// One step back with wrap-around: the last position before 0, and the last position for
// a position above it or 0 for a scheme outside 1..4.
uint8_t Previous_Position(uint8_t sch, uint8_t pos);

} // namespace vt
