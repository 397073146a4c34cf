// The angle a student reads on a scheme («φ = N°») and the angle of the point the answer key
// pairs with that position on the diagram agree within one step of the crank, for every
// pairing in the key: the point questions (a crank position shown, a point of the diagram
// expected) and the crank questions (a red point shown, crank positions expected).
#include "answer_key.h"
#include "crank_geometry.h"
#include "crank_model.h"
#include "marker_geometry.h"
#include "question_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Degrees of one turn of diagram diag: the spiral of diagram 4 runs through both turns of
// the 4-stroke cycle, diagram 3 lays them over one another.
double Diagram_Cycle(int diag) { return diag == 4 ? 720.0 : 360.0; }

// The angle between two readings on a diagram of that cycle.
double Apart(double a, double b, double cycle)
{
    const double d = std::fmod(std::abs(a - b), cycle);
    return std::min(d, cycle - d);
}

// How far the crank turns at pos: the larger of its two steps.
double Step_At(int sch, int pos)
{
    const int last = vt::Last_Position(uint8_t(sch));
    double step = 0;
    if (pos > 0)
        step = std::max(step, vt::Crank_Angle(sch, pos) - vt::Crank_Angle(sch, pos - 1));
    if (pos < last)
        step = std::max(step, vt::Crank_Angle(sch, pos + 1) - vt::Crank_Angle(sch, pos));
    return step;
}

// An angle lies on a run of neighbouring markers when it is between two of them that are
// both expected, or within tolerance of one.
bool On_Markers(int diag, const std::vector<int> &markers, double angle, double tolerance)
{
    const double cycle = Diagram_Cycle(diag);
    const int count = vt::Marker_Count(diag);
    const auto expected = [&](int k) { return std::find(markers.begin(), markers.end(), k) != markers.end(); };
    for (const int k : markers) {
        if (Apart(vt::Marker_Angle(diag, k), angle, cycle) <= tolerance + 1e-9)
            return true;
        const int next = k == count ? 1 : k + 1;
        if (!expected(next))
            continue;
        const double from = vt::Marker_Angle(diag, k);
        const double span = std::fmod(vt::Marker_Angle(diag, next) - from + cycle, cycle);
        if (std::fmod(angle - from + 2 * cycle, cycle) <= span)
            return true;
    }
    return false;
}

std::vector<int> Set_Of(const uint8_t *flags, int first, int last)
{
    std::vector<int> set;
    for (int k = first; k <= last; ++k)
        if (flags[k])
            set.push_back(k);
    return set;
}

// Every scheme and diagram a question accepts, with what the key expects there.
struct Pairing {
    int sch, diag;
    vt::Expected exp;
};

std::vector<Pairing> Pairings(unsigned que)
{
    std::vector<Pairing> out;
    const vt::Bank_Entry *q = vt::Bank(que);
    for (uint8_t d = 1; d <= 4; ++d)
        for (uint8_t s = 1; s <= 4; ++s) {
            vt::Expected exp;
            if (q->Sets_Exp_Sch)
                exp.Exp_Sch = q->Sch;
            vt::Apply_Answer_Key(que, d, s, exp);
            if (exp.Exp_Diag == d && exp.Exp_Sch == s)
                out.push_back({s, d, exp});
        }
    return out;
}

TEST(Angles, PointQuestionsCrankStandsOnAnExpectedPointOfTheDiagram)
{
    for (unsigned que = 56; que <= 81; ++que) {
        const vt::Bank_Entry *q = vt::Bank(que);
        const std::vector<Pairing> pairs = Pairings(que);
        ASSERT_FALSE(pairs.empty()) << que;
        for (const Pairing &p : pairs) {
            if (p.sch != q->Sch)
                continue; // the answer shows the question's scheme; another one is wrong anyway
            const double angle = vt::Crank_Angle(q->Sch, q->Crank);
            const std::vector<int> markers = Set_Of(p.exp.Exp_Marks.data(), 1, 65);
            EXPECT_TRUE(On_Markers(p.diag, markers, angle, Step_At(q->Sch, q->Crank)))
                << "question " << que << ": scheme " << int(q->Sch) << " at " << int(q->Crank) << " reads " << angle
                << "°, diagram " << p.diag;
        }
    }
}

