// The matrix and frustum built-ins and d3d_transform_vertex. They check their argument counts
// and kinds; an error is fatal and the built-in then does nothing else. Matrices reach scripts
// as arrays of 16 reals, row after row.
#include "core/RuntimeError.h"
#include "graphics/D3DArgs.h"
#include "graphics/D3DHandlers.h"
#include "graphics/Frustum.h"
#include "graphics/Matrix.h"
#include "graphics/MatrixBuild.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

constexpr int kMatrixValues = 16;

bool IsReal(const DynValue& v) { return v.Kind() == VALUE_REAL; }

// Reports the fatal error when the check failed; true then.
bool Refused(bool failed, const char* message) {
    if (failed) Runtime_Error("%s", message);
    return failed;
}

bool AllReal(const DynValue* args, int argc) {
    for (int i = 0; i < argc; ++i) {
        if (!IsReal(args[i])) return false;
    }
    return true;
}

void SetMatrixResult(DynValue* result, const GfxMatrix& m) {
    double values[kMatrixValues];
    for (int i = 0; i < kMatrixValues; ++i) values[i] = m.m[i / 4][i % 4];
    DynValue_NewRealArray(result, kMatrixValues, values);
}

// The matrix kind of a real argument; false (after reporting) when it is not 0, 1 or 2.
bool MatrixKindArg(const DynValue& v, int32_t* kind) {
    *kind = D3D_TruncateToInt32(v.real);
    return !Refused(*kind < MK_VIEW || *kind > MK_WORLD, "Illegal matrix type");
}

// The 16 values of an array's first row as a matrix; false (after reporting "Illegal matrix")
// when the row does not hold exactly 16 values. Unset elements read as 0.
bool MatrixFromArray(const DynValue& v, GfxMatrix* m) {
    const SharedArray* array = v.arr;
    if (Refused(array == nullptr || array->rowCount < 1 || array->rows[0].length != kMatrixValues, "Illegal matrix")) {
        return false;
    }
    const DynValue* items = array->rows[0].items;
    for (int i = 0; i < kMatrixValues; ++i) {
        const double d = items[i].Kind() == VALUE_UNDEFINED ? 0.0 : DynValue_ToReal(&items[i]);
        m->m[i / 4][i % 4] = D3D_ToFloat(d);
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

KW_D3D_HANDLER(F_D3DTransformVertex) {
    using namespace KW_LOCAL;
    if (Refused(argc != 3, "Illegal argument count or type")) return;
    if (Refused(!AllReal(args, argc), "Illegal argument type")) return;
    float x = D3D_ToFloat(args[0].real), y = D3D_ToFloat(args[1].real), z = D3D_ToFloat(args[2].real);
    GR_TransformPoint(&x, &y, &z);
    const double values[3] = {x, y, z};
    DynValue_NewRealArray(result, 3, values);
}

KW_D3D_HANDLER(F_MatrixGet) {
    using namespace KW_LOCAL;
    if (Refused(argc != 1, "Illegal argument count")) return;
    if (Refused(!IsReal(args[0]), "Illegal argument type")) return;
    int32_t kind = 0;
    if (!MatrixKindArg(args[0], &kind)) return;
    SetMatrixResult(result, GR_D3D_GetMatrix(kind));
}

KW_D3D_HANDLER(F_MatrixSet) {
    using namespace KW_LOCAL;
    if (Refused(argc != 2, "Illegal argument count")) return;
    if (Refused(!IsReal(args[0]) || args[1].Kind() != VALUE_ARRAY, "Illegal argument type")) return;
    int32_t kind = 0;
    GfxMatrix m{};
    if (!MatrixKindArg(args[0], &kind) || !MatrixFromArray(args[1], &m)) return;
    GR_D3D_SetMatrix(kind, m);
}

KW_D3D_HANDLER(F_MatrixBuild) {
    using namespace KW_LOCAL;
    if (Refused(argc != 9, "Illegal argument count or type")) return;
    if (Refused(!AllReal(args, argc), "Illegal argument type")) return;
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = D3D_ToFloat(args[i].real);
    SetMatrixResult(result, Matrix_Build(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
}

KW_D3D_HANDLER(F_MatrixMultiply) {
    using namespace KW_LOCAL;
    if (Refused(argc != 2, "Illegal argument count")) return;
    if (Refused(args[0].Kind() != VALUE_ARRAY || args[1].Kind() != VALUE_ARRAY, "Illegal argument type")) return;
    GfxMatrix a{}, b{};
    if (!MatrixFromArray(args[0], &a) || !MatrixFromArray(args[1], &b)) return;
    SetMatrixResult(result, Matrix_Multiply(a, b));
}

KW_D3D_HANDLER(F_FrustumBuild) {
    if (KW_LOCAL::Refused(argc != 0, "Illegal argument count or type")) return;
    Frustum_Build();
    DynValue_SetReal(result, 0.0);
}

KW_D3D_HANDLER(F_FrustumTestSphere) {
    using namespace KW_LOCAL;
    if (Refused(argc != 4, "Illegal argument count")) return;
    if (Refused(!IsReal(args[0]), "Illegal argument type")) return;
    const D3DArgs<4> a(args, argc);
    DynValue_SetReal(result, Frustum_TestSphere(a.Float(0), a.Float(1), a.Float(2), a.Float(3)) ? 1.0 : 0.0);
}
