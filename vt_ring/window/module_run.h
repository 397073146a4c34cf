// What the entry points do, apart from exporting them, so that tests run it in-process.
#pragma once

#include "zarent_contract.h"

class QWidget;

namespace vt {

// Builds the hidden window owned by `owner` and the work bitmap: 1, or 0 with nothing left.
unsigned char Create_Module(QWidget *owner);
// Starts the run for the launcher's record: 1 when the window is shown, 0 (and the window
// destroyed) when the run could not be set up.
unsigned char Show_Module(TPup_Data *record);

} // namespace vt
