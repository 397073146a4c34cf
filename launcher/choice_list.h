// A single-choice list whose Clicked fires as a list box's click does: for every click
// on an item, even one that is selected already, and for every change of the selection
// by keyboard.
#pragma once

#include <QListWidget>

class TChoice_List : public QListWidget {
    Q_OBJECT
public:
    explicit TChoice_List(QWidget *parent);

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Selection_Changed();

    bool Mouse_Down = false;
    bool Changed_While_Down = false;
};
