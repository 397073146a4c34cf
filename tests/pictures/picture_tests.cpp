// The marker geometry, the diagram drawings made from it and the SVG resources.
#include "diagram_art.h"
#include "marker_geometry.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using vt::Marker_Count;
using vt::Marker_Name;
using vt::Marker_Pos;

TEST(MarkerGeometry, CountsPerDiagram)
{
    EXPECT_EQ(Marker_Count(1), 32);
    EXPECT_EQ(Marker_Count(2), 32);
    EXPECT_EQ(Marker_Count(3), 34);
    EXPECT_EQ(Marker_Count(4), 65);
    EXPECT_EQ(Marker_Count(0), 0);
    EXPECT_EQ(Marker_Count(5), 0);
}

TEST(MarkerGeometry, NamesFollowTheControls)
{
    struct Case {
        int diag, k;
        const char *name;
    };
    for (const Case &c : std::array<Case, 9>{{{1, 1, "i2_1_1"},
                                              {1, 32, "i2_1_32"},
                                              {2, 17, "i2_2_17"},
                                              {3, 34, "i4_1_34"},
                                              {4, 37, "i4_2_37"},
                                              {4, 48, "i4_2_48"},
                                              {4, 49, "I4_2_49"},
                                              {4, 65, "I4_2_65"},
                                              {3, 35, ""}}})
        EXPECT_EQ(Marker_Name(c.diag, c.k), QString::fromLatin1(c.name)) << c.diag << " " << c.k;
    EXPECT_TRUE(Marker_Name(1, 0).isEmpty());
    EXPECT_TRUE(Marker_Name(1, 33).isEmpty());
    EXPECT_TRUE(Marker_Name(0, 1).isEmpty());
}

TEST(MarkerGeometry, PlacesMatchTheLayout)
{
    struct Case {
        int diag, k;
        QPoint pos;
    };
    for (const Case &c : std::array<Case, 12>{{{1, 1, {231, 45}},
                                               {1, 17, {231, 365}},
                                               {1, 24, {73, 234}},
                                               {2, 1, {228, 42}},
                                               {2, 32, {194, 46}},
                                               {3, 8, {380, 153}},
                                               {3, 34, {196, 49}},
                                               {4, 33, {193, 48}},
                                               {4, 34, {225, 57}},
                                               {4, 40, {367, 156}},
                                               {4, 65, {196, 58}},
                                               {4, 66, {}}}})
        EXPECT_EQ(Marker_Pos(c.diag, c.k), c.pos) << c.diag << " " << c.k;
    for (int k = 1; k <= 32; ++k)
        EXPECT_EQ(Marker_Pos(2, k), Marker_Pos(1, k) - QPoint(3, 3)) << k;
}

TEST(MarkerGeometry, PicturePlacesAndNames)
{
    EXPECT_EQ(vt::Diagram_Picture_Pos(1), QPoint(3, 3));
    EXPECT_EQ(vt::Diagram_Picture_Pos(2), QPoint(3, 4));
    EXPECT_EQ(vt::Diagram_Picture_Pos(3), QPoint(3, 4));
    EXPECT_EQ(vt::Diagram_Picture_Pos(4), QPoint(3, 3));
    EXPECT_EQ(vt::Diagram_Picture_Name(1), QStringLiteral("Kr_2_1i"));
    EXPECT_EQ(vt::Diagram_Picture_Name(4), QStringLiteral("Kr_4_2i"));
    EXPECT_TRUE(vt::Diagram_Picture_Name(5).isEmpty());
}

bool Dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 96;
}

// Dark at the point or at one of its direct neighbours: a thin antialiased line may
// fall between pixels.
bool Dark_Near(const QImage &image, QPointF at)
{
    const int x = static_cast<int>(std::lround(at.x()));
    const int y = static_cast<int>(std::lround(at.y()));
    for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        if (Dark(image, x + d.x(), y + d.y()))
            return true;
    return false;
}

TEST(DiagramArt, EveryMarkerSitsOnADot)
{
    for (int diag = 1; diag <= vt::Diagram_Count; ++diag) {
        const QImage image = vt::Draw_Diagram(diag);
        ASSERT_EQ(image.size(), vt::Diagram_Picture_Size);
        for (int k = 1; k <= Marker_Count(diag); ++k) {
            // The marker covers 6 x 6 pixels; its centre falls between pixels 2 and 3.
            const QPoint c = Marker_Pos(diag, k) + QPoint(3, 3) - vt::Diagram_Picture_Pos(diag);
            for (const QPoint d : {QPoint(0, 0), QPoint(-1, 0), QPoint(0, -1), QPoint(-1, -1),
                                   QPoint(1, 0), QPoint(0, 1)})
                EXPECT_TRUE(Dark(image, c.x() + d.x(), c.y() + d.y()))
                    << "diagram " << diag << " marker " << k << " offset " << d.x() << ","
                    << d.y();
        }
    }
}

