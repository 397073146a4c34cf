/*
 * Loads a folder of result files on a worker thread, watches it for changes, and shows its runs in
 * a filterable table, an item analysis with two charts, and a list of problem files. Open_Folder
 * saves the folder and calls Start_Load. Start_Load runs jr::Load_Folder through QtConcurrent, and
 * Load_Finished either restarts a pending load or replaces Data with the new shared journal,
 * updates the file watcher and calls Show_Journal. Show_Journal refills the groups, reapplies the
 * filter and keeps the selected run. Apply_Filter feeds the table proxy, the summary, the item
 * page and the void button. The buttons export CSV and PDF, open a run view or void a run, and ask
 * the user through the replaceable static prompts.
 */
#include "journal_window.h"

#include "bar_chart.h"
#include "csv.h"
#include "day_report.h"
#include "group_sheet.h"
#include "items.h"
#include "run_view.h"
#include "void_run.h"
#include "writer_client.h"
#include "zplatform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

// Used as the window title and as the title of every message box raised below.
const QString Title = QStringLiteral("Журнал результатов");
// Settings key under which Open_Folder stores the absolute path of the last opened folder.
const QString Settings_Folder = QStringLiteral("folder");
// Changes in the folder come in bursts (a file created, then written); one reload follows.
constexpr int Reload_Delay_Ms = 400;
// Bars of the item chart: the hardest questions.
constexpr int Chart_Items_Count = 15;

// Colours that stay apart in the marks histogram.
const QColor Group_Colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                                QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
                                QColor(0x17, 0xbe, 0xcf)};

// Past the list the colours come round again, each round darker, so that no two groups share one.
QColor Group_Colour(size_t group)
{
    // With ten colours in the list, group 12 takes colour 2 darkened by factor 150, and group 25
    // takes colour 5 darkened by factor 200, so it is half as bright. Groups 0 to 9 get factor
    // 100, which leaves the colour as it is.
    const size_t count = std::size(Group_Colours);
    return Group_Colours[group % count].darker(100 + 50 * int(group / count));
}

// The hardest questions as bars, the hardest on top.
jr::Chart_Data Items_Chart(const std::vector<jr::Item_Stat> &items)
{
    // The bars lie horizontally, and the value axis is fixed at 0 to 100 so that charts from
    // different filters share one scale.
    jr::Chart_Data chart;
    chart.Bars = Qt::Horizontal;
    chart.Title = QStringLiteral("Доля верных ответов: %1 самых трудных вопросов").arg(Chart_Items_Count);
    chart.Category_Title = QStringLiteral("Вопрос");
    chart.Value_Title = QStringLiteral("Доля верных, %");
    chart.Value_Max = 100;
    jr::Bar_Set share{chart.Value_Title, Group_Colours[0], {}};
    // Each category is labelled with the question number, and its value is Facility scaled by 100
    // to match the percent axis. A facility of 0.42 is drawn as 42.
    for (const jr::Item_Stat &s : jr::Hardest(items, Chart_Items_Count)) {
        chart.Categories << QString::number(s.Que);
        share.Values.push_back(s.Facility * 100);
    }
    chart.Sets.push_back(std::move(share));
    return chart;
}

// Marks of the shown tests, one bar set a group: each mark's share of the group's finished
// tests, so that a small group and a large one compare.
jr::Chart_Data Marks_Chart(const std::vector<std::pair<QString, jr::Summary>> &groups)
{
    // The four mark categories are fixed, so a group always gets the same axis whatever marks it
    // actually holds.
    jr::Chart_Data chart;
    chart.Title = QStringLiteral("Оценки по группам: доля завершённых тестов группы");
    chart.Category_Title = QStringLiteral("Оценка");
    chart.Value_Title = QStringLiteral("Доля тестов, %");
    chart.Categories = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    chart.Value_Max = 100;
    chart.Legend = true;
    for (const auto &[group, summary] : groups) {
        // A group with no shares gets no bar set. Because the colour index is the number of sets
        // already added, a skipped group uses no colour: if group A is skipped, group B still gets
        // colour 0.
        const std::vector<double> shares = jr::Mark_Shares(summary);
        if (!shares.empty())
            chart.Sets.push_back({group, Group_Colour(chart.Sets.size()), shares});
    }
    return chart;
}

