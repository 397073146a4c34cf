// The run's rules without a window: a view that remembers what it was told to show, and a
// writer that keeps the protocol in memory and refuses when told to.
#include "question_bank.h"
#include "run_controller.h"
#include "sequencing.h"
#include "zplatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>

namespace {

// Records what the controller tells the view instead of drawing it. Enabled starts with Answer and
// Next on and review off, so a later true for But_Que_Rew can only come from a Set_Enabled call. A
// button the map lacks reads false through operator[].
struct Fake_View : vt::Run_View {
    std::map<vt::Button, bool> Enabled{
        {vt::Button::But_Answer, true}, {vt::Button::But_Next_Que, true}, {vt::Button::But_Que_Rew, false}};
    bool Protocol_Count = false;
    QStringList Lines;
    uint8_t Diagram = 0, Scheme = 0;
    int Crank_Shows = 0;
    bool Clock = false, Shown = false;
    int Closes = 0;
    QStringList Told;
    std::deque<bool> Answers; // for Ask; none left answers No
    QStringList Asked;

    void Set_Caption(vt::Caption, const QString &) override {}
    void Set_Enabled(vt::Button which, bool enabled) override { Enabled[which] = enabled; }
    void Show_Protocol_Count(bool shown) override { Protocol_Count = shown; }
    void Clear_Question() override { Lines.clear(); }
    void Add_Line(const QString &line) override { Lines << line; }
    void Show_Only_Diagram(uint8_t d) override { Diagram = d; }
    void Show_Only_Scheme(uint8_t s) override { Scheme = s; }
    // Sets Scheme as well as counting, so after a crank is shown the scheme it belongs to also
    // counts as the one on screen.
    void Show_Crank(uint8_t s, uint8_t) override
    {
        Scheme = s;
        ++Crank_Shows;
    }
    void Show_Marker(uint8_t, uint8_t, const vt::Marker_State &) override {}
    void Set_Clock(bool running) override { Clock = running; }
    void Show_Window() override { Shown = true; }
    void Close_Window() override { ++Closes; }
    void Tell(const QString &text) override { Told << text; }
    // Each call takes up one scripted answer. With Answers = {true}, only the next Ask says yes,
    // and every later Ask says No.
    bool Ask(const QString &text) override
    {
        Asked << text;
        const bool yes = !Answers.empty() && Answers.front();
        if (!Answers.empty())
            Answers.pop_front();
        return yes;
    }
};

// Keeps the protocol in a vector. While Refusal is non-empty, every request fails with that text,
// so tests can make the start, the answers, the retest check and the review fail one at a time.
struct Memory_Writer : vt::Protocol_Writer {
    // Not the caller's date: the records must carry the writer's.
    QString Date = QStringLiteral("18.12.26");
    QString Refusal; // every request refused with it while set
    bool Tested = false;
    std::vector<vt::Prot_Rec> Records;
    QStringList Retests; // "name|group" of every retest check
    int Hellos = 0;

