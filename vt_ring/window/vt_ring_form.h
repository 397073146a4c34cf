// The module window: the question, the four diagram panels with their markers, the four
// construction schemes with their crank mechanisms, the counters, the clock and the
// student's data. Handlers keep the names of the controls and events they serve.
#pragma once

#include "image_ctl.h"

#include <QWidget>

#include <array>

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

struct TPup_Data;

// The class keeps its name outside any namespace: it is the window's class name.
class TVt_Ring_f : public QWidget {
    Q_OBJECT
public:
    // owner: the launcher window, owner of this window and of its message boxes.
    explicit TVt_Ring_f(QWidget *owner);
    ~TVt_Ring_f() override;

    // Starts the run for the launcher's record: the student's data and mode, the retest
    // rule, the window shown, the clock, the scheme at position 5 and the first question.
    void Start_Run(TPup_Data *record);
    // Puts the shown scheme at crank position 5 and the first question of the run.
    void Begin_Questions();

    // Labels of the right part.
    QLabel *Ques_Count, *Ques_Num, *Good_Answ_Count, *Good_Que_Num, *L_Mark, *Mark_Num;
    QLabel *L_Answ_All, *L_All_Ans_Num;
    QLabel *L_FIO, *L_Name, *L_Gr, *L_Group, *L_Reg, *L_Regim, *L_Dt, *L_Date;
    QGroupBox *Time_Box;
    QLabel *L_Time;

    QPlainTextEdit *Vopros;
    QPushButton *But_Back_Step, *But_Diag_Sel, *But_Answer, *But_Next_Que, *But_Que_Rew;
    QPushButton *But_Exit, *But_Scheme_Sel;

    QFrame *Kr_2_1, *Kr_2_2, *Kr_4_1, *Kr_4_2;
    vt::TImage *Kr_2_1i, *Kr_2_2i, *Kr_4_1i, *Kr_4_2i;

    QFrame *Sch_2_1, *Sch_2_2, *Sch_4_1, *Sch_4_2;
    vt::TImage *Sch_2_1i, *Sch_2_2i, *Sch_4_1i, *Sch_4_2i;
    vt::TImage *KrCyl1, *KrCyl2, *KrCyl3;
    vt::TImage *Piston1, *Piston2, *Piston3, *Piston4;
    vt::TImage *Fuel1, *Fuel2, *Fuel3, *Fuel4;
    QPushButton *SpinBtn1, *SpinBtn2, *SpinBtn3, *SpinBtn4;
    // Beyond the layout: the crank and connecting rod drawn in front of each piston, a
    // step-back button above each rotate button and the crank angle above that.
    vt::TImage *Crank1, *Crank2, *Crank3, *Crank4;
    QPushButton *SpinBack1, *SpinBack2, *SpinBack3, *SpinBack4;
    QLabel *L_Crank1, *L_Crank2, *L_Crank3, *L_Crank4;

    QTimer *Timer1;

    // Diag_Markers[d][k]: marker k of diagram d; entries past a diagram's count are null.
    std::array<std::array<vt::TImage *, 66>, 5> Diag_Markers{};

    // Handlers.
    void Timer1Timer();
    void But_ExitClick();
    void i4_2_1MouseMove(vt::TImage *sender);
    void Kr_4_2iMouseMove();
    void i4_2_1Click(vt::TImage *sender);
    void But_Back_StepClick();
    void But_Diag_SelClick();
    void But_Scheme_SelClick();
    void SpinBtn1Click();
    void SpinBtn2Click();
    void SpinBtn3Click();
    void SpinBtn4Click();
    void SpinBack1Click();
    void SpinBack2Click();
    void SpinBack3Click();
    void SpinBack4Click();
    void But_AnswerClick();
    void But_Next_QueClick();
    void But_Que_RewClick();

    // Operations shared by the handlers.
    void Next_Question();
    void Put_Question();
    void Clear_Markers();
    void Set_Crank(uint8_t s, uint8_t p);
    void Start_Review();
    void Stop_Review();
    enum class Answer_Form { First, Next };
    void Show_Answer(unsigned n, Answer_Form form);
    // Closes (hides) the window once; FormClose hands control back to the launcher.
    void Close_Window();

    QFrame *Diag_Panel(int d) const;
    QFrame *Sch_Panel(int s) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Build_Controls();
    void FormCreate();
    void FormClose();
    void Put_Bitmap(vt::TImage *image, const char *name);
    void Spin(uint8_t scheme);
    void Spin_Back(uint8_t scheme);
    void Show_Only_Diagram(uint8_t d);
    void Show_Only_Scheme(uint8_t s);
    void Set_Mode_Display(bool training);
    void Add_Line(const QString &line);
    int Shown_Marker_Count() const;
    vt::TImage *Head_Image(int s) const;
    vt::TImage *Piston_Image(int s) const;
    vt::TImage *Fuel_Image(int s) const;
    vt::TImage *Crank_Image(int s) const;
    QLabel *Crank_Label(int s) const;
    void Connect_Handler(QPushButton *button, void (TVt_Ring_f::*handler)());
};
