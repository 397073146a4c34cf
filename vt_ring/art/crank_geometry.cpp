#include "crank_geometry.h"

#include "marker_geometry.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <numbers>

namespace vt {
namespace {

// The strokes are the position tables' travel from the top to the bottom dead centre, and
// the rods as long as the panel leaves room for: the skirt must clear the crankshaft at the
// bottom dead centre. The ports lie where the crown uncovers them at the positions the answer
// key gives their phases, at the angles the diagrams give them (Crank_Angle): scheme 1
// scavenging ports from position 11 to 25; scheme 2 exhaust ports from 6 to 34 and
// scavenging ports from 13 to 27. The diagrams open them late, 23 to 56 degrees before the
// bottom dead centre, so they are low and short, and at the top dead centre the skirt no
// longer reaches down to them.
constexpr std::array<Crank_Geometry, 4> Geometry{{
    {36, 182, 38.5, 79.5, 145.5, 26, 61, {79, 101}, {{{256, 259}, {}}}},
    {40, 158, 40.0, 88.0, 144.5, 28, 69, {79, 101}, {{{219, 228}, {235, 240}}}},
    {36, 196, 27.0, 77.0, 136.5, 22, 50, {77, 88}, {{{}, {}}}},
    {36, 196, 27.0, 77.0, 136.5, 22, 50, {77, 88}, {{{}, {}}}},
}};

// The crank angle of a scheme's position is read off its diagram: the positions where the
// pictures change (a valve or port opens or closes, the spray starts) stand at the angle of
// that phase's marker, the dead centres at 0, 180, 360 and 540 degrees, and the positions
// between turn by even steps. The tables were laid out by the pictures, not by a fixed
// step: scheme 2 uncovers its exhaust ports at position 6, which its diagram puts at about
// 124 degrees, where 9 degrees a position would give 54.
struct Anchor {
    uint8_t Pos;
    uint8_t Marker; // the marker of the scheme's diagram at Pos; 0: a dead centre
    double Degrees = 0; // a dead centre's angle
};

constexpr Anchor event(uint8_t pos, uint8_t marker) { return {pos, marker}; }
constexpr Anchor dead(uint8_t pos, double degrees) { return {pos, 0, degrees}; }

struct Scheme_Angles {
    int Diagram; // the diagram the answer key pairs with the scheme
    std::span<const Anchor> Anchors; // ascending; the last one ends the cycle
};

// clang-format off
// Scheme 1, diagram 2: exhaust valves open 8..21, scavenging ports open 11..25, spray from 33.
constexpr std::array<Anchor, 8> Anchors_1{{
    dead(0, 0), event(8, 12), event(11, 15), dead(18, 180), event(21, 18), event(25, 19), event(33, 31),
    dead(36, 360),
}};
// Scheme 2, diagram 1: exhaust ports open 6..34, scavenging ports open 13..27, spray from 38.
constexpr std::array<Anchor, 8> Anchors_2{{
    dead(0, 0), event(6, 12), event(13, 15), dead(20, 180), event(27, 19), event(34, 22), event(38, 31),
    dead(40, 360),
}};
// Schemes 3 and 4, diagram 4: exhaust valve open 16..39, intake valve open 34..57, spray from 69.
constexpr std::array<Anchor, 10> Anchors_4_Stroke{{
    dead(0, 0), event(16, 14), dead(18, 180), event(34, 27), dead(36, 360), event(39, 40), dead(54, 540),
    event(57, 57), event(69, 64), dead(72, 720),
}};
// clang-format on

constexpr std::array<Scheme_Angles, 4> Angles{{
    {2, Anchors_1},
    {1, Anchors_2},
    {4, Anchors_4_Stroke},
    {4, Anchors_4_Stroke},
}};

double Anchor_Degrees(const Scheme_Angles &s, const Anchor &a)
{
    return a.Marker == 0 ? a.Degrees : Marker_Angle(s.Diagram, a.Marker);
}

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
    if (sch < 1 || sch > 4 || pos < 0)
        return 0.0;
    const Scheme_Angles &s = Angles[static_cast<std::size_t>(sch - 1)];
    const auto after = std::find_if(s.Anchors.begin(), s.Anchors.end(), [pos](const Anchor &a) { return a.Pos > pos; });
    if (after == s.Anchors.begin() || after == s.Anchors.end())
        return Anchor_Degrees(s, s.Anchors.back());
    const Anchor &from = *(after - 1);
    const double a = Anchor_Degrees(s, from);
    const double b = Anchor_Degrees(s, *after);
    return a + (b - a) * (pos - from.Pos) / (after->Pos - from.Pos);
}

int Crank_Diagram(int sch) { return sch >= 1 && sch <= 4 ? Angles[static_cast<std::size_t>(sch - 1)].Diagram : 0; }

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
