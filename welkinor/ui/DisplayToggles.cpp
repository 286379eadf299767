// The seven display toggles along the lower left of the view: a click flips one of the
// controller's display flags, and the icon shows the flag (frame 0 while the part is shown,
// frame 1 while it is hidden) from the frame of the click on.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// The draw event of a toggle of the flag: the common button with a 32 x 32 rectangle.
void ToggleDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, const CompiledNameRef& flag) {
    CompiledLocal call;
    const ButtonState b = PlainButtonState(self, other, trace, 32);
    if (b.clicked) {
        // The flag belongs to the controller, not to the button, so the flip has to run with the
        // controller's instance; self outside the lambda is still the button.
        With(self, other, obj::oController, [&](CInstance* controller, CInstance*) {
            trace.line = 4;
            // Going through IsTrue stores exactly 0 or 1 whatever was there before, which the
            // frame computed below as 1 - flag relies on.
            Set(controller, flag, IsTrue(Get(controller, flag)) ? 0 : 1);
        });
    }
    trace.line = 9;
    DrawButtonBackground(self, other, spr::sButBg1, b.hover, b.x, b.y, kButtonBgSize, b.down);
    trace.line = 10;
    // The flag is read again from the controller after a possible click: a flag just turned from 1
    // to 0 gives frame 1 - 0 = 1. This must come before draw_self, which draws the sprite at
    // image_index.
    SetBuiltin(self, bv::image_index, 1 - Of(obj::oController, flag));
    trace.line = 11;
    // Drawn after the background so that the icon lies on top of it.
    Call(self, other, &call, fn::draw_self);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oButDisplayEdges_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    // The trace entry carries this event's own name into the shared helper, which only moves its
    // line number.
    StackTraceEntry trace("ksc_Object_oButDisplayEdges_Create_0", 1);
    // ButtonCreate also sets image_speed to 0; without that the icon's frame would advance by
    // itself between the draw events that set it. The anchor pair 0, 1 is the same for all seven
    // toggles.
    ButtonCreate(self, other, trace, "Display edges", 0, 1);
}
void ksc_Object_oButDisplayEdges_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButDisplayEdges_Draw_0", 1);
    // The flag passed here is all that sets this toggle's drawing and click apart from the
    // others'.
    KW_LOCAL::ToggleDraw(self, other, trace, ctl::display_edges);
}

void ksc_Object_oButDisplayPoints_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButDisplayPoints_Create_0", 1);
    ButtonCreate(self, other, trace, "Display vertices", 0, 1);
}
void ksc_Object_oButDisplayPoints_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButDisplayPoints_Draw_0", 1);
    // The flag is named for points, while the tooltip calls the same thing vertices.
    KW_LOCAL::ToggleDraw(self, other, trace, ctl::display_points);
}

void ksc_Object_oButDisplaySelection_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButDisplaySelection_Create_0", 1);
    ButtonCreate(self, other, trace, "Display selection", 0, 1);
}
void ksc_Object_oButDisplaySelection_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButDisplaySelection_Draw_0", 1);
    KW_LOCAL::ToggleDraw(self, other, trace, ctl::display_selection);
}

void ksc_Object_oButDisplayFaces_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButDisplayFaces_Create_0", 1);
    ButtonCreate(self, other, trace, "Display triangle faces", 0, 1);
}
void ksc_Object_oButDisplayFaces_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButDisplayFaces_Draw_0", 1);
    KW_LOCAL::ToggleDraw(self, other, trace, ctl::display_faces);
}

void ksc_Object_oButDisplaySketch_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButDisplaySketch_Create_0", 1);
    ButtonCreate(self, other, trace, "Display sketch", 0, 1);
}
void ksc_Object_oButDisplaySketch_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButDisplaySketch_Draw_0", 1);
    KW_LOCAL::ToggleDraw(self, other, trace, ctl::display_sketch);
}

void ksc_Object_oDisplayLayers_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oDisplayLayers_Create_0", 1);
    ButtonCreate(self, other, trace, "Display layers other than active layer", 0, 1);
}
void ksc_Object_oDisplayLayers_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oDisplayLayers_Draw_0", 1);
    // By its tooltip this flag concerns the layers other than the active one; the toggle itself
    // only flips and shows the number.
    KW_LOCAL::ToggleDraw(self, other, trace, ctl::display_layers);
}

void ksc_Object_oDisplayAxis_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oDisplayAxis_Create_0", 1);
    ButtonCreate(self, other, trace, "Display axis cross and circles", 0, 1);
}
void ksc_Object_oDisplayAxis_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oDisplayAxis_Draw_0", 1);
    // A single flag stands for both the axis cross and the circles named in the tooltip, so one
    // click switches them together.
    KW_LOCAL::ToggleDraw(self, other, trace, ctl::display_axis);
}
