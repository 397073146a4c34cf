/*
 * Filters answer records for the review: in testing only those dated on the given day and made in
 * testing mode, in file order.
 */
#include "review.h"

#include "stored_date.h"

#include "zplatform.h"

#include <algorithm>
#include <iterator>

namespace vt {

std::vector<Prot_Rec> Select_Review(const std::vector<Prot_Rec> &candidates, bool training, const QDate &today)
{
    const Day_Matcher day(today);
    // Encoded once, before the copy.
    const QByteArray testing = zp::To_Cp1251(Regim_Testing);
    std::vector<Prot_Rec> selected;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(selected), [&](const Prot_Rec &rec) {
        return training || (day.Matches(rec.Date) && Short_Equals(rec.Regim, sizeof rec.Regim - 1, testing));
    });
    return selected;
}

} // namespace vt
