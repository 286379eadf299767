// Constant writes to the applied shader. A constant is addressed in registers of four values
// (a vector or scalar element one register, a matrix element one per row); every write is cut
// to the constant's own registers. Matrices go in row after row, never transposed.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "graphics/GraphicsDevice.h"
#include "graphics/Shader.h"

namespace {
namespace KW_LOCAL {

// The applied shader's entry of a handle; null without an applied shader whose program is on
// the device, or for a handle outside its list.
const ShaderConstantEntry* ActiveEntry(int32_t handle) {
    const ShaderRecord* r = g_ShaderSelection.applied;
    if (r == nullptr || r->program == nullptr || g_pGfxDevice == nullptr) return nullptr;
    if (handle < 0 || handle >= r->constantCount || g_pGfxDevice->GetProgram() != r->program) return nullptr;
    return &r->constants[handle];
}

// n values (up to four) into the first register; the components past n are 0.
template <typename T>
bool WriteOneRegister(int32_t handle, int n, const T* values) {
    if (ActiveEntry(handle) == nullptr || values == nullptr) return false;
    T reg[4] = {};
    std::copy_n(values, std::clamp(n, 0, 4), reg);
    if constexpr (std::is_same_v<T, float>) {
        return g_pGfxDevice->SetUniformRegisters(handle, 0, 1, reg);
    } else {
        return g_pGfxDevice->SetUniformRegistersInt(handle, 0, 1, reg);
    }
}

// n values packed in order, as many to a register as the constant's elements have columns,
// the registers of whole elements (those past the constant's end dropped).
template <typename T>
bool WriteArray(int32_t handle, int n, const T* values) {
    const ShaderConstantEntry* e = ActiveEntry(handle);
    if (e == nullptr || values == nullptr || n <= 0) return false;
    const int64_t columns = std::max(e->columns, 1), rows = std::max(e->rows, 1);
    const int64_t elements = (n + columns * rows - 1) / (columns * rows);
    const int64_t registers = std::min<int64_t>(elements * rows, e->registerCount);
    if (registers <= 0) return false;
    std::vector<T> packed(static_cast<size_t>(registers) * 4, T{});
    const int64_t used = std::min<int64_t>(n, registers * columns);
    for (int64_t k = 0; k < used; ++k) packed[static_cast<size_t>((k / columns) * 4 + k % columns)] = values[k];
    if constexpr (std::is_same_v<T, float>) {
        return g_pGfxDevice->SetUniformRegisters(handle, 0, static_cast<int>(registers), packed.data());
    } else {
        return g_pGfxDevice->SetUniformRegistersInt(handle, 0, static_cast<int>(registers), packed.data());
    }
}

}  // namespace KW_LOCAL
}  // namespace

bool Shader_SetConstantBools(int32_t handle, int n, const int32_t* values) {
    if (values == nullptr) return false;
    int32_t bools[4] = {};
    for (int i = 0; i < std::clamp(n, 0, 4); ++i) bools[i] = values[i] != 0 ? 1 : 0;
    return KW_LOCAL::WriteOneRegister(handle, n, bools);
}

bool Shader_SetConstantInts(int32_t handle, int n, const int32_t* values) { return KW_LOCAL::WriteOneRegister(handle, n, values); }

bool Shader_SetConstantFloats(int32_t handle, int n, const float* values) { return KW_LOCAL::WriteOneRegister(handle, n, values); }

bool Shader_SetConstantIntArray(int32_t handle, int n, const int32_t* values) { return KW_LOCAL::WriteArray(handle, n, values); }

bool Shader_SetConstantFloatArray(int32_t handle, int n, const float* values) { return KW_LOCAL::WriteArray(handle, n, values); }

bool Shader_SetConstantMatrices(int32_t handle, int n, const float* values) {
    const ShaderConstantEntry* e = KW_LOCAL::ActiveEntry(handle);
    if (e == nullptr || values == nullptr || n <= 0) return false;
    const int64_t registers = std::min<int64_t>(int64_t{4} * n, e->registerCount);
    return g_pGfxDevice->SetUniformRegisters(handle, 0, static_cast<int>(registers), values);
}

bool Shader_SetConstantRegisters(int32_t handle, int count, const float* values) {
    const ShaderConstantEntry* e = KW_LOCAL::ActiveEntry(handle);
    if (e == nullptr || values == nullptr || count <= 0) return false;
    return g_pGfxDevice->SetUniformRegisters(handle, 0, std::min(count, e->registerCount), values);
}
