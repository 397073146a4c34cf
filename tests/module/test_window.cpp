// The module window driven by its controls: creation, crank, marking, questions, clock,
// exit, run start.
#include "module_fixture.h"

#include "crank_geometry.h"
#include "crank_model.h"
#include "protocol.h"
#include "question_bank.h"

#include <QFile>
#include <QFrame>
#include <QGroupBox>

using vt::V;

namespace {

int Shown_Count(const std::array<QFrame *, 4> &panels)
{
    return static_cast<int>(std::count_if(panels.begin(), panels.end(), [](QFrame *p) { return !p->isHidden(); }));
}

QColor Centre_Colour(const vt::TImage *m)
{
    return m->Picture().pixelColor(2, 2);
}

vt::Prot_Rec Record_Of(uint8_t que, const QString &date, const QString &regim)
{
    vt::Prot_Rec r{};
    r.Que = que;
    vt::Set_Short(r.Date, 8, date);
    vt::Set_Short(r.Regim, 12, regim);
    return r;
}

void Write_Records(const QString &path, const std::vector<vt::Prot_Rec> &records, int extra_bytes = 0)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const auto &r : records)
        f.write(reinterpret_cast<const char *>(&r), sizeof r);
    f.write(QByteArray(extra_bytes, 'x'));
}

} // namespace

TEST_F(Module_Test, CreationShowsOneDiagramAndOneSchemeHiddenWindowAndInitialCaptions)
{
    TPup_Data record{};
    EXPECT_EQ(vt::Show_Module(&record), 0) << "no run without a window";
    ASSERT_EQ(vt::Create_Module(Launcher), 1);
    EXPECT_TRUE(F()->isHidden());
    EXPECT_STREQ(F()->metaObject()->className(), "TVt_Ring_f");
    EXPECT_EQ(Shown_Count({F()->Kr_2_1, F()->Kr_2_2, F()->Kr_4_1, F()->Kr_4_2}), 1);
    EXPECT_EQ(Shown_Count({F()->Sch_2_1, F()->Sch_2_2, F()->Sch_4_1, F()->Sch_4_2}), 1);
    EXPECT_FALSE(F()->Diag_Panel(V.Diag_Num)->isHidden());
    EXPECT_FALSE(F()->Sch_Panel(V.Sch_Num)->isHidden());
    EXPECT_EQ(V.Test_Length, 15);
    EXPECT_EQ(V.Time_Limit, 2700);
    for (QWidget *fuel : {F()->Fuel1, F()->Fuel2, F()->Fuel3, F()->Fuel4})
        EXPECT_TRUE(fuel->isHidden());
    EXPECT_EQ(F()->Ques_Num->text(), "00");
    EXPECT_EQ(F()->Good_Que_Num->text(), "00");
    EXPECT_EQ(F()->Mark_Num->text(), "2");
    EXPECT_EQ(F()->L_Time->text(), "00 : 00");
    EXPECT_FALSE(F()->But_Que_Rew->isEnabled());
    EXPECT_FALSE(F()->Vopros->isEnabled());
    EXPECT_EQ(F()->findChild<QLabel *>("L_Time")->parentWidget(), F()->Time_Box);
}

TEST_F(Module_Test, MarkersAreNumberedByNameAtTheirPlacesAndStartEmpty)
{
    ASSERT_EQ(vt::Create_Module(Launcher), 1);
    int total = 0;
    for (int d = 1; d <= 4; ++d) {
        for (int k = 1; k <= 65; ++k) {
            vt::TImage *m = Marker(d, k);
            if (k > vt::Marker_Count(d)) {
                EXPECT_EQ(m, nullptr) << d << ":" << k;
                continue;
            }
            ASSERT_NE(m, nullptr);
            ++total;
            EXPECT_EQ(m->objectName(), vt::Marker_Name(d, k));
            EXPECT_EQ(m->geometry(), QRect(vt::Marker_Pos(d, k), QSize(6, 6)));
            EXPECT_FALSE(m->Has_Picture());
            EXPECT_EQ(m->Tag, 0);
        }
    }
    EXPECT_EQ(total, 163);
    EXPECT_EQ(F()->Kr_4_2->findChild<vt::TImage *>("i4_2_37"), Marker(4, 37));
    EXPECT_EQ(F()->Kr_4_2->findChild<vt::TImage *>("I4_2_49"), Marker(4, 49));
    EXPECT_EQ(Marker(1, 9)->pos(), QPoint(390, 205));
    EXPECT_EQ(Marker(2, 9)->pos(), QPoint(387, 202));
}

