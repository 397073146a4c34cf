// Re-judging a stored answer with the module's answer key, and saying why it is wrong.
#pragma once

#include "journal_data.h"

#include "answer_key.h"

#include <QStringList>

#include <vector>

namespace jr {

// The expected answer of question que answered with diagram diag and scheme sch shown,
// as the module has it at the answer: Exp_Sch of the questions whose set-up sets it,
// then the key's row.
vt::Expected Expected_For(unsigned que, uint8_t diag, uint8_t sch);

// The module's verdict on the stored answer.
bool Is_Right(const Answer &answer);
bool Is_Right(unsigned que, uint8_t diag, uint8_t sch, uint8_t crank, const std::array<uint8_t, 66> &marked);

// The diagrams (1..4) and schemes (1..4) the key accepts for question que.
std::vector<int> Accepted_Diagrams(unsigned que, uint8_t sch);
std::vector<int> Accepted_Schemes(unsigned que, uint8_t diag);

// The diagram whose expected points are shown beside the answer: the student's one when
// the key accepts it, else the first one it accepts (0 when none, as for a choice question).
int Expected_Diagram(const Answer &answer);

// Why a wrong answer is wrong, one reason a line (empty for a right answer): wrong
// diagram, wrong scheme, points missing or extra, no marked point among the right ones,
// crank outside the right positions.
QStringList Why_Wrong(const Answer &answer);

// The numbers k in first..last whose flags[k] is set.
std::vector<int> Flag_Numbers(const uint8_t *flags, int first, int last);

// "1–8, 28–34" for ascending numbers.
QString Ranges_Text(const std::vector<int> &numbers);

} // namespace jr
