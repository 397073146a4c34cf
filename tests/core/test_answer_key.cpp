// The answer key of all 100 questions, written as the key's own table, checked through
// Apply_Answer_Key and Is_Wrong; the verdict cases; the marks.
#include "answer_key.h"
#include "question_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

namespace {

using Flags66 = std::array<uint8_t, 66>;
using Flags73 = std::array<uint8_t, 73>;

// "1-8, 28-34" or "1, 18-34" -> flags.
template <size_t N>
std::array<uint8_t, N> Parse_List(const std::string &list)
{
    // Every flag starts at zero and each listed number sets its index; "1-8, 28-34" sets 1..8 and
    // 28..34. flags.at throws for a number of N or more, so a slip in the table fails the test
    // rather than writing past the array.
    std::array<uint8_t, N> flags{};
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto dash = item.find('-');
        // stoul skips the blank after a comma, so " 28" reads as 28; with no dash, substr(0, npos)
        // takes the whole item.
        const unsigned lo = std::stoul(item.substr(0, dash));
        const unsigned hi = dash == std::string::npos ? lo : std::stoul(item.substr(dash + 1));
        for (unsigned i = lo; i <= hi; ++i)
            flags.at(i) = 1;
    }
    return flags;
}

// A key row as the key's table gives it. Sch: "1".."4", "setup" (ids 56..69, from the
// question's set-up) or "3 or 4". Marks: "D3: l / D4: l", "Dn only: l" or
// "D3: l / D4: l / D1, D2: none". Cranks: a position list for choice questions.
struct Row {
    unsigned Id;
    std::string Sch;
    std::string Marks;
    std::string Cranks;
};

