// Where the journal's bar charts put their bars, ticks, labels and legend for a given size
// and data: order and lengths of the bars, integer ticks that cover the values, empty data,
// and a legend of many long group names that stays off the plot.
#include "bar_chart.h"

#include <QApplication>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// Within a pixel's rounding.
constexpr double Near = 1e-6;

// A font every test machine has, rather than the system's default, which another system may
// only stand in for.
QFont Text_Font()
{
    // A pixel size rather than a point size keeps text measures the same at any screen resolution.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
}

QFont Title_Font()
{
    QFont f = Text_Font();
    f.setBold(true);
    return f;
}

// The chart fills a rectangle from the origin, so its area is exactly size, and it is measured
// with the same fonts the tests use for expected text widths.
jr::Chart_Geometry Lay_Out(const jr::Chart_Data &data, QSizeF size)
{
    return jr::Lay_Out_Chart(data, QRectF(QPointF(0, 0), size), QFontMetricsF(Text_Font()),
                             QFontMetricsF(Title_Font()));
}

// One set of shares on horizontal bars; Value_Max 100 makes the axis reach 100 even when every
// share is smaller.
jr::Chart_Data Items(const QStringList &questions, std::vector<double> shares)
{
    return {.Bars = Qt::Horizontal,
            .Title = QStringLiteral("Доля верных ответов"),
            .Category_Title = QStringLiteral("Вопрос"),
            .Value_Title = QStringLiteral("Доля верных, %"),
            .Categories = questions,
            .Sets = {{QStringLiteral("Доля верных, %"), Qt::blue, std::move(shares)}},
            .Value_Max = 100};
}

// Group g + 1 gets g, 2g, 3 and g mod 4 for the marks 2 to 5, so group 1 has 0, 0, 3, 0 and group
// 2 has 1, 2, 3, 1; hues step by 30 degrees and repeat after 12 groups.
jr::Chart_Data Marks(int groups, const QString &name_stem = QStringLiteral("Группа "))
{
    jr::Chart_Data d{.Title = QStringLiteral("Оценки по группам"),
                     .Category_Title = QStringLiteral("Оценка"),
                     .Value_Title = QStringLiteral("Число тестов"),
                     .Categories = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
                     .Sets = {},
                     .Legend = true};
    for (int g = 0; g < groups; ++g)
        d.Sets.push_back({name_stem + QString::number(g + 1),
                          QColor::fromHsv(g * 30 % 360, 200, 200),
                          {double(g), double(2 * g), 3, double(g % 4)}});
    return d;
}

// Each edge may pass the outer one by Near, so rounding at the plot's border does not fail a test.
bool Inside(const QRectF &outer, const QRectF &r)
{
    return r.left() >= outer.left() - Near && r.right() <= outer.right() + Near && r.top() >= outer.top() - Near
        && r.bottom() <= outer.bottom() + Near;
}

// Every pair is compared once; QRectF::intersects is false for rectangles that only share an edge,
// so labels may touch but not overlap.
void Expect_Apart(const std::vector<QRectF> &rects, const char *what)
{
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << what << ' ' << i << " and " << j;
}

// Every text, bar and swatch lies in the widget, and the ticks start at 0, go up in equal
// integer steps with their own numbers as labels, and end at the value axis's top.
void Expect_Sound(const jr::Chart_Geometry &g, QSizeF size)
{
    const QRectF area(QPointF(0, 0), size);
    EXPECT_TRUE(Inside(area, g.Plot));
    EXPECT_GT(g.Plot.width(), 0);
    EXPECT_GT(g.Plot.height(), 0);
    for (const jr::Chart_Bar &b : g.Bars)
        EXPECT_TRUE(Inside(g.Plot, b.Rect));
    std::vector<QRectF> texts;
    // A title with no text is skipped, so only texts that are shown are checked against the area.
    for (const jr::Chart_Text *t : {&g.Title, &g.Left_Title, &g.Bottom_Title})
        if (!t->Text.isEmpty())
            texts.push_back(t->Rect);
    for (const jr::Chart_Text &t : g.Category_Labels)
        texts.push_back(t.Rect);
    for (const jr::Chart_Legend_Entry &e : g.Legend)
        texts.push_back(e.Label.Rect);
    for (const QRectF &r : texts)
        EXPECT_TRUE(Inside(area, r));

    // Two ticks are the least from which a step can be read.
    ASSERT_GE(g.Ticks.size(), 2u);
    // The first tick must be 0, so Ticks[1] gives the step: for ticks 0, 25, 50, 75, 100 the step
    // is 25 and tick i must be 25·i.
    const int step = g.Ticks[1].Value;
    std::vector<QRectF> tick_labels;
    for (size_t i = 0; i < g.Ticks.size(); ++i) {
        EXPECT_EQ(g.Ticks[i].Value, int(i) * step);
        EXPECT_EQ(g.Ticks[i].Label.Text, QString::number(g.Ticks[i].Value));
        EXPECT_TRUE(Inside(area, g.Ticks[i].Label.Rect));
        tick_labels.push_back(g.Ticks[i].Label.Rect);
    }
    // The last tick is the top of the value axis, so bars scaled by Value_Top end on a tick.
    EXPECT_EQ(g.Ticks.back().Value, g.Value_Top);
    Expect_Apart(tick_labels, "tick labels");
}

