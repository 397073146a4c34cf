// The journal window driven by its controls' names on the sample protocols: open a
// folder, see the problems, filter a group, open a run, export CSV and PDF, watch a file
// arrive; and the sample writer itself.
#include "bar_chart.h"
#include "csv.h"
#include "day_report.h"
#include "group_sheet.h"
#include "journal_model.h"
#include "journal_window.h"
#include "ledger_fixture.h"
#include "journal_view.h"
#include "judge.h"
#include "run_view.h"
#include "sample_protocols.h"
#include "zplatform.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QDate Today(2026, 12, 17);

QString Lists() { return QStringLiteral(ZARENT_SITE_DIR "/Списки"); }

QString Text(const QTableView *view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

int Rows(const QTableView *view) { return view->model()->rowCount(); }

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
    // The sample's ledger confirms every run.
    EXPECT_TRUE(j.Problems.empty()) << j.Problems.front().Reason.toStdString();
    int incomplete = 0, today_tests = 0, training = 0;
    for (const jr::Run &r : j.Runs) {
        EXPECT_FALSE(r.Disagrees) << j.Files[r.File].Student.toStdString();
        EXPECT_EQ(r.Ledger, jr::Check::Confirmed) << j.Files[r.File].Student.toStdString();
        EXPECT_EQ(r.Logins, QStringLiteral("sample"));
        incomplete += r.Kind == jr::Mode::Testing && !r.Complete;
        today_tests += r.Kind == jr::Mode::Testing && r.Day == Today;
        training += r.Kind == jr::Mode::Training;
    }
    EXPECT_EQ(incomplete, 1);
    EXPECT_GT(today_tests, 10);
    EXPECT_GT(training, 10);
}

// A second sample into the same folder appends to its protocols and goes on its ledger's
// chain: still every run confirmed.
TEST(Sample, WrittenAgainIntoTheSameFolderStaysConfirmed)
{
    QTemporaryDir dir;
    sample::Write_Sample(Lists(), dir.path(), Today, 1);
    const size_t runs = jr::Load_Folder(dir.path())->Runs.size();
    sample::Write_Sample(Lists(), dir.path(), Today.addDays(1), 2);
    const jr::Journal j = *jr::Load_Folder(dir.path());
    EXPECT_GT(j.Runs.size(), runs);
    EXPECT_TRUE(j.Problems.empty()) << j.Problems.front().Reason.toStdString();
    for (const jr::Run &r : j.Runs)
        ASSERT_EQ(r.Ledger, jr::Check::Confirmed) << j.Files[r.File].Student.toStdString();
}