// One row per question in id order, so that the static_assert below ties the table's length to the
// bank's size.
const Row Key[] = {
    {1, "3", "D3: 1-8, 28-34 / D4: 27-40", ""},
    {2, "4", "D3: 1, 18-34 / D4: 1, 50-65", ""},
    {3, "1", "D2 only: 12-17", ""},
    {4, "2", "D1 only: 12-22", ""},
    {5, "3", "D3: 18-25 / D4: 50-57", ""},
    {6, "3", "D3: 1, 18-34 / D4: 1, 50-65", ""},
    {7, "4", "D3: 1-8, 28-34 / D4: 27-40", ""},
    {8, "4", "D3: 18-25 / D4: 50-57", ""},
    {9, "1", "D2 only: 15-18", ""},
    {10, "2", "D1 only: 15-19", ""},
    {11, "1", "D2 only: 1, 19-32", ""},
    {12, "2", "D1 only: 1, 22-32", ""},
    {13, "1", "D2 only: 1, 17-32", ""},
    {14, "2", "D1 only: 1, 17-32", ""},
    {15, "1", "D2 only: 1-12", ""},
    {16, "2", "D1 only: 1-12", ""},
    {17, "1", "D2 only: 1-17", ""},
    {18, "2", "D1 only: 1-17", ""},
    {19, "1", "D2 only: 15-19", ""},
    {20, "2", "D1 only: 15-19", ""},
    {21, "2", "D1 only: 12-17", ""},
    {22, "1", "D2 only: 12-18", ""},
    {23, "2", "D1 only: 1, 31-32", ""},
    {24, "1", "D2 only: 1, 31-32", ""},
    {25, "2", "D1 only: 15-17", ""},
    {26, "1", "D2 only: 15-17", ""},
    {27, "4", "D3 only: 18-25", ""},
    {28, "1", "D2 only: 12-17", ""},
    {29, "2", "D1 only: 17-19", ""},
    {30, "1", "D2 only: 17-19", ""},
    {31, "2", "D1 only: 17-22", ""},
    {32, "1", "D2 only: 17-18", ""},
    {33, "3", "D3: 1, 25-34 / D4: 1, 57-65", ""},
    {34, "4", "D3: 1, 25-34 / D4: 1, 57-65", ""},
    {35, "3", "D3: 15-18 / D4: 14-17", ""},
    {36, "4", "D3: 15-18 / D4: 14-17", ""},
    {37, "3", "D3: 1, 18-34 / D4: 17-34", ""},
    {38, "4", "D3: 1, 18-34 / D4: 17-34", ""},
    {39, "3", "D3: 1-18 / D4: 1-17", ""},
    {40, "4", "D3: 1-18 / D4: 1-17", ""},
    {41, "3", "D3: 1-18 / D4: 34-50", ""},
    {42, "4", "D3: 1-18 / D4: 34-50", ""},
    {43, "3", "D3: 1, 33-34 / D4: 1, 64-65", ""},
    {44, "4", "D3: 1, 33-34 / D4: 1, 64-65", ""},
    {45, "3", "D3: 1-25, 28-34 / D4: 27-57", ""},
    {46, "4", "D3: 1-25, 28-34 / D4: 27-57", ""},
    {47, "3", "D3: 1-8, 15-34 / D4: 14-40", ""},
    {48, "4", "D3: 1-8, 15-34 / D4: 14-40", ""},
    {49, "3", "D3: 15-18 / D4: 14-17", ""},
    {50, "4", "D3: 15-18 / D4: 14-17", ""},
    {51, "3", "D3: 1-8, 28-34 / D4: 27-34", ""},
    {52, "4", "D3: 1, 28-34 / D4: 27-34", ""},
    {53, "3", "D3: 1-8 / D4: 34-40", ""},
    {54, "4", "D3: 1-8 / D4: 34-40", ""},
    {55, "3", "D3: 18-25 / D4: 50-57", ""},
    {56, "setup", "D3: 25-33 / D4: 57-64 / D1, D2: none", ""},
    {57, "setup", "D3: 1-3, 33-34 / D4: 1-3, 64-65 / D1, D2: none", ""},
    {58, "setup", "D3: 1-15 / D4: 1-14 / D1, D2: none", ""},
    {59, "setup", "D3: 19-28 / D4: 18-27 / D1, D2: none", ""},
    {60, "setup", "D3: 1-8, 28-34 / D4: 27-40 / D1, D2: none", ""},
    {61, "setup", "D3: 8-18 / D4: 40-50 / D1, D2: none", ""},
    {62, "setup", "D3: 18-25 / D4: 50-57 / D1, D2: none", ""},
    {63, "setup", "D3: 25-33 / D4: 57-64 / D1, D2: none", ""},
    {64, "setup", "D3: 1-3, 33-34 / D4: 1-3, 64-65 / D1, D2: none", ""},
    {65, "setup", "D3: 1-15 / D4: 1-14 / D1, D2: none", ""},
    {66, "setup", "D3: 19-28 / D4: 18-27 / D1, D2: none", ""},
    {67, "setup", "D3: 1-8, 28-34 / D4: 27-40 / D1, D2: none", ""},
    {68, "setup", "D3: 8-18 / D4: 40-50 / D1, D2: none", ""},
    {69, "setup", "D3: 18-25 / D4: 50-57 / D1, D2: none", ""},
    {70, "2", "D1 only: 22-31", ""},
    {71, "2", "D1 only: 1-3, 31-32", ""},
    {72, "2", "D1 only: 1-12", ""},
    {73, "2", "D1 only: 12-15", ""},
    {74, "2", "D1 only: 15-19", ""},
    {75, "2", "D1 only: 19-22", ""},
    {76, "1", "D2 only: 19-31", ""},
    {77, "1", "D2 only: 1-3, 31-32", ""},
    {78, "1", "D2 only: 1-12", ""},
    {79, "1", "D2 only: 12-15", ""},
    {80, "1", "D2 only: 15-18", ""},
    {81, "1", "D2 only: 18-20", ""},
    {82, "3 or 4", "", "58-68"},
    {83, "3 or 4", "", "0-2, 69-72"},
    {84, "3 or 4", "", "3-15"},
    {85, "3 or 4", "", "19-33"},
    {86, "3 or 4", "", "40-54"},
    {87, "3 or 4", "", "34-39"},
    {88, "3 or 4", "", "55-57"},
    {89, "1", "", "24-32"},
    {90, "1", "", "0-2, 33-35"},
    {91, "1", "", "3-7"},
    {92, "1", "", "8-11"},
    {93, "1", "", "11-21"},
    {94, "1", "", "23-25"},
    {95, "2", "", "35-37"},
    {96, "2", "", "0-2, 38-40"},
    {97, "2", "", "3-5"},
    {98, "2", "", "6-12"},
    {99, "2", "", "13-27"},
    {100, "2", "", "28-34"},
};
static_assert(std::size(Key) == vt::Bank_Size);