TEST_F(Module_Test, RotateButtonsTurnTheCrankAndLoadAHeadPictureOnlyWhenItChanges)
{
    Start(1);
    // Scheme 1: 35 is followed by 0 with the spray shown and the valves closed.
    F()->Set_Crank(1, 35);
    Click(F()->SpinBtn3);
    EXPECT_EQ(V.Crank_Pos, 0);
    EXPECT_EQ(F()->KrCyl3->Tag, 1);
    EXPECT_FALSE(F()->Fuel3->isHidden());
    EXPECT_EQ(F()->Piston3->y(), 182);
    EXPECT_EQ(F()->L_Crank3->text(), QStringLiteral("φ = 0°"));
    F()->Set_Crank(1, 7);
    const qint64 closed = F()->KrCyl3->Picture().cacheKey();
    Click(F()->SpinBtn3);
    EXPECT_EQ(F()->KrCyl3->Tag, 2);
    const qint64 open = F()->KrCyl3->Picture().cacheKey();
    EXPECT_NE(open, closed);
    Click(F()->SpinBtn3);
    EXPECT_EQ(F()->KrCyl3->Picture().cacheKey(), open) << "the same head must not be loaded again";

    // Every position of every scheme, turned by its button, matches the crank model and
    // the crank geometry.
    for (uint8_t s = 1; s <= 4; ++s) {
        QPushButton *spin = s == 1 ? F()->SpinBtn3 : s == 2 ? F()->SpinBtn4 : s == 3 ? F()->SpinBtn1 : F()->SpinBtn2;
        vt::TImage *piston = s == 1 ? F()->Piston3 : s == 2 ? F()->Piston4 : s == 3 ? F()->Piston1 : F()->Piston2;
        vt::TImage *fuel = s == 1 ? F()->Fuel3 : s == 2 ? F()->Fuel4 : s == 3 ? F()->Fuel1 : F()->Fuel2;
        vt::TImage *head = s == 1 ? F()->KrCyl3 : s == 3 ? F()->KrCyl1 : s == 4 ? F()->KrCyl2 : nullptr;
        F()->Set_Crank(s, vt::Last_Position(s));
        for (int p = 0; p <= vt::Last_Position(s); ++p) {
            Click(spin);
            ASSERT_EQ(V.Crank_Pos, p);
            const auto view = vt::Crank_Model(s, static_cast<uint8_t>(p));
            ASSERT_TRUE(view);
            EXPECT_EQ(piston->y(), vt::Piston_Top(s, p)) << int(s) << ":" << p;
            EXPECT_EQ(!fuel->isHidden(), view->Spray) << int(s) << ":" << p;
            if (head) {
                EXPECT_EQ(head->Tag, view->Head) << int(s) << ":" << p;
            }
        }
    }
}

