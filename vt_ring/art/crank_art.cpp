#include "crank_art.h"

#include "crank_geometry.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vt {
namespace {

const QColor Steel(200, 200, 200);
const QColor Rod_Grey(154, 154, 154);
const QColor Web_Grey(140, 140, 140);
const QColor Pin_Grey(230, 230, 230);
const QColor Ring_Dark(64, 64, 64);

constexpr double Wall = 5; // skirt wall
constexpr double Crown = 9; // crown thickness
constexpr double Small_End = 8; // rod eye round the piston pin
constexpr double Big_End = 9; // rod eye round the crank pin
constexpr double Pin = 4.5; // both pins
constexpr double Journal = 4.5; // main journal
constexpr double Web_Width = 12;

// The outline of a rod: two eyes joined by a shank that narrows towards the small end.
QPainterPath Rod_Path(QPointF small, QPointF big)
{
    const QPointF d = big - small;
    const double len = std::hypot(d.x(), d.y());
    const QPointF n(-d.y() / len, d.x() / len);
    QPainterPath shank;
    shank.moveTo(small + n * (Small_End * 0.55));
    shank.lineTo(big + n * (Big_End * 0.6));
    shank.lineTo(big - n * (Big_End * 0.6));
    shank.lineTo(small - n * (Small_End * 0.55));
    shank.closeSubpath();
    QPainterPath eyes;
    eyes.addEllipse(small, Small_End, Small_End);
    eyes.addEllipse(big, Big_End, Big_End);
    return shank.united(eyes);
}

void Draw_Pin(QPainter &p, QPointF at)
{
    p.setBrush(Pin_Grey);
    p.drawEllipse(at, Pin, Pin);
}

} // namespace

QImage Draw_Piston(int sch)
{
    const Crank_Geometry *g = Crank_Geometry_Of(sch);
    if (!g)
        return {};
    QImage image(g->Piston_Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = g->Piston_Size.width();
    const double skirt = g->Skirt;
    const QPen outline(Qt::black, 1.0);

    // White inside the skirt, then the section: crown and the two walls in one outline.
    p.fillRect(QRectF(Wall, Crown, w - 2 * Wall, skirt - Crown), Qt::white);
    QPainterPath section;
    section.moveTo(0.5, 0.5);
    section.lineTo(w - 0.5, 0.5);
    section.lineTo(w - 0.5, skirt - 0.5);
    section.lineTo(w - Wall, skirt - 0.5);
    section.lineTo(w - Wall, Crown);
    section.lineTo(Wall, Crown);
    section.lineTo(Wall, skirt - 0.5);
    section.lineTo(0.5, skirt - 0.5);
    section.closeSubpath();
    p.setPen(outline);
    p.setBrush(Steel);
    p.drawPath(section);

    // Rings in their grooves near the crown.
    p.setPen(Qt::NoPen);
    p.setBrush(Ring_Dark);
    for (const double y : {3.0, 8.0, 13.0}) {
        p.drawRect(QRectF(0.5, y, 4, 2.5));
        p.drawRect(QRectF(w - 4.5, y, 4, 2.5));
    }

    // Pin bosses on the walls, level with the pin.
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(Steel);
    const double pin = g->Pin_Offset;
    p.drawRect(QRectF(Wall, pin - 10, 13, 20));
    p.drawRect(QRectF(w - Wall - 13, pin - 10, 13, 20));
    return image;
}

QImage Draw_Crank(int sch, int pos)
{
    const Crank_Geometry *g = Crank_Geometry_Of(sch);
    if (!g)
        return {};
    QImage image(Scheme_Panel_Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = Crank_Centre(sch);
    const QPointF crank_pin = Crank_Pin(sch, pos);
    const QPointF piston_pin = Piston_Pin(sch, pos);

    // The throw: a web from the main journal to the crank pin.
    p.setPen(QPen(Qt::black, Web_Width + 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, crank_pin);
    p.setPen(QPen(Web_Grey, Web_Width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, crank_pin);
    p.setPen(QPen(Qt::black, 1.0));
    p.setBrush(Pin_Grey);
    p.drawEllipse(centre, Journal, Journal);

    p.setBrush(Rod_Grey);
    p.drawPath(Rod_Path(piston_pin, crank_pin));
    Draw_Pin(p, crank_pin);
    Draw_Pin(p, piston_pin);
    p.setBrush(Qt::black);
    p.drawEllipse(piston_pin, 1.2, 1.2);
    return image;
}

} // namespace vt
