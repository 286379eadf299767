/*
 * Prepares the application once per process, then aims its camera by running the projection script
 * with ten fixed reals. The view's size comes from two constant readers, as there is no window to
 * ask.
 */
#include "bench/dome/DomeBenchGame.h"

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/ObjectBase.h"
#include "graphics/D3DFunctions.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/mesh/tests/TestGameLink.h"

namespace {
namespace KW_LOCAL {

CompiledLinkInfo* Link(CompiledLinkInfo* info) { return WelkinorLink_Fill(info, nullptr, 0); }

double ViewWidth(int32_t) { return 1024; }
double ViewHeight(int32_t) { return 768; }

}  // namespace KW_LOCAL
}  // namespace

// The static's initialiser runs on the first call alone, so a registerMore given to a later call
// is ignored.
void DomeBench_LinkOnce(void (*registerMore)()) {
    static const bool linked = [registerMore] {
        TestGame_RegisterBuiltins();
        int found = -1;
        if (!Code_Function_Find("d3d_vertex_colour", &found)) Init3DFunctions();
        if (registerMore) registerMore();
        Compiled_SetLinkProvider(KW_LOCAL::Link);
        Compiled_TakeLink();
        Code_BindReferences();
        // Sized from the link's variable count, so this has to follow Compiled_TakeLink.
        g_pGlobalObject = ZUObjectBase_Alloc(Compiled_GetLink().instanceVariableCount, VALUE_UNSET);
        DomeProjection_SetViewReaders(KW_LOCAL::ViewWidth, KW_LOCAL::ViewHeight);
        return true;
    }();
    (void)linked;
}

void DomeBench_LookFromCentre(CInstance* self) {
    CompiledLocal result;
    DynValue* argv[10];
    DynValue values[10];
    // The eye, then (1, 0, 0) ahead, (0, 0, 1) up, and the field of view.
    const double camera[10] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 63.07};
    for (int i = 0; i < 10; ++i) {
        values[i] = DynValue_Real(camera[i]);
        argv[i] = &values[i];
    }
    ksc_Script_convert_3d_set_projection(self, self, &result, 10, argv);
}
