// Where a student's protocol lies: "Report/<safe name>.pkd", and back from a file name to
// the student's name.
#pragma once

#include <QString>

namespace vt {

// "Report/<safe name>.pkd" with the platform's separators.
QString Protocol_Path(const QString &name);
// The name as a file name that never leaves "Report" and that no other name shares, not even
// on a share that ignores letter case: the rule is in file_name.h, which this calls.
QString Safe_File_Name(const QString &name);
// The name a protocol's file name (without ".pkd") stands for: Safe_File_Name undone, and
// "…" where a long name was cut for its digest.
QString Name_Of_File(const QString &file_name);

} // namespace vt
