// The date texts a protocol's Date field holds, read as dates. The module writes
// "dd.MM.yy"; earlier versions wrote the short date of whatever locale the computer was
// set to. The testing review and the lecturer's journal read them here alike, so that a
// text the journal shows as a day is that day to the review too.
#pragma once

#include <QDate>
#include <QStringView>

#include <array>
#include <cstdint>
#include <cstring>

namespace vt {

// The days a date text can stand for, in order of preference. A date text is three fields
// of the digits 0-9 split by one separator, the same both times, that is no digit; day and
// month have one or two digits, the year two (2000-2099) or four. The separator tells the
// readings:
//   '.'    day.month.year                                   ("17.12.24", "7.1.24", "17.12.2024")
//   '-'    year-month-day, month-day-year, day-month-year   ("24-12-17", "2024-12-17")
//   other  month/day/year, day/month/year, year/month/day   ("12/17/24", "17/12/24")
// and only the readings that are real days count: "05/06/24" is 6 May 2024, then 5 June
// 2024, then 24 June 2005; "12/17/24" is only 17 December 2024. Anything else has no
// reading. The journal dates a text by its first reading; the testing review takes a record
// for a test of today when any of its readings is today, so that a text the computer that
// wrote it meant as today is never left out.
struct Date_Readings {
    std::array<QDate, 3> Days;
    int Count = 0;

    const QDate *begin() const { return Days.data(); }
    const QDate *end() const { return Days.data() + Count; }
    // The preferred reading, or a null date when there is none.
    QDate First() const { return Count > 0 ? Days[0] : QDate(); }
};
Date_Readings Read_Date(QStringView text);

// The journal's day of a text: its preferred reading, a null date when it has none.
QDate Parse_Date(QStringView text);

// Whether a Date field (a short text of capacity 8) stands for one given day in any of its
// readings. The module's own "dd.MM.yy", which nearly every record holds, is decided as one
// machine word; only other texts are read.
class Day_Matcher {
public:
    explicit Day_Matcher(const QDate &day);

    bool Matches(const uint8_t *field) const
    {
        if (field[0] >= Word_Length) {
            uint64_t word;
            std::memcpy(&word, field + 1, 8);
            if (word == Word)
                return true;
            // Dots at both places leave the one reading "dd.MM.yy": the word has decided.
            if (field[1 + 2] == '.' && field[1 + 5] == '.')
                return false;
        }
        return Matches_Read(field);
    }

private:
    bool Matches_Read(const uint8_t *field) const;

    QDate Day;
    // The day as "dd.MM.yy" in one word, and the length byte from which a field is compared
    // with it: 8, or past any length byte for a day that text does not stand for (one
    // outside 2000-2099).
    uint64_t Word = 0;
    unsigned Word_Length = 8;
};

} // namespace vt
