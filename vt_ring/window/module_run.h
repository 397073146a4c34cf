// What the entry points do, apart from exporting them, so that tests run it in-process.
#pragma once

#include "run_controller.h"
#include "zarent_contract.h"

#include <QImage>
#include <QPointer>

#include <memory>

class QWidget;
class TVt_Ring_f;

namespace vt {

// Everything of a run: the run state with its rules, the window and the work bitmap. One
// instance per loaded module, made by Create_Module; it goes with the library, so the next
// run starts from zero.
struct Module_Instance {
    Module_Instance() = default;
    // The module's unload finalizer: when the library is unloaded the window goes first,
    // while the run it shows is still whole; when the process ends with the module
    // loaded, Qt may be gone already and the window is left to the process's end.
    ~Module_Instance();
    Module_Instance(const Module_Instance &) = delete;
    Module_Instance &operator=(const Module_Instance &) = delete;

    Run_Controller Run;
    QPointer<TVt_Ring_f> Vt_Ring_f;
    std::unique_ptr<QImage> Work_Bmp;
};

// Builds the hidden window owned by `owner` and the work bitmap for a new run: 1, or 0
// with nothing left.
unsigned char Create_Module(QWidget *owner);
// Starts the run for the launcher's record: 1 when the window is shown, 0 (and the window
// destroyed) when the run could not be set up.
unsigned char Show_Module(TPup_Data *record);
// The instance Create_Module made, or null before it.
Module_Instance *Loaded_Module();

} // namespace vt