    // Counts refused calls too, so a test can check how often the run asked for its date, whether
    // or not the asking worked.
    zp::Result<vt::Writer_Hello> Hello() override
    {
        ++Hellos;
        if (!Refusal.isEmpty())
            return zp::Result<vt::Writer_Hello>::Failure(Refusal);
        return vt::Writer_Hello{Date, QStringLiteral("student"), QStringLiteral("lab-1")};
    }
    // Stores the first record only while the vector is empty, so Records[0] is the run's first
    // record and each later append adds one answer. After 15 answers the vector holds 16 records.
    // The path argument is ignored.
    zp::Result<> Append(const QString &, const vt::Prot_Rec &first, const vt::Prot_Rec &record) override
    {
        if (!Refusal.isEmpty())
            return zp::Result<>::Failure(Refusal);
        if (Records.empty())
            Records.push_back(first);
        Records.push_back(record);
        return zp::Result<>::Success();
    }
    // Logs the name and group before checking Refusal, so a refused check still shows up in
    // Retests.
    zp::Result<bool> Retest(const QString &name, const QString &group) override
    {
        Retests << name + u'|' + group;
        if (!Refusal.isEmpty())
            return zp::Result<bool>::Failure(Refusal);
        return Tested;
    }
    // With nothing recorded, this returns a review with Has_First left false. Otherwise it returns
    // the first record and the last min(max, size - 1) answers. For example, 3 records and max 15
    // give n = 2, so the answers are Records[1] and Records[2].
    zp::Result<vt::Writer_Review> Review_Tail(const QString &, uint32_t max) override
    {
        if (!Refusal.isEmpty())
            return zp::Result<vt::Writer_Review>::Failure(Refusal);
        vt::Writer_Review review;
        if (Records.empty())
            return review;
        review.Has_First = true;
        review.First = Records[0];
        // The subtraction leaves out the first record. It cannot wrap below zero here, because the
        // empty case has already returned.
        const size_t n = std::min<size_t>(max, Records.size() - 1);
        review.Answers.assign(Records.end() - qsizetype(n), Records.end());
        return review;
    }
};

class Run_Test : public ::testing::Test {
protected:
    // Fixes today at 17.12.2026, which differs from the writer's 18.12.26. That way a record dated
    // with the caller's day can be told apart from one dated with the writer's day.
    void SetUp() override
    {
        zp::Set_Today_Override(QDate(2026, 12, 17));
        Run.Attach(View);
        auto writer = std::make_unique<Memory_Writer>();
        // Keeps a raw pointer before ownership moves to Run, so tests can set Refusal and Tested
        // and read Records on the writer the controller uses.
        Writer = writer.get();
        Run.Use_Writer(std::move(writer));
        Run.Create();
    }
    // Clears the override so that later code sees the real date again.
    void TearDown() override { zp::Set_Today_Override(std::nullopt); }

    // Name, Date and Group are fixture members because Record holds their constData pointers, so
    // the byte arrays must outlive the run. A regim of 1 starts training and 0 starts testing, as
    // the L_Regim captions in the tests show. Date is the caller's short date under the override.
    void Start(unsigned char regim, const char *name = "Орлов Олег")
    {
        Name = zp::To_Cp1251(QString::fromUtf8(name));
        Date = zp::To_Cp1251(zp::Today_Short_Date());
        Record = TPup_Data{Name.constData(), Group.constData(), Date.constData(), regim};
        Run.Start(&Record);
        Run.Begin_Questions();
    }
    // Puts question id next, as the training order would.
    void Put(unsigned id)
    {
        // Starts from id - 1 because in training Next_Question moves to the following id. Put(1)
        // works because Next_Training_Id(0) is 1. The markers are cleared first so the last
        // question's marks do not carry over.
        S().Que_Id = static_cast<uint8_t>(id - 1);
        Run.Clear_Markers();
        Run.Next_Question();
        ASSERT_EQ(S().Que_Id, id);
    }
    // Answers the arc question on the screen: marks every expected marker on the diagram
    // and scheme its key accepts (diagram 3 where it may), or leaves one out for a wrong
    // answer.
    void Answer_Arc(bool right)
    {
        // Tries the diagrams in the order 3, 4, 1, 2 and uses the first one the answer key expects
        // for this question. It cycles the diagram and scheme selectors until both match the key.
        // If no diagram matches, nothing is marked and Answer still runs.
        const unsigned id = S().Que_Id;
        for (uint8_t d : {3, 4, 1, 2}) {
            vt::Expected exp;
            vt::Apply_Answer_Key(id, d, 1, exp);
            if (exp.Exp_Diag != d)
                continue;
            while (S().Diag_Num != d)
                Run.Select_Diagram();
            while (S().Sch_Num != exp.Exp_Sch)
                Run.Select_Scheme();
            // For a right answer, left_out starts true and no marker is skipped. For a wrong one,
            // the first expected marker is skipped, which makes the set of marks incomplete.
            bool left_out = right;
            for (int k = 1; k <= 65; ++k) {
                if (exp.Exp_Marks[k] == 0)
                    continue;
                if (!left_out) {
                    left_out = true;
                    continue;
                }
                Run.Mark(d, static_cast<uint8_t>(k));
            }
            break;
        }
        Run.Answer();
    }
    vt::Run_State &S() { return Run.State(); }
    QString Shown(vt::Caption which) const { return Run.Caption_Of(which); }