TEST(DiagramArt, PhaseLinesMeetTheNamedMarkers)
{
    struct Case {
        int diag;
        QPointF centre; // of the circle, in picture coordinates
        std::array<int, 5> markers;
    };
    for (const Case &c : std::array<Case, 4>{{{1, {231, 205}, {31, 12, 22, 15, 19}},
                                              {2, {228, 201}, {31, 12, 15, 18, 19}},
                                              {3, {229, 205}, {33, 28, 8, 25, 15}},
                                              {4, {226, 205}, {14, 27, 40, 57, 64}}}}) {
        const QImage image = vt::Draw_Diagram(c.diag);
        for (const int k : c.markers) {
            const QPointF m = vt::Marker_Centre(c.diag, k);
            const QPointF to_centre = c.centre - m;
            const double length = std::hypot(to_centre.x(), to_centre.y());
            for (const double inward : {8.0, 14.0, 20.0, 40.0})
                EXPECT_TRUE(Dark_Near(image, m + to_centre * (inward / length)))
                    << "diagram " << c.diag << " marker " << k << " at " << inward;
        }
    }
}

TEST(DiagramArt, OnlyFourDiagrams)
{
    EXPECT_TRUE(vt::Draw_Diagram(0).isNull());
    EXPECT_TRUE(vt::Draw_Diagram(5).isNull());
}

