// Where the clickable markers of the four valve-timing diagrams lie, and where each
// diagram's picture sits in its panel. The window places its markers from this table and
// the diagram drawings put a dot under every marker from the same table, so the two can
// never drift apart; the answer key names markers by number, so the places are fixed.
#pragma once

#include "diagrams.h"

#include <QPoint>
#include <QSize>
#include <QString>

namespace vt {

constexpr QSize Diagram_Picture_Size{468, 410};

// Left and top of marker k (1-based) within its diagram panel; a null point when
// diag or k is out of range.
QPoint Marker_Pos(int diag, int k);

// The control name of marker k: "i2_1_k", "i2_2_k", "i4_1_k", "i4_2_k" (from 49 on
// "I4_2_k"); empty when out of range.
QString Marker_Name(int diag, int k);

// Left and top of the diagram picture within its panel; a null point out of range.
QPoint Diagram_Picture_Pos(int diag);

// The control name of the diagram picture: "Kr_2_1i", "Kr_2_2i", "Kr_4_1i", "Kr_4_2i".
QString Diagram_Picture_Name(int diag);

// The centre of marker k in the coordinates of the diagram picture; a null point out
// of range.
QPointF Marker_Centre(int diag, int k);

// The circle the crank angles of a diagram are measured on: the circle that fits its dots
// best; on the spiral of diagram 4, the outer ring's (the first turn).
struct Diagram_Ring {
    QPointF Centre;
    double Radius = 0;
};

// A zero ring for a number outside 1..4.
Diagram_Ring Ring_Of(int diag);

// The crank angle of marker k in degrees, clockwise from ВМТ (marker 1 is 0): 0..360 on
// diagrams 1 to 3, and on diagram 4 from 360 on for the inner ring, the second turn of the
// 4-stroke cycle. 0 out of range.
double Marker_Angle(int diag, int k);

} // namespace vt
