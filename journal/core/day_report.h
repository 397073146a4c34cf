// The printable report of one group's test day: a header with the group and the date,
// the table of the day's tests, the mark counts and the five hardest questions.
#pragma once

#include "journal_data.h"

#include <QString>

namespace jr {

// The test runs of group on the day whose date text is date_text, in the default order.
std::vector<uint32_t> Day_Runs(const Journal &journal, const QString &group, const QString &date_text);

QString Day_Report_Html(const Journal &journal, const QString &group, const QString &date_text);

// Writes the report as an A4 PDF; false with a reason in *error when the file cannot be written.
bool Write_Day_Report(const Journal &journal, const QString &group, const QString &date_text, const QString &pdf_path,
                      QString *error);

} // namespace jr
