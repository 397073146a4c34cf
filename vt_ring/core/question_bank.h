// The bank of the module's 100 questions: their two sentences, their kind and what the
// window sets up when a question is put. Compiled into the module; nothing is read from
// a file.
#pragma once

#include <cstdint>

namespace vt {

enum class Que_Kind { Arc, Point, Choice };

struct Bank_Entry {
    Que_Kind Kind;
    const char *Text1; // UTF-8
    const char *Text2; // UTF-8
    uint8_t Sch = 0; // point questions: scheme shown
    uint8_t Crank = 0; // point questions: crank position
    bool Sets_Exp_Sch = false; // ids 56..69: Exp_Sch := Sch when the question is put
    uint8_t Diag = 0; // choice questions: diagram shown
    uint8_t Red_Mark = 0; // choice questions: marker of the red point
};

constexpr unsigned Bank_Size = 100;

// ids 1..100; nullptr otherwise (0 is the question id before the first question).
const Bank_Entry *Bank(unsigned id);

// By range: up to 55 arc, 56..81 point, 82 and above choice (the same ranges the verdict
// uses). Meaningful for ids 1..100.
Que_Kind Kind_Of(unsigned id);

} // namespace vt
