/*
 * Runs script built-ins by name for the tests and hands back what they left behind. A call turns
 * its arguments into DynValues, finds the built-in's id in the registry, invokes it and copies the
 * result into an Outcome before the values are freed. Errors go through a reporter into a static
 * list that a test empties by reading it. The lights, frustum, primitive builder and models are
 * globals, so they are reset around each test.
 */
#include "D3DFixture.h"

#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "graphics/D3DFunctions.h"
#include "graphics/Frustum.h"
#include "graphics/Lights.h"
#include "graphics/Model3D.h"
#include "graphics/Primitive3D.h"
#include "graphics/Primitives2D.h"
#include "core/tests/support/BuiltinCall.h"

// Static because the reporter is a plain function with no fixture object to write to.
std::vector<Reported> D3DTest::s_Errors;

namespace {
namespace KW_LOCAL {

// Keeps the base fixture's last error up to date as well, so checks on either one see the same
// message.
void Record(const char* message, bool fatal) {
    D3DTest::s_Errors.push_back({message, fatal});
    Graphics2DTest::s_LastError = message;
}

void ResetBuilder() {
    g_Primitive3D.kind = 0;
    g_Primitive3D.count = 0;
    g_Primitive3D.capacity = kPrimitive3DCapacity;
    g_Primitive3D.texture = -1;
    g_Primitive3D.entry = nullptr;
    g_Primitive3D.recorder = nullptr;
}

// The caller owns the value and must release it with DynValue_Free, as a string or array argument
// holds storage of its own.
DynValue MakeValue(const A& a) {
    DynValue v = DynValue_Undefined();
    switch (a.kind) {
        case A::Real: v = DynValue_Real(a.real); break;
        case A::Text: DynValue_InitString(&v, a.text.c_str()); break;
        case A::Array: DynValue_NewRealArray(&v, static_cast<int>(a.array.size()), a.array.data()); break;
        case A::Undefined: break;
    }
    return v;
}

}  // namespace KW_LOCAL
}  // namespace

void D3DTest::SetUp() {
    Graphics2DTest::SetUp();
    Runtime_SetErrorReporter(KW_LOCAL::Record);
    s_Errors.clear();
    Init3DFunctions();
    Lights_Reset();
    // With these planes each sphere counts as inside, which MatrixTest relies on before its first
    // frustum_build.
    g_Frustum = FrustumPlanes{};
    KW_LOCAL::ResetBuilder();
    Model_FreeAll();
    BeginFrame(0xFF000000u);
}

void D3DTest::TearDown() {
    Model_FreeAll();
    KW_LOCAL::ResetBuilder();
    Lights_Reset();
    Graphics2DTest::TearDown();
}

Outcome D3DTest::Call(const char* name, const std::vector<A>& args) {
    int id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    std::vector<DynValue> values;
    for (const A& a : args) values.push_back(KW_LOCAL::MakeValue(a));
    std::vector<DynValue*> pointers;
    // Addresses are taken only once the vector is complete: a push_back that reallocates would
    // leave earlier pointers dangling.
    for (DynValue& v : values) pointers.push_back(&v);
    DynValue result = DynValue_Undefined();
    Outcome outcome;
    try {
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(values.size()), id, pointers.data());
    } catch (const FatalError&) {
        outcome.fatal = true;
    }
    outcome.kind = result.Kind();
    outcome.leftAsGiven = kwtest::IsStartingResult(result);
    if (outcome.kind == VALUE_REAL) outcome.real = result.real;
    if (outcome.kind == VALUE_ARRAY && result.arr != nullptr && result.arr->rowCount > 0) {
        // Copied out now, because the rows go away with DynValue_Free below.
        const ArrayRow& row = result.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) outcome.array.push_back(row.items[i].real);
    }
    DynValue_Free(&result);
    for (DynValue& v : values) DynValue_Free(&v);
    return outcome;
}

std::vector<Reported> D3DTest::Errors() {
    std::vector<Reported> errors;
    // Swapping empties the static list, so the next check sees only newer errors.
    errors.swap(s_Errors);
    return errors;
}

void D3DTest::Start3D() {
    Call("d3d_start");
    Call("d3d_set_projection_ortho", {0, 0, kWidth, kHeight, 0});
}

void D3DTest::Triangle(double x1, double y1, double x2, double y2, double x3, double y3) {
    Call("d3d_primitive_begin", {PR_TRIANGLELIST});
    Call("d3d_vertex", {x1, y1, 0});
    Call("d3d_vertex", {x2, y2, 0});
    Call("d3d_vertex", {x3, y3, 0});
    Call("d3d_primitive_end");
}
