#include "crank_geometry.h"

#include <cmath>
#include <numbers>

namespace vt {
namespace {

// The strokes are the position tables' travel from the top to the bottom dead centre, and
// the rods as long as the panel leaves room for: the skirt, long enough to cover the ports
// at the top dead centre, must still clear the crankshaft at the bottom one. The ports lie
// where the crown uncovers them at the positions the answer key gives their phases:
// scheme 1 scavenging ports from position 11 to 25; scheme 2 exhaust ports from 6 to 34 and
// scavenging ports from 13 to 27.
constexpr std::array<Crank_Geometry, 4> Geometry{{
    {36, 182, 38.5, 79.5, 145.5, 26, 61, {79, 101}, {{{239, 242}, {}}}},
    {40, 158, 40.0, 88.0, 144.5, 28, 69, {79, 101}, {{{177, 189}, {221, 226}}}},
    {36, 196, 27.0, 77.0, 136.5, 22, 50, {77, 88}, {{{}, {}}}},
    {36, 196, 27.0, 77.0, 136.5, 22, 50, {77, 88}, {{{}, {}}}},
}};

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// How far the piston pin stands below its place at the top dead centre.
double Travel(const Crank_Geometry &g, double degrees)
{
    const double a = Radians(degrees);
    const double side = g.Radius * std::sin(a);
    return g.Radius * (1.0 - std::cos(a)) + g.Rod - std::sqrt(g.Rod * g.Rod - side * side);
}

} // namespace

const Crank_Geometry *Crank_Geometry_Of(int sch)
{
    return sch >= 1 && sch <= 4 ? &Geometry[static_cast<std::size_t>(sch - 1)] : nullptr;
}

double Crank_Angle(int sch, int pos)
{
    const Crank_Geometry *g = Crank_Geometry_Of(sch);
    return g ? pos * 360.0 / g->Steps_Per_Turn : 0.0;
}

QPointF Crank_Centre(int sch)
{
    const Crank_Geometry *g = Crank_Geometry_Of(sch);
    if (!g)
        return {};
    return {g->Axis_X, g->Tdc_Top + g->Pin_Offset + g->Rod + g->Radius};
}

QPointF Crank_Pin(int sch, int pos)
{
    const Crank_Geometry *g = Crank_Geometry_Of(sch);
    if (!g)
        return {};
    // Clockwise, as the diagrams count their angles.
    const double a = Radians(Crank_Angle(sch, pos));
    const QPointF c = Crank_Centre(sch);
    return {c.x() + g->Radius * std::sin(a), c.y() - g->Radius * std::cos(a)};
}

int Piston_Top(int sch, int pos)
{
    const Crank_Geometry *g = Crank_Geometry_Of(sch);
    if (!g)
        return 0;
    return g->Tdc_Top + static_cast<int>(std::lround(Travel(*g, Crank_Angle(sch, pos))));
}

QPointF Piston_Pin(int sch, int pos)
{
    const Crank_Geometry *g = Crank_Geometry_Of(sch);
    if (!g)
        return {};
    return {g->Axis_X, static_cast<double>(Piston_Top(sch, pos) + g->Pin_Offset)};
}

} // namespace vt
