// tr3d_model_cylinder(model, x1, y1, z1, x2, y2, z2, h, v, closed, steps [, colour, alpha]):
// an upright elliptic cylinder inscribed in the box, as one triangle list. Each slice adds two
// side triangles and, when closed, one triangle of the cap at z2 and one of the cap at z1; the
// rim points and side normal of a slice's second angle carry over as the next slice's first.
#include "welkinor/AppScript.h"
#include "welkinor/models/ModelCalls.h"

namespace {
namespace KW_LOCAL {
using namespace app;
// One scratch value serves every call of the script and is passed to each mdl helper, so nothing
// in it may be relied on from one helper call to the next.
CompiledUnitStatic g_Scratch;
}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_tr3d_model_cylinder(CInstance* self, CInstance* other, DynValue* result, int argc,
                                         DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_tr3d_model_cylinder", 1);
    DynValue* scratch = &KW_LOCAL::g_Scratch.value;
    CompiledLocal model, colour, alpha;
    CompiledLocal up, axis1, axis2, normal, rim1, rim2, normal0, rim10, rim20;
    const auto [x1, y1, z1, x2, y2, z2, h, v] = mdl::BeginBuilder(trace, self, other, scratch, argc, args, &model);
    const double closed = Arg(argc, args, 9);
    const mdl::VertexColour tint = mdl::KeepColour(argc, args, 11, &colour, &alpha);
    trace.line = 3;
    const double steps = mdl::ClampSteps(Arg(argc, args, 10));
    trace.line = 4;
    const double cx = (x2 + x1) / 2;
    const double cy = (y2 + y1) / 2;
    // The half-widths keep their sign: x1 = 10 and x2 = 0 give cx = 5 and rx = -5, so the rim
    // starts at x2 whichever corner is larger.
    const double rx = x2 - cx;
    const double ry = y2 - cy;
    trace.line = 5;
    // The cap normal and axis points are filled only here, so the cap triangles in the loop must
    // stay behind the same test.
    if (IsTrue(closed)) {
        mdl::TransformNormal(self, other, scratch, 0, 0, 1, &up);
        mdl::TransformPoint(self, other, scratch, cx, cy, z1, &axis1);
        mdl::TransformPoint(self, other, scratch, cx, cy, z2, &axis2);
    }
    trace.line = 6;
    const double s = 360 / steps;
    trace.line = 7;
    // Angle 0 is worked out ahead of the loop, because each slice takes its first edge from what
    // the previous one left in normal, rim1 and rim2.
    mdl::TransformNormal(self, other, scratch, 1, 0, 0, &normal);
    mdl::TransformPoint(self, other, scratch, cx + rx, cy, z1, &rim1);
    mdl::TransformPoint(self, other, scratch, cx + rx, cy, z2, &rim2);
    double u = h;
    trace.line = 8;
    mdl::PrimitiveBegin(self, other, scratch, &model);
    trace.line = 9;
    for (double i = 0; Lt(i, steps); i += 1) {
        // These copies must come before the transforms below overwrite their sources; otherwise
        // both edges of the slice would coincide and its sides would have no area.
        DynValue_Assign(&normal0, &normal);
        DynValue_Assign(&rim10, &rim1);
        DynValue_Assign(&rim20, &rim2);
        const double u0 = u;
        const double a1 = (i + 1) * s;
        const double c = mdl::Real(self, other, scratch, mdl::dcos, a1);
        // The negated sine turns the rim from +x towards -y: with 4 steps the first slice ends at
        // 90 degrees, where c = 0 and n = -1, at the point (cx, cy - ry).
        const double n = -mdl::Real(self, other, scratch, mdl::dsin, a1);
        mdl::TransformNormal(self, other, scratch, c, n, 0, &normal);
        const double px = cx + rx * c;
        const double py = cy + ry * n;
        mdl::TransformPoint(self, other, scratch, px, py, z1, &rim1);
        mdl::TransformPoint(self, other, scratch, px, py, z2, &rim2);
        // The texture runs from h down to 0 around the side: h = 1 with 4 steps gives 0.75, 0.5,
        // 0.25 and 0. The last slice ends at 0 instead of wrapping to h, so the seam has its own
        // coordinate.
        u = h - ((i + 1) / steps) * h;
        trace.line = 10;
        mdl::Vertex(self, other, scratch, &model, &rim20, &normal0, 1, u0, v, tint);
        mdl::Vertex(self, other, scratch, &model, &rim2, &normal, 1, u, v, tint);
        mdl::Vertex(self, other, scratch, &model, &rim1, &normal, 1, u, 0, tint);
        mdl::Vertex(self, other, scratch, &model, &rim20, &normal0, 1, u0, v, tint);
        mdl::Vertex(self, other, scratch, &model, &rim1, &normal, 1, u, 0, tint);
        mdl::Vertex(self, other, scratch, &model, &rim10, &normal0, 1, u0, 0, tint);
        trace.line = 11;
        if (IsTrue(closed)) {
            mdl::Vertex(self, other, scratch, &model, &axis2, &up, 1, 0, v, tint);
            mdl::Vertex(self, other, scratch, &model, &rim2, &up, 1, 0, v, tint);
            mdl::Vertex(self, other, scratch, &model, &rim20, &up, 1, 0, v, tint);
            // The cap at z1 takes its rim points in the opposite order to the cap at z2 and
            // negates the shared normal, so the two caps face away from each other.
            mdl::Vertex(self, other, scratch, &model, &axis1, &up, -1, 0, 0, tint);
            mdl::Vertex(self, other, scratch, &model, &rim10, &up, -1, 0, 0, tint);
            mdl::Vertex(self, other, scratch, &model, &rim1, &up, -1, 0, 0, tint);
        }
        trace.line = 9;
    }
    trace.line = 12;
    mdl::PrimitiveEnd(self, other, scratch, &model);
    return result;
}
