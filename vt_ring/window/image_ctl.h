// An image control: shows its picture at its own size, unscaled and clipped to the box,
// shows what lies behind it where it has no picture, and reports clicks and mouse moves.
#pragma once

#include <QImage>
#include <QWidget>

namespace vt {

class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(QWidget *parent, const QString &name, QRect geometry);

    void Set_Picture(const QImage &picture);
    void Clear_Picture();
    bool Has_Picture() const { return !picture_.isNull(); }
    const QImage &Picture() const { return picture_; }

    // The control's general-purpose integer: a marker's marked flag, a cylinder head's
    // picture number.
    int Tag = 0;

signals:
    void Clicked(TImage *sender);
    void Mouse_Moved(TImage *sender);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage picture_;
    bool pressed_ = false;
};

} // namespace vt
