// The repeated steps of the model builders: a built-in called with numbers and values, a
// point or a normal carried through the transform state, and one vertex written to the model.
// Results of calls land in the calling script's own scratch value.
#pragma once
#include <initializer_list>

#include "core/CompiledCode.h"
#include "core/RuntimeError.h"
#include "welkinor/AppScript.h"
#include "welkinor/models/ModelNames.h"
#include "welkinor/models/ModelScripts.h"

namespace mdl {

// One argument of a built-in call: a number, or a value passed on as it is (borrowed for the
// call, as the call path itself borrows its arguments).
struct In {
    DynValue value;
    In(double x) : value(DynValue_Real(x)) {}
    In(const DynValue* v) : value(*v) {}
};

inline DynValue* CallBuiltin(CInstance* self, CInstance* other, DynValue* scratch, const CompiledNameRef& function,
                             std::initializer_list<In> args) {
    DynValue* argv[16] = {};
    int argc = 0;
    for (const In& a : args) argv[argc++] = const_cast<DynValue*>(&a.value);
    return Compiled_CallArgs(self, other, scratch, function, argc, argv);
}

// point = tr3d_transform_point(x, y, z)
inline void TransformPoint(CInstance* self, CInstance* other, DynValue* scratch, double x, double y, double z,
                           CompiledLocal* point) {
    app::CallScript(ksc_Script_tr3d_transform_point, self, other, scratch, x, y, z);
    *point = *scratch;
}

// normal = tr3d_transform_normal(nx, ny, nz, 1)
inline void TransformNormal(CInstance* self, CInstance* other, DynValue* scratch, double nx, double ny, double nz,
                            CompiledLocal* normal) {
    app::CallScript(ksc_Script_tr3d_transform_normal, self, other, scratch, nx, ny, nz, 1);
    *normal = *scratch;
}

// The colour pair of a builder: both null when its vertices carry no colour.
struct VertexColour {
    const DynValue* colour = nullptr;
    const DynValue* alpha = nullptr;
};

// Arguments 1 to 8 of every builder: the first corner, the opposite corner and the texture
// repeats, read as numbers.
struct Box {
    double x1, y1, z1, x2, y2, z2, h, v;
};
inline Box ReadBox(int argc, DynValue** args) {
    using app::Arg;
    return Box{Arg(argc, args, 1), Arg(argc, args, 2), Arg(argc, args, 3), Arg(argc, args, 4),
               Arg(argc, args, 5), Arg(argc, args, 6), Arg(argc, args, 7), Arg(argc, args, 8)};
}

// The opening of every builder: the transform state brought up to date (line 1), then the
// model taken from argument 0 and the box read (line 2).
inline Box BeginBuilder(StackTraceEntry& trace, CInstance* self, CInstance* other, DynValue* scratch, int argc,
                        DynValue** args, CompiledLocal* model) {
    trace.line = 1;
    app::CallScript(ksc_Script_tr3d_matrix_update, self, other, scratch);
    trace.line = 2;
    *model = *Compiled_Argument(argc, args, 0);
    return ReadBox(argc, args);
}

// The optional colour and alpha at arguments `first` and `first` + 1: kept (as they came)
// only when the call has exactly `first` + 2 arguments; otherwise no colour.
inline VertexColour KeepColour(int argc, DynValue** args, int first, CompiledLocal* colour, CompiledLocal* alpha) {
    if (!app::Eq(argc, first + 2)) return VertexColour{};
    *colour = *Compiled_Argument(argc, args, first);
    *alpha = *Compiled_Argument(argc, args, first + 1);
    return VertexColour{colour, alpha};
}

// A step count below 3 becomes 3 and one above 100 becomes 100 (by the value comparison);
// it is not rounded.
inline double ClampSteps(double steps) {
    if (app::Lt(steps, 3)) return 3;
    if (app::Gt(steps, 100)) return 100;
    return steps;
}

// One vertex: the point's and the normal's three elements (the normal's negated when `sign`
// is -1), the texture coordinates, and the colour pair when there is one.
inline void Vertex(CInstance* self, CInstance* other, DynValue* scratch, const DynValue* model, DynValue* point,
                   DynValue* normal, double sign, double u, double v, const VertexColour& colour) {
    const double x = app::At(point, 0.0), y = app::At(point, 1.0), z = app::At(point, 2.0);
    const double nx = sign * app::At(normal, 0.0), ny = sign * app::At(normal, 1.0), nz = sign * app::At(normal, 2.0);
    if (colour.colour) {
        CallBuiltin(self, other, scratch, d3d_model_vertex_normal_texture_color,
                    {model, x, y, z, nx, ny, nz, u, v, colour.colour, colour.alpha});
    } else {
        CallBuiltin(self, other, scratch, d3d_model_vertex_normal_texture, {model, x, y, z, nx, ny, nz, u, v});
    }
}

// d3d_model_primitive_begin(model, pr_trianglelist)
inline void PrimitiveBegin(CInstance* self, CInstance* other, DynValue* scratch, const DynValue* model) {
    CallBuiltin(self, other, scratch, d3d_model_primitive_begin, {model, 4.0});
}

// d3d_model_primitive_end(model)
inline void PrimitiveEnd(CInstance* self, CInstance* other, DynValue* scratch, const DynValue* model) {
    CallBuiltin(self, other, scratch, d3d_model_primitive_end, {model});
}

// A built-in of one number whose result is a number (dcos, dsin, ceil, sqrt).
inline double Real(CInstance* self, CInstance* other, DynValue* scratch, const CompiledNameRef& function, double x) {
    return app::CallReal(self, other, scratch, function, x);
}

}  // namespace mdl