    Fake_View View;
    vt::Run_Controller Run;
    Memory_Writer *Writer = nullptr;
    QByteArray Name, Date, Group = zp::To_Cp1251(u"Группа 4");
    TPup_Data Record{};
};

// Captions come from the writer-free parts of the run. The first question's screen is a single
// line made of the bank's Text1 and Text2 joined together.
TEST_F(Run_Test, CreationShowsOneDrawnDiagramAndSchemeAndStartPutsTheFirstQuestion)
{
    EXPECT_TRUE(vt::Is_Panel_Number(S().Diag_Num));
    EXPECT_TRUE(vt::Is_Panel_Number(S().Sch_Num));
    EXPECT_EQ(View.Diagram, S().Diag_Num);
    EXPECT_EQ(View.Scheme, S().Sch_Num);
    EXPECT_EQ(Shown(vt::Caption::L_Time), "00 : 00");
    Start(1);
    EXPECT_TRUE(View.Shown);
    EXPECT_TRUE(View.Clock);
    EXPECT_EQ(Shown(vt::Caption::L_Name), "Орлов Олег");
    EXPECT_EQ(Shown(vt::Caption::L_Group), "Группа 4");
    EXPECT_EQ(Shown(vt::Caption::L_Regim), "Тренировка");
    EXPECT_EQ(Shown(vt::Caption::L_Date), zp::Today_Short_Date());
    EXPECT_TRUE(View.Enabled[vt::Button::But_Next_Que]);
    EXPECT_TRUE(View.Enabled[vt::Button::But_Que_Rew]);
    EXPECT_EQ(S().Crank_Pos, 5);
    EXPECT_EQ(S().Que_Id, 1);
    EXPECT_EQ(Shown(vt::Caption::Ques_Num), "1");
    ASSERT_EQ(View.Lines.size(), 1);
    EXPECT_EQ(View.Lines[0], QString::fromUtf8(vt::Bank(1)->Text1) + QString::fromUtf8(vt::Bank(1)->Text2));
}

// Question 1 is an arc, 70 is a point and 95 is a choice, and the test checks how marking behaves
// for each kind.
TEST_F(Run_Test, MarkingFollowsTheQuestionKind)
{
    Start(1);
    // Arc: every click marks, the back step takes the last one back.
    Put(1);
    while (S().Diag_Num != 3)
        Run.Select_Diagram();
    Run.Hover(3, 4);
    EXPECT_EQ(S().Markers[3][4].Look, vt::Marker_Look::Hover);
    Run.Mark(3, 5);
    Run.Mark(3, 6);
    Run.Leave_Markers();
    EXPECT_EQ(S().Markers[3][4].Look, vt::Marker_Look::None) << "a hover dot goes when the mouse leaves";
    EXPECT_EQ(S().Markers[3][5].Look, vt::Marker_Look::Red);
    // The back step undoes only the most recent mark, 6, and leaves 5 marked.
    Run.Back_Step();
    EXPECT_EQ(S().Marked[5], 1);
    EXPECT_EQ(S().Marked[6], 0);
    EXPECT_EQ(S().Markers[3][6].Flag, 0);
    EXPECT_EQ(S().Markers[3][6].Look, vt::Marker_Look::None);

    // Point: one mark locks marking until the back step.
    Put(70);
    EXPECT_EQ(S().Sch_Num, 2);
    while (S().Diag_Num != 1)
        Run.Select_Diagram();
    Run.Mark(1, 25);
    // Ignored because the mark on 25 has already set Answer_Lock.
    Run.Mark(1, 21);
    EXPECT_EQ(S().Marked[21], 0);
    EXPECT_EQ(S().Answer_Lock, 1);
    Run.Back_Step();
    Run.Mark(1, 21);
    EXPECT_EQ(S().Marked[21], 1);

    // Choice: its diagram, its red point, marking locked and no hover dot.
    Put(95);
    EXPECT_EQ(S().Diag_Num, 1);
    EXPECT_EQ(View.Diagram, 1);
    EXPECT_EQ(S().Markers[1][26].Flag, 1);
    EXPECT_EQ(S().Prot_Recs[S().Que_Count].Marks[25], 1);
    Run.Mark(1, 3);
    EXPECT_EQ(S().Markers[1][3].Flag, 0);
    Run.Hover(1, 4);
    EXPECT_EQ(S().Markers[1][4].Look, vt::Marker_Look::None);
}

// Skip moves on to the next id without raising Que_Count. It clears the old text, so only the new
// question's single line remains. The crank then wraps: one Spin from 35 gives 0, and one
// Spin_Back from 0 gives 35.
TEST_F(Run_Test, SkipKeepsTheCountAndTheCrankWrapsBothWays)
{
    Start(1);
    Run.Skip();
    EXPECT_EQ(S().Que_Id, 2);
    EXPECT_EQ(S().Que_Count, 1u);
    EXPECT_EQ(View.Lines.size(), 1);
    while (S().Sch_Num != 1)
        Run.Select_Scheme();
    EXPECT_EQ(S().Crank_Pos, 5);
    Run.Set_Crank(1, 35);
    Run.Spin(1);
    EXPECT_EQ(S().Crank_Pos, 0);
    Run.Spin_Back(1);
    EXPECT_EQ(S().Crank_Pos, 35);
}

// Start(0) is testing, so Next is off and questions are drawn rather than put. Sixteen records are
// expected: the writer's first record plus 15 answers. The first Review after the test opens the
// 15 recorded answers. The second one ends the review by closing the window once.
TEST_F(Run_Test, AnswersAreCountedMarkedAndRecordedAndATestEndsAfterFifteen)
{
    Start(0);
    EXPECT_FALSE(View.Enabled[vt::Button::But_Next_Que]);
    for (int n = 1; n <= 15; ++n) {
        // Testing draws its questions; answer each arc one right, the rest left unmarked.
        const bool arc = vt::Kind_Of(S().Que_Id) == vt::Que_Kind::Arc;
        if (arc)
            Answer_Arc(true);
        else
            Run.Answer();
        ASSERT_TRUE(View.Told.isEmpty()) << View.Told.join('|').toStdString();
    }
    EXPECT_EQ(S().Test_Done, 1);
    EXPECT_FALSE(View.Clock);
    EXPECT_FALSE(View.Enabled[vt::Button::But_Answer]);
    EXPECT_TRUE(View.Enabled[vt::Button::But_Que_Rew]);
    EXPECT_EQ(Shown(vt::Caption::Good_Que_Num), QString::number(S().Good_Count));
    EXPECT_EQ(Shown(vt::Caption::Mark_Num), QString::number(vt::Mark_For(S().Good_Count, 15)));
    ASSERT_EQ(Writer->Records.size(), 16u);
    EXPECT_EQ(Writer->Hellos, 1) << "the run's date is asked once";
    for (const vt::Prot_Rec &r : Writer->Records)
        EXPECT_EQ(vt::Get_Short(r.Date, 8), "18.12.26") << "the writer's date, not the caller's";
    EXPECT_EQ(vt::Get_Short(Writer->Records[0].Name, 17), "Орлов Олег");
    EXPECT_EQ(Writer->Records[15].No, 15);
    // The review after the test shows the test of the writer's day.
    Run.Review();
    EXPECT_EQ(Shown(vt::Caption::L_All_Ans_Num), "15");
    Run.Review();
    EXPECT_EQ(View.Closes, 1);
    // Leaving a finished test asks nothing.
    Run.Exit();
    EXPECT_TRUE(View.Asked.isEmpty());
    EXPECT_EQ(View.Closes, 1);
}

// Because the refusal is set before Start, Hello fails and the run has no date yet. The first
// attempt therefore fails on the date. After Run_Date is set, the second attempt reaches Append,
// which is refused too. Neither attempt may change the counters or the question.
TEST_F(Run_Test, AnAnswerTheWriterDoesNotRecordLeavesTheCountersAsTheyWere)
{
    // A writer that cannot tell the date at the start is asked again at the answer.
    Writer->Refusal = QStringLiteral("Папка протоколов недоступна");
    Start(1);
    EXPECT_TRUE(View.Told.isEmpty()) << "training has no retest check to fail";
    Put(3);
    const QString good_before = Shown(vt::Caption::Good_Que_Num);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Answer_Arc(true);
            ADD_FAILURE() << "an answer not recorded must not pass";
        } catch (const vt::Protocol_Error &e) {
            EXPECT_STREQ(e.what(), "Папка протоколов недоступна");
        }
        EXPECT_EQ(S().Good_Count, 0u);
        EXPECT_EQ(Shown(vt::Caption::Good_Que_Num), good_before);
        EXPECT_EQ(S().Que_Id, 3) << "the question stays for another try";
        // The second time the date is known and the append itself is refused.
        if (attempt == 0)
            S().Run_Date = Writer->Date;
    }
    EXPECT_TRUE(Writer->Records.empty());
    Writer->Refusal.clear();
    // No new marks are made here. The marks left from the failed attempts are what is scored,
    // giving Good_Count 1 and two records.
    Run.Answer();
    EXPECT_EQ(S().Good_Count, 1u);
    EXPECT_EQ(S().Que_Id, 4);
    EXPECT_EQ(Writer->Records.size(), 2u);
}

