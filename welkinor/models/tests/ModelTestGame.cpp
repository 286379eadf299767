#include "welkinor/models/tests/ModelTestGame.h"

#include "core/CompiledCode.h"
#include "welkinor/models/ModelNames.h"
#include "welkinor/models/ModelScripts.h"

namespace {
namespace KW_LOCAL {

// Held in single precision, so an element such as 0.1 reaches the scripts slightly changed, while
// 0, 1 and -1 stay exact.
std::array<float, 16> g_World;

void MatrixGet(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    if (argc != 1 || Arg_GetInt32(args, 0) != 2) {
        Runtime_Error("the test's matrix_get answers the world matrix (2) only");
        return;
    }
    for (int i = 0; i < 16; ++i) {
        const DynValue element = DynValue_Real(static_cast<double>(g_World[static_cast<size_t>(i)]));
        DynValue_WriteElement(result, &element, i);
    }
}

void Record(int kind, int argc, DynValue* args) {
    ModelCommand command{kind, {}};
    for (int i = 0; i < argc; ++i) command.args.push_back(Arg_GetReal(args, i));
    ModelTestGame::Commands().push_back(command);
}

void PrimitiveBegin(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) { Record(0, argc, args); }
void PrimitiveEnd(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) { Record(1, argc, args); }
void VertexNormalTexture(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) { Record(8, argc, args); }
void VertexNormalTextureColour(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) { Record(9, argc, args); }

}  // namespace KW_LOCAL
}  // namespace

std::vector<ModelCommand>& ModelTestGame::Commands() {
    // One list serves every test in the process, since the recording functions have no fixture
    // object to write to.
    static std::vector<ModelCommand> commands;
    return commands;
}

void ModelTestGame::InstallBuiltins() {
    using namespace KW_LOCAL;
    AddBuiltin("matrix_get", MatrixGet, 1);
    AddBuiltin("d3d_model_primitive_begin", PrimitiveBegin, 2);
    AddBuiltin("d3d_model_primitive_end", PrimitiveEnd, 1);
    AddBuiltin("d3d_model_vertex_normal_texture", VertexNormalTexture, 9);
    AddBuiltin("d3d_model_vertex_normal_texture_color", VertexNormalTextureColour, 11);
}

void ModelTestGame::SetUp() {
    LinkedApp::SetUp();
    // The matrix and the command list outlive a single test, so both are reset here.
    SetWorld(Identity());
    Commands().clear();
}

void ModelTestGame::SetWorld(const std::array<double, 16>& matrix) {
    for (size_t i = 0; i < 16; ++i) KW_LOCAL::g_World[i] = static_cast<float>(matrix[i]);
}

std::array<double, 16> ModelTestGame::Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

std::vector<ModelVertex> ModelTestGame::Vertices() {
    std::vector<ModelVertex> out;
    for (const ModelCommand& c : Commands()) {
        if (c.kind != 8 && c.kind != 9) continue;
        const std::vector<double>& a = c.args;
        // Argument 0 is the model, so the position starts at 1. Kind 8 ends at index 8; only kind
        // 9 has the colour and alpha at 9 and 10.
        ModelVertex v{{a[1], a[2], a[3]}, {a[4], a[5], a[6]}, {a[7], a[8]}, c.kind == 9, 0, 0};
        if (v.coloured) {
            v.colour = a[9];
            v.alpha = a[10];
        }
        out.push_back(v);
    }
    return out;
}

int ModelTestGame::CountKind(int kind) {
    int n = 0;
    for (const ModelCommand& c : Commands()) n += c.kind == kind;
    return n;
}

// Reads the scripts' own copy, which follows SetWorld only once tr3d_matrix_update has run.
std::vector<double> ModelTestGame::WorldGlobal() {
    return ArrayNumbers(Compiled_GlobalSlot(Compiled_RefSlot(mdl::transformed_model_matrix)));
}

std::vector<double> ModelTestGame::NormalGlobal() {
    return ArrayNumbers(Compiled_GlobalSlot(Compiled_RefSlot(mdl::transformed_model_normal_matrix)));
}
