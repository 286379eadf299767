// The shader built-ins and texture stages. Their errors are non-fatal; the built-in then does
// nothing more. Uniform writes draw the pending batch and apply a pending selection first.
#include <vector>

#include "graphics/D3DArgs.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsBuiltins.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Shader.h"
#include "graphics/VertexBatch.h"
#include "graphics/View.h"

// Connects script calls to the shader table, the constant writes and the texture stages. Each
// handler first stores a default result, then checks its arguments through Refuse and returns
// early when a check fails, so the default is what the script sees. The uniform setters keep one
// order: check argument types, draw the pending batch, apply a pending selection, then write. The
// write reaches whichever shader is applied at that moment, so a handle is only meaningful with
// the shader it was looked up in.
#define KW_SHADER_HANDLER(name) \
    void name(DynValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
              [[maybe_unused]] int argc, [[maybe_unused]] DynValue* args)

namespace {
namespace KW_LOCAL {

// The highest stage accepted, not a count: 0 to 8 are all valid.
constexpr int kMaxStage = 8;

bool Refuse(bool failed, const char* message) { return GraphicsBuiltin_Refuse(failed, false, message); }

// Shader_Select clears the flag, so a run of uniform writes applies a new selection only once.
void ApplyIfDirty() {
    if (g_ShaderSelection.dirty) Shader_Select();
}

// The shader of a real argument; null (after "Illegal shader handle") outside the table.
ShaderRecord* ShaderArg(const DynValue& v) {
    ShaderRecord* r = Shader_Get(D3D_TruncateToInt64(v.real));
    Refuse(r == nullptr, "Illegal shader handle");
    return r;
}

// The first row of an array argument; null for none.
const ArrayRow* FirstRow(const DynValue& v) {
    // The row returned points into the array itself and is not a copy. Further rows of a
    // two-dimensional array are ignored.
    const SharedArray* array = v.arr;
    if (array == nullptr || array->rowCount < 1) return nullptr;
    return &array->rows[0];
}

// Undefined items count as 0 and are not passed to the conversion.
double ItemReal(const DynValue& item) { return item.Kind() == VALUE_UNDEFINED ? 0.0 : DynValue_ToReal(&item); }

// The checks of the two uniform lookups; the shader, or null after reporting.
ShaderRecord* LookupArgs(int argc, DynValue* args, const char* countMessage) {
    // The count is checked first because the next line reads both arguments.
    if (Refuse(argc != 2, countMessage)) return nullptr;
    if (Refuse(!GraphicsBuiltin_IsReal(args[0]) || args[1].Kind() != VALUE_STRING, "Illegal argument type")) return nullptr;
    return ShaderArg(args[0]);
}

// shader_set_uniform_i and _f: the handle and one to four values, all reals.
bool ScalarArgs(int argc, DynValue* args, const char* countMessage) {
    // Two to five arguments leave one to four values, which is what keeps the callers' loops
    // inside their four-slot arrays.
    if (Refuse(argc < 2 || argc > 5, countMessage)) return false;
    if (Refuse(!GraphicsBuiltin_AllReal(args, argc), "Illegal argument type")) return false;
    // Waiting vertices must be drawn with the constants they were queued under, so this comes
    // before the new value is written.
    GraphicsFlush();
    ApplyIfDirty();
    return true;
}

// The _array setters: a real and an array; the array's first row, or null after reporting.
const ArrayRow* ArrayArgs(int argc, DynValue* args) {
    // The count is tested first, so a short call never reads args[1]. Arguments after the second
    // are accepted and ignored.
    if (Refuse(argc < 2 || !GraphicsBuiltin_IsReal(args[0]) || args[1].Kind() != VALUE_ARRAY, "Illegal argument type")) {
        return nullptr;
    }
    GraphicsFlush();
    ApplyIfDirty();
    const ArrayRow* row = FirstRow(args[1]);
    // By now the batch has been drawn and the selection applied, even if the array is refused.
    if (Refuse(row == nullptr || row->length <= 0, "Illegal array count")) return nullptr;
    return row;
}

// The _array setters: the first row's values converted, then written.
template <typename T>
void SetArray(int argc, DynValue* args, T (*convert)(double), bool (*set)(int32_t, int, const T*)) {
    // The element type ties the converter to the matching setter. The setter packs by the
    // constant's columns: 7 values for an array of three-component vectors make 3 elements, the
    // last one filled up with zeros, and elements past the constant's end are dropped.
    const ArrayRow* row = ArrayArgs(argc, args);
    if (row == nullptr) return;
    std::vector<T> values(static_cast<size_t>(row->length));
    for (int32_t i = 0; i < row->length; ++i) values[i] = convert(ItemReal(row->items[i]));
    set(D3D_TruncateToInt32(args[0].real), row->length, values.data());
}

// The built-ins, which only the table below names.
KW_SHADER_HANDLER(F_ShaderSet) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, -1.0);
    if (Refuse(argc != 1, "shader_set: Illegal argument count")) return;
    if (Refuse(!GraphicsBuiltin_IsReal(args[0]), "Illegal argument type")) return;
    ShaderRecord* r = nullptr;
    // -1 stands for no shader and skips the table lookup, which would report it as an illegal
    // handle.
    if (D3D_TruncateToInt64(args[0].real) != -1) {
        r = ShaderArg(args[0]);
        if (r == nullptr) return;
    }
    // This only notes the choice. If the shader is already the applied one the flag stays clear,
    // and not even the batch is drawn.
    Shader_SetCurrent(r);
    ApplyIfDirty();
}

