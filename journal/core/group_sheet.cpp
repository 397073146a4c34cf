/*
 * Builds the group sheet for one test day. The header comes from a key=value configuration, the
 * rows from the group list merged with the day's protocols, and the output is CSV or an A4 PDF
 * drawn with QPainter. Make_Group_Sheet gives each student one row holding the first non-voided
 * test. State_Of, Sheet_Cell_Text and Count_Sheet all read a row through that run, so the CSV, the
 * PDF and the totals agree. Page_Painter keeps a running Y in millimetres, converts to device
 * units only when drawing, and breaks to a new page when a row would cross the bottom margin.
 */
#include "group_sheet.h"

#include "csv.h"
#include "group_file.h"
#include "journal_view.h"
#include "zp_shared_file.h"
#include "zplatform.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace jr {
namespace {

// A configuration of a few lines; anything longer is not one.
constexpr qsizetype Max_Config_Bytes = 64 * 1024;

// The key a name is found by: the list and the protocol's file name may differ in case and
// in blanks.
QString Name_Key(const QString &name) { return name.simplified().toCaseFolded(); }

QString Mark_Name(int mark) { return QStringLiteral("«%1»").arg(mark); }

// The same texts appear in the Mark column and in the totals, so the two always read alike.
const QString Absent_Text = QStringLiteral("н/я");
const QString Unfinished_Text = QStringLiteral("не выполнен");

} // namespace

// ---- The head --------------------------------------------------------------------------

Sheet_Header Parse_Sheet_Config(const QString &text)
{
    // These defaults stand for every key the file leaves out or leaves empty. The lecturer is
    // never read from the file; the caller sets it.
    Sheet_Header h{QStringLiteral("Учебное заведение"), QStringLiteral("Кафедра двигателей внутреннего сгорания"),
                   QStringLiteral("Двигатели внутреннего сгорания"),
                   QStringLiteral("Круговые диаграммы фаз газораспределения дизелей"), QString()};
    const std::pair<const char *, QString *> keys[] = {{"INSTITUTION", &h.Institution},
                                                       {"DEPARTMENT", &h.Department},
                                                       {"DISCIPLINE", &h.Discipline},
                                                       {"SECTION", &h.Section}};
    for (const QString &line : Split_Lines(text)) {
        // Lines without '=' and lines starting with # are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.trimmed().startsWith(u'#'))
            continue;
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        // One pair of surrounding quotes is dropped, e.g. DEPARTMENT = "X" gives X.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // An unknown key is ignored, and a repeated key keeps its last non-empty value.
        for (const auto &[name, field] : keys)
            if (key == QLatin1StringView(name) && !value.isEmpty())
                *field = value;
    }
    return h;
}

// The report folder is made absolute first, so a relative name such as Report still has a parent.
QString Data_Folder_Of(const QString &report_folder) { return QFileInfo(QDir(report_folder).absolutePath()).path(); }

zp::Result<Sheet_Header> Read_Sheet_Config(const QString &data_folder)
{
    const QString path = QDir(data_folder).filePath(QString::fromLatin1(Sheet_Config_Name));
    zp::Shared_File file;
    if (!file.Open(path, zp::Shared_File::Access::Read, zp::Shared_File::Lock::None)) {
        // A missing configuration is not an error; the defaults are used.
        if (file.Missing())
            return Parse_Sheet_Config({});
        return zp::Result<Sheet_Header>::Failure(
            QStringLiteral("Файл настройки %1 не прочитан: %2.")
                .arg(zp::Elide_Middle(QDir::toNativeSeparators(path)), file.Error()));
    }
    // One byte more than the limit is read, so a file longer than Max_Config_Bytes is detected
    // instead of being silently cut.
    QByteArray bytes(Max_Config_Bytes + 1, Qt::Uninitialized);
    const std::optional<size_t> got = file.Read_At(bytes.data(), size_t(bytes.size()), 0);
    if (!got || qsizetype(*got) > Max_Config_Bytes)
        return zp::Result<Sheet_Header>::Failure(
            QStringLiteral("Файл настройки %1 не прочитан: %2.")
                .arg(zp::Elide_Middle(QDir::toNativeSeparators(path)),
                     got ? QStringLiteral("файл длиннее %1 байт").arg(Max_Config_Bytes) : file.Error()));
    bytes.truncate(qsizetype(*got));
    // Decode_Group_List decodes the configuration bytes the same way as a group list.
    return Parse_Sheet_Config(Decode_Group_List(bytes));
}

