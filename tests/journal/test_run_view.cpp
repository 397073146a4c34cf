// The run view and the answer sheet: what a wrong answer looks like, drawn.
#include "answer_picture.h"
#include "answer_sheet.h"
#include "crank_geometry.h"
#include "fixture.h"
#include "journal_data.h"
#include "journal_window.h"
#include "marker_geometry.h"
#include "run_view.h"

#include <QTableView>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

jr::Answer Make(uint8_t que, uint8_t diag, uint8_t sch, uint8_t crank, std::initializer_list<int> marks)
{
    jr::Answer a;
    a.Que = que;
    a.Diag = diag;
    a.Sch = sch;
    a.Crank = crank;
    for (int k : marks)
        a.Marks.set(size_t(k));
    return a;
}

QColor Pixel(const QImage &image, QPointF p) { return image.pixelColor(p.toPoint()); }

// On the allowed arc halfway from pos to the next position, clear of the ticks.
QPointF On_Allowed_Arc(int sch, int pos)
{
    const double r = vt::Crank_Geometry_Of(sch)->Radius + jr::Allowed_Arc_Gap;
    const double a = (vt::Crank_Angle(sch, pos) + vt::Crank_Angle(sch, pos + 1)) / 2 * std::numbers::pi / 180.0;
    const QPointF c = vt::Crank_Centre(sch);
    return {c.x() + r * std::sin(a), c.y() - r * std::cos(a)};
}

// Question 82 (red point 61 of diagram 4, crank allowed at 58..68) answered at position 10.
TEST(Run_View_Picture, CrankAnswerShowsTheStudentsCrankAndTheAllowedPositions)
{
    const jr::Answer a = Make(82, 4, 4, 10, {61});
    const jr::Answer_Layout l = jr::Layout_Of(a);
    ASSERT_TRUE(l.Student_Scheme);
    EXPECT_FALSE(l.Expected_Scheme) << "the student showed the expected scheme";
    const QImage image = jr::Answer_Picture(a);
    ASSERT_EQ(image.size(), l.Size);
    const QPointF scheme = *l.Student_Scheme;
    EXPECT_EQ(Pixel(image, scheme + vt::Crank_Pin(4, 10)), jr::Student_Colour);
    for (const int pos : {58, 63})
        EXPECT_EQ(Pixel(image, scheme + On_Allowed_Arc(4, pos)), jr::Expected_Colour) << pos;
    // Outside the allowed run the arc is not drawn.
    EXPECT_NE(Pixel(image, scheme + On_Allowed_Arc(4, 20)), jr::Expected_Colour);
    // The question's red point is a diamond of its own colour, not an expected ring.
    EXPECT_EQ(Pixel(image, QPointF(*l.Student_Diagram) + vt::Marker_Centre(4, 61)), jr::Question_Colour);
}

// Shown on scheme 3 where the key wants scheme 4 (question 89 wants scheme 1): the allowed
// positions go on a scheme of their own.
TEST(Run_View_Picture, CrankOnAnotherSchemeGetsTheExpectedSchemeBeside)
{
    const jr::Answer a = Make(89, 2, 3, 30, {23});
    const jr::Answer_Layout l = jr::Layout_Of(a);
    ASSERT_TRUE(l.Student_Scheme && l.Expected_Scheme);
    EXPECT_EQ(l.Expected_Sch, 1);
    const QImage image = jr::Answer_Picture(a);
    EXPECT_EQ(Pixel(image, QPointF(*l.Student_Scheme) + vt::Crank_Pin(3, 30)), jr::Student_Colour);
    EXPECT_EQ(Pixel(image, QPointF(*l.Expected_Scheme) + On_Allowed_Arc(1, 28)), jr::Expected_Colour);
}

class Run_Folder : public testing::Test {
protected:
    void SetUp() override
    {
        using fx::Answer;
        fx::Write(Dir.filePath(QStringLiteral("Петров Пётр.pkd")),
                  {fx::First(), Answer(1, {82, 4, 4, 10, {61}}, 0, 2), Answer(2, {27, 4, 4, 0, {18}}, 0, 2),
                   Answer(3, fx::Right_Arc, 1, 2), Answer(4, fx::Right_Point, 2, 2),
                   Answer(5, {98, 1, 2, 3, {13}}, 2, 2)});
        Data = std::make_shared<const jr::Journal>(*jr::Load_Folder(Dir.path()));
        ASSERT_EQ(Data->Runs.size(), 1u);
    }
    QTemporaryDir Dir;
    std::shared_ptr<const jr::Journal> Data;
};

TEST_F(Run_Folder, AnswerSheetHasAPageForEveryFewAnswers)
{
    const QString pdf = Dir.filePath(QStringLiteral("sheet.pdf"));
    const zp::Result<int> pages = jr::Write_Answer_Sheet(*Data, 0, pdf);
    ASSERT_TRUE(pages) << pages.Message().toStdString();
    const int answers = int(Data->Runs[0].Answers());
    EXPECT_EQ(pages.Value(), (answers + jr::Answers_Per_Sheet_Page - 1) / jr::Answers_Per_Sheet_Page);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page>")
                  + bytes.count("/Type /Page "),
              pages.Value());
    // The pictures are in it: a page of images, not only text.
    EXPECT_GT(bytes.count("/Subtype /Image"), 0);

    const zp::Result<int> refused = jr::Write_Answer_Sheet(*Data, 0, Dir.filePath(QStringLiteral("нет/sheet.pdf")));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.Message().contains(QStringLiteral("sheet.pdf")));
}

// Saves what the view shows when ZARENT_SHOT_DIR names a folder, for a look by eye.
void Shot(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("ZARENT_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

TEST_F(Run_Folder, ViewFitsBothDiagramsAndTheSchemeIntoItsDefaultSize)
{
    TRun_View view(Data, 0);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *table = view.findChild<QTableView *>(QStringLiteral("Tw_Answers"));
    auto *picture = view.findChild<QLabel *>(QStringLiteral("L_Picture"));
    auto *area = view.findChild<QScrollArea *>();
    for (const auto &[row, name] : {std::pair{0, "crank.png"}, std::pair{1, "wrong_diagram.png"}}) {
        table->selectRow(row);
        QCoreApplication::processEvents();
        const QSize shown = picture->pixmap().size();
        EXPECT_LE(shown.width(), area->viewport()->width()) << row;
        EXPECT_LE(shown.height(), area->viewport()->height()) << row;
        Shot(view, name);
    }
}

TEST_F(Run_Folder, SheetButtonWritesThePdfWhereTheLecturerSays)
{
    const QString pdf = Dir.filePath(QStringLiteral("лист.pdf"));
    QString suggested;
    const auto saved = TJournal_Window::Ask_Path;
    TJournal_Window::Ask_Path = [&](QWidget *, TJournal_Window::Path_Kind, const QString &s) {
        suggested = s;
        return pdf;
    };
    TRun_View view(Data, 0);
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("But_Sheet")), Qt::LeftButton);
    TJournal_Window::Ask_Path = saved;
    EXPECT_TRUE(suggested.contains(QStringLiteral("Петров Пётр")));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

} // namespace