KW_SHADER_HANDLER(F_ShaderReset) {
    DynValue_SetReal(result, -1.0);
    if (KW_LOCAL::Refuse(argc != 0, "shader_reset: Illegal argument count")) return;
    // Draws the batch even when no shader was applied, whereas shader_set draws it only through
    // Shader_Select.
    GraphicsFlush();
    Shader_SetCurrent(nullptr);
    KW_LOCAL::ApplyIfDirty();
}

KW_SHADER_HANDLER(F_ShaderIsCompiled) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, 0.0);
    if (Refuse(argc != 1, "shader_is_compiled: Illegal argument count")) return;
    if (Refuse(!GraphicsBuiltin_IsReal(args[0]), "Illegal argument type")) return;
    const ShaderRecord* r = ShaderArg(args[0]);
    // An illegal handle has been reported by ShaderArg and keeps the 0 set above.
    if (r != nullptr && r->compileError == nullptr) DynValue_SetReal(result, 1.0);
}

KW_SHADER_HANDLER(F_ShaderGetUniform) {
    DynValue_SetReal(result, -1.0);
    const ShaderRecord* r = KW_LOCAL::LookupArgs(argc, args, "shader_get_uniform: Illegal argument count");
    // An unknown name also gives -1, without a report; the setters then refuse that handle and
    // write nothing.
    if (r != nullptr) DynValue_SetReal(result, Shader_FindUniform(r, DynValue_GetText(&args[1])));
}

KW_SHADER_HANDLER(F_ShaderGetSamplerIndex) {
    DynValue_SetReal(result, -1.0);
    const ShaderRecord* r = KW_LOCAL::LookupArgs(argc, args, "shader_get_sampler_index: Illegal argument count");
    // Gives a stage number, as texture_set_stage expects, not a handle for the uniform setters.
    if (r != nullptr) DynValue_SetReal(result, Shader_FindSampler(r, DynValue_GetText(&args[1])));
}

KW_SHADER_HANDLER(F_ShaderSetUniformI) {
    DynValue_SetReal(result, -1.0);
    if (!KW_LOCAL::ScalarArgs(argc, args, "shader_set_uniform_i: Illegal argument count")) return;
    int32_t values[4] = {};
    for (int i = 1; i < argc; ++i) values[i - 1] = D3D_TruncateToInt32(args[i].real);
    // Components that were not passed are written as 0: two values a and b set the register to (a,
    // b, 0, 0).
    Shader_SetConstantInts(D3D_TruncateToInt32(args[0].real), argc - 1, values);
}

KW_SHADER_HANDLER(F_ShaderSetUniformF) {
    DynValue_SetReal(result, -1.0);
    if (!KW_LOCAL::ScalarArgs(argc, args, "shader_set_uniform_f: Illegal argument count")) return;
    float values[4] = {};
    for (int i = 1; i < argc; ++i) values[i - 1] = D3D_ToFloat(args[i].real);
    Shader_SetConstantFloats(D3D_TruncateToInt32(args[0].real), argc - 1, values);
}

KW_SHADER_HANDLER(F_ShaderSetUniformIArray) {
    DynValue_SetReal(result, -1.0);
    KW_LOCAL::SetArray<int32_t>(argc, args, D3D_TruncateToInt32, Shader_SetConstantIntArray);
}

KW_SHADER_HANDLER(F_ShaderSetUniformFArray) {
    DynValue_SetReal(result, -1.0);
    KW_LOCAL::SetArray<float>(argc, args, D3D_ToFloat, Shader_SetConstantFloatArray);
}

