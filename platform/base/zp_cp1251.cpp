/*
 * Converts between UTF-8 and code page 1251 through one 128-entry table for the bytes 0x80-0xFF,
 * and answers case questions about cp1251 bytes. From_Utf8 first decodes to code points with
 * strict validation, then maps each code point to one byte, with '?' for a character the table
 * lacks. To_Utf8 maps each byte through the table and encodes the resulting code points. Bytes
 * below 0x80 pass through as ASCII in both directions. The case functions use the ranges A-Z,
 * 0xC0-0xDF and 0xE0-0xFF, plus a list of fifteen pairs for the scattered letters of 0x80-0xBF.
 */
#include "zp_cp1251.h"

#include <algorithm>
#include <array>

namespace zp::cp1251 {
namespace {

// Marks 0x98, the table's one entry without a character.
constexpr char32_t Undefined = 0xFFFD;
// Sixteen code points a row, as the code page is laid out.
// clang-format off
constexpr std::array<char32_t, 128> High = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    // 0x90
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    Undefined, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0: А..Я, 0xE0: а..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// The upper-case letters of 0x80-0xBF and their lower-case bytes (Ђ ђ, Ѓ ѓ, Љ љ, ...).
constexpr std::array<std::pair<unsigned char, unsigned char>, 15> High_Pairs = {{
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F},
    {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3},
    {0xBD, 0xBE},
}};
// clang-format on

} // namespace

std::optional<std::u32string> Decode_Utf8(std::string_view utf8)
{
    std::u32string text;
    // A code point takes at least one byte, so this reservation is never exceeded.
    text.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        size_t n;
        char32_t c;
        char32_t least;
        // ASCII is one byte and needs no further checks.
        if (b0 < 0x80) {
            text += b0;
            ++i;
            continue;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            // 0xC0 and 0xC1 fall to the error branch, since they could only start overlong
            // two-byte forms.
            n = 2, c = b0 & 0x1F, least = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            n = 3, c = b0 & 0x0F, least = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            // Lead bytes above 0xF4 could only give code points past U+10FFFF.
            n = 4, c = b0 & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        // The sequence is cut off by the end of the input.
        if (utf8.size() - i < n)
            return std::nullopt;
        for (size_t k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            // Each continuation byte must have the form 10xxxxxx.
            if ((b & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (b & 0x3F);
        }
        // Rejects overlong forms (E0 80 80 gives 0, below least 0x800), values past U+10FFFF that
        // an F4 lead can still reach (F4 90 80 80 gives 0x110000), and UTF-16 surrogates.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        text += c;
        i += n;
    }
    return text;
}

std::string Encode_Utf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // For example, U+0410 gives 0xC0|0x10 = 0xD0, then 0x80|0x10 = 0x90, so the output is
            // D0 90.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

char Byte_Of(char32_t c)
{
    if (c < 0x80)
        return char(c);
    // A linear search in which the index gives the byte: U+0410 sits at index 0x40, so it becomes
    // 0xC0.
    const auto at = std::find(High.begin(), High.end(), c);
    // U+FFFD would otherwise be found at 0x98, so it also becomes '?'.
    return at == High.end() || c == Undefined ? '?' : char(0x80 + (at - High.begin()));
}

// Byte 0x98 yields U+FFFD.
char32_t Char_Of(unsigned char byte) { return byte < 0x80 ? char32_t(byte) : High[byte - 0x80]; }

// Fails only on malformed UTF-8; a character outside the code page turns into '?' rather than an
// error.
std::optional<std::string> From_Utf8(std::string_view utf8)
{
    const auto text = Decode_Utf8(utf8);
    if (!text)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text->size());
    for (const char32_t c : *text)
        bytes += Byte_Of(c);
    return bytes;
}

// Never fails, because every byte has a table entry; 0x98 comes out as U+FFFD (EF BF BD).
std::string To_Utf8(std::string_view bytes)
{
    std::u32string text;
    text.reserve(bytes.size());
    for (const char b : bytes)
        text += Char_Of(static_cast<unsigned char>(b));
    return Encode_Utf8(text);
}

bool Is_Upper(unsigned char byte)
{
    // 0xC0-0xDF is А..Я; the first member of each pair covers the upper-case letters of 0x80-0xBF.
    return (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF)
        || std::any_of(High_Pairs.begin(), High_Pairs.end(), [&](const auto &p) { return p.first == byte; });
}

bool Is_Lower(unsigned char byte)
{
    // byte >= 0xE0 covers а..я up to 0xFF; the second member of each pair covers the rest.
    return (byte >= 'a' && byte <= 'z') || byte >= 0xE0
        || std::any_of(High_Pairs.begin(), High_Pairs.end(), [&](const auto &p) { return p.second == byte; });
}

unsigned char Fold_Case(unsigned char byte)
{
    // These ranges sit 0x20 below their lower case: 'A' 0x41 becomes 0x61, and 0xC0 becomes 0xE0.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF))
        return byte + 0x20;
    // The scattered letters fold through their pair, so 0x80 becomes 0x90.
    for (const auto &[upper, lower] : High_Pairs)
        if (upper == byte)
            return lower;
    return byte;
}

} // namespace zp::cp1251
