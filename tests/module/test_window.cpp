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

namespace {

// Counts the panels whose isHidden() is false. It uses isHidden rather than isVisible because
// right after creation the top-level window is itself hidden, so every child would report
// isVisible() false. With exactly one panel left unhidden, the count is 1.
int Shown_Count(const std::array<QFrame *, 4> &panels)
{
    return static_cast<int>(std::count_if(panels.begin(), panels.end(), [](QFrame *p) { return !p->isHidden(); }));
}

// Samples pixel (2, 2). Markers are 6 by 6, as the marker test below checks, so this point lies
// inside the drawn dot; blue means a hover dot and red means a mark.
QColor Centre_Colour(const vt::TImage *m) { return m->Picture().pixelColor(2, 2); }

// Builds a zero-initialised record that only carries a question number, a date and a mode.
// Set_Short is given widths 8 and 12 for the Date and Regim fields, and every other field stays
// zero; for example, No is 0 in the first record of each retest case.
vt::Prot_Rec Record_Of(uint8_t que, const QString &date, const QString &regim)
{
    vt::Prot_Rec r{};
    r.Que = que;
    vt::Set_Short(r.Date, 8, date);
    vt::Set_Short(r.Regim, 12, regim);
    return r;
}

// Writes each record as its raw bytes, sizeof each, so the protocol file looks like one the module
// wrote. It then appends extra_bytes of 'x'; a cut of 100 is shorter than one record and leaves a
// partial tail for the reader to cope with.
void Write_Records(const QString &path, const std::vector<vt::Prot_Rec> &records, int extra_bytes = 0)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // ASSERT_TRUE inside a void helper returns only from this helper. On failure the calling test
    // goes on with no file written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const auto &r : records)
        f.write(reinterpret_cast<const char *>(&r), sizeof r);
    // With the default of zero this appends an empty array, so the file holds whole records only.
    f.write(QByteArray(extra_bytes, 'x'));
}

} // namespace

TEST_F(Module_Test, CreationShowsOneDiagramAndOneSchemeHiddenWindowAndInitialCaptions)
{
    TPup_Data record{};
    // Showing before Create_Module must refuse with 0, because no window exists yet to show.
    EXPECT_EQ(vt::Show_Module(&record), 0) << "no run without a window";
    ASSERT_EQ(vt::Create_Module(Launcher), 1);
    EXPECT_TRUE(F()->isHidden());
    EXPECT_STREQ(F()->metaObject()->className(), "TVt_Ring_f");
    // Of the four diagram panels exactly one is unhidden, whichever number creation picked; the
    // scheme panels follow the same rule.
    EXPECT_EQ(Shown_Count({Pnl("Kr_2_1"), Pnl("Kr_2_2"), Pnl("Kr_4_1"), Pnl("Kr_4_2")}), 1);
    EXPECT_EQ(Shown_Count({Pnl("Sch_2_1"), Pnl("Sch_2_2"), Pnl("Sch_4_1"), Pnl("Sch_4_2")}), 1);
    // The unhidden panels must be the ones that Diag_Num and Sch_Num name, so the state and the
    // view agree from the start.
    EXPECT_FALSE(Diag_Panel(S().Diag_Num)->isHidden());
    EXPECT_FALSE(Sch_Panel(S().Sch_Num)->isHidden());
    EXPECT_EQ(S().Test_Length, 15);
    // The limit is counted in ticks. The time-limit test below shows that the 2700th tick reads
    // "45:00", so one tick is one second.
    EXPECT_EQ(S().Time_Limit, 2700);
    for (QWidget *fuel : {Img("Fuel1"), Img("Fuel2"), Img("Fuel3"), Img("Fuel4")})
        EXPECT_TRUE(fuel->isHidden());
    // Before any run the question label reads "00". A started run shows "1".
    EXPECT_EQ(Lbl("Ques_Num")->text(), "00");
    EXPECT_EQ(Lbl("Good_Que_Num")->text(), "00");
    EXPECT_EQ(Lbl("Mark_Num")->text(), "2");
    EXPECT_EQ(Lbl("L_Time")->text(), "00 : 00");
    EXPECT_FALSE(Btn("But_Que_Rew")->isEnabled());
    EXPECT_FALSE(Child<QPlainTextEdit>("Vopros")->isEnabled());
    EXPECT_EQ(F()->findChild<QLabel *>("L_Time")->parentWidget(), Child<QGroupBox>("Time_Box"));
}