zp::Result<QStringList> Read_Sheet_List(const QString &lists_folder, const QString &group)
{
    const QDir folder(lists_folder);
    // Files are taken in name order, with QDir::System included. The first file whose name without
    // .doc matches the group by Same_Group is used, and its result is returned whether or not it
    // can be read.
    for (const QFileInfo &info :
         folder.entryInfoList({QStringLiteral("*.doc")}, QDir::Files | QDir::System, QDir::Name)) {
        // "Группа 7 .doc": the group's text ends in a blank, and so does the name before ".doc".
        const QString stem = info.fileName().chopped(4);
        if (!Same_Group(stem, group))
            continue;
        // The stem is passed rather than the group as typed, so the file that was found is the one
        // read.
        const Group_List list = Read_Group_List(lists_folder, stem);
        if (list.Names)
            return *list.Names;
        return zp::Result<QStringList>::Failure(list.Problem);
    }
    return zp::Result<QStringList>::Failure(
        QStringLiteral("Списка группы «%1» нет в папке %2.")
            .arg(group.trimmed(), zp::Elide_Middle(QDir::toNativeSeparators(lists_folder))));
}

// ---- The rows --------------------------------------------------------------------------

Group_Sheet Make_Group_Sheet(const Journal &journal, const QString &group, QDate day, const QStringList &listed)
{
    // Students are keyed by Name_Key, so one student spelled with different case or spacing in the
    // list and in the file names gets one row.
    Group_Sheet sheet{group.trimmed(), day, {}};
    // The day's tests of the group by student, each student's in the order he took them.
    QHash<QString, std::vector<uint32_t>> tests;
    std::vector<uint32_t> files; // students who took a test, first test first
    for (uint32_t i = 0; i < journal.Runs.size(); ++i) {
        const Run &run = journal.Runs[i];
        // Only testing runs of this day and group count; an invalid day matches nothing, which
        // gives a sheet of listed students, all absent.
        if (run.Kind != Mode::Testing || run.Day != day || !day.isValid() || !Same_Group(run.Group, group))
            continue;
        std::vector<uint32_t> &of = tests[Name_Key(journal.Files[run.File].Student)];
        // files holds one file per student: the file of that student's first run in journal order.
        if (of.empty())
            files.push_back(run.File);
        of.push_back(i);
    }
    for (std::vector<uint32_t> &runs : tests)
        std::sort(runs.begin(), runs.end(), [&](uint32_t a, uint32_t b) {
            const Run &x = journal.Runs[a], &y = journal.Runs[b];
            return std::tie(x.File, x.Begin) < std::tie(y.File, y.Begin);
        });

    auto row_of = [&](const QString &student, bool on_list) {
        Sheet_Row row{student, on_list, std::nullopt, 0};
        // The first non-voided test is the one graded, and each further non-voided test only adds
        // to Later_Tests; e.g. tests voided, passed, passed give Run = the second test and
        // Later_Tests = 1.
        for (uint32_t i : tests.value(Name_Key(student))) {
            if (journal.Runs[i].Voided)
                continue;
            if (!row.Run)
                row.Run = i;
            else
                ++row.Later_Tests;
        }
        return row;
    };
    QSet<QString> seen;
    for (const QString &line : listed) {
        const QString key = Name_Key(line);
        // Blank lines and repeated names on the list are skipped; the first spelling is kept, with
        // its blanks collapsed.
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        sheet.Rows.push_back(row_of(line.simplified(), true));
    }
    // Those not on the list, in the journal's order of names.
    std::sort(files.begin(), files.end(),
              [&](uint32_t a, uint32_t b) { return journal.Files[a].Student_Rank < journal.Files[b].Student_Rank; });
    // Students already taken from the list are skipped; the rest are added as unlisted, in
    // Student_Rank order.
    for (uint32_t f : files) {
        const QString key = Name_Key(journal.Files[f].Student);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        sheet.Rows.push_back(row_of(journal.Files[f].Student, false));
    }
    return sheet;
}

