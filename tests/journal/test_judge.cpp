// Re-judging stored answers with the answer key, and the reason given for each kind of
// mistake; the answer drawn with the student's and the expected points.
#include "answer_picture.h"
#include "judge.h"

#include "marker_geometry.h"

#include <gtest/gtest.h>

namespace {

// Builds an answer from its fields and sets each listed marker index in Marks; every index must
// lie within the size of Marks.
jr::Answer Make(uint8_t que, uint8_t diag, uint8_t sch, uint8_t crank, std::initializer_list<int> marks)
{
    jr::Answer a;
    a.Que = que;
    a.Diag = diag;
    a.Sch = sch;
    a.Crank = crank;
    for (int k : marks)
        a.Marks[size_t(k)] = true;
    return a;
}

// One re-judging case: Why holds the expected reasons in order, and each only needs to be the
// start of the real reason text.
struct Case {
    const char *What;
    jr::Answer Given;
    QStringList Why; // empty: right
};

TEST(Judge, VerdictAndReasonForEachKindOfMistake)
{
    // The cases fix the order of reasons: missing points come before extra ones, and a wrong
    // scheme comes before an out-of-range crank.
    const Case cases[] = {
        {"arc 3 right", Make(3, 2, 1, 0, {12, 13, 14, 15, 16, 17}), {}},
        {"arc 3 extra point", Make(3, 2, 1, 0, {12, 13, 14, 15, 16, 17, 18}), {"лишние точки 18"}},
        {"arc 3 missing point", Make(3, 2, 1, 0, {12, 13, 14, 15, 16}), {"не отмечены точки 17"}},
        {"arc 3 missing and extra",
         Make(3, 2, 1, 0, {1, 14, 15, 16, 17}),
         {"не отмечены точки 12–13", "лишние точки 1"}},
        {"arc 3 wrong scheme", Make(3, 2, 2, 0, {12, 13, 14, 15, 16, 17}), {"неверная схема: показана 2, нужна 1"}},
        {"arc 1 on diagram 4", Make(1, 4, 3, 0, {27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}), {}},
        {"arc 1 on diagram 1", Make(1, 1, 3, 0, {27, 28}), {"неверная диаграмма: показана 1, нужна 3 или 4"}},
        {"arc 27 only diagram 3", Make(27, 4, 4, 0, {18}), {"неверная диаграмма: показана 4, нужна 3"}},
        {"point 70 right", Make(70, 1, 2, 0, {25}), {}},
        {"point 70 outside", Make(70, 1, 2, 0, {21}), {"отмеченная точка 21 вне допустимых "}},
        {"point 70 nothing marked", Make(70, 1, 2, 0, {}), {"точка не отмечена (подходят "}},
        {"point 56 diagram 2", Make(56, 2, 3, 0, {30}), {"неверная диаграмма: показана 2, нужна 3 или 4"}},
        {"choice 82 right", Make(82, 4, 4, 60, {1}), {}},
        {"choice 82 scheme 3 also right", Make(82, 4, 3, 60, {1}), {}},
        {"choice 82 crank outside", Make(82, 4, 4, 57, {1}), {"кривошип в положении 57 вне допустимых "}},
        {"choice 83 wrap-around range", Make(83, 4, 4, 10, {}), {"кривошип в положении 10 вне допустимых 0–2, 69–72"}},
        {"choice 82 wrong scheme", Make(82, 4, 2, 60, {}), {"неверная схема: показана 2, нужна 3 или 4"}},
        {"choice 82 wrong scheme and crank",
         Make(82, 4, 1, 5, {}),
         {"неверная схема: показана 1, нужна 3 или 4", "кривошип в положении 5 вне допустимых "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Is_Right must agree with Why_Wrong, so an answer counts as right exactly when it gets no
        // reasons.
        EXPECT_EQ(jr::Is_Right(c.Given), c.Why.isEmpty());
        const QStringList why = jr::Why_Wrong(c.Given);
        // On a size mismatch the actual reasons are printed joined by " | ", so the failure shows
        // what the judge said.
        ASSERT_EQ(why.size(), c.Why.size()) << why.join(" | ").toStdString();
        for (qsizetype i = 0; i < why.size(); ++i)
            EXPECT_TRUE(why[i].startsWith(c.Why[i])) << why[i].toStdString();
    }
}

TEST(Judge, RangesText)
{
    // Consecutive numbers collapse into one range: 1,2,3 gives "1–3", a lone 5 stays as it is, 7,8
    // gives "7–8", and the parts are joined by ", ".
    EXPECT_EQ(jr::Ranges_Text({1, 2, 3, 5, 7, 8}), QStringLiteral("1–3, 5, 7–8"));
    EXPECT_EQ(jr::Ranges_Text({}), QString());
}

// toPoint rounds the position, so a half-pixel offset lands on the nearest whole pixel.
QColor Pixel(const QImage &image, QPointF p) { return image.pixelColor(p.toPoint()); }

// Question 3 answered on diagram 2 with marker 17 missing and 18 extra: filled student
// dots on 12..16 and 18, expected rings on 12..17.
TEST(Answer_Picture, StudentDotsAndExpectedRingsOnTheModulesDiagram)
{
    const QImage image = jr::Answer_Picture(Make(3, 2, 1, 0, {12, 13, 14, 15, 16, 18}));
    const jr::Answer_Layout layout = jr::Layout_Of(Make(3, 2, 1, 0, {12, 13, 14, 15, 16, 18}));
    // The image must have the layout's size, so the layout's offsets can be used as positions in
    // the image.
    ASSERT_EQ(image.size(), layout.Size);
    EXPECT_FALSE(layout.Expected_Diagram || layout.Student_Scheme);
    const QPointF origin = *layout.Student_Diagram;
    // Marker centres are relative to their diagram, so the diagram's origin in the image is added;
    // dx moves sideways from the dot onto the ring.
    auto at = [&](int k, double dx = 0) { return vt::Marker_Centre(2, k) + origin + QPointF(dx, 0); };
    EXPECT_EQ(Pixel(image, at(18)), jr::Student_Colour);
    EXPECT_EQ(Pixel(image, at(12)), jr::Student_Colour);
    // Marker 17 was not marked, so it gets no student dot, only the expected ring.
    EXPECT_NE(Pixel(image, at(17)), jr::Student_Colour);
    // The ring passes 7.5 pixels from the centre.
    auto ring = [](QColor c) { return c.blue() > 150 && c.red() < 120; };
    EXPECT_TRUE(ring(Pixel(image, at(17, 7.5))));
    EXPECT_TRUE(ring(Pixel(image, at(12, -7.5))));
    // Marker 18 is extra and not expected, so it has a dot but no ring.
    EXPECT_FALSE(ring(Pixel(image, at(18, 7.5))));
}

TEST(Answer_Picture, ExpectedDiagramDrawnBesideAWrongOne)
{
    const jr::Answer_Layout wrong = jr::Layout_Of(Make(27, 4, 4, 0, {18}));
    ASSERT_TRUE(wrong.Expected_Diagram);
    EXPECT_EQ(wrong.Expected_Diag, 3);
    // The expected diagram sits to the right of the student's diagram, at least one diagram width
    // along, so the two never overlap.
    EXPECT_GE(wrong.Expected_Diagram->x(), wrong.Student_Diagram->x() + vt::Diagram_Picture_Size.width());
    const QImage image = jr::Answer_Picture(Make(27, 4, 4, 0, {18}));
    ASSERT_EQ(image.size(), wrong.Size);
    // The expected rings are on the expected diagram, at its own places.
    const QColor ring =
        image.pixelColor((QPointF(*wrong.Expected_Diagram) + vt::Marker_Centre(3, 18) + QPointF(7.5, 0)).toPoint());
    EXPECT_TRUE(ring.blue() > 150 && ring.red() < 120);
    // A crank question is judged on the diagram shown: one diagram, and its scheme.
    const jr::Answer_Layout choice = jr::Layout_Of(Make(82, 4, 4, 60, {1}));
    EXPECT_FALSE(choice.Expected_Diagram);
    EXPECT_TRUE(choice.Student_Scheme);
}

} // namespace
