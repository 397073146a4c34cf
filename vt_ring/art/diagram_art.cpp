#include "diagram_art.h"

#include "marker_geometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vt {

namespace {

constexpr double Dot_Radius = 3.0;
constexpr double Axis_Overhang = 16.0;
constexpr double Arrow_Length = 7.0;
constexpr double Arrow_Half_Width = 2.5;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Angles run clockwise from the top of the diagram (ВМТ), as a crank angle does.
QPointF Polar(QPointF centre, double radius, double degrees)
{
    const double a = Radians(degrees);
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

double Angle_Of(QPointF centre, QPointF p)
{
    const double a = std::atan2(p.x() - centre.x(), centre.y() - p.y()) * 180.0 / std::numbers::pi;
    return a < 0 ? a + 360.0 : a;
}

double Distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

std::vector<QPointF> Centres(int diag, int first, int last)
{
    std::vector<QPointF> points;
    for (int k = first; k <= last; ++k)
        points.push_back(Marker_Centre(diag, k));
    return points;
}

// A ring through the given dots, in order, as a smooth curve: between two neighbouring
// dots the radius changes evenly with the angle, so the line passes through the centre
// of every dot although the dots stray a pixel or two from a perfect circle. The angle
// only grows along the list (a spiral goes round more than once).
QPainterPath Ring_Path(QPointF centre, const std::vector<QPointF> &dots, bool closed)
{
    std::vector<QPointF> polar; // (angle, radius), angle unwrapped
    for (const QPointF &p : dots) {
        double a = Angle_Of(centre, p);
        while (!polar.empty() && a < polar.back().x())
            a += 360.0;
        polar.emplace_back(a, Distance(centre, p));
    }
    if (closed) {
        QPointF first = polar.front();
        while (first.x() <= polar.back().x())
            first.rx() += 360.0;
        polar.push_back(first);
    }
    QPainterPath path;
    path.moveTo(Polar(centre, polar.front().y(), polar.front().x()));
    for (std::size_t i = 1; i < polar.size(); ++i) {
        const QPointF from = polar[i - 1];
        const QPointF to = polar[i];
        const int steps = std::max(1, static_cast<int>(std::ceil(to.x() - from.x())));
        for (int s = 1; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            path.lineTo(Polar(centre, from.y() + (to.y() - from.y()) * t, from.x() + (to.x() - from.x()) * t));
        }
    }
    return path;
}

QFont Label_Font(double pixels, bool bold = false)
{
    QFont font;
    // Qt's font cache outlives the module: family names are copied, never module constants.
    font.setFamilies({QString::fromLatin1("Liberation Sans"), QString::fromLatin1("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(pixels));
    font.setBold(bold);
    return font;
}

// A text centred on a point.
void Draw_Centred(QPainter &p, QPointF at, const QString &text, const QFont &font)
{
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double w = fm.horizontalAdvance(text);
    p.drawText(QPointF(at.x() - w / 2, at.y() + (fm.ascent() - fm.descent()) / 2), text);
}

// "φ" with its index written smaller and lowered, centred on a point; answers the box
// the label takes.
QRectF Draw_Phi(QPainter &p, QPointF at, const QString &index)
{
    const QFont big = Label_Font(15);
    const QFont small = Label_Font(11);
    const QFontMetricsF fb(big);
    const QFontMetricsF fs(small);
    const QString phi = QStringLiteral("φ");
    const double w = fb.horizontalAdvance(phi) + fs.horizontalAdvance(index);
    const double left = at.x() - w / 2;
    const double base = at.y() + (fb.ascent() - fb.descent()) / 2;
    constexpr double lowered = 4;
    p.setFont(big);
    p.drawText(QPointF(left, base), phi);
    p.setFont(small);
    p.drawText(QPointF(left + fb.horizontalAdvance(phi), base + lowered), index);
    return {left, base - fb.ascent(), w, fb.ascent() + lowered + fs.descent()};
}

void Draw_Arrow_Head(QPainter &p, QPointF tip, QPointF direction)
{
    const double len = std::hypot(direction.x(), direction.y());
    const QPointF u(direction.x() / len, direction.y() / len);
    const QPointF n(-u.y(), u.x());
    const QPointF back = tip - u * Arrow_Length;
    const QPolygonF head{tip, back + n * Arrow_Half_Width, back - n * Arrow_Half_Width};
    p.save();
    p.setBrush(Qt::black);
    p.drawPolygon(head);
    p.restore();
}

// An angle marked by an arc between two directions, with an arrow head at each end.
void Draw_Angle_Arc(QPainter &p, QPointF centre, double radius, double from, double to)
{
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    QPainterPath arc;
    const int steps = std::max(2, static_cast<int>(std::ceil(hi - lo)) * 2);
    arc.moveTo(Polar(centre, radius, lo));
    for (int s = 1; s <= steps; ++s)
        arc.lineTo(Polar(centre, radius, lo + (hi - lo) * s / steps));
    p.drawPath(arc);
    // The tangent of a clockwise angle: turning the radius a quarter turn.
    const auto tangent = [](double degrees) {
        const double a = Radians(degrees);
        return QPointF(std::cos(a), std::sin(a));
    };
    Draw_Arrow_Head(p, Polar(centre, radius, hi), tangent(hi));
    Draw_Arrow_Head(p, Polar(centre, radius, lo), -tangent(lo));
}

// One marked timing angle: the line from the centre to marker `marker`, the arc from the
// axis (the top at 0 or 360 degrees, the bottom at 180) and the label. The label sits at
// `label_angle` degrees from the axis towards the line, `label_radius` from the centre,
// where it clears the other lines and labels; an angle too narrow to hold its label has
// it outside, tied to the arc by a thin leader.
struct Phase {
    int marker;
    double axis;
    double arc_radius;
    const char *index; // the index of φ
    double label_angle;
    double label_radius;
    bool leader = false;
};

void Draw_Phase(QPainter &p, int diag, QPointF centre, const Phase &phase)
{
    const QPointF end = Marker_Centre(diag, phase.marker);
    p.drawLine(centre, end);
    double angle = Angle_Of(centre, end);
    if (phase.axis >= 360.0 && angle < 180.0)
        angle += 360.0;
    Draw_Angle_Arc(p, centre, phase.arc_radius, phase.axis, angle);
    const double towards = angle > phase.axis ? 1.0 : -1.0;
    const QRectF label = Draw_Phi(p, Polar(centre, phase.label_radius, phase.axis + towards * phase.label_angle),
                                  QString::fromUtf8(phase.index));
    if (phase.leader) {
        const QPointF from = Polar(centre, phase.arc_radius, (phase.axis + angle) / 2);
        const QPointF to(std::clamp(from.x(), label.left(), label.right()),
                         std::clamp(from.y(), label.top(), label.bottom()));
        p.save();
        p.setPen(QPen(Qt::black, 0.7));
        p.drawLine(from, to);
        p.restore();
    }
}

void Draw_Axes(QPainter &p, QPointF centre, double top_radius, double bottom_radius, double side_radius)
{
    p.drawLine(Polar(centre, top_radius + Axis_Overhang, 0), Polar(centre, bottom_radius + Axis_Overhang, 180));
    p.drawLine(Polar(centre, side_radius + Axis_Overhang, 270), Polar(centre, side_radius + Axis_Overhang, 90));
    const QFont font = Label_Font(14, true);
    Draw_Centred(p, Polar(centre, top_radius + Axis_Overhang + 10, 0), QStringLiteral("ВМТ"), font);
    Draw_Centred(p, Polar(centre, bottom_radius + Axis_Overhang + 10, 180), QStringLiteral("НМТ"), font);
}

// The ring is a path of many short segments; a one-pixel pen takes the painter's fast line
// path for it, several times quicker than a wider pen, and the ring looks the same.
void Draw_Ring(QPainter &p, const QPainterPath &ring)
{
    p.save();
    p.setPen(QPen(Qt::black, 1.0));
    p.drawPath(ring);
    p.restore();
}

// The direction the crankshaft turns: an arc outside the ring, clockwise from just right
// of ВМТ, with an arrow head at its end and ω beside it.
void Draw_Rotation(QPainter &p, QPointF centre, double radius)
{
    constexpr double from = 22.0;
    constexpr double to = 46.0;
    const double r = radius + 22.0;
    QPainterPath arc;
    arc.moveTo(Polar(centre, r, from));
    for (double a = from + 1.0; a <= to; a += 1.0)
        arc.lineTo(Polar(centre, r, a));
    p.drawPath(arc);
    const double end = Radians(to);
    Draw_Arrow_Head(p, Polar(centre, r, to + 2.5), QPointF(std::cos(end), std::sin(end)));
    Draw_Centred(p, Polar(centre, r + 12.0, (from + to) / 2), QStringLiteral("ω"), Label_Font(15));
}

void Draw_Dots(QPainter &p, int diag)
{
    p.save();
    p.setBrush(Qt::black);
    for (int k = 1; k <= Marker_Count(diag); ++k)
        p.drawEllipse(Marker_Centre(diag, k), Dot_Radius, Dot_Radius);
    p.restore();
}

// Diagrams 1 to 3: one turn of the crank on one circle.
void Draw_One_Ring(QPainter &p, int diag, const std::vector<Phase> &phases)
{
    const std::vector<QPointF> dots = Centres(diag, 1, Marker_Count(diag));
    const Diagram_Ring circle = Ring_Of(diag);
    Draw_Ring(p, Ring_Path(circle.Centre, dots, true));
    Draw_Axes(p, circle.Centre, Distance(circle.Centre, dots.front()), circle.Radius, circle.Radius);
    for (const Phase &phase : phases)
        Draw_Phase(p, diag, circle.Centre, phase);
    Draw_Rotation(p, circle.Centre, circle.Radius);
    Draw_Dots(p, diag);
}

// Diagram 4: the two turns of a 4-stroke cycle as one spiral; the outer ring is the first
// turn, the inner ring the second, and just left of the top each crosses into the other.
void Draw_Spiral(QPainter &p, const std::vector<Phase> &phases)
{
    constexpr int diag = 4;
    const Diagram_Ring outer = Ring_Of(diag);
    Draw_Ring(p, Ring_Path(outer.Centre, Centres(diag, 1, Marker_Count(diag)), true));
    Draw_Axes(p, outer.Centre, Distance(outer.Centre, Marker_Centre(diag, 1)), outer.Radius, outer.Radius);
    for (const Phase &phase : phases)
        Draw_Phase(p, diag, outer.Centre, phase);
    Draw_Rotation(p, outer.Centre, outer.Radius);
    Draw_Dots(p, diag);
}

} // namespace

QImage Draw_Diagram(int diag)
{
    if (diag < 1 || diag > Diagram_Count)
        return {};
    QImage image(Diagram_Picture_Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::NoBrush);

    switch (diag) {
    case 1:
        Draw_One_Ring(p, diag,
                      {{31, 360, 120, "опт", 11, 137},
                       {12, 180, 72, "вып.оп", 39, 97},
                       {22, 180, 72, "вып.зап", 39, 97},
                       {15, 180, 120, "вп.оп", 11, 138},
                       {19, 180, 120, "вп.зап", 11, 138}});
        break;
    case 2:
        Draw_One_Ring(p, diag,
                      {{31, 360, 120, "опт", 11, 137},
                       {12, 180, 72, "вып.оп", 39, 97},
                       {15, 180, 120, "вп.оп", 11, 138},
                       {18, 180, 142, "вып.зап", 17, 184, true},
                       {19, 180, 95, "вп.зап", 43, 86}});
        break;
    case 3:
        Draw_One_Ring(p, diag,
                      {{33, 360, 130, "опт", 33, 140},
                       {28, 360, 70, "вп.оп", 55, 92},
                       {8, 0, 84, "вып.зап", 38, 64},
                       {25, 180, 94, "вп.зап", 42, 74},
                       {15, 180, 110, "вып.оп", 20, 90}});
        break;
    default:
        Draw_Spiral(p,
                    {{14, 180, 110, "вып.оп", 20, 90},
                     {27, 360, 70, "вп.оп", 55, 92},
                     {40, 0, 84, "вып.зап", 38, 64},
                     {57, 180, 94, "вп.зап", 42, 74},
                     {64, 360, 120, "опт", 33, 128}});
        break;
    }
    return image;
}

} // namespace vt