Sheet_State State_Of(const Journal &journal, const Sheet_Row &row)
{
    if (!row.Run)
        return Sheet_State::Absent;
    // A row with a run is Passed only when that run is Counted(), and Unfinished otherwise.
    return journal.Runs[*row.Run].Counted() ? Sheet_State::Passed : Sheet_State::Unfinished;
}

QString Sheet_Column_Title(Sheet_Column column)
{
    switch (column) {
    case Sheet_Column::No: return QStringLiteral("№");
    case Sheet_Column::Student: return QStringLiteral("Студент");
    case Sheet_Column::Answers: return QStringLiteral("Ответов");
    case Sheet_Column::Right: return QStringLiteral("Верных");
    case Sheet_Column::Time: return QStringLiteral("Время");
    case Sheet_Column::Mark: return QStringLiteral("Оценка");
    case Sheet_Column::Note: return QStringLiteral("Примечание");
    case Sheet_Column::Count: break;
    }
    return {};
}

QString Sheet_Cell_Text(const Journal &journal, const Group_Sheet &sheet, size_t row, Sheet_Column column)
{
    const Sheet_Row &r = sheet.Rows[row];
    const Sheet_State state = State_Of(journal, r);
    const Run *run = r.Run ? &journal.Runs[*r.Run] : nullptr;
    switch (column) {
    // Numbers follow the sheet's row order, starting at 1.
    case Sheet_Column::No: return QString::number(row + 1);
    case Sheet_Column::Student: return r.Student;
    case Sheet_Column::Answers: return run ? Cell_Text(journal, *run, Column::Answers) : QString();
    case Sheet_Column::Right: return run ? Cell_Text(journal, *run, Column::Right) : QString();
    // Time is the run's own text, while Answers and Right go through the journal's Cell_Text.
    case Sheet_Column::Time: return run ? run->Time : QString();
    case Sheet_Column::Mark:
        switch (state) {
        // run is set here, because Passed requires a run.
        case Sheet_State::Passed: return QString::number(run->Mark);
        case Sheet_State::Unfinished: return Unfinished_Text;
        case Sheet_State::Absent: return Absent_Text;
        }
        break;
    case Sheet_Column::Note: {
        QStringList notes;
        if (!r.Listed)
            notes << QStringLiteral("нет в списке");
        // Repeated non-voided tests are reported in the note with their count, e.g. 2 when two
        // later tests exist.
        if (r.Later_Tests)
            notes << QStringLiteral("повторных тестов не учтено: %1").arg(r.Later_Tests);
        return notes.join(QStringLiteral("; "));
    }
    case Sheet_Column::Count: break;
    }
    return {};
}

Sheet_Totals Count_Sheet(const Journal &journal, const Group_Sheet &sheet)
{
    Sheet_Totals t;
    for (const Sheet_Row &row : sheet.Rows)
        switch (State_Of(journal, row)) {
        case Sheet_State::Passed: {
            const uint8_t mark = journal.Runs[*row.Run].Mark;
            // Marks[0..3] hold marks 2 to 5; a counted run with a mark outside that range is
            // counted in none of them.
            if (mark >= 2 && mark <= 5)
                ++t.Marks[mark - 2];
            break;
        }
        case Sheet_State::Unfinished: ++t.Unfinished; break;
        case Sheet_State::Absent: ++t.Absent; break;
        }
    return t;
}

QString Totals_Text(const Sheet_Totals &t)
{
    QStringList parts;
    // Marks are listed from 5 down to 2, then the unfinished and absent counts, all joined by a
    // middle dot.
    for (int mark = 5; mark >= 2; --mark)
        parts << QStringLiteral("%1: %2").arg(Mark_Name(mark)).arg(t.Marks[size_t(mark - 2)]);
    parts << QStringLiteral("%1: %2").arg(Unfinished_Text).arg(t.Unfinished);
    parts << QStringLiteral("%1: %2").arg(Absent_Text).arg(t.Absent);
    return parts.join(QStringLiteral(" · "));
}

