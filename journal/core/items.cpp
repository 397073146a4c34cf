/*
 * Computes how easy each question was and how well it separates stronger from weaker students over
 * a set of test runs, then turns the figures into table texts. Item_Analysis tallies answers per
 * question across runs and collects one (item score, rest score) pair per run for Correlation. It
 * then sorts the questions hardest first. Hardest takes the leading judgeable entries from that
 * order, and the text functions format the figures for the window, CSV and report.
 */
#include "items.h"

#include "question_bank.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace jr {

namespace {

// Pearson's correlation of the pairs; none when either side does not vary. The pairs are
// summed in sorted order, so that the result is the same to the last bit however the runs
// came.
std::optional<double> Correlation(std::vector<std::pair<double, uint32_t>> &pairs)
{
    // Fewer than two runs cannot vary, so there is no correlation.
    if (pairs.size() < 2)
        return std::nullopt;
    std::sort(pairs.begin(), pairs.end());
    const double n = double(pairs.size());
    double sum_x = 0, sum_y = 0;
    for (const auto &[x, y] : pairs) {
        sum_x += x;
        sum_y += y;
    }
    const double mean_x = sum_x / n, mean_y = sum_y / n;
    double xx = 0, yy = 0, xy = 0;
    for (const auto &[x, y] : pairs) {
        const double dx = x - mean_x, dy = double(y) - mean_y;
        xx += dx * dx;
        yy += dy * dy;
        xy += dx * dy;
    }
    // When every run scored the item the same (for example all right), xx is zero and the division
    // below would be by zero, so none is returned instead.
    if (xx <= 0 || yy <= 0)
        return std::nullopt;
    const double r = xy / std::sqrt(xx * yy);
    // An exact zero comes out of the sums as a rounding leftover of either sign, which would
    // read "-0,00" and be flagged negative.
    return std::abs(r) < 1e-9 ? 0.0 : r;
}

} // namespace

std::vector<Item_Stat> Item_Analysis(const Journal &journal, const std::vector<uint32_t> &runs)
{
    // Both arrays are indexed by question number; slot 0 stays unused because question numbers run
    // from 1 to Bank_Size.
    std::array<Item_Stat, vt::Bank_Size + 1> stats{};
    // Per question: (item score, rest score) of each run that was asked it.
    std::array<std::vector<std::pair<double, uint32_t>>, vt::Bank_Size + 1> pairs;
    for (uint32_t i : runs) {
        const Run &run = journal.Runs[i];
        // Runs that Counted() rejects add nothing, neither to the tallies nor to the pairs.
        if (!run.Counted())
            continue;
        const auto &answers = journal.Files[run.File].Answers;
        // Reset for each run, so a question's counts here are this run's alone.
        std::array<std::pair<uint32_t, uint32_t>, vt::Bank_Size + 1> seen{}; // right, asked
        for (uint32_t a = run.Begin; a < run.End; ++a) {
            seen[answers[a].Que].first += answers[a].Right;
            ++seen[answers[a].Que].second;
        }
        // Rejudged is the run's right answers by the key, so Rejudged - right is the rest score: a
        // run with 7 right answers, 1 of them to this question asked once, gives the pair (1.0,
        // 6).
        for (unsigned q = 1; q <= vt::Bank_Size; ++q) {
            const auto [right, asked] = seen[q];
            if (!asked)
                continue;
            stats[q].Asked += asked;
            stats[q].Right += right;
            // A question asked twice in one run scores the share of the two that was right.
            pairs[q].emplace_back(double(right) / asked, run.Rejudged - right);
        }
    }

    std::vector<Item_Stat> result;
    for (unsigned q = 1; q <= vt::Bank_Size; ++q) {
        Item_Stat s = stats[q];
        if (!s.Asked)
            continue;
        s.Que = q;
        // Example: answered 8 times, 6 right, facility 0.75; Asked is nonzero here, so there is no
        // division by zero.
        s.Facility = double(s.Right) / s.Asked;
        s.Discrimination = Correlation(pairs[q]);
        result.push_back(s);
    }
    // Que is unique per entry, so the comparator is a total order and the result does not depend
    // on the order of the input.
    std::sort(result.begin(), result.end(), [](const Item_Stat &a, const Item_Stat &b) {
        if (a.Facility != b.Facility)
            return a.Facility < b.Facility;
        if (a.Asked != b.Asked)
            return a.Asked > b.Asked;
        return a.Que < b.Que;
    });
    return result;
}

uint32_t Counted_Tests(const Journal &journal, const std::vector<uint32_t> &runs)
{
    return uint32_t(std::count_if(runs.begin(), runs.end(), [&](uint32_t i) { return journal.Runs[i].Counted(); }));
}

std::vector<Item_Stat> Hardest(const std::vector<Item_Stat> &items, size_t count)
{
    std::vector<Item_Stat> hardest;
    for (const Item_Stat &s : items) {
        // Checked before adding, so a count of 0 gives an empty list; questions with too few
        // answers are passed over rather than counted, so later ones can still fill the list.
        if (hardest.size() == count)
            break;
        if (!s.Few())
            hardest.push_back(s);
    }
    return hardest;
}

QString Question_Text(unsigned que)
{
    const vt::Bank_Entry *q = vt::Bank(que);
    // Bank gives no entry for an unknown number, and the text is then empty.
    return q ? QString::fromUtf8(q->Text1) + u' ' + QString::fromUtf8(q->Text2) : QString();
}

QString Index_Text(std::optional<double> value)
{
    return value ? QLocale(QLocale::Russian, QLocale::Russia).toString(*value, 'f', 2) : QStringLiteral("—");
}

QString Item_Column_Title(Item_Column column)
{
    switch (column) {
    case Item_Column::Que: return QStringLiteral("Вопрос");
    case Item_Column::Asked: return QStringLiteral("Задан раз");
    case Item_Column::Facility: return QStringLiteral("Доля верных");
    case Item_Column::Discrimination: return QStringLiteral("Различение");
    case Item_Column::Note: return QStringLiteral("Примечание");
    case Item_Column::Text: return QStringLiteral("Текст вопроса");
    case Item_Column::Count: break;
    }
    // Count is not a real column; it and any other value get an empty title.
    return {};
}

QString Item_Cell_Text(const Item_Stat &stat, Item_Column column)
{
    switch (column) {
    case Item_Column::Que: return QString::number(stat.Que);
    case Item_Column::Asked: return QString::number(stat.Asked);
    case Item_Column::Facility: return Index_Text(stat.Facility);
    case Item_Column::Discrimination: return Index_Text(stat.Discrimination);
    case Item_Column::Note: {
        QStringList notes;
        if (stat.Few())
            notes << QStringLiteral("мало ответов (меньше %1)").arg(Min_Item_Answers);
        if (stat.Negative())
            notes << QStringLiteral("отрицательное различение: проверьте вопрос и ключ");
        return notes.join(QStringLiteral("; "));
    }
    case Item_Column::Text: return Question_Text(stat.Que);
    case Item_Column::Count: break;
    }
    return {};
}

} // namespace jr