// Overshooting a position costs one click back, not a whole cycle; the angle beside the
// buttons follows every step.
TEST_F(Module_Test, StepBackButtonsTurnTheCrankBackAndTheAngleFollows)
{
    Start(1);
    struct Case {
        uint8_t sch;
        QPushButton *back;
        QLabel *angle;
        uint8_t from, to;
        const char *shown;
    };
    const Case cases[] = {
        {1, F()->SpinBack3, F()->L_Crank3, 8, 7, "φ = 70°"},   {1, F()->SpinBack3, F()->L_Crank3, 0, 35, "φ = 350°"},
        {2, F()->SpinBack4, F()->L_Crank4, 0, 40, "φ = 360°"}, {2, F()->SpinBack4, F()->L_Crank4, 21, 20, "φ = 180°"},
        {3, F()->SpinBack1, F()->L_Crank1, 0, 72, "φ = 720°"}, {4, F()->SpinBack2, F()->L_Crank2, 40, 39, "φ = 390°"},
        {1, F()->SpinBack3, F()->L_Crank3, 50, 35, "φ = 350°"}, // left over from another scheme
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sch) << ":" << int(c.from));
        for (int i = 1; i <= 4; ++i)
            F()->Sch_Panel(i)->setVisible(i == c.sch);
        F()->Set_Crank(c.sch, c.from);
        Click(c.back);
        EXPECT_EQ(V.Crank_Pos, c.to);
        EXPECT_EQ(V.Sch_Num, c.sch);
        EXPECT_EQ(c.angle->text(), QString::fromUtf8(c.shown));
    }
    // Forward then back lands where it started, pictures and all.
    F()->Set_Crank(3, 33);
    const QImage crank = F()->Crank1->Picture();
    const QImage head = F()->KrCyl1->Picture();
    Click(F()->SpinBtn1);
    EXPECT_EQ(F()->KrCyl1->Tag, 4);
    EXPECT_NE(F()->Crank1->Picture(), crank);
    Click(F()->SpinBack1);
    EXPECT_EQ(V.Crank_Pos, 33);
    EXPECT_EQ(F()->KrCyl1->Tag, 3);
    EXPECT_EQ(F()->KrCyl1->Picture(), head);
    EXPECT_EQ(F()->Crank1->Picture(), crank);
    EXPECT_EQ(F()->Piston1->y(), vt::Piston_Top(3, 33));
}

TEST_F(Module_Test, SetCrankOutsideTheTablesShowsThePanelAndChangesNoPicture)
{
    Start(1);
    F()->Set_Crank(3, 60);
    EXPECT_FALSE(F()->Sch_4_1->isHidden());
    EXPECT_EQ(F()->Piston1->y(), vt::Piston_Top(3, 60));
    EXPECT_EQ(F()->KrCyl1->Tag, 1);
    const int top = F()->Piston3->y();
    const qint64 crank = F()->Crank3->Picture().cacheKey();
    F()->Set_Crank(1, 50);
    EXPECT_FALSE(F()->Sch_2_1->isHidden());
    EXPECT_EQ(F()->Piston3->y(), top);
    EXPECT_EQ(F()->Crank3->Picture().cacheKey(), crank);
    EXPECT_TRUE(F()->L_Crank3->text().isEmpty()) << "no angle for a position the scheme does not have";
    EXPECT_EQ(V.Crank_Pos, 50);
    Click(F()->SpinBtn3);
    EXPECT_EQ(V.Crank_Pos, 0);
}

TEST_F(Module_Test, SchemeSelectionStartsEachSchemeAtPositionFive)
{
    Start(1);
    Show(V.Diag_Num, 3);
    for (int i = 0; i < 35; ++i)
        Click(F()->SpinBtn1);
    EXPECT_EQ(V.Crank_Pos, 40);
    EXPECT_EQ(F()->KrCyl1->Tag, 2);
    for (int i = 0; i < 4; ++i)
        Click(F()->But_Scheme_Sel);
    EXPECT_EQ(V.Sch_Num, 3);
    EXPECT_EQ(V.Crank_Pos, 5);
    EXPECT_EQ(F()->KrCyl1->Tag, 1);
    EXPECT_EQ(Shown_Count({F()->Sch_2_1, F()->Sch_2_2, F()->Sch_4_1, F()->Sch_4_2}), 1);
}

