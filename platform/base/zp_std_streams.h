// The standard input and output of a program that speaks a binary protocol over its pipes
// (the writer program), without Qt. Every byte passes unchanged: no line end is translated
// on a system whose streams have a text mode.
#pragma once

#include <cstddef>

namespace zp {

// Puts standard input and output in binary mode; called once, before the first byte moves.
void Use_Binary_Std_Streams();
// Reads exactly n bytes of standard input; false when it ends first or fails.
bool Read_Std_In(void *data, size_t n);
// Writes n bytes to standard output and hands them on at once, as the reader waits for them;
// false when that fails (the reader has gone).
bool Write_Std_Out(const void *data, size_t n);

} // namespace zp
