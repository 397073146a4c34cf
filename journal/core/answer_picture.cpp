/*
 * Draws one stored answer as a single image of panels side by side. Layout_Of decides which panels
 * the answer needs and where they sit, left to right below a caption strip. Answer_Picture then
 * walks the same layout to paint the captions, the module's diagram and scheme pictures, and the
 * marks over them, with a legend strip underneath. Before painting a panel's marks it translates
 * the painter to that panel's corner, so the marker and crank helpers work in the module's own
 * panel coordinates. Expected marks come from Expected_For and the student's marks from the answer
 * itself.
 */
#include "answer_picture.h"

#include "judge.h"

#include "crank_art.h"
#include "crank_geometry.h"
#include "crank_model.h"
#include "diagram_art.h"
#include "marker_geometry.h"
#include "question_bank.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace jr {
namespace {

// The panels start Caption_Height down from the top, and the legend takes the last Legend_Height
// of the image.
constexpr int Caption_Height = 48;
constexpr int Legend_Height = 30;
constexpr int Gap = 12; // between panels
// The ring is wider than the dot, so a student's dot inside an expected ring stays visible.
constexpr double Dot_Radius = 4.5;
constexpr double Ring_Radius = 7.5;
constexpr double Diamond_Radius = 8.0;
constexpr double Arc_Width = 6.0;

// Selects the mark style in Draw_Points: filled dots for the student, hollow thicker rings for the
// key.
enum class Layer { Student, Expected };

// The first installed family in the list is used. The size is in pixels, the same unit as the
// module's pictures.
QFont Text_Font(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Draws a mark at each marker k, from 1 to the diagram's marker count, whose flag is set; index 0
// of the flags is never read.
void Draw_Points(QPainter &p, int diag, const std::array<uint8_t, 66> &flags, Layer layer)
{
    const bool ring = layer == Layer::Expected;
    p.setPen(ring ? QPen(Expected_Colour, 2.5) : QPen(Student_Colour, 1));
    p.setBrush(ring ? QBrush(Qt::NoBrush) : QBrush(Student_Colour));
    const double r = ring ? Ring_Radius : Dot_Radius;
    for (int k = 1; k <= vt::Marker_Count(diag); ++k)
        if (flags[size_t(k)])
            p.drawEllipse(vt::Marker_Centre(diag, k), r, r);
}

void Draw_Diamond(QPainter &p, QPointF at)
{
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Question_Colour);
    const double r = Diamond_Radius;
    p.drawPolygon(QPolygonF{at + QPointF(0, -r), at + QPointF(r, 0), at + QPointF(0, r), at + QPointF(-r, 0)});
}

void Draw_Caption(QPainter &p, QPoint at, int width, const QString &caption)
{
    p.setPen(Qt::black);
    p.setFont(Text_Font(13));
    p.drawText(QRect(at.x(), at.y(), width, Caption_Height), Qt::AlignCenter | Qt::TextWordWrap, caption);
}

// Turns an angle measured from straight up, clockwise on screen, into a point. For example, radius
// 10 at 90° lands 10 to the right of the centre, and at 180° lands 10 below it.
QPointF Polar(QPointF centre, double radius, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

// The crank angle rounded to whole degrees, for captions.
QString Degrees_Text(int sch, int pos) { return QString::number(std::lround(vt::Crank_Angle(sch, pos))); }

// The allowed positions as runs of neighbours: "58–68 (φ = 626…693°)".
QString Allowed_Text(int sch, const std::vector<int> &positions)
{
    QStringList parts;
    // Each pass extends j while the next position is one more than the current one. So {3,4,5,9}
    // gives the runs 3–5 and 9, and the single one is written without a range.
    for (size_t i = 0; i < positions.size();) {
        size_t j = i;
        while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1)
            ++j;
        const int a = positions[i], b = positions[j];
        parts << (a == b ? QStringLiteral("%1 (φ = %2°)").arg(a).arg(Degrees_Text(sch, a))
                         : QStringLiteral("%1–%2 (φ = %3…%4°)")
                               .arg(a)
                               .arg(b)
                               .arg(Degrees_Text(sch, a), Degrees_Text(sch, b)));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// The cylinder the piston runs in, the path of the crank pin and the piston and crank at pos,
// as the module shows them; the scheme's pipes and receivers are left out.
void Draw_Mechanism(QPainter &p, int sch, int pos)
{
    const vt::Crank_Geometry *g = vt::Crank_Geometry_Of(sch);
    const QPointF centre = vt::Crank_Centre(sch);
    const double half = g->Piston_Size.width() / 2.0;
    // The cylinder walls reach down to where the piston top stands half a turn on, plus the skirt.
    const double bottom = vt::Piston_Top(sch, g->Steps_Per_Turn / 2) + g->Skirt;
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(0xd4, 0xd4, 0xd4));
    // The head is a grey block 30 high sitting on Tdc_Top, 12 wider than the bore on each side.
    p.drawRect(QRectF(g->Axis_X - half - 12, g->Tdc_Top - 30, 2 * half + 24, 30));
    p.setBrush(Qt::NoBrush);
    for (const double x : {g->Axis_X - half - 1, g->Axis_X + half + 1})
        p.drawLine(QPointF(x, g->Tdc_Top), QPointF(x, bottom));
    p.setPen(QPen(Qt::black, 0.8, Qt::DashDotLine));
    p.drawEllipse(centre, g->Radius, g->Radius);
    // A position the model rejects still gets the cylinder and the pin's dashed circle, but no
    // piston or crank.
    const std::optional<vt::Crank_View> view = vt::Crank_Model(uint8_t(sch), uint8_t(pos));
    if (!view)
        return;
    p.drawImage(QPointF(g->Axis_X - half, vt::Piston_Top(sch, pos)), vt::Draw_Piston(sch));
    p.drawImage(QPointF(0, 0), vt::Draw_Crank(sch, pos));
}

// The allowed positions as arcs just outside the crank pin's circle, a tick at each.
void Draw_Allowed(QPainter &p, int sch, const std::vector<int> &positions)
{
    const vt::Crank_Geometry *g = vt::Crank_Geometry_Of(sch);
    const QPointF centre = vt::Crank_Centre(sch);
    const double r = g->Radius + Allowed_Arc_Gap;
    p.setBrush(Qt::NoBrush);
    for (size_t i = 0; i < positions.size();) {
        size_t j = i;
        while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1)
            ++j;
        const double from = vt::Crank_Angle(sch, positions[i]);
        const double to = vt::Crank_Angle(sch, positions[j]);
        QPainterPath arc;
        // About one segment per degree of the run, and never fewer than 2.
        const int steps = std::max(2, int(std::ceil(to - from)));
        // The arc runs 1.5° past each end of the run, so a single allowed position still shows as
        // a 3° stroke rather than nothing.
        arc.moveTo(Polar(centre, r, from - 1.5));
        for (int s = 0; s <= steps; ++s)
            arc.lineTo(Polar(centre, r, from - 1.5 + (to - from + 3.0) * s / steps));
        p.setPen(QPen(Expected_Colour, Arc_Width, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(arc);
        i = j + 1;
    }
    // The ticks are painted after all the arcs, so they lie on top; each spans the arc's width at
    // one allowed position.
    p.setPen(QPen(Qt::white, 1.0));
    for (const int pos : positions) {
        const double a = vt::Crank_Angle(sch, pos);
        p.drawLine(Polar(centre, r - Arc_Width / 2, a), Polar(centre, r + Arc_Width / 2, a));
    }
}

// The student's crank pin: a dot on the pin and a pointer across the allowed arc.
void Draw_Student_Crank(QPainter &p, int sch, int pos)
{
    const vt::Crank_Geometry *g = vt::Crank_Geometry_Of(sch);
    const QPointF centre = vt::Crank_Centre(sch);
    const double a = vt::Crank_Angle(sch, pos);
    p.setPen(QPen(Student_Colour, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The pointer starts just outside the pin circle and ends 8 beyond the arc's radius. It
    // therefore crosses the arc and shows whether the student's angle falls on it.
    p.drawLine(Polar(centre, g->Radius + 2, a), Polar(centre, g->Radius + Allowed_Arc_Gap + 8, a));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Student_Colour);
    p.drawEllipse(vt::Crank_Pin(sch, pos), Dot_Radius, Dot_Radius);
}

// Lays out sample marks and their words left to right, advancing x past each one. crank picks the
// scheme legend (dot, diamond, arc) over the diagram legend (dot, ring).
void Draw_Legend(QPainter &p, QRect box, bool crank)
{
    p.setFont(Text_Font(13));
    const QFontMetrics fm(p.font());
    int x = box.left() + 6;
    const double y = box.center().y() + 0.5;
    const auto text = [&](const QString &t) {
        p.setPen(Qt::black);
        // Lowering the baseline by half of ascent minus descent centres the text vertically on y,
        // level with the sample marks.
        p.drawText(QPointF(x, y + (fm.ascent() - fm.descent()) / 2.0), t);
        x += fm.horizontalAdvance(t) + 18;
    };
    p.setPen(QPen(Student_Colour, 1));
    p.setBrush(Student_Colour);
    p.drawEllipse(QPointF(x + 5, y), Dot_Radius, Dot_Radius);
    x += 16;
    text(crank ? QStringLiteral("показано студентом") : QStringLiteral("отмечено студентом"));
    if (crank) {
        Draw_Diamond(p, QPointF(x + 8, y));
        x += 20;
        text(QStringLiteral("точка вопроса"));
        p.setPen(QPen(Expected_Colour, Arc_Width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(x, y), QPointF(x + 22, y));
        x += 28;
        text(QStringLiteral("допустимые положения кривошипа"));
    } else {
        p.setPen(QPen(Expected_Colour, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(x + 8, y), Ring_Radius, Ring_Radius);
        x += 22;
        text(QStringLiteral("ожидается по ключу"));
    }
}

// A scheme number counts only when there is geometry for it, so 0 or an unknown number gets no
// scheme panel.
bool Is_Scheme(int sch) { return vt::Crank_Geometry_Of(sch) != nullptr; }

} // namespace

// Panels are placed left to right with Gap between them. The student's diagram is always at x 0.
// The expected diagram follows only when the key names a different, nonzero one. A crank question
// then adds the student's scheme if it is a known one, and the expected scheme if that is known
// and differs. The height is the diagram's, or the taller of diagram and scheme for a crank
// question.
Answer_Layout Layout_Of(const Answer &a)
{
    Answer_Layout l;
    const QSize diagram = vt::Diagram_Picture_Size;
    const QSize scheme = vt::Scheme_Panel_Size;
    int x = 0;
    l.Student_Diagram = QPoint(x, Caption_Height);
    x += diagram.width();
    l.Expected_Diag = Expected_Diagram(a);
    if (l.Expected_Diag != 0 && l.Expected_Diag != a.Diag) {
        l.Expected_Diagram = QPoint(x + Gap, Caption_Height);
        x += Gap + diagram.width();
    }
    int height = diagram.height();
    if (vt::Kind_Of(a.Que) == vt::Que_Kind::Choice) {
        // Expected_Sch is kept even when no scheme panel is drawn, because Answer_Picture takes
        // the range and text of the allowed positions from it.
        l.Expected_Sch = Expected_For(a.Que, a.Diag, a.Sch).Exp_Sch;
        if (Is_Scheme(a.Sch)) {
            l.Student_Scheme = QPoint(x + Gap, Caption_Height);
            x += Gap + scheme.width();
        }
        if (Is_Scheme(l.Expected_Sch) && l.Expected_Sch != a.Sch) {
            l.Expected_Scheme = QPoint(x + Gap, Caption_Height);
            x += Gap + scheme.width();
        }
        height = std::max(height, scheme.height());
    }
    l.Size = QSize(x, Caption_Height + height + Legend_Height);
    return l;
}

QImage Answer_Picture(const Answer &a)
{
    const Answer_Layout l = Layout_Of(a);
    const QSize diagram = vt::Diagram_Picture_Size;
    const QSize scheme = vt::Scheme_Panel_Size;
    QImage image(l.Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const bool choice = vt::Kind_Of(a.Que) == vt::Que_Kind::Choice;
    const QPoint caption_up(0, -Caption_Height);
    // The dereference holds for every answer, since Layout_Of always sets the student diagram
    // panel.
    const QPoint sd = *l.Student_Diagram;
    const QImage shown = vt::Draw_Diagram(a.Diag);
    // A null picture means there is no diagram the module can draw for a.Diag.
    if (shown.isNull())
        Draw_Caption(p, sd + caption_up, diagram.width(), QStringLiteral("Диаграмма не выбрана"));
    else {
        Draw_Caption(p, sd + caption_up, diagram.width(),
                     choice ? QStringLiteral("Диаграмма %1 с точкой вопроса").arg(a.Diag)
                            : QStringLiteral("Показана студентом: диаграмма %1").arg(a.Diag));
        p.drawImage(sd, shown);
    }
    if (l.Expected_Diagram) {
        Draw_Caption(p, *l.Expected_Diagram + caption_up, diagram.width(),
                     QStringLiteral("Ожидалась: диаграмма %1").arg(l.Expected_Diag));
        p.drawImage(*l.Expected_Diagram, vt::Draw_Diagram(l.Expected_Diag));
    }
    // Without a separate expected panel, the rings go onto the student's own diagram. The
    // student's marks are painted after them, so a dot stays visible inside its ring.
    if (l.Expected_Diag != 0) {
        const vt::Expected exp = Expected_For(a.Que, uint8_t(l.Expected_Diag), a.Sch);
        p.save();
        p.translate(l.Expected_Diagram.value_or(sd));
        Draw_Points(p, l.Expected_Diag, exp.Exp_Marks, Layer::Expected);
        p.restore();
    }
    p.save();
    p.translate(sd);
    if (choice) {
        // The question's own red point is what the crank must match: neither the student's
        // mark nor an expected one.
        const std::array<uint8_t, 66> marked = a.Marked();
        for (int k = 1; k <= vt::Marker_Count(a.Diag); ++k)
            if (marked[size_t(k)])
                Draw_Diamond(p, vt::Marker_Centre(a.Diag, k));
    } else {
        Draw_Points(p, a.Diag, a.Marked(), Layer::Student);
    }
    p.restore();

    if (choice) {
        const vt::Expected exp = Expected_For(a.Que, a.Diag, a.Sch);
        // The allowed positions are the set flags of Exp_Cranks from 0 up to the expected scheme's
        // last position.
        const std::vector<int> allowed = Flag_Numbers(exp.Exp_Cranks.data(), 0, vt::Last_Position(l.Expected_Sch));
        const QString allowed_text = QStringLiteral("допустимо %1").arg(Allowed_Text(l.Expected_Sch, allowed));
        if (l.Student_Scheme) {
            // When the student chose the expected scheme, the allowed arc and its text go on this
            // panel; otherwise they go on the expected scheme's own panel.
            const bool same = l.Expected_Sch == a.Sch;
            QString caption = vt::Crank_Model(a.Sch, a.Crank)
                ? QStringLiteral("Схема %1, кривошип студента: %2 (φ = %3°)")
                      .arg(a.Sch)
                      .arg(a.Crank)
                      .arg(Degrees_Text(a.Sch, a.Crank))
                : QStringLiteral("Схема %1, кривошип студента: %2 (вне схемы)").arg(a.Sch).arg(a.Crank);
            if (same)
                caption += QStringLiteral("; ") + allowed_text;
            Draw_Caption(p, *l.Student_Scheme + caption_up, scheme.width(), caption);
            p.save();
            p.translate(*l.Student_Scheme);
            Draw_Mechanism(p, a.Sch, a.Crank);
            if (same)
                Draw_Allowed(p, a.Sch, allowed);
            // The pin is drawn only at a position the model accepts; otherwise the caption above
            // already says the crank lies outside the scheme.
            if (vt::Crank_Model(a.Sch, a.Crank))
                Draw_Student_Crank(p, a.Sch, a.Crank);
            p.restore();
        }
        if (l.Expected_Scheme) {
            Draw_Caption(p, *l.Expected_Scheme + caption_up, scheme.width(),
                         QStringLiteral("Ожидалась схема %1: ").arg(l.Expected_Sch) + allowed_text);
            p.save();
            p.translate(*l.Expected_Scheme);
            // The crank stands in the middle of the allowed positions: one right setting.
            Draw_Mechanism(p, l.Expected_Sch, allowed.empty() ? 0 : allowed[allowed.size() / 2]);
            Draw_Allowed(p, l.Expected_Sch, allowed);
            p.restore();
        }
    }
    // The legend spans the full width, in the strip that Layout_Of reserved at the bottom.
    Draw_Legend(p, QRect(0, l.Size.height() - Legend_Height, l.Size.width(), Legend_Height), choice);
    return image;
}

} // namespace jr
