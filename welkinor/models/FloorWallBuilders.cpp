// tr3d_model_floor and tr3d_model_wall(model, x1, y1, z1, x2, y2, z2, h, v [, colour, alpha]):
// one rectangle each, two triangles of a triangle list with one shared normal. The floor
// spans x1 to x2 and y1 to y2, at height z1 along its x1 edge and z2 along its x2 edge; the
// wall stands on the line from (x1, y1) to (x2, y2) from height z1 to z2.
#include "welkinor/AppScript.h"
#include "welkinor/models/ModelCalls.h"

namespace {
namespace KW_LOCAL {
using namespace app;
CompiledUnitStatic g_FloorScratch;
CompiledUnitStatic g_WallScratch;

// A rectangle worked out from the box: its normal (before the transform), its four corners
// and each corner's texture coordinates. Its triangles are corners 0, 2, 1 and 0, 3, 2.
struct Rectangle {
    double normal[3];
    double corners[4][3];
    double uv[4][2];
};

DynValue* BuildRectangle(const char* name, DynValue* scratch, Rectangle (*shape)(const mdl::Box&), CInstance* self,
                         CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace(name, 1);
    CompiledLocal model, colour, alpha, normal;
    CompiledLocal corners[4];
    const Rectangle r = shape(mdl::BeginBuilder(trace, self, other, scratch, argc, args, &model));
    trace.line = 3;
    mdl::TransformNormal(self, other, scratch, r.normal[0], r.normal[1], r.normal[2], &normal);
    trace.line = 4;
    for (int i = 0; i < 4; ++i)
        mdl::TransformPoint(self, other, scratch, r.corners[i][0], r.corners[i][1], r.corners[i][2], &corners[i]);
    trace.line = 5;
    mdl::PrimitiveBegin(self, other, scratch, &model);
    trace.line = 6;
    const mdl::VertexColour tint = mdl::KeepColour(argc, args, 9, &colour, &alpha);
    for (int i : {0, 2, 1, 0, 3, 2})
        mdl::Vertex(self, other, scratch, &model, &corners[i], &normal, 1, r.uv[i][0], r.uv[i][1], tint);
    trace.line = 7;
    mdl::PrimitiveEnd(self, other, scratch, &model);
    return result;
}

Rectangle Floor(const mdl::Box& b) {
    return Rectangle{{b.z1 - b.z2, 0, b.x2 - b.x1},
                     {{b.x1, b.y1, b.z1}, {b.x2, b.y1, b.z2}, {b.x2, b.y2, b.z2}, {b.x1, b.y2, b.z1}},
                     {{0, 0}, {b.h, 0}, {b.h, b.v}, {0, b.v}}};
}

Rectangle Wall(const mdl::Box& b) {
    return Rectangle{{b.y2 - b.y1, b.x1 - b.x2, 0},
                     {{b.x1, b.y1, b.z2}, {b.x2, b.y2, b.z2}, {b.x2, b.y2, b.z1}, {b.x1, b.y1, b.z1}},
                     {{0, b.v}, {b.h, b.v}, {b.h, 0}, {0, 0}}};
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_tr3d_model_floor(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace KW_LOCAL;
    return BuildRectangle("ksc_Script_tr3d_model_floor", &g_FloorScratch.value, Floor, self, other, result, argc, args);
}

DynValue* ksc_Script_tr3d_model_wall(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace KW_LOCAL;
    return BuildRectangle("ksc_Script_tr3d_model_wall", &g_WallScratch.value, Wall, self, other, result, argc, args);
}