TEST_F(Module_Test, HoverShowsABlueDotThatTheDiagramRemovesAndNeverReplacesRed)
{
    Start(1);
    Put(1);
    Show(3, V.Sch_Num);
    vt::TImage *m = Marker(3, 5);
    QTest::mouseMove(m, {3, 3});
    ASSERT_TRUE(m->Has_Picture());
    EXPECT_EQ(Centre_Colour(m), QColor(0, 0, 255));
    QTest::mouseMove(F()->Kr_4_1i, {20, 20});
    EXPECT_FALSE(m->Has_Picture());

    Click(m);
    QTest::mouseMove(m, {3, 3});
    QTest::mouseMove(F()->Kr_4_1i, {20, 20});
    EXPECT_EQ(Centre_Colour(m), QColor(255, 0, 0));

    Put(82); // a choice question shows no hover dot
    QTest::mouseMove(Marker(4, 3), {3, 3});
    EXPECT_FALSE(Marker(4, 3)->Has_Picture());
}

TEST_F(Module_Test, BackStepUndoesOnlyTheLastMark)
{
    Start(1);
    Put(1);
    Show(3, V.Sch_Num);
    for (int k : {5, 6, 7})
        Click(Marker(3, k));
    Click(F()->But_Back_Step);
    Click(F()->But_Back_Step);
    EXPECT_EQ(Marker(3, 5)->Tag, 1);
    EXPECT_EQ(Marker(3, 6)->Tag, 1);
    EXPECT_EQ(Marker(3, 7)->Tag, 0);
    EXPECT_FALSE(Marker(3, 7)->Has_Picture());
    EXPECT_EQ(V.Marked[5], 1);
    EXPECT_EQ(V.Marked[6], 1);
    EXPECT_EQ(V.Marked[7], 0);

    // A red marker clicked again becomes the one the back step removes.
    Click(Marker(3, 5));
    Click(F()->But_Back_Step);
    EXPECT_EQ(Marker(3, 5)->Tag, 0);
    EXPECT_EQ(Marker(3, 6)->Tag, 1);
}

TEST_F(Module_Test, BackStepWithAMarkOfAnotherDiagramTouchesNoMarker)
{
    Start(1);
    Put(1);
    Show(4, V.Sch_Num);
    Click(Marker(4, 50));
    Show(1, V.Sch_Num);
    Click(Marker(1, 10));
    V.Last_Mark = 50; // the last click was on diagram 4, diagram 1 is shown
    V.Answer_Lock = 1;
    Click(F()->But_Back_Step);
    EXPECT_EQ(Marker(1, 10)->Tag, 1);
    EXPECT_EQ(Marker(4, 50)->Tag, 1);
    EXPECT_EQ(V.Marked[50], 0);
    EXPECT_EQ(V.Answer_Lock, 0);

    V.Last_Mark = 0;
    V.Answer_Lock = 1;
    Click(F()->But_Back_Step);
    EXPECT_EQ(Marker(1, 10)->Tag, 1);
    EXPECT_EQ(V.Answer_Lock, 0);
}

TEST_F(Module_Test, PointQuestionTakesOneMarkUntilBackStep)
{
    Start(1);
    Put(70);
    Show(1, 2);
    Click(Marker(1, 25));
    Click(Marker(1, 21));
    EXPECT_EQ(Marker(1, 21)->Tag, 0);
    EXPECT_EQ(V.Marked[21], 0);
    Click(F()->But_Back_Step);
    EXPECT_EQ(Marker(1, 25)->Tag, 0);
    Click(Marker(1, 21));
    EXPECT_EQ(V.Marked[21], 1);
}

TEST_F(Module_Test, DiagramSelectionKeepsMarksOfThePanelLeft)
{
    Start(1);
    Put(1);
    Show(1, V.Sch_Num);
    Click(Marker(1, 3));
    Click(F()->But_Diag_Sel);
    Click(Marker(2, 8));
    for (int i = 0; i < 3; ++i)
        Click(F()->But_Diag_Sel);
    EXPECT_EQ(V.Diag_Num, 1);
    EXPECT_EQ(Marker(1, 3)->Tag, 1);
    EXPECT_EQ(V.Marked[3], 1);
    EXPECT_EQ(V.Marked[8], 1);
}

