// The module window: the question, the four diagram panels with their markers, the four
// construction schemes with their crank mechanisms, the counters, the clock and the
// student's data. It shows what the run (Run_Controller) tells it and forwards the
// student's clicks and the clock's ticks to it; handlers keep the names of the controls
// and events they serve.
#pragma once

#include "image_ctl.h"
#include "run_view.h"

#include <QWidget>

#include <array>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vt {
class Run_Controller;
}

// The class keeps its name outside any namespace: it is the window's class name.
class TVt_Ring_f : public QWidget, private vt::Run_View {
    Q_OBJECT
public:
    // owner: the launcher window, owner of this window and of its message boxes. run: the
    // run the window shows; work_bmp: the shared work bitmap every picture passes through.
    TVt_Ring_f(QWidget *owner, vt::Run_Controller &run, std::unique_ptr<QImage> &work_bmp);
    ~TVt_Ring_f() override;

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

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The moving parts of scheme s (1..4), as the scheme table builds them.
    struct Scheme_Parts {
        QFrame *Panel = nullptr;
        vt::TImage *Head = nullptr; // none on scheme 2
        vt::TImage *Piston = nullptr;
        vt::TImage *Fuel = nullptr;
        vt::TImage *Crank = nullptr;
        QLabel *Angle = nullptr;
    };

    void Build_Controls();
    void Build_Diagrams();
    void Build_Schemes();
    void FormCreate();
    void FormClose();
    void Put_Bitmap(vt::TImage *image, const char *name);
    void Connect_Handler(QPushButton *button, void (TVt_Ring_f::*handler)());

    // Handlers.
    void Timer1Timer();
    void But_ExitClick();
    void i4_2_1MouseMove(uint8_t d, uint8_t k);
    void Kr_4_2iMouseMove();
    void i4_2_1Click(uint8_t d, uint8_t k);
    void But_Back_StepClick();
    void But_Diag_SelClick();
    void But_Scheme_SelClick();
    void But_AnswerClick();
    void But_Next_QueClick();
    void But_Que_RewClick();

    // What the run shows.
    void Set_Caption(vt::Caption which, const QString &text) override;
    void Set_Enabled(vt::Button which, bool enabled) override;
    void Show_Protocol_Count(bool shown) override;
    void Clear_Question() override;
    void Add_Line(const QString &line) override;
    void Show_Only_Diagram(uint8_t d) override;
    void Show_Only_Scheme(uint8_t s) override;
    void Show_Crank(uint8_t s, uint8_t p) override;
    void Show_Marker(uint8_t d, uint8_t k, const vt::Marker_State &marker) override;
    void Set_Clock(bool running) override;
    void Show_Window() override;
    void Close_Window() override;
    void Tell(const QString &text) override;
    bool Ask(const QString &text) override;

    vt::Run_Controller &Run_;
    std::unique_ptr<QImage> &Work_Bmp_;
    // Diag_Markers[d][k]: marker k of diagram d; entries past a diagram's count are null.
    std::array<std::array<vt::TImage *, 66>, 5> Diag_Markers{};
    std::array<QFrame *, 5> Diagrams_{}; // by diagram number 1..4
    std::array<Scheme_Parts, 5> Schemes_{}; // by scheme number 1..4
    std::array<QLabel *, vt::Caption_Count> Caption_Labels_{}; // null for the buttons' captions
};