class Window : public testing::Test {
protected:
    void SetUp() override
    {
        Report = Dir.filePath(QStringLiteral("Report"));
        sample::Write_Sample(Lists(), Report, Today, 3);
        fx::Write(QDir(Report).filePath(QStringLiteral("broken.pkd")), {fx::First()}, QByteArray(10, 'x'));
        TJournal_Window::Ask_Path = [this](QWidget *, TJournal_Window::Path_Kind kind, const QString &suggested) {
            switch (kind) {
            case TJournal_Window::Path_Kind::Folder: return Report;
            case TJournal_Window::Path_Kind::Csv: return Dir.filePath(QStringLiteral("journal.csv"));
            case TJournal_Window::Path_Kind::Pdf:
                Suggested_Pdf = suggested;
                return Dir.filePath(QStringLiteral("day.pdf"));
            case TJournal_Window::Path_Kind::Sheet: return Dir.filePath(Sheet_Name);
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

    void Load()
    {
        QSignalSpy loaded(&W, &TJournal_Window::Loaded);
        W.Open_Folder(Report);
        ASSERT_TRUE(loaded.wait(20000));
    }
    QTableView *Journal() const { return Get<QTableView>("Tv_Journal"); }
    int Selected_Row() const
    {
        const QModelIndexList rows = Journal()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // Every cell of a row: what tells one run from another in the journal.
    QStringList Row_Texts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < int(jr::Column::Count); ++c)
            texts << Cell(row, jr::Column(c));
        return texts;
    }
    // The actions on the selected run take the run that row shows: the run view its student,
    // mode and date, the day report its group and date.
    void Expect_Actions_On(int row)
    {
        Click("But_Open_Run");
        auto *run = W.findChild<TRun_View *>(QStringLiteral("Run_View"));
        ASSERT_TRUE(run);
        EXPECT_EQ(run->windowTitle(),
                  QStringLiteral("%1 — %2, %3")
                      .arg(Cell(row, jr::Column::Student), Cell(row, jr::Column::Mode), Cell(row, jr::Column::Date)));
        delete run;
        Click("But_Pdf");
        EXPECT_EQ(Suggested_Pdf,
                  QStringLiteral("%1 %2.pdf")
                      .arg(Cell(row, jr::Column::Group), Cell(row, jr::Column::Date))
                      .replace(u'/', u'-'));
    }

    QTemporaryDir Dir;
    QString Report;
    QString Suggested_Pdf;
    QString Sheet_Name = QStringLiteral("sheet.pdf");
    TJournal_Window W;
};

// The sheet takes the selected run's group and day and the group's list beside Report; the
// lecturer's name is asked once.
TEST_F(Window, SheetOfTheSelectedRunsGroupAndDay)
{
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Списки")));
    for (const QString &name : QDir(Lists()).entryList({QStringLiteral("*.doc")}))
        ASSERT_TRUE(QFile::copy(QDir(Lists()).filePath(name), Dir.filePath(QStringLiteral("Списки/") + name)));
    int asked = 0;
    TJournal_Window::Ask_Lecturer = [&](QWidget *) {
        ++asked;
        return QStringLiteral("Петров П.П.");
    };
    Load();
    Journal()->selectRow(0);
    const QString group = Cell(0, jr::Column::Group);
    Sheet_Name = QStringLiteral("sheet.csv");
    Click("But_Sheet");
    const QByteArray csv = Read(Dir.filePath(Sheet_Name));
    const jr::Journal &journal = *W.Journal();
    const uint32_t run = static_cast<const jr::Journal_Proxy *>(Journal()->model())->Run_At(0);
    const jr::Group_Sheet sheet =
        jr::Make_Group_Sheet(journal, group, journal.Runs[run].Day,
                             jr::Read_Sheet_List(Dir.filePath(QStringLiteral("Списки")), group).Value());
    ASSERT_GT(sheet.Rows.size(), 5u);
    EXPECT_EQ(csv, jr::Sheet_Csv(journal, sheet));
    EXPECT_TRUE(csv.contains(Cell(0, jr::Column::Student).toUtf8()));
    Sheet_Name = QStringLiteral("sheet.pdf");
    Click("But_Sheet");
    EXPECT_TRUE(Read(Dir.filePath(Sheet_Name)).startsWith("%PDF"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QSettings().value(TJournal_Window::Settings_Lecturer).toString(), QStringLiteral("Петров П.П."));
    QSettings().remove(TJournal_Window::Settings_Lecturer);
}

TEST_F(Window, OpenFilterOpenARunExport)
{
    QSignalSpy loaded(&W, &TJournal_Window::Loaded);
    Click("But_Open");
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(QSettings().value(QStringLiteral("folder")).toString(), QDir(Report).absolutePath());

    auto *problems = Get<QTableView>("Tw_Problems");
    // The sample is confirmed by its ledger: only the broken file, cut and unknown to the ledger.
    ASSERT_EQ(Rows(problems), 2);
    EXPECT_EQ(Text(problems, 0, 0), QStringLiteral("broken.pkd"));
    EXPECT_EQ(Text(problems, 1, 0), QStringLiteral("broken.pkd"));
    EXPECT_TRUE(Text(problems, 1, 1).contains(QStringLiteral("нет в журнале учёта")))
        << Text(problems, 1, 1).toStdString();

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
    auto *answers = run->findChild<QTableView *>(QStringLiteral("Tw_Answers"));
    ASSERT_EQ(Rows(answers), Cell(with_mistakes, jr::Column::Answers).toInt());
    int wrong = -1;
    for (int r = 0; r < Rows(answers) && wrong < 0; ++r)
        if (Text(answers, r, 6) == QStringLiteral("неверно"))
            wrong = r;
    ASSERT_GE(wrong, 0);
    EXPECT_FALSE(Text(answers, wrong, 7).isEmpty());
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

    auto *items = Get<QTableView>("Tw_Items");
    ASSERT_GT(Rows(items), 1);
    EXPECT_LE(Text(items, 0, 2).replace(u',', u'.').toDouble(),
              Text(items, Rows(items) - 1, 2).replace(u',', u'.').toDouble());
}

// The hardest question heads the item chart, as it heads the table; the marks chart has a
// bar set for each group shown, holding the shares of the marks the summary counts.
TEST_F(Window, ChartsShowTheShownRuns)
{
    auto *items_chart = Get<TBar_Chart>("Chart_Items");
    auto *marks_chart = Get<TBar_Chart>("Chart_Marks");
    EXPECT_TRUE(items_chart->Chart().Categories.isEmpty());
    EXPECT_TRUE(marks_chart->Chart().Sets.empty());

    QSignalSpy loaded(&W, &TJournal_Window::Loaded);
    W.Open_Folder(Report);
    ASSERT_TRUE(loaded.wait(20000));
    // The chart's first bar is the table's first question answered often enough to judge.
    auto *items = Get<QTableView>("Tw_Items");
    const jr::Chart_Data &hardest = items_chart->Chart();
    ASSERT_EQ(hardest.Sets.size(), 1u);
    ASSERT_FALSE(hardest.Categories.isEmpty());
    int first = 0;
    while (first < Rows(items) && Text(items, first, 1).toUInt() < jr::Min_Item_Answers)
        ++first;
    ASSERT_LT(first, Rows(items));
    EXPECT_EQ(hardest.Categories[0], Text(items, first, 0));
    EXPECT_EQ(jr::Index_Text(hardest.Sets[0].Values[0] / 100), Text(items, first, 2));
    EXPECT_LE(hardest.Sets[0].Values.front(), hardest.Sets[0].Values.back());

    // Each group's bars are the shares of its counted marks.
    auto *view = Get<QTableView>("Tv_Journal");
    const auto *model = static_cast<const jr::Journal_Proxy *>(view->model());
    const auto check_shares = [&] {
        const auto groups = jr::Summaries_By_Group(*W.Journal(), model->Rows());
        const std::vector<jr::Bar_Set> &sets = marks_chart->Chart().Sets;
        ASSERT_EQ(sets.size(), groups.size());
        for (size_t g = 0; g < sets.size(); ++g) {
            EXPECT_EQ(sets[g].Name, groups[g].first);
            const std::array<uint32_t, 4> &m = groups[g].second.Marks;
            const double counted = m[0] + m[1] + m[2] + m[3];
            for (size_t k = 0; k < 4; ++k)
                EXPECT_DOUBLE_EQ(sets[g].Values.at(k), 100 * m[k] / counted);
        }
    };
    check_shares();
    EXPECT_EQ(marks_chart->Chart().Sets.size(), W.Journal()->Groups.size());

    auto *group = Get<QComboBox>("Cb_Group");
    group->setCurrentIndex(group->findText(QStringLiteral("Группа 2")));
    ASSERT_EQ(marks_chart->Chart().Sets.size(), 1u);
    EXPECT_EQ(marks_chart->Chart().Sets[0].Name, QStringLiteral("Группа 2"));
    check_shares();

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

// A column has one title: the window's headers, the CSVs' first lines and the day report's
// table heads say the same.
TEST_F(Window, ColumnTitlesAreTheSameInTheWindowTheCsvsAndTheDayReport)
{
    Load();
    const auto titles = [](const QTableView *view) {
        QStringList texts;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            texts << view->model()->headerData(c, Qt::Horizontal).toString();
        return texts;
    };
    const auto csv_titles = [&](const char *button) {
        Click(button);
        const QByteArray csv = Read(Dir.filePath(QStringLiteral("journal.csv")));
        return QString::fromUtf8(csv.left(csv.indexOf("\r\n"))).remove(QChar(0xFEFF)).split(u';');
    };
    const QStringList runs = titles(Journal()), items = titles(Get<QTableView>("Tw_Items"));
    EXPECT_EQ(runs.size(), int(jr::Column::Count));
    EXPECT_EQ(csv_titles("But_Csv"), runs);
    EXPECT_EQ(csv_titles("But_Items_Csv"), items);
    EXPECT_TRUE(items.contains(QStringLiteral("Различение")));

    const QString html = jr::Day_Report_Html(*W.Journal(), Cell(0, jr::Column::Group), Cell(0, jr::Column::Date));
    for (const jr::Column c : {jr::Column::Student, jr::Column::Answers, jr::Column::Right, jr::Column::Mark,
                               jr::Column::Time, jr::Column::Status})
        EXPECT_TRUE(html.contains(u'>' + runs[int(c)] + QStringLiteral("</th>"))) << runs[int(c)].toStdString();
    for (const jr::Item_Column c : {jr::Item_Column::Que, jr::Item_Column::Asked, jr::Item_Column::Facility,
                                    jr::Item_Column::Discrimination, jr::Item_Column::Text})
        EXPECT_TRUE(html.contains(u'>' + items[int(c)] + QStringLiteral("</th>"))) << items[int(c)].toStdString();
}

// A click on a column header re-sorts the journal; the run selected before is the run
// selected after, in its new row.
TEST_F(Window, SortKeepsTheSelectedRun)
{
    Load();
    auto *view = Journal();
    ASSERT_GT(Rows(view), 2);
    view->selectRow(0);
    const QStringList newest = Row_Texts(0);
    view->sortByColumn(int(jr::Column::Date), Qt::AscendingOrder);
    const int row = Selected_Row();
    ASSERT_GT(row, 0);
    EXPECT_EQ(Row_Texts(row), newest);
    Expect_Actions_On(row);
}

// Choosing the selected run's group keeps it selected; filtering it out leaves nothing
// selected, so no action takes a run the lecturer does not see.
TEST_F(Window, FilterKeepsTheSelectedRun)
{
    Load();
    auto *view = Journal();
    int last_of_group_2 = -1;
    for (int r = 0; r < Rows(view); ++r)
        if (Cell(r, jr::Column::Group) == QStringLiteral("Группа 2"))
            last_of_group_2 = r;
    ASSERT_GE(last_of_group_2, 0);
    view->selectRow(last_of_group_2);
    const QStringList chosen = Row_Texts(last_of_group_2);

    auto *group = Get<QComboBox>("Cb_Group");
    group->setCurrentIndex(group->findText(QStringLiteral("Группа 2")));
    const int row = Selected_Row();
    ASSERT_GE(row, 0);
    EXPECT_LT(row, last_of_group_2);
    EXPECT_EQ(Row_Texts(row), chosen);
    Expect_Actions_On(row);

    group->setCurrentIndex(group->findText(QStringLiteral("Группа 1")));
    EXPECT_EQ(Selected_Row(), -1);
    zp::seam::Enable();
    Click("But_Open_Run");
    const QList<zp::Recorded_Box> boxes = zp::seam::Take_Recorded();
    zp::seam::Disable();
    EXPECT_FALSE(W.findChild<TRun_View *>(QStringLiteral("Run_View")));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Выберите прогон в журнале."));
}

// The folder watcher's reloads keep the selected run selected: when a new protocol pushes
// it down, and when its own file grows by a run.
TEST_F(Window, ReloadKeepsTheSelectedRun)
{
    Load();
    auto *view = Journal();
    const int before = 3;
    ASSERT_GT(Rows(view), before);
    view->selectRow(before);
    const QStringList chosen = Row_Texts(before);

    QSignalSpy loaded(&W, &TJournal_Window::Loaded);
    const fx::Reg reg{Today.toString(QStringLiteral("dd.MM.yy")), vt::Regim_Testing, QStringLiteral("Группа 1"),
                      QStringLiteral("Абрамов")};
    fx::Write(QDir(Report).filePath(QStringLiteral("Абрамов.pkd")),
              {fx::First(reg), fx::Answer(1, fx::Right_Arc, 1, 5, reg)});
    ASSERT_TRUE(loaded.wait(20000));
    int row = Selected_Row();
    EXPECT_EQ(row, before + 1);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Row_Texts(row), chosen);

    // The student takes the test again the same day: a new run in the same file, which
    // differs from the selected one only in its answers.
    const int shown = Rows(view);
    const fx::Reg again{Cell(row, jr::Column::Date), vt::Regim_Testing, Cell(row, jr::Column::Group),
                        Cell(row, jr::Column::Student)};
    const vt::Prot_Rec answer = fx::Answer(1, fx::Right_Arc, 1, 5, again, QStringLiteral("00:01"));
    // Recorded as the writer program does, so that the run stays confirmed.
    fx::Ledger_Writer(Report).Append(again.Name + QStringLiteral(".pkd"), answer);
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_EQ(Rows(view), shown + 1);
    row = Selected_Row();
    ASSERT_GE(row, 0);
    EXPECT_EQ(Row_Texts(row), chosen);
    Expect_Actions_On(row);
}

// The window's journal is the journal Select_Runs makes, whatever the column and the order:
// ties keep the default order either way.
TEST(Journal_Proxy, ShowsWhatSelectRunsSelectsInItsOrder)
{
    QTemporaryDir dir;
    sample::Write_Sample(Lists(), dir.path(), Today, 5);
    const auto journal = std::make_shared<const jr::Journal>(*jr::Load_Folder(dir.path()));
    jr::Journal_Proxy proxy;
    for (const jr::Mode_Filter modes : {jr::Mode_Filter::Tests, jr::Mode_Filter::All}) {
        jr::Filter filter;
        filter.Modes = modes;
        proxy.Set(journal, filter);
        for (int c = 0; c < int(jr::Column::Count); ++c)
            for (const bool descending : {false, true}) {
                SCOPED_TRACE(testing::Message() << "column " << c << (descending ? " descending" : " ascending"));
                proxy.sort(c, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
                EXPECT_EQ(proxy.Rows(), jr::Select_Runs(*journal, filter, jr::Column(c), descending));
            }
    }
}

} // namespace
