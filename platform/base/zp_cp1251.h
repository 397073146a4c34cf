// Code page 1251 without Qt: the one table of the code page (0x98, undefined, reads as
// U+FFFD). The writer program uses it directly and the Qt conversion of the platform layer
// through it, so both sides of the writer's requests turn a name into the same bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zp::cp1251 {

// The code points of UTF-8 text; nullopt when it is not well-formed UTF-8 (an overlong
// form, a surrogate, a code point past U+10FFFF, a cut sequence).
std::optional<std::u32string> Decode_Utf8(std::string_view utf8);
std::string Encode_Utf8(std::u32string_view text);

// One character in cp1251: '?' for a character the code page lacks, as the module writes it.
char Byte_Of(char32_t c);
// The character of a cp1251 byte.
char32_t Char_Of(unsigned char byte);

// Well-formed UTF-8 as cp1251 (one byte a character); nullopt when it is not well-formed.
std::optional<std::string> From_Utf8(std::string_view utf8);
std::string To_Utf8(std::string_view bytes);

// The letters with case in the code page: Latin A-Z and the Cyrillic letters of its table.
bool Is_Upper(unsigned char byte);
bool Is_Lower(unsigned char byte);
// The lower case of an upper-case letter; every other byte as it is.
unsigned char Fold_Case(unsigned char byte);

} // namespace zp::cp1251
