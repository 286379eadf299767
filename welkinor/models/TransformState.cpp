// The transform state of the model builders: the world matrix last taken in and its normal
// matrix (the inverse of the matrix's 3 × 3 block, applied to normals as column vectors), in
// the globals __transformed_model_matrix and __transformed_model_normal_matrix. Each global
// is always replaced as a whole by an array the script built in a value of its own.
#include <cmath>
#include <initializer_list>

#include "welkinor/AppScript.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/models/ModelCalls.h"
#include "welkinor/models/ModelNames.h"
#include "welkinor/models/ModelScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// The scratch values of the two scripts that call out.
CompiledUnitStatic g_UpdateScratch;
CompiledUnitStatic g_NormalScratch;

// array[0], array[1], ... = values, in that order.
void Fill(DynValue* array, std::initializer_list<double> values) {
    double i = 0;
    for (double v : values) SetAt(array, i++, v);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_tr3d_init(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_tr3d_init", 1);
    CompiledLocal matrix, normalMatrix;
    trace.line = 1;
    KW_LOCAL::Fill(&matrix, {1, 0, 0, 0,
                   0, 1, 0, 0,
                   0, 0, 1, 0,
                   0, 0, 0, 1});
    trace.line = 2;
    DynValue_Assign(GlobalVar(mdl::transformed_model_matrix), &matrix);
    trace.line = 3;
    KW_LOCAL::Fill(&normalMatrix, {1, 0, 0,
                         0, 1, 0,
                         0, 0, 1});
    trace.line = 4;
    DynValue_Assign(GlobalVar(mdl::transformed_model_normal_matrix), &normalMatrix);
    return result;
}

DynValue* ksc_Script_tr3d_matrix_update(CInstance* self, CInstance* other, DynValue* result, int argc,
                                        DynValue** args) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_tr3d_matrix_update", 1);
    CompiledLocal m, n;
    trace.line = 1;
    mdl::CallBuiltin(self, other, &g_UpdateScratch.value, mdl::matrix_get, {2.0});
    m = g_UpdateScratch.value;
    trace.line = 2;
    DynValue* s = GlobalVar(mdl::transformed_model_matrix);
    // Only the translation and the 3 × 3 block count; an unchanged matrix keeps both globals.
    trace.line = 3;
    bool changed = false;
    for (double k : {12, 13, 14, 0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        if (Ne(At(&m, k), At(s, k))) {
            changed = true;
            break;
        }
    }
    if (!changed) return result;
    trace.line = 4;
    const double m0 = At(&m, 0.0), m1 = At(&m, 1.0), m2 = At(&m, 2.0);
    const double m4 = At(&m, 4.0), m5 = At(&m, 5.0), m6 = At(&m, 6.0);
    const double m8 = At(&m, 8.0), m9 = At(&m, 9.0), m10 = At(&m, 10.0);
    const double det = m0 * (m5 * m10 - m6 * m9) - m4 * (m1 * m10 - m2 * m9) + m8 * (m1 * m6 - m2 * m5);
    trace.line = 5;
    if (std::fabs(det) > g_MathEpsilon) {
        SetAt(&n, 0.0, (m5 * m10 - m6 * m9) / det);
        SetAt(&n, 3.0, -(m4 * m10 - m8 * m6) / det);
        SetAt(&n, 6.0, (m4 * m9 - m8 * m5) / det);
        SetAt(&n, 1.0, -(m1 * m10 - m9 * m2) / det);
        SetAt(&n, 4.0, (m0 * m10 - m8 * m2) / det);
        SetAt(&n, 7.0, -(m0 * m9 - m1 * m8) / det);
        SetAt(&n, 2.0, (m1 * m6 - m2 * m5) / det);
        SetAt(&n, 5.0, -(m0 * m6 - m2 * m4) / det);
        SetAt(&n, 8.0, (m0 * m5 - m1 * m4) / det);
    } else {
        // A singular block (or one that is not a number) leaves normals as they are.
        Fill(&n, {1, 0, 0,
                  0, 1, 0,
                  0, 0, 1});
    }
    trace.line = 6;
    DynValue_Assign(s, &m);
    DynValue_Assign(GlobalVar(mdl::transformed_model_normal_matrix), &n);
    return result;
}

DynValue* ksc_Script_tr3d_transform_point(CInstance* self, CInstance* other, DynValue* result, int argc,
                                          DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_tr3d_transform_point", 1);
    CompiledLocal p;
    const double x = Arg(argc, args, 0), y = Arg(argc, args, 1), z = Arg(argc, args, 2);
    trace.line = 1;
    DynValue* w = GlobalVar(mdl::transformed_model_matrix);
    trace.line = 2;
    const double px = ((x * At(w, 0.0) + y * At(w, 4.0)) + z * At(w, 8.0)) + At(w, 12.0);
    const double py = ((x * At(w, 1.0) + y * At(w, 5.0)) + z * At(w, 9.0)) + At(w, 13.0);
    const double pz = ((x * At(w, 2.0) + y * At(w, 6.0)) + z * At(w, 10.0)) + At(w, 14.0);
    trace.line = 3;
    KW_LOCAL::Fill(&p, {px, py, pz});
    return Compiled_Return(result, &p);
}

DynValue* ksc_Script_tr3d_transform_normal(CInstance* self, CInstance* other, DynValue* result, int argc,
                                           DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_tr3d_transform_normal", 1);
    CompiledLocal r;
    const double nx = Arg(argc, args, 0), ny = Arg(argc, args, 1), nz = Arg(argc, args, 2);
    const double flag = Arg(argc, args, 3);
    trace.line = 1;
    DynValue* n = GlobalVar(mdl::transformed_model_normal_matrix);
    trace.line = 2;
    const double a = (nx * At(n, 0.0) + ny * At(n, 1.0)) + nz * At(n, 2.0);
    const double b = (nx * At(n, 3.0) + ny * At(n, 4.0)) + nz * At(n, 5.0);
    const double c = (nx * At(n, 6.0) + ny * At(n, 7.0)) + nz * At(n, 8.0);
    trace.line = 3;
    const double length = mdl::Real(self, other, &KW_LOCAL::g_NormalScratch.value, mdl::sqrt, (a * a + b * b) + c * c);
    trace.line = 4;
    if (std::fabs(length) > g_MathEpsilon) {
        SetAt(&r, 2.0, c / length);
        SetAt(&r, 1.0, b / length);
        SetAt(&r, 0.0, a / length);
        trace.line = 5;
        if (!IsTrue(flag)) {
            // Back to the length of the normal passed in.
            const double l0 = mdl::Real(self, other, &KW_LOCAL::g_NormalScratch.value, mdl::sqrt, (nx * nx + ny * ny) + nz * nz);
            SetAt(&r, 0.0, At(&r, 0.0) * l0);
            SetAt(&r, 1.0, At(&r, 1.0) * l0);
            SetAt(&r, 2.0, At(&r, 2.0) * l0);
        }
    } else {
        trace.line = 6;
        SetAt(&r, 2.0, 0);
        SetAt(&r, 1.0, 0);
        SetAt(&r, 0.0, 0);
    }
    return Compiled_Return(result, &r);
}