// Probes positions 1 to 65 on each of the four diagrams. Positions past Marker_Count(d) must have
// no marker, and every existing marker starts with no picture and a Tag of 0.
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
    // The sum of Marker_Count over the four diagrams.
    EXPECT_EQ(total, 163);
    // findChild matches names case-sensitively, so these two lookups pin down the differing first
    // letters "i" and "I" on the same panel.
    EXPECT_EQ(Pnl("Kr_4_2")->findChild<vt::TImage *>("i4_2_37"), Marker(4, 37));
    EXPECT_EQ(Pnl("Kr_4_2")->findChild<vt::TImage *>("I4_2_49"), Marker(4, 49));
    // The same marker number sits at different points on different diagrams: 1:9 is at (390, 205)
    // and 2:9 is at (387, 202).
    EXPECT_EQ(Marker(1, 9)->pos(), QPoint(390, 205));
    EXPECT_EQ(Marker(2, 9)->pos(), QPoint(387, 202));
}

TEST_F(Module_Test, RotateButtonsTurnTheCrankAndLoadAHeadPictureOnlyWhenItChanges)
{
    Start(1);
    // Scheme 1: 35 is followed by 0 with the spray shown and the valves closed.
    Run().Set_Crank(1, 35);
    // 35 is scheme 1's last position; stepping back from 0 lands on 35 in the next test. One
    // forward click therefore wraps to 0.
    Click(Btn("SpinBtn3"));
    EXPECT_EQ(S().Crank_Pos, 0);
    EXPECT_EQ(Img("KrCyl3")->Tag, 1);
    EXPECT_FALSE(Img("Fuel3")->isHidden());
    EXPECT_EQ(Img("Piston3")->y(), 182);
    EXPECT_EQ(Lbl("L_Crank3")->text(), QStringLiteral("φ = 0°"));
    // From 7 one click reaches 8, where the head Tag changes from 1 to 2. A further click to 9
    // keeps Tag 2. An unchanged cacheKey there proves the picture object was not reloaded, because
    // a fresh load gets a new key even when its pixels are equal.
    Run().Set_Crank(1, 7);
    const qint64 closed = Img("KrCyl3")->Picture().cacheKey();
    Click(Btn("SpinBtn3"));
    EXPECT_EQ(Img("KrCyl3")->Tag, 2);
    const qint64 open = Img("KrCyl3")->Picture().cacheKey();
    EXPECT_NE(open, closed);
    Click(Btn("SpinBtn3"));
    EXPECT_EQ(Img("KrCyl3")->Picture().cacheKey(), open) << "the same head must not be loaded again";

    // Every position of every scheme, turned by its button, matches the crank model and
    // the crank geometry.
    for (uint8_t s = 1; s <= 4; ++s) {
        // The control numbers do not follow the scheme numbers: scheme 1 uses the controls
        // numbered 3, scheme 2 uses 4, scheme 3 uses 1 and scheme 4 uses 2.
        QPushButton *spin = s == 1 ? Btn("SpinBtn3")
            : s == 2               ? Btn("SpinBtn4")
            : s == 3               ? Btn("SpinBtn1")
                                   : Btn("SpinBtn2");
        vt::TImage *piston = s == 1 ? Img("Piston3")
            : s == 2                ? Img("Piston4")
            : s == 3                ? Img("Piston1")
                                    : Img("Piston2");
        vt::TImage *fuel = s == 1 ? Img("Fuel3") : s == 2 ? Img("Fuel4") : s == 3 ? Img("Fuel1") : Img("Fuel2");
        // Scheme 2 has no head picture, so its head checks are skipped.
        vt::TImage *head = s == 1 ? Img("KrCyl3") : s == 3 ? Img("KrCyl1") : s == 4 ? Img("KrCyl2") : nullptr;
        // Starting at the last position makes the first click wrap to 0. The loop then visits 0 to
        // Last_Position(s) in order, each reached by one click.
        Run().Set_Crank(s, vt::Last_Position(s));
        for (int p = 0; p <= vt::Last_Position(s); ++p) {
            Click(spin);
            ASSERT_EQ(S().Crank_Pos, p);
            // Every in-range position must have a model entry; the piston height, spray visibility
            // and head Tag are all checked against it.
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
    // Stepping back from 0 wraps to the scheme's last position: 35, 40 and 72 for schemes 1, 2 and
    // 3. A position beyond the scheme's range, such as 50 on scheme 1, also steps back to the last
    // position. The angle label shows the degrees of the position landed on.
    const Case cases[] = {
        {1, Btn("SpinBack3"), Lbl("L_Crank3"), 8, 7, "φ = 109°"},
        {1, Btn("SpinBack3"), Lbl("L_Crank3"), 0, 35, "φ = 352°"},
        {2, Btn("SpinBack4"), Lbl("L_Crank4"), 0, 40, "φ = 360°"},
        {2, Btn("SpinBack4"), Lbl("L_Crank4"), 21, 20, "φ = 180°"},
        {3, Btn("SpinBack1"), Lbl("L_Crank1"), 0, 72, "φ = 720°"},
        {4, Btn("SpinBack2"), Lbl("L_Crank2"), 40, 39, "φ = 431°"},
        {1, Btn("SpinBack3"), Lbl("L_Crank3"), 50, 35, "φ = 352°"}, // left over from another scheme
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sch) << ":" << int(c.from));
        // Leaves only the case's scheme panel unhidden, so the click must work from that panel,
        // and afterwards Sch_Num must still name that scheme.
        for (int i = 1; i <= 4; ++i)
            Sch_Panel(i)->setVisible(i == c.sch);
        Run().Set_Crank(c.sch, c.from);
        Click(c.back);
        EXPECT_EQ(S().Crank_Pos, c.to);
        EXPECT_EQ(S().Sch_Num, c.sch);
        EXPECT_EQ(c.angle->text(), QString::fromUtf8(c.shown));
    }
    // Forward then back lands where it started, pictures and all.
    Run().Set_Crank(3, 33);
    const QImage crank = Img("Crank1")->Picture();
    const QImage head = Img("KrCyl1")->Picture();
    Click(Btn("SpinBtn1"));
    EXPECT_EQ(Img("KrCyl1")->Tag, 4);
    EXPECT_NE(Img("Crank1")->Picture(), crank);
    Click(Btn("SpinBack1"));
    EXPECT_EQ(S().Crank_Pos, 33);
    EXPECT_EQ(Img("KrCyl1")->Tag, 3);
    EXPECT_EQ(Img("KrCyl1")->Picture(), head);
    EXPECT_EQ(Img("Crank1")->Picture(), crank);
    EXPECT_EQ(Img("Piston1")->y(), vt::Piston_Top(3, 33));
}

