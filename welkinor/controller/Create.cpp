// The controller's create event: the window's limits and caption, the text font, the last
// project folder from nubiform.ini, the start value of every controller variable, the starting
// dome, the axis cross and the palette's create event. The file named on the command line and
// the first undo snapshot follow in the first begin step (Controller_FinishStartup), after the
// toolbar widgets' own create events: the palette's create event would otherwise reset the
// colours that the project loaded.
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/StartupSteps.h"
#include "welkinor/mesh/MeshScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double font0 = 0;
constexpr double ev_create = 0;

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oController_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Object_oController_Create_0", 1);
    CompiledLocal call;
    // The window and the font.
    trace.line = 1;
    Call(self, other, &call, fn::window_set_min_height, BuiltinAt(self, bv::view_hview, 0));
    trace.line = 2;
    Call(self, other, &call, fn::window_set_min_width, BuiltinAt(self, bv::view_wview, 0));
    trace.line = 3;
    SetText(self, modelname, "untitled.welk");
    trace.line = 4;
    CallValues(self, other, &call, fn::window_set_caption, Var(self, modelname));
    trace.line = 5;
    Call(self, other, &call, fn::draw_set_font, KW_LOCAL::font0);
    // The last folder used for a project.
    trace.line = 7;
    TextLocal ini("nubiform.ini"), general("General"), key("directory"), none("");
    CallValues(self, other, &call, fn::ini_open, &ini);
    trace.line = 8;
    SetValue(self, directory, CallValues(self, other, &call, fn::ini_read_string, &general, &key, &none));
    trace.line = 9;
    Call(self, other, &call, fn::ini_close);
    // The camera.
    trace.line = 11;
    Set(self, cam_lx, 1);
    trace.line = 12;
    Set(self, cam_ly, 0);
    trace.line = 13;
    Set(self, cam_lz, 0);
    trace.line = 14;
    Set(self, cam_fov, 70);
    trace.line = 15;
    Set(self, cam_pitch, 0);
    trace.line = 16;
    Set(self, cam_yaw, 0);
    // The pointer on the dome and on the screen.
    trace.line = 18;
    Set(self, mouse_x3d, 0);
    Set(self, mouse_y3d, 0);
    Set(self, mouse_z3d, 0);
    trace.line = 19;
    Set(self, mouse_vertx3d, Get(self, mouse_x3d));
    Set(self, mouse_verty3d, Get(self, mouse_y3d));
    Set(self, mouse_vertz3d, Get(self, mouse_z3d));
    trace.line = 20;
    Set(self, mouse_x3d_previous, Get(self, mouse_x3d));
    Set(self, mouse_y3d_previous, Get(self, mouse_y3d));
    Set(self, mouse_z3d_previous, Get(self, mouse_z3d));
    trace.line = 21;
    Set(self, mouse_xprevious, BuiltinReal(self, bv::mouse_x));
    trace.line = 22;
    Set(self, mouse_yprevious, BuiltinReal(self, bv::mouse_y));
    // 3-D drawing with back faces culled, and the zoom.
    trace.line = 24;
    Call(self, other, &call, fn::d3d_start);
    trace.line = 25;
    Call(self, other, &call, fn::d3d_set_culling, 1);
    trace.line = 26;
    Set(self, cam_dist, 50);
    trace.line = 27;
    Set(self, cam_inside, 1);
    // The display toggles.
    trace.line = 29;
    Set(self, display_edges, 1);
    trace.line = 30;
    Set(self, display_faces, 1);
    trace.line = 31;
    Set(self, display_points, 1);
    trace.line = 32;
    Set(self, display_selection, 1);
    trace.line = 33;
    Set(self, display_sketch, 1);
    trace.line = 34;
    Set(self, display_layers, 1);
    trace.line = 35;
    Set(self, display_axis, 1);
    // Pointer timing, the autosave mark and the window size.
    trace.line = 37;
    Set(self, mouse_still, 0);
    trace.line = 38;
    Set(self, timesinceclick, 20);
    trace.line = 39;
    Set(self, last_autosave, 0);
    trace.line = 40;
    Set(self, window_h_prev, CallReal(self, other, &call, fn::window_get_height));
    trace.line = 41;
    Set(self, window_w_prev, CallReal(self, other, &call, fn::window_get_width));
    // The starting dome.
    trace.line = 43;
    CallScript(ksc_Script_model_init, self, other, &call);
    // The tool and the brush.
    trace.line = 45;
    Set(self, mouse_over_tools, 0);
    trace.line = 46;
    SetText(self, edit_mode, "paint");
    trace.line = 47;
    Set(self, brush_radius, 15);
    // The selection, the clipboard and the undo counters.
    trace.line = 49;
    Set(self, num_selected_vertices, 0);
    trace.line = 50;
    Set(self, selected_vertex, 0, -1);
    trace.line = 51;
    Set(self, num_copy_vertices, 0);
    trace.line = 52;
    Set(self, num_copy_edges, 0);
    trace.line = 53;
    Set(self, num_copy_triangles, 0);
    trace.line = 54;
    Set(self, num_undo_layers, 0);
    trace.line = 55;
    Set(self, num_redo_layers, 0);
    trace.line = 56;
    Set(self, ask_if_save, 0);
    // The brush colours and the tools' state.
    trace.line = 58;
    Set(self, brush_color1, 16777215);
    trace.line = 59;
    Set(self, brush_color2, 255);
    trace.line = 60;
    Set(self, brush_opacity1, 1);
    trace.line = 61;
    Set(self, brush_opacity2, 0.25);
    trace.line = 62;
    Set(self, num_painted_v, 0);
    trace.line = 63;
    Set(self, gradient_startx, 0);
    Set(self, gradient_starty, 0);
    Set(self, gradient_startz, 0);
    trace.line = 64;
    Set(self, brush_group, 0);
    trace.line = 65;
    Set(self, pipette_pressed, 0);
    trace.line = 66;
    Set(self, pipette_create, 0);
    trace.line = 67;
    Set(self, num_fill_v, 0);
    // The grab's start state.
    trace.line = 69;
    Set(self, move_start_vert_x, 0, 0);
    trace.line = 70;
    Set(self, move_start_vert_y, 0, 0);
    trace.line = 71;
    Set(self, move_start_vert_z, 0, Get(self, radius));
    trace.line = 72;
    Set(self, move_start_mouse_x, Get(self, mouse_x3d));
    Set(self, move_start_mouse_y, Get(self, mouse_y3d));
    Set(self, move_start_mouse_z, Get(self, mouse_z3d));
    trace.line = 73;
    Set(self, move_start_mouse_x2d, BuiltinReal(self, bv::mouse_x));
    trace.line = 74;
    Set(self, move_start_mouse_y2d, BuiltinReal(self, bv::mouse_y));
    // Command state.
    trace.line = 76;
    Set(self, collapsed_edge_held_vertex, -1);
    trace.line = 77;
    Set(self, brushmoved, 0);
    trace.line = 78;
    Set(self, shiftcontrol, 0);
    trace.line = 79;
    Set(self, tool_used, 0);
    trace.line = 80;
    Set(self, select_menu, -1);
    trace.line = 81;
    Set(self, sector_list, -1);
    // No vertex in any layer yet; no sketch lines.
    trace.line = 83;
    for (double i = Get(self, min_layer); Compare(i, Get(self, max_layer)) <= 0; i += 1) {
        trace.line = 84;
        Set(self, layer_vertices, i, 0);
    }
    trace.line = 86;
    Set(self, num_sketchlines, 0);
    // The axis cross (lines 88 to 123).
    Controller_BuildAxisModel(self, other, trace);
    // The palette's colours before any file can load into it.
    trace.line = 125;
    With(self, other, obj::oPalette, [&](CInstance* palette, CInstance* caller) {
        trace.line = 126;
        Call(palette, caller, &call, fn::event_perform, KW_LOCAL::ev_create, 0);
    });
    // The file named on the command line and the first snapshot wait for the first begin step.
    trace.line = 128;
    Set(self, startup_open_pending, 1);
}
