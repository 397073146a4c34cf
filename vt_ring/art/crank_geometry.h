// The crank mechanism of the four schemes as a slider-crank: one table of dimensions per
// scheme, and from it the crank angle of every position, where the crank pin and the
// piston pin stand and the top of the piston. The window moves the piston image and the
// crank drawing by these numbers; the head pictures and sprays keep to the position
// tables of the crank model.
#pragma once

#include <QPointF>
#include <QSize>

#include <array>

namespace vt {

// A ring of ports in the cylinder wall, from its upper to its lower edge (panel rows).
struct Port_Ring {
    int Top = 0, Bottom = 0;
};

// Dimensions in pixels of the scheme panel.
struct Crank_Geometry {
    int Steps_Per_Turn; // positions in one turn of the crankshaft
    int Tdc_Top; // top of the piston at the top dead centre
    double Radius; // crank throw: half the stroke
    double Rod; // connecting rod, pin centre to pin centre
    double Axis_X; // cylinder axis
    int Pin_Offset; // piston pin centre below the piston's top
    int Skirt; // piston length from the crown to the skirt's lower edge
    QSize Piston_Size; // of the piston image
    std::array<Port_Ring, 2> Ports; // upper ring first; Top == 0: none
};

// nullptr for a scheme outside 1..4.
const Crank_Geometry *Crank_Geometry_Of(int sch);

// Degrees turned from the top dead centre: 0..360 on the 2-stroke schemes, 0..720 over
// the two turns of the 4-stroke cycle. The angle a position stands at is the one the
// scheme's diagram gives the phase the scheme pictures there, so the angle a student reads
// on the scheme is the one he finds on the diagram. 0 outside the scheme.
double Crank_Angle(int sch, int pos);

// The diagram a scheme's angles are read off: 2, 1, 4, 4 for schemes 1..4; 0 otherwise.
int Crank_Diagram(int sch);

// The crankshaft axis.
QPointF Crank_Centre(int sch);
QPointF Crank_Pin(int sch, int pos);

// The piston's top row: the slider-crank position rounded to the pixel row, as the
// image is placed.
int Piston_Top(int sch, int pos);

// The piston pin of the piston image as placed at Piston_Top.
QPointF Piston_Pin(int sch, int pos);

} // namespace vt
