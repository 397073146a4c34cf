/*
 * Re-judges stored answers against the question bank's answer key and turns a wrong verdict into
 * readable reasons. On first use, Key_Table fills through Expected_For the expected answer for
 * every question with diagram 0..4 and scheme 0..4, and Is_Right reads that table instead of
 * recomputing. Why_Wrong and the lists of accepted diagrams and schemes call Expected_For
 * directly. Why_Wrong first checks that the question exists and that the answer is wrong. It then
 * reports diagram and scheme mismatches and, depending on the kind of question, missing or extra
 * points, a stray point or a wrong crank position.
 */
#include "judge.h"

#include "question_bank.h"

#include <algorithm>

namespace jr {
namespace {

// The key depends on the question, the diagram and the scheme shown only; a folder holds
// hundreds of thousands of answers, so each combination is worked out once.
class Key_Table {
public:
    // All Bank_Size × 25 rows are filled at construction, so lookups afterwards never compute a
    // key.
    Key_Table()
    {
        for (unsigned q = 1; q <= vt::Bank_Size; ++q)
            for (uint8_t d = 0; d <= 4; ++d)
                for (uint8_t s = 0; s <= 4; ++s)
                    Rows[Index(q, d, s)] = Expected_For(q, d, s);
    }
    const vt::Expected *Find(unsigned q, uint8_t d, uint8_t s) const
    {
        // Arguments out of range give nullptr instead of an index past Rows.
        if (q < 1 || q > vt::Bank_Size || d > 4 || s > 4)
            return nullptr;
        return &Rows[Index(q, d, s)];
    }

private:
    // Rows go by question, then diagram, then scheme. Question 1 with diagram 0 and scheme 0 is
    // row 0. Question 2 with diagram 3 and scheme 1 is (1·5+3)·5+1 = 41.
    static size_t Index(unsigned q, uint8_t d, uint8_t s) { return ((q - 1) * 5 + d) * 5 + s; }
    std::vector<vt::Expected> Rows = std::vector<vt::Expected>(vt::Bank_Size * 25);
};

const Key_Table &Table()
{
    // The function-local static is built once, on the first call, and the language makes that
    // initialization thread-safe.
    static const Key_Table table;
    return table;
}

QString Numbers_Text(const std::vector<int> &numbers)
{
    QStringList parts;
    for (int n : numbers)
        parts << QString::number(n);
    // Joins the alternatives with " или ". An empty list gives an empty string.
    return parts.join(QStringLiteral(" или "));
}

} // namespace

std::vector<int> Flag_Numbers(const uint8_t *flags, int first, int last)
{
    std::vector<int> numbers;
    // flags must have at least last+1 entries. The result is ascending, which set_difference,
    // set_intersection and Ranges_Text rely on.
    for (int k = first; k <= last; ++k)
        if (flags[k])
            numbers.push_back(k);
    return numbers;
}

vt::Expected Expected_For(unsigned que, uint8_t diag, uint8_t sch)
{
    vt::Expected exp;
    // Exp_Sch is preset from the bank entry only for questions whose setup sets it, and only then
    // is the key applied. An unknown question keeps a default Expected before the key.
    if (const vt::Bank_Entry *q = vt::Bank(que); q && q->Sets_Exp_Sch)
        exp.Exp_Sch = q->Sch;
    vt::Apply_Answer_Key(que, diag, sch, exp);
    return exp;
}

bool Is_Right(unsigned que, uint8_t diag, uint8_t sch, uint8_t crank, const std::array<uint8_t, 66> &marked)
{
    const vt::Expected *exp = Table().Find(que, diag, sch);
    // A missing table row makes the answer count as wrong.
    return exp && !vt::Is_Wrong(que, marked, *exp, diag, sch, crank);
}

bool Is_Right(const Answer &a) { return Is_Right(a.Que, a.Diag, a.Sch, a.Crank, a.Marked()); }

std::vector<int> Accepted_Diagrams(unsigned que, uint8_t sch)
{
    std::vector<int> diags;
    for (uint8_t d = 1; d <= 4; ++d)
        if (Expected_For(que, d, sch).Exp_Diag == d)
            diags.push_back(d);
    return diags;
}

std::vector<int> Accepted_Schemes(unsigned que, uint8_t diag)
{
    std::vector<int> schemes;
    for (uint8_t s = 1; s <= 4; ++s)
        if (Expected_For(que, diag, s).Exp_Sch == s)
            schemes.push_back(s);
    return schemes;
}

int Expected_Diagram(const Answer &a)
{
    // A choice question has no diagram to show, so it gets 0.
    if (vt::Kind_Of(a.Que) == vt::Que_Kind::Choice)
        return 0;
    const std::vector<int> diags = Accepted_Diagrams(a.Que, a.Sch);
    if (std::find(diags.begin(), diags.end(), a.Diag) != diags.end())
        return a.Diag;
    // Example: with {2, 4} accepted, a student's 4 gives 4, a student's 1 gives 2, and an empty
    // list gives 0.
    return diags.empty() ? 0 : diags.front();
}

QString Ranges_Text(const std::vector<int> &numbers)
{
    QStringList parts;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        // Extends j while the next number is exactly one more. {1, 2, 3, 5} gives "1–3, 5", and a
        // repeated number starts a new part.
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        parts << (j == i ? QString::number(numbers[i]) : QStringLiteral("%1–%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QStringList Why_Wrong(const Answer &a)
{
    QStringList why;
    // An unknown question gets this one reason only, since no key exists for it.
    if (!vt::Bank(a.Que)) {
        why << QStringLiteral("нет вопроса с номером %1").arg(a.Que);
        return why;
    }
    if (Is_Right(a))
        return why;

    const std::vector<int> diags = Accepted_Diagrams(a.Que, a.Sch);
    const bool diag_ok = std::find(diags.begin(), diags.end(), a.Diag) != diags.end();
    if (!diag_ok)
        why << QStringLiteral("неверная диаграмма: показана %1, нужна %2").arg(a.Diag).arg(Numbers_Text(diags));
    // Schemes are checked against the student's diagram, even when that diagram was not accepted.
    const std::vector<int> schemes = Accepted_Schemes(a.Que, a.Diag);
    if (std::find(schemes.begin(), schemes.end(), a.Sch) == schemes.end())
        why << QStringLiteral("неверная схема: показана %1, нужна %2").arg(a.Sch).arg(Numbers_Text(schemes));

    const vt::Expected exp = Expected_For(a.Que, a.Diag, a.Sch);
    // Only points 1..65 are read, and slot 0 of either array is ignored.
    const std::vector<int> expected = Flag_Numbers(exp.Exp_Marks.data(), 1, 65);
    const std::vector<int> marked = Flag_Numbers(a.Marked().data(), 1, 65);
    switch (vt::Kind_Of(a.Que)) {
    case vt::Que_Kind::Arc: {
        if (!diag_ok)
            break; // the points were marked on another diagram; its numbers mean other places
        std::vector<int> missing, extra;
        // missing holds the expected points that were not marked, and extra holds the marked
        // points that were not expected.
        std::set_difference(expected.begin(), expected.end(), marked.begin(), marked.end(),
                            std::back_inserter(missing));
        std::set_difference(marked.begin(), marked.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        if (!missing.empty())
            why << QStringLiteral("не отмечены точки %1").arg(Ranges_Text(missing));
        if (!extra.empty())
            why << QStringLiteral("лишние точки %1").arg(Ranges_Text(extra));
        break;
    }
    case vt::Que_Kind::Point: {
        if (!diag_ok)
            break;
        std::vector<int> hits;
        std::set_intersection(marked.begin(), marked.end(), expected.begin(), expected.end(), std::back_inserter(hits));
        // A point question needs at least one marked point among the expected ones. Extra marks
        // beside a hit give no reason here.
        if (marked.empty())
            why << QStringLiteral("точка не отмечена (подходят %1)").arg(Ranges_Text(expected));
        else if (hits.empty())
            why << QStringLiteral("отмеченная точка %1 вне допустимых %2")
                       .arg(Ranges_Text(marked), Ranges_Text(expected));
        break;
    }
    case vt::Que_Kind::Choice: {
        // Crank positions 0..72 are listed. A crank at or past the size of the flag array counts
        // as outside.
        if (a.Crank >= exp.Exp_Cranks.size() || !exp.Exp_Cranks[a.Crank])
            why << QStringLiteral("кривошип в положении %1 вне допустимых %2")
                       .arg(a.Crank)
                       .arg(Ranges_Text(Flag_Numbers(exp.Exp_Cranks.data(), 0, 72)));
        break;
    }
    }
    return why;
}

} // namespace jr