QByteArray Sheet_Csv(const Journal &journal, const Group_Sheet &sheet)
{
    // Row 0 is the header. The table is filled column by column, each column adding one field to
    // every row.
    std::vector<QStringList> rows(sheet.Rows.size() + 1);
    for (int c = 0; c < int(Sheet_Column::Count); ++c) {
        rows[0] << Sheet_Column_Title(Sheet_Column(c));
        for (size_t r = 0; r < sheet.Rows.size(); ++r)
            rows[r + 1] << Sheet_Cell_Text(journal, sheet, r, Sheet_Column(c));
    }
    return Rows_Csv(rows);
}

// ---- The page --------------------------------------------------------------------------

namespace {

// Lengths on the page in millimetres.
constexpr double Page_Margin = 15;
constexpr double Row_Height = 5.6;
constexpr double Head_Row_Height = 7.5;
constexpr double Line_Height = 5.2;
// clang-format off
constexpr double Column_Widths[] = {
    9,  // №
    68, // Студент
    17, // Ответов
    18, // Верных
    15, // Время
    27, // Оценка: «не выполнен» whole
    26, // Примечание
};
// clang-format on
static_assert(std::size(Column_Widths) == size_t(Sheet_Column::Count));

class Page_Painter {
public:
    Page_Painter(QPdfWriter &pdf, QPainter &painter) : Pdf(pdf), P(painter)
    {
        // Bottom is the page height in millimetres (points times 25.4/72) less the margin. Y and
        // every length stay in millimetres until drawing.
        Bottom = pdf.pageLayout().fullRectPoints().height() * 25.4 / 72 - Page_Margin;
    }

    // E.g. at the 300 dpi set for the sheet, 25.4 mm is 300 device units.
    double Px(double mm) const { return mm * Pdf.resolution() / 25.4; }
    QRectF Box(double x, double y, double w, double h) const { return {Px(x), Px(y), Px(w), Px(h)}; }

    void Font(double points, bool bold = false)
    {
        QFont f = P.font();
        f.setPointSizeF(points);
        f.setBold(bold);
        P.setFont(f);
    }

    // A line of text across the page at Y, then Y moves below it.
    void Line(const QString &text, int align = Qt::AlignLeft, double height = Line_Height)
    {
        const QRectF box = Box(Page_Margin, Y, Width(), height);
        P.drawText(box, align | Qt::AlignVCenter,
                   QFontMetricsF(P.font(), &Pdf).elidedText(text, Qt::ElideRight, box.width()));
        Y += height;
    }

