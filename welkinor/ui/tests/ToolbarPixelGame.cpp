// welkinor_toolbar_pixel_game: kilnrun's start-up with the toolbar's test game (ToolbarRoom.h),
// run as a process with a window and drawn by the real graphics. The stand-in controller's GUI
// draw event, which runs after every widget has drawn, plays a scenario a frame at a time: it
// puts pointer and button messages into the input tables as the window would, reads pixels of
// the application surface, and writes what it saw to the file KW_TOOLBAR_RESULTS names, one
// "name value" line each. Its begin step re-lays out the toolbar when the window size changed,
// as the controller's does.
//
// KW_TOOLBAR_SCENARIO names the scenario: "looks" (hover and held backgrounds, icon frames),
// "resize" (the toolbar after the window grows), "project" (Save, an edit, Load, Load last
// autosave and Undo clicked, the file dialogs and the question answered by the dialog script;
// KW_TOOLBAR_SKY names the file the scenario expects Save to write), "commands" (the menus
// drawn and chosen from, the solve button held) or "colours" (the palette's cells and the
// colour picker). A built-in the scenario needs that is not
// registered is written as "missing <name>" and the game ends at once.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/ProcessExit.h"
#include "game/GameStart.h"
#include "game/Input.h"
#include "game/WindowProc.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "kilnrun/KilnRun.h"
#include "platform/window/OSWindow.h"
#include "tools/datafile/welkinor/WelkinorArt.h"
#include "welkinor/AppScript.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/CommandNames.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScripts.h"
#include "welkinor/ui/tests/ToolbarRoom.h"

namespace {
namespace KW_LOCAL {

constexpr int kStepLimit = 300;

std::FILE* g_Results = nullptr;
int g_Step = 0;

void Write(const std::string& name, double value) {
    if (g_Results) std::fprintf(g_Results, "%s %.17g\n", name.c_str(), value);
}

bool Registered(const char* name) {
    int id = -1;
    return Code_Function_Find(name, &id);
}

// Calls a built-in by name with numeric arguments; answers its result as a number (0 when it
// gives none).
double CallBuiltin(CInstance* self, const char* name, std::vector<double> numbers = {}) {
    int id = -1;
    if (!Code_Function_Find(name, &id)) return 0;
    std::vector<DynValue> values;
    for (double n : numbers) values.push_back(DynValue_Real(n));
    std::vector<DynValue*> argv;
    for (DynValue& v : values) argv.push_back(&v);
    CompiledLocal result;
    Function_CallByIndex(self, self, &result, static_cast<int>(argv.size()), id, argv.data());
    return result.Kind() == VALUE_UNDEFINED ? 0 : DynValue_ToReal(&result);
}

// The application surface's pixel as red + green × 256 + blue × 65536.
double Pixel(int32_t x, int32_t y) { return Surface_GetPixel(g_ApplicationSurface, x, y); }

// Which frame of the sprite's art the surface shows where the frame's top-left corner lands at
// (left, top): the frame whose colours all its fully opaque pixels that tell the frames apart
// match; -1 when none or more than one does, -2 when the art has no such pixels.
double FrameShown(const char* sprite, int32_t frames, int32_t left, int32_t top) {
    kwpack::Image art;
    std::string error;
    if (!kwpack::Image_ReadPng(std::string(WELKINOR_RESOURCES "/art/") + sprite + ".png", &art, &error)) return -3;
    const int32_t w = art.width / frames, h = art.height;
    std::vector<int> matches(static_cast<size_t>(frames), 0);
    int telling = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            bool opaque = true, differ = false;
            for (int32_t f = 0; f < frames; ++f) {
                const uint8_t* p = art.At(f * w + x, y);
                const uint8_t* q = art.At(x, y);
                opaque = opaque && p[3] == 255;
                differ = differ || p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
            }
            if (!opaque || !differ) continue;
            ++telling;
            const double seen = Pixel(left + x, top + y);
            for (int32_t f = 0; f < frames; ++f) {
                const uint8_t* p = art.At(f * w + x, y);
                if (seen == p[0] + p[1] * 256.0 + p[2] * 65536.0) ++matches[static_cast<size_t>(f)];
            }
        }
    }
    if (telling == 0) return -2;
    int shown = -1;
    for (int32_t f = 0; f < frames; ++f) {
        if (matches[static_cast<size_t>(f)] == telling) shown = shown == -1 ? f : -1;
    }
    return shown;
}

