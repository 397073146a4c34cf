/*
 * Drives one run of the module's window. It draws the starting panels, puts questions from the
 * bank, takes marks on the diagram markers, judges answers and records them through the protocol
 * writer, and shows recorded answers in review. Each change goes to State_ and then to View_ in
 * the same step, so the two stay alike. A run goes Create, Start, Begin_Questions, then Answer,
 * Skip and Review as buttons are pressed, with Tick each second. Staged records are numbered by
 * Que_Count from 1, and slot 0 is kept for the student's first record.
 */
#include "run_controller.h"

#include "crank_model.h"
#include "diagrams.h"
#include "question_bank.h"
#include "review.h"
#include "sequencing.h"
#include "stored_date.h"
#include "zplatform.h"

#include <algorithm>
#include <chrono>

namespace vt {

namespace {

const QString Text_Cannot_Open = QStringLiteral("Не удалось открыть протокол. ");

// A null field gives an empty string rather than a decode.
QString Record_Text(const char *cp1251) { return cp1251 ? zp::From_Cp1251(QByteArrayView(cp1251)) : QString(); }

} // namespace

// Without a student record the run counts as a test; any nonzero Regim is training.
bool Run_Controller::Training() const { return State_.Pup != nullptr && State_.Pup->Regim != 0; }

void Run_Controller::Set_Caption(Caption which, const QString &text)
{
    // The text is kept in State_.Captions as well as shown.
    State_.Captions[static_cast<size_t>(which)] = text;
    View_->Set_Caption(which, text);
}

void Run_Controller::Set_Mode_Display(bool training)
{
    Set_Caption(Caption::L_Regim, training ? Regim_Training : Regim_Testing);
    // A test can neither skip nor review until it ends.
    View_->Set_Enabled(Button::But_Next_Que, training);
    View_->Set_Enabled(Button::But_Que_Rew, training);
}

void Run_Controller::Set_Marker(uint8_t d, uint8_t k, Marker_State marker)
{
    State_.Markers[d][k] = marker;
    View_->Show_Marker(d, k, marker);
}

int Run_Controller::Shown_Marker_Count() const { return Marker_Count(State_.Diag_Num); }

Prot_Rec &Run_Controller::Staged(size_t n)
{
    // Grows the staged list so that index n exists; the returned reference holds only until the
    // list is grown or reassigned again.
    if (n >= State_.Prot_Recs.size())
        State_.Prot_Recs.resize(n + 1);
    return State_.Prot_Recs[n];
}

Protocol_Writer &Run_Controller::Writer()
{
    // The writer client is made on first use, whichever call comes first.
    if (!Writer_)
        Writer_ = std::make_unique<Writer_Client>();
    return *Writer_;
}

zp::Result<> Run_Controller::Know_Run_Date()
{
    // A date once known is kept for the run; a failed Hello leaves Run_Date empty, so the next
    // call asks again.
    if (!State_.Run_Date.isEmpty())
        return zp::Result<>::Success();
    const zp::Result<Writer_Hello> hello = Writer().Hello();
    if (!hello)
        return zp::Result<>::Failure(hello.Message());
    State_.Run_Date = hello.Value().Date;
    return zp::Result<>::Success();
}

// ---- Window creation and run start ----------------------------------------------------

void Run_Controller::Create()
{
    // One generator for the run, seeded from the clock and the system's entropy: its draws
    // are uniform without re-seeding before each one.
    std::seed_seq seed{static_cast<unsigned>(std::random_device{}()),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    State_.Rng.seed(seed);
    std::uniform_int_distribution<int> one_to_four(1, 4);
    State_.Diag_Num = static_cast<uint8_t>(one_to_four(State_.Rng));
    View_->Show_Only_Diagram(State_.Diag_Num);
    State_.Sch_Num = static_cast<uint8_t>(one_to_four(State_.Rng));
    View_->Show_Only_Scheme(State_.Sch_Num);
}

void Run_Controller::Start(TPup_Data *record)
{
    // Pup is set first, because Training() reads it in each step below.
    State_.Pup = record;
    Set_Caption(Caption::L_Name, Record_Text(record->Name));
    Set_Caption(Caption::L_Group, Record_Text(record->Group));
    State_.Prot_Name = Protocol_Path(Caption_Of(Caption::L_Name));
    Set_Mode_Display(Training());
    // The writer starts with the run, and its clock dates the run: the caller's clock or
    // zone cannot make a second test day of the same day. Without a date now, the first
    // answer asks again and says why it cannot be recorded.
    const zp::Result<> dated = Know_Run_Date();
    if (!Training()) {
        // By name and group: a namesake of another group has his own test.
        const zp::Result<bool> tested = dated
            ? Writer().Retest(Caption_Of(Caption::L_Name), Caption_Of(Caption::L_Group))
            : zp::Result<bool>::Failure(dated.Message());
        if (tested && tested.Value()) {
            View_->Tell(QStringLiteral("Повторное выполнение теста в течение одного учебного дня не допускается. "
                                       "Работаем в режиме тренировки."));
            // The student record itself is switched to training, so Training() holds for the rest
            // of the run.
            State_.Pup->Regim = ZARENT_REGIM_TRAINING;
            Set_Mode_Display(true);
        } else if (!tested) {
            View_->Tell(QStringLiteral("Не удалось проверить, выполнялся ли тест сегодня.\n") + tested.Message());
        }
    }
    // The date caption shows the student record's date, not the writer's Run_Date.
    Set_Caption(Caption::L_Date, Record_Text(record->Date));
    View_->Show_Window();
    View_->Set_Clock(true);
}

void Run_Controller::Begin_Questions()
{
    // Crank position 5 on the scheme currently chosen.
    Set_Crank(State_.Sch_Num, 5);
    Next_Question();
}

// ---- Crank mechanism --------------------------------------------------------------------

void Run_Controller::Set_Crank(uint8_t s, uint8_t p)
{
    State_.Crank_Pos = p;
    State_.Sch_Num = s;
    View_->Show_Crank(s, p);
}

void Run_Controller::Spin(uint8_t s) { Set_Crank(s, Next_Position(s, State_.Crank_Pos)); }

void Run_Controller::Spin_Back(uint8_t s) { Set_Crank(s, Previous_Position(s, State_.Crank_Pos)); }

// ---- Marking and panel selection --------------------------------------------------------

void Run_Controller::Hover(uint8_t d, uint8_t k)
{
    // No hover look in review or on a choice question; Que_Id 0, before the first question, counts
    // as Arc here.
    if (State_.Review_Mode == 1 || Kind_Of(State_.Que_Id) == Que_Kind::Choice)
        return;
    // Only a plain marker takes the hover look, and its Flag is kept.
    if (State_.Markers[d][k].Look == Marker_Look::None)
        Set_Marker(d, k, {Marker_Look::Hover, State_.Markers[d][k].Flag});
}

void Run_Controller::Leave_Markers()
{
    if (State_.Review_Mode == 1 || Kind_Of(State_.Que_Id) == Que_Kind::Choice)
        return;
    const int count = Shown_Marker_Count();
    for (int k = 1; k <= count; ++k) {
        // Unflagged markers go back to the default state; flagged ones keep their look.
        if (State_.Markers[State_.Diag_Num][k].Flag == 0)
            Set_Marker(State_.Diag_Num, static_cast<uint8_t>(k), {});
    }
}

void Run_Controller::Mark(uint8_t d, uint8_t k)
{
    if (State_.Answer_Lock == 1)
        return;
    // An already flagged marker is left as it is.
    if (State_.Markers[d][k].Flag == 0)
        Set_Marker(d, k, {Marker_Look::Red, 1});
    // Marked and Last_Mark follow only markers of the shown diagram within its marker count; a
    // mark elsewhere still turns red but counts for nothing.
    if (d == State_.Diag_Num && k >= 1 && k <= Shown_Marker_Count()) {
        State_.Marked[k] = 1;
        State_.Last_Mark = k;
    }
    // A point question takes one mark until Back_Step releases the lock; a choice question is
    // locked as soon as it is put.
    if (Kind_Of(State_.Que_Id) == Que_Kind::Point)
        State_.Answer_Lock = 1;
}

void Run_Controller::Back_Step()
{
    // Only a marker of the diagram on the screen is touched; a last mark made on another
    // diagram, or none yet, leaves every marker alone.
    if (State_.Last_Mark >= 1 && State_.Last_Mark <= Shown_Marker_Count())
        Set_Marker(State_.Diag_Num, State_.Last_Mark, {});
    // 65 is the last index of Marked; this check holds even where the shown diagram has fewer
    // markers.
    if (State_.Last_Mark >= 1 && State_.Last_Mark <= 65)
        State_.Marked[State_.Last_Mark] = 0;
    State_.Answer_Lock = 0;
}

void Run_Controller::Select_Diagram()
{
    State_.Diag_Num = Next_Panel(State_.Diag_Num);
    View_->Show_Only_Diagram(State_.Diag_Num);
}

void Run_Controller::Select_Scheme()
{
    State_.Sch_Num = Next_Panel(State_.Sch_Num);
    View_->Show_Only_Scheme(0);
    Set_Crank(State_.Sch_Num, 5);
}

// ---- Questions --------------------------------------------------------------------------

void Run_Controller::Clear_Markers()
{
    // Unlike Leave_Markers, flagged markers are reset too.
    const int count = Shown_Marker_Count();
    for (int k = 1; k <= count; ++k)
        Set_Marker(State_.Diag_Num, static_cast<uint8_t>(k), {});
}

void Run_Controller::Next_Question()
{
    State_.Answer_Lock = 0;
    State_.Que_Id =
        static_cast<uint8_t>(Training() ? Next_Training_Id(State_.Que_Id) : Draw_Test_Id(State_.Que_Used, State_.Rng));
    State_.Exp.Exp_Marks.fill(0);
    State_.Exp.Exp_Cranks.fill(0);
    State_.Marked.fill(0);
    View_->Clear_Question();
    // Indexed by id - 1: question 1 is slot 0.
    State_.Que_Used[State_.Que_Id - 1] = 1;
    ++State_.Que_Count;
    // Record n of the run lives at index n; after a Skip the skipped question's slot is used
    // again, so its Marks are cleared.
    Prot_Rec &staged = Staged(State_.Que_Count);
    std::fill(std::begin(staged.Marks), std::end(staged.Marks), 0);
    Set_Caption(Caption::Ques_Num, QString::number(State_.Que_Count));
    Put_Question();
}

void Run_Controller::Put_Question()
{
    const Bank_Entry *q = Bank(State_.Que_Id);
    // Ids outside 1..100 put nothing on the screen and no line in the memo.
    if (!q)
        return;
    State_.Que_Text1 = QString::fromUtf8(q->Text1);
    State_.Que_Text2 = QString::fromUtf8(q->Text2);
    switch (q->Kind) {
    case Que_Kind::Arc: break;
    case Que_Kind::Point:
        View_->Show_Only_Scheme(0);
        Set_Crank(q->Sch, q->Crank);
        if (q->Sets_Exp_Sch)
            State_.Exp.Exp_Sch = q->Sch;
        break;
    case Que_Kind::Choice:
        View_->Show_Only_Diagram(q->Diag);
        State_.Diag_Num = q->Diag;
        if (State_.Markers[q->Diag][q->Red_Mark].Flag == 0)
            Set_Marker(q->Diag, q->Red_Mark, {Marker_Look::Red, 1});
        // Markers count from 1 and Marks from 0: question 82, red mark 61 on diagram 4, sets
        // Marks[60].
        Staged(State_.Que_Count).Marks[q->Red_Mark - 1] = 1;
        // The red point set by the question is the answer; the lock keeps the student from adding
        // marks.
        State_.Answer_Lock = 1;
        break;
    }
    View_->Add_Line(State_.Que_Text1 + State_.Que_Text2);
}

void Run_Controller::Skip()
{
    if (State_.Review_Mode == 1) {
        // With no answer to show there is nothing to step to; the memo keeps its message.
        if (State_.Review_Count == 0)
            return;
        Clear_Markers();
        View_->Clear_Question();
        // Steps round the reviewed answers: with 3 of them, 1, 2, 3, then back to 1.
        State_.Que_Count = State_.Que_Count < State_.Review_Count ? State_.Que_Count + 1 : 1;
        Show_Answer(State_.Que_Count, Answer_Form::Next);
        return;
    }
    Clear_Markers();
    View_->Clear_Question();
    // Next_Question adds the one back, so a skipped question takes no number: skipping question 4
    // puts the next one as question 4 again.
    --State_.Que_Count;
    Next_Question();
}

// ---- Answer -----------------------------------------------------------------------------

void Run_Controller::Answer()
{
    Run_State &s = State_;
    // The selection buttons bring any number back to 1..4, but a reviewed record may have
    // left another on the screen: no answer is judged or recorded against no panel.
    if (!Is_Panel_Number(s.Diag_Num) || !Is_Panel_Number(s.Sch_Num)) {
        View_->Tell(QStringLiteral("Не выбраны диаграмма и схема. Выберите их кнопками "
                                   "\"Выбор диаграммы\" и \"Выбор схемы\"."));
        return;
    }

    Apply_Answer_Key(s.Que_Id, s.Diag_Num, s.Sch_Num, s.Exp);
    const bool wrong = Is_Wrong(s.Que_Id, s.Marked, s.Exp, s.Diag_Num, s.Sch_Num, s.Crank_Pos);
    // One more than Good_Count for a right answer, e.g. 4 right before and this one right gives 5,
    // and the mark is taken from 5 out of Que_Count.
    const uint32_t good = s.Good_Count + (wrong ? 0 : 1);
    const uint8_t mark = Mark_For(good, s.Que_Count);

    // Nothing is counted that is not recorded: the counters change only once the writer
    // has the answer on the disk, so a refused or failed write leaves the press without
    // effect.
    if (const zp::Result<> dated = Know_Run_Date(); !dated)
        throw Protocol_Error(dated.Message().toStdString());
    Prot_Rec &rec = Staged(s.Que_Count);
    rec.No = Count_Byte(s.Que_Count);
    rec.Diag = s.Diag_Num;
    rec.Sch = s.Sch_Num;
    rec.Que = s.Que_Id;
    rec.Mark = mark;
    rec.Good = Count_Byte(good);
    rec.Crank = s.Crank_Pos;
    // Each text field is given its width in the record: 8, 17, 8, 9 and 12.
    Set_Short(rec.Time, 8, Caption_Of(Caption::L_Time));
    Set_Short(rec.Name, 17, Caption_Of(Caption::L_Name));
    // The date is the writer's Run_Date, not the date caption.
    Set_Short(rec.Date, 8, s.Run_Date);
    Set_Short(rec.Group, 9, Caption_Of(Caption::L_Group));
    Set_Short(rec.Regim, 12, Caption_Of(Caption::L_Regim));
    // A choice answer keeps the marks its question set up: its red point.
    if (Kind_Of(s.Que_Id) != Que_Kind::Choice) {
        for (int k = 1; k <= 65; ++k)
            rec.Marks[k - 1] = s.Marked[k];
    }
    // The first record goes to a file that has none yet: the writer decides.
    Prot_Rec &first = s.Prot_Recs[0];
    // Rebuilt from the current captions at each answer, so whichever answer starts the file writes
    // the student's data as it is then.
    first = Prot_Rec{};
    Set_Short(first.Time, 8, Caption_Of(Caption::L_Time));
    Set_Short(first.Name, 17, Caption_Of(Caption::L_Name));
    Set_Short(first.Date, 8, s.Run_Date);
    Set_Short(first.Group, 9, Caption_Of(Caption::L_Group));
    Set_Short(first.Regim, 12, Caption_Of(Caption::L_Regim));
    if (const zp::Result<> written = Writer().Append(Caption_Of(Caption::L_Name), first, rec); !written)
        throw Protocol_Error(written.Message().toStdString());

    s.Good_Count = good;
    s.Cur_Mark = mark;
    Set_Caption(Caption::Good_Que_Num, QString::number(s.Good_Count));
    Set_Caption(Caption::Mark_Num, QString::number(s.Cur_Mark));

    Clear_Markers();
    // Training never ends on count; a test ends once Que_Count reaches Test_Length.
    if (s.Que_Count < s.Test_Length || Training()) {
        Next_Question();
        return;
    }
    // The test is over. The answer button goes off with it: a further press would count
    // and record the last answer again.
    View_->Set_Enabled(Button::But_Que_Rew, true);
    View_->Set_Enabled(Button::But_Answer, false);
    s.Test_Done = 1;
    View_->Set_Clock(false);
}

// ---- Review -----------------------------------------------------------------------------

void Run_Controller::Review()
{
    if (State_.Review_Mode == 0)
        Start_Review();
    else
        Stop_Review();
}

void Run_Controller::Start_Review()
{
    Run_State &s = State_;
    // Staged answers are dropped: slot 0 is filled with the first record and slots from 1 with the
    // selected answers.
    s.Prot_Recs.assign(Prot_Recs_Size, Prot_Rec{});
    s.Saved_Que_Count = s.Que_Count;
    s.Saved_Que_Id = s.Que_Id;
    // One fewer than the slots, since slot 0 takes the first record.
    const zp::Result<Writer_Review> read = Writer().Review_Tail(Caption_Of(Caption::L_Name), Prot_Recs_Size - 1);
    // No protocol yet: the review is not entered.
    if (read && !read.Value().Has_First) {
        View_->Tell(Text_Cannot_Open);
        return;
    }
    Clear_Markers();
    View_->Clear_Question();
    s.Review_Mode = 1;
    View_->Set_Clock(false);

    Set_Caption(Caption::But_Que_Rew, QStringLiteral("Прекратить просмотр"));
    Set_Caption(Caption::But_Next_Que, QStringLiteral("Следующий ответ"));
    View_->Set_Enabled(Button::But_Next_Que, true);
    Set_Caption(Caption::Ques_Count, QStringLiteral("Просмотрено ответов"));
    View_->Set_Enabled(Button::But_Answer, false);
    View_->Show_Protocol_Count(true);
    Set_Caption(Caption::Good_Que_Num, QStringLiteral("00"));
    s.Review_Count = 0;

    // A failed read is told after the review screen is set up; Stop_Review then goes back to
    // training, or closes the window in a test.
    if (!read) {
        View_->Tell(Text_Cannot_Open + u'\n' + read.Message());
        Stop_Review();
        return;
    }
    s.Prot_Recs[0] = read.Value().First;
    // Today is the run's date as the writer gave it, not the local clock.
    for (const Prot_Rec &r : Select_Review(read.Value().Answers, Training(), Parse_Date(s.Run_Date)))
        s.Prot_Recs[++s.Review_Count] = r;

    const Prot_Rec &first = s.Prot_Recs[0];
    Set_Caption(Caption::L_Name, Get_Short(first.Name, 17));
    Set_Caption(Caption::L_Date, Get_Short(first.Date, 8));
    Set_Caption(Caption::L_All_Ans_Num, QString::number(s.Review_Count));
    Set_Caption(Caption::L_Group, Get_Short(first.Group, 9));
    if (s.Review_Count > 0)
        Show_Answer(1, Answer_Form::First);
    else
        View_->Add_Line(QStringLiteral("В ФАЙЛЕ ПРОТОКОЛА НЕТ ОТВЕТОВ."));
}

void Run_Controller::Show_Answer(unsigned n, Answer_Form form)
{
    Run_State &s = State_;
    // A copy, because Put_Question below can grow Prot_Recs through Staged.
    const Prot_Rec r = s.Prot_Recs[n];
    Set_Caption(Caption::L_Time, Get_Short(r.Time, 8));
    if (form == Answer_Form::Next) {
        Set_Caption(Caption::L_Date, Get_Short(r.Date, 8));
        Set_Caption(Caption::L_Regim, Get_Short(r.Regim, 12));
        Set_Caption(Caption::L_Name, Get_Short(r.Name, 17));
        Set_Caption(Caption::L_Group, Get_Short(r.Group, 9));
    } else {
        // The first answer keeps the captions set from record 0 and restarts the step count at 1.
        s.Que_Count = 1;
    }
    Set_Caption(Caption::Ques_Num, QString::number(n));
    Set_Caption(Caption::Mark_Num, QString::number(r.Mark));
    Set_Caption(Caption::Good_Que_Num, QString::number(r.Good));
    s.Que_Id = r.Que;
    s.Diag_Num = r.Diag;
    s.Sch_Num = r.Sch;
    s.Crank_Pos = r.Crank;
    Put_Question();
    View_->Show_Only_Diagram(s.Diag_Num);
    View_->Show_Only_Scheme(s.Sch_Num);
    Set_Crank(s.Sch_Num, s.Crank_Pos);
    // The red dots of the recorded answer, without marking the markers.
    const int count = Shown_Marker_Count();
    for (int k = 1; k <= count; ++k) {
        if (r.Marks[k - 1] == 1)
            Set_Marker(s.Diag_Num, static_cast<uint8_t>(k), {Marker_Look::Red, s.Markers[s.Diag_Num][k].Flag});
    }
}

void Run_Controller::Stop_Review()
{
    Run_State &s = State_;
    s.Prot_Recs.assign(Prot_Recs_Size, Prot_Rec{});
    // After a test the review is the last screen: stopping it closes the window.
    if (!Training()) {
        Close_Window();
        return;
    }
    Set_Caption(Caption::But_Que_Rew, QStringLiteral("Просмотр ответов"));
    Set_Caption(Caption::But_Next_Que, QStringLiteral("Пропустить вопрос"));
    Set_Caption(Caption::Ques_Count, QStringLiteral("Задано вопросов"));
    View_->Set_Enabled(Button::But_Answer, true);
    View_->Show_Protocol_Count(false);
    Set_Caption(Caption::L_Regim, Regim_Training);

    s.Review_Mode = 0;
    // One less, since Next_Question below adds one: the question put next takes the number of the
    // one the review interrupted.
    s.Que_Count = s.Saved_Que_Count - 1;
    // Next_Question continues the training order from the question in hand before the review.
    s.Que_Id = s.Saved_Que_Id;
    Set_Caption(Caption::Good_Que_Num, QString::number(s.Good_Count));
    Set_Caption(Caption::Mark_Num, QString::number(s.Cur_Mark));
    Set_Caption(Caption::Ques_Num, QString::number(s.Que_Count));
    View_->Set_Clock(true);

    Clear_Markers();
    Next_Question();
}

// ---- Clock and exit ---------------------------------------------------------------------

void Run_Controller::Tick()
{
    Run_State &s = State_;
    // Seconds roll into minutes: at minute 0, second 59, the next tick shows minute 1, second 0.
    if (++s.Time_Sec == 60) {
        ++s.Time_Min;
        s.Time_Sec = 0;
    }
    Set_Caption(Caption::L_Time, Clock_Text(s.Time_Min, s.Time_Sec));
    if (Training())
        return;
    // Elapsed counts only a test's ticks, since training returned above; with a Time_Limit of 600,
    // the 600th tick of a test closes it.
    if (++s.Elapsed >= s.Time_Limit) {
        // The clock stops before the box opens, so that one time-out makes one box.
        View_->Set_Clock(false);
        View_->Tell(QStringLiteral("Время, отведенное на выполнение теста, истекло. Тест не выполнен."));
        Close_Window();
    }
}

void Run_Controller::Exit()
{
    // Training, or a finished test, leaves without asking.
    if (Training() || State_.Test_Done == 1) {
        Close_Window();
        return;
    }
    if (View_->Ask(QStringLiteral("Вы ответили не на все вопросы теста. Тест считается не выполненным. "
                                  "Завершить тестирование?")))
        Close_Window();
}

void Run_Controller::Close_Window()
{
    // Time-out and Exit can both close the window; only the first call acts.
    if (State_.Window_Closed)
        return;
    State_.Window_Closed = 1;
    View_->Set_Clock(false);
    View_->Close_Window();
}

} // namespace vt