TEST_F(Module_Test, SetCrankOutsideTheTablesShowsThePanelAndChangesNoPicture)
{
    Start(1);
    // Position 60 on scheme 3 shows that scheme's panel, places the piston at the geometry's
    // height and leaves the head at Tag 1.
    Run().Set_Crank(3, 60);
    EXPECT_FALSE(Pnl("Sch_4_1")->isHidden());
    EXPECT_EQ(Img("Piston1")->y(), vt::Piston_Top(3, 60));
    EXPECT_EQ(Img("KrCyl1")->Tag, 1);
    const int top = Img("Piston3")->y();
    const qint64 crank = Img("Crank3")->Picture().cacheKey();
    // 50 lies past scheme 1's last position, 35. The panel is shown, but the piston, the crank
    // picture and the angle label get nothing new, while Crank_Pos still stores 50.
    Run().Set_Crank(1, 50);
    EXPECT_FALSE(Pnl("Sch_2_1")->isHidden());
    EXPECT_EQ(Img("Piston3")->y(), top);
    EXPECT_EQ(Img("Crank3")->Picture().cacheKey(), crank);
    EXPECT_TRUE(Lbl("L_Crank3")->text().isEmpty()) << "no angle for a position the scheme does not have";
    EXPECT_EQ(S().Crank_Pos, 50);
    // Forward from an out-of-range position wraps to 0 rather than going on to 51.
    Click(Btn("SpinBtn3"));
    EXPECT_EQ(S().Crank_Pos, 0);
}

TEST_F(Module_Test, SchemeSelectionStartsEachSchemeAtPositionFive)
{
    Start(1);
    // After this, scheme 3 stands at position 5; 35 clicks then bring it to 5 + 35 = 40, where the
    // head shows Tag 2.
    Show(S().Diag_Num, 3);
    for (int i = 0; i < 35; ++i)
        Click(Btn("SpinBtn1"));
    EXPECT_EQ(S().Crank_Pos, 40);
    EXPECT_EQ(Img("KrCyl1")->Tag, 2);
    // With four schemes, four selections come back round to scheme 3. Each selection restarts the
    // crank at 5, even on the scheme already shown, so the head returns to Tag 1.
    for (int i = 0; i < 4; ++i)
        Click(Btn("But_Scheme_Sel"));
    EXPECT_EQ(S().Sch_Num, 3);
    EXPECT_EQ(S().Crank_Pos, 5);
    EXPECT_EQ(Img("KrCyl1")->Tag, 1);
    EXPECT_EQ(Shown_Count({Pnl("Sch_2_1"), Pnl("Sch_2_2"), Pnl("Sch_4_1"), Pnl("Sch_4_2")}), 1);
}