// Gives the widget an object name that QObject::findChild can look up, and returns the widget so
// that creating and naming it fit in one expression.
template <class W>
W *Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Default for Ask_Path. A folder is picked with the directory dialog and every other kind with a
// save dialog. For Sheet both filters are offered, because But_SheetClick chooses the format from
// the extension of the returned path. The Qt dialogs return an empty string on cancel.
QString Default_Prompt(QWidget *parent, TJournal_Window::Path_Kind kind, const QString &suggested)
{
    switch (kind) {
    case TJournal_Window::Path_Kind::Folder:
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Папка протоколов Report"), suggested);
    case TJournal_Window::Path_Kind::Csv:
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить CSV"), suggested,
                                            QStringLiteral("Таблица CSV (*.csv)"));
    case TJournal_Window::Path_Kind::Pdf:
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить отчёт PDF"), suggested,
                                            QStringLiteral("Документ PDF (*.pdf)"));
    case TJournal_Window::Path_Kind::Sheet:
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить ведомость"), suggested,
                                            QStringLiteral("Документ PDF (*.pdf);;Таблица CSV (*.csv)"));
    }
    // Reached only for a value outside the four enumerators; the caller then sees the same empty
    // string as a cancel.
    return {};
}

QString Default_Lecturer_Prompt(QWidget *parent)
{
    // The result is trimmed, so an entry of blanks alone comes back empty and But_SheetClick
    // treats it as a cancel.
    return QInputDialog::getText(parent, QStringLiteral("Ведомость"),
                                 QStringLiteral("Ф.И.О. преподавателя для подписи в ведомостях:"))
        .trimmed();
}

std::optional<QString> Default_Reason_Prompt(QWidget *parent, const QString &question)
{
    // The ok flag separates a cancel (nullopt) from an accepted empty text. An empty reason is
    // returned as an engaged optional and rejected later in But_VoidClick.
    bool ok = false;
    const QString reason =
        QInputDialog::getText(parent, QStringLiteral("Отмена теста"), question, QLineEdit::Normal, QString(), &ok);
    return ok ? std::optional<QString>(reason) : std::nullopt;
}

} // namespace

// The static hooks start as the dialog-based defaults. Assigning another callable changes the
// prompting for every window, because they are class members.
TJournal_Window::Path_Prompt TJournal_Window::Ask_Path = Default_Prompt;
TJournal_Window::Name_Prompt TJournal_Window::Ask_Lecturer = Default_Lecturer_Prompt;
TJournal_Window::Reason_Prompt TJournal_Window::Ask_Reason = Default_Reason_Prompt;

// ---- The window -------------------------------------------------------------------------

TJournal_Window::TJournal_Window(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Journal"));
    setWindowTitle(Title);
    Build();
    // Single shot: every watcher signal restarts the 400 ms timer. A burst of changes, each
    // arriving within 400 ms of the last, therefore brings a single Start_Load after the burst
    // ends.
    Reload_Timer.setSingleShot(true);
    Reload_Timer.setInterval(Reload_Delay_Ms);
    connect(&Reload_Timer, &QTimer::timeout, this, [this] { Start_Load(); });
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, [this] { Reload_Timer.start(); });
    connect(&Watcher, &QFileSystemWatcher::fileChanged, this, [this] { Reload_Timer.start(); });
    // Progress from the worker goes straight to the bar. Start_Load first sets the range 0..0,
    // which shows a busy bar until the first report gives the real range.
    connect(&Loader, &QFutureWatcher<std::optional<jr::Journal>>::progressRangeChanged, Pb_Load,
            &QProgressBar::setRange);
    connect(&Loader, &QFutureWatcher<std::optional<jr::Journal>>::progressValueChanged, Pb_Load,
            &QProgressBar::setValue);
    // Load_Finished also runs for a cancelled load, which is why it checks the future before using
    // any result.
    connect(&Loader, &QFutureWatcher<std::optional<jr::Journal>>::finished, this, [this] { Load_Finished(); });
}

TJournal_Window::~TJournal_Window()
{
    // cancel only raises the flag that the worker reads through promise.isCanceled() in its
    // progress callback. The wait keeps the window from being destroyed while the task and the
    // future watcher are still active.
    Loader.cancel();
    Loader.waitForFinished();
}

