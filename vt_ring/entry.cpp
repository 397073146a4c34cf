// The module's two entry points. Its unload finalizer is the destructor of the module's
// instance (module_run.h), the one static object that owns everything of a run.
#include "module_run.h"

extern "C" ZARENT_EXPORT unsigned char Create_Vt_Ring(void *window)
{
    return vt::Create_Module(static_cast<QWidget *>(window));
}

extern "C" ZARENT_EXPORT unsigned char Show_Vt_Ring(void *, TPup_Data *record) { return vt::Show_Module(record); }
