// A module run inside the test process: a stand-in launcher window that counts completion
// messages, the student's record, a fresh working folder, and the message-box seam.
#pragma once

#include "answer_key.h"
#include "marker_geometry.h"
#include "module_run.h"
#include "image_ctl.h"
#include "vt_ring_form.h"
#include "zarent_contract.h"
#include "zplatform.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

class TSel_Var : public QWidget {
    Q_OBJECT
public:
    TSel_Var();
    int Completions = 0;

protected:
    bool event(QEvent *e) override;
};

class Module_Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and starts a run; regim 1 training, 0 testing.
    void Start(unsigned char regim, const QString &name = QStringLiteral("Петров Пётр Петрович"));
    // The module window, and its controls found by name.
    QWidget *F() const { return vt::Loaded_Module()->Vt_Ring_f; }
    template <class W>
    W *Child(const char *name) const
    {
        W *w = F()->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton *Btn(const char *name) const { return Child<QPushButton>(name); }
    QLabel *Lbl(const char *name) const { return Child<QLabel>(name); }
    vt::TImage *Img(const char *name) const { return Child<vt::TImage>(name); }
    QFrame *Pnl(const char *name) const { return Child<QFrame>(name); }
    // The panel of diagram d or scheme s (1..4).
    QFrame *Diag_Panel(int d) const;
    QFrame *Sch_Panel(int s) const;
    // Marker k of diagram d, null when the diagram has no such marker.
    vt::TImage *Marker(int d, int k) const;
    // The run the window shows, and its state.
    vt::Run_Controller &Run() const { return vt::Loaded_Module()->Run; }
    vt::Run_State &S() const { return Run().State(); }
    static void Click(QWidget *w);
    // Puts question `id` as the run's next question.
    void Put(unsigned id);
    // Steps the diagram and scheme buttons until d and s are shown.
    void Show(uint8_t d, uint8_t s);
    // Answers the question on the screen right (or wrong) by clicking as a student would.
    void Answer(bool right);
    QString Prot_Path() const { return S().Prot_Name; }
    void Process()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QTemporaryDir Work;
    QString Old_Dir;
    TSel_Var *Launcher = nullptr;
    TPup_Data Record{};
    QByteArray Name_Bytes, Group_Bytes, Date_Bytes;
};
