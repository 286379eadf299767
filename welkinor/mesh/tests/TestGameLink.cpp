#include "welkinor/mesh/tests/TestGameLink.h"

#include "core/Code.h"
#include "core/Variables.h"
#include "sprites/DrawColourFunctions.h"
#include "sprites/GameFunctions.h"
#include "storage/DSFunctions.h"
#include "storage/MathFunctions.h"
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
    TestGame_ShownMessages().push_back(text ? text : "");
    DynValue_SetUndefined(result);
}

}  // namespace

std::vector<CompiledNameRef*> TestGame_Joined(std::initializer_list<CompiledNameRef* const*> lists) {
    std::vector<CompiledNameRef*> all;
    for (CompiledNameRef* const* list : lists) {
        for (CompiledNameRef* const* r = list; *r; ++r) all.push_back(*r);
    }
    all.push_back(nullptr);
    return all;
}

const std::vector<CompiledNameRef*>& TestGame_VariableRefs() {
    static const std::vector<CompiledNameRef*> refs = TestGame_Joined({SkyModel_VariableRefs(), Edit_VariableRefs()});
    return refs;
}
const std::vector<CompiledNameRef*>& TestGame_FunctionRefs() {
    static const std::vector<CompiledNameRef*> refs = TestGame_Joined({SkyModel_FunctionRefs(), Edit_FunctionRefs()});
    return refs;
}

CompiledLinkInfo* TestGame_FillLink(CompiledLinkInfo* info, const std::vector<CompiledNameRef*>& variableRefs,
                                    const std::vector<CompiledNameRef*>& functionRefs, const CompiledCodeEntry* code,
                                    int32_t codeCount) {
    info->dataFile = nullptr;
    info->dataSize = 0;
    info->globalVariableCount = 0;
    info->instanceVariableCount = static_cast<int32_t>(variableRefs.size()) - 1;
    info->codeEntryCount = codeCount;
    info->variableRefs = variableRefs.data();
    info->functionRefs = functionRefs.data();
    info->codeTable = code;
    return info;
}

CompiledLinkInfo* TestGame_Link(CompiledLinkInfo* info) {
    return TestGame_FillLink(info, TestGame_VariableRefs(), TestGame_FunctionRefs(), kTestCode,
                             static_cast<int32_t>(std::size(kTestCode)));
}

void TestGame_RegisterBuiltins() {
    int found = -1;
    if (!Code_Function_Find("point_distance_3d", &found)) InitMathFunctions();
    if (!Code_Function_Find("ds_grid_create", &found)) InitDSFunctions();
    if (!Code_Function_Find("show_message", &found)) Function_Add("show_message", RecordMessage, 1, 0);
    InitColourFunctions();
    InitGameFunctions();
    if (Variable_BuiltIn_Find("mouse_x") < 0) Variable_BuiltIn_Add("mouse_x", ReadMouseX, nullptr);
    if (Variable_BuiltIn_Find("mouse_y") < 0) Variable_BuiltIn_Add("mouse_y", ReadMouseY, nullptr);
}

void TestGame_SetMouse(double x, double y) {
    g_MouseX = x;
    g_MouseY = y;
}

std::vector<std::string>& TestGame_ShownMessages() {
    static std::vector<std::string> messages;
    return messages;
}

