// Where a student's protocol lies: "Report/<safe name>.pkd", and back from a file name to
// the student's name.
#pragma once

#include <QString>

namespace vt {

// "Report/<safe name>.pkd" with the platform's separators.
QString Protocol_Path(const QString &name);
// The name as a file name that never leaves "Report" and that no other name shares. A
// name that is safe already is kept as it is. Otherwise / \ : * ? " < > |, control
// characters (NUL among them), the first letter of a Windows device name (CON, NUL, COM1,
// ...) and a '%' that would read as an escape become %XX,
// the character's code in hex; so "a/b" is "a%2Fb" and "a_b" stays. A name whose file
// name would pass the file systems' 255-byte limit keeps its start and gets a digest of
// the whole name after "%7E", an escape that no other name's file name holds.
QString Safe_File_Name(const QString &name);
// The name a protocol's file name (without ".pkd") stands for: Safe_File_Name undone, and
// "…" where a long name was cut for its digest.
QString Name_Of_File(const QString &file_name);

} // namespace vt
