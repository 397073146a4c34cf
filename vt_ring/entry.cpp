// The module's two entry points and its unload finalizer.
#include "vars.h"
#include "vt_ring_form.h"
#include "zarent_contract.h"
#include "zplatform.h"

namespace {

// Runs when the launcher unloads the library: the window and everything in it go with the
// library's code, so nothing of this run outlives it.
struct Unload_Finalizer {
    ~Unload_Finalizer() { delete vt::V.Vt_Ring_f.data(); }
} finalizer;

void Destroy_Window()
{
    delete vt::V.Vt_Ring_f.data();
    vt::V.Work_Bmp.reset();
}

} // namespace

extern "C" ZARENT_EXPORT unsigned char Create_Vt_Ring(void *window)
{
    try {
        vt::V.Vt_Ring_f = new vt::TVt_Ring_f(static_cast<QWidget *>(window));
        vt::V.Work_Bmp = std::make_unique<QImage>();
        return 1;
    } catch (...) {
        Destroy_Window();
        return 0;
    }
}

extern "C" ZARENT_EXPORT unsigned char Show_Vt_Ring(void *, TPup_Data *record)
{
    vt::TVt_Ring_f *form = vt::V.Vt_Ring_f;
    if (!form || !record)
        return 0;
    try {
        form->Start_Run(record);
    } catch (...) {
        Destroy_Window();
        return 0;
    }
    // The window is up and the run has begun: a failure from here on is reported like any
    // other and the window stays.
    zp::guarded(form, [form] { form->Begin_Questions(); });
    return 1;
}