TEST(Chart, HorizontalBarsRunDownInOrderWithLengthsAsTheirShares)
{
    const QSizeF size(560, 260);
    const jr::Chart_Geometry g =
        Lay_Out(Items({QStringLiteral("17"), QStringLiteral("3"), QStringLiteral("58"), QStringLiteral("100")},
                      {0, 12.5, 50, 100}),
                size);
    Expect_Sound(g, size);
    EXPECT_EQ(g.Value_Top, 100);
    ASSERT_EQ(g.Bars.size(), 4u);
    // Value_Top is 100 here, so a share is the bar's part of the plot width: 12.5 gives an eighth
    // of it.
    const double shares[] = {0, 12.5, 50, 100};
    for (int i = 0; i < 4; ++i) {
        const jr::Chart_Bar &b = g.Bars[size_t(i)];
        EXPECT_EQ(b.Category, i);
        EXPECT_NEAR(b.Rect.left(), g.Plot.left(), Near);
        EXPECT_NEAR(b.Rect.width(), g.Plot.width() * shares[i] / 100, Near);
        if (i > 0) {
            // Each bar's top is strictly below the bar before, so the bars go down in the order of
            // the questions with a gap between them.
            EXPECT_GT(b.Rect.top(), g.Bars[size_t(i - 1)].Rect.bottom());
        }
    }
    // The first question, the hardest, on top with its number beside its bar.
    ASSERT_EQ(g.Category_Labels.size(), 4u);
    EXPECT_EQ(g.Category_Labels[0].Text, QStringLiteral("17"));
    EXPECT_NEAR(g.Category_Labels[0].Rect.center().y(), g.Bars[0].Rect.center().y(), Near);
    EXPECT_LE(g.Category_Labels[0].Rect.right(), g.Plot.left());
    EXPECT_NEAR(g.Bars[3].Rect.right(), g.Plot.right(), Near);
    EXPECT_EQ(g.Left_Title.Text, QStringLiteral("Вопрос"));
    EXPECT_EQ(g.Bottom_Title.Text, QStringLiteral("Доля верных, %"));
    EXPECT_TRUE(g.Legend.empty());
}

TEST(Chart, GroupedBarsStandSideBySideInEachMarkWithHeightsAsTheirCounts)
{
    const QSizeF size(560, 300);
    jr::Chart_Data d = Marks(2);
    d.Sets[0].Values = {1, 4, 9, 0};
    d.Sets[1].Values = {2, 3}; // the marks it lacks count 0
    const jr::Chart_Geometry g = Lay_Out(d, size);
    Expect_Sound(g, size);
    // The top may be rounded up to a whole step, so it is only bounded below by the largest count.
    EXPECT_GE(g.Value_Top, 9);
    ASSERT_EQ(g.Bars.size(), 8u);
    // Heights scale by Value_Top, not by the largest count: with a top of 10, the count of 9 takes
    // nine tenths of the plot height.
    const double counts[4][2] = {{1, 2}, {4, 3}, {9, 0}, {0, 0}};
    for (const jr::Chart_Bar &b : g.Bars) {
        EXPECT_NEAR(b.Rect.bottom(), g.Plot.bottom(), Near);
        EXPECT_NEAR(b.Rect.height(), g.Plot.height() * counts[b.Category][b.Set] / g.Value_Top, Near);
    }
    // Category by category from the left, the groups in order inside each, under their mark.
    for (size_t i = 1; i < g.Bars.size(); ++i)
        EXPECT_GE(g.Bars[i].Rect.left(), g.Bars[i - 1].Rect.right() - Near);
    ASSERT_EQ(g.Category_Labels.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(g.Category_Labels[size_t(c)].Text, QString::number(c + 2));
        // Each mark's label is centred under its pair of bars, 2c and 2c + 1, one for each group.
        EXPECT_NEAR(g.Category_Labels[size_t(c)].Rect.center().x(),
                    (g.Bars[size_t(2 * c)].Rect.left() + g.Bars[size_t(2 * c + 1)].Rect.right()) / 2, Near);
    }
    ASSERT_EQ(g.Legend.size(), 2u);
    EXPECT_EQ(g.Legend[1].Label.Text, QStringLiteral("Группа 2"));
    EXPECT_EQ(g.Legend[1].Colour, d.Sets[1].Colour);
    EXPECT_GT(g.Legend[0].Swatch.left(), g.Plot.right());
}

