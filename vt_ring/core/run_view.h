// What the run needs of its window: the captions, buttons, panels, markers, the question
// memo and the clock it shows, and the boxes that tell the student something. The run
// decides; the window only shows.
#pragma once

#include <QString>

#include <cstdint>

namespace vt {

// What a marker shows: nothing (the diagram shows through), the hover dot or the red dot.
enum class Marker_Look : uint8_t { None, Hover, Red };

// A marker's picture and its marked flag (kept with the marker control as its tag).
struct Marker_State {
    Marker_Look Look = Marker_Look::None;
    uint8_t Flag = 0;
};

// The captions the run sets, by the control that shows them.
enum class Caption : uint8_t {
    Ques_Count,
    Ques_Num,
    Good_Que_Num,
    Mark_Num,
    L_All_Ans_Num,
    L_Time,
    L_Name,
    L_Group,
    L_Regim,
    L_Date,
    But_Que_Rew,
    But_Next_Que,
};
constexpr size_t Caption_Count = 12;

// The buttons the run enables and disables.
enum class Button : uint8_t { But_Answer, But_Next_Que, But_Que_Rew };

class Run_View {
public:
    virtual void Set_Caption(Caption which, const QString &text) = 0;
    virtual void Set_Enabled(Button which, bool enabled) = 0;
    // "Ответов в протоколе" with its count, shown while the answers are reviewed.
    virtual void Show_Protocol_Count(bool shown) = 0;
    virtual void Clear_Question() = 0;
    virtual void Add_Line(const QString &line) = 0;
    // Shows the panel of that number and hides the other three; 0 hides all four.
    virtual void Show_Only_Diagram(uint8_t d) = 0;
    virtual void Show_Only_Scheme(uint8_t s) = 0;
    // Shows scheme s (leaving the others as they are) with its crank at position p.
    virtual void Show_Crank(uint8_t s, uint8_t p) = 0;
    virtual void Show_Marker(uint8_t d, uint8_t k, const Marker_State &marker) = 0;
    virtual void Set_Clock(bool running) = 0;
    virtual void Show_Window() = 0;
    // Hides the window and hands control back to the launcher; called once a run.
    virtual void Close_Window() = 0;
    // A box with one OK button.
    virtual void Tell(const QString &text) = 0;
    // The warning confirmation: true for Yes.
    virtual bool Ask(const QString &text) = 0;

protected:
    ~Run_View() = default;
};

} // namespace vt
