#include "ledger.h"

#include "prot_layout.h"
#include "zp_sha256.h"

#include <array>
#include <charconv>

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
// byte left raw that needed one would give two spellings of one line.
std::optional<std::string> Unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c != '%') {
            if (Must_Escape(c))
                return std::nullopt;
            out += field[i];
            continue;
        }
        if (i + 2 >= field.size())
            return std::nullopt;
        const int high = Upper_Hex_Value(field[i + 1]);
        const int low = Upper_Hex_Value(field[i + 2]);
        if (high < 0 || low < 0 || !Must_Escape(static_cast<unsigned char>(high * 16 + low)))
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

bool Is_Lower_Hex(std::string_view text)
{
    if (text.size() != Hash_Hex_Size)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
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

std::optional<Entry> Fail(std::string *why, const char *reason)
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

std::optional<Entry> Parse_Line(std::string_view line, std::string *why)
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

    Entry entry;
    if (fields[0] == "A")
        entry.What = Kind::Append;
    else if (fields[0] == "V")
        entry.What = Kind::Void;
    else
        return Fail(why, "неизвестный вид строки журнала записей (ожидался A или V)");
    if (!Is_Time(fields[1]))
        return Fail(why, "время в строке журнала записей не в виде ГГГГ-ММ-ДДTЧЧ:ММ:ССZ");
    entry.Time = fields[1];
    auto login = Unescape(fields[2]);
    auto host = Unescape(fields[3]);
    auto file = Unescape(fields[4]);
    auto detail = Unescape(fields[6]);
    if (!login || !host || !file || !detail)
        return Fail(why, "неверная запись особых символов (%XX) в строке журнала записей");
    if (file->empty())
        return Fail(why, "в строке журнала записей нет имени файла");
    const std::string_view record = fields[5];
    // No leading zero: one number, one spelling.
    if (record.empty() || !Is_Digits(record) || (record.size() > 1 && record[0] == '0'))
        return Fail(why, "номер записи в строке журнала записей не число");
    const auto [end, error] = std::from_chars(record.data(), record.data() + record.size(), entry.Record);
    if (error != std::errc() || end != record.data() + record.size())
        return Fail(why, "номер записи в строке журнала записей слишком велик");
    if (entry.What == Kind::Append && !Is_Lower_Hex(*detail))
        return Fail(why, "хеш записи в строке журнала записей не из 64 шестнадцатеричных цифр");
    if (!Is_Lower_Hex(fields[7]) || !Is_Lower_Hex(fields[8]))
        return Fail(why, "звено цепочки в строке журнала записей не из 64 шестнадцатеричных цифр");
    const std::string_view hashed = line.substr(0, line.size() - Hash_Hex_Size - 1);
    if (zp::Sha256_Hex(hashed) != fields[8])
        return Fail(why, "строка журнала записей изменена: её звено цепочки не сходится");
    entry.Login = std::move(*login);
    entry.Host = std::move(*host);
    entry.File = std::move(*file);
    entry.Detail = std::move(*detail);
    entry.Prev = fields[7];
    entry.Chain = fields[8];
    return entry;
}

std::string Record_Hash(const void *record) { return zp::Sha256_Hex(record, Prot_Rec_Size); }

} // namespace vt::ledger
