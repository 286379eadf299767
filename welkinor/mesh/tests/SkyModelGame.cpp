#include "welkinor/mesh/tests/SkyModelGame.h"

#include <cmath>

#include "core/Code.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "sprites/DrawColourFunctions.h"
#include "storage/DSFunctions.h"
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {

const CompiledCodeEntry kTestCode[] = {
    Compiled_Script("ksc_Script_model_init", ksc_Script_model_init),
    Compiled_Script("ksc_Script_vertices_create_triangle", ksc_Script_vertices_create_triangle),
    Compiled_Script("ksc_Script_triangles_update_neighbors_and_edges", ksc_Script_triangles_update_neighbors_and_edges),
    Compiled_Script("ksc_Script_edge_get_triangles", ksc_Script_edge_get_triangles),
    Compiled_Script("ksc_Script_edge_exists", ksc_Script_edge_exists),
    Compiled_Script("ksc_Script_vertices_get_line", ksc_Script_vertices_get_line),
    Compiled_Script("ksc_Script_triangle_exists", ksc_Script_triangle_exists),
    Compiled_Script("ksc_Script_vertex_is_trapped", ksc_Script_vertex_is_trapped),
    Compiled_Script("ksc_Script_triangle_normal", ksc_Script_triangle_normal),
    Compiled_Script("ksc_Script_triangle_is_facing_in", ksc_Script_triangle_is_facing_in),
    Compiled_Script("ksc_Script_point_line_distance_3d", ksc_Script_point_line_distance_3d),
    Compiled_Script("ksc_Script_triangle_destroy", ksc_Script_triangle_destroy),
    Compiled_Script("ksc_Script_edge_destroy", ksc_Script_edge_destroy),
    Compiled_Script("ksc_Script_edge_destroy_quick", ksc_Script_edge_destroy_quick),
    Compiled_Script("ksc_Script_vertex_destroy", ksc_Script_vertex_destroy),
};

// The references of every script module, joined into one list each (null-terminated).
std::vector<CompiledNameRef*> Joined(std::initializer_list<CompiledNameRef* const*> lists) {
    std::vector<CompiledNameRef*> all;
    for (CompiledNameRef* const* list : lists) {
        for (CompiledNameRef* const* r = list; *r; ++r) all.push_back(*r);
    }
    all.push_back(nullptr);
    return all;
}
const std::vector<CompiledNameRef*>& VariableRefs() {
    static const std::vector<CompiledNameRef*> refs = Joined({SkyModel_VariableRefs(), Edit_VariableRefs()});
    return refs;
}
const std::vector<CompiledNameRef*>& FunctionRefs() {
    static const std::vector<CompiledNameRef*> refs = Joined({SkyModel_FunctionRefs(), Edit_FunctionRefs()});
    return refs;
}

// The mouse position that the built-in variables mouse_x and mouse_y read in the test game.
double g_MouseX = 0, g_MouseY = 0;
bool ReadMouseX(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, g_MouseX);
    return true;
}
bool ReadMouseY(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, g_MouseY);
    return true;
}

// show_message in the test game: records its text and shows nothing.
void RecordMessage(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* text = argc > 0 && args ? DynValue_GetText(&args[0]) : nullptr;
    SkyModelGame::ShownMessages().push_back(text ? text : "");
    DynValue_SetUndefined(result);
}

CompiledLinkInfo* TestLink(CompiledLinkInfo* info) {
    info->dataFile = nullptr;
    info->dataSize = 0;
    info->globalVariableCount = 0;
    info->instanceVariableCount = static_cast<int32_t>(VariableRefs().size()) - 1;
    info->codeEntryCount = static_cast<int32_t>(sizeof(kTestCode) / sizeof(kTestCode[0]));
    info->variableRefs = VariableRefs().data();
    info->functionRefs = FunctionRefs().data();
    info->codeTable = kTestCode;
    return info;
}

}  // namespace

void SkyModelGame::SetUp() {
    m_Guard = std::make_unique<TestExitGuard>();
    int found = -1;
    if (!Code_Function_Find("point_distance_3d", &found)) InitMathFunctions();
    if (!Code_Function_Find("ds_grid_create", &found)) InitDSFunctions();
    if (!Code_Function_Find("show_message", &found)) Function_Add("show_message", RecordMessage, 1, 0);
    ShownMessages().clear();
    InitColourFunctions();
    InitPointInTriangleFunction();
    if (Variable_BuiltIn_Find("mouse_x") < 0) Variable_BuiltIn_Add("mouse_x", ReadMouseX, nullptr);
    if (Variable_BuiltIn_Find("mouse_y") < 0) Variable_BuiltIn_Add("mouse_y", ReadMouseY, nullptr);
    SetMouse(0, 0);
    g_MathEpsilon = 1e-10;

    m_SavedObjects = g_pObjectMap;
    m_Objects.Init(OBJECT_MAP_BUCKETS);
    auto* controller = new CObjectDef(app::obj::oController);
    controller->SetName("oController");
    m_Objects.Insert(app::obj::oController, controller);
    g_pObjectMap = &m_Objects;

    // Load: take the link, bind the references by name, size the instances' slot arrays.
    m_SavedVariableCount = g_InstanceVariableCount;
    Compiled_SetLinkProvider(TestLink);
    Compiled_TakeLink();
    ASSERT_EQ(Code_BindReferences(), 0);
    int32_t slots = 0;
    for (CompiledNameRef* const* r = VariableRefs().data(); *r; ++r) {
        if (Variable_BuiltIn_Find((*r)->name) >= 0) continue;
        ASSERT_GE((*r)->id, VARIABLE_ID_BASE) << (*r)->name;
        slots = std::max(slots, (*r)->id - VARIABLE_ID_BASE + 1);
    }
    g_InstanceVariableCount = slots;
    // The global object, whose slots hold the scripts' global variables (bound by name like
    // the instance's).
    m_SavedGlobal = g_pGlobalObject;
    g_pGlobalObject = ZUObjectBase_Alloc(slots, VALUE_UNSET);
    // The controller, listed with its object so that with-blocks on oController reach it.
    m_Self = new CInstance(0, 0, 100000, app::obj::oController, true);
    // What the controller's create event sets up before it builds the starting mesh.
    Set(ctl::num_selected_vertices, 0);
    Set(ctl::brush_group, 0);
}

