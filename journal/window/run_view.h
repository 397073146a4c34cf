// One run of a student: every answer with its question, what the student showed, the
// verdict by the answer key and why it is wrong, and the diagram with the student's and
// the expected points.
#pragma once

#include "journal_data.h"

#include <QDialog>

#include <memory>

class QLabel;
class QTableView;

namespace jr {
class Answers_Model;
}

class TRun_View : public QDialog {
    Q_OBJECT
public:
    TRun_View(std::shared_ptr<const jr::Journal> journal, uint32_t run, QWidget *parent = nullptr);

private:
    void Tw_AnswersSelect();

    std::shared_ptr<const jr::Journal> Data;
    const jr::Run &Shown;
    QLabel *L_Run, *L_Question, *L_Picture, *L_Why;
    jr::Answers_Model *Answers;
    QTableView *Tw_Answers;
};