TEST_F(Module_Test, HoverShowsABlueDotThatTheDiagramRemovesAndNeverReplacesRed)
{
    Start(1);
    Put(1);
    Show(3, S().Sch_Num);
    // Diagram 3 is drawn on Kr_4_1, whose image Kr_4_1i lies under the markers. Moving the mouse
    // onto that image is what removes the blue dot.
    vt::TImage *m = Marker(3, 5);
    QTest::mouseMove(m, {3, 3});
    ASSERT_TRUE(m->Has_Picture());
    EXPECT_EQ(Centre_Colour(m), QColor(0, 0, 255));
    QTest::mouseMove(Img("Kr_4_1i"), {20, 20});
    EXPECT_FALSE(m->Has_Picture());

    // A click turns the marker red. A later hover and leave must neither recolour it blue nor
    // clear it.
    Click(m);
    QTest::mouseMove(m, {3, 3});
    QTest::mouseMove(Img("Kr_4_1i"), {20, 20});
    EXPECT_EQ(Centre_Colour(m), QColor(255, 0, 0));

    Put(82); // a choice question shows no hover dot
    QTest::mouseMove(Marker(4, 3), {3, 3});
    EXPECT_FALSE(Marker(4, 3)->Has_Picture());
}

TEST_F(Module_Test, BackStepUndoesOnlyTheLastMark)
{
    Start(1);
    Put(1);
    Show(3, S().Sch_Num);
    for (int k : {5, 6, 7})
        Click(Marker(3, k));
    // Undo reaches back one mark only. The second back step finds nothing left to undo, so markers
    // 5 and 6 stay marked.
    Click(Btn("But_Back_Step"));
    Click(Btn("But_Back_Step"));
    EXPECT_EQ(Marker(3, 5)->Tag, 1);
    EXPECT_EQ(Marker(3, 6)->Tag, 1);
    EXPECT_EQ(Marker(3, 7)->Tag, 0);
    EXPECT_FALSE(Marker(3, 7)->Has_Picture());
    EXPECT_EQ(S().Marked[5], 1);
    EXPECT_EQ(S().Marked[6], 1);
    EXPECT_EQ(S().Marked[7], 0);

    // A red marker clicked again becomes the one the back step removes.
    Click(Marker(3, 5));
    Click(Btn("But_Back_Step"));
    EXPECT_EQ(Marker(3, 5)->Tag, 0);
    EXPECT_EQ(Marker(3, 6)->Tag, 1);
}

TEST_F(Module_Test, BackStepWithAMarkOfAnotherDiagramTouchesNoMarker)
{
    Start(1);
    Put(1);
    Show(4, S().Sch_Num);
    Click(Marker(4, 50));
    Show(1, S().Sch_Num);
    Click(Marker(1, 10));
    S().Last_Mark = 50; // the last click was on diagram 4, diagram 1 is shown
    S().Answer_Lock = 1;
    // With Last_Mark naming a marker of diagram 4 while diagram 1 is shown, the back step clears
    // Marked[50] and the answer lock but changes no marker Tag on either diagram.
    Click(Btn("But_Back_Step"));
    EXPECT_EQ(Marker(1, 10)->Tag, 1);
    EXPECT_EQ(Marker(4, 50)->Tag, 1);
    EXPECT_EQ(S().Marked[50], 0);
    EXPECT_EQ(S().Answer_Lock, 0);

    // A Last_Mark of 0 names no marker. The back step still lifts the lock and leaves every marker
    // as it was.
    S().Last_Mark = 0;
    S().Answer_Lock = 1;
    Click(Btn("But_Back_Step"));
    EXPECT_EQ(Marker(1, 10)->Tag, 1);
    EXPECT_EQ(S().Answer_Lock, 0);
}

TEST_F(Module_Test, PointQuestionTakesOneMarkUntilBackStep)
{
    Start(1);
    Put(70);
    Show(1, 2);
    // A point question accepts a single mark. The second click on 21 is refused until the back
    // step removes 25, after which 21 is accepted.
    Click(Marker(1, 25));
    Click(Marker(1, 21));
    EXPECT_EQ(Marker(1, 21)->Tag, 0);
    EXPECT_EQ(S().Marked[21], 0);
    Click(Btn("But_Back_Step"));
    EXPECT_EQ(Marker(1, 25)->Tag, 0);
    Click(Marker(1, 21));
    EXPECT_EQ(S().Marked[21], 1);
}

TEST_F(Module_Test, DiagramSelectionKeepsMarksOfThePanelLeft)
{
    Start(1);
    Put(1);
    Show(1, S().Sch_Num);
    Click(Marker(1, 3));
    // Starting on diagram 1, one selection moves to diagram 2, and three more go 3, 4, then 1
    // again. Marks made on each diagram stay in Marked across the switches.
    Click(Btn("But_Diag_Sel"));
    Click(Marker(2, 8));
    for (int i = 0; i < 3; ++i)
        Click(Btn("But_Diag_Sel"));
    EXPECT_EQ(S().Diag_Num, 1);
    EXPECT_EQ(Marker(1, 3)->Tag, 1);
    EXPECT_EQ(S().Marked[3], 1);
    EXPECT_EQ(S().Marked[8], 1);
}

