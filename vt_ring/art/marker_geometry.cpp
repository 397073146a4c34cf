/*
 * Holds a table of marker top-left places for each diagram and derives everything else from it:
 * control names, picture offsets, marker centres, a fitted ring and crank angles. Marker_Centre
 * shifts Marker_Pos by half a marker and by the picture's offset in its panel. Ring_Of fits a
 * circle to those centres, and Marker_Angle measures each centre clockwise from the top of that
 * circle. Diagram 2 reuses diagram 1's table, and the static asserts tie each table's length to
 * Marker_Count, so an added or dropped place stops the build.
 */
#include "marker_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace vt {

namespace {

// Side of a marker in pixels, taken as square: Marker_Centre adds half of it (3) to both left and
// top.
constexpr int Marker_Size = 6;

struct Place {
    int left;
    int top;
};

// Diagram 2 uses the places of diagram 1 moved 3 pixels left and up.
constexpr std::array<Place, 32> Places_1{{
    {231, 45},  {263, 49},  {293, 58},  {321, 73},  {343, 92},  {363, 115}, {378, 141}, {388, 176},
    {390, 205}, {388, 236}, {378, 270}, {363, 296}, {343, 319}, {319, 339}, {292, 353}, {263, 362},
    {231, 365}, {198, 362}, {169, 352}, {140, 338}, {118, 319}, {98, 296},  {84, 270},  {73, 234},
    {71, 205},  {73, 176},  {84, 142},  {98, 115},  {119, 91},  {141, 72},  {167, 59},  {197, 49},
}};

// One place per marker, in marker order, running clockwise from the top of the ring on screen.
constexpr std::array<Place, 34> Places_3{{
    {228, 46},  {261, 49},  {291, 59},  {318, 73},  {340, 92},  {360, 115}, {375, 143}, {380, 153}, {386, 177},
    {389, 206}, {386, 237}, {376, 270}, {361, 297}, {341, 320}, {327, 333}, {290, 354}, {261, 363}, {228, 366},
    {196, 363}, {167, 353}, {138, 339}, {116, 320}, {96, 297},  {82, 270},  {71, 236},  {69, 206},  {72, 176},
    {76, 159},  {82, 143},  {97, 116},  {117, 92},  {138, 74},  {175, 56},  {196, 49},
}};

// Entries 1..33 run once round the outer ring; from entry 34 the places start again near the top,
// inside it, for the second turn.
constexpr std::array<Place, 65> Places_4{{
    {225, 46},  {258, 48},  {288, 58},  {315, 72},  {337, 91},  {357, 114}, {377, 152}, {383, 176}, {386, 205},
    {383, 236}, {373, 269}, {358, 296}, {338, 319}, {324, 332}, {287, 353}, {258, 362}, {225, 365}, {193, 362},
    {164, 352}, {135, 338}, {113, 319}, {93, 296},  {79, 269},  {68, 235},  {66, 205},  {69, 175},  {73, 158},
    {79, 142},  {94, 115},  {114, 91},  {135, 73},  {172, 55},  {193, 48},  {225, 57},  {255, 59},  {284, 66},
    {309, 80},  {330, 98},  {349, 120}, {367, 156}, {373, 179}, {374, 205}, {373, 234}, {361, 266}, {348, 290},
    {329, 311}, {307, 329}, {282, 341}, {253, 350}, {225, 352}, {199, 350}, {169, 341}, {145, 328}, {123, 311},
    {104, 290}, {92, 266},  {80, 234},  {78, 205},  {79, 178},  {86, 155},  {102, 121}, {122, 98},  {142, 81},
    {175, 64},  {196, 58},
}};

// Diagrams 1 and 2 share Places_1, so both counts must equal its length.
static_assert(Places_1.size() == size_t(Marker_Count(1)) && Places_1.size() == size_t(Marker_Count(2)));
static_assert(Places_3.size() == size_t(Marker_Count(3)));
static_assert(Places_4.size() == size_t(Marker_Count(4)));

// The markers of the spiral's outer ring, the first turn.
constexpr int Outer_Ring_Last = 33;

// The circle that fits a set of points best (least squares, algebraic form).
Diagram_Ring Fit_Circle(const std::vector<QPointF> &points)
{
    // Sums for the least-squares normal equations, where z is each point's squared distance from
    // the origin.
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sxz = 0, syz = 0, sz = 0;
    const double n = static_cast<double>(points.size());
    for (const QPointF &p : points) {
        const double z = p.x() * p.x() + p.y() * p.y();
        sx += p.x();
        sy += p.y();
        sxx += p.x() * p.x();
        syy += p.y() * p.y();
        sxy += p.x() * p.y();
        sxz += p.x() * z;
        syz += p.y() * z;
        sz += z;
    }
    // Solve for x^2 + y^2 + D x + E y + F = 0 by the normal equations (Cramer's rule).
    const double a11 = sxx, a12 = sxy, a13 = sx, b1 = -sxz;
    const double a21 = sxy, a22 = syy, a23 = sy, b2 = -syz;
    const double a31 = sx, a32 = sy, a33 = n, b3 = -sz;
    // Determinant of the 3x3 normal matrix; d, e and f are its three Cramer quotients. For the
    // points (0,1), (1,0), (0,-1), (-1,0) the system reduces to 2D=0, 2E=0, 4F=-4.
    const double det = a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
    const double d = (b1 * (a22 * a33 - a23 * a32) - a12 * (b2 * a33 - a23 * b3) + a13 * (b2 * a32 - a22 * b3)) / det;
    const double e = (a11 * (b2 * a33 - a23 * b3) - b1 * (a21 * a33 - a23 * a31) + a13 * (a21 * b3 - b2 * a31)) / det;
    const double f = (a11 * (a22 * b3 - b2 * a32) - a12 * (a21 * b3 - b2 * a31) + b1 * (a21 * a32 - a22 * a31)) / det;
    // Completing the square gives centre (-D/2, -E/2) and radius sqrt(cx²+cy²-F). In the example
    // above that is centre (0,0) and radius sqrt(0-(-1)) = 1.
    const QPointF centre(-d / 2, -e / 2);
    return {centre, std::sqrt(centre.x() * centre.x() + centre.y() * centre.y() - f)};
}

} // namespace

