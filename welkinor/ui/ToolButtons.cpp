// The eighteen tool buttons: a click stores the button's tool name in the controller's
// edit_mode (and, for the paint, create and gradient buttons, the tool the colour pipette
// returns to in pipette_create). The current tool's button is drawn hovered and held wherever
// the pointer is, so the toolbar always shows which tool is current. Six icons follow the
// modifier keys through the controller's shiftcontrol.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// Where a button's icon frame comes from.
enum class IconFrame {
    Fixed,      // never set: frame 0
    Modifiers,  // shiftcontrol itself: 0, 1 Shift, 2 Control alone
    ShiftOnly,  // 1 while Shift is held, else 0
};

// The fixed description of one button. It holds no state: which tool is current is known only from
// the controller's edit_mode, so two buttons with the same tool text would light up together.
struct ToolButton {
    // This text is both stored in edit_mode and compared with it, so changing it here also changes
    // what the controller holds after a click.
    const char* tool;        // M, the edit_mode it selects
    // Zero is a real value here, the paint button's, so only a negative number can stand for none.
    double pipetteReturn;    // P, written to pipette_create; negative for none
    IconFrame frame;
};

constexpr double kNoPipetteReturn = -1;

// The draw event of a tool button: the common button with a 32 x 32 rectangle, held while its
// tool is current, the icon centred on it.
void ToolButtonDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, const ToolButton& b) {
    // The order below matters: the hover and held states are worked out from edit_mode as it was
    // before this button's own click, then the click is handled, then the button is drawn.
    const double x = Builtin(self, bv::x);
    const double y = Builtin(self, bv::y);
    if (b.frame == IconFrame::Modifiers) {
        trace.line = 1;
        SetBuiltin(self, bv::image_index, Of(obj::oController, ctl::shiftcontrol));
    }
    trace.line = 2;
    // Being the current tool counts as hovering, so hover alone doesn't tell that the pointer is
    // here. The click test and the drawing below both use this wider meaning.
    const bool hovered = PointerOnButton(self, other, x, y, 32) ||
                         OfIsText(obj::oController, ctl::edit_mode, b.tool);
    const double hover = hovered ? 1 : 0;
    trace.line = 3;
    // The product is nonzero only when both factors are, so a hovered button with the mouse button
    // up gives 1 * 0 = 0 and is drawn held only if its tool is current.
    const bool held = IsTrue(hover * LeftButtonHeld(self, other)) || OfIsText(obj::oController, ctl::edit_mode, b.tool);
    const double down = held ? 1 : 0;
    trace.line = 4;
    // As hover is 1 for the current tool, a press elsewhere also gets here and stores the name
    // that is already set. That doesn't undo a click on another button: if the current tool's
    // button draws first, the clicked one overwrites the name afterwards; if it draws later,
    // edit_mode no longer matches and it doesn't write.
    if (IsTrue(hover) && LeftButtonPressed(self, other)) {
        // The writes go through the controller parameter, because self inside the lambda is still
        // the button.
        With(self, other, obj::oController, [&](CInstance* controller, CInstance*) {
            trace.line = 5;
            SetText(controller, ctl::edit_mode, b.tool);
            // Tools without a return value leave the earlier one standing. After create (1) a
            // click on the pipette, which has -1, keeps pipette_create at 1, so the pipette still
            // leads back to create.
            if (b.pipetteReturn >= 0) {
                trace.line = 6;
                Set(controller, ctl::pipette_create, b.pipetteReturn);
            }
        });
    }
    if (b.frame == IconFrame::ShiftOnly) {
        trace.line = 8;
        // Only the value 1 changes the icon: shiftcontrol 2, Control alone, gives frame 0 here,
        // while a Modifiers button would show frame 2.
        SetBuiltin(self, bv::image_index, Eq(Of(obj::oController, ctl::shiftcontrol), 1) ? 1 : 0);
    }
    trace.line = 9;
    // The background goes first so that the icon lies on top of it. Both numbers date from before
    // the click, so a button drawn ahead of the clicked one still looks current for the rest of
    // that frame.
    DrawButtonBackground(self, other, spr::sButBg1, hover, x, y, kButtonBgSize, down);
    trace.line = 10;
    DrawCentredIcon(self, other, x, y);
}

