/*
 * Draws a ring around a centre out of triangles, either as one continuous band or as separate
 * dashes. Both scripts hand their arguments to BeginRing, which fills a Ring with the angle step
 * and the two radii and opens the primitive. They then walk the angle from 0 to 360, turn it into
 * a unit direction and let RingVertex scale that to the inner or outer radius. A script that got
 * true from BeginRing must end the primitive itself; after false it must not.
 */
#include "welkinor/ui/RingDrawing.h"

#include "welkinor/AppScript.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// One slot per script for the answers of the built-ins. Each call is given the same slot again, so
// a value needed later has to be copied out first, as dx and dy are.
CompiledUnitStatic g_SolidScratch;
CompiledUnitStatic g_DashedScratch;

// The entries are non-const pointers, so whoever walks the table can write to the references. A
// further built-in goes in before the null, which marks the end.
CompiledNameRef* const kFunctionRefs[] = {
    &ring::draw_primitive_begin, &ring::draw_vertex_colour, &ring::draw_primitive_end,
    &ring::lengthdir_x,          &ring::lengthdir_y,        nullptr,
};

constexpr double pr_trianglelist = 4;
constexpr double pr_trianglestrip = 5;

// What both scripts work with: their arguments, the angle step and the two radii.
struct Ring {
    double x, y, radius, width, colour, alpha, segments;
    double step, inner, outer;
};

// The start both scripts share: the arguments read, the step and radii worked out and the
// primitive begun. Without a positive number of segments the angle would never pass 360 (a
// negative count turns it backwards for ever): then nothing is begun and the answer is false.
bool BeginRing(CInstance* self, CInstance* other, DynValue* scratch, StackTraceEntry& trace, int argc,
               DynValue** args, double primitive, Ring* r) {
    *r = Ring{Arg(argc, args, 0), Arg(argc, args, 1), Arg(argc, args, 2), Arg(argc, args, 3),
              Arg(argc, args, 4), Arg(argc, args, 5), Arg(argc, args, 6), 0, 0, 0};
    // This test comes before the division and before draw_primitive_begin, so a refused ring
    // leaves no primitive open.
    if (!Compiled_GreaterReal(r->segments, 0)) return false;
    trace.line = 1;
    r->step = 360 / r->segments;
    trace.line = 2;
    Call(self, other, scratch, ring::draw_primitive_begin, primitive);
    trace.line = 3;
    // The width is centred on the radius: radius 50 and width 10 give 45 and 55.
    const double half = r->width * 0.5;
    r->inner = r->radius - half;
    r->outer = r->radius + half;
    return true;
}

// draw_vertex_colour(x + dx × distance, y + dy × distance, colour, alpha)
void RingVertex(CInstance* self, CInstance* other, DynValue* scratch, const Ring& r, double dx, double dy,
                double distance) {
    Call(self, other, scratch, ring::draw_vertex_colour, r.x + dx * distance, r.y + dy * distance, r.colour,
         r.alpha);
}

}  // namespace KW_LOCAL
}  // namespace

CompiledNameRef* const* RingDrawing_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }

DynValue* ksc_Script_draw_circle_width_colour(CInstance* self, CInstance* other, DynValue* result, int argc,
                                              DynValue** args) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_draw_circle_width_colour", 1);
    DynValue* scratch = &g_SolidScratch.value;
    Ring r;
    if (!BeginRing(self, other, scratch, trace, argc, args, pr_trianglestrip, &r)) return result;
    trace.line = 4;
    // The end angle 360 is included because the strip needs its first pair of vertices again to
    // close. With 4 segments the step is 90 and the angles 0, 90, 180, 270 and 360 give five
    // pairs, which make eight triangles.
    for (double a = 0; Compare(a, 360) <= 0; a += r.step) {
        trace.line = 5;
        const double dx = CallReal(self, other, scratch, ring::lengthdir_x, 1, a);
        const double dy = CallReal(self, other, scratch, ring::lengthdir_y, 1, a);
        trace.line = 6;
        RingVertex(self, other, scratch, r, dx, dy, r.inner);
        trace.line = 7;
        RingVertex(self, other, scratch, r, dx, dy, r.outer);
        trace.line = 4;
    }
    trace.line = 8;
    Call(self, other, scratch, ring::draw_primitive_end);
    return result;
}

DynValue* ksc_Script_draw_circle_width_colour_stippled(CInstance* self, CInstance* other, DynValue* result, int argc,
                                                       DynValue** args) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_draw_circle_width_colour_stippled", 1);
    DynValue* scratch = &g_DashedScratch.value;
    Ring r;
    if (!BeginRing(self, other, scratch, trace, argc, args, pr_trianglelist, &r)) return result;
    trace.line = 4;
    for (double a = 0; Compare(a, 360) <= 0; a += r.step) {
        trace.line = 5;
        const double dx1 = CallReal(self, other, scratch, ring::lengthdir_x, 1, a);
        const double dy1 = CallReal(self, other, scratch, ring::lengthdir_y, 1, a);
        // The dash ends a fifth of a step further on: with 20 segments the step is 18 degrees, so
        // 3.6 are drawn and 14.4 stay empty.
        const double dx2 = CallReal(self, other, scratch, ring::lengthdir_x, 1, a + r.step * 0.2);
        const double dy2 = CallReal(self, other, scratch, ring::lengthdir_y, 1, a + r.step * 0.2);
        trace.line = 6;
        RingVertex(self, other, scratch, r, dx1, dy1, r.inner);
        RingVertex(self, other, scratch, r, dx1, dy1, r.outer);
        RingVertex(self, other, scratch, r, dx2, dy2, r.outer);
        // A triangle list shares no vertices, so the second half of the dash repeats the two
        // corners on its diagonal.
        trace.line = 7;
        RingVertex(self, other, scratch, r, dx1, dy1, r.inner);
        RingVertex(self, other, scratch, r, dx2, dy2, r.outer);
        RingVertex(self, other, scratch, r, dx2, dy2, r.inner);
        trace.line = 4;
    }
    trace.line = 8;
    Call(self, other, scratch, ring::draw_primitive_end);
    return result;
}