void TJournal_Window::Build()
{
    auto *central = new QWidget(this);
    auto *top = new QVBoxLayout(central);

    auto *bar = new QHBoxLayout;
    But_Open = Named(new QPushButton(QStringLiteral("Открыть папку…")), "But_Open");
    But_Reload = Named(new QPushButton(QStringLiteral("Обновить")), "But_Reload");
    L_Folder = Named(new QLabel, "L_Folder");
    L_Folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Pb_Load = Named(new QProgressBar, "Pb_Load");
    Pb_Load->setMaximumWidth(220);
    But_Cancel = Named(new QPushButton(QStringLiteral("Отмена")), "But_Cancel");
    bar->addWidget(But_Open);
    bar->addWidget(But_Reload);
    bar->addWidget(L_Folder, 1);
    bar->addWidget(Pb_Load);
    bar->addWidget(But_Cancel);
    top->addLayout(bar);
    // The progress bar and the cancel button show only during a load: Start_Load shows them and
    // Load_Finished hides them.
    Pb_Load->hide();
    But_Cancel->hide();

    Tab_Pages = Named(new QTabWidget, "Tab_Pages");
    top->addWidget(Tab_Pages, 1);

    // Journal page
    auto *journal_page = new QWidget;
    auto *jl = new QVBoxLayout(journal_page);
    auto *filters = new QHBoxLayout;
    Cb_Group = Named(new QComboBox, "Cb_Group");
    Cb_Group->setMinimumContentsLength(12);
    Cb_Mode = Named(new QComboBox, "Cb_Mode");
    // Each mode entry stores its jr::Mode_Filter as an int, which Current_Filter converts back.
    // Tests is first and therefore the default.
    Cb_Mode->addItem(QStringLiteral("Тестирование"), int(jr::Mode_Filter::Tests));
    Cb_Mode->addItem(QStringLiteral("Тренировка"), int(jr::Mode_Filter::Training));
    Cb_Mode->addItem(QStringLiteral("Все режимы"), int(jr::Mode_Filter::All));
    Ch_From = Named(new QCheckBox(QStringLiteral("с")), "Ch_From");
    // Both dates start at today, but Current_Filter ignores a date until its checkbox is checked.
    De_From = Named(new QDateEdit(QDate::currentDate()), "De_From");
    Ch_To = Named(new QCheckBox(QStringLiteral("по")), "Ch_To");
    De_To = Named(new QDateEdit(QDate::currentDate()), "De_To");
    for (QDateEdit *d : {De_From, De_To}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    But_Today = Named(new QPushButton(QStringLiteral("Сегодня")), "But_Today");
    Ed_Student = Named(new QLineEdit, "Ed_Student");
    Ed_Student->setPlaceholderText(QStringLiteral("Поиск по Ф.И.О."));
    Ed_Student->setClearButtonEnabled(true);
    filters->addWidget(new QLabel(QStringLiteral("Группа:")));
    filters->addWidget(Cb_Group);
    filters->addWidget(new QLabel(QStringLiteral("Режим:")));
    filters->addWidget(Cb_Mode);
    filters->addWidget(new QLabel(QStringLiteral("Даты:")));
    filters->addWidget(Ch_From);
    filters->addWidget(De_From);
    filters->addWidget(Ch_To);
    filters->addWidget(De_To);
    filters->addWidget(But_Today);
    filters->addWidget(Ed_Student, 1);
    jl->addLayout(filters);

    Tv_Journal = Named(new QTableView, "Tv_Journal");
    // The view shows the proxy, so view rows are proxy rows and must be turned into run indices
    // with Shown.Run_At. The initial sort is by date, newest first.
    Tv_Journal->setModel(&Shown);
    Tv_Journal->setSortingEnabled(true);
    Tv_Journal->sortByColumn(int(jr::Column::Date), Qt::DescendingOrder);
    Tv_Journal->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tv_Journal->setSelectionMode(QAbstractItemView::SingleSelection);
    Tv_Journal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tv_Journal->verticalHeader()->hide();
    Tv_Journal->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Tv_Journal->horizontalHeader()->setSectionResizeMode(int(jr::Column::Student), QHeaderView::Stretch);
    jl->addWidget(Tv_Journal, 1);

    auto *bottom = new QHBoxLayout;
    L_Summary = Named(new QLabel, "L_Summary");
    But_Open_Run = Named(new QPushButton(QStringLiteral("Ответы прогона…")), "But_Open_Run");
    But_Csv = Named(new QPushButton(QStringLiteral("CSV журнала…")), "But_Csv");
    But_Pdf = Named(new QPushButton(QStringLiteral("Отчёт PDF…")), "But_Pdf");
    But_Pdf->setToolTip(QStringLiteral("Отчёт о тестировании группы за день выбранного прогона"));
    bottom->addWidget(L_Summary, 1);
    bottom->addWidget(But_Open_Run);
    bottom->addWidget(But_Csv);
    But_Sheet = Named(new QPushButton(QStringLiteral("Ведомость…")), "But_Sheet");
    But_Sheet->setToolTip(
        QStringLiteral("Ведомость группы за день выбранного прогона: весь список группы с оценками, PDF или CSV"));
    bottom->addWidget(But_Pdf);
    bottom->addWidget(But_Sheet);
    But_Void = Named(new QPushButton(QStringLiteral("Отменить тест…")), "But_Void");
    But_Void->setToolTip(QStringLiteral("Отменить выбранный сегодняшний тест (например, прерванный), чтобы студент "
                                        "прошёл его снова; нужна причина"));
    // Stays disabled until Update_Void finds a selected run that jr::Can_Void accepts for today.
    But_Void->setEnabled(false);
    bottom->addWidget(But_Void);
    jl->addLayout(bottom);
    Tab_Pages->addTab(journal_page, QStringLiteral("Журнал"));

    // Questions page
    auto *items_page = new QWidget;
    auto *il = new QVBoxLayout(items_page);
    auto *items_bar = new QHBoxLayout;
    L_Items = Named(new QLabel, "L_Items");
    But_Items_Csv = Named(new QPushButton(QStringLiteral("CSV анализа…")), "But_Items_Csv");
    items_bar->addWidget(L_Items, 1);
    items_bar->addWidget(But_Items_Csv);
    il->addLayout(items_bar);
    auto *split = new QSplitter(Qt::Vertical);
    Tw_Items = Named(new QTableView, "Tw_Items");
    Tw_Items->setModel(&Items);
    Tw_Items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tw_Items->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tw_Items->verticalHeader()->hide();
    Tw_Items->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Tw_Items->horizontalHeader()->setStretchLastSection(true);
    Tw_Items->setWordWrap(false);
    split->addWidget(Tw_Items);
    auto *charts = new QSplitter(Qt::Horizontal);
    Chart_Items = Named(new TBar_Chart, "Chart_Items");
    Chart_Marks = Named(new TBar_Chart, "Chart_Marks");
    for (TBar_Chart *v : {Chart_Items, Chart_Marks}) {
        v->setMinimumHeight(260);
        charts->addWidget(v);
    }
    split->addWidget(charts);
    il->addWidget(split, 1);
    Tab_Pages->addTab(items_page, QStringLiteral("Вопросы"));

    // Problems page
    Tw_Problems = Named(new QTableView, "Tw_Problems");
    Tw_Problems->setModel(&Problems);
    Tw_Problems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tw_Problems->verticalHeader()->hide();
    Tw_Problems->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Tw_Problems->horizontalHeader()->setStretchLastSection(true);
    // The problems page must stay the third tab, because Show_Journal renames tab index 2 with the
    // problem count.
    Tab_Pages->addTab(Tw_Problems, QStringLiteral("Проблемы"));

    setCentralWidget(central);
    resize(1180, 720);

    connect(But_Open, &QPushButton::clicked, this, [this] { But_OpenClick(); });
    connect(But_Reload, &QPushButton::clicked, this, [this] { But_ReloadClick(); });
    connect(But_Cancel, &QPushButton::clicked, this, [this] { But_CancelClick(); });
    connect(But_Today, &QPushButton::clicked, this, [this] { But_TodayClick(); });
    connect(But_Open_Run, &QPushButton::clicked, this, [this] { But_Open_RunClick(); });
    connect(But_Csv, &QPushButton::clicked, this, [this] { But_CsvClick(); });
    connect(But_Items_Csv, &QPushButton::clicked, this, [this] { But_Items_CsvClick(); });
    connect(But_Pdf, &QPushButton::clicked, this, [this] { But_PdfClick(); });
    connect(But_Sheet, &QPushButton::clicked, this, [this] { But_SheetClick(); });
    connect(But_Void, &QPushButton::clicked, this, [this] { But_VoidClick(); });
    // Activating a row, for example by double-click or Enter, opens the same run view as the
    // button.
    connect(Tv_Journal, &QTableView::activated, this, [this] { But_Open_RunClick(); });
    // The selection model exists only after setModel on the table, so this connection must follow
    // it.
    connect(Tv_Journal->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Update_Void(); });
    // Apply_Filter returns at once while Data is null, so these signals do nothing before the
    // first load.
    connect(Cb_Group, &QComboBox::currentIndexChanged, this, [this] { Apply_Filter(); });
    connect(Cb_Mode, &QComboBox::currentIndexChanged, this, [this] { Apply_Filter(); });
    connect(Ch_From, &QCheckBox::toggled, this, [this] { Apply_Filter(); });
    connect(Ch_To, &QCheckBox::toggled, this, [this] { Apply_Filter(); });
    connect(De_From, &QDateEdit::dateChanged, this, [this] { Apply_Filter(); });
    connect(De_To, &QDateEdit::dateChanged, this, [this] { Apply_Filter(); });
    connect(Ed_Student, &QLineEdit::textChanged, this, [this] { Apply_Filter(); });
}

