// The crank model: every position of every scheme against the pictures the schemes
// show, the rotate steps both ways and the positions outside the tables.
#include "crank_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The view expected at one position: the head picture's number, its bitmap name, and whether the
// spray shows.
struct Want {
    int Head;
    std::string Bitmap; // empty: no head image
    bool Spray;
};

// Both ends are included, so In(p, 8, 21) holds for 8 and for 21 alike.
bool In(unsigned p, unsigned lo, unsigned hi) { return p >= lo && p <= hi; }

// Builds the expected view from each scheme's timing rather than from the model's tables. Schemes
// 1 and 2 have their own cases, and every other scheme number falls to the default pattern, which
// the tests use for schemes 3 and 4.
Want Want_For(uint8_t sch, unsigned p)
{
    switch (sch) {
    case 1: {
        // valves open at 8..21; spray at 33..35 and 0..2
        const bool open = In(p, 8, 21);
        return {open ? 2 : 1, open ? "KrCyl_22" : "KrCyl_21", In(p, 0, 2) || In(p, 33, 35)};
    }
    // Scheme 2 has head 0 and no head image, so its expected bitmap is the empty string.
    case 2: return {0, "", In(p, 0, 2) || In(p, 38, 40)};
    default: {
        // both closed 0..15 and 58..72; exhaust open 16..33; both open 34..39;
        // inlet open 40..57
        Want w{1, "KrCyl_41", In(p, 0, 2) || In(p, 69, 72)};
        if (In(p, 16, 33))
            w.Head = 3, w.Bitmap = "KrCyl_43";
        else if (In(p, 34, 39))
            w.Head = 4, w.Bitmap = "KrCyl_44";
        else if (In(p, 40, 57))
            w.Head = 2, w.Bitmap = "KrCyl_42";
        return w;
    }
    }
}

TEST(Crank, EveryPositionOfEveryScheme)
{
    // Indexed by scheme number, so last[0] only fills the slot; schemes 3 and 4 both end at 72.
    const unsigned last[] = {0, 35, 40, 72, 72};
    for (uint8_t s = 1; s <= 4; ++s) {
        EXPECT_EQ(vt::Last_Position(s), last[s]);
        for (unsigned p = 0; p <= last[s]; ++p) {
            SCOPED_TRACE(testing::Message() << "scheme " << int(s) << " position " << p);
            const auto view = vt::Crank_Model(s, uint8_t(p));
            ASSERT_TRUE(view.has_value());
            const Want w = Want_For(s, p);
            EXPECT_EQ(view->Head, w.Head);
            // A null Head_Bitmap is turned into an empty string so it compares equal to Want's
            // empty Bitmap.
            EXPECT_EQ(view->Head_Bitmap ? std::string(view->Head_Bitmap) : std::string(), w.Bitmap);
            EXPECT_EQ(view->Spray, w.Spray);
        }
    }
}

// The positions at which a turn of the crank changes the head picture.
std::vector<unsigned> Head_Changes(uint8_t s)
{
    std::vector<unsigned> at;
    uint8_t p = 0;
    // Last_Position + 1 steps from 0 come back to 0, so a change at the wrap would be seen too. In
    // scheme 1, the step 7→8 moves head 1 to 2 and records 8, and 21→22 moves it back and records
    // 22.
    for (unsigned step = 0; step <= vt::Last_Position(s); ++step) {
        const uint8_t next = vt::Next_Position(s, p);
        if (vt::Crank_Model(s, next)->Head != vt::Crank_Model(s, p)->Head)
            at.push_back(next);
        p = next;
    }
    return at;
}

TEST(Crank, HeadChangesOverOneCycle)
{
    EXPECT_EQ(Head_Changes(1), (std::vector<unsigned>{8, 22}));
    EXPECT_EQ(Head_Changes(2), std::vector<unsigned>{});
    EXPECT_EQ(Head_Changes(3), (std::vector<unsigned>{16, 34, 40, 58}));
    EXPECT_EQ(Head_Changes(4), (std::vector<unsigned>{16, 34, 40, 58}));
}

TEST(Crank, KnownViews)
{
    const auto s3 = vt::Crank_Model(3, 60);
    EXPECT_STREQ(s3->Head_Bitmap, "KrCyl_41");
    EXPECT_FALSE(s3->Spray);
    EXPECT_STREQ(vt::Crank_Model(4, 36)->Head_Bitmap, "KrCyl_44");
    EXPECT_EQ(vt::Crank_Model(2, 20)->Head_Bitmap, nullptr);
}

TEST(Crank, RotateStepsWrapAround)
{
    struct Case {
        uint8_t Sch, Pos, Next, Previous;
    };
    // A position past the table steps forward to 0 and back to the last position; schemes 0 and 5
    // give 0 both ways.
    const Case cases[] = {
        {1, 0, 1, 35},   {1, 34, 35, 33}, {1, 35, 0, 34}, {1, 50, 0, 35}, // 50: left over from scheme 3
        {2, 39, 40, 38}, {2, 40, 0, 39},  {2, 41, 0, 40}, {2, 1, 2, 0},   {3, 71, 72, 70}, {3, 72, 0, 71},
        {3, 255, 0, 72}, {4, 5, 6, 4},    {4, 0, 1, 72},  {0, 3, 0, 0},   {5, 3, 0, 0}, // no such scheme
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vt::Next_Position(c.Sch, c.Pos), c.Next) << int(c.Sch) << ":" << int(c.Pos);
        EXPECT_EQ(vt::Previous_Position(c.Sch, c.Pos), c.Previous) << int(c.Sch) << ":" << int(c.Pos);
    }
}

TEST(Crank, OutsideTheTables)
{
    EXPECT_FALSE(vt::Crank_Model(1, 36).has_value());
    EXPECT_FALSE(vt::Crank_Model(1, 50).has_value());
    EXPECT_FALSE(vt::Crank_Model(2, 41).has_value());
    EXPECT_FALSE(vt::Crank_Model(3, 73).has_value());
    EXPECT_FALSE(vt::Crank_Model(4, 255).has_value());
    EXPECT_FALSE(vt::Crank_Model(0, 0).has_value());
    EXPECT_FALSE(vt::Crank_Model(5, 0).has_value());
    // Unknown schemes report 0 as their last position, although Crank_Model gives no view even at
    // position 0.
    EXPECT_EQ(vt::Last_Position(0), 0);
    EXPECT_EQ(vt::Last_Position(5), 0);
}

} // namespace