void SkyModelGame::TearDown() {
    m_Others.clear();
    delete m_Self;
    m_Self = nullptr;
    if (g_pGlobalObject && g_pGlobalObject != m_SavedGlobal) ZUObjectBase_Release(g_pGlobalObject);
    g_pGlobalObject = m_SavedGlobal;
    g_InstanceVariableCount = m_SavedVariableCount;
    Compiled_SetLinkProvider(nullptr);
    m_Objects.Clear(HASH_DELETE_VALUE);
    m_Objects.Free();
    g_pObjectMap = m_SavedObjects;
    g_MathEpsilon = 1e-10;
    m_Guard.reset();
}

namespace {
void CallScript(CInstance* self, CompiledScriptFunction script, std::initializer_list<double> args, DynValue* result) {
    std::vector<DynValue> values;
    for (double a : args) values.push_back(DynValue_Real(a));
    std::vector<DynValue*> argv;
    for (DynValue& v : values) argv.push_back(&v);
    script(self, self, result, static_cast<int>(argv.size()), argv.empty() ? nullptr : argv.data());
}
}  // namespace

void SkyModelGame::Run(CompiledScriptFunction script, std::initializer_list<double> args) {
    CompiledLocal result;
    CallScript(m_Self, script, args, &result);
}

double SkyModelGame::RunReal(CompiledScriptFunction script, std::initializer_list<double> args) {
    CompiledLocal result;
    CallScript(m_Self, script, args, &result);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    return result.Kind() == VALUE_REAL ? result.real : NAN;
}

std::vector<double> SkyModelGame::RunArray(CompiledScriptFunction script, std::initializer_list<double> args) {
    CompiledLocal result;
    CallScript(m_Self, script, args, &result);
    std::vector<double> out;
    EXPECT_EQ(result.Kind(), VALUE_ARRAY);
    if (result.Kind() != VALUE_ARRAY || !result.arr || result.arr->rowCount < 1) return out;
    const ArrayRow& row = result.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i) out.push_back(row.items[i].real);
    return out;
}

CInstance* SkyModelGame::AddInstance(int32_t objectIndex) {
    if (!m_Objects.Find(objectIndex)) {
        auto* object = new CObjectDef(objectIndex);
        object->SetName(app::obj::kNames[objectIndex]);
        m_Objects.Insert(objectIndex, object);
    }
    m_Others.push_back(std::make_unique<CInstance>(0, 0, 100001 + static_cast<int32_t>(m_Others.size()), objectIndex, true));
    return m_Others.back().get();
}

std::vector<std::string>& SkyModelGame::ShownMessages() {
    static std::vector<std::string> messages;
    return messages;
}

void SkyModelGame::SetMouse(double x, double y) {
    g_MouseX = x;
    g_MouseY = y;
}

double SkyModelGame::Get(const CompiledNameRef& variable) { return app::Get(m_Self, variable); }
void SkyModelGame::Set(const CompiledNameRef& variable, double value) { app::Set(m_Self, variable, value); }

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
    const double la = latitude * M_PI / 180, lo = longitude * M_PI / 180;
    app::Set(m_Self, ctl::vertex_x, v, 100 * std::cos(la) * std::cos(lo));
    app::Set(m_Self, ctl::vertex_y, v, 100 * std::cos(la) * std::sin(lo));
    app::Set(m_Self, ctl::vertex_z, v, 100 * std::sin(la));
    app::Set(m_Self, ctl::vertex_color, v, 16777215);
    app::Set(m_Self, ctl::vertex_group, v, 0);
    app::Set(m_Self, ctl::vertex_layer, v, 0);
    Set(ctl::num_vertices, v + 1);
    Project();
    return v;
}

void SkyModelGame::Project() {
    const double n = Get(ctl::num_vertices);
    for (double v = 0; v < n; v += 1) {
        app::Set(m_Self, ctl::vertex_x2d, v, 512 + app::Get(m_Self, ctl::vertex_x, v));
        app::Set(m_Self, ctl::vertex_y2d, v, 384 + app::Get(m_Self, ctl::vertex_y, v));
        app::Set(m_Self, ctl::vertex_d2d, v, app::Get(m_Self, ctl::vertex_z, v));
    }
}