// The three return values are 0 for paint, 1 for create and 2 for gradient; a further tool that
// the pipette should return to needs a number of its own.
constexpr ToolButton kPaint{"paint", 0, IconFrame::Fixed};
// The constant's name and its tool text differ: this one selects "movebrush", while "move" belongs
// to kGrab.
constexpr ToolButton kMove{"movebrush", kNoPipetteReturn, IconFrame::Fixed};
constexpr ToolButton kSketchPencil{"sketch", kNoPipetteReturn, IconFrame::Fixed};
constexpr ToolButton kPipette{"pipette", kNoPipetteReturn, IconFrame::Fixed};
constexpr ToolButton kPipetteSelection{"pipetteselect", kNoPipetteReturn, IconFrame::Modifiers};
constexpr ToolButton kGradient{"gradient", 2, IconFrame::Modifiers};
// ShiftOnly fits this tool because its tooltip gives a meaning to Shift alone, so Control leaves
// the icon as it is.
constexpr ToolButton kDelete{"delete", kNoPipetteReturn, IconFrame::ShiftOnly};
// The space is part of the tool text and has to be kept wherever the name is compared.
constexpr ToolButton kCollapseEdge{"collapse edge", kNoPipetteReturn, IconFrame::Fixed};
constexpr ToolButton kCreate{"create", 1, IconFrame::Fixed};
constexpr ToolButton kFill{"fill", kNoPipetteReturn, IconFrame::Fixed};
constexpr ToolButton kAutofill{"autofill", kNoPipetteReturn, IconFrame::Fixed};
constexpr ToolButton kBeautify{"beautify", kNoPipetteReturn, IconFrame::Fixed};
// The three grab tools select "move", "rotate" and "scale", and their icons all take shiftcontrol
// as the frame.
constexpr ToolButton kGrab{"move", kNoPipetteReturn, IconFrame::Modifiers};
constexpr ToolButton kGrabRotate{"rotate", kNoPipetteReturn, IconFrame::Modifiers};
constexpr ToolButton kGrabScale{"scale", kNoPipetteReturn, IconFrame::Modifiers};
constexpr ToolButton kFlip{"flip", kNoPipetteReturn, IconFrame::Fixed};
constexpr ToolButton kGroup{"group", kNoPipetteReturn, IconFrame::Fixed};
constexpr ToolButton kLayers{"layers", kNoPipetteReturn, IconFrame::Fixed};

}  // namespace KW_LOCAL
}  // namespace

// The events from here on come in pairs: Create registers the button with its tooltip, and Draw
// passes the button's constant to ToolButtonDraw, which does the hit test, the click and the
// drawing. A new tool needs a constant and both events.
void ksc_Object_oButPaint_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButPaint_Create_0", 1);
    ButtonCreate(self, other, trace, "Paint brush", 1, 0);
}
void ksc_Object_oButPaint_Draw_0(CInstance* self, CInstance* other) {
    // The trace entry lives until the event ends and is passed by reference, so the lines
    // ToolButtonDraw sets are recorded under this event's name.
    StackTraceEntry trace("ksc_Object_oButPaint_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kPaint);
}

void ksc_Object_oButMove_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButMove_Create_0", 1);
    ButtonCreate(self, other, trace, "Move Brush", 1, 1);
}
void ksc_Object_oButMove_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButMove_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kMove);
}

void ksc_Object_oButSketchPencil_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButSketchPencil_Create_0", 1);
    // The tooltip describes the tool's two mouse buttons; the toolbar button itself answers only
    // to the left one.
    ButtonCreate(self, other, trace, "LMB: Sketch pencil | RMB: Erase", 0, 1);
}
void ksc_Object_oButSketchPencil_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButSketchPencil_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kSketchPencil);
}

void ksc_Object_oButPipette_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButPipette_Create_0", 1);
    ButtonCreate(self, other, trace, "Color pipette", 1, 0);
}
void ksc_Object_oButPipette_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButPipette_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kPipette);
}

