/*
 * Prepares what a toolbar test program starts from: a link with a filtered code table and a data
 * file with a thinned-out room, both cut down by the same set of object names. The table has one
 * entry for each real entry, in the same order, with some event functions swapped. Table and bytes
 * are each made on first use and shared by later calls. A failure while making the bytes leaves
 * its reason in ToolbarRoom_Error, so read that after ToolbarRoom_Bytes. Two of the controller's
 * events go through global pointers that a program can change later.
 */
#include "welkinor/ui/tests/ToolbarRoom.h"

#include <cstring>
#include <set>
#include <string>

#include "tools/datafile/welkinor/WelkinorPack.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/ui/CommandNames.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {

// The objects whose events are the real ones.
const std::set<std::string> kObjectsUnderTest = {
    "oButDisplayEdges", "oButDisplayPoints", "oButDisplaySelection", "oButDisplayFaces", "oButDisplaySketch",
    "oDisplayLayers",   "oDisplayAxis",      "oButBrushBig",         "oButBrushSmall",   "oButPaint",
    "oButMove",         "oButSketchPencil",  "oButPipette",          "oButPipetteSelection",
    "oButGradient",     "oButDelete",        "oButCollapseEdge",     "oButCreate",       "oButFill",
    "oButAutofill",     "oButBeautify",      "oButGrab",             "oButGrabRotate",   "oButGrabScale",
    "oButFlip",         "oButGroup",         "oButLayers",           "oButLayerUp",      "oButLayerDown",
    "oButNew",          "oButLoad",          "oButSave",             "oButLoadAutosave", "oButUndo",
    "oButRedo",         "oButExport",        "oButSelect",           "oButCamera",       "oCurSolve",
    "oButCopy",         "oButPaste",         "oButBgColour",         "oButPaletteFromSky", "oMenu",
    "oCameraMenu",
    // The colour widgets.
    "oRainbow",         "oValue",            "oColor",               "oPalette",         "oOpacity1",
    "oOpacity2",        "oTolerance",        "oButHSV",              "oHueSlider",       "oSaturationSlider",
    "oValueSlider",     "oLightSlider",      "oContrastSlider",      "oRedSlider",       "oGreenSlider",
    "oBlueSlider",      "oRedMSlider",       "oGreenMSlider",        "oBlueMSlider",     "oHSVApply",
};

// The object an event entry's name belongs to ("ksc_Object_<object>_<event>_<number>").
std::string ObjectOf(const char* entryName) {
    // Searching from the end lets the object's name contain underscores itself. For
    // "ksc_Object_oButUndo_Create_0" the prefix takes 11 characters and the underscore before the
    // event is at 19, which leaves the 8 characters of oButUndo. A name without the prefix gives
    // an empty string, which is not in kObjectsUnderTest.
    const std::string name = entryName;
    const std::string prefix = "ksc_Object_";
    if (name.rfind(prefix, 0) != 0) return "";
    const size_t number = name.rfind('_');
    const size_t event = name.rfind('_', number - 1);
    return name.substr(prefix.size(), event - prefix.size());
}

// Fills the slot of an event that is to do nothing, so its entry can stay in the table and the
// pointers below can be called without a null check.
void NoEvent(CInstance*, CInstance*) {}

// The stand-in controller's other events (none until a program gives them).
CompiledEventFunction g_ControllerBeginStep = NoEvent;
CompiledEventFunction g_ControllerGuiDraw = NoEvent;

// The controller's create event as far as the toolbar needs it: the start values of what the
// widgets read, the starting dome and the first undo snapshot.
void StandInControllerCreate(CInstance* self, CInstance* other) {
    using namespace app;
    CompiledLocal call;
    SetText(self, ctl::edit_mode, "paint");
    Set(self, ctl::pipette_create, 0);
    Set(self, ctl::mouse_over_tools, 0);
    Set(self, ctl::shiftcontrol, 0);
    for (const CompiledNameRef* flag : {&ctl::display_edges, &ctl::display_faces, &ctl::display_points,
                                        &ctl::display_selection, &ctl::display_sketch, &ctl::display_layers,
                                        &ctl::display_axis})
        Set(self, *flag, 1);
    Set(self, ctl::brush_radius, 15);
    Set(self, ctl::brush_color1, 16777215);
    Set(self, ctl::num_copy_vertices, 0);
    Set(self, command::select_menu, -1);
    Set(self, command::cam_pitch, 0);
    Set(self, command::cam_yaw, 0);
    Set(self, ctl::cam_dist, 50);
    Set(self, ctl::brush_color2, 255);
    Set(self, ctl::brush_opacity1, 1);
    Set(self, ctl::brush_opacity2, 0.25);
    Set(self, ctl::num_selected_vertices, 0);
    Set(self, ctl::brush_group, 0);
    Set(self, ctl::num_undo_layers, 0);
    Set(self, ctl::num_redo_layers, 0);
    Set(self, ctl::undo_worthy, 0);
    Set(self, ctl::last_autosave, 0);
    Set(self, ctl::num_sketchlines, 0);
    SetText(self, project::modelname, "untitled.welk");
    SetText(self, project::directory, "");
    // The model has to exist before the snapshot, since this first layer is the state that undo
    // finally returns to. The undo tests expect the counts to be 1 and 0 from here on.
    CallScript(ksc_Script_model_init, self, other, &call);
    CallScript(ksc_Script_undo_add_layer, self, other, &call);
    // Set after both scripts, so the game starts with 0 here whatever they did to it.
    Set(self, ctl::ask_if_save, 0);
}