// ---- Loading ----------------------------------------------------------------------------

void TJournal_Window::Open_Folder(const QString &folder)
{
    // Made absolute so that the watched paths and the saved setting do not depend on the working
    // directory.
    Current_Folder = QDir(folder).absolutePath();
    QSettings().setValue(Settings_Folder, Current_Folder);
    L_Folder->setText(QDir::toNativeSeparators(Current_Folder));
    Start_Load();
}

bool TJournal_Window::Loading() const { return Loader.isRunning(); }

void TJournal_Window::Start_Load()
{
    // Nothing to load before a folder has been opened; the timer and the reload button then do
    // nothing.
    if (Current_Folder.isEmpty())
        return;
    // Repeated calls during a load only set the flag again, so a single new load follows once the
    // cancelled one has finished.
    if (Loader.isRunning()) {
        // The running load is dropped; the new one starts when it has stopped.
        Reload_Pending = true;
        Loader.cancel();
        return;
    }
    Reload_Pending = false;
    Pb_Load->setRange(0, 0);
    Pb_Load->show();
    But_Cancel->show();
    // The folder is passed as an argument and copied into the task, and the task touches no member
    // of the window. The progress callback returns whether loading should go on, and returns false
    // once cancel has been requested.
    Loader.setFuture(QtConcurrent::run(
        [](QPromise<std::optional<jr::Journal>> &promise, const QString &folder) {
            std::optional<jr::Journal> journal = jr::Load_Folder(folder, [&](int done, int total) {
                promise.setProgressRange(0, total);
                promise.setProgressValue(done);
                return !promise.isCanceled();
            });
            // When Load_Folder returns nullopt no result is added, so Load_Finished finds no
            // result and keeps the previous Data.
            if (journal)
                promise.addResult(std::move(journal));
        },
        Current_Folder));
}