// What the row expects with diagram d shown: the diagram and the marker set, or nothing
// (diagram 0) where the row sets no diagram.
struct Want {
    // Diag 0 means the row expects no diagram for the one shown, and Marks then stays all zero.
    uint8_t Diag = 0;
    Flags66 Marks{};
};

Want Expect_For(const Row &r, uint8_t d)
{
    const std::string &m = r.Marks;
    // A row is either "D3: a / D4: b", optionally ending in " / D1, D2: none", or "Dn only: a".
    if (m.rfind("D3: ", 0) == 0) {
        const auto slash = m.find(" / D4: ");
        const auto end = m.find(" / D1, D2: none");
        const bool strict = end != std::string::npos;
        // For "D3: 1-8, 28-34 / D4: 27-40" the D3 list is the text from index 4 up to the slash,
        // and the D4 list starts 7 characters past it, after " / D4: ".
        const std::string d3 = m.substr(4, slash - 4);
        const std::string d4 = m.substr(slash + 7, strict ? end - slash - 7 : std::string::npos);
        if (d == 3)
            return {3, Parse_List<66>(d3)};
        // Diagram 4 shown, or diagram 1 or 2 on a row without the "none" ending, expects the D4
        // list on diagram 4; only a row with that ending expects nothing for diagrams 1 and 2.
        if (d == 4 || !strict)
            return {4, Parse_List<66>(d4)};
        return {};
    }
    // "D2 only: 12-17": the character at index 1 is '2', so diagram 2 and that list are expected
    // whatever diagram is shown.
    const uint8_t only = uint8_t(m.at(1) - '0');
    return {only, Parse_List<66>(m.substr(m.find(": ") + 2))};
}

uint8_t Sch_For(const Row &r, uint8_t sch_shown, uint8_t setup)
{
    if (r.Sch == "setup")
        return setup;
    // Scheme 3 shown is accepted as 3; any other scheme shown makes 4 the expected one.
    if (r.Sch == "3 or 4")
        return sch_shown == 3 ? 3 : 4;
    return uint8_t(std::stoi(r.Sch));
}

// The state the module holds when the answer button is pressed: the expected answer was
// cleared when the question was put, and ids 56..69 set Exp_Sch then.
vt::Expected Put(unsigned id)
{
    vt::Expected exp;
    if (vt::Bank(id)->Sets_Exp_Sch)
        exp.Exp_Sch = vt::Bank(id)->Sch;
    return exp;
}

// 0 for questions that set no scheme at set-up; Sch_For reads it only for "setup" rows.
uint8_t Setup_Sch(unsigned id) { return vt::Bank(id)->Sets_Exp_Sch ? vt::Bank(id)->Sch : 0; }

