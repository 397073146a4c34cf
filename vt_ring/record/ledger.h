// The ledger: one line for every record the writer appends and for every test a lecturer
// voids, each chained to the line before it by a hash, so that a record changed, removed or
// added by anyone but the writer, and a ledger line changed or removed, is seen.
//
// The file is "Report/zarent.ledger", UTF-8 text, a line a '\n'-ended entry of nine fields
// joined by one tab:
//
//   kind  time  login  host  file  record  detail  prev  chain
//
//   kind    "A": a record appended; "V": a test voided
//   time    when, in UTC: "2026-12-17T13:05:02Z"
//   login   the account of the real user id (its number when it has no name)
//   host    the computer's name
//   file    the protocol's file name in "Report", ".pkd" included
//   record  A: the record's place in the file, from 0; V: the place of the first record
//           (No = 1) of the voided run
//   detail  A: SHA-256 of the record's 256 bytes, 64 lowercase hex digits; V: the reason
//   prev    the chain field of the line before, 64 zeros on the first line
//   chain   SHA-256, in lowercase hex, of the line's bytes up to and without the tab before
//           it (prev included)
//
// login, host, file and the reason are escaped: '%', tab, and every byte below 0x20 or equal
// to 0x7F become %XX (two uppercase hex digits), so no field holds a tab or a line end.
// A line is at most Max_Line_Bytes long, '\n' included; a reader takes nothing longer.
#pragma once

#include "zp_sha256.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vt::ledger {

inline constexpr std::string_view File_Name = "zarent.ledger";
inline constexpr size_t Max_Line_Bytes = 4096;
inline constexpr size_t Hash_Hex_Size = 64;
// The prev field of the first line.
inline constexpr std::string_view First_Prev = "0000000000000000000000000000000000000000000000000000000000000000";

enum class Kind { Append, Void };

struct Entry {
    Kind What = Kind::Append;
    std::string Time; // as written: "2026-12-17T13:05:02Z"
    std::string Login; // unescaped
    std::string Host; // unescaped
    std::string File; // unescaped
    uint64_t Record = 0;
    std::string Detail; // A: the record's hash in hex; V: the reason, unescaped
    std::string Prev; // 64 hex digits
    std::string Chain; // 64 hex digits
};

// One line's fields as they stand in it, login, host, file and detail still escaped, each a
// view into the line: what a reader of a whole ledger takes, with nothing copied.
struct Line_Fields {
    Kind What = Kind::Append;
    std::string_view Time, Login, Host, File;
    uint64_t Record = 0;
    std::string_view Detail, Prev, Chain;
};

// The line of entry without its '\n', with Chain computed from the other fields (entry's own
// Chain is not read). Prev must be the chain of the line before (First_Prev for the first).
std::string Format_Line(const Entry &entry);

// One line without its '\n'. nullopt with why set (Russian, UTF-8) when the line is not of
// the form above, is too long, or its chain field is not the hash of the rest.
std::optional<Entry> Parse_Line(std::string_view line, std::string *why = nullptr);
// The same check, the fields left in place.
std::optional<Line_Fields> Split_Line(std::string_view line, std::string *why = nullptr);

// An escaped field of a line Split_Line took, unescaped: the field itself when it holds no
// escape, else the text written into buffer.
std::string_view Unescaped(std::string_view field, std::string &buffer);

// SHA-256 of the 256 bytes of a record, in lowercase hex.
std::string Record_Hash(const void *record);
zp::Sha256_Hex_Array Record_Hash_Digits(const void *record);

} // namespace vt::ledger
