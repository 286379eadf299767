// The 3-D mode and render-state switches, the projections, the world transforms and their
// stack, and the alpha-blend and flush built-ins. Apart from the alpha-blend switch they
// check nothing: their arguments are read as reals.
#include <cstring>

#include "core/RuntimeError.h"
#include "graphics/D3DArgs.h"
#include "graphics/D3DHandlers.h"
#include "graphics/Lights.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

// Fog start and end: truncated, then taken modulo 65536.
int32_t FogRangeValue(double d) { return static_cast<int32_t>(static_cast<uint64_t>(D3D_TruncateToInt64(d)) & 0xFFFFu); }

// Turns the answer of a matrix stack call into the real 1 or 0 that the script receives.
void SetStackResult(DynValue* result, bool answer) { DynValue_SetReal(result, answer ? 1.0 : 0.0); }

}  // namespace KW_LOCAL
}  // namespace

// The result is what GR_Set3DMode returns for the request, not a reading of the current mode.
KW_D3D_HANDLER(F_D3DStart) { DynValue_SetReal(result, GR_Set3DMode(true) ? 1.0 : 0.0); }

// A result of 1 means that the call returned true for switching 3-D mode off, not that the mode is
// on.
KW_D3D_HANDLER(F_D3DEnd) { DynValue_SetReal(result, GR_Set3DMode(false) ? 1.0 : 0.0); }

// Like the other plain switches below, this leaves result untouched. An argument of 0.4 is off and
// 0.5 is on.
KW_D3D_HANDLER(F_D3DSetPerspective) { GR_SetPerspective(D3DArgs<1>(args, argc).Switch(0)); }

KW_D3D_HANDLER(F_D3DSetHidden) { GR_SetHiddenSurface(D3DArgs<1>(args, argc).Switch(0)); }

KW_D3D_HANDLER(F_D3DSetDepth) { D3D_CallWithFloats<1>(GR_SetDepth, args, argc); }

KW_D3D_HANDLER(F_D3DSetLighting) {
    const bool on = D3DArgs<1>(args, argc).Switch(0);
    // The setting is kept in the light table as well as passed to GR_SetLighting; both take the
    // same value, so change them together.
    g_LightTable.lighting = on;
    GR_SetLighting(on);
}

KW_D3D_HANDLER(F_D3DSetShading) { GR_SetShading(D3DArgs<1>(args, argc).Switch(0)); }

KW_D3D_HANDLER(F_D3DSetFog) {
    const D3DArgs<4> a(args, argc);
    // The cast keeps all 32 bits of the colour and only makes the type signed. The range values
    // wrap: 70000 becomes 4464, -1 becomes 65535 and 2.9 becomes 2.
    GR_SetFog(a.Switch(0), static_cast<int32_t>(a.Colour(1)), KW_LOCAL::FogRangeValue(a.Real(2)), KW_LOCAL::FogRangeValue(a.Real(3)));
}

KW_D3D_HANDLER(F_D3DSetCulling) { GR_SetCulling(D3DArgs<1>(args, argc).Switch(0)); }

KW_D3D_HANDLER(F_D3DSetZWriteEnable) { GR_SetZWrite(D3DArgs<1>(args, argc).Switch(0)); }

KW_D3D_HANDLER(F_D3DSetProjection) { D3D_CallWithFloats<9>(GR_SetProjection, args, argc); }

KW_D3D_HANDLER(F_D3DSetProjectionExt) { D3D_CallWithFloats<13>(GR_SetProjectionExt, args, argc); }

KW_D3D_HANDLER(F_D3DSetProjectionOrtho) { D3D_CallWithFloats<5>(GR_SetProjectionOrtho, args, argc); }

KW_D3D_HANDLER(F_D3DSetProjectionPerspective) { D3D_CallWithFloats<5>(GR_SetProjectionPerspective, args, argc); }

// ---- World transforms ------------------------------------------------------------------------

KW_D3D_HANDLER(F_D3DTransformSetIdentity) { GR_Transform_SetIdentity(); }

// The template count sets both the padding of the arguments and the number of floats passed on, so
// it has to match the parameters of the called function.
KW_D3D_HANDLER(F_D3DTransformSetTranslation) { D3D_CallWithFloats<3>(GR_Transform_SetTranslation, args, argc); }