void TJournal_Window::Load_Finished()
{
    Pb_Load->hide();
    But_Cancel->hide();
    // The future is read before any restart, because Start_Load gives the watcher a new one.
    const QFuture<std::optional<jr::Journal>> future = Loader.future();
    // A pending reload wins: the finished result is thrown away even if it is complete, and Loaded
    // is not emitted until the final load ends.
    if (Reload_Pending) {
        Start_Load();
        return;
    }
    // A cancelled or failed load leaves Data and the table as they were, but Loaded is still
    // emitted below.
    if (!future.isCanceled() && future.resultCount() > 0) {
        // A new shared journal replaces the old one rather than changing it, so a run view or the
        // proxy still holding the previous journal keeps valid data.
        Data = std::make_shared<const jr::Journal>(std::move(*future.result()));
        // Appends to a file and new files both bring a reload, so a test session is
        // watched as it goes. Only what changed is handed to the watcher: a reload in the
        // middle of a session adds the new files, and the rest stay watched as they were.
        QSet<QString> wanted;
        // When the folder had an error, nothing is wanted, so every watched path is removed below.
        if (Data->Folder_Error.isEmpty()) {
            wanted.insert(Data->Folder);
            for (const jr::Student_File &f : Data->Files)
                wanted.insert(f.Path);
        }
        const QStringList watched = Watcher.files() + Watcher.directories();
        QStringList gone;
        // Removing a path that is both watched and wanted leaves in wanted only the paths still to
        // add. Example: watched {folder, a}, wanted {folder, a, b} gives nothing to remove and
        // adds only b.
        for (const QString &path : watched)
            if (!wanted.remove(path))
                gone << path;
        if (!gone.isEmpty())
            Watcher.removePaths(gone);
        if (!wanted.isEmpty())
            Watcher.addPaths(wanted.values());
        Show_Journal();
    }
    emit Loaded();
}

