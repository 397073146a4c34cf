// The marker geometry and the diagram drawings made from it, the crank geometry and the
// scheme drawings made from it, and the pictures the module carries.
#include "crank_art.h"
#include "crank_geometry.h"
#include "diagram_art.h"
#include "marker_geometry.h"
#include "zplatform.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#ifdef RASTERISE_PROGRAM
#include <QProcess>
#include <QTemporaryDir>
#endif

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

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

bool Dark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 96; }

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
            for (const QPoint d :
                 {QPoint(0, 0), QPoint(-1, 0), QPoint(0, -1), QPoint(-1, -1), QPoint(1, 0), QPoint(0, 1)})
                EXPECT_TRUE(Dark(image, c.x() + d.x(), c.y() + d.y()))
                    << "diagram " << diag << " marker " << k << " offset " << d.x() << "," << d.y();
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

// An arc just outside the ring, right of ВМТ, tells the direction of rotation: clockwise,
// the way the markers are numbered, with its head at the far end.
TEST(DiagramArt, EveryDiagramShowsTheDirectionOfRotation)
{
    const std::array<QPointF, 4> centres{{{231, 205}, {228, 201}, {229, 205}, {226, 205}}};
    for (int diag = 1; diag <= vt::Diagram_Count; ++diag) {
        const QImage image = vt::Draw_Diagram(diag);
        const QPointF c = centres[static_cast<std::size_t>(diag - 1)];
        const auto at = [&](double radius, double degrees) {
            const double a = degrees * std::numbers::pi / 180.0;
            return QPointF(c.x() + radius * std::sin(a), c.y() - radius * std::cos(a));
        };
        for (const double degrees : {25.0, 35.0, 45.0})
            EXPECT_TRUE(Dark_Near(image, at(182, degrees))) << "diagram " << diag << " arc at " << degrees;
        // The head widens the line at the clockwise end only.
        EXPECT_TRUE(Dark_Near(image, at(184, 46))) << "diagram " << diag;
        EXPECT_FALSE(Dark_Near(image, at(185, 22))) << "diagram " << diag;
    }
}

TEST(DiagramArt, OnlyFourDiagrams)
{
    EXPECT_TRUE(vt::Draw_Diagram(0).isNull());
    EXPECT_TRUE(vt::Draw_Diagram(5).isNull());
}

// A picture drawn at its own size on white, from SVG or already drawn; null unless that size
// is the one the module shows it at.
QImage Render(const QString &name, QSize size)
{
    const QImage image = zp::Load_Bitmap_Resource(QStringLiteral(":/Vt_Ring"), name, {});
    return image.size() == size ? image.convertToFormat(QImage::Format_RGB32) : QImage();
}