TEST(AnswerKey, MarkerRowsForEveryDiagramShown)
{
    for (const Row &r : Key) {
        if (r.Marks.empty())
            continue;
        // Ids up to 55 are arc questions, which need exactly the listed set; the later marker rows
        // are point questions, where one listed marker is enough.
        const bool arc = r.Id <= 55;
        for (uint8_t d = 1; d <= 4; ++d) {
            for (uint8_t s = 1; s <= 4; ++s) {
                SCOPED_TRACE(testing::Message() << "id " << r.Id << " diagram " << int(d) << " scheme " << int(s));
                vt::Expected exp = Put(r.Id);
                vt::Apply_Answer_Key(r.Id, d, s, exp);
                const Want want = Expect_For(r, d);
                const uint8_t sch = Sch_For(r, s, Setup_Sch(r.Id));
                EXPECT_EQ(exp.Exp_Diag, want.Diag);
                EXPECT_EQ(exp.Exp_Marks, want.Marks);
                EXPECT_EQ(exp.Exp_Sch, sch);
                EXPECT_EQ(exp.Exp_Cranks, Flags73{});
                if (want.Diag == 0) {
                    // Diagram 1 or 2 with a 4-stroke point question: wrong whatever is marked.
                    Flags66 all{};
                    all.fill(1);
                    // Even every marker flagged is wrong there, since no diagram is expected.
                    EXPECT_TRUE(vt::Is_Wrong(r.Id, all, exp, d, sch, 0));
                    continue;
                }
                // The expected set on the expected diagram and scheme is right; on any
                // other diagram or scheme it is wrong.
                EXPECT_FALSE(vt::Is_Wrong(r.Id, want.Marks, exp, want.Diag, sch, 0));
                // want.Diag % 4 + 1 gives the next diagram round the four (3 becomes 4, 4 becomes
                // 1), so it always differs from the expected one; the same holds for the scheme
                // below.
                EXPECT_TRUE(vt::Is_Wrong(r.Id, want.Marks, exp, want.Diag % 4 + 1, sch, 0));
                EXPECT_TRUE(vt::Is_Wrong(r.Id, want.Marks, exp, want.Diag, sch % 4 + 1, 0));
                // Each marker of the set alone: enough for a point question, too few for
                // an arc; each marker outside it alone is wrong.
                for (unsigned k = 1; k <= 65; ++k) {
                    Flags66 one{};
                    one[k] = 1;
                    const bool inside = want.Marks[k] == 1;
                    // A lone inside marker is right for an arc question only when the expected set
                    // has that one marker and no other.
                    const bool set_of_one = inside && std::count(want.Marks.begin(), want.Marks.end(), 1) == 1;
                    EXPECT_EQ(vt::Is_Wrong(r.Id, one, exp, want.Diag, sch, 0), arc ? !set_of_one : !inside)
                        << "marker " << k;
                }
            }
        }
    }
}

TEST(AnswerKey, CrankRowsForEveryPositionAndScheme)
{
    for (const Row &r : Key) {
        if (r.Cranks.empty())
            continue;
        // Positions 0..72, so the parsed array has 73 flags.
        const Flags73 allowed = Parse_List<73>(r.Cranks);
        for (uint8_t d = 1; d <= 4; ++d) {
            for (uint8_t s = 1; s <= 4; ++s) {
                SCOPED_TRACE(testing::Message() << "id " << r.Id << " diagram " << int(d) << " scheme " << int(s));
                vt::Expected exp = Put(r.Id);
                vt::Apply_Answer_Key(r.Id, d, s, exp);
                // Choice rows never read "setup", so 0 is passed for the set-up scheme.
                const uint8_t sch = Sch_For(r, s, 0);
                EXPECT_EQ(exp.Exp_Cranks, allowed);
                EXPECT_EQ(exp.Exp_Marks, Flags66{});
                EXPECT_EQ(exp.Exp_Diag, d); // the diagram shown is not judged
                EXPECT_EQ(exp.Exp_Sch, sch);
                Flags66 marked{};
                // A stray marker flag, which must not change any verdict here.
                marked[7] = 1; // markers do not count
                for (unsigned p = 0; p <= 72; ++p)
                    EXPECT_EQ(vt::Is_Wrong(r.Id, marked, exp, d, s, uint8_t(p)), allowed[p] == 0 || s != sch)
                        << "position " << p;
                // a position past every table, left over from another scheme
                EXPECT_TRUE(vt::Is_Wrong(r.Id, marked, exp, d, sch, 200));
            }
        }
    }
}

TEST(AnswerKey, TheKeySetsAndClearsNothing)
{
    vt::Expected exp;
    // Flags set before the key is applied must survive it.
    exp.Exp_Marks[65] = 1;
    exp.Exp_Cranks[72] = 1;
    vt::Apply_Answer_Key(3, 2, 1, exp);
    EXPECT_EQ(exp.Exp_Marks[65], 1);
    EXPECT_EQ(exp.Exp_Cranks[72], 1);
    // Question 3 on diagram 2 adds markers 12..17, so marker 12 is set next to the old ones.
    EXPECT_EQ(exp.Exp_Marks[12], 1);

    // Id 56 with diagram 1 shown sets nothing at all: Exp_Sch stays as the set-up left it.
    vt::Expected point;
    point.Exp_Sch = 3;
    vt::Apply_Answer_Key(56, 1, 2, point);
    EXPECT_EQ(point.Exp_Sch, 3);
    EXPECT_EQ(point.Exp_Diag, 0);
    EXPECT_EQ(point.Exp_Marks, Flags66{});
}

