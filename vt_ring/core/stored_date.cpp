/*
 * Reads short date texts as the days they can stand for. Read_Date splits a text into three digit
 * fields, then tries each field order its separator allows through Day_Of, and keeps only the
 * valid days that are not already kept. Parse_Date takes the first of these days. Day_Matcher
 * tests a length-prefixed Date field against one day, first with a single eight-byte compare
 * against its own "dd.MM.yy" and otherwise by reading the field.
 */
#include "stored_date.h"

#include "zplatform.h"

#include <algorithm>
#include <limits>
#include <span>

namespace vt {
namespace {

enum class Part { Day, Month, Year };
using Order = std::array<Part, 3>;

constexpr Order Day_First{Part::Day, Part::Month, Part::Year};
constexpr Order Month_First{Part::Month, Part::Day, Part::Year};
constexpr Order Year_First{Part::Year, Part::Month, Part::Day};

struct Field {
    int Value = 0;
    int Digits = 0;
};

// The day the fields give in this order; null when a field's width or value makes none.
QDate Day_Of(const std::array<Field, 3> &fields, const Order &order)
{
    int year = 0, month = 0, day = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        switch (order[i]) {
        case Part::Year:
            if (f.Digits != 2 && f.Digits != 4)
                return {};
            // A two-digit year falls in 2000-2099, so "24" becomes 2024; a four-digit year stands
            // as written.
            year = f.Digits == 2 ? 2000 + f.Value : f.Value;
            break;
        case Part::Month:
            if (f.Digits > 2)
                return {};
            month = f.Value;
            break;
        case Part::Day:
            if (f.Digits > 2)
                return {};
            day = f.Value;
            break;
        }
    }
    // QDate stays invalid when the month or day is out of range, for example month 17 when
    // "12/17/24" is read day first, so the caller drops that order.
    return QDate(year, month, day);
}

} // namespace

Date_Readings Read_Date(QStringView text)
{
    Date_Readings readings;
    std::array<Field, 3> fields;
    QChar separator;
    size_t at = 0;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            Field &f = fields[at];
            // No field is wider than a four-digit year.
            if (++f.Digits > 4)
                return readings;
            f.Value = f.Value * 10 + (c.unicode() - u'0');
            continue;
        }
        if (at == 0)
            separator = c;
        // A field ends only at the separator fixed by the first non-digit. A different separator,
        // an empty field such as "17..24", or a third separator ends the reading with no days.
        if (c != separator || fields[at].Digits == 0 || ++at == fields.size())
            return readings;
    }
    // There must be exactly three non-empty fields, so "17.12" and "17.12." have no reading.
    if (at != 2 || fields[2].Digits == 0)
        return readings;

    static const Order dots[] = {Day_First};
    static const Order dashes[] = {Year_First, Month_First, Day_First};
    static const Order others[] = {Month_First, Day_First, Year_First};
    const auto orders = separator == u'.' ? std::span<const Order>(dots)
        : separator == u'-'               ? std::span<const Order>(dashes)
                                          : std::span<const Order>(others);
    for (const Order &order : orders) {
        const QDate day = Day_Of(fields, order);
        // Orders that give the same day count only once: "05/05/05" has one reading.
        if (day.isValid() && std::find(readings.begin(), readings.end(), day) == readings.end())
            readings.Days[size_t(readings.Count++)] = day;
    }
    return readings;
}

QDate Parse_Date(QStringView text) { return Read_Date(text).First(); }

Day_Matcher::Day_Matcher(const QDate &day) : Day(day)
{
    const QString text = day.toString(QStringLiteral("dd.MM.yy"));
    if (text.size() == 8 && Parse_Date(text) == day)
        std::memcpy(&Word, text.toLatin1().constData(), 8);
    else
        Word_Length = std::numeric_limits<uint8_t>::max() + 1;
}

bool Day_Matcher::Matches_Read(const uint8_t *field) const
{
    // The first byte is the text's length; a length above eight is cut to the field's capacity of
    // eight.
    const size_t n = std::min<size_t>(field[0], 8);
    if (n == 0)
        return false;
    const Date_Readings readings = Read_Date(zp::From_Cp1251(QByteArrayView(field + 1, qsizetype(n))));
    return std::find(readings.begin(), readings.end(), Day) != readings.end();
}

} // namespace vt