KW_D3D_HANDLER(F_D3DTransformSetScaling) { D3D_CallWithFloats<3>(GR_Transform_SetScaling, args, argc); }

// The angle is passed on as the script gave it, apart from the narrowing to float.
KW_D3D_HANDLER(F_D3DTransformSetRotationX) { D3D_CallWithFloats<1>(GR_Transform_SetRotationX, args, argc); }

KW_D3D_HANDLER(F_D3DTransformSetRotationY) { D3D_CallWithFloats<1>(GR_Transform_SetRotationY, args, argc); }

KW_D3D_HANDLER(F_D3DTransformSetRotationZ) { D3D_CallWithFloats<1>(GR_Transform_SetRotationZ, args, argc); }

KW_D3D_HANDLER(F_D3DTransformSetRotationAxis) { D3D_CallWithFloats<4>(GR_Transform_SetRotationAxis, args, argc); }

KW_D3D_HANDLER(F_D3DTransformAddTranslation) { D3D_CallWithFloats<3>(GR_Transform_AddTranslation, args, argc); }

KW_D3D_HANDLER(F_D3DTransformAddScaling) { D3D_CallWithFloats<3>(GR_Transform_AddScaling, args, argc); }

KW_D3D_HANDLER(F_D3DTransformAddRotationX) { D3D_CallWithFloats<1>(GR_Transform_AddRotationX, args, argc); }

KW_D3D_HANDLER(F_D3DTransformAddRotationY) { D3D_CallWithFloats<1>(GR_Transform_AddRotationY, args, argc); }

KW_D3D_HANDLER(F_D3DTransformAddRotationZ) { D3D_CallWithFloats<1>(GR_Transform_AddRotationZ, args, argc); }

KW_D3D_HANDLER(F_D3DTransformAddRotationAxis) { D3D_CallWithFloats<4>(GR_Transform_AddRotationAxis, args, argc); }

KW_D3D_HANDLER(F_D3DTransformStackClear) { MatrixStack_Clear(); }

KW_D3D_HANDLER(F_D3DTransformStackEmpty) { KW_LOCAL::SetStackResult(result, MatrixStack_IsEmpty()); }

// A false from the stack only becomes a result of 0; no error is raised here, so the script has to
// look at the answer.
KW_D3D_HANDLER(F_D3DTransformStackPush) { KW_LOCAL::SetStackResult(result, MatrixStack_Push()); }

KW_D3D_HANDLER(F_D3DTransformStackPop) { KW_LOCAL::SetStackResult(result, MatrixStack_Pop()); }

KW_D3D_HANDLER(F_D3DTransformStackTop) { KW_LOCAL::SetStackResult(result, MatrixStack_Top()); }

KW_D3D_HANDLER(F_D3DTransformStackDiscard) { KW_LOCAL::SetStackResult(result, MatrixStack_Discard()); }

// ---- Alpha blending and flushes ------------------------------------------------------------------

KW_D3D_HANDLER(F_DrawEnableAlphaBlend) {
    // Set first, so that the early returns below also leave a defined result of 0.
    DynValue_SetReal(result, 0.0);
    // This handler reads args[0] directly, without the padding of D3DArgs, so the count has to be
    // checked before the argument is touched.
    if (argc != 1) {
        Runtime_NonFatalError("Illegal argument count");
        return;
    }
    // The real member is read below, so every other kind of value is refused here.
    if (args[0].Kind() != VALUE_REAL) {
        Runtime_NonFatalError("Illegal argument type: true/false expected");
        return;
    }
    // The value is truncated, not compared with 0.5 as in the other switches: 0.9 gives 0, 1 gives
    // 1, and -1 reaches the render state as 0xFFFFFFFF.
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, static_cast<uint32_t>(D3D_TruncateToInt32(args[0].real)));
}

KW_D3D_HANDLER(F_DrawTextureFlush) {
    DynValue_SetReal(result, 0.0);
    // The flush comes before the release, so that the device textures are not let go ahead of
    // pending drawing.
    GraphicsFlush();
    Texture_ReleaseDeviceAll();
}

// Does the flush alone and leaves the device textures in place; arguments are ignored and the
// result is always 0.
KW_D3D_HANDLER(F_DrawFlush) {
    DynValue_SetReal(result, 0.0);
    GraphicsFlush();
}