// Flags of the listed markers only; at throws for a number past 65.
Flags66 Marks(std::initializer_list<unsigned> list)
{
    Flags66 flags{};
    for (unsigned k : list)
        flags.at(k) = 1;
    return flags;
}

// flags comes by value and gains lo..hi, so nesting calls unites ranges: Range(1, 8, Range(28,
// 34)).
Flags66 Range(unsigned lo, unsigned hi, Flags66 flags = {})
{
    for (unsigned k = lo; k <= hi; ++k)
        flags.at(k) = 1;
    return flags;
}

// Answers question id with the given screen; true when right.
bool Right(unsigned id, const Flags66 &marked, uint8_t diag, uint8_t sch, uint8_t crank = 0)
{
    // The same order as the module: the state after the question is put, the key applied for the
    // screen shown, then the verdict.
    vt::Expected exp = Put(id);
    vt::Apply_Answer_Key(id, diag, sch, exp);
    return !vt::Is_Wrong(id, marked, exp, diag, sch, crank);
}

TEST(Verdict, ArcQuestion3NeedsExactlyItsMarkers)
{
    EXPECT_TRUE(Right(3, Range(12, 17), 2, 1));
    // One marker too many (18) or too few (17 missing) fails an arc question.
    EXPECT_FALSE(Right(3, Range(12, 18), 2, 1));
    EXPECT_FALSE(Right(3, Range(12, 16), 2, 1));
    EXPECT_FALSE(Right(3, Range(12, 17), 2, 2));
    // a flag of a marker number diagram 2 does not have still counts
    EXPECT_FALSE(Right(3, Range(12, 17, Marks({40})), 2, 1));
}

TEST(Verdict, ArcQuestion1OnEachDiagram)
{
    // Row 1 expects its D3 list on diagram 3 and its D4 list on diagram 4; the D4 list on diagram
    // 3 is wrong, and diagrams 1 and 2 expect diagram 4, so any answer there is wrong.
    EXPECT_TRUE(Right(1, Range(1, 8, Range(28, 34)), 3, 3));
    EXPECT_TRUE(Right(1, Range(27, 40), 4, 3));
    EXPECT_FALSE(Right(1, Range(27, 40), 3, 3));
    EXPECT_FALSE(Right(1, Range(1, 8, Range(28, 34)), 1, 3));
    EXPECT_FALSE(Right(1, Range(27, 40), 2, 3));
    EXPECT_FALSE(Right(1, Flags66{}, 1, 3));
}

TEST(Verdict, ArcQuestion27OnlyOnDiagram3)
{
    // "D3 only": the right markers on diagram 4, or with scheme 3 in place of 4, fail.
    EXPECT_TRUE(Right(27, Range(18, 25), 3, 4));
    EXPECT_FALSE(Right(27, Range(18, 25), 4, 4));
    EXPECT_FALSE(Right(27, Range(18, 25), 3, 3));
}

TEST(Verdict, Ids51And52DifferOnDiagram3Only)
{
    // Rows 51 and 52 share their D4 list; on diagram 3 row 51 wants 1-8 with 28-34 and row 52
    // wants 1 with 28-34.
    EXPECT_TRUE(Right(51, Range(27, 34), 4, 3));
    EXPECT_TRUE(Right(52, Range(27, 34), 4, 4));
    EXPECT_TRUE(Right(51, Range(1, 8, Range(28, 34)), 3, 3));
    EXPECT_FALSE(Right(52, Range(1, 8, Range(28, 34)), 3, 4));
    EXPECT_TRUE(Right(52, Range(28, 34, Marks({1})), 3, 4));
    EXPECT_FALSE(Right(51, Range(28, 34, Marks({1})), 3, 3));
}