TEST(Resources, DotsHaveTheExactPixelPattern)
{
    const std::array<int, 6> coloured_per_row{2, 4, 6, 6, 4, 2};
    for (const auto &[name, colour] : {std::pair{"POINT_1", qRgb(0, 0, 255)}, std::pair{"POINT_2", qRgb(255, 0, 0)}}) {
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

constexpr std::array<Picture, 15> Pictures{{
    {"KRCYL_21", {105, 92}},
    {"KRCYL_22", {105, 92}},
    {"KRCYL_41", {105, 92}},
    {"KRCYL_42", {105, 92}},
    {"KRCYL_43", {105, 92}},
    {"KRCYL_44", {105, 92}},
    {"POINT_1", {6, 6}},
    {"POINT_2", {6, 6}},
    {"SCH_2_1", {269, 361}},
    {"SCH_2_2", {269, 361}},
    {"SCH_4_1", {269, 361}},
    {"SCH_4_2", {269, 361}},
    {"FUEL_2T", {39, 7}},
    {"FUEL_4T", {39, 8}},
    {"SPIN", {31, 23}},
}};

TEST(Resources, EveryPictureExistsAtItsSizeWithSomethingDrawn)
{
    QStringList expected;
    for (const Picture &picture : Pictures) {
        const QString name = QString::fromLatin1(picture.name);
        expected << name;
        const QImage image = Render(name, picture.size);
        ASSERT_FALSE(image.isNull()) << picture.name;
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

#ifdef RASTERISE_PROGRAM
// The pictures drawn into PNGs for a build without SVG support are those this build shows.
TEST(Resources, RasterisedPicturesAreTheOnesShown)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QStringList args{out.path()};
    for (const Picture &picture : Pictures)
        args << QStringLiteral(PICTURE_SOURCES "/%1.svg").arg(QString::fromLatin1(picture.name).toLower());
    QProcess tool;
    tool.start(QStringLiteral(RASTERISE_PROGRAM), args);
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    for (const Picture &picture : Pictures) {
        const QString name = QString::fromLatin1(picture.name);
        const QImage drawn(out.filePath(name.toLower() + QStringLiteral(".png")));
        ASSERT_EQ(drawn.size(), picture.size) << picture.name;
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32), Render(name, picture.size)) << picture.name;
    }
}
#endif

// ---- The crank mechanism ------------------------------------------------------------

constexpr int Last_Position[] = {0, 35, 40, 72, 72};

double Distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Degrees clockwise from the top, 0..360.
double Clock_Angle(QPointF centre, QPointF p)
{
    const double a = std::atan2(p.x() - centre.x(), centre.y() - p.y()) * 180.0 / std::numbers::pi;
    return a < 0 ? a + 360.0 : a;
}

TEST(CrankGeometry, RodKeepsItsLengthAtEveryPositionOfEveryScheme)
{
    for (int s = 1; s <= 4; ++s) {
        const double rod = vt::Crank_Geometry_Of(s)->Rod;
        for (int p = 0; p <= Last_Position[s]; ++p) {
            // The piston stands on whole pixel rows: the rod may stretch by half a row.
            EXPECT_NEAR(Distance(vt::Piston_Pin(s, p), vt::Crank_Pin(s, p)), rod, 0.5) << s << ":" << p;
            EXPECT_DOUBLE_EQ(vt::Piston_Pin(s, p).x(), vt::Crank_Geometry_Of(s)->Axis_X) << s << ":" << p;
        }
    }
}

TEST(CrankGeometry, CrankPinTurnsByTheAngleTheLabelShows)
{
    for (int s = 1; s <= 4; ++s) {
        const QPointF centre = vt::Crank_Centre(s);
        EXPECT_NEAR(Distance(centre, vt::Crank_Pin(s, 0)), vt::Crank_Geometry_Of(s)->Radius, 1e-9);
        EXPECT_NEAR(Clock_Angle(centre, vt::Crank_Pin(s, 0)), 0.0, 1e-9) << "top dead centre at 0";
        for (int p = 0; p <= Last_Position[s]; ++p) {
            const double drawn = Clock_Angle(centre, vt::Crank_Pin(s, p));
            const double label = std::fmod(vt::Crank_Angle(s, p), 360.0);
            EXPECT_NEAR(std::fmod(drawn - label + 360.0 + 1e-9, 360.0), 0.0, 1e-6) << s << ":" << p;
        }
    }
}

// The dead centres stand where the position tables put them; between them the piston
// follows the slider-crank.
TEST(CrankGeometry, PistonTopsAtTheDeadCentresAreTheTables)
{
    struct Case {
        int sch, pos, top;
    };
    for (const Case &c : std::array<Case, 10>{{{1, 0, 182},
                                               {1, 18, 259},
                                               {2, 0, 158},
                                               {2, 20, 238},
                                               {2, 40, 158},
                                               {3, 0, 196},
                                               {3, 18, 250},
                                               {3, 36, 196},
                                               {4, 54, 250},
                                               {4, 72, 196}}})
        EXPECT_EQ(vt::Piston_Top(c.sch, c.pos), c.top) << c.sch << ":" << c.pos;
    // Fast at mid-stroke, slow at the dead centres.
    EXPECT_LT(vt::Piston_Top(1, 1) - vt::Piston_Top(1, 0), vt::Piston_Top(1, 9) - vt::Piston_Top(1, 8));
    // The crank on either side of the cylinder in the expansion and the compression stroke.
    EXPECT_GT(vt::Crank_Pin(3, 12).x(), vt::Crank_Centre(3).x());
    EXPECT_LT(vt::Crank_Pin(3, 60).x(), vt::Crank_Centre(3).x());
}

// The answer key gives the phases by position: scheme 1 scavenges at 11..25 (ids 93, 94),
// scheme 2 exhausts at 6..34 and scavenges at 13..27 (ids 98..100); the crown passes the
// ports' upper edges there, turned by the diagrams' angles.
TEST(CrankGeometry, CrownUncoversThePortsExactlyWhereTheKeyOpensThem)
{
    struct Case {
        int sch, ring, first, last;
    };
    for (const Case &c : std::array<Case, 3>{{{1, 0, 11, 25}, {2, 0, 6, 34}, {2, 1, 13, 27}}}) {
        const vt::Crank_Geometry *g = vt::Crank_Geometry_Of(c.sch);
        const vt::Port_Ring &port = g->Ports[static_cast<std::size_t>(c.ring)];
        for (int p = 0; p <= Last_Position[c.sch]; ++p) {
            const int top = vt::Piston_Top(c.sch, p);
            const bool open = p >= c.first && p <= c.last;
            EXPECT_EQ(top > port.Top, open) << c.sch << " ring " << c.ring << " at " << p;
        }
    }
}

TEST(CrankGeometry, RodStaysInsideTheSkirtAndTheCrankClearsIt)
{
    for (int s = 1; s <= 4; ++s) {
        const vt::Crank_Geometry *g = vt::Crank_Geometry_Of(s);
        const double inside = g->Piston_Size.width() / 2.0 - 5.0; // within the walls
        constexpr double rod_half_width = 5.5;
        constexpr double journal = 4.5;
        for (int p = 0; p <= Last_Position[s]; ++p) {
            const QPointF top = vt::Piston_Pin(s, p);
            const QPointF bottom = vt::Crank_Pin(s, p);
            const double skirt_bottom = vt::Piston_Top(s, p) + g->Skirt;
            const double t = (skirt_bottom - top.y()) / (bottom.y() - top.y());
            if (t > 0 && t < 1) {
                EXPECT_LT(std::abs(top.x() + (bottom.x() - top.x()) * t - g->Axis_X) + rod_half_width, inside)
                    << s << ":" << p;
            }
            EXPECT_LT(skirt_bottom, vt::Crank_Centre(s).y() - journal) << s << ":" << p;
        }
    }
}

bool Drawn(const QImage &image, int x, int y) { return (image.pixel(x, y) & 0xffffff) != 0xffffff; }

// The lowest row of a head picture with anything drawn between its liner stubs: the
// valves and the arrows of the gas they let through.
int Lowest_Drawn_Row(const QImage &head)
{
    for (int y = head.height() - 1; y >= 0; --y)
        for (int x = 15; x < head.width() - 15; ++x)
            if (Drawn(head, x, y))
                return y;
    return -1;
}

TEST(CrankGeometry, ValvesNeverTouchTheCrown)
{
    struct Head {
        int sch, image_top, image_height;
        std::array<std::pair<int, const char *>, 4> pictures; // picture number and bitmap
    };
    const std::array<Head, 3> heads{{
        {1, 87, 90, {{{1, "KRCYL_21"}, {2, "KRCYL_22"}, {0, nullptr}, {0, nullptr}}}},
        {3, 105, 92, {{{1, "KRCYL_41"}, {2, "KRCYL_42"}, {3, "KRCYL_43"}, {4, "KRCYL_44"}}}},
        {4, 105, 92, {{{1, "KRCYL_41"}, {2, "KRCYL_42"}, {3, "KRCYL_43"}, {4, "KRCYL_44"}}}},
    }};
    // Which picture the crank model shows, by position (the head changes of its tables).
    const auto picture_at = [](int s, int p) {
        if (s == 1)
            return p >= 8 && p <= 21 ? 2 : 1;
        return p >= 16 && p <= 33 ? 3 : p >= 34 && p <= 39 ? 4 : p >= 40 && p <= 57 ? 2 : 1;
    };
    for (const Head &h : heads) {
        for (int p = 0; p <= Last_Position[h.sch]; ++p) {
            const char *name = h.pictures[static_cast<std::size_t>(picture_at(h.sch, p) - 1)].second;
            const QImage head = Render(QString::fromLatin1(name), {105, 92}).copy(0, 0, 105, h.image_height);
            EXPECT_LT(h.image_top + Lowest_Drawn_Row(head) + 1, vt::Piston_Top(h.sch, p))
                << name << " over scheme " << h.sch << " at " << p;
        }
    }
}

constexpr int Picture_Offset = 2; // the scheme picture lies at 2, 2 in its panel

TEST(SchemeArt, PortsInTheSchemePicturesLieWhereTheGeometryHasThem)
{
    const std::array<const char *, 2> schemes{"SCH_2_1", "SCH_2_2"};
    for (int s = 1; s <= 2; ++s) {
        const QImage scheme = Render(QString::fromLatin1(schemes[static_cast<std::size_t>(s - 1)]), {269, 361});
        const vt::Crank_Geometry *g = vt::Crank_Geometry_Of(s);
        // Just outside the piston, in the liner wall on either side.
        const int half = g->Piston_Size.width() / 2;
        for (const int x : {static_cast<int>(g->Axis_X) - half - 4, static_cast<int>(g->Axis_X) + half + 4}) {
            for (const vt::Port_Ring &port : g->Ports) {
                if (port.Top == 0)
                    continue;
                const QRgb wall = qRgb(0xbd, 0xbd, 0xbd);
                const auto at = [&](int y) { return scheme.pixel(x - Picture_Offset, y - Picture_Offset) & 0xffffff; };
                EXPECT_EQ(at(port.Top - 3), wall & 0xffffff) << s << " above the port at " << x;
                EXPECT_NE(at((port.Top + port.Bottom) / 2), wall & 0xffffff) << s << " port at " << x;
                EXPECT_EQ(at(port.Bottom + 3), wall & 0xffffff) << s << " below the port at " << x;
            }
        }
    }
}

TEST(SchemeArt, CrankDrawingFollowsTheGeometry)
{
    for (int s = 1; s <= 4; ++s) {
        for (int p = 0; p <= Last_Position[s]; ++p) {
            const QImage crank = vt::Draw_Crank(s, p);
            ASSERT_EQ(crank.size(), vt::Scheme_Panel_Size);
            const auto opaque = [&](QPointF at) {
                const QPoint px = at.toPoint();
                return crank.rect().contains(px) && qAlpha(crank.pixel(px)) == 255;
            };
            const QPointF pin = vt::Piston_Pin(s, p);
            const QPointF crank_pin = vt::Crank_Pin(s, p);
            EXPECT_TRUE(opaque(pin)) << s << ":" << p;
            // The rod runs the whole way: its middle is drawn too, when inside the panel.
            EXPECT_TRUE(opaque((pin + crank_pin) / 2)) << s << ":" << p;
            EXPECT_TRUE(opaque(vt::Crank_Centre(s))) << s << ":" << p;
            if (crank.rect().contains(crank_pin.toPoint())) {
                EXPECT_TRUE(opaque(crank_pin)) << s << ":" << p;
            }
            // Clear away from the mechanism: the scheme shows through.
            EXPECT_EQ(qAlpha(crank.pixel(5, 5)), 0);
            EXPECT_EQ(qAlpha(crank.pixel(static_cast<int>(pin.x()), static_cast<int>(pin.y()) - 15)), 0)
                << s << ":" << p;
        }
    }
    EXPECT_TRUE(vt::Draw_Crank(0, 0).isNull());
    EXPECT_TRUE(vt::Draw_Crank(5, 0).isNull());
}

TEST(SchemeArt, PistonIsWhiteInsideAndClearBelowTheSkirt)
{
    for (int s = 1; s <= 4; ++s) {
        const vt::Crank_Geometry *g = vt::Crank_Geometry_Of(s);
        const QImage piston = vt::Draw_Piston(s);
        ASSERT_EQ(piston.size(), g->Piston_Size);
        const int middle = piston.width() / 2;
        EXPECT_EQ(piston.pixel(middle, g->Skirt - 4), qRgb(255, 255, 255)) << s;
        EXPECT_EQ(qAlpha(piston.pixel(middle, g->Skirt + 2)), 0) << s;
        EXPECT_EQ(qAlpha(piston.pixel(1, g->Skirt + 2)), 0) << s;
        // The crown and the walls are solid from edge to edge.
        for (const int x : {0, piston.width() - 1})
            EXPECT_EQ(qAlpha(piston.pixel(x, g->Skirt - 2)), 255) << s;
        EXPECT_EQ(qAlpha(piston.pixel(middle, 2)), 255) << s;
    }
    EXPECT_TRUE(vt::Draw_Piston(0).isNull());
}

// Where the window lays the head and the spray over a scheme picture, in panel coordinates.
struct Scheme_Parts {
    const char *scheme;
    const char *head; // null: the scheme draws its own cylinder cover
    QPoint head_pos;
    int head_height; // of the image that shows the head bitmap
    QRect spray_rect;
};

const std::array<Scheme_Parts, 4> Scheme_Layouts{{
    {"SCH_2_1", "KRCYL_21", {93, 87}, 90, {126, 172, 39, 7}},
    {"SCH_2_2", nullptr, {}, 0, {125, 149, 39, 7}},
    {"SCH_4_1", "KRCYL_41", {84, 105}, 92, {117, 190, 39, 8}},
    {"SCH_4_2", "KRCYL_41", {84, 105}, 92, {117, 190, 39, 8}},
}};

TEST(SchemeArt, SchemesFitTheMovingParts)
{
    for (int s = 1; s <= 4; ++s) {
        const Scheme_Parts &parts = Scheme_Layouts[static_cast<std::size_t>(s - 1)];
        const vt::Crank_Geometry *g = vt::Crank_Geometry_Of(s);
        const QImage scheme = Render(QString::fromLatin1(parts.scheme), {269, 361});
        const int left = static_cast<int>(g->Axis_X) - g->Piston_Size.width() / 2;
        const int right = left + g->Piston_Size.width();
        // The liner walls guide the ring belt over the whole stroke.
        const int bdc_top = vt::Piston_Top(s, g->Steps_Per_Turn / 2);
        for (int y = g->Tdc_Top; y <= bdc_top + 16; ++y) {
            EXPECT_TRUE(Drawn(scheme, left - 1 - Picture_Offset, y - Picture_Offset))
                << parts.scheme << " left wall at " << y;
            EXPECT_TRUE(Drawn(scheme, right - Picture_Offset, y - Picture_Offset))
                << parts.scheme << " right wall at " << y;
        }
        // The spray comes out of the injector tip right above its middle.
        const QPoint tip(parts.spray_rect.center().x(), parts.spray_rect.top() - 1);
        if (parts.head) {
            const QImage head = Render(QString::fromLatin1(parts.head), {105, 92});
            EXPECT_LT(qGray(head.pixel(tip - parts.head_pos)), 200) << parts.head << " injector tip";
            // The head stands on the liner: its last rows show the liner walls, and the
            // scheme's liner walls go on right below the head image.
            for (const int x : {3, 101}) {
                EXPECT_TRUE(Drawn(head, x, parts.head_height - 1)) << parts.head << " liner at " << x;
                EXPECT_TRUE(Drawn(scheme, parts.head_pos.x() + x - Picture_Offset,
                                  parts.head_pos.y() + parts.head_height - Picture_Offset))
                    << parts.scheme << " liner under the head at " << x;
            }
        } else {
            EXPECT_LT(qGray(scheme.pixel(tip - QPoint(Picture_Offset, Picture_Offset))), 200)
                << parts.scheme << " injector tip";
        }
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
