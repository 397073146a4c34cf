#include "file_name.h"

#include "zp_cp1251.h"
#include "zp_sha256.h"

#include <algorithm>
#include <array>

namespace vt {
namespace {

constexpr std::u32string_view Reserved = U"/\\:*?\"<>|";
constexpr std::u32string_view Digest_Mark = U"%7E";
constexpr std::u32string_view Case_Mark = U"%5E";
constexpr char Upper_Hex[] = "0123456789ABCDEF";

bool Is_Hex(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool Is_Control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The upper case of what a device name may hold: ASCII letters and the dotless i, whose
// upper case is 'I'.
char32_t Device_Upper(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    return c == 0x0131 ? char32_t('I') : c;
}

bool Is_Device_Name(std::u32string_view name)
{
    // Windows takes the part before the first dot, without its trailing blanks.
    std::u32string base(name.substr(0, name.find(U'.')));
    while (!base.empty() && base.back() == U' ')
        base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), Device_Upper);
    static constexpr std::array<std::u32string_view, 6> Devices = {U"CON", U"PRN",    U"AUX",
                                                                   U"NUL", U"CONIN$", U"CONOUT$"};
    if (std::find(Devices.begin(), Devices.end(), base) != Devices.end())
        return true;
    return base.size() == 4 && (base.starts_with(U"COM") || base.starts_with(U"LPT")) && base[3] >= '1'
        && base[3] <= '9';
}

void Append_Escape(std::u32string &out, char32_t c)
{
    std::string hex;
    for (char32_t v = c; v != 0 || hex.size() < 2; v >>= 4)
        hex.insert(hex.begin(), Upper_Hex[v & 0x0F]);
    out += U'%';
    out.append(hex.begin(), hex.end());
}

bool Is_Escape_At(std::u32string_view text, size_t i)
{
    return text[i] == U'%' && i + 2 < text.size() && Is_Hex(text[i + 1]) && Is_Hex(text[i + 2]);
}

size_t Utf8_Size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

size_t Utf8_Size(std::u32string_view text)
{
    size_t n = 0;
    for (const char32_t c : text)
        n += Utf8_Size(c);
    return n;
}

// The case mask of a name not in its usual case, empty for a name in it.
std::u32string Case_Mask(std::u32string_view name)
{
    std::u32string mask;
    bool usual = true;
    bool word_start = true;
    unsigned nibble = 0, bits = 0;
    for (const char32_t c : name) {
        const auto byte = static_cast<unsigned char>(zp::cp1251::Byte_Of(c));
        const bool upper = zp::cp1251::Is_Upper(byte) && zp::cp1251::Char_Of(byte) == c;
        const bool lower = zp::cp1251::Is_Lower(byte) && zp::cp1251::Char_Of(byte) == c;
        if (!upper && !lower) {
            word_start = true;
            continue;
        }
        usual = usual && upper == word_start;
        word_start = false;
        nibble = nibble << 1 | (upper ? 1 : 0);
        if (++bits == 4) {
            mask += Upper_Hex[nibble];
            nibble = bits = 0;
        }
    }
    if (usual)
        return {};
    if (bits != 0)
        mask += Upper_Hex[nibble << (4 - bits)];
    return mask;
}

} // namespace

std::string Safe_File_Name_Utf8(std::string_view name_utf8)
{
    std::u32string name;
    name.reserve(name_utf8.size());
    for (size_t i = 0; i < name_utf8.size();) {
        // Character by character, so that one bad byte is one U+FFFD.
        size_t n = 1;
        const auto b0 = static_cast<unsigned char>(name_utf8[i]);
        if (b0 >= 0xC2 && b0 <= 0xDF)
            n = 2;
        else if (b0 >= 0xE0 && b0 <= 0xEF)
            n = 3;
        else if (b0 >= 0xF0 && b0 <= 0xF4)
            n = 4;
        const auto one = n <= name_utf8.size() - i ? zp::cp1251::Decode_Utf8(name_utf8.substr(i, n)) : std::nullopt;
        if (one) {
            name += (*one)[0];
            i += n;
        } else {
            name += char32_t(0xFFFD);
            ++i;
        }
    }

    std::u32string safe;
    safe.reserve(name.size());
    const bool device = Is_Device_Name(name);
    for (size_t i = 0; i < name.size(); ++i) {
        const char32_t c = name[i];
        const bool escape = Reserved.find(c) != std::u32string_view::npos || Is_Control(c) || Is_Escape_At(name, i)
            || (i == 0 && device);
        if (escape)
            Append_Escape(safe, c);
        else
            safe += c;
    }

    // 255 bytes is the longest file name of the usual file systems (UTF-8 bytes here,
    // UTF-16 units on Windows, never more than the bytes), ".pkd" included.
    constexpr size_t Max_Bytes = 255 - 4;
    const std::u32string mask = Case_Mask(name);
    std::u32string whole = safe;
    if (!mask.empty())
        whole += std::u32string(Case_Mark) + mask;
    if (Utf8_Size(whole) <= Max_Bytes)
        return zp::cp1251::Encode_Utf8(whole);

    const std::string digest = zp::Sha256_Hex(name_utf8).substr(0, 32);
    const size_t budget = Max_Bytes - Digest_Mark.size() - digest.size();
    size_t cut = 0;
    size_t bytes = 0;
    while (cut < safe.size() && bytes + Utf8_Size(safe[cut]) <= budget)
        bytes += Utf8_Size(safe[cut++]);
    // Never half an escape.
    for (size_t back = 1; back <= 2 && back <= cut; ++back)
        if (Is_Escape_At(safe, cut - back)) {
            cut -= back;
            break;
        }
    std::u32string shortened = safe.substr(0, cut);
    shortened += Digest_Mark;
    shortened.append(digest.begin(), digest.end());
    return zp::cp1251::Encode_Utf8(shortened);
}

std::string Name_Of_File_Utf8(std::string_view file_name_utf8)
{
    const std::u32string file_name = zp::cp1251::Decode_Utf8(file_name_utf8).value_or(std::u32string());
    std::u32string name;
    name.reserve(file_name.size());
    for (size_t i = 0; i < file_name.size(); ++i) {
        if (!Is_Escape_At(file_name, i)) {
            name += file_name[i];
            continue;
        }
        const auto digit = [](char32_t c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        const char32_t code = digit(file_name[i + 1]) * 16 + digit(file_name[i + 2]);
        // Only a digest follows the mark of a shortened name, only the case mask that of a
        // name in unusual case: neither '~' nor '^' is ever escaped.
        if (code == U'~')
            return zp::cp1251::Encode_Utf8(name + U'\u2026');
        if (code == U'^')
            break;
        name += code;
        i += 2;
    }
    return zp::cp1251::Encode_Utf8(name);
}

} // namespace vt
