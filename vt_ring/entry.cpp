// The module's two entry points and its unload finalizer.
#include "module_run.h"
#include "vars.h"
#include "vt_ring_form.h"

namespace {

// Runs when the launcher unloads the library: the window and everything in it go with the
// library's code, so nothing of this run outlives it.
struct Unload_Finalizer {
    ~Unload_Finalizer() { delete vt::V.Vt_Ring_f.data(); }
} finalizer;

} // namespace

extern "C" ZARENT_EXPORT unsigned char Create_Vt_Ring(void *window)
{
    return vt::Create_Module(static_cast<QWidget *>(window));
}

extern "C" ZARENT_EXPORT unsigned char Show_Vt_Ring(void *, TPup_Data *record)
{
    return vt::Show_Module(record);
}
