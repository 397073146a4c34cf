/*
 * Decides from a student's protocol whether a test was taken on a given day, and picks the records
 * a review shows. Test_Of_Day holds the day's matcher and the Cp1251 form of the testing mode's
 * name, and Check_Retest scans the file a block at a time with it until the first match.
 */
#include "retest.h"

#include "protocol.h"
#include "stored_date.h"

#include "zplatform.h"

#include <algorithm>
#include <iterator>

namespace vt {
namespace {

class Test_Of_Day {
public:
    // The mode name is encoded once per object rather than once per record.
    explicit Test_Of_Day(const QDate &day) : Day(day), Testing(zp::To_Cp1251(Regim_Testing)) {}
    bool Matches(const Prot_Rec &rec) const
    {
        return Day.Matches(rec.Date) && Short_Equals(rec.Regim, sizeof rec.Regim - 1, Testing);
    }

private:
    Day_Matcher Day;
    QByteArray Testing;
};

} // namespace

Retest_Check Check_Retest(const QString &path, const QDate &today, std::chrono::milliseconds lock_wait)
{
    const Test_Of_Day test(today);
    Retest_Check check;
    try {
        Read_Protocol_Blocks(
            path,
            [&](std::span<const Prot_Rec> block) {
                check.Tested =
                    std::any_of(block.begin(), block.end(), [&](const Prot_Rec &rec) { return test.Matches(rec); });
                // Returning false at the first match stops the read, so Tested stays true and the
                // rest of the file is not read.
                return !check.Tested;
            },
            lock_wait);
    } catch (const Protocol_Error &e) {
        // No file is no test yet; a cut last record is mended by the next answer.
        if (e.Why == Protocol_Error::Cause::Other)
            check.Problem = QString::fromUtf8(e.what());
    }
    return check;
}

std::vector<Prot_Rec> Select_Review(const std::vector<Prot_Rec> &candidates, bool training, const QDate &today)
{
    const Test_Of_Day test(today);
    std::vector<Prot_Rec> selected;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(selected),
                 [&](const Prot_Rec &rec) { return training || test.Matches(rec); });
    return selected;
}

} // namespace vt