void ksc_Object_oButPipetteSelection_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButPipetteSelection_Create_0", 1);
    ButtonCreate(self, other, trace, "Select by color", 1, 1);
}
void ksc_Object_oButPipetteSelection_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButPipetteSelection_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kPipetteSelection);
}

void ksc_Object_oButGradient_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButGradient_Create_0", 1);
    ButtonCreate(self, other, trace, "Linear gradient | Shift/Control: Radial gradient", 1, 0);
}
void ksc_Object_oButGradient_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButGradient_Draw_0", 1);
    // A click here writes both "gradient" to edit_mode and 2 to pipette_create.
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kGradient);
}

void ksc_Object_oButDelete_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButDelete_Create_0", 1);
    ButtonCreate(self, other, trace, "Delete brush | Shift: Delete only triangles", 1, 1);
}
void ksc_Object_oButDelete_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButDelete_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kDelete);
}

void ksc_Object_oButCollapseEdge_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButCollapseEdge_Create_0", 1);
    ButtonCreate(self, other, trace, "Collapse Edge", 1, 1);
}
void ksc_Object_oButCollapseEdge_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButCollapseEdge_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kCollapseEdge);
}

void ksc_Object_oButCreate_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButCreate_Create_0", 1);
    // The tooltip mentions Shift, but kCreate has a Fixed frame, so the icon doesn't change while
    // Shift is held.
    ButtonCreate(self, other, trace, "Create vertices|Shift: Combined with Beautify", 1, 0);
}
void ksc_Object_oButCreate_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButCreate_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kCreate);
}

void ksc_Object_oButFill_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButFill_Create_0", 1);
    ButtonCreate(self, other, trace, "Create triangle faces", 1, 0);
}
void ksc_Object_oButFill_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButFill_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kFill);
}

void ksc_Object_oButAutofill_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButAutofill_Create_0", 1);
    ButtonCreate(self, other, trace, "Autofill triangle faces", 1, 0);
}
void ksc_Object_oButAutofill_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButAutofill_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kAutofill);
}

void ksc_Object_oButBeautify_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButBeautify_Create_0", 1);
    ButtonCreate(self, other, trace, "Beautify(Even out triangle mapping)", 1, 0);
}
void ksc_Object_oButBeautify_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButBeautify_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kBeautify);
}

void ksc_Object_oButGrab_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButGrab_Create_0", 1);
    ButtonCreate(self, other, trace, "LMB: Move vertices | RMB: Select vertices", 1, 1);
}
void ksc_Object_oButGrab_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButGrab_Draw_0", 1);
    // This draws the button that selects "move"; oButMove above selects "movebrush".
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kGrab);
}

void ksc_Object_oButGrabRotate_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButGrabRotate_Create_0", 1);
    ButtonCreate(self, other, trace, "LMB: Rotate vertices | RMB: Select vertices", 1, 1);
}
void ksc_Object_oButGrabRotate_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButGrabRotate_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kGrabRotate);
}

void ksc_Object_oButGrabScale_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButGrabScale_Create_0", 1);
    ButtonCreate(self, other, trace, "LMB: Scale vertices | RMB: Select vertices", 1, 1);
}
void ksc_Object_oButGrabScale_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButGrabScale_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kGrabScale);
}

void ksc_Object_oButFlip_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButFlip_Create_0", 1);
    ButtonCreate(self, other, trace, "Flip edge", 1, 0);
}
void ksc_Object_oButFlip_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButFlip_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kFlip);
}

void ksc_Object_oButGroup_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButGroup_Create_0", 1);
    ButtonCreate(self, other, trace, "Vertex groups", 1, 1);
}
void ksc_Object_oButGroup_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButGroup_Draw_0", 1);
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kGroup);
}

void ksc_Object_oButLayers_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButLayers_Create_0", 1);
    ButtonCreate(self, other, trace, "Polygon layers", 0, 1);
}
void ksc_Object_oButLayers_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButLayers_Draw_0", 1);
    // Like the other Fixed buttons without a return value, this one changes nothing on the
    // controller but edit_mode.
    KW_LOCAL::ToolButtonDraw(self, other, trace, KW_LOCAL::kLayers);
}
