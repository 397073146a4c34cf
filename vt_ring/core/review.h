// The review after a test shows that day's test only: which answer records those are.
#pragma once

#include "prot_record.h"

#include <QDate>

#include <vector>

namespace vt {

// All candidates in training; in testing those whose Date stands for today (in any of its
// readings, stored_date.h) and whose Regim is exactly "Тестирование". File order is kept.
std::vector<Prot_Rec> Select_Review(const std::vector<Prot_Rec> &candidates, bool training, const QDate &today);

} // namespace vt