KW_SHADER_HANDLER(F_ShaderSetUniformMatrix) {
    DynValue_SetReal(result, -1.0);
    if (KW_LOCAL::Refuse(argc < 1 || !GraphicsBuiltin_IsReal(args[0]), "Illegal argument type")) return;
    GraphicsFlush();
    KW_LOCAL::ApplyIfDirty();
    // The script passes only the handle; the values come from the current world matrix, read after
    // the flush and written as four registers.
    const GfxMatrix world = GR_D3D_GetMatrix(MK_WORLD);
    Shader_SetConstantMatrices(D3D_TruncateToInt32(args[0].real), 1, &world.m[0][0]);
}

KW_SHADER_HANDLER(F_ShaderSetUniformMatrixArray) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, -1.0);
    if (Refuse(argc != 2, "shader_set_uniform_matrix_array: Illegal argument count")) return;
    if (Refuse(!GraphicsBuiltin_IsReal(args[0]) || args[1].Kind() != VALUE_ARRAY, "Illegal argument type")) return;
    GraphicsFlush();
    ApplyIfDirty();
    const ArrayRow* row = FirstRow(args[1]);
    if (Refuse(row == nullptr || row->length < 16, "Illegal array count")) return;
    // Only whole matrices are sent: 35 items make 2 matrices from the first 32 values, and the
    // last 3 are ignored. Fewer than 16 were refused above.
    const int32_t matrices = row->length / 16;
    std::vector<float> values(static_cast<size_t>(matrices) * 16);
    for (size_t i = 0; i < values.size(); ++i) values[i] = D3D_ToFloat(ItemReal(row->items[i]));
    Shader_SetConstantMatrices(D3D_TruncateToInt32(args[0].real), matrices, values.data());
}

KW_SHADER_HANDLER(F_ShadersAreSupported) {
    DynValue_SetReal(result, 0.0);
    if (KW_LOCAL::Refuse(argc != 0, "shaders_are_supported: Illegal argument count")) return;
    if (Display_GetShaderSupport()) DynValue_SetReal(result, 1.0);
}

KW_SHADER_HANDLER(F_TextureSetStage) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, -1.0);
    if (Refuse(argc != 2, "texture_set_stage: Illegal argument count")) return;
    if (Refuse(!GraphicsBuiltin_IsReal(args[0]) || !GraphicsBuiltin_IsTextureKind(args[1]), "Illegal argument type")) return;
    const int64_t stage = D3D_TruncateToInt64(args[0].real);
    // A stage out of range is ignored without a report. The test is made in 64 bits, so the
    // narrowing below cannot change the value.
    if (stage < 0 || stage > kMaxStage) return;
    // The waiting vertices must still be drawn with the texture now bound to the stage.
    GraphicsFlush();
    GR_D3D_SetTexture(static_cast<int32_t>(stage), GraphicsBuiltin_Texture(args[1]));
}

KW_SHADER_HANDLER(F_TextureGetTexelWidth) {
    DynValue_SetReal(result, 1.0);
    // A missing argument or texture is not reported and leaves the result at 1.
    const GRTexture* t = argc >= 1 ? GraphicsBuiltin_Texture(args[0]) : nullptr;
    // A texture 256 wide gives 0.00390625, the step from one texel to the next in 0 to 1
    // coordinates.
    if (t != nullptr) DynValue_SetReal(result, 1.0 / t->Width());
}

KW_SHADER_HANDLER(F_TextureGetTexelHeight) {
    DynValue_SetReal(result, 1.0);
    const GRTexture* t = argc >= 1 ? GraphicsBuiltin_Texture(args[0]) : nullptr;
    if (t != nullptr) DynValue_SetReal(result, 1.0 / t->Height());
}

}  // namespace KW_LOCAL
}  // namespace

void InitShaderFunctions() {
    using namespace KW_LOCAL;
    // The last number is the argument count given at registration; -1 marks the two setters with a
    // varying number of values, which ScalarArgs limits itself.
    static const GraphicsBuiltin kFunctions[] = {
        {"shader_set", F_ShaderSet, 1},
        {"shader_reset", F_ShaderReset, 1},
        {"shader_get_uniform", F_ShaderGetUniform, 2},
        {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2},
        {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
        {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
        {"shader_set_uniform_f", F_ShaderSetUniformF, -1},
        {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
        {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
        {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
        {"shader_is_compiled", F_ShaderIsCompiled, 1},
        {"shaders_are_supported", F_ShadersAreSupported, 0},
        {"texture_set_stage", F_TextureSetStage, 2},
        {"texture_get_texel_width", F_TextureGetTexelWidth, 1},
        {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
    };
    // The length is computed from the table, so a new row needs no other change here.
    GraphicsBuiltin_Register(kFunctions, sizeof(kFunctions) / sizeof(kFunctions[0]));
}

#undef KW_SHADER_HANDLER
