// One run of a student: every answer with its question, what the student showed, the
// verdict by the answer key and why it is wrong, and the diagram with the student's and
// the expected points.
#pragma once

#include "journal_data.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;

namespace jr {
class Answers_Model;
}

class TRun_View : public QDialog {
    Q_OBJECT
public:
    TRun_View(std::shared_ptr<const jr::Journal> journal, uint32_t run, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Tw_AnswersSelect();
    void But_SheetClick();
    void Fit_Picture();

    std::shared_ptr<const jr::Journal> Data;
    uint32_t Run_Index;
    const jr::Run &Shown;
    QLabel *L_Run, *L_Question, *L_Picture, *L_Why;
    QScrollArea *Picture_Area;
    QPushButton *But_Sheet;
    QImage Picture; // of the selected answer, at its own size; shown scaled to the area
    jr::Answers_Model *Answers;
    QTableView *Tw_Answers;
};
