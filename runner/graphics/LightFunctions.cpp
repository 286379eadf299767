// The light built-ins. Only the light index is checked (a non-fatal error, nothing changed);
// colours are truncated to integers of which the low 32 bits count.
#include "core/RuntimeError.h"
#include "graphics/D3DArgs.h"
#include "graphics/D3DHandlers.h"
#include "graphics/Lights.h"

namespace {
namespace KW_LOCAL {

// The light index of the first argument, truncated; false (after reporting) outside 0 to 7.
bool LightIndex(double value, int32_t* index) {
    *index = D3D_TruncateToInt32(value);
    if (*index < 0 || *index >= kLightCount) {
        Runtime_NonFatalError("Light index out of range - must be between 0 and 7 (inclusive)");
        return false;
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

KW_D3D_HANDLER(F_D3DLightDefineAmbient) {
    if (argc < 1 || args[0].Kind() != VALUE_REAL) return;
    Lights_DefineAmbient(D3D_TruncateColour(args[0].real));
}

KW_D3D_HANDLER(F_D3DLightDefineDirection) {
    DynValue_SetReal(result, -1.0);
    const D3DArgs<5> a(args, argc);
    int32_t index = 0;
    if (!KW_LOCAL::LightIndex(a.Real(0), &index)) return;
    Lights_DefineDirection(index, a.Float(1), a.Float(2), a.Float(3), D3D_TruncateColour(a.Real(4)));
}

KW_D3D_HANDLER(F_D3DLightDefinePoint) {
    DynValue_SetReal(result, -1.0);
    const D3DArgs<6> a(args, argc);
    int32_t index = 0;
    if (!KW_LOCAL::LightIndex(a.Real(0), &index)) return;
    Lights_DefinePoint(index, a.Float(1), a.Float(2), a.Float(3), a.Float(4), D3D_TruncateColour(a.Real(5)));
}

KW_D3D_HANDLER(F_D3DLightEnable) {
    DynValue_SetReal(result, -1.0);
    const D3DArgs<2> a(args, argc);
    int32_t index = 0;
    if (!KW_LOCAL::LightIndex(a.Real(0), &index)) return;
    Lights_Enable(index, a.Switch(1));
}
