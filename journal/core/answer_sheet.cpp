/*
 * Writes one run's answer sheet as an A4 PDF through a QSaveFile, so the target is replaced only
 * on commit. The head (the student, then group, date, regime, counts, mark and time) is drawn
 * first. The page height left below the head is split into Answers_Per_Sheet_Page equal blocks.
 * Each answer fills one block with its question line, a coloured verdict, and its Answer_Picture
 * scaled into what remains. Answer_Sheet_Name gives a file name for the same run.
 */
#include "answer_sheet.h"

#include "answer_picture.h"
#include "items.h"
#include "judge.h"

#include "zplatform.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace jr {
namespace {

// The page is laid out in points (1/72 inch) on the printable area.
constexpr int Resolution = 72;
constexpr int Answer_Gap = 14;

// At Resolution 72 one pixel is one point, so the pixel size set here is the size in points.
QFont Sheet_Font(int points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(points);
    font.setBold(bold);
    return font;
}

// Draws text wrapped to the width from top, and answers the height it took.
int Draw_Text(QPainter &p, int top, int width, const QString &text, const QFont &font)
{
    // Measures the text inside a box 10000 high, so only the width bounds the wrap. It then draws
    // into a box exactly as tall as the measured text.
    p.setFont(font);
    const QRect box = p.fontMetrics().boundingRect(QRect(0, top, width, 10000), Qt::TextWordWrap, text);
    p.drawText(QRect(0, top, width, box.height()), Qt::TextWordWrap, text);
    return box.height();
}

// Only a wrong answer lists Why_Wrong's reasons, joined with semicolons; both forms end with the
// scheme and the crank position.
QString Verdict_Text(const Answer &a)
{
    const QStringList why = Why_Wrong(a);
    return a.Right ? QStringLiteral("Ответ верный. Схема %1, положение кривошипа %2.").arg(a.Sch).arg(a.Crank)
                   : QStringLiteral("Ответ неверный: %1. Схема %2, положение кривошипа %3.")
                         .arg(why.join(QStringLiteral("; ")))
                         .arg(a.Sch)
                         .arg(a.Crank);
}

} // namespace

QString Answer_Sheet_Name(const Journal &journal, uint32_t run)
{
    const Run &r = journal.Runs[run];
    QString name = QStringLiteral("Лист ответов %1 %2 %3.pdf").arg(journal.Files[r.File].Student, r.Date_Text, r.Regim);
    // Slashes in the student's name would otherwise become path separators. simplified then trims
    // the ends and collapses runs of whitespace.
    name.replace(u'/', u'-');
    name.replace(u'\\', u'-');
    return name.simplified();
}

zp::Result<int> Write_Answer_Sheet(const Journal &journal, uint32_t run, const QString &pdf_path)
{
    const Run &r = journal.Runs[run];
    const Student_File &file = journal.Files[r.File];
    const auto failed = [&](const QString &reason) {
        return zp::Result<int>::Failure(QStringLiteral("Не удалось записать файл %1: %2")
                                            .arg(zp::Elide_Middle(QDir::toNativeSeparators(pdf_path)), reason));
    };
    // Written whole or not at all: an earlier sheet of the name is never left half replaced.
    QSaveFile out(pdf_path);
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());
    int pages = 1;
    {
        QPdfWriter pdf(&out);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
        pdf.setResolution(Resolution);
        pdf.setTitle(QStringLiteral("Лист ответов: %1, %2").arg(file.Student, r.Date_Text));
        pdf.setCreator(QStringLiteral("Zarent_Journal"));
        // The printable area in points; its width and height bound the text and the answer blocks.
        const QRect page = pdf.pageLayout().paintRectPixels(Resolution);
        const int width = page.width();
        QPainter p(&pdf);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);

        int y = Draw_Text(p, 0, width, QStringLiteral("Лист ответов: %1").arg(file.Student), Sheet_Font(16, true));
        y += Draw_Text(p, y + 4, width,
                       QStringLiteral("Группа %1 · %2 · %3 · ответов: %4 · верных: %5 · оценка: %6 · время %7")
                           .arg(r.Group, r.Date_Text, r.Regim)
                           .arg(r.Answers())
                           .arg(r.Rejudged)
                           .arg(r.Mark)
                           .arg(r.Time),
                       Sheet_Font(10))
            + 4 + Answer_Gap;
        // The head is still written for a run without answers, and the loop below then draws
        // nothing.
        if (r.Answers() == 0)
            Draw_Text(p, y, width, QStringLiteral("В прогоне нет ответов."), Sheet_Font(11));
        // The answers share what the head leaves of the first page and whole later pages
        // alike, so that each page holds the same number of them.
        const int block = (page.height() - y) / Answers_Per_Sheet_Page;
        for (uint32_t i = 0; i < r.Answers(); ++i) {
            if (i > 0 && i % Answers_Per_Sheet_Page == 0) {
                pdf.newPage();
                ++pages;
            }
            // Later pages reuse the first page's offsets and leave the head's space empty. With a
            // page 770 high and a head ending at 70, each block is 350, so answers 0 and 1 start
            // at 70 and 420, and so do answers 2 and 3.
            const int top = y + int(i % Answers_Per_Sheet_Page) * block;
            const Answer &a = file.Answers[r.Begin + i];
            int h = Draw_Text(p, top, width,
                              QStringLiteral("Ответ %1. Вопрос %2: %3").arg(i + 1).arg(a.Que).arg(Question_Text(a.Que)),
                              Sheet_Font(10, true));
            p.setPen(a.Right ? QColor(0x1b, 0x5e, 0x20) : QColor(0xb3, 0x26, 0x1e));
            h += Draw_Text(p, top + h + 2, width, Verdict_Text(a), Sheet_Font(10)) + 6;
            p.setPen(Qt::black);
            const QImage picture = Answer_Picture(a);
            const QSize room(width, block - h - Answer_Gap);
            // Shrinks the picture to fit the block's remaining room while keeping its shape, but
            // never enlarges it beyond its own size; it is then centred horizontally.
            const QSize fit = picture.size().scaled(room, Qt::KeepAspectRatio).boundedTo(picture.size());
            p.drawImage(QRect(QPoint((width - fit.width()) / 2, top + h), fit), picture);
        }
    }
    if (!out.commit())
        return failed(out.errorString());
    // pages counts the first page plus one for each newPage call.
    return pages;
}

} // namespace jr