void TJournal_Window::Show_Journal()
{
    // The folder error replaces the folder path shown in the label.
    if (!Data->Folder_Error.isEmpty())
        L_Folder->setText(Data->Folder_Error);
    Problems.Set_Journal(Data);
    Tab_Pages->setTabText(2,
                          Data->Problems.empty() ? QStringLiteral("Проблемы")
                                                 : QStringLiteral("Проблемы (%1)").arg(Data->Problems.size()));
    // The run selected before the reload stays selected, wherever it now stands.
    const std::optional<uint32_t> selected = Selected_Run();
    const std::shared_ptr<const jr::Journal> before = Shown.Data();
    Fill_Groups();
    Apply_Filter();
    if (selected)
        if (const std::optional<uint32_t> same = jr::Same_Run(*before, *selected, *Data))
            Select_Run(*same);
}

// The group list follows the folder; the chosen group stays chosen while it is there.
void TJournal_Window::Fill_Groups()
{
    // The chosen group is read by its data, which is the first spelling met, not by its row. The
    // blocker keeps clear and addItem from running Apply_Filter for each change; Show_Journal
    // applies the filter once afterwards.
    const QString chosen = Cb_Group->currentData().toString();
    const QSignalBlocker block(Cb_Group);
    Cb_Group->clear();
    Cb_Group->addItem(QStringLiteral("Все группы"), QString());
    // One entry a group: the filter takes in the texts that differ only in case and blanks.
    for (const QString &g : Data->Groups)
        if (!std::any_of(Data->Groups.begin(), Data->Groups.begin() + (&g - Data->Groups.data()),
                         [&](const QString &before) { return jr::Same_Group(before, g); }))
            Cb_Group->addItem(g.trimmed(), g);
    const int at = Cb_Group->findData(chosen);
    // If the chosen group is gone from the folder, the list falls back to row 0, all groups.
    Cb_Group->setCurrentIndex(at < 0 ? 0 : at);
}

jr::Filter TJournal_Window::Current_Filter() const
{
    jr::Filter f;
    // Row 0 is "all groups" with empty data, so in that case no group is set on the filter.
    if (Cb_Group->currentIndex() > 0)
        f.Group = Cb_Group->currentData().toString();
    f.Modes = jr::Mode_Filter(Cb_Mode->currentData().toInt());
    if (Ch_From->isChecked())
        f.From = De_From->date();
    if (Ch_To->isChecked())
        f.To = De_To->date();
    f.Student = Ed_Student->text();
    return f;
}

std::optional<uint32_t> TJournal_Window::Selected_Run() const
{
    const QModelIndexList rows = Tv_Journal->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    // Selection is single, so the first selected row is the only one; Run_At turns that proxy row
    // into an index into Data->Runs.
    return Shown.Run_At(rows.first().row());
}

void TJournal_Window::Select_Run(uint32_t run)
{
    if (const std::optional<int> row = Shown.Row_Of(run))
        Tv_Journal->selectRow(*row);
}

// The selection stays with its run while the run is shown.
void TJournal_Window::Apply_Filter()
{
    if (!Data)
        return;
    Shown.Set(Data, Current_Filter());
    const std::vector<uint32_t> rows = Shown.Rows();
    L_Summary->setText(jr::Summary_Text(jr::Summarize(*Data, rows)));
    Update_Items(rows);
    Update_Void();
}

void TJournal_Window::Update_Void()
{
    const std::optional<uint32_t> run = Selected_Run();
    // Today's date comes from zp::Today_Short_Date, so a run that was voidable can stop being
    // voidable after midnight without any reload.
    But_Void->setEnabled(run && jr::Can_Void(Data->Runs[*run], zp::Today_Short_Date()));
}

// ---- Item analysis ------------------------------------------------------------------------

void TJournal_Window::Update_Items(const std::vector<uint32_t> &rows)
{
    // The charts are drawn from items before it is moved into the model, because after the move
    // items is empty.
    std::vector<jr::Item_Stat> items = jr::Item_Analysis(*Data, rows);
    const uint32_t tests = jr::Counted_Tests(*Data, rows);
    // With zero counted tests the label says there is nothing to analyse, while the charts and
    // table are still refreshed.
    L_Items->setText(tests
                         ? QStringLiteral("Анализ вопросов по %1 завершённым тестам из показанных в журнале, самые "
                                          "трудные сверху; серым — вопросы, на которые ответили меньше %2 раз.")
                               .arg(tests)
                               .arg(jr::Min_Item_Answers)
                         : QStringLiteral("В журнале не показано ни одного завершённого теста: анализировать нечего."));
    Chart_Items->Set_Chart(Items_Chart(items));
    Chart_Marks->Set_Chart(Marks_Chart(jr::Summaries_By_Group(*Data, rows)));
    Items.Set_Items(std::move(items));
}