QImage Render(const QString &name, QSize size)
{
    QSvgRenderer renderer(QStringLiteral(":/Vt_Ring/") + name);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

TEST(Resources, DotsHaveTheExactPixelPattern)
{
    const std::array<int, 6> coloured_per_row{2, 4, 6, 6, 4, 2};
    for (const auto &[name, colour] : {std::pair{"POINT_1", qRgb(0, 0, 255)},
                                       std::pair{"POINT_2", qRgb(255, 0, 0)}}) {
        const QImage image = Render(QString::fromLatin1(name), {6, 6});
        ASSERT_FALSE(image.isNull()) << name;
        for (int y = 0; y < 6; ++y) {
            const int first = (6 - coloured_per_row[static_cast<std::size_t>(y)]) / 2;
            for (int x = 0; x < 6; ++x) {
                const bool inside = x >= first && x < 6 - first;
                EXPECT_EQ(image.pixel(x, y) & 0xffffff, (inside ? colour : qRgb(255, 255, 255)) & 0xffffff)
                    << name << " pixel " << x << "," << y;
            }
        }
    }
}

struct Picture {
    const char *name;
    QSize size;
};

constexpr std::array<Picture, 17> Pictures{{
    {"KRCYL_21", {105, 92}},  {"KRCYL_22", {105, 92}},  {"KRCYL_41", {105, 92}},
    {"KRCYL_42", {105, 92}},  {"KRCYL_43", {105, 92}},  {"KRCYL_44", {105, 92}},
    {"POINT_1", {6, 6}},      {"POINT_2", {6, 6}},      {"SCH_2_1", {269, 361}},
    {"SCH_2_2", {269, 361}},  {"SCH_4_1", {269, 361}},  {"SCH_4_2", {269, 361}},
    {"PISTON_2T", {79, 103}}, {"PISTON_4T", {77, 89}},  {"FUEL_2T", {39, 7}},
    {"FUEL_4T", {39, 8}},     {"SPIN", {31, 23}},
}};

TEST(Resources, EveryPictureExistsAtItsSizeWithSomethingDrawn)
{
    QStringList expected;
    for (const Picture &picture : Pictures) {
        const QString name = QString::fromLatin1(picture.name);
        expected << name;
        QSvgRenderer renderer(QStringLiteral(":/Vt_Ring/") + name);
        ASSERT_TRUE(renderer.isValid()) << picture.name;
        EXPECT_EQ(renderer.defaultSize(), picture.size) << picture.name;
        const QImage image = Render(name, picture.size);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += (image.pixel(x, y) & 0xffffff) != 0xffffff;
        EXPECT_GT(drawn, image.width() * image.height() / 20) << picture.name;
    }
    QStringList present = QDir(QStringLiteral(":/Vt_Ring")).entryList();
    present.sort();
    expected.sort();
    EXPECT_EQ(present, expected);
}

bool Drawn(const QImage &image, int x, int y)
{
    return (image.pixel(x, y) & 0xffffff) != 0xffffff;
}

// Where the window lays the moving parts over a scheme picture, in panel coordinates;
// the scheme picture itself lies at 2, 2 in the panel.
struct Scheme_Parts {
    const char *scheme;
    const char *piston;
    QSize piston_size;  // the bitmap
    int piston_left;
    int piston_top_min;
    int piston_top_max;
    int piston_height;  // of the image that shows the bitmap
    int skirt;          // height of the piston body within its bitmap
    const char *head;   // null: the scheme draws its own cylinder cover
    QPoint head_pos;
    int head_height;    // of the image that shows the head bitmap
    const char *spray;
    QRect spray_rect;
};

constexpr int Picture_Offset = 2;

const std::array<Scheme_Parts, 4> Scheme_Layouts{{
    {"SCH_2_1", "PISTON_2T", {79, 103}, 106, 178, 259, 101, 62, "KRCYL_21", {93, 87}, 90, "FUEL_2T", {126, 172, 39, 7}},
    {"SCH_2_2", "PISTON_2T", {79, 103}, 105, 158, 238, 101, 62, nullptr, {}, 0, "FUEL_2T", {125, 149, 39, 7}},
    {"SCH_4_1", "PISTON_4T", {77, 89}, 98, 196, 250, 88, 54, "KRCYL_41", {84, 105}, 92, "FUEL_4T", {117, 190, 39, 8}},
    {"SCH_4_2", "PISTON_4T", {77, 89}, 98, 197, 250, 88, 54, "KRCYL_41", {84, 105}, 92, "FUEL_4T", {117, 190, 39, 8}},
}};

TEST(Resources, SchemesFitTheMovingParts)
{
    for (const Scheme_Parts &s : Scheme_Layouts) {
        const QImage scheme = Render(QString::fromLatin1(s.scheme), {269, 361});
        const QImage piston = Render(QString::fromLatin1(s.piston), s.piston_size);
        const int width = s.piston_size.width();
        // The liner walls run beside the piston body over its whole travel.
        for (int y = s.piston_top_min; y <= s.piston_top_max + s.skirt; ++y) {
            EXPECT_TRUE(Drawn(scheme, s.piston_left - 1 - Picture_Offset, y - Picture_Offset))
                << s.scheme << " left wall at " << y;
            EXPECT_TRUE(Drawn(scheme, s.piston_left + width - Picture_Offset, y - Picture_Offset))
                << s.scheme << " right wall at " << y;
        }
        // The connecting rod of the scheme continues the top of the rod in the piston
        // picture: the bottom row of the piston image and the row below it are drawn at
        // the middle of the piston.
        const int middle = width / 2;
        const int image_bottom = s.piston_height - 1;
        EXPECT_TRUE(Drawn(piston, middle, image_bottom)) << s.piston;
        EXPECT_TRUE(Drawn(scheme, s.piston_left + middle - Picture_Offset,
                          s.piston_top_min + s.piston_height - Picture_Offset))
            << s.scheme << " rod";
        // The spray comes out of the injector tip right above its middle.
        const QPoint tip(s.spray_rect.center().x(), s.spray_rect.top() - 1);
        if (s.head) {
            const QImage head = Render(QString::fromLatin1(s.head), {105, 92});
            EXPECT_LT(qGray(head.pixel(tip - s.head_pos)), 200) << s.head << " injector tip";
            // The head stands on the liner: its last rows show the liner walls, and the
            // scheme's liner walls go on right below the head image.
            for (const int x : {3, 101}) {
                EXPECT_TRUE(Drawn(head, x, s.head_height - 1)) << s.head << " liner at " << x;
                EXPECT_TRUE(Drawn(scheme, s.head_pos.x() + x - Picture_Offset,
                                  s.head_pos.y() + s.head_height - Picture_Offset))
                    << s.scheme << " liner under the head at " << x;
            }
        } else {
            EXPECT_LT(qGray(scheme.pixel(tip - QPoint(Picture_Offset, Picture_Offset))), 200)
                << s.scheme << " injector tip";
        }
        // The piston crown fills the bore from wall to wall.
        for (const int x : {0, width - 1})
            EXPECT_TRUE(Drawn(piston, x, 1)) << s.piston << " crown at " << x;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts and the picture renderers need an application object; no test here needs a
    // screen, and the test listing at build time runs without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