TEST_F(Module_Test, TrainingPutsQuestionsInOrderAndSkipKeepsTheCount)
{
    Start(1);
    EXPECT_EQ(S().Que_Id, 1);
    EXPECT_EQ(Lbl("Ques_Num")->text(), "1");
    // The question text is Text1 followed directly by Text2 with no line break, so the editor
    // holds one block.
    EXPECT_EQ(Child<QPlainTextEdit>("Vopros")->toPlainText(),
              QString::fromUtf8(vt::Bank(1)->Text1) + QString::fromUtf8(vt::Bank(1)->Text2));
    EXPECT_EQ(Child<QPlainTextEdit>("Vopros")->document()->blockCount(), 1);
    // A skip moves to the next question id but does not count it, so the label stays at "1".
    Click(Btn("But_Next_Que"));
    EXPECT_EQ(S().Que_Id, 2);
    EXPECT_EQ(Lbl("Ques_Num")->text(), "1");
    EXPECT_EQ(Child<QPlainTextEdit>("Vopros")->document()->blockCount(), 1);
    // From id 100 the next id is 1, so training order wraps instead of running past the bank.
    S().Que_Id = 100;
    Click(Btn("But_Next_Que"));
    EXPECT_EQ(S().Que_Id, 1);
}

TEST_F(Module_Test, ChoiceQuestionPlacesItsRedPointAndLocksMarking)
{
    Start(1);
    Put(95);
    EXPECT_EQ(S().Diag_Num, 1);
    EXPECT_EQ(Shown_Count({Pnl("Kr_2_1"), Pnl("Kr_2_2"), Pnl("Kr_4_1"), Pnl("Kr_4_2")}), 1);
    EXPECT_EQ(Marker(1, 26)->Tag, 1);
    EXPECT_EQ(Centre_Colour(Marker(1, 26)), QColor(255, 0, 0));
    // Marks in the protocol record are indexed from zero, so marker 26 is stored at index 25,
    // while Marked is indexed by the marker number itself.
    EXPECT_EQ(S().Prot_Recs[S().Que_Count].Marks[25], 1);
    // The lock set by the choice question refuses new marks until a back step lifts it, as the
    // clicks on marker 3 show.
    EXPECT_EQ(S().Answer_Lock, 1);
    Click(Marker(1, 3));
    EXPECT_EQ(Marker(1, 3)->Tag, 0);
    Click(Btn("But_Back_Step"));
    Click(Marker(1, 3));
    EXPECT_EQ(Marker(1, 3)->Tag, 1);
}

TEST_F(Module_Test, PointQuestionSetsItsSchemeAndCrank)
{
    Start(1);
    Put(56);
    EXPECT_EQ(S().Sch_Num, 3);
    EXPECT_EQ(S().Crank_Pos, 60);
    EXPECT_EQ(S().Exp.Exp_Sch, 3);
    EXPECT_EQ(Shown_Count({Pnl("Sch_2_1"), Pnl("Sch_2_2"), Pnl("Sch_4_1"), Pnl("Sch_4_2")}), 1);
    EXPECT_EQ(Img("Piston1")->y(), vt::Piston_Top(3, 60));
}

TEST_F(Module_Test, TestingNeverRepeatsAQuestionAndEndsAfterFifteenAnswers)
{
    // Mode 0 is testing and 1 is training; the retest cases use the same rule. Testing disables
    // skipping and review.
    Start(0);
    EXPECT_FALSE(Btn("But_Next_Que")->isEnabled());
    EXPECT_FALSE(Btn("But_Que_Rew")->isEnabled());
    std::set<unsigned> seen;
    for (int n = 1; n <= 15; ++n) {
        ASSERT_EQ(S().Que_Count, static_cast<uint32_t>(n));
        EXPECT_TRUE(S().Que_Id >= 1 && S().Que_Id <= 99);
        EXPECT_TRUE(seen.insert(S().Que_Id).second) << "repeated " << int(S().Que_Id);
        // Only even n are answered correctly: 2, 4, …, 14 makes 7 of 15, which the labels must
        // show with a mark of 2.
        Answer(n % 2 == 0);
    }
    EXPECT_EQ(S().Test_Done, 1);
    EXPECT_EQ(S().Que_Count, 15u);
    EXPECT_FALSE(Child<QTimer>("Timer1")->isActive());
    EXPECT_TRUE(Btn("But_Que_Rew")->isEnabled());
    EXPECT_FALSE(Btn("But_Answer")->isEnabled());
    EXPECT_EQ(S().Good_Count, 7u);
    EXPECT_EQ(Lbl("Good_Que_Num")->text(), "7");
    EXPECT_EQ(Lbl("Mark_Num")->text(), "2");
}

