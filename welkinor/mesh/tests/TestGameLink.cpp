/*
 * Takes the place of a compiled game, so that the mesh scripts can run on their own. It builds a
 * link from a script table and joined reference lists, registers built-ins that read or record
 * test values, and swaps the runner's global tables for its own while a binding lasts. The order
 * is to register the built-ins, then Bind, then AddInstance, and Unbind at the end. The mouse
 * position, the background colour and the recorded messages belong to the process and outlast a
 * binding, so a test must reset those it depends on.
 */
#include "welkinor/mesh/tests/TestGameLink.h"

#include <algorithm>
#include <cmath>

#include "core/Code.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "sprites/DrawColourFunctions.h"
#include "sprites/GameFunctions.h"
#include "storage/DSFunctions.h"
#include "storage/MathFunctions.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

// The link keeps a pointer to this table, which therefore needs static storage. TestGame_Link
// takes the length with std::size, so a new script needs only a new row.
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

// The room colour that the built-in variable background_color reads and writes (rounded).
double g_Background = 0;
bool ReadBackground(CInstance*, int32_t, DynValue* result) {
    DynValue_SetReal(result, g_Background);
    return true;
}
bool WriteBackground(CInstance*, int32_t, const DynValue* value) {
    // In the default rounding mode halves go to the even neighbour: 2.5 is stored as 2 and 3.5 as
    // 4.
    g_Background = std::nearbyint(DynValue_ToReal(value));
    return true;
}

// show_message in the test game: records its text and shows nothing.
void RecordMessage(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // A call without arguments or without a text is recorded as an empty string, so the list grows
    // by one entry per call.
    const char* text = argc > 0 && args ? DynValue_GetText(&args[0]) : nullptr;
    TestGame_ShownMessages().push_back(text ? text : "");
    DynValue_SetUndefined(result);
}

}  // namespace KW_LOCAL
}  // namespace

// Each input list must end in a null pointer, and so does the result, which lets its data() be
// walked in the same way. Lists of 2 and 3 references give a vector of 6 elements.
std::vector<CompiledNameRef*> TestGame_Joined(std::initializer_list<CompiledNameRef* const*> lists) {
    std::vector<CompiledNameRef*> all;
    for (CompiledNameRef* const* list : lists) {
        for (CompiledNameRef* const* r = list; *r; ++r) all.push_back(*r);
    }
    all.push_back(nullptr);
    return all;
}

const std::vector<CompiledNameRef*>& TestGame_VariableRefs() {
    // Built on the first call and kept until the process ends, because the link stores the bare
    // data() pointer.
    static const std::vector<CompiledNameRef*> refs =
        TestGame_Joined({SkyModel_VariableRefs(), Edit_VariableRefs()});
    return refs;
}
const std::vector<CompiledNameRef*>& TestGame_FunctionRefs() {
    static const std::vector<CompiledNameRef*> refs =
        TestGame_Joined({SkyModel_FunctionRefs(), Edit_FunctionRefs()});
    return refs;
}

// Copies nothing: the link points into the code table and both vectors, so they must stay alive
// and unchanged for as long as the link is in use.
CompiledLinkInfo* TestGame_FillLink(CompiledLinkInfo* info, const CompiledCodeEntry* code, size_t codeCount,
                                    const std::vector<CompiledNameRef*>& variables,
                                    const std::vector<CompiledNameRef*>& functions) {
    info->dataFile = nullptr;
    info->dataSize = 0;
    info->globalVariableCount = 0;
    // Leaves out the closing null, so a vector of 41 elements counts as 40 variables. The vector
    // must therefore come from TestGame_Joined or end in the same way.
    info->instanceVariableCount = static_cast<int32_t>(variables.size()) - 1;
    info->codeEntryCount = static_cast<int32_t>(codeCount);
    info->variableRefs = variables.data();
    info->functionRefs = functions.data();
    info->codeTable = code;
    return info;
}

CompiledLinkInfo* TestGame_Link(CompiledLinkInfo* info) {
    return TestGame_FillLink(info, KW_LOCAL::kTestCode, std::size(KW_LOCAL::kTestCode), TestGame_VariableRefs(), TestGame_FunctionRefs());
}

