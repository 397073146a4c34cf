// The launcher's window: the course's sections, the registration of the student and
// the hand-off to a section module and back.
#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class TSection_Label;

class TSel_Var : public QWidget {
    Q_OBJECT
public:
    explicit TSel_Var(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label4;
    TSection_Label *L_Vt_Ring;
    TSection_Label *L_Ind_Diag;
    TSection_Label *L_TA;
    TSection_Label *L_Tb;
    QLabel *L_GroupList;
    QListWidget *GroupList;
    QLabel *L_NameList;
    QListWidget *NameList;
    QLabel *L_ModeList;
    QListWidget *ModeList;
    QPushButton *But_FIO_Ok;

    void L_Vt_RingMouseMove(TSection_Label *Sender);
    void FormMouseMove();
    void L_Vt_RingClick();
    void L_Ind_DiagClick();
    void L_TAClick();
    void L_TbClick();
    void GroupListClick();
    void NameListClick();
    void ModeListClick();
    void But_FIO_OkClick();
    // The completion message of the running module.
    void Module_Done();

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    TSection_Label *Section_Label(const char *name, int top, int width, const QString &caption,
                                  void (TSel_Var::*click)());
    QLabel *List_Label(const char *name, int left, int width, const QString &caption);
    QListWidget *Choice_List(const char *name, int left, int width, int height, void (TSel_Var::*click)());
    void Select_Section(TSection_Label *Sender);
    void Restore_Window();
    // Once the frame is known, sizes the client area so that the window with its frame
    // has the outer size of the form; the student may resize it afterwards.
    void Fit_Outer_Size();

    bool Outer_Fitted = false;
    // Whether Name holds a name picked from a group list that was read: a run starts only
    // then, as its protocol is the student's own.
    bool Name_Picked = false;
};
