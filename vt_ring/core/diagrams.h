// The four valve-timing diagrams as the rules know them: how many there are and how many
// markers each has. Where the markers lie is drawing's business (marker_geometry.h), whose
// tables are checked against these counts when they are compiled.
#pragma once

#include <array>

namespace vt {

constexpr int Diagram_Count = 4;

// Markers of diagram `diag` (1..4): 32, 32, 34, 65; 0 for any other number.
constexpr int Marker_Count(int diag)
{
    constexpr std::array<int, Diagram_Count> counts{32, 32, 34, 65};
    return diag >= 1 && diag <= Diagram_Count ? counts[static_cast<std::size_t>(diag - 1)] : 0;
}

} // namespace vt
