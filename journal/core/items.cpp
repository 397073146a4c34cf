#include "items.h"

#include "question_bank.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace jr {

std::vector<Item_Stat> Item_Analysis(const Journal &journal, const std::vector<uint32_t> &runs)
{
    std::vector<uint32_t> tests;
    for (uint32_t i : runs)
        if (journal.Runs[i].Kind == Mode::Testing)
            tests.push_back(i);

    std::array<Item_Stat, vt::Bank_Size + 1> stats{};
    for (uint32_t i : tests) {
        const Run &run = journal.Runs[i];
        const auto &answers = journal.Files[run.File].Answers;
        for (uint32_t a = run.Begin; a < run.End; ++a) {
            Item_Stat &s = stats[answers[a].Que];
            ++s.Asked;
            s.Right += answers[a].Right;
        }
    }

    // Thirds of the runs by right answers; the order inside equal counts is the journal's.
    std::stable_sort(tests.begin(), tests.end(),
                     [&](uint32_t a, uint32_t b) { return journal.Runs[a].Rejudged > journal.Runs[b].Rejudged; });
    const size_t third = tests.size() / 3;
    // Per question: sum of per-run scores and runs asked, in the top and bottom thirds.
    struct Group_Sum {
        double Score = 0;
        uint32_t Runs = 0;
    };
    std::array<std::array<Group_Sum, 2>, vt::Bank_Size + 1> groups{};
    auto add = [&](uint32_t run_index, int group) {
        const Run &run = journal.Runs[run_index];
        const auto &answers = journal.Files[run.File].Answers;
        std::array<std::pair<uint32_t, uint32_t>, vt::Bank_Size + 1> seen{}; // right, asked
        for (uint32_t a = run.Begin; a < run.End; ++a) {
            seen[answers[a].Que].first += answers[a].Right;
            ++seen[answers[a].Que].second;
        }
        for (unsigned q = 1; q <= vt::Bank_Size; ++q)
            if (seen[q].second) {
                groups[q][group].Score += double(seen[q].first) / seen[q].second;
                ++groups[q][group].Runs;
            }
    };
    for (size_t i = 0; i < third; ++i) {
        add(tests[i], 0);
        add(tests[tests.size() - 1 - i], 1);
    }

    std::vector<Item_Stat> result;
    for (unsigned q = 1; q <= vt::Bank_Size; ++q) {
        Item_Stat s = stats[q];
        if (!s.Asked)
            continue;
        s.Que = q;
        s.Facility = double(s.Right) / s.Asked;
        const auto &[top, bottom] = groups[q];
        if (top.Runs && bottom.Runs)
            s.Discrimination = top.Score / top.Runs - bottom.Score / bottom.Runs;
        result.push_back(s);
    }
    std::sort(result.begin(), result.end(), [](const Item_Stat &a, const Item_Stat &b) {
        if (a.Facility != b.Facility)
            return a.Facility < b.Facility;
        if (a.Asked != b.Asked)
            return a.Asked > b.Asked;
        return a.Que < b.Que;
    });
    return result;
}

QString Question_Text(unsigned que)
{
    const vt::Bank_Entry *q = vt::Bank(que);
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
    case Item_Column::Text: return QStringLiteral("Текст вопроса");
    case Item_Column::Count: break;
    }
    return {};
}

QString Item_Cell_Text(const Item_Stat &stat, Item_Column column)
{
    switch (column) {
    case Item_Column::Que: return QString::number(stat.Que);
    case Item_Column::Asked: return QString::number(stat.Asked);
    case Item_Column::Facility: return Index_Text(stat.Facility);
    case Item_Column::Discrimination: return Index_Text(stat.Discrimination);
    case Item_Column::Text: return Question_Text(stat.Que);
    case Item_Column::Count: break;
    }
    return {};
}

} // namespace jr