TEST_F(Module_Test, TrainingGoesOnPastTwoHundredAndFiftyFiveQuestionsRecordingEach)
{
    Start(1);
    for (int n = 1; n <= 300; ++n)
        Answer(true);
    // 300 answers put 301 questions, and each question put writes one 256-byte record to the
    // protocol.
    EXPECT_EQ(S().Que_Count, 301u);
    EXPECT_EQ(Lbl("Ques_Num")->text(), "301");
    EXPECT_EQ(Lbl("Good_Que_Num")->text(), "300");
    EXPECT_EQ(Lbl("Mark_Num")->text(), "5");
    EXPECT_EQ(QFileInfo(Prot_Path()).size(), 301 * 256);
    QFile f(Prot_Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the last of the 301 records. Its No and Good fields are held at 255 instead of
    // wrapping, which would give 301 mod 256 = 45 and 300 mod 256 = 44, while the labels still
    // show the full counts.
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
    Run().Tick();
    // Ticks are shown without the spaces of the initial "00 : 00" caption.
    EXPECT_EQ(Lbl("L_Time")->text(), "00:01");
    for (int i = 1; i < 3600; ++i)
        Run().Tick();
    // Minutes do not wrap at 60: 3600 ticks show "60:00", and 9600 ticks show "160:00".
    EXPECT_EQ(Lbl("L_Time")->text(), "60:00");
    for (int i = 0; i < 6000; ++i)
        Run().Tick();
    EXPECT_EQ(Lbl("L_Time")->text(), "160:00");
    // At 255:59 one more second wraps the clock to 00:00 rather than showing 256:00.
    S().Time_Min = 255;
    S().Time_Sec = 59;
    Run().Tick();
    EXPECT_EQ(Lbl("L_Time")->text(), "00:00");
    EXPECT_TRUE(F()->isVisible()) << "training has no time limit";
}

TEST_F(Module_Test, TimeLimitEndsTheTestOnceAndHandsControlBack)
{
    Start(0);
    // 2699 ticks stay within the limit: no message box appears and the window stays open.
    for (int i = 1; i < 2700; ++i)
        Run().Tick();
    EXPECT_TRUE(F()->isVisible());
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
    // The 2700th tick reaches 45:00. It shows exactly one timeout box, hides the window, stops the
    // timer and releases Work_Bmp.
    Run().Tick();
    EXPECT_EQ(Lbl("L_Time")->text(), "45:00");
    const auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, "Время, отведенное на выполнение теста, истекло. Тест не выполнен.");
    EXPECT_EQ(boxes[0].Caption, "Круговые диаграммы фаз газораспределения дизелей");
    EXPECT_FALSE(F()->isVisible());
    EXPECT_FALSE(Child<QTimer>("Timer1")->isActive());
    EXPECT_EQ(vt::Loaded_Module()->Work_Bmp, nullptr);
    // The completion reaches the launcher only once posted events are processed, so the count is
    // checked after Process.
    Process();
    EXPECT_EQ(Launcher->Completions, 1);
}

TEST_F(Module_Test, ExitAsksOnlyInAnUnfinishedTest)
{
    Start(0);
    // A "no" answer keeps the run going, with the window open and the timer running. Only the
    // second exit, answered "yes", closes the window.
    zp::seam::Queue_Confirm_Answer(false);
    Click(Btn("But_Exit"));
    auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].Confirmation);
    EXPECT_EQ(boxes[0].Text,
              "Вы ответили не на все вопросы теста. Тест считается не выполненным. Завершить тестирование?");
    EXPECT_TRUE(F()->isVisible());
    EXPECT_TRUE(Child<QTimer>("Timer1")->isActive());
    zp::seam::Queue_Confirm_Answer(true);
    Click(Btn("But_Exit"));
    EXPECT_FALSE(F()->isVisible());
    Process();
    EXPECT_EQ(Launcher->Completions, 1);
}

TEST_F(Module_Test, ExitInTrainingClosesWithoutAsking)
{
    Start(1);
    Click(Btn("But_Exit"));
    EXPECT_TRUE(zp::seam::Take_Recorded().isEmpty());
    EXPECT_FALSE(F()->isVisible());
    Process();
    EXPECT_EQ(Launcher->Completions, 1);
}

