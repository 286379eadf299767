// The controller's draw event of the GUI layer: its steps in their fixed order (see
// GuiFrame.h), and the names the steps add (GuiNames.h) joined to the link record.
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/controller/gui/GuiFrame.h"
#include "welkinor/controller/gui/GuiNames.h"
#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {
CompiledNameRef* const kVariables[] = {&gui::w, &gui::h, nullptr};
CompiledNameRef* const kFunctions[] = {
    &guifn::draw_primitive_begin, &guifn::draw_vertex_colour, &guifn::draw_primitive_end, &guifn::draw_set_colour,
    &guifn::draw_set_halign,      &guifn::draw_text,          &guifn::string_width,       &guifn::string_height,
    &guifn::draw_circle,          &guifn::draw_line,          &guifn::draw_line_width,    &guifn::draw_rectangle,
    &guifn::window_set_cursor,    nullptr,
};
CompiledNameRef* const* Variables() { return kVariables; }
CompiledNameRef* const* Functions() { return kFunctions; }
const WelkinorLinkModule kGuiNames(Variables, Functions);
}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oController_Draw_64(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oController_Draw_64", 1);
    GuiFrame g{self, other, trace};
    GuiStep1_StatusBand(g);
    GuiStep2_StatusLine(g);
    GuiStep3_TextDefaults(g);
    GuiStep4_Pointer(g);
    GuiStep5_PointerTiming(g);
    GuiStep6_CullingOff(g);
    GuiStep7_PivotGuides(g);
    GuiStep8_Tooltip(g);
    GuiStep9_CullingOn(g);
}