// Elapsed is moved to two below Time_Limit. The first of the next two ticks leaves the test open,
// and the second reaches the limit: the clock stops, the user is told once and the window closes
// once.
TEST_F(Run_Test, TheClockCountsAndEndsATestOnceAtItsLimit)
{
    Start(0);
    Run.Tick();
    EXPECT_EQ(Shown(vt::Caption::L_Time), "00:01");
    S().Elapsed = S().Time_Limit - 2;
    Run.Tick();
    EXPECT_EQ(View.Closes, 0);
    Run.Tick();
    EXPECT_FALSE(View.Clock);
    ASSERT_EQ(View.Told.size(), 1);
    EXPECT_EQ(View.Told[0], "Время, отведенное на выполнение теста, истекло. Тест не выполнен.");
    EXPECT_EQ(View.Closes, 1);
    View.Answers = {true};
    Run.Exit(); // the confirmation answered after the time-out closes nothing more
    EXPECT_EQ(View.Closes, 1);
}

// With no scripted answers, the first Ask answers No and the window stays open. The scripted yes
// then closes it.
TEST_F(Run_Test, ExitAsksOnlyInAnUnfinishedTest)
{
    Start(0);
    Run.Exit();
    ASSERT_EQ(View.Asked.size(), 1);
    EXPECT_EQ(View.Asked[0],
              "Вы ответили не на все вопросы теста. Тест считается не выполненным. Завершить тестирование?");
    EXPECT_EQ(View.Closes, 0);
    View.Answers = {true};
    Run.Exit();
    EXPECT_EQ(View.Closes, 1);
}

