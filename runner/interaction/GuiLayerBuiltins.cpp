// The GUI layer's size and maximise settings, the application-surface switches and position,
// and the release-mode switch.
#include "core/Builtins.h"
#include "game/ReleaseMode.h"
#include "game/WindowProc.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RoomDraw.h"
#include "graphics/Surface.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {

// Offsets not given: the GUI projection places the layer as if they were 0.
constexpr float kOffsetNotGiven = 0.0f;

// A GUI draw event is running: the projection is rebuilt now, else the next GUI drawing takes
// the new settings.
void ApplyIfDrawingGUI() {
    if (g_RoomDraw.inGUI) GR_SetGUIProjection();
}

bool FlagArg(int argc, DynValue* args) { return argc > 0 && Arg_GetReal(args, 0) > 0.5; }

}  // namespace KW_LOCAL
}  // namespace

void F_DisplaySetGuiSize(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    RoomDrawState& s = g_RoomDraw;
    s.guiWidth = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    s.guiHeight = argc > 1 ? Arg_GetInt32(args, 1) : -1;
    s.guiOffsetX = s.guiOffsetY = KW_LOCAL::kOffsetNotGiven;
    s.guiMaximise = false;
    s.guiMaxScaleX = s.guiMaxScaleY = 1.0f;
    KW_LOCAL::ApplyIfDrawingGUI();
    DynValue_SetReal(result, 0.0);
}

void F_DisplaySetGuiMaximise(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    RoomDrawState& s = g_RoomDraw;
    s.guiOffsetX = s.guiOffsetY = KW_LOCAL::kOffsetNotGiven;
    s.guiMaximise = true;
    s.guiMaxScaleX = s.guiMaxScaleY = 1.0f;
    s.guiWidth = s.guiHeight = -1;
    if (argc > 0) s.guiMaxScaleX = Arg_GetFloat(args, 0);
    if (argc > 1) s.guiMaxScaleY = Arg_GetFloat(args, 1);
    if (argc > 2) s.guiOffsetX = Arg_GetFloat(args, 2);
    if (argc > 3) s.guiOffsetY = Arg_GetFloat(args, 3);
    KW_LOCAL::ApplyIfDrawingGUI();
}

void F_DisplayGetGuiWidth(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    const int32_t w = g_RoomDraw.guiWidth;
    DynValue_SetReal(result, w >= 0 ? w : g_Display.backBufferWidth);
}

void F_DisplayGetGuiHeight(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    const int32_t h = g_RoomDraw.guiHeight;
    DynValue_SetReal(result, h >= 0 ? h : g_Display.backBufferHeight);
}

void F_ApplicationSurfaceDrawEnable(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    g_RoomDraw.surfaceDrawEnabled = KW_LOCAL::FlagArg(argc, args);
}

// The size the surface has when it is switched off comes back with the first frame drawn after
// it is switched on again.
void F_ApplicationSurfaceEnable(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    RoomDrawState& s = g_RoomDraw;
    if (s.surfaceWanted) {
        s.requestedWidth = g_ApplicationSurfaceWidth;
        s.requestedHeight = g_ApplicationSurfaceHeight;
    }
    s.surfaceWanted = KW_LOCAL::FlagArg(argc, args);
}

void F_ApplicationSurfaceIsEnabled(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, g_RoomDraw.surfaceWanted ? 1.0 : 0.0);
}

void F_ApplicationGetPosition(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    const WindowRect r = Window_GetApplicationSurfaceRect();
    const double values[4] = {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right),
                              static_cast<double>(r.bottom)};
    DynValue_NewRealArray(result, 4, values);
}

// A true argument switches the checks off, a false one on.
void F_KscReleaseMode(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    SetReleaseMode(argc < 1 || Arg_GetReal(args, 0) < 0.5);
}
