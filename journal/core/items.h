// Item analysis of the questions over a set of test runs.
#pragma once

#include "journal_data.h"

#include <optional>
#include <vector>

namespace jr {

struct Item_Stat {
    unsigned Que = 0;
    uint32_t Asked = 0; // answers to it
    uint32_t Right = 0; // of them right by the answer key
    double Facility = 0; // Right / Asked
    // Mean score on the item of the top third of the runs (by right answers) minus that of
    // the bottom third, each over the runs of its third that were asked the item; none
    // when fewer than three runs or when a third holds no run that was asked it.
    std::optional<double> Discrimination;
};

// Every question asked at least once in the test runs among `runs` (indices into
// journal.Runs; other modes are left out), hardest first: lowest facility, then most
// asked, then by number. A question asked twice in one run scores the mean of the two.
std::vector<Item_Stat> Item_Analysis(const Journal &journal, const std::vector<uint32_t> &runs);

// The two sentences of a question, joined.
QString Question_Text(unsigned que);

// Two decimals with a comma ("0,67"); "—" for none.
QString Index_Text(std::optional<double> value);

// The columns of the item analysis: in the window, its CSV and the day report.
enum class Item_Column { Que, Asked, Facility, Discrimination, Text, Count };

QString Item_Column_Title(Item_Column column);

QString Item_Cell_Text(const Item_Stat &stat, Item_Column column);

} // namespace jr
