// tool_pos_lock, tool_update_location and update_gui: every widget keeps its distance from two
// edges of view 0, and view 0 grows with the window (one room pixel per window pixel), so that
// a larger window shows more of the dome with the toolbar along its edges.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// The result slot of update_gui's calls. Each answer is taken out as a double, or ignored, before
// the next call writes here, so one slot serves even the nested calls.
CompiledUnitStatic g_Scratch;

// The room's own size, below which the view never shrinks.
constexpr double kRoomWidth = 1024;
constexpr double kRoomHeight = 768;

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_tool_pos_lock(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    (void)other;
    StackTraceEntry trace("ksc_Script_tool_pos_lock", 1);
    trace.line = 1;
    Set(self, widget::hlock, Arg(argc, args, 0));
    trace.line = 2;
    Set(self, widget::vlock, Arg(argc, args, 1));
    trace.line = 3;
    if (Eq(Get(self, widget::hlock), 0)) {
        trace.line = 4;
        Set(self, widget::xlock, Builtin(self, bv::x));
    } else {
        trace.line = 6;
        // Negative for a widget inside the view: x = 976 in a view 1024 wide stores -48, and
        // tool_update_location puts the widget at 1232 once the view is 1280 wide. The view must
        // still have the width x was laid out for, or a wrong distance is stored.
        Set(self, widget::xlock, Builtin(self, bv::x) - BuiltinAt(self, bv::view_wview, 0));
    }
    trace.line = 7;
    if (Eq(Get(self, widget::vlock), 0)) {
        trace.line = 8;
        Set(self, widget::ylock, Builtin(self, bv::y));
    } else {
        trace.line = 10;
        Set(self, widget::ylock, Builtin(self, bv::y) - BuiltinAt(self, bv::view_hview, 0));
    }
    return result;
}

DynValue* ksc_Script_tool_update_location(CInstance* self, CInstance* other, DynValue* result, int argc,
                                          DynValue** args) {
    using namespace app;
    (void)other, (void)argc, (void)args;
    StackTraceEntry trace("ksc_Script_tool_update_location", 1);
    trace.line = 1;
    // The position comes from the stored anchor, not from the current x, so repeated calls do not
    // add up, and a position set elsewhere in between is overwritten.
    if (Eq(Get(self, widget::hlock), 0)) {
        trace.line = 2;
        SetBuiltin(self, bv::x, Get(self, widget::xlock));
    } else {
        trace.line = 4;
        SetBuiltin(self, bv::x, BuiltinAt(self, bv::view_wview, 0) + Get(self, widget::xlock));
    }
    trace.line = 5;
    if (Eq(Get(self, widget::vlock), 0)) {
        trace.line = 6;
        SetBuiltin(self, bv::y, Get(self, widget::ylock));
    } else {
        trace.line = 8;
        SetBuiltin(self, bv::y, BuiltinAt(self, bv::view_hview, 0) + Get(self, widget::ylock));
    }
    return result;
}

DynValue* ksc_Script_update_gui(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace KW_LOCAL;
    (void)argc, (void)args;
    StackTraceEntry trace("ksc_Script_update_gui", 1);
    DynValue* scratch = &g_Scratch.value;
    trace.line = 1;
    // Width and height have separate floors: a window of 800 x 900 gives a view of 1024 x 900.
    const double w = CallReal(self, other, scratch, fn::max, kRoomWidth, CallReal(self, other, scratch, fn::window_get_width));
    trace.line = 2;
    const double h =
        CallReal(self, other, scratch, fn::max, kRoomHeight, CallReal(self, other, scratch, fn::window_get_height));
    trace.line = 4;
    // The view sizes must be written before the widgets are moved below: tool_update_location
    // reads them for right and bottom anchors, and with the old sizes those widgets would stay at
    // the former edges.
    SetBuiltinAt(self, bv::view_wview, 0, w);
    trace.line = 5;
    SetBuiltinAt(self, bv::view_hview, 0, h);
    trace.line = 6;
    SetBuiltinAt(self, bv::view_wport, 0, w);
    trace.line = 7;
    SetBuiltinAt(self, bv::view_hport, 0, h);
    trace.line = 9;
    Call(self, other, scratch, fn::display_set_gui_size, w, h);
    trace.line = 10;
    const double surface = Builtin(self, bv::application_surface);
    // Read back after display_set_gui_size, so that the surface takes the GUI size the runner
    // reports.
    const double guiWidth = CallReal(self, other, scratch, fn::display_get_gui_width);
    const double guiHeight = CallReal(self, other, scratch, fn::display_get_gui_height);
    Call(self, other, scratch, fn::surface_resize, surface, guiWidth, guiHeight);
    trace.line = 12;
    // Reaches instances of oToolParent and of its descendants. Each needs its tool_pos_lock call
    // first, since the script reads all its anchor values from there.
    With(self, other, obj::oToolParent, [&](CInstance* instance, CInstance* caller) {
        trace.line = 13;
        CallScript(ksc_Script_tool_update_location, instance, caller, scratch);
    });
    return result;
}