    // A row of the table with a frame round every cell.
    void Row(const QStringList &cells, double height, bool head)
    {
        double x = Page_Margin;
        for (int c = 0; c < cells.size(); ++c) {
            // cells must not outnumber Column_Widths; the static_assert ties those widths to the
            // sheet's columns.
            const QRectF cell = Box(x, Y, Column_Widths[c], height);
            P.drawRect(cell);
            // One millimetre of padding on each side. Student and note cells are left-aligned;
            // headers and the other cells are centred.
            const QRectF inside = cell.adjusted(Px(1), 0, -Px(1), 0);
            const bool left =
                !head && (Sheet_Column(c) == Sheet_Column::Student || Sheet_Column(c) == Sheet_Column::Note);
            P.drawText(inside, (left ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                       QFontMetricsF(P.font(), &Pdf).elidedText(cells[c], Qt::ElideRight, inside.width()));
            x += Column_Widths[c];
        }
        Y += height;
    }

    // A new page when less than height is left on this one.
    bool Break_For(double height)
    {
        // A row that ends exactly at Bottom stays on this page.
        if (Y + height <= Bottom)
            return false;
        Pdf.newPage();
        Y = Page_Margin;
        return true;
    }

    // A4 is 210 mm wide, so the usable width is 180 mm, which is also the sum of Column_Widths.
    static double Width() { return 210 - 2 * Page_Margin; }
    double Y = Page_Margin;

private:
    QPdfWriter &Pdf;
    QPainter &P;
    double Bottom = 0;
};

} // namespace

zp::Result<void> Write_Sheet_Pdf(const Journal &journal, const Group_Sheet &sheet, const Sheet_Header &header,
                                 const QString &pdf_path)
{
    auto failed = [&](const QString &reason) {
        return zp::Result<void>::Failure(QStringLiteral("Не удалось записать файл %1: %2")
                                             .arg(zp::Elide_Middle(QDir::toNativeSeparators(pdf_path)), reason));
    };
    QSaveFile file(pdf_path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // With zero page margins, Page_Painter measures from the paper's edge and keeps its own 15
        // mm margin.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setTitle(
            QStringLiteral("Ведомость: %1, %2").arg(sheet.Group, sheet.Day.toString(QStringLiteral("dd.MM.yyyy"))));
        pdf.setCreator(QStringLiteral("Zarent_Journal"));
        QPainter painter(&pdf);
        // A zero-width pen is cosmetic, so cell frames are one device pixel thick at any
        // resolution.
        painter.setPen(QPen(Qt::black, 0));
        Page_Painter page(pdf, painter);

        page.Font(10);
        page.Line(header.Institution, Qt::AlignHCenter);
        page.Line(header.Department, Qt::AlignHCenter);
        page.Y += 3;
        page.Font(14, true);
        page.Line(QStringLiteral("ВЕДОМОСТЬ"), Qt::AlignHCenter, 7);
        page.Font(10);
        page.Line(QStringLiteral("результатов тестирования"), Qt::AlignHCenter);
        page.Y += 3;
        page.Line(QStringLiteral("Дисциплина: %1").arg(header.Discipline));
        page.Line(QStringLiteral("Раздел: %1").arg(header.Section));
        page.Line(QStringLiteral("Группа: %1").arg(sheet.Group));
        page.Line(QStringLiteral("Дата: %1").arg(sheet.Day.toString(QStringLiteral("dd.MM.yyyy"))));
        page.Line(QStringLiteral("Преподаватель: %1").arg(header.Lecturer));
        page.Y += 3;

        QStringList titles;
        for (int c = 0; c < int(Sheet_Column::Count); ++c)
            titles << Sheet_Column_Title(Sheet_Column(c));
        page.Font(9, true);
        page.Row(titles, Head_Row_Height, true);
        for (size_t r = 0; r < sheet.Rows.size(); ++r) {
            // After a page break, the column titles are drawn again at the top of the new page.
            if (page.Break_For(Row_Height)) {
                page.Font(9, true);
                page.Row(titles, Head_Row_Height, true);
            }
            QStringList cells;
            for (int c = 0; c < int(Sheet_Column::Count); ++c)
                cells << Sheet_Cell_Text(journal, sheet, r, Sheet_Column(c));
            page.Font(9);
            page.Row(cells, Row_Height, false);
        }

        // The totals and the signature stay together.
        page.Break_For(4 * Line_Height + 12);
        page.Y += 4;
        page.Font(10);
        // The totals are counted from the same rows that were printed, through Count_Sheet.
        page.Line(QStringLiteral("Итого: %1").arg(Totals_Text(Count_Sheet(journal, sheet))));
        page.Y += 8;
        page.Line(QStringLiteral("Преподаватель  ______________________  %1").arg(header.Lecturer));
        page.Y += 2;
        // This date is the day of printing, not the sheet's day.
        page.Line(QStringLiteral("Дата  %1").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        // end() reports whether painting succeeded; on failure commit is skipped, so the target is
        // left untouched.
        if (!painter.end())
            return failed(QStringLiteral("PDF не построен"));
    }
    // The file replaces any earlier one only after the whole PDF has been written.
    if (!file.commit())
        return failed(file.errorString());
    return zp::Result<void>::Success();
}

} // namespace jr
