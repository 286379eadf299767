// Reading, copying and saving surfaces and the screen. Surface pixels come back with alpha in
// the top byte and red in the low byte; saved files are 8-bit RGBA PNGs (a surface keeps its
// own alpha, the screen is saved opaque). The screen is the window's client size as read at the
// start of the frame, and what is read is the current render target.
#include "core/RuntimeError.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsHandlers.h"

namespace {
namespace KW_LOCAL {

// The surface of argument 0 when it exists; false (reported) when it does not.
bool Exists(DynValue* args) {
    if (Surface_Exists(ReadArg<int32_t>(args, 0))) return true;
    ReportRuntimeError(kSurfaceMissing, false);
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

KW_GRAPHICS_HANDLER(F_SurfaceGetPixelExt) {
    if (!KW_LOCAL::Exists(args)) return;
    const auto [id, x, y] = ReadArgs<int32_t, int32_t, int32_t>(args);
    DynValue_SetReal(result, Surface_GetPixelExt(id, x, y));
}

KW_GRAPHICS_HANDLER(F_SurfaceGetPixel) {
    DynValue_SetReal(result, 0.0);
    if (!KW_LOCAL::Exists(args)) return;
    const auto [id, x, y] = ReadArgs<int32_t, int32_t, int32_t>(args);
    DynValue_SetReal(result, Surface_GetPixel(id, x, y));
}

KW_GRAPHICS_HANDLER(F_SurfaceCopy) {
    const auto [dest, x, y, source] = ReadArgs<int32_t, int32_t, int32_t, int32_t>(args);
    Surface_Copy(dest, x, y, source);
}

KW_GRAPHICS_HANDLER(F_SurfaceCopyPart) {
    const auto [dest, x, y, source, left, top, width, height] =
        ReadArgs<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>(args);
    Surface_CopyPart(dest, x, y, source, left, top, width, height);
}

KW_GRAPHICS_HANDLER(F_SurfaceSave) {
    const int32_t id = ReadArg<int32_t>(args, 0);
    const char* name = Arg_GetString(args, 1);
    if (name != nullptr) Surface_Save(id, name);
}

KW_GRAPHICS_HANDLER(F_SurfaceSavePart) {
    const int32_t id = ReadArg<int32_t>(args, 0);
    const char* name = Arg_GetString(args, 1);
    if (name == nullptr) return;
    const auto [left, top, width, height] = ReadArgs<int32_t, int32_t, int32_t, int32_t>(args, 2);
    Surface_SavePart(id, name, left, top, width, height);
}

KW_GRAPHICS_HANDLER(F_ScreenSave) {
    const char* name = Arg_GetString(args, 0);
    if (name != nullptr) Screen_Save(name, g_Display.clientWidth, g_Display.clientHeight);
}

KW_GRAPHICS_HANDLER(F_ScreenSavePart) {
    const char* name = Arg_GetString(args, 0);
    if (name == nullptr) return;
    const auto [x, y, width, height] = ReadArgs<int32_t, int32_t, int32_t, int32_t>(args, 1);
    Screen_SavePart(name, g_Display.clientWidth, g_Display.clientHeight, x, y, width, height);
}
