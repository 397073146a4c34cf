#include "answer_picture.h"

#include "judge.h"

#include "diagram_art.h"
#include "marker_geometry.h"
#include "question_bank.h"

#include <QPainter>

namespace jr {
namespace {

constexpr int Caption_Height = 24;
constexpr double Dot_Radius = 4.5;
constexpr double Ring_Radius = 7.5;

enum class Layer { Student, Expected };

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

// One diagram with a caption line above it, at x in the picture.
void Draw_Panel(QPainter &p, int x, int diag, const QString &caption)
{
    p.setPen(Qt::black);
    p.drawText(QRect(x, 0, vt::Diagram_Picture_Size.width(), Caption_Height), Qt::AlignCenter, caption);
    p.drawImage(QPoint(x, Caption_Height), vt::Draw_Diagram(diag));
}

} // namespace

QImage Answer_Picture(const Answer &a)
{
    const int expected_diag = Expected_Diagram(a);
    const bool two = expected_diag != 0 && expected_diag != a.Diag;
    const QSize one = vt::Diagram_Picture_Size;
    QImage image(QSize(one.width() * (two ? 2 : 1), one.height() + Caption_Height), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const bool choice = vt::Kind_Of(a.Que) == vt::Que_Kind::Choice;
    Draw_Panel(p, 0, a.Diag,
               choice ? QStringLiteral("Диаграмма %1 с точкой вопроса").arg(a.Diag)
                      : QStringLiteral("Показана студентом: диаграмма %1").arg(a.Diag));
    if (two)
        Draw_Panel(p, one.width(), expected_diag, QStringLiteral("Ожидалась: диаграмма %1").arg(expected_diag));

    p.translate(0, Caption_Height);
    if (expected_diag != 0) {
        const vt::Expected exp = Expected_For(a.Que, uint8_t(expected_diag), a.Sch);
        p.save();
        p.translate(two ? one.width() : 0, 0);
        Draw_Points(p, expected_diag, exp.Exp_Marks, Layer::Expected);
        p.restore();
    }
    // The question's own red point of a choice question is what the crank must match.
    Draw_Points(p, a.Diag, a.Marked(), choice ? Layer::Expected : Layer::Student);
    return image;
}

} // namespace jr
