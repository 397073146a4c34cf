// Stored date texts as the two readers of them see them: the journal, which dates each run,
// and the testing review's choice of answers, which asks whether a record is a test of
// today. Every text has the same days for both.
#include "journal_data.h"
#include "review.h"
#include "stored_date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Texts of at most the 8 characters a Date field holds.
struct Case {
    const char *Text;
    std::vector<QDate> Days; // the readings, preferred first
};

const Case Cases[] = {
    // The module's own form, and the dotted forms of shorter or longer fields.
    {"17.12.24", {QDate(2024, 12, 17)}},
    {"7.1.24", {QDate(2024, 1, 7)}},
    {"07.1.24", {QDate(2024, 1, 7)}},
    {"1.1.2024", {QDate(2024, 1, 1)}},
    {"24.12.17", {QDate(2017, 12, 24)}},
    {"17.12.99", {QDate(2099, 12, 17)}},
    // Month first where the separator is no dot or dash, then day first, then year first.
    {"12/17/24", {QDate(2024, 12, 17)}},
    {"17/12/24", {QDate(2024, 12, 17), QDate(2017, 12, 24)}},
    {"12/5/24", {QDate(2024, 12, 5), QDate(2024, 5, 12), QDate(2012, 5, 24)}},
    {"05/06/24", {QDate(2024, 5, 6), QDate(2024, 6, 5), QDate(2005, 6, 24)}},
    {"05/05/24", {QDate(2024, 5, 5), QDate(2005, 5, 24)}},
    {"24/12/17", {QDate(2017, 12, 24), QDate(2024, 12, 17)}},
    {"05 06 24", {QDate(2024, 5, 6), QDate(2024, 6, 5), QDate(2005, 6, 24)}},
    // Year first with a dash, then month first, then day first.
    {"24-12-17", {QDate(2024, 12, 17), QDate(2017, 12, 24)}},
    {"05-06-07", {QDate(2005, 6, 7), QDate(2007, 5, 6), QDate(2007, 6, 5)}},
    {"2024-1-5", {QDate(2024, 1, 5)}},
    // No day at all.
    {"12.17.24", {}},
    {"31.02.24", {}},
    {"24/17/12", {}},
    {"12/17-24", {}},
    {"17.12.2", {}},
    {"17.12.", {}},
    {"17..24", {}},
    {"123.1.24", {}},
    {"1.2.345", {}},
    {"7.12.24.", {}},
    {"", {}},
    {"вчера", {}},
};

// Days a text could be mistaken for: its readings, their neighbours, the days its fields
// would give in any order, and a day of the last century written the module's way.
std::set<QDate> Probes(const Case &c)
{
    std::set<QDate> days{QDate(2024, 12, 17), QDate(2017, 12, 24), QDate(2024, 5, 6), QDate(2024, 6, 5),
                         QDate(2024, 5, 12),  QDate(1999, 12, 17), QDate(2012, 5, 24)};
    for (const QDate &d : c.Days)
        days.insert({d, d.addDays(-1), d.addDays(1)});
    return days;
}

TEST(StoredDate, ReadingsInTheirOrder)
{
    for (const Case &c : Cases) {
        const vt::Date_Readings readings = vt::Read_Date(QString::fromUtf8(c.Text));
        EXPECT_EQ(std::vector<QDate>(readings.begin(), readings.end()), c.Days) << c.Text;
    }
}

TEST(StoredDate, JournalAndReviewAgreeOnEveryText)
{
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.Text);
        vt::Prot_Rec rec{};
        vt::Set_Short(rec.Date, 8, QString::fromUtf8(c.Text));
        vt::Set_Short(rec.Regim, 12, vt::Regim_Testing);

        // The journal's day of the run is the preferred reading.
        const QDate journal_day = jr::Parse_Date(vt::Get_Short(rec.Date, 8));
        EXPECT_EQ(journal_day, c.Days.empty() ? QDate() : c.Days.front());
        // A test on a day the text stands for is a test of that day, and of no other.
        for (const QDate &day : Probes(c)) {
            const bool stands_for = std::find(c.Days.begin(), c.Days.end(), day) != c.Days.end();
            EXPECT_EQ(vt::Select_Review({rec}, false, day).size(), stands_for ? 1u : 0u)
                << day.toString(Qt::ISODate).toStdString();
        }
    }
}

} // namespace