TEST(Angles, CrankQuestionsRedPointLiesOnTheAllowedPositions)
{
    for (unsigned que = 82; que <= 100; ++que) {
        const vt::Bank_Entry *q = vt::Bank(que);
        const double red = vt::Marker_Angle(q->Diag, q->Red_Mark);
        const double cycle = Diagram_Cycle(q->Diag);
        int checked = 0;
        for (const Pairing &p : Pairings(que)) {
            if (p.diag != q->Diag)
                continue;
            ++checked;
            const std::vector<int> allowed = Set_Of(p.exp.Exp_Cranks.data(), 0, vt::Last_Position(uint8_t(p.sch)));
            bool found = false;
            for (const int pos : allowed) {
                const double a = vt::Crank_Angle(p.sch, pos);
                const bool next_allowed = std::find(allowed.begin(), allowed.end(), pos + 1) != allowed.end();
                const bool between =
                    next_allowed && std::fmod(red - a + 2 * cycle, cycle) <= vt::Crank_Angle(p.sch, pos + 1) - a;
                found = found || between || Apart(a, red, cycle) <= Step_At(p.sch, pos) + 1e-9;
            }
            EXPECT_TRUE(found) << "question " << que << ": red point " << int(q->Red_Mark) << " at " << red
                               << "° on diagram " << int(q->Diag) << ", scheme " << p.sch;
        }
        EXPECT_GT(checked, 0) << que;
    }
}

// The phases the scheme pictures: where a valve or a port opens, or the spray starts, the
// label reads the angle of that phase's marker on the diagram the key pairs the scheme with.
TEST(Angles, PhasesOnTheSchemesAreTheDiagramsPhases)
{
    struct Case {
        int sch, pos, diag, marker;
    };
    // clang-format off
    const std::vector<Case> cases{
        {1, 8, 2, 12}, {1, 11, 2, 15}, {1, 21, 2, 18}, {1, 25, 2, 19}, {1, 33, 2, 31},
        {2, 6, 1, 12}, {2, 13, 1, 15}, {2, 27, 1, 19}, {2, 34, 1, 22}, {2, 38, 1, 31},
        {3, 16, 4, 14}, {3, 34, 4, 27}, {3, 39, 4, 40}, {4, 57, 4, 57}, {4, 69, 4, 64},
    };
    // clang-format on
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(vt::Crank_Angle(c.sch, c.pos), vt::Marker_Angle(c.diag, c.marker)) << c.sch << ":" << c.pos;
        EXPECT_EQ(vt::Crank_Diagram(c.sch), c.diag);
    }
    EXPECT_NEAR(vt::Crank_Angle(2, 6), 124.0, 1.0) << "exhaust ports open where diagram 1 has them";
}

TEST(Angles, TurnForwardFromTopToTopOverTheCycle)
{
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(vt::Crank_Angle(s, 0), 0.0);
        for (int p = 1; p <= vt::Last_Position(uint8_t(s)); ++p)
            EXPECT_GT(vt::Crank_Angle(s, p), vt::Crank_Angle(s, p - 1)) << s << ":" << p;
    }
    EXPECT_EQ(vt::Crank_Angle(2, 40), 360.0);
    EXPECT_EQ(vt::Crank_Angle(3, 72), 720.0);
    EXPECT_EQ(vt::Crank_Angle(4, 36), 360.0);
    EXPECT_EQ(vt::Crank_Angle(1, 18), 180.0);
    EXPECT_EQ(vt::Crank_Angle(0, 5), 0.0);
    EXPECT_EQ(vt::Crank_Angle(5, 5), 0.0);
}

} // namespace
