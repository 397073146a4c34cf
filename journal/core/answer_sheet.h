// The printable answer sheet of one run, handed to the student: a head with who, when and
// the mark, then every answer with its question, the verdict and the reasons, and the
// picture the run view shows, a few answers a page.
#pragma once

#include "journal_data.h"

#include "zp_result.h"

#include <QString>

namespace jr {

// Answers on one A4 page: the pictures stay large enough to read the marker places.
inline constexpr int Answers_Per_Sheet_Page = 2;

// A file name for the sheet: the student, the date and the regime, without path separators.
QString Answer_Sheet_Name(const Journal &journal, uint32_t run);

// Writes the sheet as an A4 PDF at pdf_path, whole or not at all; the number of pages, or
// the reason it could not be written.
zp::Result<int> Write_Answer_Sheet(const Journal &journal, uint32_t run, const QString &pdf_path);

} // namespace jr
