// The journal's main window: the Report folder, the journal of runs with its filters, the
// item analysis with its charts, and the files that could not be used.
#pragma once

#include "items_model.h"
#include "journal_data.h"
#include "journal_model.h"
#include "journal_view.h"
#include "problems_model.h"

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class TBar_Chart;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

class TJournal_Window : public QMainWindow {
    Q_OBJECT
public:
    enum class Path_Kind { Folder, Csv, Pdf, Sheet };
    // Asks for a folder or a file to write (Sheet: a PDF or a CSV); empty when the user
    // cancels. Tests replace it.
    using Path_Prompt = std::function<QString(QWidget *parent, Path_Kind kind, const QString &suggested)>;
    static Path_Prompt Ask_Path;
    // Asks the lecturer's name for the group sheet, once: it is remembered. Empty when the
    // user cancels. Tests replace it.
    using Name_Prompt = std::function<QString(QWidget *parent)>;
    static Name_Prompt Ask_Lecturer;
    // Asks the reason for voiding a test; nullopt when the user cancels. Tests replace it.
    using Reason_Prompt = std::function<std::optional<QString>(QWidget *parent, const QString &question)>;
    static Reason_Prompt Ask_Reason;
    // The settings key of the lecturer's name.
    inline static const QString Settings_Lecturer = QStringLiteral("lecturer");

    explicit TJournal_Window(QWidget *parent = nullptr);
    ~TJournal_Window() override;

    // Starts loading folder off the interface thread and remembers it.
    void Open_Folder(const QString &folder);
    QString Folder() const { return Current_Folder; }
    bool Loading() const;
    std::shared_ptr<const jr::Journal> Journal() const { return Data; }

signals:
    // A load has ended (also when it was cancelled).
    void Loaded();

private:
    void Build();
    void Start_Load();
    void Load_Finished();
    void Show_Journal();
    void Apply_Filter();
    void Update_Items(const std::vector<uint32_t> &rows);
    void Fill_Groups();
    std::optional<uint32_t> Selected_Run() const;
    void Select_Run(uint32_t run);

    void But_OpenClick();
    void But_ReloadClick();
    void But_CancelClick();
    void But_TodayClick();
    void But_Open_RunClick();
    void But_CsvClick();
    void But_Items_CsvClick();
    void But_PdfClick();
    void But_SheetClick();
    void But_VoidClick();
    // The void button follows the selected run: only a test of today that still stands.
    void Update_Void();

    void Write_File(const QString &path, const QByteArray &bytes);
    void Say_Not_Written(const QString &path, const QString &reason);
    jr::Filter Current_Filter() const;

    QString Current_Folder;
    std::shared_ptr<const jr::Journal> Data;
    QFutureWatcher<std::optional<jr::Journal>> Loader;
    bool Reload_Pending = false;
    QFileSystemWatcher Watcher;
    QTimer Reload_Timer;
    jr::Journal_Proxy Shown;
    jr::Items_Model Items;
    jr::Problems_Model Problems;

    QPushButton *But_Open, *But_Reload, *But_Cancel, *But_Today, *But_Open_Run, *But_Csv, *But_Items_Csv, *But_Pdf,
        *But_Sheet, *But_Void;
    QLabel *L_Folder, *L_Summary, *L_Items;
    QProgressBar *Pb_Load;
    QTabWidget *Tab_Pages;
    QComboBox *Cb_Group, *Cb_Mode;
    QCheckBox *Ch_From, *Ch_To;
    QDateEdit *De_From, *De_To;
    QLineEdit *Ed_Student;
    QTableView *Tv_Journal, *Tw_Items, *Tw_Problems;
    TBar_Chart *Chart_Items, *Chart_Marks;
};
