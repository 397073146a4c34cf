// A lecturer voids a test run so that the student may take the test again the same day. The
// journal only asks: the writer program checks who asks and records the void in the ledger.
#pragma once

#include "journal_data.h"

#include "zp_result.h"

#include <QDate>
#include <QString>

#include <optional>

namespace vt {
class Writer_Client;
}

namespace jr {

// The first test run of the student (the name as the journal shows it, any case), of group
// (Same_Group) on day that is not voided yet: the one the writer voids.
std::optional<uint32_t> Find_Test_Run(const Journal &journal, const QString &student, const QString &group,
                                      const QDate &day);

// Whether the run can be voided today: a test of today's date (the retest rule looks at no
// other day) not voided yet.
bool Can_Void(const Run &run, const QString &today);

// Asks the writer to void the run, with the reason (required). The name, group and date go
// as the protocol stores them, so that the writer finds the very run the journal shows.
zp::Result<> Void_Run(const Journal &journal, uint32_t run, const QString &reason, vt::Writer_Client &writer);

} // namespace jr