TEST(Chart, TicksAreIntegersThatReachTheLargestValue)
{
    struct Case {
        double largest, axis_max;
        QSizeF size;
    };
    // axis_max 0 leaves the axis to the data; 99 and 150 with 100 check that Value_Max is a floor
    // the data may pass; 1e12 goes past the 1e8 bound used below.
    const Case cases[] = {
        {0, 0, {560, 260}},    {0.4, 0, {560, 260}},  {1, 0, {560, 260}},    {7, 0, {560, 260}},
        {13, 0, {300, 260}},   {13, 0, {560, 900}},   {99, 100, {560, 260}}, {150, 100, {560, 260}},
        {1234, 0, {560, 260}}, {1e12, 0, {560, 260}},
    };
    for (const Case &c : cases)
        for (Qt::Orientation bars : {Qt::Horizontal, Qt::Vertical}) {
            SCOPED_TRACE(testing::Message() << c.largest << (bars == Qt::Horizontal ? " horizontal " : " vertical ")
                                            << c.size.width() << 'x' << c.size.height());
            jr::Chart_Data d = Items({QStringLiteral("1"), QStringLiteral("2")}, {c.largest / 2, c.largest});
            d.Bars = bars;
            d.Value_Max = c.axis_max;
            const jr::Chart_Geometry g = Lay_Out(d, c.size);
            Expect_Sound(g, c.size);
            // Value_Top must reach both Value_Max and the largest value, the latter only up to
            // 1e8: for 150 with Value_Max 100 it is at least 150.
            EXPECT_GE(g.Value_Top, std::max(c.axis_max, std::min(c.largest, 1e8)));
            // Not a step more than the largest value needs.
            EXPECT_LT(g.Value_Top - g.Ticks[1].Value, std::max({1.0, c.axis_max, c.largest}));
        }
}

