// Question order in training and testing, and the clock's text.
#include "sequencing.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace {

// Training ids count up from 1 to 100, and after 100 they wrap back to 1. An id of 0 is followed
// by 1.
TEST(Sequencing, TrainingOrder)
{
    EXPECT_EQ(vt::Next_Training_Id(0), 1u);
    EXPECT_EQ(vt::Next_Training_Id(1), 2u);
    EXPECT_EQ(vt::Next_Training_Id(99), 100u);
    EXPECT_EQ(vt::Next_Training_Id(100), 1u);
}

// used is indexed by id - 1. Over 99 draws, each id from 1 to 99 must come up exactly once, while
// used[99], the slot for id 100, stays 0. A 100th draw must throw.
TEST(Sequencing, TestDrawsNeverRepeatAndNever0Or100)
{
    for (unsigned seed : {1u, 2u, 12345u, 4000000000u}) {
        std::mt19937 rng(seed);
        std::array<uint8_t, 100> used{};
        for (unsigned n = 0; n < 99; ++n) {
            const unsigned id = vt::Draw_Test_Id(used, rng);
            ASSERT_GE(id, 1u);
            ASSERT_LE(id, 99u);
            ASSERT_EQ(used[id - 1], 0) << "id " << id << " drawn twice";
            used[id - 1] = 1;
        }
        EXPECT_EQ(used[99], 0);
        // Nothing is left to draw: an error, not an endless loop.
        EXPECT_THROW(vt::Draw_Test_Id(used, rng), std::logic_error);
    }
}

// Index 41 is id 42, and since it is the only free slot it must be drawn. A free flag in slot 99
// alone still leaves nothing to draw.
TEST(Sequencing, TestDrawIgnoresTheFlagOf100)
{
    std::mt19937 rng(7);
    std::array<uint8_t, 100> used{};
    used.fill(1);
    used[41] = 0; // only id 42 is free
    EXPECT_EQ(vt::Draw_Test_Id(used, rng), 42u);
    used[41] = 1;
    used[99] = 0; // id 100 is never put
    EXPECT_THROW(vt::Draw_Test_Id(used, rng), std::logic_error);
}

// 99000 draws over 99 ids average 1000 per id. Each count must fall between 850 and 1150, and ids
// 0 and 100 must never come up.
TEST(Sequencing, FirstDrawIsSpreadOverAll99)
{
    std::mt19937 rng(2024);
    const std::array<uint8_t, 100> used{};
    std::array<unsigned, 101> count{};
    for (unsigned n = 0; n < 99000; ++n)
        ++count[vt::Draw_Test_Id(used, rng)];
    EXPECT_EQ(count[0], 0u);
    EXPECT_EQ(count[100], 0u);
    for (unsigned id = 1; id <= 99; ++id) {
        EXPECT_GT(count[id], 850u) << id;
        EXPECT_LT(count[id], 1150u) << id;
    }
}

// Takes minutes and seconds. Both are padded to two digits, and minutes wider than two digits are
// kept as they are.
TEST(Clock, Text)
{
    EXPECT_EQ(vt::Clock_Text(0, 1), QStringLiteral("00:01")); // first tick
    EXPECT_EQ(vt::Clock_Text(45, 0), QStringLiteral("45:00")); // 2700 ticks
    EXPECT_EQ(vt::Clock_Text(59, 59), QStringLiteral("59:59"));
    EXPECT_EQ(vt::Clock_Text(100, 0), QStringLiteral("100:00"));
    EXPECT_EQ(vt::Clock_Text(255, 59), QStringLiteral("255:59"));
    EXPECT_EQ(vt::Clock_Text(0, 0), QStringLiteral("00:00"));
}

} // namespace