TEST_F(Module_Test, TrainingPutsQuestionsInOrderAndSkipKeepsTheCount)
{
    Start(1);
    EXPECT_EQ(V.Que_Id, 1);
    EXPECT_EQ(F()->Ques_Num->text(), "1");
    EXPECT_EQ(F()->Vopros->toPlainText(),
              QString::fromUtf8(vt::Bank(1)->Text1) + QString::fromUtf8(vt::Bank(1)->Text2));
    EXPECT_EQ(F()->Vopros->document()->blockCount(), 1);
    Click(F()->But_Next_Que);
    EXPECT_EQ(V.Que_Id, 2);
    EXPECT_EQ(F()->Ques_Num->text(), "1");
    EXPECT_EQ(F()->Vopros->document()->blockCount(), 1);
    V.Que_Id = 100;
    Click(F()->But_Next_Que);
    EXPECT_EQ(V.Que_Id, 1);
}

TEST_F(Module_Test, ChoiceQuestionPlacesItsRedPointAndLocksMarking)
{
    Start(1);
    Put(95);
    EXPECT_EQ(V.Diag_Num, 1);
    EXPECT_EQ(Shown_Count({F()->Kr_2_1, F()->Kr_2_2, F()->Kr_4_1, F()->Kr_4_2}), 1);
    EXPECT_EQ(Marker(1, 26)->Tag, 1);
    EXPECT_EQ(Centre_Colour(Marker(1, 26)), QColor(255, 0, 0));
    EXPECT_EQ(V.Prot_Recs[V.Que_Count].Marks[25], 1);
    EXPECT_EQ(V.Answer_Lock, 1);
    Click(Marker(1, 3));
    EXPECT_EQ(Marker(1, 3)->Tag, 0);
    Click(F()->But_Back_Step);
    Click(Marker(1, 3));
    EXPECT_EQ(Marker(1, 3)->Tag, 1);
}

TEST_F(Module_Test, PointQuestionSetsItsSchemeAndCrank)
{
    Start(1);
    Put(56);
    EXPECT_EQ(V.Sch_Num, 3);
    EXPECT_EQ(V.Crank_Pos, 60);
    EXPECT_EQ(V.Exp.Exp_Sch, 3);
    EXPECT_EQ(Shown_Count({F()->Sch_2_1, F()->Sch_2_2, F()->Sch_4_1, F()->Sch_4_2}), 1);
    EXPECT_EQ(F()->Piston1->y(), vt::Piston_Top(3, 60));
}

TEST_F(Module_Test, TestingNeverRepeatsAQuestionAndEndsAfterFifteenAnswers)
{
    Start(0);
    EXPECT_FALSE(F()->But_Next_Que->isEnabled());
    EXPECT_FALSE(F()->But_Que_Rew->isEnabled());
    std::set<unsigned> seen;
    for (int n = 1; n <= 15; ++n) {
        ASSERT_EQ(V.Que_Count, static_cast<uint32_t>(n));
        EXPECT_TRUE(V.Que_Id >= 1 && V.Que_Id <= 99);
        EXPECT_TRUE(seen.insert(V.Que_Id).second) << "repeated " << int(V.Que_Id);
        Answer(n % 2 == 0);
    }
    EXPECT_EQ(V.Test_Done, 1);
    EXPECT_EQ(V.Que_Count, 15u);
    EXPECT_FALSE(F()->Timer1->isActive());
    EXPECT_TRUE(F()->But_Que_Rew->isEnabled());
    EXPECT_FALSE(F()->But_Answer->isEnabled());
    EXPECT_EQ(V.Good_Count, 7u);
    EXPECT_EQ(F()->Good_Que_Num->text(), "7");
    EXPECT_EQ(F()->Mark_Num->text(), "2");
}

