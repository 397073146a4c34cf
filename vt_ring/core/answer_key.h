// The answer key of the 100 questions, the verdict on an answer and the mark.
#pragma once

#include <array>
#include <cstdint>

namespace vt {

// The expected answer, indexed as the module state: markers 1..65 (entry 0 unused) and
// crank positions 0..72.
struct Expected {
    std::array<uint8_t, 66> Exp_Marks{};
    std::array<uint8_t, 73> Exp_Cranks{};
    uint8_t Exp_Diag = 0;
    uint8_t Exp_Sch = 0;
};

// Sets what the key row of que_id sets, clearing nothing: the module clears the expected
// answer whenever it puts a question, and Exp_Sch of ids 56..69 comes from the question's
// set-up. diag_shown and sch_shown are the diagram and scheme on the screen at the answer.
void Apply_Answer_Key(unsigned que_id, uint8_t diag_shown, uint8_t sch_shown, Expected &exp);

// True when the answer is wrong: the rule of the question's kind (arc: the marked set
// equals the expected set; point: one marked marker lies in the expected set; choice: the
// crank position is allowed), then the diagram and scheme shown must be the expected ones.
// marked: markers 1..65 (entry 0 unused).
bool Is_Wrong(unsigned que_id, const std::array<uint8_t, 66> &marked, const Expected &exp, uint8_t diag_num,
              uint8_t sch_num, uint8_t crank_pos);

// Mark 2..5 for good right answers out of count: 5 from 0.9, 4 from 0.8, 3 from 0.6,
// each boundary included and compared exactly in integers; count 0 gives 2. The counters
// are wide so that a long training run never wraps.
uint8_t Mark_For(uint32_t good, uint32_t count);

} // namespace vt