// Saves the runner's object map, slot count and global object and sets m_Bound before the first
// step that can fail, so Unbind restores them after a false return too. A second Bind without an
// Unbind between would save this binding's own values over the runner's.
bool TestGameBinding::Bind(CompiledLinkProvider provider, CompiledNameRef* const* variables, std::string* fault) {
    m_SavedObjects = g_pObjectMap;
    m_Objects.Init(OBJECT_MAP_BUCKETS);
    g_pObjectMap = &m_Objects;
    m_SavedVariableCount = g_InstanceVariableCount;
    m_SavedGlobal = g_pGlobalObject;
    m_Bound = true;

    // Load: take the link, bind the references by name, size the instances' slot arrays.
    Compiled_SetLinkProvider(provider);
    Compiled_TakeLink();
    if (Code_BindReferences() != 0) {
        *fault = "unresolved built-ins:";
        for (int32_t i = 0; i < Code_UnresolvedFunctionCount(); ++i) {
            *fault += std::string(" ") + Code_UnresolvedFunctionName(i);
        }
        return false;
    }
    int32_t slots = 0;
    for (CompiledNameRef* const* r = variables; *r; ++r) {
        // Built-in variables take no instance slot, so they are passed over before the range test,
        // which is meant for slot ids only.
        if (Variable_BuiltIn_Find((*r)->name) >= 0) continue;
        if ((*r)->id < VARIABLE_ID_BASE) {
            *fault = std::string("variable ") + (*r)->name + " bound outside the instance slots";
            return false;
        }
        // The size follows from the highest slot and not from the number of references: slots 0, 4
        // and 9 give 10.
        slots = std::max(slots, (*r)->id - VARIABLE_ID_BASE + 1);
    }
    g_InstanceVariableCount = slots;
    // The global object, whose slots hold the scripts' global variables (bound by name like the
    // instance's).
    g_pGlobalObject = ZUObjectBase_Alloc(slots, VALUE_UNSET);
    return true;
}

// The object is created with its first instance and shared by later ones, and it is in the map
// before the instance is constructed. objectIndex must be a valid index into kNames. The binding
// owns the instance, and the pointer stays good until Unbind: when the vector grows, only the
// unique_ptrs move.
CInstance* TestGameBinding::AddInstance(int32_t objectIndex, int32_t id, float x, float y) {
    if (!m_Objects.Find(objectIndex)) {
        auto* object = new CObjectDef(objectIndex);
        object->SetName(app::obj::kNames[objectIndex]);
        m_Objects.Insert(objectIndex, object);
    }
    m_Instances.push_back(std::make_unique<CInstance>(x, y, id, objectIndex, true));
    return m_Instances.back().get();
}

// Does nothing without a Bind before it, so a second call is harmless. The instances go first,
// while the object map and the objects they belong to still exist.
void TestGameBinding::Unbind() {
    if (!m_Bound) return;
    m_Bound = false;
    m_Instances.clear();
    // After a Bind that failed early the global object is still the runner's own, which must not
    // be released here; the comparison tells the two apart.
    if (g_pGlobalObject && g_pGlobalObject != m_SavedGlobal) ZUObjectBase_Release(g_pGlobalObject);
    g_pGlobalObject = m_SavedGlobal;
    g_InstanceVariableCount = m_SavedVariableCount;
    Compiled_SetLinkProvider(nullptr);
    m_Objects.Clear(HASH_DELETE_VALUE);
    m_Objects.Free();
    g_pObjectMap = m_SavedObjects;
}

// Called before every test, while the registered functions stay for the whole process. One
// function stands for its group in the lookup: if point_distance_3d is found, the maths functions
// are taken as present and not added again.
void TestGame_RegisterBuiltins() {
    using namespace KW_LOCAL;
    int found = -1;
    if (!Code_Function_Find("point_distance_3d", &found)) InitMathFunctions();
    if (!Code_Function_Find("ds_grid_create", &found)) InitDSFunctions();
    if (!Code_Function_Find("show_message", &found)) Function_Add("show_message", RecordMessage, 1, 0);
    InitColourFunctions();
    InitGameFunctions();
    // No write function is given, so tests move the mouse through TestGame_SetMouse.
    if (Variable_BuiltIn_Find("mouse_x") < 0) Variable_BuiltIn_Add("mouse_x", ReadMouseX, nullptr);
    if (Variable_BuiltIn_Find("mouse_y") < 0) Variable_BuiltIn_Add("mouse_y", ReadMouseY, nullptr);
}

void TestGame_SetMouse(double x, double y) {
    KW_LOCAL::g_MouseX = x;
    KW_LOCAL::g_MouseY = y;
}

// Kept apart from TestGame_RegisterBuiltins, so background_color is a built-in only once a test
// has asked for it. Call it before Bind, which sorts the built-in names from the instance
// variables.
void TestGame_AddBackgroundColour() {
    if (Variable_BuiltIn_Find("background_color") < 0) {
        Variable_BuiltIn_Add("background_color", KW_LOCAL::ReadBackground, KW_LOCAL::WriteBackground);
    }
}

// The reference lets a test set the colour as well as read it. A value stored this way is not
// rounded, unlike one that a script writes.
double& TestGame_BackgroundColour() { return KW_LOCAL::g_Background; }

std::vector<std::string>& TestGame_ShownMessages() {
    // RecordMessage and the tests share this one list, which is created on first use. It keeps its
    // texts from test to test until someone clears it, as SkyModelGame::SetUp does.
    static std::vector<std::string> messages;
    return messages;
}