// ---- Handlers ---------------------------------------------------------------------------

void TJournal_Window::But_OpenClick()
{
    // The current folder is suggested as the start, and an empty answer (a cancel) changes
    // nothing.
    const QString folder = Ask_Path(this, Path_Kind::Folder, Current_Folder);
    if (!folder.isEmpty())
        Open_Folder(folder);
}

void TJournal_Window::But_ReloadClick() { Start_Load(); }

void TJournal_Window::But_CancelClick()
{
    // The pending flag is cleared so that a cancel requested while a reload is waiting stops both
    // loads.
    Reload_Pending = false;
    Loader.cancel();
}

void TJournal_Window::But_TodayClick()
{
    // Blocking the four widgets turns their four change signals into the single Apply_Filter call
    // at the end.
    const QSignalBlocker a(De_From), b(De_To), c(Ch_From), d(Ch_To);
    De_From->setDate(QDate::currentDate());
    De_To->setDate(QDate::currentDate());
    Ch_From->setChecked(true);
    Ch_To->setChecked(true);
    Apply_Filter();
}

void TJournal_Window::But_Open_RunClick()
{
    const std::optional<uint32_t> run = Selected_Run();
    if (!run) {
        zp::Message_Box(this, QStringLiteral("Выберите прогон в журнале."), Title);
        return;
    }
    // The view gets the shared journal and the run index, so it stays valid after a reload
    // replaces Data. It is deleted when closed.
    auto *view = new TRun_View(Data, *run, this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
}

void TJournal_Window::But_VoidClick()
{
    const std::optional<uint32_t> selected = Selected_Run();
    if (!selected || !jr::Can_Void(Data->Runs[*selected], zp::Today_Short_Date())) {
        zp::Message_Box(this, QStringLiteral("Выберите сегодняшний тест, который ещё не отменён."), Title);
        return;
    }
    // The journal may be reloaded while the dialogs are open: the run is kept with its journal.
    const std::shared_ptr<const jr::Journal> journal = Data;
    const jr::Run &run = journal->Runs[*selected];
    const QString who =
        QStringLiteral("«%1» (%2, %3)").arg(journal->Files[run.File].Student, run.Group.trimmed(), run.Date_Text);
    const std::optional<QString> reason =
        Ask_Reason(this, QStringLiteral("Причина отмены теста студента %1:").arg(who));
    if (!reason)
        return;
    // A reason of blanks alone is refused, so a test is never voided without a written reason.
    if (reason->trimmed().isEmpty()) {
        zp::Message_Box(this, QStringLiteral("Тест не отменён: укажите причину отмены."), Title);
        return;
    }
    if (!zp::Confirm_Warning(this,
                             QStringLiteral("Отменить тест студента %1?\nПричина: %2\nОтменённый тест не "
                                            "засчитывается, и студент сможет сегодня пройти тест снова.")
                                 .arg(who, reason->trimmed())))
        return;
    vt::Writer_Client writer;
    const zp::Result<> voided = jr::Void_Run(*journal, *selected, *reason, writer);
    if (!voided)
        zp::Message_Box(this, voided.Message(), Title);
    // The folder is reloaded whether or not the write succeeded, so the table shows the actual
    // state of the files.
    Start_Load();
}

void TJournal_Window::Say_Not_Written(const QString &path, const QString &reason)
{
    zp::Message_Box(this, QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), reason),
                    Title);
}

void TJournal_Window::Write_File(const QString &path, const QByteArray &bytes)
{
    // Written whole or not at all: an earlier file of the name is never left half replaced.
    QSaveFile file(path);
    // The conditions short-circuit, so commit is called only after a successful open and a
    // complete write. If any step fails, QSaveFile drops its temporary file and leaves the earlier
    // file untouched.
    if (!(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()))
        Say_Not_Written(path, file.errorString());
}

void TJournal_Window::But_CsvClick()
{
    if (!Data)
        return;
    const QString path = Ask_Path(this, Path_Kind::Csv, QStringLiteral("журнал.csv"));
    if (!path.isEmpty())
        Write_File(path, jr::Journal_Csv(*Data, Shown.Rows()));
}

