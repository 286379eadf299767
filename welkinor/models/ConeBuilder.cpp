// tr3d_model_cone(model, x1, y1, z1, x2, y2, z2, h, v, closed, steps [, colour, alpha]): an
// upright elliptic cone inscribed in the box, base at z1, apex at z2, as one triangle list.
// Each side adds a mantle triangle and, when closed, a base triangle; the rim point and rim
// normal of a side's second angle carry over as the next side's first.
#include "welkinor/AppScript.h"
#include "welkinor/models/ModelCalls.h"

namespace {
namespace KW_LOCAL {
using namespace app;
CompiledUnitStatic g_Scratch;
}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_tr3d_model_cone(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_tr3d_model_cone", 1);
    DynValue* scratch = &KW_LOCAL::g_Scratch.value;
    CompiledLocal model, colour, alpha;
    CompiledLocal up, base, apex, normal, rim, normal0, rim0;
    const auto [x1, y1, z1, x2, y2, z2, h, v] = mdl::BeginBuilder(trace, self, other, scratch, argc, args, &model);
    const double closed = Arg(argc, args, 9);
    trace.line = 3;
    const double steps = mdl::ClampSteps(Arg(argc, args, 10));
    trace.line = 4;
    const mdl::VertexColour tint = mdl::KeepColour(argc, args, 11, &colour, &alpha);
    trace.line = 5;
    mdl::TransformNormal(self, other, scratch, 0, 0, 1, &up);
    trace.line = 6;
    const double cx = (x2 + x1) / 2;
    const double cy = (y2 + y1) / 2;
    trace.line = 7;
    mdl::TransformPoint(self, other, scratch, cx, cy, z1, &base);
    mdl::TransformPoint(self, other, scratch, cx, cy, z2, &apex);
    trace.line = 8;
    const double rx = x2 - cx;
    const double ry = y2 - cy;
    trace.line = 9;
    const double d = steps / 360;
    trace.line = 10;
    mdl::PrimitiveBegin(self, other, scratch, &model);
    trace.line = 11;
    mdl::TransformNormal(self, other, scratch, 1, 0, 0, &normal);
    mdl::TransformPoint(self, other, scratch, cx + rx, cy, z1, &rim);
    double u = h;
    trace.line = 12;
    for (double i = 0; Lt(i, steps); i += 1) {
        DynValue_Assign(&normal0, &normal);
        DynValue_Assign(&rim0, &rim);
        const double u0 = u;
        const double a1 = (i + 1) / d;
        const double c = mdl::Real(self, other, scratch, mdl::dcos, a1);
        const double n = -mdl::Real(self, other, scratch, mdl::dsin, a1);
        mdl::TransformNormal(self, other, scratch, c, n, 0, &normal);
        mdl::TransformPoint(self, other, scratch, cx + rx * c, cy + ry * n, z1, &rim);
        u = h - ((i + 1) / steps) * h;
        trace.line = 13;
        mdl::Vertex(self, other, scratch, &model, &rim0, &normal0, 1, u0, 0, tint);
        mdl::Vertex(self, other, scratch, &model, &apex, &up, 1, u, v, tint);
        mdl::Vertex(self, other, scratch, &model, &rim, &normal, 1, u, 0, tint);
        trace.line = 14;
        if (IsTrue(closed)) {
            mdl::Vertex(self, other, scratch, &model, &base, &up, -1, 0, 0, tint);
            mdl::Vertex(self, other, scratch, &model, &rim0, &up, -1, 0, 0, tint);
            mdl::Vertex(self, other, scratch, &model, &rim, &up, -1, 0, 0, tint);
        }
        trace.line = 12;
    }
    trace.line = 15;
    mdl::PrimitiveEnd(self, other, scratch, &model);
    return result;
}
