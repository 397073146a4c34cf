#include "ledger.h"

#include "prot_layout.h"
#include "zp_sha256.h"

#include <array>
#include <charconv>
#include <cstring>

namespace vt::ledger {
namespace {

constexpr size_t Field_Count = 9;
constexpr char Upper_Hex[] = "0123456789ABCDEF";

bool Must_Escape(unsigned char c) { return c == '%' || c == '\t' || c < 0x20 || c == 0x7F; }

std::string Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (Must_Escape(c)) {
            out += '%';
            out += Upper_Hex[c >> 4];
            out += Upper_Hex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

int Upper_Hex_Value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only the form Escape writes: an escape of a byte that needs none, a lowercase digit or a
// byte left raw that needed one would give two spellings of one line. With out null, only
// the check.
bool Unescape(std::string_view field, std::string *out)
{
    if (out)
        out->clear();
    for (size_t i = 0; i < field.size(); ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c != '%') {
            if (Must_Escape(c))
                return false;
            if (out)
                *out += field[i];
            continue;
        }
        if (i + 2 >= field.size())
            return false;
        const int high = Upper_Hex_Value(field[i + 1]);
        const int low = Upper_Hex_Value(field[i + 2]);
        if (high < 0 || low < 0 || !Must_Escape(static_cast<unsigned char>(high * 16 + low)))
            return false;
        if (out)
            *out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// The checks below run over every byte of every line: written without branches, so that
// the compiler takes many bytes at once.
bool Is_Lower_Hex(std::string_view text)
{
    if (text.size() != Hash_Hex_Size)
        return false;
    unsigned bad = 0;
    for (size_t i = 0; i < Hash_Hex_Size; ++i) {
        const unsigned c = static_cast<unsigned char>(text[i]);
        bad |= unsigned(c - '0' > 9u) & unsigned(c - 'a' > 5u);
    }
    return bad == 0;
}

// No byte of field is escaped or would need to be: the common field, valid as it stands.
// Eight bytes at a time: a byte below 0x20 makes w - 0x20 borrow into its top bit, and a
// '%' or 0x7F becomes a zero byte when w is xor-ed with it.
bool Is_Plain(std::string_view field)
{
    constexpr uint64_t Ones = 0x0101010101010101ull, Tops = 0x8080808080808080ull;
    const auto below = [](uint64_t w, uint64_t n) { return (w - Ones * n) & ~w & Tops; };
    size_t at = 0;
    for (; at + 8 <= field.size(); at += 8) {
        uint64_t w;
        std::memcpy(&w, field.data() + at, sizeof w);
        if (below(w, 0x20) | below(w ^ (Ones * '%'), 1) | below(w ^ (Ones * 0x7F), 1))
            return false;
    }
    for (; at < field.size(); ++at)
        if (Must_Escape(static_cast<unsigned char>(field[at])))
            return false;
    return true;
}

bool Is_Digits(std::string_view text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "2026-12-17T13:05:02Z" with the digits where they belong; the calendar itself is the
// writer's clock's and is not judged here.
bool Is_Time(std::string_view text)
{
    constexpr std::string_view Form = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != Form.size())
        return false;
    for (size_t i = 0; i < Form.size(); ++i)
        if (Form[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != Form[i])
            return false;
    return true;
}

std::nullopt_t Fail(std::string *why, const char *reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

std::string Format_Line(const Entry &entry)
{
    std::string line;
    line += entry.What == Kind::Void ? 'V' : 'A';
    for (const std::string &field : {entry.Time, Escape(entry.Login), Escape(entry.Host), Escape(entry.File),
                                     std::to_string(entry.Record), Escape(entry.Detail), entry.Prev}) {
        line += '\t';
        line += field;
    }
    const std::string chain = zp::Sha256_Hex(line);
    line += '\t';
    line += chain;
    return line;
}

std::optional<Line_Fields> Split_Line(std::string_view line, std::string *why)
{
    if (line.size() + 1 > Max_Line_Bytes)
        return Fail(why, "строка журнала записей длиннее допустимого");
    std::array<std::string_view, Field_Count> fields;
    size_t count = 0;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        if (count == Field_Count)
            return Fail(why, "в строке журнала записей больше девяти полей");
        fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (count != Field_Count)
        return Fail(why, "в строке журнала записей меньше девяти полей");
    if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos)
        return Fail(why, "строка журнала записей содержит перевод строки");

    Line_Fields entry;
    if (fields[0] == "A")
        entry.What = Kind::Append;
    else if (fields[0] == "V")
        entry.What = Kind::Void;
    else
        return Fail(why, "неизвестный вид строки журнала записей (ожидался A или V)");
    if (!Is_Time(fields[1]))
        return Fail(why, "время в строке журнала записей не в виде ГГГГ-ММ-ДДTЧЧ:ММ:ССZ");
    entry.Time = fields[1];
    for (const size_t escaped : {2, 3, 4, 6})
        if (!Is_Plain(fields[escaped]) && !Unescape(fields[escaped], nullptr))
            return Fail(why, "неверная запись особых символов (%XX) в строке журнала записей");
    if (fields[4].empty())
        return Fail(why, "в строке журнала записей нет имени файла");
    const std::string_view record = fields[5];
    // No leading zero: one number, one spelling.
    if (record.empty() || !Is_Digits(record) || (record.size() > 1 && record[0] == '0'))
        return Fail(why, "номер записи в строке журнала записей не число");
    const auto [end, error] = std::from_chars(record.data(), record.data() + record.size(), entry.Record);
    if (error != std::errc() || end != record.data() + record.size())
        return Fail(why, "номер записи в строке журнала записей слишком велик");
    // Hex digits need no escape, and no escape gives one: the field as it stands is judged.
    if (entry.What == Kind::Append && !Is_Lower_Hex(fields[6]))
        return Fail(why, "хеш записи в строке журнала записей не из 64 шестнадцатеричных цифр");
    if (!Is_Lower_Hex(fields[7]) || !Is_Lower_Hex(fields[8]))
        return Fail(why, "звено цепочки в строке журнала записей не из 64 шестнадцатеричных цифр");
    const std::string_view hashed = line.substr(0, line.size() - Hash_Hex_Size - 1);
    const zp::Sha256_Hex_Array chain = zp::Sha256_Hex_Digits(hashed);
    if (std::string_view(chain.data(), chain.size()) != fields[8])
        return Fail(why, "строка журнала записей изменена: её звено цепочки не сходится");
    entry.Login = fields[2];
    entry.Host = fields[3];
    entry.File = fields[4];
    entry.Detail = fields[6];
    entry.Prev = fields[7];
    entry.Chain = fields[8];
    return entry;
}

std::optional<Entry> Parse_Line(std::string_view line, std::string *why)
{
    const std::optional<Line_Fields> fields = Split_Line(line, why);
    if (!fields)
        return std::nullopt;
    Entry entry;
    entry.What = fields->What;
    entry.Time = fields->Time;
    Unescape(fields->Login, &entry.Login);
    Unescape(fields->Host, &entry.Host);
    Unescape(fields->File, &entry.File);
    entry.Record = fields->Record;
    Unescape(fields->Detail, &entry.Detail);
    entry.Prev = fields->Prev;
    entry.Chain = fields->Chain;
    return entry;
}

std::string_view Unescaped(std::string_view field, std::string &buffer)
{
    if (field.find('%') == std::string_view::npos)
        return field;
    Unescape(field, &buffer);
    return buffer;
}

std::string Record_Hash(const void *record) { return zp::Sha256_Hex(record, Prot_Rec_Size); }

zp::Sha256_Hex_Array Record_Hash_Digits(const void *record) { return zp::Sha256_Hex_Digits(record, Prot_Rec_Size); }

} // namespace vt::ledger
