// The display built-ins: the screen and its mode, the device settings for the next reset, the
// draw-event switch, the vertex-buffer method and the vector anti-aliasing settings.
#include <algorithm>

#include "game/GameHeader.h"
#include "game/GameStart.h"
#include "game/MainLoop.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/VertexBatch.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/GraphicsHandlers.h"

namespace {
namespace KW_LOCAL {

bool s_VectorAAEnabled = false;
float s_VectorAALevel = 1.0f;

// How the batch stores its vertices: the system-memory flag is tested before the single-buffer
// flag (so -novb alone draws from memory while scripts still see method 0).
int32_t BatchMethod() {
    if (g_RunnerSettings.noVertexBuffer) return 2;
    return g_RunnerSettings.singleVertexBuffer ? 0 : 1;
}

// A display change answers whether the system took it and resets the device either way.
void AnswerAndReset(DynValue* result, bool switched) {
    DynValue_SetReal(result, switched ? 1.0 : 0.0);
    GR_ResetDevice();
}

// The main loop resets the device before the next frame starts.
void ResetBeforeNextFrame() { g_FrameTiming.resizeCountdown = 1; }

}  // namespace KW_LOCAL
}  // namespace

int32_t Display_VertexBufferMethod() {
    if (g_RunnerSettings.singleVertexBuffer) return 0;
    return g_RunnerSettings.noVertexBuffer ? 2 : 1;
}

bool Display_VectorAAEnabled() { return KW_LOCAL::s_VectorAAEnabled; }
float Display_VectorAALevel() { return KW_LOCAL::s_VectorAALevel; }

// Called when the family registers, after the command line and options.ini have set the flags.
void Display_ApplyVertexBufferSettings() { Graphics_SetVertexBufferMethod(KW_LOCAL::BatchMethod()); }

KW_GRAPHICS_HANDLER(F_DisplayGetWidth) { DynValue_SetReal(result, Display_GetWidth()); }
KW_GRAPHICS_HANDLER(F_DisplayGetHeight) { DynValue_SetReal(result, Display_GetHeight()); }
KW_GRAPHICS_HANDLER(F_DisplayGetColourDepth) { DynValue_SetReal(result, Display_GetColourDepth()); }
KW_GRAPHICS_HANDLER(F_DisplayGetFrequency) { DynValue_SetReal(result, Display_GetFrequency()); }
KW_GRAPHICS_HANDLER(F_DisplayGetOrientation) { DynValue_SetReal(result, Display_GetOrientation()); }

KW_GRAPHICS_HANDLER(F_DisplaySetSize) {
    const auto [width, height] = ReadArgs<int32_t, int32_t>(args);
    KW_LOCAL::AnswerAndReset(result, Display_SetSize(width, height));
}

KW_GRAPHICS_HANDLER(F_DisplaySetColourDepth) { KW_LOCAL::AnswerAndReset(result, Display_SetColourDepth(Arg_GetInt32(args, 0))); }

KW_GRAPHICS_HANDLER(F_DisplaySetFrequency) { KW_LOCAL::AnswerAndReset(result, Display_SetFrequency(Arg_GetInt32(args, 0))); }

KW_GRAPHICS_HANDLER(F_DisplaySetAll) {
    const auto [width, height, frequency, bits] = ReadArgs<int32_t, int32_t, int32_t, int32_t>(args);
    KW_LOCAL::AnswerAndReset(result, Display_SetMode(width, height, frequency, bits));
}

KW_GRAPHICS_HANDLER(F_DisplayTestAll) {
    const auto [width, height, frequency, bits] = ReadArgs<int32_t, int32_t, int32_t, int32_t>(args);
    DynValue_SetReal(result, Display_TestMode(width, height, frequency, bits) ? 1.0 : 0.0);
}

KW_GRAPHICS_HANDLER(F_DisplayReset) {
    Display_SetAntialias(Arg_GetInt32(args, 0) & 0xFF);
    Display_SetVSync(Arg_GetBool(args, 1));
    KW_LOCAL::ResetBeforeNextFrame();
}

KW_GRAPHICS_HANDLER(F_DisplayMouseGetX) { DynValue_SetReal(result, Display_MouseGetX()); }
KW_GRAPHICS_HANDLER(F_DisplayMouseGetY) { DynValue_SetReal(result, Display_MouseGetY()); }
KW_GRAPHICS_HANDLER(F_DisplayMouseSet) {
    const auto [x, y] = ReadArgs<int32_t, int32_t>(args);
    Display_MouseSet(x, y);
}

KW_GRAPHICS_HANDLER(F_DrawEnableDrawEvent) { g_RunState.drawingEnabled = Arg_GetBool(args, 0); }

KW_GRAPHICS_HANDLER(F_DisplayGetVertexBufferMethod) { DynValue_SetReal(result, Display_VertexBufferMethod()); }

KW_GRAPHICS_HANDLER(F_DisplaySetVertexBufferMethod) {
    const int32_t method = Arg_GetInt32(args, 0);
    GraphicsFlush();
    RunnerSettings_SetVertexBufferMethod(method);
    Display_ApplyVertexBufferSettings();
    DynValue_SetReal(result, 0.0);
}

KW_GRAPHICS_HANDLER(F_DisplayGetAlternateSync) { DynValue_SetReal(result, g_Display.alternateSync ? 1.0 : 0.0); }

KW_GRAPHICS_HANDLER(F_DisplaySetAlternateSync) {
    g_Display.alternateSync = Arg_GetBool(args, 0);
    KW_LOCAL::ResetBeforeNextFrame();
    DynValue_SetReal(result, 0.0);
}

KW_GRAPHICS_HANDLER(F_DrawEnableSwfAA) { KW_LOCAL::s_VectorAAEnabled = Arg_GetBool(args, 0); }

KW_GRAPHICS_HANDLER(F_DrawSetSwfAALevel) {
    const float level = Arg_GetFloat(args, 0);
    KW_LOCAL::s_VectorAALevel = std::clamp(level, 0.0f, 1.0f);
}

KW_GRAPHICS_HANDLER(F_DrawGetSwfAALevel) { DynValue_SetReal(result, KW_LOCAL::s_VectorAALevel); }
