/*
 * Turns selection changes into one Clicked per user action. Changes made while the left button is
 * down are only noted; the release emits Clicked if something changed or if it lands on an item,
 * so clicking the selected item fires too. Keyboard changes emit at once.
 */
#include "choice_list.h"

#include <QMouseEvent>

TChoice_List::TChoice_List(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemSelectionChanged, this, &TChoice_List::Selection_Changed);
}

void TChoice_List::Selection_Changed()
{
    // A change made with the mouse is reported once, when the button is released.
    if (Mouse_Down)
        Changed_While_Down = true;
    else
        emit Clicked();
}

void TChoice_List::mousePressEvent(QMouseEvent *event)
{
    // A press with any other button leaves Mouse_Down false, so changes it causes emit
    // immediately.
    Mouse_Down = event->button() == Qt::LeftButton;
    Changed_While_Down = false;
    QListWidget::mousePressEvent(event);
}

void TChoice_List::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !Mouse_Down)
        return;
    Mouse_Down = false;
    if (Changed_While_Down || indexAt(event->position().toPoint()).isValid())
        emit Clicked();
}
