// The gradient's release, inside the dome point's hit branch: with "gradient", the pointer off
// the toolbar, a start point set and the left (or the right) button released while the other
// is not held, the brush colours are blended over the vertices from the start point to this
// frame's dome point. Each selected vertex (every vertex when none is, whatever its layer) takes
// merge_color(its colour, merge_color(start colour, end colour, t), lerp(start opacity, end
// opacity, t)), t being its offset from the start along the drag (with Shift or Ctrl its
// distance from the start) over the drag's length, clamped to 0..1. The left button blends from
// brush 1 to brush 2, the right one the other way. The gradient takes its own undo snapshot; a
// release where it was pressed changes nothing and takes none.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/controller/StrokeSnapshot.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// What one release blends: the start point, the unit drag direction and its length, and the
// colours and opacities at the start and at the end.
struct Gradient {
    double sx, sy, sz;
    double dx, dy, dz;
    double length;
    double color_start, color_end, opacity_start, opacity_end;
};

// The colours and opacities at the start and at the end, from these brush variables; `line` is
// the first statement's line.
void TakeEnds(DrawFrame& f, Gradient& g, const CompiledNameRef& colour_start, const CompiledNameRef& colour_end,
              const CompiledNameRef& opacity_start, const CompiledNameRef& opacity_end, int32_t line) {
    f.trace.line = line;
    g.color_start = Get(f.self, colour_start);
    f.trace.line = line + 1;
    g.color_end = Get(f.self, colour_end);
    f.trace.line = line + 2;
    g.opacity_start = Get(f.self, opacity_start);
    f.trace.line = line + 3;
    g.opacity_end = Get(f.self, opacity_end);
}

// One vertex blended; `line` is the line of the body's first statement.
void Blend(DrawFrame& f, const Gradient& g, double v, int32_t line) {
    CInstance* self = f.self;
    CInstance* other = f.other;
    double t;
    f.trace.line = line;
    if (Compiled_NotEqualReal(Get(self, shiftcontrol), 0)) {
        f.trace.line = line + 1;
        t = CallReal(self, other, &f.call, fn::point_distance_3d, g.sx, g.sy, g.sz, Get(self, vertex_x, v),
                     Get(self, vertex_y, v), Get(self, vertex_z, v)) /
            g.length;
    } else {
        f.trace.line = line + 3;
        t = -Compiled_Real(CallScript(ksc_Script_plane_point_distance, self, other, &f.call, g.sx, g.sy, g.sz, g.dx,
                                      g.dy, g.dz, Get(self, vertex_x, v), Get(self, vertex_y, v),
                                      Get(self, vertex_z, v))) /
            g.length;
    }
    f.trace.line = line + 5;
    t = CallReal(self, other, &f.call, fn::median, 0, t, 1);
    f.trace.line = line + 6;
    const double blended = CallReal(self, other, &f.call, fn::merge_color, g.color_start, g.color_end, t);
    const double opacity = CallReal(self, other, &f.call, fn::lerp, g.opacity_start, g.opacity_end, t);
    Set(self, vertex_color, v,
        CallReal(self, other, &f.call, fn::merge_color, Get(self, vertex_color, v), blended, opacity));
}

}  // namespace KW_LOCAL
}  // namespace

void Section6_GradientRelease(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    CInstance* other = f.other;
    const Input in{self, other, &f.call};
    f.trace.line = 89;
    if (!(EditModeIs(self, "gradient") &&
          ((in.ButtonReleased(mb_left) && !in.Button(mb_right)) ||
           (in.ButtonReleased(mb_right) && !in.Button(mb_left))) &&
          !IsTrue(Get(self, mouse_over_tools)) &&
          !(Compiled_EqualReal(Get(self, gradient_startx), 0) && Compiled_EqualReal(Get(self, gradient_starty), 0) &&
            Compiled_EqualReal(Get(self, gradient_startz), 0)))) {
        return;
    }
    Gradient g{};
    g.sx = Get(self, gradient_startx);
    g.sy = Get(self, gradient_starty);
    g.sz = Get(self, gradient_startz);
    f.trace.line = 90;
    g.dx = Get(self, mouse_x3d) - g.sx;
    f.trace.line = 91;
    g.dy = Get(self, mouse_y3d) - g.sy;
    f.trace.line = 92;
    g.dz = Get(self, mouse_z3d) - g.sz;
    f.trace.line = 93;
    if (Compiled_EqualReal(g.dx, 0) && Compiled_EqualReal(g.dy, 0) && Compiled_EqualReal(g.dz, 0)) return;
    f.trace.line = 95;
    g.length = CallReal(self, other, &f.call, fn::sqrt, g.dx * g.dx + g.dy * g.dy + g.dz * g.dz);
    f.trace.line = 96;
    g.dx /= g.length;
    f.trace.line = 97;
    g.dy /= g.length;
    f.trace.line = 98;
    g.dz /= g.length;
    f.trace.line = 100;
    if (in.ButtonReleased(mb_left)) {
        TakeEnds(f, g, brush_color1, brush_color2, brush_opacity1, brush_opacity2, 101);
    } else {
        TakeEnds(f, g, brush_color2, brush_color1, brush_opacity2, brush_opacity1, 106);
    }
    f.trace.line = 111;
    if (Compiled_GreaterReal(Get(self, num_selected_vertices), 0)) {
        for (double i = 0; f.trace.line = 112, Lt(i, Get(self, num_selected_vertices)); i += 1) {
            f.trace.line = 113;
            Blend(f, g, Get(self, selected_vertex, i), 114);
        }
    } else {
        for (double v = 0; f.trace.line = 124, Lt(v, Get(self, num_vertices)); v += 1) Blend(f, g, v, 126);
    }
    TakeStrokeSnapshot(self, other, &f.call, f.trace, 141);
}