TEST(Chart, EmptyDataShowsTitleAndAxesWithoutBars)
{
    const QSizeF size(560, 260);
    // Items with no questions and Marks with no groups cover both kinds of chart.
    for (jr::Chart_Data d : {Items({}, {}), Marks(0)}) {
        const jr::Chart_Geometry g = Lay_Out(d, size);
        Expect_Sound(g, size);
        EXPECT_EQ(g.Title.Text, d.Title);
        EXPECT_TRUE(g.Bars.empty());
        EXPECT_TRUE(g.Legend.empty());
        // Items set Value_Max to 100, so the axis still reaches 100; Marks leave it not positive,
        // and the top is then 1, giving just the ticks 0 and 1.
        EXPECT_EQ(g.Value_Top, d.Value_Max > 0 ? 100 : 1);
    }
    // Bars of no drawable value lie flat on the axis.
    const jr::Chart_Geometry g =
        Lay_Out(Items({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                      {std::numeric_limits<double>::quiet_NaN(), -20, std::numeric_limits<double>::infinity()}),
                size);
    // NaN, a negative and an infinite value do not raise the axis, which stays at Value_Max.
    EXPECT_EQ(g.Value_Top, 100);
    for (const jr::Chart_Bar &b : g.Bars)
        EXPECT_EQ(b.Rect.width(), 0);
}

TEST(Chart, ALongTitleTakesTwoLinesThenIsCut)
{
    const QString title = QStringLiteral("Доля верных ответов: 15 самых трудных вопросов");
    // At one_line the title fits on one line; 0.7 of it needs two lines, and 0.3, less than half,
    // cannot hold the title even on two, so it is cut.
    const double one_line = QFontMetricsF(Title_Font()).horizontalAdvance(title) + 40;
    struct Case {
        double width;
        int lines; // 0: cut
    };
    for (const Case &c : {Case{one_line, 1}, Case{one_line * 0.7, 2}, Case{one_line * 0.3, 0}}) {
        SCOPED_TRACE(c.width);
        jr::Chart_Data d = Items({QStringLiteral("1")}, {50});
        d.Title = title;
        const QSizeF size(c.width, 400);
        const jr::Chart_Geometry g = Lay_Out(d, size);
        Expect_Sound(g, size);
        const double line = QFontMetricsF(Title_Font()).lineSpacing();
        // The title's height is its line spacing times its lines, within a pixel; a cut title
        // takes one line.
        EXPECT_NEAR(g.Title.Rect.height(), line * std::max(c.lines, 1), 1);
        // A wrapped title keeps its whole text; a cut one differs from it.
        EXPECT_EQ(g.Title.Text == title, c.lines > 0);
        EXPECT_GT(g.Plot.top(), g.Title.Rect.bottom());
    }
}

TEST(Chart, ManyLongGroupNamesStayInALegendBesideThePlot)
{
    struct Case {
        int groups;
        QSizeF size;
    };
    // The stem alone is longer than a legend may be, so every label must come out shortened.
    const QString stem = QStringLiteral("Группа заочного отделения механического факультета № ");
    for (const Case &c : {Case{1, {560, 260}}, Case{12, {560, 260}}, Case{12, {300, 260}}, Case{40, {560, 260}}}) {
        SCOPED_TRACE(testing::Message() << c.groups << " groups in " << c.size.width() << 'x' << c.size.height());
        const jr::Chart_Geometry g = Lay_Out(Marks(c.groups, stem), c.size);
        Expect_Sound(g, c.size);
        // However long the legend grows, the plot keeps over 40 % of the width.
        EXPECT_GT(g.Plot.width(), c.size.width() * 0.4);
        ASSERT_FALSE(g.Legend.empty());
        std::vector<QRectF> rects;
        for (const jr::Chart_Legend_Entry &e : g.Legend) {
            EXPECT_GT(e.Label.Rect.left(), g.Plot.right());
            EXPECT_LT(e.Label.Text.size(), stem.size()); // elided
            rects.push_back(e.Label.Rect);
            // An entry without a colour has no swatch drawn, so only its label goes into the
            // overlap check.
            if (e.Colour.isValid())
                rects.push_back(e.Swatch);
        }
        Expect_Apart(rects, "legend");
        EXPECT_EQ(g.Bars.size(), size_t(4 * c.groups));
        const jr::Chart_Legend_Entry &last = g.Legend.back();
        // Either every group has a coloured entry, or the last entry counts the rest: with 40
        // groups and 10 entries, nine are named and the last reads "и ещё 31".
        if (int(g.Legend.size()) == c.groups) {
            EXPECT_TRUE(last.Colour.isValid());
        } else {
            // The names that did not fit are counted on the last line.
            EXPECT_FALSE(last.Colour.isValid());
            EXPECT_EQ(last.Label.Text, QStringLiteral("и ещё %1").arg(c.groups - int(g.Legend.size()) + 1));
        }
    }
}

TEST(Chart, CrowdedQuestionNumbersAreThinnedNotOverlapped)
{
    QStringList questions;
    std::vector<double> shares;
    // 15 questions numbered 6 to 90, each with a share equal to its number, are too many labels
    // for the lower heights.
    for (int q = 1; q <= 15; ++q) {
        questions << QString::number(q * 6);
        shares.push_back(q * 6);
    }
    for (double height : {260.0, 180.0, 600.0}) {
        SCOPED_TRACE(height);
        const QSizeF size(560, height);
        const jr::Chart_Geometry g = Lay_Out(Items(questions, shares), size);
        Expect_Sound(g, size);
        ASSERT_FALSE(g.Category_Labels.empty());
        // Thinning keeps the first label, and at 600 pixels every label fits, so none is dropped.
        EXPECT_EQ(g.Category_Labels[0].Text, QStringLiteral("6"));
        std::vector<QRectF> rects;
        for (const jr::Chart_Text &t : g.Category_Labels)
            rects.push_back(t.Rect);
        Expect_Apart(rects, "question numbers");
        if (height >= 600) {
            EXPECT_EQ(g.Category_Labels.size(), 15u);
        }
    }
}

// The marks chart compares groups of any size: each bar is a mark's share of the group's
// counted tests.
TEST(Chart, MarkSharesOfTheCountedTests)
{
    // Shares are percents of the sum of Marks, 4 here: 1 of 4 gives 25 and 2 of 4 gives 50.
    jr::Summary s;
    s.Marks = {1, 1, 2, 0};
    s.Incomplete = 5; // not part of any share
    EXPECT_EQ(jr::Mark_Shares(s), (std::vector<double>{25, 25, 50, 0}));
    // With no counted tests there are no shares at all, rather than shares of nothing.
    EXPECT_TRUE(jr::Mark_Shares(jr::Summary{}).empty());
}

} // namespace
