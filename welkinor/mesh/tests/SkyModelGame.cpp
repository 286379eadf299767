/*
 * Gives each test a small game with one controller instance, runs compiled scripts on that
 * instance and builds vertex fixtures in its variables. SetUp registers the built-ins before it
 * binds the link, since the binding resolves names against them, and makes the controller only
 * afterwards, when the number of variable slots is known. The helpers work on m_Self and so need a
 * SetUp that succeeded.
 */
#include "welkinor/mesh/tests/SkyModelGame.h"

#include <cmath>

#include "core/GlobalTables.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/mesh/SkyModelNames.h"

void SkyModelGame::SetUp() {
    m_Guard = std::make_unique<TestExitGuard>();
    TestGame_RegisterBuiltins();
    ShownMessages().clear();
    SetMouse(0, 0);
    // This global outlives the test, so it is set here and again in TearDown; a value changed by
    // one test does not reach the next.
    g_MathEpsilon = 1e-10;
    std::string fault;
    // A failed bind leaves SetUp at this point with m_Self still null. GoogleTest then skips the
    // test body but still calls TearDown, which undoes the part of the binding that was made.
    ASSERT_TRUE(m_Binding.Bind(GameLink(), GameVariableRefs().data(), &fault)) << fault;
    m_Self = m_Binding.AddInstance(app::obj::oController, 100000);
    // What the controller's create event sets up before it builds the starting mesh.
    Set(ctl::num_selected_vertices, 0);
    Set(ctl::brush_group, 0);
}

void SkyModelGame::TearDown() {
    // Destroys the controller along with the other instances, so m_Self dangles until it is
    // cleared on the next line.
    m_Binding.Unbind();
    m_Self = nullptr;
    g_MathEpsilon = 1e-10;
    m_Guard.reset();
}

namespace {
namespace KW_LOCAL {
void CallScript(CInstance* self, CompiledScriptFunction script, std::initializer_list<double> args, DynValue* result) {
    std::vector<DynValue> values;
    for (double a : args) values.push_back(DynValue_Real(a));
    // The pointers are collected only once values is complete, because a push_back there can move
    // the elements and would invalidate pointers taken earlier.
    std::vector<DynValue*> argv;
    for (DynValue& v : values) argv.push_back(&v);
    script(self, self, result, static_cast<int>(argv.size()), argv.empty() ? nullptr : argv.data());
}
}  // namespace KW_LOCAL
}  // namespace

void SkyModelGame::Run(CompiledScriptFunction script, std::initializer_list<double> args) {
    CompiledLocal result;
    KW_LOCAL::CallScript(m_Self, script, args, &result);
}

double SkyModelGame::RunReal(CompiledScriptFunction script, std::initializer_list<double> args) {
    CompiledLocal result;
    KW_LOCAL::CallScript(m_Self, script, args, &result);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    // EXPECT_EQ records the failure without ending the test, so a value is still needed; NAN
    // compares equal to nothing.
    return result.Kind() == VALUE_REAL ? result.real : NAN;
}

std::vector<double> SkyModelGame::RunArray(CompiledScriptFunction script, std::initializer_list<double> args) {
    CompiledLocal result;
    KW_LOCAL::CallScript(m_Self, script, args, &result);
    std::vector<double> out;
    EXPECT_EQ(result.Kind(), VALUE_ARRAY);
    // An array without rows gives an empty vector and no failure. Only row 0 is copied, and its
    // elements must be reals, since their kinds are not looked at.
    if (result.Kind() != VALUE_ARRAY || !result.arr || result.arr->rowCount < 1) return out;
    const ArrayRow& row = result.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i) out.push_back(row.items[i].real);
    return out;
}

CInstance* SkyModelGame::AddInstance(int32_t objectIndex) {
    // Ids continue from the controller's 100000 by the number of instances so far, so the first
    // one added here gets 100001.
    return m_Binding.AddInstance(objectIndex, 100000 + static_cast<int32_t>(m_Binding.InstanceCount()));
}

std::vector<std::string>& SkyModelGame::ShownMessages() { return TestGame_ShownMessages(); }

void SkyModelGame::SetMouse(double x, double y) { TestGame_SetMouse(x, y); }

double SkyModelGame::Get(const CompiledNameRef& variable) { return app::Get(m_Self, variable); }
void SkyModelGame::Set(const CompiledNameRef& variable, double value) { app::Set(m_Self, variable, value); }

// Old table rows stay in place; with the counts at 0 they are out of reach until new rows
// overwrite them.
void SkyModelGame::ClearModel() {
    Set(ctl::num_vertices, 0);
    Set(ctl::num_edges, 0);
    Set(ctl::num_triangles, 0);
    Set(ctl::num_relevant_vertices, 0);
    Set(ctl::num_selected_vertices, 0);
    Set(ctl::default_layer, 0);
    Set(ctl::current_layer, 0);
}

double SkyModelGame::AddDomeVertex(double latitude, double longitude) {
    const double v = Get(ctl::num_vertices);
    // Latitude 0 and longitude 0 give (100, 0, 0). At latitude 90, x is only nearly 0, because the
    // cosine of the rounded angle is not exactly 0.
    const double la = latitude * M_PI / 180, lo = longitude * M_PI / 180;
    app::Set(m_Self, ctl::vertex_x, v, 100 * std::cos(la) * std::cos(lo));
    app::Set(m_Self, ctl::vertex_y, v, 100 * std::cos(la) * std::sin(lo));
    app::Set(m_Self, ctl::vertex_z, v, 100 * std::sin(la));
    app::Set(m_Self, ctl::vertex_color, v, 16777215);
    app::Set(m_Self, ctl::vertex_group, v, 0);
    app::Set(m_Self, ctl::vertex_layer, v, 0);
    // Project runs up to the stored count, so the count must be raised before it is called or the
    // new vertex would have no screen position.
    Set(ctl::num_vertices, v + 1);
    Project();
    return v;
}

// Drops z from the position and keeps it as the depth: the vertex (100, 0, 0) lands at (612, 384)
// with depth 0. Call it again after moving vertices by hand, as nothing else here refreshes these
// tables.
void SkyModelGame::Project() {
    const double n = Get(ctl::num_vertices);
    for (double v = 0; v < n; v += 1) {
        app::Set(m_Self, ctl::vertex_x2d, v, 512 + app::Get(m_Self, ctl::vertex_x, v));
        app::Set(m_Self, ctl::vertex_y2d, v, 384 + app::Get(m_Self, ctl::vertex_y, v));
        app::Set(m_Self, ctl::vertex_d2d, v, app::Get(m_Self, ctl::vertex_z, v));
    }
}
