// tr3d_model_floor and tr3d_model_wall(model, x1, y1, z1, x2, y2, z2, h, v [, colour, alpha]):
// one rectangle each, two triangles of a triangle list with one shared normal. The floor
// spans x1 to x2 and y1 to y2, at height z1 along its x1 edge and z2 along its x2 edge; the
// wall stands on the line from (x1, y1) to (x2, y2) from height z1 to z2.
#include "welkinor/AppScript.h"
#include "welkinor/models/ModelCalls.h"

using namespace app;

namespace {
CompiledUnitStatic g_FloorScratch;
CompiledUnitStatic g_WallScratch;
}  // namespace

DynValue* ksc_Script_tr3d_model_floor(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_tr3d_model_floor", 1);
    DynValue* scratch = &g_FloorScratch.value;
    CompiledLocal model, colour, alpha, normal, f1, f2, f3, f4;
    trace.line = 1;
    CallScript(ksc_Script_tr3d_matrix_update, self, other, scratch);
    trace.line = 2;
    model = *Compiled_Argument(argc, args, 0);
    const auto [x1, y1, z1, x2, y2, z2, h, v] = mdl::ReadBox(argc, args);
    trace.line = 3;
    mdl::TransformNormal(self, other, scratch, z1 - z2, 0, x2 - x1, &normal);
    trace.line = 4;
    mdl::TransformPoint(self, other, scratch, x1, y1, z1, &f1);
    mdl::TransformPoint(self, other, scratch, x2, y1, z2, &f2);
    mdl::TransformPoint(self, other, scratch, x2, y2, z2, &f3);
    mdl::TransformPoint(self, other, scratch, x1, y2, z1, &f4);
    trace.line = 5;
    mdl::PrimitiveBegin(self, other, scratch, &model);
    trace.line = 6;
    const mdl::VertexColour tint = mdl::KeepColour(argc, args, 9, &colour, &alpha);
    mdl::Vertex(self, other, scratch, &model, &f1, &normal, 1, 0, 0, tint);
    mdl::Vertex(self, other, scratch, &model, &f3, &normal, 1, h, v, tint);
    mdl::Vertex(self, other, scratch, &model, &f2, &normal, 1, h, 0, tint);
    mdl::Vertex(self, other, scratch, &model, &f1, &normal, 1, 0, 0, tint);
    mdl::Vertex(self, other, scratch, &model, &f4, &normal, 1, 0, v, tint);
    mdl::Vertex(self, other, scratch, &model, &f3, &normal, 1, h, v, tint);
    trace.line = 7;
    mdl::PrimitiveEnd(self, other, scratch, &model);
    return result;
}

DynValue* ksc_Script_tr3d_model_wall(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_tr3d_model_wall", 1);
    DynValue* scratch = &g_WallScratch.value;
    CompiledLocal model, colour, alpha, normal, w1, w2, w3, w4;
    trace.line = 1;
    CallScript(ksc_Script_tr3d_matrix_update, self, other, scratch);
    trace.line = 2;
    model = *Compiled_Argument(argc, args, 0);
    const auto [x1, y1, z1, x2, y2, z2, h, v] = mdl::ReadBox(argc, args);
    trace.line = 3;
    mdl::TransformNormal(self, other, scratch, y2 - y1, x1 - x2, 0, &normal);
    trace.line = 4;
    mdl::TransformPoint(self, other, scratch, x1, y1, z2, &w1);
    mdl::TransformPoint(self, other, scratch, x2, y2, z2, &w2);
    mdl::TransformPoint(self, other, scratch, x2, y2, z1, &w3);
    mdl::TransformPoint(self, other, scratch, x1, y1, z1, &w4);
    trace.line = 5;
    mdl::PrimitiveBegin(self, other, scratch, &model);
    trace.line = 6;
    const mdl::VertexColour tint = mdl::KeepColour(argc, args, 9, &colour, &alpha);
    mdl::Vertex(self, other, scratch, &model, &w1, &normal, 1, 0, v, tint);
    mdl::Vertex(self, other, scratch, &model, &w3, &normal, 1, h, 0, tint);
    mdl::Vertex(self, other, scratch, &model, &w2, &normal, 1, h, v, tint);
    mdl::Vertex(self, other, scratch, &model, &w1, &normal, 1, 0, v, tint);
    mdl::Vertex(self, other, scratch, &model, &w4, &normal, 1, 0, 0, tint);
    mdl::Vertex(self, other, scratch, &model, &w3, &normal, 1, h, 0, tint);
    trace.line = 7;
    mdl::PrimitiveEnd(self, other, scratch, &model);
    return result;
}
