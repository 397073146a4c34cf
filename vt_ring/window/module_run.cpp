#include "module_run.h"

#include "vars.h"
#include "vt_ring_form.h"
#include "zplatform.h"

namespace vt {

namespace {

void Destroy_Window()
{
    delete V.Vt_Ring_f.data();
    V.Work_Bmp.reset();
}

} // namespace

unsigned char Create_Module(QWidget *owner)
{
    try {
        V.Vt_Ring_f = new ::TVt_Ring_f(owner);
        V.Work_Bmp = std::make_unique<QImage>();
        return 1;
    } catch (...) {
        Destroy_Window();
        return 0;
    }
}

unsigned char Show_Module(TPup_Data *record)
{
    TVt_Ring_f *form = V.Vt_Ring_f;
    if (!form || !record)
        return 0;
    try {
        form->Start_Run(record);
    } catch (...) {
        Destroy_Window();
        return 0;
    }
    // The window is up and the run has begun: a failure from here on is reported like any
    // other, and the window stays.
    zp::guarded(form, [form] { form->Begin_Questions(); });
    return 1;
}

} // namespace vt