TEST_F(Module_Test, TrainingGoesOnPastTwoHundredAndFiftyFiveQuestionsRecordingEach)
{
    Start(1);
    for (int n = 1; n <= 300; ++n)
        Answer(true);
    EXPECT_EQ(V.Que_Count, 301u);
    EXPECT_EQ(F()->Ques_Num->text(), "301");
    EXPECT_EQ(F()->Good_Que_Num->text(), "300");
    EXPECT_EQ(F()->Mark_Num->text(), "5");
    EXPECT_EQ(QFileInfo(Prot_Path()).size(), 301 * 256);
    QFile f(Prot_Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(300 * 256);
    vt::Prot_Rec last{};
    f.read(reinterpret_cast<char *>(&last), sizeof last);
    EXPECT_EQ(last.No, 255);
    EXPECT_EQ(last.Good, 255);
    EXPECT_EQ(last.Mark, 5);
    EXPECT_EQ(last.Que, 100);
}

TEST_F(Module_Test, ClockFormatsTicksAndWrapsItsMinutes)
{
    Start(1);
    F()->Timer1Timer();
    EXPECT_EQ(F()->L_Time->text(), "00:01");
    for (int i = 1; i < 3600; ++i)
        F()->Timer1Timer();
    EXPECT_EQ(F()->L_Time->text(), "60:00");
    for (int i = 0; i < 6000; ++i)
        F()->Timer1Timer();
    EXPECT_EQ(F()->L_Time->text(), "160:00");
    V.Time_Min = 255;
    V.Time_Sec = 59;
    F()->Timer1Timer();
    EXPECT_EQ(F()->L_Time->text(), "00:00");
    EXPECT_TRUE(F()->isVisible()) << "training has no time limit";
}

TEST_F(Module_Test, TimeLimitEndsTheTestOnceAndHandsControlBack)
{
    Start(0);
    for (int i = 1; i < 2700; ++i)
        F()->Timer1Timer();
    EXPECT_TRUE(F()->isVisible());
    EXPECT_TRUE(zp::seam::takeRecorded().isEmpty());
    F()->Timer1Timer();
    EXPECT_EQ(F()->L_Time->text(), "45:00");
    const auto boxes = zp::seam::takeRecorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "Время, отведенное на выполнение теста, истекло. Тест не выполнен.");
    EXPECT_EQ(boxes[0].caption, "Круговые диаграммы фаз газораспределения дизелей");
    EXPECT_FALSE(F()->isVisible());
    EXPECT_FALSE(F()->Timer1->isActive());
    EXPECT_EQ(V.Work_Bmp, nullptr);
    Process();
    EXPECT_EQ(Launcher->Completions, 1);
}

TEST_F(Module_Test, ExitAsksOnlyInAnUnfinishedTest)
{
    Start(0);
    zp::seam::queueConfirmAnswer(false);
    Click(F()->But_Exit);
    auto boxes = zp::seam::takeRecorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].confirmation);
    EXPECT_EQ(boxes[0].text, "Вы ответили не на все вопросы теста. Тест считается не выполненным. Завершить тестирование?");
    EXPECT_TRUE(F()->isVisible());
    EXPECT_TRUE(F()->Timer1->isActive());
    zp::seam::queueConfirmAnswer(true);
    Click(F()->But_Exit);
    EXPECT_FALSE(F()->isVisible());
    Process();
    EXPECT_EQ(Launcher->Completions, 1);
}

TEST_F(Module_Test, ExitInTrainingClosesWithoutAsking)
{
    Start(1);
    Click(F()->But_Exit);
    EXPECT_TRUE(zp::seam::takeRecorded().isEmpty());
    EXPECT_FALSE(F()->isVisible());
    Process();
    EXPECT_EQ(Launcher->Completions, 1);
}

TEST_F(Module_Test, TimeRunningOutWhileTheExitConfirmationIsOpenClosesOnce)
{
    Start(0);
    V.Elapsed = 2699;
    int completions_while_open = -1;
    zp::seam::setWhileOpen([&](const zp::RecordedBox &box) {
        if (!box.confirmation)
            return;
        F()->Timer1Timer(); // the last tick arrives while the student thinks
        Process();
        completions_while_open = Launcher->Completions;
    });
    zp::seam::queueConfirmAnswer(true);
    Click(F()->But_Exit);
    zp::seam::setWhileOpen({});
    EXPECT_EQ(completions_while_open, 0) << "no hand-back while module code waits in a dialog";
    const auto boxes = zp::seam::takeRecorded();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].confirmation);
    EXPECT_FALSE(boxes[1].confirmation);
    EXPECT_FALSE(F()->isVisible());
    Process();
    EXPECT_EQ(Launcher->Completions, 1);
}

