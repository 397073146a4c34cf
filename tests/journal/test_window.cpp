// The journal window driven by its controls' names on the sample protocols: open a
// folder, see the problems, filter a group, open a run, export CSV and PDF, watch a file
// arrive; and the sample writer itself.
#include "bar_chart.h"
#include "csv.h"
#include "fixture.h"
#include "journal_window.h"
#include "journal_view.h"
#include "judge.h"
#include "run_view.h"
#include "sample_protocols.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>


namespace {

const QDate Today(2026, 12, 17);

QString Lists()
{
    return QStringLiteral(ZARENT_SITE_DIR "/Списки");
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Sample, SameSeedSameFilesAndEveryCounterAgreesWithTheKey)
{
    QTemporaryDir a, b;
    const int files = sample::Write_Sample(Lists(), a.path(), Today, 7);
    EXPECT_GT(files, 100);
    EXPECT_EQ(sample::Write_Sample(Lists(), b.path(), Today, 7), files);
    for (const QString &name : QDir(a.path()).entryList(QDir::Files))
        ASSERT_EQ(Read(a.filePath(name)), Read(b.filePath(name))) << name.toStdString();

    const jr::Journal j = *jr::Load_Folder(a.path());
    EXPECT_TRUE(j.Problems.empty());
    int incomplete = 0, today_tests = 0, training = 0;
    for (const jr::Run &r : j.Runs) {
        EXPECT_FALSE(r.Disagrees) << j.Files[r.File].Student.toStdString();
        incomplete += r.Kind == jr::Mode::Testing && !r.Complete;
        today_tests += r.Kind == jr::Mode::Testing && r.Day == Today;
        training += r.Kind == jr::Mode::Training;
    }
    EXPECT_EQ(incomplete, 1);
    EXPECT_GT(today_tests, 10);
    EXPECT_GT(training, 10);
}

class Window : public testing::Test {
protected:
    void SetUp() override
    {
        Report = Dir.filePath(QStringLiteral("Report"));
        sample::Write_Sample(Lists(), Report, Today, 3);
        fx::Write(QDir(Report).filePath(QStringLiteral("broken.pkd")), {fx::First()}, QByteArray(10, 'x'));
        TJournal_Window::Ask_Path = [this](QWidget *, TJournal_Window::Path_Kind kind, const QString &) {
            switch (kind) {
            case TJournal_Window::Path_Kind::Folder: return Report;
            case TJournal_Window::Path_Kind::Csv: return Dir.filePath(QStringLiteral("journal.csv"));
            case TJournal_Window::Path_Kind::Pdf: return Dir.filePath(QStringLiteral("day.pdf"));
            }
            return QString();
        };
        W.show();
    }

    template <class T>
    T *Get(const char *name) const
    {
        T *w = W.findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    void Click(const char *name) { QTest::mouseClick(Get<QPushButton>(name), Qt::LeftButton); }
    QString Cell(int row, jr::Column c) const
    {
        auto *view = Get<QTableView>("Tv_Journal");
        return view->model()->index(row, int(c)).data().toString();
    }

    QTemporaryDir Dir;
    QString Report;
    TJournal_Window W;
};

TEST_F(Window, OpenFilterOpenARunExport)
{
    QSignalSpy loaded(&W, &TJournal_Window::Loaded);
    Click("But_Open");
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(QSettings().value(QStringLiteral("folder")).toString(), QDir(Report).absolutePath());

    auto *problems = Get<QTableWidget>("Tw_Problems");
    ASSERT_EQ(problems->rowCount(), 1);
    EXPECT_EQ(problems->item(0, 0)->text(), QStringLiteral("broken.pkd"));

    auto *view = Get<QTableView>("Tv_Journal");
    const int all_tests = view->model()->rowCount();
    ASSERT_GT(all_tests, 0);
    for (int r = 0; r < all_tests; ++r)
        ASSERT_EQ(Cell(r, jr::Column::Mode), QStringLiteral("Тестирование"));

    auto *group = Get<QComboBox>("Cb_Group");
    group->setCurrentIndex(group->findText(QStringLiteral("Группа 1")));
    const int rows = view->model()->rowCount();
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, all_tests);
    for (int r = 0; r < rows; ++r)
        EXPECT_EQ(Cell(r, jr::Column::Group), QStringLiteral("Группа 1"));
    EXPECT_TRUE(Get<QLabel>("L_Summary")->text().startsWith(QStringLiteral("Студентов: %1").arg(rows)));

    // A run with a wrong answer, opened from the journal.
    int with_mistakes = 0;
    while (with_mistakes < rows && Cell(with_mistakes, jr::Column::Right) == Cell(with_mistakes, jr::Column::Answers))
        ++with_mistakes;
    ASSERT_LT(with_mistakes, rows);
    view->selectRow(with_mistakes);
    Click("But_Open_Run");
    auto *run = W.findChild<TRun_View *>(QStringLiteral("Run_View"));
    ASSERT_TRUE(run);
    auto *answers = run->findChild<QTableWidget *>(QStringLiteral("Tw_Answers"));
    ASSERT_EQ(answers->rowCount(), Cell(with_mistakes, jr::Column::Answers).toInt());
    int wrong = -1;
    for (int r = 0; r < answers->rowCount() && wrong < 0; ++r)
        if (answers->item(r, 6)->text() == QStringLiteral("неверно"))
            wrong = r;
    ASSERT_GE(wrong, 0);
    EXPECT_FALSE(answers->item(wrong, 7)->text().isEmpty());
    answers->selectRow(wrong);
    EXPECT_TRUE(run->findChild<QLabel *>(QStringLiteral("L_Why"))->text().startsWith(QStringLiteral("Ответ неверный")));
    EXPECT_FALSE(run->findChild<QLabel *>(QStringLiteral("L_Picture"))->pixmap().isNull());
    run->close();

