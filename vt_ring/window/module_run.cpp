#include "module_run.h"

#include "vt_ring_form.h"
#include "zplatform.h"

namespace vt {

namespace {

// The one static object that owns everything of a run; its destruction when the library
// is unloaded is the module's unload finalizer.
std::unique_ptr<Module_Instance> Instance;

void Destroy_Window()
{
    delete Instance->Vt_Ring_f.data();
    Instance->Work_Bmp.reset();
}

} // namespace

Module_Instance::~Module_Instance()
{
    if (zp::Unloading_Library())
        delete Vt_Ring_f.data();
}

unsigned char Create_Module(QWidget *owner)
{
    // A window left by an earlier run must not outlive the run it shows.
    if (Instance)
        Destroy_Window();
    Instance = std::make_unique<Module_Instance>();
    try {
        Instance->Vt_Ring_f = new ::TVt_Ring_f(owner, Instance->Run, Instance->Work_Bmp);
        Instance->Work_Bmp = std::make_unique<QImage>();
        return 1;
    } catch (...) {
        Destroy_Window();
        return 0;
    }
}

unsigned char Show_Module(TPup_Data *record)
{
    TVt_Ring_f *form = Instance ? Instance->Vt_Ring_f.data() : nullptr;
    if (!form || !record)
        return 0;
    Run_Controller &run = Instance->Run;
    try {
        run.Start(record);
    } catch (...) {
        Destroy_Window();
        return 0;
    }
    // The window is up and the run has begun: a failure from here on is reported like any
    // other, and the window stays.
    zp::Guarded(form, [&run] { run.Begin_Questions(); });
    return 1;
}

Module_Instance *Loaded_Module() { return Instance.get(); }

} // namespace vt
