/*
 * Implements the image control: the picture is drawn at the top-left corner, unscaled, and mouse
 * input becomes the Clicked and Mouse_Moved signals.
 */
#include "image_ctl.h"

#include <QMouseEvent>
#include <QPainter>

namespace vt {

TImage::TImage(QWidget *parent, const QString &name, QRect geometry) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(geometry);
    setMouseTracking(true);
}

void TImage::Set_Picture(const QImage &picture)
{
    picture_ = picture;
    update();
}

void TImage::Clear_Picture()
{
    if (picture_.isNull())
        return;
    picture_ = QImage();
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void TImage::mousePressEvent(QMouseEvent *event) { pressed_ = event->button() == Qt::LeftButton; }

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs both the press and the release to be the left button, and the release must
    // fall inside the control, so dragging off the control cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit Clicked(this);
}

void TImage::mouseMoveEvent(QMouseEvent *) { emit Mouse_Moved(this); }

} // namespace vt
