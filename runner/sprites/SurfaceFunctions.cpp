// The surface built-ins: creating, resizing and freeing surfaces, their sizes and textures,
// and binding them as render targets. The graphics core keeps the surfaces and the target
// stack; the application surface is resized by the room drawing at its next frame.
#include "core/RuntimeError.h"
#include "graphics/RoomDraw.h"
#include "graphics/Surface.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/GraphicsHandlers.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kLargestSurface = 8192;

void SetBool(DynValue* result, bool value) { DynValue_SetReal(result, value ? 1.0 : 0.0); }

}  // namespace KW_LOCAL
}  // namespace

bool Surface_SetTarget_Direct(int32_t id) { return Surface_SetTarget(0, id); }

// No size check: the graphics core answers -1 when it cannot make the texture.
KW_GRAPHICS_HANDLER(F_SurfaceCreate) {
    const auto [width, height] = ReadArgs<int32_t, int32_t>(args);
    DynValue_SetReal(result, Surface_Create(width, height, -1));
}

KW_GRAPHICS_HANDLER(F_SurfaceCreateExt) {
    DynValue_SetReal(result, -1.0);
    ReportRuntimeError("surface_create_ext() not supported", false);
}

// A width of 0 passes (the application surface keeps it pending); a height must be 1 or more.
// 1 on success, else undefined.
KW_GRAPHICS_HANDLER(F_SurfaceResize) {
    using namespace KW_LOCAL;
    const auto [id, width, height] = ReadArgs<int32_t, int32_t, int32_t>(args);
    DynValue_SetUndefined(result);
    if (width < 0 || width > kLargestSurface || height < 1 || height > kLargestSurface) {
        ReportRuntimeError("Invalid surface dimensions", false);
        return;
    }
    if (id == g_ApplicationSurface) {
        g_RoomDraw.pendingWidth = width;
        g_RoomDraw.pendingHeight = height;
        g_RoomDraw.pendingResize = true;
        DynValue_SetReal(result, 1.0);
        return;
    }
    if (!Surface_Exists(id)) {
        ReportRuntimeError("Surface does not exist", false);
        return;
    }
    if (Surface_Resize(id, width, height)) DynValue_SetReal(result, 1.0);
}

KW_GRAPHICS_HANDLER(F_SurfaceFree) { Surface_Free(Arg_GetInt32(args, 0), false); }
KW_GRAPHICS_HANDLER(F_SurfaceExists) { KW_LOCAL::SetBool(result, Surface_Exists(Arg_GetInt32(args, 0))); }
KW_GRAPHICS_HANDLER(F_SurfaceGetWidth) { DynValue_SetReal(result, Surface_GetWidth(Arg_GetInt32(args, 0))); }
KW_GRAPHICS_HANDLER(F_SurfaceGetHeight) { DynValue_SetReal(result, Surface_GetHeight(Arg_GetInt32(args, 0))); }
KW_GRAPHICS_HANDLER(F_SurfaceGetTexture) { GraphicsResult_Texture(result, Surface_GetTexture(Arg_GetInt32(args, 0))); }

KW_GRAPHICS_HANDLER(F_SurfaceSetTarget) { KW_LOCAL::SetBool(result, Surface_SetTarget_Direct(Arg_GetInt32(args, 0))); }

KW_GRAPHICS_HANDLER(F_SurfaceSetTargetExt) {
    const auto [slot, id] = ReadArgs<int32_t, int32_t>(args);
    KW_LOCAL::SetBool(result, Surface_SetTarget(slot, id));
}

KW_GRAPHICS_HANDLER(F_SurfaceResetTarget) { KW_LOCAL::SetBool(result, Surface_ResetTarget()); }
