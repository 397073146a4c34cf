// The rules of a run: answering, the order of questions, marking, the crank, the review of
// recorded answers, the clock and the retest rule. Driven by plain calls, one for each
// thing the student or the clock does; it tells its window what to show through Run_View.
#pragma once

#include "run_state.h"
#include "run_view.h"
#include "writer_client.h"

#include <memory>

namespace vt {

class Run_Controller {
public:
    Run_State &State() { return State_; }
    const Run_State &State() const { return State_; }
    const QString &Caption_Of(Caption which) const { return State_.Captions[static_cast<size_t>(which)]; }

    // The window that shows the run; set once, before anything else is called.
    void Attach(Run_View &view) { View_ = &view; }
    // Who writes and reads the run's protocol: the writer program (started at the run's
    // start) unless a stand-in is set before Start.
    void Use_Writer(std::unique_ptr<Protocol_Writer> writer) { Writer_ = std::move(writer); }

    // Window creation: a random diagram and scheme are drawn and shown.
    void Create();
    // Run start for the launcher's record: the student's data and mode, the retest rule,
    // the window shown and the clock started.
    void Start(TPup_Data *record);
    // The shown scheme at crank position 5 and the first question of the run.
    void Begin_Questions();

    // The crank: position p of scheme s, one step forward or back on scheme s.
    void Set_Crank(uint8_t s, uint8_t p);
    void Spin(uint8_t s);
    void Spin_Back(uint8_t s);

    // Marking on the diagram: the mouse over marker k of diagram d, over the diagram's
    // picture, a click on marker k of diagram d, and "Шаг назад".
    void Hover(uint8_t d, uint8_t k);
    void Leave_Markers();
    void Mark(uint8_t d, uint8_t k);
    void Back_Step();
    // "Выбор диаграммы" and "Выбор схемы".
    void Select_Diagram();
    void Select_Scheme();

    // Questions: the markers of the shown diagram wiped, the next question, the current
    // question put on the screen.
    void Clear_Markers();
    void Next_Question();
    void Put_Question();
    // "Пропустить вопрос", or "Следующий ответ" while the answers are reviewed.
    void Skip();
    // "ОТВЕТ". An answer the writer does not record (it refused, or could not be asked)
    // leaves as a Protocol_Error with its reason, with nothing counted.
    void Answer();

    // "Просмотр ответов" / "Прекратить просмотр".
    void Review();
    void Start_Review();
    void Stop_Review();
    enum class Answer_Form { First, Next };
    void Show_Answer(unsigned n, Answer_Form form);

    // A second of the clock, with the time limit of a test.
    void Tick();
    // "Выход".
    void Exit();
    // Closes the window once; a second call does nothing.
    void Close_Window();

    // Regim of the launcher's record: training (1) or testing (0).
    bool Training() const;

private:
    void Set_Caption(Caption which, const QString &text);
    void Set_Mode_Display(bool training);
    void Set_Marker(uint8_t d, uint8_t k, Marker_State marker);
    int Shown_Marker_Count() const;
    // The staging record of question n, growing the table when a training run needs it.
    Prot_Rec &Staged(size_t n);
    Protocol_Writer &Writer();
    // The run's date from the writer, asked once it is known; the reason when it cannot be.
    zp::Result<> Know_Run_Date();

    Run_State State_;
    Run_View *View_ = nullptr;
    std::unique_ptr<Protocol_Writer> Writer_;
};

} // namespace vt
