/*
 * Defines the single run state V and two helpers that read it.
 */
#include "vars.h"

#include "vt_ring_form.h"
#include "zplatform.h"

namespace vt {

Vars V;

Vars::~Vars()
{
    if (zp::unloadingLibrary())
        delete Vt_Ring_f.data();
}

Prot_Rec &Staged(size_t n)
{
    // The table grows to hold entry n, and new entries are zeroed.
    if (n >= V.Prot_Recs.size())
        V.Prot_Recs.resize(n + 1);
    return V.Prot_Recs[n];
}

bool Training()
{
    // With no launcher record, the run counts as testing.
    return V.Pup != nullptr && V.Pup->Regim != 0;
}

} // namespace vt
