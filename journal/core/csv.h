// CSV for spreadsheets set to Russian: UTF-8 with a byte-order mark, ";" between fields,
// decimal commas, CRLF line ends; a field holding ";", a quote or a line end is quoted, and
// one a spreadsheet would take for a formula is written as text.
#pragma once

#include "items.h"
#include "journal_data.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace jr {

// The journal's columns for the given runs, in their order.
QByteArray Journal_Csv(const Journal &journal, const std::vector<uint32_t> &runs);

// The item analysis' columns.
QByteArray Items_Csv(const std::vector<Item_Stat> &items);

// Any table, one list of fields a line (the group sheet's).
QByteArray Rows_Csv(const std::vector<QStringList> &rows);

} // namespace jr
