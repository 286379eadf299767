// Step 4 of the GUI layer, the pointer. Over the toolbar: the system arrow, and the brush ring
// only while the pointer is in one of the brush-size buttons' 20 x 20 squares (right and
// bottom edges included), as a preview of the size being set. Over the dome: no system
// pointer, but the brush ring, the crosshair sCur and the tool's icon at twice its size, 20
// pixels right of and above the ring's bounding square (the group tool also shows its group's
// swatch on the left).
#include <cmath>
#include <utility>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/gui/GuiDrawing.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double cr_default = 0;
constexpr double cr_none = -1;

// The brush ring around the pointer: a white outline of radius brush_radius - 1 inside a black
// one of brush_radius. `line` is the line of its first statement.
void BrushRing(GuiFrame& g, int32_t line) {
    CInstance* self = g.self;
    const double mx = BuiltinReal(self, bv::mouse_x), my = BuiltinReal(self, bv::mouse_y);
    gui::WhiteThenBlack(g, line, [&](bool white) {
        Call(self, g.other, &g.call, guifn::draw_circle, mx, my, Get(self, brush_radius) - (white ? 1 : 0), 1);
    });
}

// The icon of a tool: its sprite, whether its sub-image is shiftcontrol (else 0), and the line
// of its test (the drawing is on the next line).
struct ToolIcon {
    const char* mode;
    int32_t sprite;
    bool byModifiers;
    int32_t line;
};
constexpr ToolIcon kIcons[] = {
    {"paint", spr::sCurPaint, false, 42},
    {"delete", spr::sCurDelete, true, 44},
    {"fill", spr::sCurFill, false, 46},
    {"create", spr::sCurCreate, false, 48},
    {"move", spr::sCurGrab, true, 50},
    {"pipette", spr::sCurPipette, false, 52},
    {"rotate", spr::sCurGrabRotate, true, 54},
    {"scale", spr::sCurGrabScale, true, 56},
    {"gradient", spr::sCurGradient, true, 58},
    {"pipetteselect", spr::sCurPipetteSelection, true, 60},
    {"group", spr::sCurGroup, false, 62},
    {"movebrush", spr::sCurMove, false, 65},
    {"sketch", spr::sSketchPencil, false, 67},
    {"collapse edge", spr::sCollapseEdge, false, 69},
    {"autofill", spr::sAutofill, false, 71},
    {"beautify", spr::sCurBeautify, false, 73},
    {"flip", spr::sCurFlip, false, 75},
};

// draw_sprite_ext(sprite, subimage, x, y, 2, 2, 0, c_white, 1): twice the size, as it is.
void DrawIcon(GuiFrame& g, int32_t sprite, double subimage, double x, double y) {
    Call(g.self, g.other, &g.call, fn::draw_sprite_ext, sprite, subimage, x, y, 2, 2, 0, gui::c_white, 1);
}

// A sub-image held in a variable, passed as a whole number (truncated toward zero).
double SubimageOf(CInstance* self, const CompiledNameRef& variable) { return std::trunc(Get(self, variable)); }

void OverTheToolbar(GuiFrame& g) {
    CInstance* self = g.self;
    g.trace.line = 19;
    Call(self, g.other, &g.call, guifn::window_set_cursor, cr_default);
    g.trace.line = 20;
    Put(g.over_brush_button, 0);
    for (const auto& [object, line] : {std::pair{obj::oButBrushBig, 21}, std::pair{obj::oButBrushSmall, 24}}) {
        g.trace.line = line;
        With(self, g.other, object, [&](CInstance* button, CInstance* outer) {
            g.trace.line = line + 1;
            const double x = BuiltinReal(button, bv::x), y = BuiltinReal(button, bv::y);
            if (IsTrue(CallReal(button, outer, &g.call, fn::point_in_rectangle, BuiltinReal(button, bv::mouse_x),
                                BuiltinReal(button, bv::mouse_y), x, y, x + 20, y + 20))) {
                g.trace.line = line + 2;
                Put(g.over_brush_button, 1);
            }
        });
    }
    g.trace.line = 27;
    if (IsTrue(Num(g.over_brush_button))) BrushRing(g, 28);
}

void OverTheDome(GuiFrame& g) {
    CInstance* self = g.self;
    g.trace.line = 34;
    Call(self, g.other, &g.call, guifn::window_set_cursor, cr_none);
    BrushRing(g, 36);
    const double mx = BuiltinReal(self, bv::mouse_x), my = BuiltinReal(self, bv::mouse_y);
    g.trace.line = 40;
    Call(self, g.other, &g.call, fn::draw_sprite, spr::sCur, 0, mx, my);
    for (const ToolIcon& icon : kIcons) {
        g.trace.line = icon.line;
        if (!EditModeIs(self, icon.mode)) continue;
        const double r = Get(self, brush_radius);
        g.trace.line = icon.line + 1;
        DrawIcon(g, icon.sprite, icon.byModifiers ? SubimageOf(self, shiftcontrol) : 0, mx + r + 20, my - r - 20);
        if (icon.sprite == spr::sCurGroup) {
            g.trace.line = icon.line + 2;
            DrawIcon(g, spr::sGroups, SubimageOf(self, brush_group), mx - r - 20, my - r - 20);
        }
        return;
    }
}

}  // namespace KW_LOCAL
}  // namespace

void GuiStep4_Pointer(GuiFrame& g) {
    using namespace app;
    using namespace ctl;
    g.trace.line = 18;
    if (IsTrue(Get(g.self, mouse_over_tools))) {
        KW_LOCAL::OverTheToolbar(g);
    } else {
        KW_LOCAL::OverTheDome(g);
    }
}