void TJournal_Window::But_Items_CsvClick()
{
    if (!Data)
        return;
    const QString path = Ask_Path(this, Path_Kind::Csv, QStringLiteral("вопросы.csv"));
    if (!path.isEmpty())
        Write_File(path, jr::Items_Csv(jr::Item_Analysis(*Data, Shown.Rows())));
}

void TJournal_Window::But_PdfClick()
{
    if (!Data || Shown.rowCount() == 0) {
        zp::Message_Box(this, QStringLiteral("В журнале нет прогонов для отчёта."), Title);
        return;
    }
    // The selected run is used, or else the run in the first row of the sorted view. The value_or
    // argument is always evaluated, which is allowed because the check above ensures at least one
    // row.
    const jr::Run &run = Data->Runs[Selected_Run().value_or(Shown.Run_At(0))];
    QString suggested = QStringLiteral("%1 %2.pdf").arg(run.Group.trimmed(), run.Date_Text);
    // A slash in the group or the date would be read as a folder separator in the suggested file
    // name, so it is replaced.
    suggested.replace(u'/', u'-');
    const QString path = Ask_Path(this, Path_Kind::Pdf, suggested);
    if (path.isEmpty())
        return;
    QString error;
    // The report covers the whole group and day of the chosen run, not only the rows the filter
    // shows.
    if (!jr::Write_Day_Report(*Data, run.Group, run.Date_Text, path, &error))
        Say_Not_Written(path, error);
}

void TJournal_Window::But_SheetClick()
{
    if (!Data || Shown.rowCount() == 0) {
        zp::Message_Box(this, QStringLiteral("В журнале нет прогонов: выберите прогон группы за нужный день."), Title);
        return;
    }
    const jr::Run &run = Data->Runs[Selected_Run().value_or(Shown.Run_At(0))];
    // The sheet is built for a date, so a run whose date text did not parse stops here before any
    // dialog opens.
    if (!run.Day.isValid()) {
        zp::Message_Box(this, QStringLiteral("Дата прогона «%1» не читается как дата.").arg(run.Date_Text), Title);
        return;
    }
    const QString data_folder = jr::Data_Folder_Of(Current_Folder);
    // The sheet configuration is read before the lecturer is asked, so a missing or bad
    // configuration stops the export without a prompt.
    const zp::Result<jr::Sheet_Header> config = jr::Read_Sheet_Config(data_folder);
    if (!config) {
        zp::Message_Box(this, config.Message(), Title);
        return;
    }
    QSettings settings;
    // The name is asked only once and then stored under Settings_Lecturer. Later sheets reuse it
    // without asking.
    QString lecturer = settings.value(Settings_Lecturer).toString();
    if (lecturer.isEmpty()) {
        lecturer = Ask_Lecturer(this);
        if (lecturer.isEmpty())
            return;
        settings.setValue(Settings_Lecturer, lecturer);
    }
    const QString date = run.Day.toString(QStringLiteral("dd.MM.yyyy"));
    const QString path =
        Ask_Path(this, Path_Kind::Sheet, QStringLiteral("Ведомость %1 %2.pdf").arg(run.Group.trimmed(), date));
    if (path.isEmpty())
        return;
    const zp::Result<QStringList> listed =
        jr::Read_Sheet_List(QDir(data_folder).filePath(QStringLiteral("Списки")), run.Group);
    // A missing group list is reported but does not stop the export: the sheet is then made from
    // an empty list and holds only the students who took the test.
    if (!listed)
        zp::Message_Box(this, listed.Message() + QStringLiteral(" В ведомости — только те, кто проходил тест."), Title);
    const jr::Group_Sheet sheet =
        jr::Make_Group_Sheet(*Data, run.Group, run.Day, listed ? listed.Value() : QStringList());
    // The extension picks the format: .csv in any letter case writes CSV, and any other name
    // writes PDF.
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
        Write_File(path, jr::Sheet_Csv(*Data, sheet));
        return;
    }
    // The configured header is copied so that the lecturer's name can be set on it.
    jr::Sheet_Header header = config.Value();
    header.Lecturer = lecturer;
    const zp::Result<void> written = jr::Write_Sheet_Pdf(*Data, sheet, header, path);
    if (!written)
        zp::Message_Box(this, written.Message(), Title);
}
