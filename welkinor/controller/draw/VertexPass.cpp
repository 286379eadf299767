// Section 24, the vertex pass: every vertex, in increasing order, once a frame. A vertex takes
// part when it lies deeper than pick_depth and in the current layer; it is under the brush when
// its screen point lies nearer than brush_radius to the pointer's path since the previous
// frame (so a fast stroke reaches every vertex it passed), the pointer is off the toolbar and
// the tool lets the brush act on vertices. Each taking part gets its mark, and a vertex under
// the brush goes to the held button's step of the current tool: the right button first (paint,
// or the grab tools' selection), else the left (paint, group, delete, fill, autofill; the grab
// tools' cases are empty, their drag works on the whole selection elsewhere).
// The fill and autofill tools ask the mesh about every vertex under the brush: the mesh's
// lookups stay open through the pass, so that each question looks at the rows around its
// vertices.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/VertexPass.h"
#include "welkinor/controller/draw/VertexPassNames.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/mesh/MeshIndex.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

CompiledNameRef* const kVariables[] = {&pass::painted_v, nullptr};
CompiledNameRef* const kFunctions[] = {&pass::draw_primitive_begin,      &pass::draw_primitive_end,
                                       &pass::draw_vertex_color,         &pass::d3d_vertex_colour,
                                       &pass::d3d_vertex_texture_colour, &pass::background_get_texture,
                                       nullptr};
CompiledNameRef* const* Variables() { return kVariables; }
CompiledNameRef* const* Functions() { return kFunctions; }
const WelkinorLinkModule kVertexPassNames(Variables, Functions);

// The grab tools, whose right button edits the selection.
bool GrabTool(CInstance* self) {
    return EditModeIs(self, "move") || EditModeIs(self, "rotate") || EditModeIs(self, "scale");
}

// The left button's switch on the tool, for a vertex under the brush.
void LeftButtonStep(DrawFrame& f, double i) {
    CInstance* self = f.self;
    f.trace.line = 816;
    if (EditModeIs(self, "paint")) {
        VertexPass_Paint(f, i, Get(self, brush_color1), Get(self, brush_opacity1), 818);
    } else if (EditModeIs(self, "group")) {
        VertexPass_Group(f, i);
    } else if (EditModeIs(self, "delete")) {
        VertexPass_DeleteMark(f, i);
    } else if (EditModeIs(self, "fill")) {
        VertexPass_FillPick(f, i);
    } else if (EditModeIs(self, "move")) {
        f.trace.line = 911;
    } else if (EditModeIs(self, "rotate")) {
        f.trace.line = 913;
    } else if (EditModeIs(self, "scale")) {
        f.trace.line = 915;
    } else if (EditModeIs(self, "autofill")) {
        VertexPass_AutofillPick(f, i);
    }
}

}  // namespace KW_LOCAL
}  // namespace

double VertexPass_Find(DrawFrame& f, DynValue* list, double count, double i, int32_t loopLine, int32_t testLine) {
    using namespace app;
    double j = 0;
    for (;; j += 1) {
        f.trace.line = loopLine;
        if (!Lt(j, count)) break;
        f.trace.line = testLine;
        if (Eq(At(list, j), i)) break;
    }
    return j;
}

void Section24_VertexPass(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    const SkyMeshIndexScope lookups(self, (EditModeIs(self, "fill") || EditModeIs(self, "autofill")) && in.Button(mb_left));
    // The pointer, read once for the pass: no input arrives while the draw event runs.
    const double mouseX = BuiltinReal(self, bv::mouse_x), mouseY = BuiltinReal(self, bv::mouse_y);
    for (double i = 0;; i += 1) {
        f.trace.line = 695;
        if (!Lt(i, Get(self, num_vertices))) break;
        f.trace.line = 696;
        SetAt(&f.vertex_destroyed, i, 0);
        f.trace.line = 697;
        const double colour = Get(self, vertex_color, i);
        f.trace.line = 698;
        if (!Gt(Get(self, vertex_d2d, i), Num(f.pick_depth)) ||
            !Eq(Get(self, vertex_layer, i), Get(self, current_layer))) {
            continue;
        }
        f.trace.line = 699;
        Put(f.brush_distance,
            Compiled_Real(CallScript(ksc_Script_point_line_distance, self, f.other, &f.call,
                                     Get(self, vertex_x2d, i), Get(self, vertex_y2d, i), Get(self, mouse_xprevious),
                                     Get(self, mouse_yprevious), mouseX, mouseY, 1)));
        f.trace.line = 700;
        Put(f.in_brush, Lt(Num(f.brush_distance), Get(self, brush_radius)) && !IsTrue(Get(self, mouse_over_tools)) &&
                            ToIndex(Num(f.brush_active)) > 0
                        ? 1
                        : 0);
        VertexPass_Mark(f, i, colour);
        VertexPass_BatchRestart(f);
        f.trace.line = 747;
        if (in.Button(mb_right) && ToIndex(Num(f.in_brush)) > 0) {
            f.trace.line = 748;
            if (EditModeIs(self, "paint")) {
                VertexPass_Paint(f, i, Get(self, brush_color2), Get(self, brush_opacity2), 750);
            } else if (KW_LOCAL::GrabTool(self)) {
                VertexPass_BrushSelection(f, i);
            }
            continue;
        }
        f.trace.line = 815;
        if (in.Button(mb_left) && ToIndex(Num(f.in_brush)) > 0) KW_LOCAL::LeftButtonStep(f, i);
    }
}
