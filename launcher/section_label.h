// A section line of the launcher: a label that reports hovering and clicks and keeps
// its selection mark in Tag (1 = this section is selected).
#pragma once

#include <QColor>
#include <QLabel>

class TSection_Label : public QLabel {
    Q_OBJECT
public:
    TSection_Label(const QString &caption, QWidget *parent);

    int Tag = 0;

    QColor Font_Color() const;
    void Set_Font_Color(const QColor &color);

signals:
    void Clicked();
    void Mouse_Moved();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
