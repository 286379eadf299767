// The window built-ins: the window's caption, cursor, colour, size limits, place and size, the
// monitors it may show on, and the mouse in window and room coordinates. The window layer of
// the spine does the work; the settings this platform has no window for answer constants.
#include <vector>

#include "game/WindowProc.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/GraphicsHandlers.h"

namespace {
namespace KW_LOCAL {

// The window is always shown: window_set_visible changes nothing.
constexpr bool kWindowVisible = true;

void SetBool(DynValue* result, bool value) { DynValue_SetReal(result, value ? 1.0 : 0.0); }

}  // namespace KW_LOCAL
}  // namespace

void Window_SetCaption_Direct(const char* text) { Window_SetCaption(text); }

// Settings without an effect here: the border, icons, stay-on-top and sizing are the game
// options', and the window is never hidden.
KW_GRAPHICS_HANDLER(F_WindowSetVisible) {}
KW_GRAPHICS_HANDLER(F_WindowGetVisible) { KW_LOCAL::SetBool(result, KW_LOCAL::kWindowVisible); }
KW_GRAPHICS_HANDLER(F_WindowSetShowBorder) {}
KW_GRAPHICS_HANDLER(F_WindowGetShowBorder) { KW_LOCAL::SetBool(result, false); }
KW_GRAPHICS_HANDLER(F_WindowSetShowIcons) {}
KW_GRAPHICS_HANDLER(F_WindowGetShowIcons) { KW_LOCAL::SetBool(result, false); }
KW_GRAPHICS_HANDLER(F_WindowSetStayOnTop) {}
KW_GRAPHICS_HANDLER(F_WindowGetStayOnTop) { KW_LOCAL::SetBool(result, false); }
KW_GRAPHICS_HANDLER(F_WindowSetSizeable) {}
KW_GRAPHICS_HANDLER(F_WindowGetSizeable) { KW_LOCAL::SetBool(result, false); }
KW_GRAPHICS_HANDLER(F_WindowDefault) {}
KW_GRAPHICS_HANDLER(F_WindowViewMouseSet) {}
KW_GRAPHICS_HANDLER(F_WindowViewsMouseSet) {}

KW_GRAPHICS_HANDLER(F_WindowSetFullscreen) { Window_SetFullscreen(Arg_GetBool(args, 0)); }
KW_GRAPHICS_HANDLER(F_WindowGetFullscreen) { KW_LOCAL::SetBool(result, Window_GetFullscreen()); }

KW_GRAPHICS_HANDLER(F_WindowSetCaption) {
    const char* text = Arg_GetString(args, 0);
    Window_SetCaption(text != nullptr ? text : "");
}

KW_GRAPHICS_HANDLER(F_WindowGetCaption) { DynValue_SetString(result, Window_GetCaption()); }

KW_GRAPHICS_HANDLER(F_WindowSetCursor) { Window_SetCursor(Arg_GetInt32(args, 0)); }
KW_GRAPHICS_HANDLER(F_WindowGetCursor) { DynValue_SetReal(result, Window_GetCursor()); }

KW_GRAPHICS_HANDLER(F_WindowSetColour) { Window_SetColour(static_cast<uint32_t>(Arg_GetInt32(args, 0)) & 0xFFFFFFu); }
KW_GRAPHICS_HANDLER(F_WindowGetColour) { DynValue_SetReal(result, Window_GetColour()); }

KW_GRAPHICS_HANDLER(F_WindowSetMinWidth) { Window_SetMinWidth(Arg_GetInt32(args, 0)); }
KW_GRAPHICS_HANDLER(F_WindowSetMaxWidth) { Window_SetMaxWidth(Arg_GetInt32(args, 0)); }
KW_GRAPHICS_HANDLER(F_WindowSetMinHeight) { Window_SetMinHeight(Arg_GetInt32(args, 0)); }
KW_GRAPHICS_HANDLER(F_WindowSetMaxHeight) { Window_SetMaxHeight(Arg_GetInt32(args, 0)); }

KW_GRAPHICS_HANDLER(F_WindowSetPosition) {
    const auto [x, y] = ReadArgs<int32_t, int32_t>(args);
    Window_SetPosition(x, y);
}

KW_GRAPHICS_HANDLER(F_WindowSetSize) {
    const auto [width, height] = ReadArgs<int32_t, int32_t>(args);
    Window_SetSize(width, height);
}

KW_GRAPHICS_HANDLER(F_WindowSetRectangle) {
    const auto [x, y, width, height] = ReadArgs<int32_t, int32_t, int32_t, int32_t>(args);
    Window_SetRectangle(x, y, width, height);
}

KW_GRAPHICS_HANDLER(F_WindowCenter) { Window_Center(); }

KW_GRAPHICS_HANDLER(F_WindowGetX) { DynValue_SetReal(result, Window_GetX()); }
KW_GRAPHICS_HANDLER(F_WindowGetY) { DynValue_SetReal(result, Window_GetY()); }
KW_GRAPHICS_HANDLER(F_WindowGetWidth) { DynValue_SetReal(result, Window_GetWidth()); }
KW_GRAPHICS_HANDLER(F_WindowGetHeight) { DynValue_SetReal(result, Window_GetHeight()); }

// A one-row array of 8 reals per monitor (an empty array without monitors).
KW_GRAPHICS_HANDLER(F_WindowGetVisibleRects) {
    const auto [x1, y1, x2, y2] = ReadArgs<double, double, double, double>(args);
    std::vector<double> rects;
    Window_GetVisibleRects(x1, y1, x2, y2, &rects);
    DynValue_NewRealArray(result, static_cast<int>(rects.size()), rects.data());
}

KW_GRAPHICS_HANDLER(F_WindowMouseGetX) { DynValue_SetReal(result, Window_MouseGetX()); }
KW_GRAPHICS_HANDLER(F_WindowMouseGetY) { DynValue_SetReal(result, Window_MouseGetY()); }
KW_GRAPHICS_HANDLER(F_WindowMouseSet) {
    const auto [x, y] = ReadArgs<int32_t, int32_t>(args);
    Window_MouseSet(x, y);
}

KW_GRAPHICS_HANDLER(F_WindowViewMouseGetX) { DynValue_SetReal(result, Window_ViewMouseGetX(Arg_GetInt32(args, 0))); }
KW_GRAPHICS_HANDLER(F_WindowViewMouseGetY) { DynValue_SetReal(result, Window_ViewMouseGetY(Arg_GetInt32(args, 0))); }
KW_GRAPHICS_HANDLER(F_WindowViewsMouseGetX) { DynValue_SetReal(result, Device_MouseX(0)); }
KW_GRAPHICS_HANDLER(F_WindowViewsMouseGetY) { DynValue_SetReal(result, Device_MouseY(0)); }
