/*
 * A label whose text colour sits in the palette's WindowText role. Mouse moves emit Mouse_Moved,
 * and a left press-and-release inside it emits Clicked.
 */
#include "section_label.h"

#include <QMouseEvent>

TSection_Label::TSection_Label(const QString &caption, QWidget *parent) : QLabel(caption, parent)
{
    // Without tracking, moves would arrive only while a button is held, so hovering would go
    // unreported.
    setMouseTracking(true);
}

QColor TSection_Label::Font_Color() const { return palette().color(QPalette::WindowText); }

void TSection_Label::Set_Font_Color(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

void TSection_Label::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    emit Mouse_Moved();
}

// Accepted so the press does not travel on to the parent window.
void TSection_Label::mousePressEvent(QMouseEvent *event) { event->accept(); }

// A click is a left press and release on the label, as with a button.
void TSection_Label::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}
