// The moving parts of a scheme drawn from the crank geometry: the piston, and the crank
// with its connecting rod laid in front of it.
#pragma once

#include <QImage>
#include <QSize>

namespace vt {

constexpr QSize Scheme_Panel_Size{272, 363};

// The piston of scheme `sch` in section, at its image's size: crown with rings, skirt and
// pin bosses, white inside; clear below the skirt. Null outside 1..4.
QImage Draw_Piston(int sch);

// The crankshaft, its throw and the connecting rod from the piston pin to the crank pin
// at position `pos`, on a clear picture of the whole panel. Null outside 1..4.
QImage Draw_Crank(int sch, int pos);

} // namespace vt
