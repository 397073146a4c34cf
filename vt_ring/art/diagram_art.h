// The four circular valve-timing diagrams, drawn from the marker geometry so that a dot
// lies under every marker and each phase line ends on the marker the answer key names.
#pragma once

#include <QImage>

namespace vt {

// Diagram `diag` (1..4) as a black line drawing on white, Diagram_Picture_Size large;
// a null image for any other number.
QImage Draw_Diagram(int diag);

} // namespace vt