// When Retest reports an earlier test that day, the run switches to training. It also rewrites
// Regim in the caller's own Record to 1.
TEST_F(Run_Test, ASecondTestOfTheDayRunsAsTraining)
{
    Writer->Tested = true;
    Start(0);
    EXPECT_EQ(Writer->Retests, QStringList{"Орлов Олег|Группа 4"}) << "asked by name and group";
    ASSERT_EQ(View.Told.size(), 1);
    EXPECT_EQ(View.Told[0],
              "Повторное выполнение теста в течение одного учебного дня не допускается. Работаем в режиме тренировки.");
    EXPECT_EQ(Record.Regim, 1);
    EXPECT_TRUE(Run.Training());
    EXPECT_EQ(Shown(vt::Caption::L_Regim), "Тренировка");
    EXPECT_TRUE(View.Enabled[vt::Button::But_Que_Rew]);
}

// A refused retest check is reported with its reason, and the run stays in testing. Start(1) then
// shows that training makes no retest call at all.
TEST_F(Run_Test, ATestWhoseRetestCheckFailsIsToldAndGoesOn)
{
    Writer->Refusal = QStringLiteral("Журнал записей повреждён");
    Start(0);
    ASSERT_EQ(View.Told.size(), 1);
    EXPECT_EQ(View.Told[0], "Не удалось проверить, выполнялся ли тест сегодня.\nЖурнал записей повреждён");
    EXPECT_FALSE(Run.Training());
    EXPECT_EQ(Shown(vt::Caption::L_Regim), "Тестирование");

    // Training asks nothing of the rule.
    Writer->Retests.clear();
    Start(1);
    EXPECT_TRUE(Writer->Retests.isEmpty());
}