// The controller's step as far as the colour widgets need it: every colour widget re-anchored
// and, unless a painting tool is current, moved 500 pixels up out of the view.
void StandInControllerStep(CInstance* self, CInstance* other) {
    using namespace app;
    bool painting = false;
    for (const char* tool : {"paint", "pipette", "gradient", "create"})
        painting = painting || OfIsText(obj::oController, ctl::edit_mode, tool);
    // The callback runs once for each oPaintPar instance, with the widget as self and the
    // controller as other.
    With(self, other, obj::oPaintPar, [&](CInstance* widget, CInstance* controller) {
        CompiledLocal call;
        // Re-anchoring has to come before the shift, or the shift would add up. A widget anchored
        // at y 40 stays at -460 on every hidden step instead of going on to -960, and it is back
        // at 40 on the first step with a painting tool.
        CallScript(ksc_Script_tool_update_location, widget, controller, &call);
        if (!painting) SetBuiltin(widget, bv::y, Builtin(widget, bv::y) - 500);
    });
}

// The vector is static because the link info keeps a bare pointer to its data, which must stay
// valid after the call.
const std::vector<CompiledCodeEntry>& TestCode() {
    static const std::vector<CompiledCodeEntry> table = [] {
        std::vector<CompiledCodeEntry> t;
        for (int32_t i = 0; i < WelkinorLink_CodeCount(); ++i) {
            const CompiledCodeEntry& real = WelkinorLink_CodeTable()[i];
            const std::string object = ObjectOf(real.name);
            // Entries without an event function are kept whatever their name, so the real widgets
            // still find the scripts they call.
            if (!real.event || kObjectsUnderTest.count(object)) {
                t.push_back(real);
            } else if (std::strcmp(real.name, "ksc_Object_oController_Create_0") == 0) {
                t.push_back(Compiled_Event(real.name, StandInControllerCreate));
            } else if (std::strcmp(real.name, "ksc_Object_oController_Step_0") == 0) {
                t.push_back(Compiled_Event(real.name, StandInControllerStep));
            } else if (std::strcmp(real.name, "ksc_Object_oController_Step_1") == 0) {
                // The lambda reads the global pointer at each call. Storing the pointer's present
                // value in the table would fix it at first use, and a later
                // ToolbarRoom_SetControllerEvents would have no effect.
                t.push_back(Compiled_Event(real.name, [](CInstance* self, CInstance* other) { g_ControllerBeginStep(self, other); }));
            } else if (std::strcmp(real.name, "ksc_Object_oController_Draw_64") == 0) {
                t.push_back(Compiled_Event(real.name, [](CInstance* self, CInstance* other) { g_ControllerGuiDraw(self, other); }));
            } else {
                // This also catches the controller's remaining events, since oController is not in
                // kObjectsUnderTest.
                t.push_back(Compiled_Event(real.name, NoEvent));
            }
        }
        return t;
    }();
    return table;
}

}  // namespace KW_LOCAL
}  // namespace

CompiledLinkInfo* ToolbarRoom_Link(CompiledLinkInfo* info) {
    WelkinorLink_Fill(info, nullptr, 0);
    // Set after the fill, so that these two fields replace the real table. Count and pointer must
    // come from the same vector.
    info->codeEntryCount = static_cast<int32_t>(KW_LOCAL::TestCode().size());
    info->codeTable = KW_LOCAL::TestCode().data();
    return info;
}

// The data file packed from the manifest, its room holding the controller and the widgets
// under test only (packed once for the program).
const std::vector<uint8_t>& ToolbarRoom_Bytes() {
    // The result of a failed attempt is kept too: later calls return the same empty vector and do
    // not pack again.
    static const std::vector<uint8_t> bytes = [] {
        kwdata::DataFileWriter writer;
        std::string error;
        std::vector<uint8_t> built;
        if (!kwpack::Pack_Build({WELKINOR_RESOURCES, WELKINOR_FONT}, &writer, &error)) {
            ToolbarRoom_Error() = error;
            return built;
        }
        // The room's instances carry only an object index, so the manifest is loaded here to turn
        // that index into a name. This relies on both using the same object order.
        kwpack::Manifest manifest;
        if (!kwpack::Manifest_Load(WELKINOR_RESOURCES "/manifest.txt", &manifest, &error)) {
            ToolbarRoom_Error() = error;
            return built;
        }
        // A reference into the writer, so erasing here changes the room that Build writes below.
        std::vector<kwdata::RoomInstance>& placed = writer.RoomAt(0).instances;
        std::erase_if(placed, [&](const kwdata::RoomInstance& i) {
            const std::string& object = manifest.objects.at(static_cast<size_t>(i.object)).name;
            return object != "oController" && !KW_LOCAL::kObjectsUnderTest.count(object);
        });
        if (!writer.Build(built, &error)) ToolbarRoom_Error() = error;
        return built;
    }();
    return bytes;
}

std::string& ToolbarRoom_Error() {
    static std::string error;
    return error;
}

void ToolbarRoom_SetControllerEvents(CompiledEventFunction beginStep, CompiledEventFunction guiDraw) {
    using namespace KW_LOCAL;
    // Null becomes NoEvent because the table's lambdas call these pointers unchecked.
    g_ControllerBeginStep = beginStep ? beginStep : NoEvent;
    g_ControllerGuiDraw = guiDraw ? guiDraw : NoEvent;
}
