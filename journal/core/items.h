// Item analysis of the questions over a set of test runs.
#pragma once

#include "journal_data.h"

#include <optional>
#include <vector>

namespace jr {

// A question answered fewer times than this tells little: it is shown greyed and never
// named among the hardest.
inline constexpr uint32_t Min_Item_Answers = 10;

struct Item_Stat {
    unsigned Que = 0;
    uint32_t Asked = 0; // answers to it
    uint32_t Right = 0; // of them right by the answer key
    double Facility = 0; // Right / Asked
    // The point-biserial correlation between the score on the item (the share of its
    // answers in a run that were right) and the rest score (the run's right answers without
    // those to the item), over the runs that were asked it; none when either does not vary.
    std::optional<double> Discrimination;

    bool Few() const { return Asked < Min_Item_Answers; }
    // Stronger students do worse on it than weaker ones: the question or its key is suspect.
    bool Negative() const { return Discrimination && *Discrimination < 0; }
};

// Every question answered in the counted tests among `runs` (indices into journal.Runs;
// other runs, unfinished and voided tests are left out), hardest first: lowest facility,
// then most asked, then by number. Nothing in it depends on the order of `runs`.
std::vector<Item_Stat> Item_Analysis(const Journal &journal, const std::vector<uint32_t> &runs);

// The counted tests among runs.
uint32_t Counted_Tests(const Journal &journal, const std::vector<uint32_t> &runs);

// At most count of the hardest questions among items (in their order) that were answered
// often enough to judge.
std::vector<Item_Stat> Hardest(const std::vector<Item_Stat> &items, size_t count);

// The two sentences of a question, joined.
QString Question_Text(unsigned que);

// Two decimals with a comma ("0,67"); "—" for none.
QString Index_Text(std::optional<double> value);

// The columns of the item analysis: in the window, its CSV and the day report.
enum class Item_Column { Que, Asked, Facility, Discrimination, Note, Text, Count };

QString Item_Column_Title(Item_Column column);

QString Item_Cell_Text(const Item_Stat &stat, Item_Column column);

} // namespace jr