QPoint Marker_Pos(int diag, int k)
{
    // Marker_Count is 0 for a diagram outside 1..4, so this test also rejects a bad diag. That is
    // why the default branch below can stand for diagram 4.
    if (k < 1 || k > Marker_Count(diag))
        return {};
    const auto i = static_cast<std::size_t>(k - 1);
    switch (diag) {
    case 1: return {Places_1[i].left, Places_1[i].top};
    case 2: return {Places_1[i].left - 3, Places_1[i].top - 3};
    case 3: return {Places_3[i].left, Places_3[i].top};
    default: return {Places_4[i].left, Places_4[i].top};
    }
}

QString Marker_Name(int diag, int k)
{
    if (k < 1 || k > Marker_Count(diag))
        return {};
    // diag is already known to be 1..4 here, so diag-1 indexes the table safely.
    static constexpr std::array<const char *, Diagram_Count> Prefixes{"i2_1_", "i2_2_", "i4_1_", "i4_2_"};
    QString name = QString::fromLatin1(Prefixes[static_cast<std::size_t>(diag - 1)]) + QString::number(k);
    // The markers of diagram 4 from 49 on were named with a capital letter.
    if (diag == 4 && k >= 49)
        name[0] = QLatin1Char('I');
    return name;
}

QPoint Diagram_Picture_Pos(int diag)
{
    switch (diag) {
    case 1:
    case 4: return {3, 3};
    case 2:
    case 3: return {3, 4};
    default: return {};
    }
}

QString Diagram_Picture_Name(int diag)
{
    switch (diag) {
    case 1: return QStringLiteral("Kr_2_1i");
    case 2: return QStringLiteral("Kr_2_2i");
    case 3: return QStringLiteral("Kr_4_1i");
    case 4: return QStringLiteral("Kr_4_2i");
    default: return {};
    }
}

QPointF Marker_Centre(int diag, int k)
{
    if (k < 1 || k > Marker_Count(diag))
        return {};
    // Diagram 2, marker 1: (228,42)+(3,3)-(3,4) = (228,41).
    const QPoint centre = Marker_Pos(diag, k) + QPoint(Marker_Size / 2, Marker_Size / 2) - Diagram_Picture_Pos(diag);
    return QPointF(centre);
}

Diagram_Ring Ring_Of(int diag)
{
    if (diag < 1 || diag > Diagram_Count)
        return {};
    std::vector<QPointF> dots;
    // On diagram 4 only the outer ring's markers are fitted, so the inner ring's places cannot
    // pull the circle inward.
    const int last = diag == 4 ? Outer_Ring_Last : Marker_Count(diag);
    for (int k = 1; k <= last; ++k)
        dots.push_back(Marker_Centre(diag, k));
    return Fit_Circle(dots);
}

double Marker_Angle(int diag, int k)
{
    if (k < 1 || k > Marker_Count(diag))
        return 0;
    const QPointF c = Ring_Of(diag).Centre;
    const QPointF p = Marker_Centre(diag, k);
    // With screen y growing downward, atan2(dx, -dy) is 0 straight up and grows clockwise. A dot
    // right of the centre gives 90; one to the left gives -90, which becomes 270 below.
    double a = std::atan2(p.x() - c.x(), c.y() - p.y()) * 180.0 / std::numbers::pi;
    // The first marker of a turn stands on ВМТ; a dot a hair left of the axis is still 0,
    // not a whole turn.
    const bool turn_starts = k == 1 || (diag == 4 && k == Outer_Ring_Last + 1);
    // A turn's first marker is clamped to 0 when it lies slightly left of the axis; any other
    // negative angle is wrapped into 0..360.
    if (turn_starts || a >= 0)
        a = std::max(a, 0.0);
    else
        a += 360.0;
    // Markers 34..65 of diagram 4 belong to the second crankshaft turn, so 360 is added to their
    // angle.
    return diag == 4 && k > Outer_Ring_Last ? a + 360.0 : a;
}

} // namespace vt