TEST_F(Module_Test, TimeRunningOutWhileTheExitConfirmationIsOpenClosesOnce)
{
    Start(0);
    // One tick short of the 2700 limit. The last tick is delivered from inside the open
    // confirmation dialog.
    S().Elapsed = 2699;
    int completions_while_open = -1;
    zp::seam::Set_While_Open([&](const zp::Recorded_Box &box) {
        if (!box.Confirmation)
            return;
        Run().Tick(); // the last tick arrives while the student thinks
        Process();
        completions_while_open = Launcher->Completions;
    });
    zp::seam::Queue_Confirm_Answer(true);
    Click(Btn("But_Exit"));
    zp::seam::Set_While_Open({});
    // Both the confirmation and the timeout try to end the run. Exactly one completion must
    // arrive, and only after the dialog has returned.
    EXPECT_EQ(completions_while_open, 0) << "no hand-back while module code waits in a dialog";
    const auto boxes = zp::seam::Take_Recorded();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].Confirmation);
    EXPECT_FALSE(boxes[1].Confirmation);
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
    // The name contains "/../" on purpose. It must be shown as given while the protocol file stays
    // in the work folder's Report directory.
    Start(1, QStringLiteral("Сидоров/../Семён"));
    EXPECT_TRUE(F()->isVisible());
    EXPECT_EQ(Lbl("L_Name")->text(), "Сидоров/../Семён");
    // The fixture's group carries a trailing space, and the label keeps it.
    EXPECT_EQ(Lbl("L_Group")->text(), "Группа 7 ");
    EXPECT_EQ(Lbl("L_Regim")->text(), "Тренировка");
    EXPECT_EQ(Lbl("L_Date")->text(), zp::Today_Short_Date());
    EXPECT_TRUE(Btn("But_Next_Que")->isEnabled());
    EXPECT_TRUE(Btn("But_Que_Rew")->isEnabled());
    EXPECT_TRUE(Child<QTimer>("Timer1")->isActive());
    EXPECT_EQ(QFileInfo(Prot_Path()).absolutePath(), QDir(Work.path()).absoluteFilePath("Report"));
    EXPECT_EQ(S().Crank_Pos, 5);
    vt::TImage *piston = S().Sch_Num == 1 ? Img("Piston3")
        : S().Sch_Num == 2                ? Img("Piston4")
        : S().Sch_Num == 3                ? Img("Piston1")
                                          : Img("Piston2");
    EXPECT_EQ(piston->y(), vt::Piston_Top(S().Sch_Num, 5));
}

// cut_bytes is the partial tail appended after the records, regim is the mode the run is started
// in, and switches says whether the run must be turned into training.
struct Retest_Case {
    const char *what;
    std::vector<vt::Prot_Rec> records;
    int cut_bytes;
    unsigned char regim;
    bool switches;
};

// An answer record of the protocol the retest rule reads: answer No of a run in mode regim
// on date, by the fixture's group unless another is named.
vt::Prot_Rec Answer_Of(uint8_t no, const QString &date, const QString &regim, const QString &group = "Группа 7 ")
{
    // Question 1 with the given answer number. The default group equals the fixture's group,
    // trailing space included, so the name and group match unless a case names another group.
    vt::Prot_Rec r = Record_Of(1, date, regim);
    r.No = no;
    vt::Set_Short(r.Group, 9, group);
    return r;
}

