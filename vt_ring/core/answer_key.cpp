#include "answer_key.h"

#include "question_bank.h"

#include <algorithm>
#include <cstddef>

namespace vt {
namespace {

// Inclusive ranges of markers or crank positions; a list holds at most two. {0, 0} at the
// end of a list is unused (marker numbers start at 1, and no crank list ends at 0).
struct Span {
    uint8_t Lo = 0, Hi = 0;
};
using Spans = std::array<Span, 2>;

// How a row picks the expected diagram.
enum class Form : uint8_t {
    Either, // 4-stroke arcs: diagram 3 if shown, else diagram 4
    Only, // one diagram whatever is shown
    Strict, // ids 56..69: diagram 3 or 4 as shown; 1 or 2 shown sets nothing
    Cranks, // choice questions: the shown diagram, and a crank list
};

// Exp_Sch of a row: a scheme number, or one of these.
constexpr uint8_t Sch_From_Setup = 0; // ids 56..69
constexpr uint8_t Sch_3_Or_4 = 34; // ids 82..88: 3 when scheme 3 is shown, else 4

struct Key_Row {
    uint8_t Sch;
    Form Kind;
    uint8_t Diag; // Form::Only
    Spans First; // D3 list, the Only list, or the crank list
    Spans Second; // D4 list
};

constexpr Key_Row either(uint8_t sch, Spans d3, Spans d4) { return {sch, Form::Either, 0, d3, d4}; }
constexpr Key_Row only(uint8_t sch, uint8_t diag, Spans marks) { return {sch, Form::Only, diag, marks, {}}; }
constexpr Key_Row strict(Spans d3, Spans d4) { return {Sch_From_Setup, Form::Strict, 0, d3, d4}; }
constexpr Key_Row cranks(uint8_t sch, Spans positions) { return {sch, Form::Cranks, 0, positions, {}}; }

constexpr std::array<Key_Row, Bank_Size> Key = {{
    // arc questions
    either(3, {{{1, 8}, {28, 34}}}, {{{27, 40}}}), // 1
    either(4, {{{1, 1}, {18, 34}}}, {{{1, 1}, {50, 65}}}), // 2
    only(1, 2, {{{12, 17}}}), // 3
    only(2, 1, {{{12, 22}}}), // 4
    either(3, {{{18, 25}}}, {{{50, 57}}}), // 5
    either(3, {{{1, 1}, {18, 34}}}, {{{1, 1}, {50, 65}}}), // 6
    either(4, {{{1, 8}, {28, 34}}}, {{{27, 40}}}), // 7
    either(4, {{{18, 25}}}, {{{50, 57}}}), // 8
    only(1, 2, {{{15, 18}}}), // 9
    only(2, 1, {{{15, 19}}}), // 10
    only(1, 2, {{{1, 1}, {19, 32}}}), // 11
    only(2, 1, {{{1, 1}, {22, 32}}}), // 12
    only(1, 2, {{{1, 1}, {17, 32}}}), // 13
    only(2, 1, {{{1, 1}, {17, 32}}}), // 14
    only(1, 2, {{{1, 12}}}), // 15
    only(2, 1, {{{1, 12}}}), // 16
    only(1, 2, {{{1, 17}}}), // 17
    only(2, 1, {{{1, 17}}}), // 18
    only(1, 2, {{{15, 19}}}), // 19
    only(2, 1, {{{15, 19}}}), // 20
    only(2, 1, {{{12, 17}}}), // 21
    only(1, 2, {{{12, 18}}}), // 22
    only(2, 1, {{{1, 1}, {31, 32}}}), // 23
    only(1, 2, {{{1, 1}, {31, 32}}}), // 24
    only(2, 1, {{{15, 17}}}), // 25
    only(1, 2, {{{15, 17}}}), // 26
    only(4, 3, {{{18, 25}}}), // 27
    only(1, 2, {{{12, 17}}}), // 28
    only(2, 1, {{{17, 19}}}), // 29
    only(1, 2, {{{17, 19}}}), // 30
    only(2, 1, {{{17, 22}}}), // 31
    only(1, 2, {{{17, 18}}}), // 32
    either(3, {{{1, 1}, {25, 34}}}, {{{1, 1}, {57, 65}}}), // 33
    either(4, {{{1, 1}, {25, 34}}}, {{{1, 1}, {57, 65}}}), // 34
    either(3, {{{15, 18}}}, {{{14, 17}}}), // 35
    either(4, {{{15, 18}}}, {{{14, 17}}}), // 36
    either(3, {{{1, 1}, {18, 34}}}, {{{17, 34}}}), // 37
    either(4, {{{1, 1}, {18, 34}}}, {{{17, 34}}}), // 38
    either(3, {{{1, 18}}}, {{{1, 17}}}), // 39
    either(4, {{{1, 18}}}, {{{1, 17}}}), // 40
    either(3, {{{1, 18}}}, {{{34, 50}}}), // 41
    either(4, {{{1, 18}}}, {{{34, 50}}}), // 42
    either(3, {{{1, 1}, {33, 34}}}, {{{1, 1}, {64, 65}}}), // 43
    either(4, {{{1, 1}, {33, 34}}}, {{{1, 1}, {64, 65}}}), // 44
    either(3, {{{1, 25}, {28, 34}}}, {{{27, 57}}}), // 45
    either(4, {{{1, 25}, {28, 34}}}, {{{27, 57}}}), // 46
    either(3, {{{1, 8}, {15, 34}}}, {{{14, 40}}}), // 47
    either(4, {{{1, 8}, {15, 34}}}, {{{14, 40}}}), // 48
    either(3, {{{15, 18}}}, {{{14, 17}}}), // 49
    either(4, {{{15, 18}}}, {{{14, 17}}}), // 50
    either(3, {{{1, 8}, {28, 34}}}, {{{27, 34}}}), // 51
    either(4, {{{1, 1}, {28, 34}}}, {{{27, 34}}}), // 52
    either(3, {{{1, 8}}}, {{{34, 40}}}), // 53
    either(4, {{{1, 8}}}, {{{34, 40}}}), // 54
    either(3, {{{18, 25}}}, {{{50, 57}}}), // 55
    // point questions
    strict({{{25, 33}}}, {{{57, 64}}}), // 56
    strict({{{1, 3}, {33, 34}}}, {{{1, 3}, {64, 65}}}), // 57
    strict({{{1, 15}}}, {{{1, 14}}}), // 58
    strict({{{19, 28}}}, {{{18, 27}}}), // 59
    strict({{{1, 8}, {28, 34}}}, {{{27, 40}}}), // 60
    strict({{{8, 18}}}, {{{40, 50}}}), // 61
    strict({{{18, 25}}}, {{{50, 57}}}), // 62
    strict({{{25, 33}}}, {{{57, 64}}}), // 63
    strict({{{1, 3}, {33, 34}}}, {{{1, 3}, {64, 65}}}), // 64
    strict({{{1, 15}}}, {{{1, 14}}}), // 65
    strict({{{19, 28}}}, {{{18, 27}}}), // 66
    strict({{{1, 8}, {28, 34}}}, {{{27, 40}}}), // 67
    strict({{{8, 18}}}, {{{40, 50}}}), // 68
    strict({{{18, 25}}}, {{{50, 57}}}), // 69
    only(2, 1, {{{22, 31}}}), // 70
    only(2, 1, {{{1, 3}, {31, 32}}}), // 71
    only(2, 1, {{{1, 12}}}), // 72
    only(2, 1, {{{12, 15}}}), // 73
    only(2, 1, {{{15, 19}}}), // 74
    only(2, 1, {{{19, 22}}}), // 75
    only(1, 2, {{{19, 31}}}), // 76
    only(1, 2, {{{1, 3}, {31, 32}}}), // 77
    only(1, 2, {{{1, 12}}}), // 78
    only(1, 2, {{{12, 15}}}), // 79
    only(1, 2, {{{15, 18}}}), // 80
    only(1, 2, {{{18, 20}}}), // 81
    // choice questions
    cranks(Sch_3_Or_4, {{{58, 68}}}), // 82
    cranks(Sch_3_Or_4, {{{0, 2}, {69, 72}}}), // 83
    cranks(Sch_3_Or_4, {{{3, 15}}}), // 84
    cranks(Sch_3_Or_4, {{{19, 33}}}), // 85
    cranks(Sch_3_Or_4, {{{40, 54}}}), // 86
    cranks(Sch_3_Or_4, {{{34, 39}}}), // 87
    cranks(Sch_3_Or_4, {{{55, 57}}}), // 88
    cranks(1, {{{24, 32}}}), // 89
    cranks(1, {{{0, 2}, {33, 35}}}), // 90
    cranks(1, {{{3, 7}}}), // 91
    cranks(1, {{{8, 11}}}), // 92
    cranks(1, {{{11, 21}}}), // 93
    cranks(1, {{{23, 25}}}), // 94
    cranks(2, {{{35, 37}}}), // 95
    cranks(2, {{{0, 2}, {38, 40}}}), // 96
    cranks(2, {{{3, 5}}}), // 97
    cranks(2, {{{6, 12}}}), // 98
    cranks(2, {{{13, 27}}}), // 99
    cranks(2, {{{28, 34}}}), // 100
}};

template <std::size_t N>
void Set_Spans(std::array<uint8_t, N> &flags, const Spans &spans)
{
    for (const Span &s : spans) {
        if (s.Hi == 0)
            continue;
        for (unsigned i = s.Lo; i <= s.Hi && i < N; ++i)
            flags[i] = 1;
    }
}

} // namespace

void Apply_Answer_Key(unsigned que_id, uint8_t diag_shown, uint8_t sch_shown, Expected &exp)
{
    if (que_id < 1 || que_id > Bank_Size)
        return;
    const Key_Row &row = Key[que_id - 1];

    if (row.Sch == Sch_3_Or_4)
        exp.Exp_Sch = sch_shown == 3 ? 3 : 4;
    else if (row.Sch != Sch_From_Setup)
        exp.Exp_Sch = row.Sch;

    switch (row.Kind) {
    case Form::Either:
        if (diag_shown == 3) {
            exp.Exp_Diag = 3;
            Set_Spans(exp.Exp_Marks, row.First);
        } else {
            exp.Exp_Diag = 4;
            Set_Spans(exp.Exp_Marks, row.Second);
        }
        break;
    case Form::Only:
        exp.Exp_Diag = row.Diag;
        Set_Spans(exp.Exp_Marks, row.First);
        break;
    case Form::Strict:
        if (diag_shown == 3) {
            exp.Exp_Diag = 3;
            Set_Spans(exp.Exp_Marks, row.First);
        } else if (diag_shown == 4) {
            exp.Exp_Diag = 4;
            Set_Spans(exp.Exp_Marks, row.Second);
        }
        break;
    case Form::Cranks:
        exp.Exp_Diag = diag_shown;
        Set_Spans(exp.Exp_Cranks, row.First);
        break;
    }
}

bool Is_Wrong(unsigned que_id, const std::array<uint8_t, 66> &marked, const Expected &exp, uint8_t diag_num,
              uint8_t sch_num, uint8_t crank_pos)
{
    // Another diagram or scheme than the expected one is wrong whatever was marked, so
    // the flags are looked at only when both are the expected ones.
    if (exp.Exp_Diag != diag_num || exp.Exp_Sch != sch_num)
        return true;
    if (que_id >= 82 && que_id <= 100)
        return !(crank_pos < exp.Exp_Cranks.size() && exp.Exp_Cranks[crank_pos] == 1);
    if (que_id <= 55)
        // One comparison of the 65 flags: the journal re-judges whole folders of answers.
        return !std::equal(marked.begin() + 1, marked.end(), exp.Exp_Marks.begin() + 1);
    if (que_id <= 81) {
        // Counted without branches, so that the compiler compares many flags at once.
        unsigned hits = 0;
        for (unsigned k = 1; k <= 65; ++k)
            hits += unsigned(marked[k] == 1) & unsigned(exp.Exp_Marks[k] == 1);
        return hits == 0;
    }
    return false;
}

uint8_t Mark_For(uint32_t good, uint32_t count)
{
    const uint64_t g = good, c = count;
    if (c == 0)
        return 2;
    if (10 * g >= 9 * c)
        return 5;
    if (10 * g >= 8 * c)
        return 4;
    if (10 * g >= 6 * c)
        return 3;
    return 2;
}

} // namespace vt
