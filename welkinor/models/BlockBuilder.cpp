// tr3d_model_block(model, x1, y1, z1, x2, y2, z2, h, v [, colour, alpha]): the box between the
// two corners as one triangle list of 12 triangles, two per face. The faces' normals are the
// transformed unit axes, negated on the faces at x1, y1 and z1, whatever the corners' order.
#include "welkinor/AppScript.h"
#include "welkinor/models/ModelCalls.h"

namespace {
namespace KW_LOCAL {
using namespace app;

CompiledUnitStatic g_Scratch;

// One corner of a face's triangle: the corner's point and its texture coordinates.
struct Corner {
    DynValue* point;
    double u, v;
};

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_tr3d_model_block(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_tr3d_model_block", 1);
    DynValue* scratch = &g_Scratch.value;
    CompiledLocal model, colour, alpha, nz, ny, nx;
    CompiledLocal c1, c2, c3, c4, c5, c6, c7, c8;
    const auto [x1, y1, z1, x2, y2, z2, h, v] = mdl::BeginBuilder(trace, self, other, scratch, argc, args, &model);
    trace.line = 3;
    mdl::TransformNormal(self, other, scratch, 0, 0, 1, &nz);
    mdl::TransformNormal(self, other, scratch, 0, 1, 0, &ny);
    mdl::TransformNormal(self, other, scratch, 1, 0, 0, &nx);
    trace.line = 4;
    mdl::TransformPoint(self, other, scratch, x1, y1, z1, &c1);
    mdl::TransformPoint(self, other, scratch, x2, y1, z1, &c2);
    mdl::TransformPoint(self, other, scratch, x2, y2, z1, &c3);
    mdl::TransformPoint(self, other, scratch, x1, y2, z1, &c4);
    mdl::TransformPoint(self, other, scratch, x1, y1, z2, &c5);
    mdl::TransformPoint(self, other, scratch, x2, y1, z2, &c6);
    mdl::TransformPoint(self, other, scratch, x2, y2, z2, &c7);
    mdl::TransformPoint(self, other, scratch, x1, y2, z2, &c8);
    trace.line = 5;
    mdl::PrimitiveBegin(self, other, scratch, &model);
    trace.line = 6;
    const mdl::VertexColour tint = mdl::KeepColour(argc, args, 9, &colour, &alpha);
    struct Face {
        DynValue* normal;
        double sign;
        Corner corners[6];
    };
    const Face faces[6] = {
        {&nz, 1, {{&c5, 0, 0}, {&c6, h, 0}, {&c7, h, v}, {&c5, 0, 0}, {&c7, h, v}, {&c8, 0, v}}},    // z = z2
        {&nz, -1, {{&c1, 0, 0}, {&c3, h, v}, {&c2, h, 0}, {&c1, 0, 0}, {&c4, 0, v}, {&c3, h, v}}},   // z = z1
        {&ny, 1, {{&c8, 0, v}, {&c7, h, v}, {&c3, h, 0}, {&c8, 0, v}, {&c3, h, 0}, {&c4, 0, 0}}},    // y = y2
        {&nx, 1, {{&c7, 0, v}, {&c6, h, v}, {&c2, h, 0}, {&c7, 0, v}, {&c2, h, 0}, {&c3, 0, 0}}},    // x = x2
        {&ny, -1, {{&c6, 0, v}, {&c5, h, v}, {&c1, h, 0}, {&c6, 0, v}, {&c1, h, 0}, {&c2, 0, 0}}},   // y = y1
        {&nx, -1, {{&c5, 0, v}, {&c8, h, v}, {&c4, h, 0}, {&c5, 0, v}, {&c4, h, 0}, {&c1, 0, 0}}},   // x = x1
    };
    for (const Face& face : faces)
        for (const Corner& corner : face.corners)
            mdl::Vertex(self, other, scratch, &model, corner.point, face.normal, face.sign, corner.u, corner.v, tint);
    trace.line = 7;
    mdl::PrimitiveEnd(self, other, scratch, &model);
    return result;
}