void SetController(CInstance* controller, const CompiledNameRef& variable, double value) {
    app::Set(controller, variable, value);
}

// Pointer and button messages as the window procedure gives them; seen from the next step on.
void MoveTo(int32_t x, int32_t y) { IO_OnMouseMove(x, y); }
void Press(int32_t x, int32_t y) {
    IO_OnMouseMove(x, y);
    IO_OnMouseDown(1, x, y);
}
void Release(int32_t x, int32_t y) {
    IO_OnMouseMove(x, y);
    IO_OnMouseUp(1, x, y);
}

bool Missing(std::initializer_list<const char*> names) {
    bool missing = false;
    for (const char* name : names) {
        if (Registered(name)) continue;
        if (g_Results) std::fprintf(g_Results, "missing %s\n", name);
        missing = true;
    }
    return missing;
}

// oButFlip (976, 280), oButPaint (976, 200), oButDisplayEdges (344, 716) and oButLayerUp
// (16, 636) at their room places; (x + 4, y + 16) lies on a button's background, clear of its
// icon.
bool Looks(CInstance* c, int step) {
    switch (step) {
        case 1:
            SetController(c, ctl::mouse_over_tools, 1);
            MoveTo(992, 296);
            return false;
        case 2:
            Write("flip_hovered", Pixel(980, 296));
            Write("paint_current", Pixel(980, 216));
            Write("edges_frame", FrameShown("sButDisplayEdges", 2, 344, 716));
            Write("layer_up_frame", FrameShown("sLayerUp", 2, 16 + 6, 636 + 6));
            Press(992, 296);
            return false;
        case 3:
            Write("flip_held", Pixel(980, 296));
            Release(500, 400);
            return false;
        case 4:
            // Drawn in the frame after the click (it may be drawn before the flip button).
            Write("paint_plain", Pixel(980, 216));
            Write("flip_current", Pixel(980, 296));
            Press(360, 732);
            return false;
        case 5:
            Write("edges_clicked_frame", FrameShown("sButDisplayEdges", 2, 344, 716));
            Release(360, 732);
            SetController(c, ctl::current_layer, 5);
            return false;
        case 6:
            Write("layer_up_frame_at_5", FrameShown("sLayerUp", 2, 16 + 6, 636 + 6));
            return true;
        default: return true;
    }
}

// The window grows to 1280 x 1024 as if the user dragged it; the begin step lays the toolbar
// out again and the application surface takes the new size at once, the display's back buffer
// (through which the pointer reaches the room) some frames later.
int g_Resized = 0;
bool Resize(CInstance* c, int step) {
    if (step == 1) {
        SetController(c, ctl::mouse_over_tools, 1);
        OSWindow_SetSize(1280, 1024);
        return false;
    }
    if (g_Resized == 0) {
        if (Surface_GetWidth(g_ApplicationSurface) != 1280 || Surface_GetHeight(g_ApplicationSurface) != 1024)
            return false;
        if (g_Display.backBufferWidth != 1280 || g_Display.backBufferHeight != 1024) return false;
        g_Resized = step;
        Write("window_width", CallBuiltin(c, "window_get_width"));
        Write("window_height", CallBuiltin(c, "window_get_height"));
        MoveTo(1232 + 16, 280 + 16);  // oButFlip, 256 pixels further right
        return false;
    }
    Write("flip_hovered", Pixel(1232 + 4, 280 + 16));
    Write("paint_current", Pixel(1232 + 4, 200 + 16));
    Write("edges_frame", FrameShown("sButDisplayEdges", 2, 344, 972));
    return true;
}

