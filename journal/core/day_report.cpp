/*
 * Builds the printable report of one group's test day as HTML and prints it to an A4 PDF. Day_Runs
 * narrows the journal to the group through Select_Runs and then to runs whose date text equals the
 * one given. Day_Report_Html formats those runs with the same Cell_Text, summary and item analysis
 * the window uses. Write_Day_Report lays that HTML out with QTextDocument and publishes the file
 * through QSaveFile.
 */
#include "day_report.h"

#include "items.h"
#include "journal_view.h"

#include <QSaveFile>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace jr {
namespace {

// The questions the report names as the hardest.
constexpr size_t Report_Hardest = 5;

} // namespace

// Dates are matched as text, so date_text must be written exactly as Run::Date_Text is; matching
// the group is left to Select_Runs.
std::vector<uint32_t> Day_Runs(const Journal &journal, const QString &group, const QString &date_text)
{
    Filter filter;
    filter.Group = group;
    std::vector<uint32_t> runs;
    for (uint32_t i : Select_Runs(journal, filter))
        if (journal.Runs[i].Date_Text == date_text)
            runs.push_back(i);
    return runs;
}

QString Day_Report_Html(const Journal &journal, const QString &group, const QString &date_text)
{
    const std::vector<uint32_t> runs = Day_Runs(journal, group, date_text);
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><style>"
                                  "body{font-family:sans-serif;font-size:10pt} h1{font-size:15pt} h2{font-size:12pt}"
                                  "table{border-collapse:collapse} th,td{border:1px solid #888;padding:3px 6px}"
                                  "th{background:#e8e8e8}</style></head><body>");
    // Group and date are HTML-escaped, as every cell below is, so a name containing < or & prints
    // as typed.
    html += QStringLiteral("<h1>Журнал результатов: %1, %2</h1>").arg(group.toHtmlEscaped(), date_text.toHtmlEscaped());
    html += QStringLiteral("<p>Круговые диаграммы фаз газораспределения дизелей — тестирование.</p>");

    html += QStringLiteral("<table width=\"100%\"><tr><th>№</th>");
    const Column columns[] = {Column::Student, Column::Answers, Column::Right,
                              Column::Mark,    Column::Time,    Column::Status};
    for (Column c : columns)
        html += QStringLiteral("<th%1>%2</th>")
                    .arg(c == Column::Student ? QStringLiteral(" width=\"34%\"") : QString(), Column_Title(c));
    html += QStringLiteral("</tr>");
    // n numbers the rows from 1 in the order of runs, voided ones included.
    int n = 0;
    for (uint32_t i : runs) {
        html += QStringLiteral("<tr><td>%1</td>").arg(++n);
        // A voided run is struck through, as in the window.
        const bool voided = journal.Runs[i].Voided;
        for (Column c : columns)
            html += (voided ? QStringLiteral("<td><s>%1</s></td>") : QStringLiteral("<td>%1</td>"))
                        .arg(Cell_Text(journal, journal.Runs[i], c).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");

    // The marks are summarized over the same runs the table shows.
    html += QStringLiteral("<h2>Оценки</h2><p>%1</p>").arg(Summary_Text(Summarize(journal, runs)).toHtmlEscaped());

    html += QStringLiteral("<h2>Самые трудные вопросы</h2><p>Из вопросов, на которые ответили не меньше %1 раз "
                           "в завершённых тестах.</p><table width=\"100%\"><tr>")
                .arg(Min_Item_Answers);
    const Item_Column item_columns[] = {Item_Column::Que, Item_Column::Asked, Item_Column::Facility,
                                        Item_Column::Discrimination, Item_Column::Text};
    for (Item_Column c : item_columns)
        html += QStringLiteral("<th%1>%2</th>")
                    .arg(c == Item_Column::Text ? QStringLiteral(" width=\"65%\"") : QString(), Item_Column_Title(c));
    html += QStringLiteral("</tr>");
    // Hardest picks from the item analysis of the day's runs, and Report_Hardest is the count it
    // is asked for.
    for (const Item_Stat &item : Hardest(Item_Analysis(journal, runs), Report_Hardest)) {
        html += QStringLiteral("<tr>");
        for (Item_Column c : item_columns)
            html += QStringLiteral("<td>%1</td>").arg(Item_Cell_Text(item, c).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

bool Write_Day_Report(const Journal &journal, const QString &group, const QString &date_text, const QString &pdf_path,
                      QString *error)
{
    // Written whole or not at all: an earlier report of the name is never left half replaced.
    QSaveFile file(pdf_path);
    // error receives the reason on failure, so it must not be null.
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    {
        // The block ends the QPdfWriter before commit, so the PDF is complete when QSaveFile puts
        // it in place.
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // The document lays out in screen pixels; at the same resolution it fills the page.
        pdf.setResolution(96);
        pdf.setTitle(QStringLiteral("Журнал результатов: %1, %2").arg(group, date_text));
        pdf.setCreator(QStringLiteral("Zarent_Journal"));
        QTextDocument doc;
        doc.setHtml(Day_Report_Html(journal, group, date_text));
        // The document's page is the printable area in pixels, that is A4 less 15 mm on each side
        // at 96 dpi, so its pagination matches the PDF's pages.
        doc.setPageSize(pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
        doc.print(&pdf);
    }
    // The target is replaced only at commit; if the commit fails, an earlier file of that name
    // stays as it was.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace jr
