// Which records are a test of a given day: the same-day retest rule at the start of a run,
// and the review after a test, which shows that day's test only.
#pragma once

#include "prot_record.h"

#include "zp_shared_file.h"

#include <QDate>
#include <QString>

#include <chrono>
#include <vector>

namespace vt {

// The same-day retest rule's scan: Tested at the first record whose Date stands for today
// (in any of its readings, stored_date.h) and whose Regim is exactly "Тестирование"
// (reading nothing after it). A missing file, or one whose whole records hold no such
// record before a cut last one, is not Tested and no Problem. Any other failure is a
// Problem: the message that tells what is wrong.
struct Retest_Check {
    bool Tested = false;
    QString Problem;
};
Retest_Check Check_Retest(const QString &path, const QDate &today,
                          std::chrono::milliseconds lock_wait = zp::Default_Lock_Wait);

// All candidates in training; in testing those whose Date stands for today and whose Regim
// is exactly "Тестирование". File order is kept.
std::vector<Prot_Rec> Select_Review(const std::vector<Prot_Rec> &candidates, bool training, const QDate &today);

} // namespace vt
