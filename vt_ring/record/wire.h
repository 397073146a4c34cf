// What the module and the journal say to the writer program, and what it answers: the
// writer is started once for a run ("Zarent_Writer", from the caller's own folder), reads
// requests from its standard input and answers each on its standard output, in order, until
// its input ends. Nothing in a request is a path: the writer finds the data folder in its
// configuration and derives every file itself.
//
// Numbers are little-endian. A text is a u16 byte count and that many bytes of UTF-8; a
// request whose text passes the op's bound, or that ends early, is refused and the writer
// stops reading (the stream can no longer be trusted).
//
// Requests: a u8 op and its fields.
//   'H' hello            -                         -> today's date "dd.MM.yy" (8 bytes, the
//                                                      writer's clock and the system's zone),
//                                                      text login, text host
//   'A' append           text name, 256 first,     -> -
//                        256 record                   (first becomes record 0 of a new file)
//   'R' retest check     text name, text group     -> u8 1 when a test of today by that name
//                                                      and group stands and is not voided
//   'T' review tail      text name, u32 max        -> u8 has_first, [256 first],
//                                                      u32 n, n * 256 records (the last n
//                                                      answers, n <= max)
//   'V' void             text name, text group,    -> -
//                        text date "dd.MM.yy",
//                        text reason
// Answers: u8 status (0 done, 1 refused), u32 byte count, then that many bytes: the op's
// result when done, the reason in Russian UTF-8 when refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt::wire {

enum class Op : uint8_t { Hello = 'H', Append = 'A', Retest = 'R', Review_Tail = 'T', Void = 'V' };
enum class Status : uint8_t { Done = 0, Refused = 1 };

// Bounds of the texts, in bytes of UTF-8.
inline constexpr size_t Max_Name_Bytes = 512;
inline constexpr size_t Max_Group_Bytes = 256;
inline constexpr size_t Max_Date_Bytes = 8;
inline constexpr size_t Max_Reason_Bytes = 1000;
// The most answers a review asks for.
inline constexpr uint32_t Max_Review_Records = 1024;
// The largest answer: a full review.
inline constexpr size_t Max_Answer_Bytes = 1 + 256 + 4 + Max_Review_Records * 256;

} // namespace vt::wire