TEST(Verdict, PointQuestion70)
{
    // Row 70 lists 22..31 on diagram 1: marker 25 is inside, 21 outside, and scheme 1 is not the
    // key's 2.
    EXPECT_TRUE(Right(70, Marks({25}), 1, 2));
    EXPECT_FALSE(Right(70, Marks({21}), 1, 2));
    EXPECT_FALSE(Right(70, Flags66{}, 1, 2));
    EXPECT_FALSE(Right(70, Marks({25}), 1, 1));
    // one marker inside is enough even with another outside
    EXPECT_TRUE(Right(70, Marks({21, 25}), 1, 2));
}

TEST(Verdict, PointQuestion56)
{
    // Row 56 lists 25..33 on diagram 3 and 57..64 on diagram 4; diagrams 1 and 2 expect nothing.
    EXPECT_TRUE(Right(56, Marks({30}), 3, 3));
    EXPECT_TRUE(Right(56, Marks({60}), 4, 3));
    EXPECT_FALSE(Right(56, Marks({30}), 1, 3));
    EXPECT_FALSE(Right(56, Marks({30}), 2, 3));
    EXPECT_FALSE(Right(56, Marks({30}), 3, 4));
}

TEST(Verdict, ChoiceQuestions82And83)
{
    // Markers do not count for choice questions, so a marked red point and an empty set judge
    // alike; scheme 3 or 4 passes on every diagram, scheme 2 fails.
    const Flags66 red = Marks({61});
    for (uint8_t d = 1; d <= 4; ++d) {
        EXPECT_TRUE(Right(82, red, d, 4, 60)) << int(d);
        EXPECT_TRUE(Right(82, Flags66{}, d, 3, 60)) << int(d);
    }
    EXPECT_FALSE(Right(82, red, 4, 2, 60));
    // 57 and 69 lie just outside the allowed 58..68.
    EXPECT_FALSE(Right(82, red, 4, 4, 57));
    EXPECT_FALSE(Right(82, red, 4, 4, 69));
    // Row 83 allows 0..2 and 69..72; 3 and 68 are the nearest positions outside.
    for (uint8_t p : {0, 1, 2, 69, 70, 71, 72})
        EXPECT_TRUE(Right(83, red, 4, 3, p)) << int(p);
    for (uint8_t p : {3, 68})
        EXPECT_FALSE(Right(83, red, 4, 3, p)) << int(p);
}

TEST(Mark, Boundaries)
{
    struct Case {
        uint32_t Good, Count;
        uint8_t Mark;
    };
    // The cases fix inclusive bounds: at least 0.9 of Count gives 5, at least 0.8 gives 4, at
    // least 0.6 gives 3, less gives 2, and Count 0 gives 2. With Count 4294967295, 0.9 of it is
    // 3865470565.5, so 3865470566 scores 5 and 3865470565 scores 4, while 0.6 of it is exactly
    // 2576980377.
    const Case cases[] = {
        {9, 10, 5},
        {8, 10, 4},
        {6, 10, 3},
        {5, 10, 2},
        {1, 1, 5},
        {0, 1, 2},
        {4, 5, 4},
        {3, 5, 3},
        {0, 0, 2},
        {10, 10, 5},
        {7, 10, 3},
        {59, 100, 2},
        {60, 100, 3},
        {79, 100, 3},
        {80, 100, 4},
        {89, 100, 4},
        {90, 100, 5},
        // counters far past a byte: no wrap, no overflow in the products
        {900, 1000, 5},
        {899, 1000, 4},
        {3865470566u, 4294967295u, 5}, // just over 0.9
        {3865470565u, 4294967295u, 4}, // just under 0.9
        {4294967295u, 4294967295u, 5},
        {2576980377u, 4294967295u, 3}, // 0.6 exactly
        {2576980376u, 4294967295u, 2},
    };
    // Each failure prints Good/Count, so the case that broke is named.
    for (const Case &c : cases)
        EXPECT_EQ(vt::Mark_For(c.Good, c.Count), c.Mark) << c.Good << "/" << c.Count;
}

} // namespace
