// The model built-ins. The model argument is rounded to the nearest integer; an index outside
// the table or an empty slot makes a built-in do nothing. Coordinates and other values are
// narrowed to floats, colours and step counts rounded, closed is on from 0.5. Only the two
// file built-ins look at their argument kinds.
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "graphics/D3DArgs.h"
#include "graphics/D3DHandlers.h"
#include "graphics/Model3D.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

template <int N>
Model3D* ModelArg(const D3DArgs<N>& a) {
    return Model_Get(a.Rounded(0));
}

// The integer value of a command: the closed flag of a cylinder or cone, a step count, or a
// colour (its low 32 bits).
int32_t IntegerValue(int32_t kind, int32_t number, double d) {
    if ((kind == MC_CYLINDER || kind == MC_CONE) && number == 9) return d >= 0.5 ? 1 : 0;
    if (kind >= MC_CYLINDER && kind <= MC_ELLIPSOID) return D3D_RoundToInt32(d);
    return static_cast<int32_t>(D3D_RoundColour(d));
}

// Appends a command of a kind whose `values` values follow the model argument.
template <int Values>
void AddCommand(DynValue* args, int argc, int32_t kind) {
    const D3DArgs<Values + 1> a(args, argc);
    Model3D* model = ModelArg(a);
    if (model == nullptr) return;
    ModelCommand command;
    command.kind = kind;
    for (int32_t n = 1; n <= Values; ++n) {
        if (ModelCommand_IsInteger(kind, n)) {
            command.value[n - 1].i = IntegerValue(kind, n, a.Real(n));
        } else {
            command.value[n - 1].f = a.Float(n);
        }
    }
    Model_AddCommand(model, command);
}

// The file built-ins act only on a real model argument and a string name.
bool FileArgs(int argc, const DynValue* args) {
    return argc >= 2 && args[0].Kind() == VALUE_REAL && args[1].Kind() == VALUE_STRING;
}

}  // namespace KW_LOCAL
}  // namespace

KW_D3D_HANDLER(F_D3DModelCreate) { DynValue_SetReal(result, Model_Create()); }

KW_D3D_HANDLER(F_D3DModelDestroy) { Model_Destroy(D3DArgs<1>(args, argc).Rounded(0)); }

KW_D3D_HANDLER(F_D3DModelClear) {
    if (Model3D* model = KW_LOCAL::ModelArg(D3DArgs<1>(args, argc)); model != nullptr) Model_Clear(model);
}

KW_D3D_HANDLER(F_D3DModelLoad) {
    DynValue_SetReal(result, -1.0);
    if (!KW_LOCAL::FileArgs(argc, args)) return;
    const char* name = DynValue_GetText(&args[1]);
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadSaveOrBundleFile(name, &size);
    if (data == nullptr) {
        DynValue_SetReal(result, 0.0);
        g_pMainConsole->Output("d3d_model_load - unable to find file %s\n", name);
        return;
    }
    // A found file counts as loaded for the result, whatever its contents hold.
    DynValue_SetReal(result, 1.0);
    if (Model3D* model = Model_Get(D3D_RoundToInt32(args[0].real)); model != nullptr) {
        Model_LoadText(model, data, size);
    }
    MEM_FREE(data);
}

KW_D3D_HANDLER(F_D3DModelSave) {
    DynValue_SetReal(result, -1.0);
    if (!KW_LOCAL::FileArgs(argc, args)) return;
    if (const Model3D* model = Model_Get(D3D_RoundToInt32(args[0].real)); model != nullptr) {
        Model_Save(model, DynValue_GetText(&args[1]));
    }
}

KW_D3D_HANDLER(F_D3DModelDraw) {
    const D3DArgs<5> a(args, argc);
    if (Model3D* model = KW_LOCAL::ModelArg(a); model != nullptr) {
        Model_Draw(model, a.Float(1), a.Float(2), a.Float(3), a.Texture(4));
    }
}

KW_D3D_HANDLER(F_D3DModelPrimitiveBegin) { KW_LOCAL::AddCommand<1>(args, argc, MC_PRIMITIVE_BEGIN); }
KW_D3D_HANDLER(F_D3DModelPrimitiveEnd) { KW_LOCAL::AddCommand<0>(args, argc, MC_PRIMITIVE_END); }
KW_D3D_HANDLER(F_D3DModelVertex) { KW_LOCAL::AddCommand<3>(args, argc, MC_VERTEX); }
KW_D3D_HANDLER(F_D3DModelVertexColour) { KW_LOCAL::AddCommand<5>(args, argc, MC_VERTEX_COLOUR); }
KW_D3D_HANDLER(F_D3DModelVertexTexture) { KW_LOCAL::AddCommand<5>(args, argc, MC_VERTEX_TEXTURE); }
KW_D3D_HANDLER(F_D3DModelVertexTextureColour) { KW_LOCAL::AddCommand<7>(args, argc, MC_VERTEX_TEXTURE_COLOUR); }
KW_D3D_HANDLER(F_D3DModelVertexNormal) { KW_LOCAL::AddCommand<6>(args, argc, MC_VERTEX_NORMAL); }
KW_D3D_HANDLER(F_D3DModelVertexNormalColour) { KW_LOCAL::AddCommand<8>(args, argc, MC_VERTEX_NORMAL_COLOUR); }
KW_D3D_HANDLER(F_D3DModelVertexNormalTexture) { KW_LOCAL::AddCommand<8>(args, argc, MC_VERTEX_NORMAL_TEXTURE); }
KW_D3D_HANDLER(F_D3DModelVertexNormalTextureColour) { KW_LOCAL::AddCommand<10>(args, argc, MC_VERTEX_NORMAL_TEXTURE_COLOUR); }
KW_D3D_HANDLER(F_D3DModelBlock) { KW_LOCAL::AddCommand<8>(args, argc, MC_BLOCK); }
KW_D3D_HANDLER(F_D3DModelCylinder) { KW_LOCAL::AddCommand<10>(args, argc, MC_CYLINDER); }
KW_D3D_HANDLER(F_D3DModelCone) { KW_LOCAL::AddCommand<10>(args, argc, MC_CONE); }
KW_D3D_HANDLER(F_D3DModelEllipsoid) { KW_LOCAL::AddCommand<9>(args, argc, MC_ELLIPSOID); }
KW_D3D_HANDLER(F_D3DModelWall) { KW_LOCAL::AddCommand<8>(args, argc, MC_WALL); }
KW_D3D_HANDLER(F_D3DModelFloor) { KW_LOCAL::AddCommand<8>(args, argc, MC_FLOOR); }