    Click("But_Csv");
    const QByteArray csv = Read(Dir.filePath(QStringLiteral("journal.csv")));
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(csv.count("\r\n"), rows + 1);
    EXPECT_TRUE(csv.contains("Группа 1"));
    EXPECT_FALSE(csv.contains("Группа 2"));

    Click("But_Pdf");
    EXPECT_TRUE(Read(Dir.filePath(QStringLiteral("day.pdf"))).startsWith("%PDF"));

    auto *items = Get<QTableWidget>("Tw_Items");
    ASSERT_GT(items->rowCount(), 1);
    EXPECT_LE(items->item(0, 2)->text().replace(u',', u'.').toDouble(),
              items->item(items->rowCount() - 1, 2)->text().replace(u',', u'.').toDouble());
}

// The hardest question heads the item chart, as it heads the table; the marks chart has a
// bar set for each group shown, holding the marks the summary counts.
TEST_F(Window, ChartsShowTheShownRuns)
{
    auto *items_chart = Get<TBar_Chart>("Chart_Items");
    auto *marks_chart = Get<TBar_Chart>("Chart_Marks");
    EXPECT_TRUE(items_chart->Chart().Categories.isEmpty());
    EXPECT_TRUE(marks_chart->Chart().Sets.empty());

    QSignalSpy loaded(&W, &TJournal_Window::Loaded);
    W.Open_Folder(Report);
    ASSERT_TRUE(loaded.wait(20000));
    auto *items = Get<QTableWidget>("Tw_Items");
    const jr::Chart_Data &hardest = items_chart->Chart();
    ASSERT_EQ(hardest.Categories.size(), std::min(items->rowCount(), 15));
    ASSERT_EQ(hardest.Sets.size(), 1u);
    for (int r : {0, int(hardest.Categories.size()) - 1}) {
        EXPECT_EQ(hardest.Categories[r], items->item(r, 0)->text());
        EXPECT_EQ(jr::Index_Text(hardest.Sets[0].Values[size_t(r)] / 100), items->item(r, 2)->text());
    }
    EXPECT_LE(hardest.Sets[0].Values.front(), hardest.Sets[0].Values.back());

    const auto marks_of_groups = [&] {
        std::array<double, 4> marks{};
        for (const jr::Bar_Set &set : marks_chart->Chart().Sets)
            for (size_t m = 0; m < 4; ++m)
                marks[m] += set.Values.at(m);
        return marks;
    };
    auto *view = Get<QTableView>("Tv_Journal");
    const auto *model = static_cast<const TJournal_Model *>(view->model());
    const jr::Summary all = jr::Summarize(*W.Journal(), model->Rows());
    EXPECT_EQ(marks_chart->Chart().Sets.size(), W.Journal()->Groups.size());
    EXPECT_EQ(marks_of_groups(), (std::array<double, 4>{double(all.Marks[0]), double(all.Marks[1]),
                                                        double(all.Marks[2]), double(all.Marks[3])}));

    auto *group = Get<QComboBox>("Cb_Group");
    group->setCurrentIndex(group->findText(QStringLiteral("Группа 2")));
    ASSERT_EQ(marks_chart->Chart().Sets.size(), 1u);
    EXPECT_EQ(marks_chart->Chart().Sets[0].Name, QStringLiteral("Группа 2"));
    const jr::Summary one = jr::Summarize(*W.Journal(), model->Rows());
    EXPECT_EQ(marks_of_groups(), (std::array<double, 4>{double(one.Marks[0]), double(one.Marks[1]),
                                                        double(one.Marks[2]), double(one.Marks[3])}));

    // No run shown: empty charts, still drawn.
    Get<QLineEdit>("Ed_Student")->setText(QStringLiteral("Нет такого студента"));
    EXPECT_TRUE(items_chart->Chart().Categories.isEmpty());
    EXPECT_TRUE(marks_chart->Chart().Sets.empty());
    EXPECT_FALSE(items_chart->grab().isNull());
    EXPECT_FALSE(marks_chart->grab().isNull());
}

TEST_F(Window, NewProtocolInTheFolderReloadsTheJournal)
{
    QSignalSpy loaded(&W, &TJournal_Window::Loaded);
    W.Open_Folder(Report);
    ASSERT_TRUE(loaded.wait(20000));
    auto *view = Get<QTableView>("Tv_Journal");
    const int before = view->model()->rowCount();

    const fx::Reg reg{Today.toString(QStringLiteral("dd.MM.yy")), vt::Regim_Testing, QStringLiteral("Группа 1"),
                      QStringLiteral("Новиков")};
    fx::Write(QDir(Report).filePath(QStringLiteral("Новиков.pkd")),
              {fx::First(reg), fx::Answer(1, fx::Right_Arc, 1, 5, reg)});
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(view->model()->rowCount(), before + 1);
}

} // namespace
