/*
 * Looks after the saved vertex colours and after the counts that tell whether they still belong to
 * the mesh on the dome. SaveVertexColours copies the live colours and then has the undo, redo and
 * vertex counts noted on oButHSV, where MeshChangedSinceCopy later compares them with the
 * controller's. RestoreVertexColours copies the other way, so it has an effect only after a save.
 */
#include "welkinor/ui/ColourMode.h"

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/WidgetScript.h"

namespace app {

namespace {
namespace KW_LOCAL {

constexpr double c_black = 0;
constexpr double fa_left = 0;
constexpr double fa_center = 1;

// A slider missing here would keep its value after Apply and act a second time, on the new saved
// colours.
constexpr int32_t kSliders[] = {obj::oHueSlider,  obj::oSaturationSlider, obj::oValueSlider, obj::oLightSlider,
                                obj::oContrastSlider, obj::oRedSlider,     obj::oGreenSlider, obj::oBlueSlider,
                                obj::oRedMSlider, obj::oGreenMSlider,     obj::oBlueMSlider};

}  // namespace KW_LOCAL
}  // namespace

bool InColourMode() { return OfIsText(obj::oController, ctl::edit_mode, "hsv"); }

void SaveVertexColours(CInstance* controller) {
    for (double i = 0; Lt(i, Get(controller, ctl::num_vertices)); i += 1) {
        Set(controller, ctl::vertcolor, i, Get(controller, ctl::vertex_color, i));
    }
    NoteCopiedMesh(controller);
}

void NoteCopiedMesh(CInstance* controller) {
    SetOf(obj::oButHSV, widget::copied_undo_layers, Get(controller, ctl::num_undo_layers));
    SetOf(obj::oButHSV, widget::copied_redo_layers, Get(controller, ctl::num_redo_layers));
    SetOf(obj::oButHSV, widget::copied_vertices, Get(controller, ctl::num_vertices));
}

bool MeshChangedSinceCopy(CInstance* button) {
    // One differing count is enough; the -1 set when oButHSV is created therefore counts as
    // changed.
    return Ne(Get(button, widget::copied_undo_layers), Of(obj::oController, ctl::num_undo_layers)) ||
           Ne(Get(button, widget::copied_redo_layers), Of(obj::oController, ctl::num_redo_layers)) ||
           Ne(Get(button, widget::copied_vertices), Of(obj::oController, ctl::num_vertices));
}

void RestoreVertexColours(CInstance* controller) {
    // The saved colours run up to the vertex count of the last copy (none before the first copy
    // that found vertices).
    for (double i = 0; Lt(i, Get(controller, ctl::num_vertices)); i += 1) {
        // Saving fills the indexes from 0 upwards, so the first gap ends the copy: with 5 saved
        // colours and 7 vertices, 5 and 6 are left alone.
        if (!HasElement(Var(controller, ctl::vertcolor), i)) break;
        Set(controller, ctl::vertex_color, i, Get(controller, ctl::vertcolor, i));
    }
}

void NeutralSliders() {
    for (int32_t slider : KW_LOCAL::kSliders) SetOf(slider, widget::value, 0.5);
}

void DrawCentredLabel(CInstance* self, CInstance* other, double x, double y, DynValue* text) {
    using namespace KW_LOCAL;
    CompiledLocal call;
    Call(self, other, &call, fn::draw_set_colour, c_black);
    Call(self, other, &call, fn::draw_set_halign, fa_center);
    DynValue at[] = {DynValue_Real(x), DynValue_Real(y)};
    DynValue scale = DynValue_Real(1), angle = DynValue_Real(0);
    CallValues(self, other, &call, fn::draw_text_transformed, &at[0], &at[1], text, &scale, &scale, &angle);
    // The draw colour is not put back and stays black.
    Call(self, other, &call, fn::draw_set_halign, fa_left);
}

}  // namespace app