TEST_F(Module_Test, WindowManagerCloseIsRefused)
{
    Start(1);
    F()->close();
    EXPECT_TRUE(F()->isVisible());
    Process();
    EXPECT_EQ(Launcher->Completions, 0);
}

TEST_F(Module_Test, RunStartShowsTheStudentAndSetsSchemeAtPositionFive)
{
    Start(1, QStringLiteral("Сидоров/../Семён"));
    EXPECT_TRUE(F()->isVisible());
    EXPECT_EQ(F()->L_Name->text(), "Сидоров/../Семён");
    EXPECT_EQ(F()->L_Group->text(), "Группа 7 ");
    EXPECT_EQ(F()->L_Regim->text(), "Тренировка");
    EXPECT_EQ(F()->L_Date->text(), zp::todayShortDate());
    EXPECT_TRUE(F()->But_Next_Que->isEnabled());
    EXPECT_TRUE(F()->But_Que_Rew->isEnabled());
    EXPECT_TRUE(F()->Timer1->isActive());
    EXPECT_EQ(QFileInfo(Prot_Path()).absolutePath(), QDir(Work.path()).absoluteFilePath("Report"));
    EXPECT_EQ(V.Crank_Pos, 5);
    vt::TImage *piston = V.Sch_Num == 1 ? F()->Piston3 : V.Sch_Num == 2 ? F()->Piston4 : V.Sch_Num == 3 ? F()->Piston1 : F()->Piston2;
    EXPECT_EQ(piston->y(), vt::Piston_Top(V.Sch_Num, 5));
}

struct Retest_Case {
    const char *what;
    std::vector<vt::Prot_Rec> records;
    int cut_bytes;
    unsigned char regim;
    bool switches;
};

TEST_F(Module_Test, RetestRuleSwitchesASecondTestOfTheDayToTraining)
{
    const QString today = zp::todayShortDate();
    const std::vector<Retest_Case> cases{
        {"first record of today counts", {Record_Of(0, today, "Тестирование")}, 0, 0, true},
        {"a later testing answer of today", {Record_Of(0, "01.12.26", "Тренировка"), Record_Of(3, today, "Тестирование")}, 0, 0, true},
        {"training records of today only", {Record_Of(0, today, "Тренировка"), Record_Of(1, today, "Тренировка")}, 0, 0, false},
        {"testing records of other days", {Record_Of(0, "16.12.26", "Тестирование")}, 0, 0, false},
        {"cut file before any match", {Record_Of(0, "16.12.26", "Тестирование")}, 100, 0, false},
        {"training run reads nothing", {Record_Of(0, today, "Тестирование")}, 0, 1, false},
        {"a test of today written under a locale with the month first", {Record_Of(0, "12/17/26", "Тестирование")}, 0, 0, true},
        {"a test of another day in the same order", {Record_Of(0, "12/16/26", "Тестирование")}, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const QString name = QStringLiteral("Кузнецова Анна");
        Write_Records(vt::Protocol_Path(name), c.records, c.cut_bytes);
        const QByteArray before = [&] { QFile f(vt::Protocol_Path(name)); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        Start(c.regim, name);
        const auto boxes = zp::seam::takeRecorded();
        EXPECT_EQ(boxes.size(), c.switches ? 1 : 0);
        if (c.switches) {
            EXPECT_EQ(boxes[0].text, "Повторное выполнение теста в течение одного учебного дня не допускается. "
                                     "Работаем в режиме тренировки.");
            EXPECT_EQ(Record.Regim, 1);
        }
        const bool training = c.regim == 1 || c.switches;
        EXPECT_EQ(F()->L_Regim->text(), training ? "Тренировка" : "Тестирование");
        EXPECT_EQ(F()->But_Next_Que->isEnabled(), training);
        EXPECT_EQ(F()->But_Que_Rew->isEnabled(), training);
        QFile f(vt::Protocol_Path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the check never writes";
    }
}
