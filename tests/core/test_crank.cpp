// The crank model: every position of every scheme against the pictures the schemes
// show, the rotate step and the positions outside the tables.
#include "crank_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Piston tops by position, as the schemes are drawn.
const int Top_1[36] = {182, 186, 190, 194, 198, 202, 207, 212, 217, 222, 227, 232,
                       237, 242, 247, 251, 255, 259, 259, 255, 251, 247, 243, 238,
                       233, 228, 223, 218, 213, 208, 203, 198, 193, 188, 183, 178};
const int Top_2[41] = {158, 162, 166, 170, 174, 178, 182, 186, 190, 194, 198, 202, 206, 210,
                       214, 218, 222, 226, 230, 234, 238, 234, 230, 226, 222, 218, 214, 210,
                       206, 202, 198, 194, 190, 186, 182, 178, 174, 170, 166, 162, 158};
const int Top_4_Stroke[73] = {
    196, 199, 202, 205, 208, 211, 214, 217, 220, 223, 226, 229, 232, 235, 238, 241, 244, 247, 250,
    248, 245, 242, 239, 236, 233, 230, 227, 224, 221, 218, 215, 212, 209, 206, 203, 200, 197,
    199, 202, 205, 208, 211, 214, 217, 220, 223, 226, 229, 232, 235, 238, 241, 244, 247, 250,
    248, 245, 242, 239, 236, 233, 230, 227, 224, 221, 218, 215, 212, 209, 206, 203, 200, 197};

struct Want {
    int Head;
    std::string Bitmap; // empty: no head image
    bool Spray;
    int Top;
};

bool In(unsigned p, unsigned lo, unsigned hi)
{
    return p >= lo && p <= hi;
}

Want Want_For(uint8_t sch, unsigned p)
{
    switch (sch) {
    case 1: {
        // valves open at 8..21; spray at 33..35 and 0..2
        const bool open = In(p, 8, 21);
        return {open ? 2 : 1, open ? "KrCyl_22" : "KrCyl_21", In(p, 0, 2) || In(p, 33, 35), Top_1[p]};
    }
    case 2:
        return {0, "", In(p, 0, 2) || In(p, 38, 40), Top_2[p]};
    default: {
        // both closed 0..15 and 58..72; exhaust open 16..33; both open 34..39;
        // inlet open 40..57
        Want w{1, "KrCyl_41", In(p, 0, 2) || In(p, 69, 72), Top_4_Stroke[p]};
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
    const unsigned last[] = {0, 35, 40, 72, 72};
    for (uint8_t s = 1; s <= 4; ++s) {
        EXPECT_EQ(vt::Last_Position(s), last[s]);
        for (unsigned p = 0; p <= last[s]; ++p) {
            SCOPED_TRACE(testing::Message() << "scheme " << int(s) << " position " << p);
            const auto view = vt::Crank_Model(s, uint8_t(p));
            ASSERT_TRUE(view.has_value());
            const Want w = Want_For(s, p);
            EXPECT_EQ(view->Head, w.Head);
            EXPECT_EQ(view->Head_Bitmap ? std::string(view->Head_Bitmap) : std::string(), w.Bitmap);
            EXPECT_EQ(view->Spray, w.Spray);
            EXPECT_EQ(view->Piston_Top, w.Top);
        }
    }
}

// The positions at which a turn of the crank changes the head picture.
std::vector<unsigned> Head_Changes(uint8_t s)
{
    std::vector<unsigned> at;
    uint8_t p = 0;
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
    EXPECT_EQ(s3->Piston_Top, 233);
    EXPECT_EQ(vt::Crank_Model(2, 20)->Piston_Top, 238);
    EXPECT_EQ(vt::Crank_Model(1, 0)->Piston_Top, 182);
    EXPECT_EQ(vt::Crank_Model(1, 35)->Piston_Top, 178);
    EXPECT_EQ(vt::Crank_Model(3, 5)->Piston_Top, 211);
    EXPECT_EQ(vt::Crank_Model(4, 18)->Piston_Top, 250);
    EXPECT_EQ(vt::Crank_Model(4, 19)->Piston_Top, 248);
}

TEST(Crank, RotateStepWrapsAround)
{
    struct Case {
        uint8_t Sch, Pos, Next;
    };
    const Case cases[] = {
        {1, 0, 1},   {1, 34, 35}, {1, 35, 0}, {1, 50, 0}, // 50: left over from scheme 3
        {2, 39, 40}, {2, 40, 0},  {2, 41, 0},
        {3, 71, 72}, {3, 72, 0},  {3, 255, 0},
        {4, 5, 6},   {4, 72, 0},
        {0, 3, 0},   {5, 3, 0},  // no such scheme
    };
    for (const Case &c : cases)
        EXPECT_EQ(vt::Next_Position(c.Sch, c.Pos), c.Next) << int(c.Sch) << ":" << int(c.Pos);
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
    EXPECT_EQ(vt::Last_Position(0), 0);
    EXPECT_EQ(vt::Last_Position(5), 0);
}

} // namespace
