// A student's name as the file name of the protocol, without Qt: the writer derives the file
// from the name, and the module's and the journal's Qt code call the same functions.
//
// The rule, on the name's characters:
// - / \ : * ? " < > |, control characters (NUL among them), the first letter of a Windows
//   device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9, before the first dot,
//   trailing blanks dropped, in any case), and a '%' followed by two hex digits become %XX,
//   the character's code in uppercase hex: "a/b" is "a%2Fb", "a_b" stays. A dot or blank at
//   the end stays (".pkd" follows).
// - A name not in its usual letter case gets "%5E" and a case mask at its end. The usual case
//   is that of "Иванов Иван Иванович" and "Петров П.П.": the first letter of each word upper,
//   the others lower, a word being a run of letters with case in code page 1251 (Latin and
//   Cyrillic, what a group list can hold; other characters have no case here). The mask has a
//   bit for each such letter in order, 1 for upper case, four to an uppercase hex digit, the
//   first letter in the top bit, the last digit filled up with zeros. So names differing only
//   in letter case never share a file, even on a share that ignores case ("ИВАНОВ" is
//   "ИВАНОВ%5EFC", "иванов" is "иванов%5E00", "Иванов" stays), while usual names keep the
//   files they always had.
// - A file name that would pass the file systems' 255-byte limit (".pkd" included) keeps its
//   start, without a half escape and without the case mask, and gets "%7E" and the first 32
//   hex digits of the SHA-256 of the whole name (its UTF-8); the digest tells names apart in
//   case too.
// '^' and '~' are never escaped, so "%5E" and "%7E" appear in no file name but as these marks.
#pragma once

#include <string>
#include <string_view>

namespace vt {

// The file name (without ".pkd") of the name, both UTF-8. Bytes that are not well-formed
// UTF-8 count as U+FFFD each, as Qt reads them; the writer refuses such names before.
std::string Safe_File_Name_Utf8(std::string_view name);

// The name a file name (without ".pkd") stands for: the escapes undone, the case mask
// dropped, and "…" where a long name was cut for its digest.
std::string Name_Of_File_Utf8(std::string_view file_name);

} // namespace vt