// The first Review has nothing recorded to open, so it reports failure and stays out of review.
// Next, question 1 is answered right and question 2 wrong. Put(17) is then on screen when the
// review opens. The review shows the two answers, and Skip steps through them and wraps back to
// the first. Leaving the review restores the clock, the Answer button and the count, and goes on
// to question 18. A refused review adds the writer's reason after a newline.
TEST_F(Run_Test, ReviewStepsThroughTheAnswersAndResumesAfterTheQuestionItLeft)
{
    Start(1);
    Run.Review();
    ASSERT_EQ(View.Told.size(), 1);
    EXPECT_EQ(View.Told[0], "Не удалось открыть протокол. ");
    EXPECT_EQ(S().Review_Mode, 0);
    View.Told.clear();

    Put(1);
    Answer_Arc(true);
    Answer_Arc(false); // question 2
    Put(17);
    const uint32_t count = S().Que_Count;
    Run.Review();
    EXPECT_EQ(S().Review_Mode, 1);
    EXPECT_FALSE(View.Clock);
    EXPECT_FALSE(View.Enabled[vt::Button::But_Answer]);
    EXPECT_TRUE(View.Protocol_Count);
    EXPECT_EQ(Shown(vt::Caption::But_Que_Rew), "Прекратить просмотр");
    EXPECT_EQ(Shown(vt::Caption::But_Next_Que), "Следующий ответ");
    EXPECT_EQ(Shown(vt::Caption::Ques_Count), "Просмотрено ответов");
    EXPECT_EQ(Shown(vt::Caption::L_All_Ans_Num), "2");
    EXPECT_EQ(S().Que_Id, 1);
    EXPECT_EQ(Shown(vt::Caption::Good_Que_Num), "1");
    Run.Skip();
    EXPECT_EQ(S().Que_Id, 2);
    EXPECT_EQ(Shown(vt::Caption::Ques_Num), "2");
    Run.Skip();
    EXPECT_EQ(Shown(vt::Caption::Ques_Num), "1");

    Run.Review();
    EXPECT_EQ(S().Review_Mode, 0);
    EXPECT_TRUE(View.Clock);
    EXPECT_TRUE(View.Enabled[vt::Button::But_Answer]);
    EXPECT_FALSE(View.Protocol_Count);
    EXPECT_EQ(Shown(vt::Caption::Ques_Count), "Задано вопросов");
    EXPECT_EQ(S().Que_Count, count);
    EXPECT_EQ(S().Que_Id, 18);
    EXPECT_TRUE(View.Told.isEmpty());

    // A review the writer refuses names its reason and ends as a stop does.
    Writer->Refusal = QStringLiteral("Протокол не сходится с журналом записей");
    Run.Review();
    ASSERT_EQ(View.Told.size(), 1);
    EXPECT_EQ(View.Told[0], "Не удалось открыть протокол. \nПротокол не сходится с журналом записей");
    EXPECT_EQ(S().Review_Mode, 0);
    EXPECT_TRUE(View.Enabled[vt::Button::But_Answer]);
}

} // namespace