// 1 when the controller's text variable holds exactly `text`, else 0.
double TextIs(CInstance* c, const CompiledNameRef& variable, const char* text) {
    const DynValue* v = app::Var(c, variable);
    return v->Kind() == VALUE_STRING && std::strcmp(DynValue_GetText(v), text) == 0 ? 1 : 0;
}

// The project-file buttons and the undo button clicked at their room places: Save (96, 8) at
// start, an edit, Load (56, 8) of the saved file, Load last autosave (280, 8) with none written,
// then Undo (536, 716). Each press is acted on in the next step's draw events.
bool Project(CInstance* c, int step) {
    const char* sky = std::getenv("KW_TOOLBAR_SKY");
    switch (step) {
        case 1:
            SetController(c, ctl::mouse_over_tools, 1);
            Write("undo_frame_start", FrameShown("sButUndo", 2, 536, 716));
            Write("redo_frame_start", FrameShown("sButRedo", 2, 576, 716));
            Press(112, 24);
            return false;
        case 2: {
            Release(112, 24);
            struct stat st;
            Write("saved", sky && stat(sky, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0);
            Write("caption_saved", std::strcmp(Window_GetCaption(), "dusk.welk") == 0 ? 1 : 0);
            Write("modelname_saved", TextIs(c, project::modelname, "dusk.welk"));
            Write("ask_if_save_saved", app::Get(c, ctl::ask_if_save));
            // An edit as the controller ends one: a vertex painted, then the snapshot.
            app::Set(c, ctl::vertex_color, 0, 255);
            CompiledLocal result;
            ksc_Script_undo_add_layer(c, c, &result, 0, nullptr);
            app::Set(c, ctl::num_redo_layers, 0);
            return false;
        }
        case 3:
            Write("undo_frame_edit", FrameShown("sButUndo", 2, 536, 716));
            Press(72, 24);
            return false;
        case 4:
            Release(72, 24);
            Write("painted_loaded", app::Get(c, ctl::vertex_color, 0));
            Write("undo_layers_loaded", app::Get(c, ctl::num_undo_layers));
            Press(296, 24);
            return false;
        case 5:
            Release(296, 24);
            Write("undo_layers_autosave", app::Get(c, ctl::num_undo_layers));
            Press(552, 732);
            return false;
        case 6:
            Release(552, 732);
            Write("painted_undone", app::Get(c, ctl::vertex_color, 0));
            return false;
        case 7:
            Write("undo_frame_end", FrameShown("sButUndo", 2, 536, 716));
            Write("redo_frame_end", FrameShown("sButRedo", 2, 576, 716));
            return true;
        default: return true;
    }
}

// Whether any pixel of the rectangle (borders inside) has the colour.
double AnyPixel(int32_t left, int32_t top, int32_t right, int32_t bottom, double colour) {
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            if (Pixel(x, y) == colour) return 1;
    return 0;
}

// A menu row's look: the bar's frame (read just inside its left end, where no text lies), and
// whether its text area shows white or black pixels.
void WriteRow(const std::string& name, int32_t left, int32_t top) {
    const double bar = Pixel(left + 1, top + 10);
    Write(name + "_bar", bar == 236 + 236 * 256 + 236 * 65536 ? 0 : bar == 64 + 64 * 256 + 72 * 65536 ? 1 : -1);
    Write(name + "_white_text", AnyPixel(left + 2, top + 1, left + 178, top + 18, 16777215));
    Write(name + "_black_text", AnyPixel(left + 2, top + 1, left + 178, top + 18, 0));
}

// string_width(text) in the current font.
double StringWidth(CInstance* self, const char* text) {
    int id = -1;
    if (!Code_Function_Find("string_width", &id)) return 0;
    CompiledLocal argument, result;
    DynValue_SetString(&argument, text);
    DynValue* argv[] = {&argument};
    Function_CallByIndex(self, self, &result, 1, id, argv);
    return DynValue_ToReal(&result);
}

// A menu row's name, drawn from left + 2, and its shortcut, drawn to end at left + 178: the
// columns between the end of the name's advances and the start of the shortcut's, their number,
// and whether any of them shows anything but the row's bar (a colour read at left + 1).
void WriteRowGap(CInstance* c, const std::string& name, int32_t left, int32_t top, const char* text,
                 const char* shortcut) {
    const auto from = static_cast<int32_t>(left + 2 + StringWidth(c, text));
    const auto to = static_cast<int32_t>(left + 178 - StringWidth(c, shortcut));
    Write(name + "_gap", to - from);
    double ink = 0;
    for (int32_t y = top + 1; y <= top + 18; ++y)
        for (int32_t x = from; x < to; ++x) ink = Pixel(x, y) != Pixel(left + 1, y) ? 1 : ink;
    Write(name + "_gap_ink", ink);
}

// The command buttons and the menus with the real step: oButSelect (760, 732) opens its menu
// at (670, 596), a drag to row 2 and a release there choose it; oButCamera (184, 732) opens its
// menu at (94, 556) and row 1 looks straight down; oCurSolve (336, 24) held for thirty frames
// repairs once (the dialogs are the scripted answerer's).
int g_SolveFrom = 0;
bool Commands(CInstance* c, int step) {
    switch (step) {
        case 1:
            SetController(c, ctl::mouse_over_tools, 1);
            CallBuiltin(c, "draw_set_font", {0});
            MoveTo(760, 732);
            return false;
        case 2:
            Press(760, 732);
            return false;
        case 3:
            Write("menus_after_press", CallBuiltin(c, "instance_number", {app::obj::oMenu}));
            MoveTo(700, 645);
            return false;
        case 4:
            WriteRow("select_row0", 670, 596);
            WriteRow("select_row2", 670, 636);
            WriteRowGap(c, "select_row2", 670, 636, "Select more", "Ctrl Numpad +");
            Write("space_width", StringWidth(c, " "));
            Release(700, 645);
            return false;
        case 5:
            Write("select_menu", app::Get(c, command::select_menu));
            Write("menus_after_release", CallBuiltin(c, "instance_number", {app::obj::oMenu}));
            Press(184, 732);
            return false;
        case 6:
            MoveTo(150, 586);
            return false;
        case 7:
            WriteRow("camera_row1", 94, 576);
            Release(150, 586);
            return false;
        case 8:
            Write("cam_pitch", app::Get(c, command::cam_pitch));
            Write("cam_lz", app::Get(c, command::cam_lz));
            Write("undos_before_solve", app::Get(c, ctl::num_undo_layers));
            Press(336, 24);
            g_SolveFrom = step;
            return false;
        default:
            if (step < g_SolveFrom + 30) return false;
            Write("undos_after_solve", app::Get(c, ctl::num_undo_layers));
            return true;
    }
}

// The colour widgets: the palette's cells after the first frame, then a drag on the hue strip
// (oRainbow at 624, 16) to x + 50 and in the field (oValue at 632, 48) to its top-right corner,
// which makes the picker pure green; the swatch (oColor at 712, 56, 64 x 64) shows it.
double CellCentre(int32_t cell) { return Pixel(848 + 16 * (cell % 8) + 8, 48 + 16 * (cell / 8) + 8); }
bool Colours(CInstance* c, int step) {
    switch (step) {
        case 1:
            SetController(c, ctl::mouse_over_tools, 1);
            MoveTo(500, 400);
            return false;
        case 2:
            for (int32_t cell : {0, 1, 3, 9, 39}) Write("cell_" + std::to_string(cell), CellCentre(cell));
            Press(634, 24);
            return false;
        case 3: MoveTo(674, 300); return false;
        case 4: Release(674, 300); return false;
        case 5: Press(642, 58); return false;
        case 6: MoveTo(707, 48); return false;
        case 7: Release(707, 48); return false;
        case 8:
            Write("swatch_centre", Pixel(712 + 32, 56 + 32));
            Write("cell_0_green", CellCentre(0));
            // The field: white at its top-left corner, the hue darkened a little ten rows down
            // its right edge (clear of the cross-hair at the corner), black along its foot.
            Write("field_top_left", Pixel(632 + 1, 48 + 1));
            Write("field_right", Pixel(632 + 73, 48 + 10));
            Write("field_foot", Pixel(632 + 37, 48 + 73));
            return true;
        default: return true;
    }
}

std::string Scenario() {
    const char* scenario = std::getenv("KW_TOOLBAR_SCENARIO");
    return scenario ? scenario : "";
}

// The built-ins the scenario needs, checked before the first frame is drawn.
bool MissingForScenario() {
    if (Scenario() == "commands")
        return Missing({"draw_sprite_ext", "draw_sprite", "draw_self", "draw_text", "draw_set_font",
                        "draw_set_colour", "draw_set_halign", "instance_number", "string_width"});
    if (Scenario() == "colours")
        return Missing({"draw_sprite_ext", "draw_sprite", "draw_self", "draw_primitive_begin_texture",
                        "draw_vertex_texture_color", "sprite_get_texture", "draw_vertex_colour"});
    if (Scenario() == "resize")
        return Missing({"draw_sprite_ext", "draw_sprite", "draw_self", "window_get_width", "window_get_height",
                        "surface_resize"});
    return Missing({"draw_sprite_ext", "draw_sprite", "draw_self"});
}

double g_WindowWidth = -1, g_WindowHeight = -1;

// As the controller's begin step: a changed window size lays the toolbar out again. In the
// first step the game ends before anything is drawn when a needed built-in is missing.
void BeginStep(CInstance* self, CInstance* other) {
    static bool checked = false;
    if (!checked) {
        checked = true;
        if (MissingForScenario()) {
            if (g_Results) std::fflush(g_Results);
            Game_EndRequest();
            return;
        }
    }
    if (!Registered("window_get_width") || !Registered("window_get_height")) return;
    const double w = CallBuiltin(self, "window_get_width"), h = CallBuiltin(self, "window_get_height");
    if (g_WindowWidth >= 0 && (w != g_WindowWidth || h != g_WindowHeight)) {
        CompiledLocal result;
        ksc_Script_update_gui(self, other, &result, 0, nullptr);
    }
    g_WindowWidth = w;
    g_WindowHeight = h;
}

void GuiDraw(CInstance* self, CInstance*) {
    StackTraceEntry trace("ksc_Object_oController_Draw_64", 1);
    ++g_Step;
    const std::string name = Scenario();
    bool done = true;
    if (name == "looks") done = Looks(self, g_Step);
    if (name == "resize") done = Resize(self, g_Step);
    if (name == "project") done = Project(self, g_Step);
    if (name == "commands") done = Commands(self, g_Step);
    if (name == "colours") done = Colours(self, g_Step);
    if (g_Results) std::fflush(g_Results);
    if (done || g_Step >= kStepLimit) {
        if (!done) {
            Write("stuck_at", g_Step);
            Write("surface_width", Surface_GetWidth(g_ApplicationSurface));
            Write("surface_height", Surface_GetHeight(g_ApplicationSurface));
        }
        Game_EndRequest();
    }
}

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
    using namespace KW_LOCAL;
    const char* results = std::getenv("KW_TOOLBAR_RESULTS");
    g_Results = results ? std::fopen(results, "w") : nullptr;
    ToolbarRoom_SetControllerEvents(BeginStep, GuiDraw);
    Compiled_SetLinkProvider(ToolbarRoom_Link);
    const int code = KilnRun_Main(argc, argv);
    if (g_Results) std::fclose(g_Results);
    Process_Exit(code);
}