// The rule is the writer's, on its own date: a test opened today (answer 1 in testing) by
// this name and group, not voided.
TEST_F(Module_Test, RetestRuleSwitchesASecondTestOfTheDayToTraining)
{
    const QString today = zp::Today_Short_Date();
    // An older training record with No 0, so on its own it never counts as a test opened today.
    const vt::Prot_Rec first = Record_Of(0, "01.12.26", "Тренировка");
    // A switch is expected only when a record has today's date, No 1, "Тестирование" and the same
    // group. A partial tail after such a record does not hide it, and a run started in training
    // never checks.
    const std::vector<Retest_Case> cases{
        {"a test of today", {first, Answer_Of(1, today, "Тестирование")}, 0, 0, true},
        {"a test of today after training",
         {first, Answer_Of(1, today, "Тренировка"), Answer_Of(1, today, "Тестирование")},
         0,
         0,
         true},
        {"training of today only",
         {first, Answer_Of(1, today, "Тренировка"), Answer_Of(2, today, "Тренировка")},
         0,
         0,
         false},
        {"a test of another day", {first, Answer_Of(1, "16.12.26", "Тестирование")}, 0, 0, false},
        {"a namesake's test in another group", {first, Answer_Of(1, today, "Тестирование", "Группа 3")}, 0, 0, false},
        {"a test of today before a cut record", {first, Answer_Of(1, today, "Тестирование")}, 100, 0, true},
        {"a training run asks nothing", {first, Answer_Of(1, today, "Тестирование")}, 0, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fixture. The framework's own TearDown after the test then ends
        // the last case.
        TearDown();
        SetUp();
        const QString name = QStringLiteral("Кузнецова Анна");
        Write_Records(vt::Protocol_Path(name), c.records, c.cut_bytes);
        // Snapshot of the whole file before the run starts, compared byte for byte afterwards.
        const QByteArray before = [&] {
            QFile f(vt::Protocol_Path(name));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        Start(c.regim, name);
        const auto boxes = zp::seam::Take_Recorded();
        ASSERT_EQ(boxes.size(), c.switches ? 1 : 0) << (boxes.isEmpty() ? "" : boxes[0].Text.toStdString());
        if (c.switches) {
            EXPECT_EQ(boxes[0].Text,
                      "Повторное выполнение теста в течение одного учебного дня не допускается. "
                      "Работаем в режиме тренировки.");
            // The caller's record is switched to training in place, not only the labels.
            EXPECT_EQ(Record.Regim, 1);
        }
        const bool training = c.regim == 1 || c.switches;
        EXPECT_EQ(Lbl("L_Regim")->text(), training ? "Тренировка" : "Тестирование");
        EXPECT_EQ(Btn("But_Next_Que")->isEnabled(), training);
        EXPECT_EQ(Btn("But_Que_Rew")->isEnabled(), training);
        QFile f(vt::Protocol_Path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << "the check never writes";
    }
}

// The scheme and diagram panels are built from one table of names and members: each
// member the layout names holds the control of that name.
TEST_F(Module_Test, LayoutMembersHoldTheControlsOfTheirNames)
{
    ASSERT_EQ(vt::Create_Module(Launcher), 1);
    // The class name was checked in the creation test, so this cast matches the created window.
    auto *f = static_cast<TVt_Ring_f *>(F());
    const std::vector<std::pair<QWidget *, const char *>> members{
        {f->Kr_2_1, "Kr_2_1"},         {f->Kr_2_2, "Kr_2_2"},       {f->Kr_4_1, "Kr_4_1"},
        {f->Kr_4_2, "Kr_4_2"},         {f->Kr_2_1i, "Kr_2_1i"},     {f->Kr_2_2i, "Kr_2_2i"},
        {f->Kr_4_1i, "Kr_4_1i"},       {f->Kr_4_2i, "Kr_4_2i"},     {f->Sch_2_1, "Sch_2_1"},
        {f->Sch_2_2, "Sch_2_2"},       {f->Sch_4_1, "Sch_4_1"},     {f->Sch_4_2, "Sch_4_2"},
        {f->Sch_2_1i, "Sch_2_1i"},     {f->Sch_2_2i, "Sch_2_2i"},   {f->Sch_4_1i, "Sch_4_1i"},
        {f->Sch_4_2i, "Sch_4_2i"},     {f->KrCyl1, "KrCyl1"},       {f->KrCyl2, "KrCyl2"},
        {f->KrCyl3, "KrCyl3"},         {f->Piston1, "Piston1"},     {f->Piston2, "Piston2"},
        {f->Piston3, "Piston3"},       {f->Piston4, "Piston4"},     {f->Fuel1, "Fuel1"},
        {f->Fuel2, "Fuel2"},           {f->Fuel3, "Fuel3"},         {f->Fuel4, "Fuel4"},
        {f->SpinBtn1, "SpinBtn1"},     {f->SpinBtn2, "SpinBtn2"},   {f->SpinBtn3, "SpinBtn3"},
        {f->SpinBtn4, "SpinBtn4"},     {f->Crank1, "Crank1"},       {f->Crank2, "Crank2"},
        {f->Crank3, "Crank3"},         {f->Crank4, "Crank4"},       {f->SpinBack1, "SpinBack1"},
        {f->SpinBack2, "SpinBack2"},   {f->SpinBack3, "SpinBack3"}, {f->SpinBack4, "SpinBack4"},
        {f->L_Crank1, "L_Crank1"},     {f->L_Crank2, "L_Crank2"},   {f->L_Crank3, "L_Crank3"},
        {f->L_Crank4, "L_Crank4"},     {f->L_Time, "L_Time"},       {f->Ques_Num, "Ques_Num"},
        {f->But_Answer, "But_Answer"},
    };
    // findChild returns the first widget it finds with that name. Equality with the member shows
    // that no other widget of the same name is found ahead of it.
    for (const auto &[member, name] : members) {
        ASSERT_NE(member, nullptr) << name;
        EXPECT_EQ(member->objectName(), name);
        EXPECT_EQ(F()->findChild<QWidget *>(name), member) << name;
    }
    // Each scheme's parts lie on its own panel.
    EXPECT_EQ(f->Piston3->parentWidget(), f->Sch_2_1);
    EXPECT_EQ(f->Fuel4->parentWidget(), f->Sch_2_2);
    EXPECT_EQ(f->KrCyl1->parentWidget(), f->Sch_4_1);
    EXPECT_EQ(f->SpinBtn2->parentWidget(), f->Sch_4_2);
}
