// The shader table, compiling a shader's GLSL pair, the constant list and its lookups, and
// selecting and applying a shader.
#include "graphics/Shader.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/Lights.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"
#include "graphics/View.h"

// Keeps the table of shader records and takes each from its source texts to a program bound on the
// device. A record is added, compiled and given its constant list; choosing it then only notes it
// as wanted, and Shader_Select does the device work. Constant writes go to the applied record, not
// the wanted one, so a record has to be applied and bound before its uniforms are fed.
ShaderSelection g_ShaderSelection;

namespace {
namespace KW_LOCAL {

// Owns its records until Shader_FreeAll. Records are only appended and the table is emptied as a
// whole, so a record's index stays equal to its slot.
std::vector<ShaderRecord*> s_Shaders;

void MissingCompileReport(const char* name, bool, const char* error) {
    Runtime_Error("ShaderServices::compileReport is not installed (shader \"%s\": %s)", name, error);
}

const ShaderServices kDefaults = {MissingCompileReport};
ShaderServices s_Services = kDefaults;

// Accepts an empty list and leaves an empty one, so Shader_BindBuiltinUniforms can call it before
// each rebuild.
void FreeConstants(ShaderRecord* r) {
    for (int32_t i = 0; i < r->constantCount; ++i) MEM_FREE(r->constants[i].name);
    delete[] r->constants;
    r->constants = nullptr;
    r->constantCount = 0;
}

void FreeRecord(ShaderRecord* r) {
    if (r->program != nullptr && g_pGfxDevice != nullptr) g_pGfxDevice->DestroyProgram(r->program);
    FreeConstants(r);
    if (r->compileError != nullptr) MEM_FREE(r->compileError);
    // Only the array is owned; the texts its slots point to are not freed.
    delete[] r->attributes;
    delete r;
}

// The entry of a name: "_" and the name first, then the name; -1 when none.
int32_t FindEntry(const ShaderRecord* r, const char* name) {
    if (r == nullptr || r->program == nullptr || name == nullptr) return -1;
    const std::string underscored = std::string("_") + name;
    // The whole list is searched for the underscored name before the plain one is tried, so
    // "_tint" at the end of the list wins over "tint" at its start.
    for (const char* wanted : {underscored.c_str(), name}) {
        for (int32_t i = 0; i < r->constantCount; ++i) {
            if (std::strcmp(r->constants[i].name, wanted) == 0) return i;
        }
    }
    return -1;
}

void BindDevice(ShaderRecord* r) {
    if (r == nullptr) {
        if (g_pGfxDevice != nullptr) g_pGfxDevice->SetProgram(nullptr);
        return;
    }
    // The program can be null without an error text, because Shader_Create returns early when a
    // GLSL text is null or empty. Both cases go to the report and bind nothing here.
    if (r->compileError != nullptr || r->program == nullptr) {
        s_Services.compileReport(r->name, r->errorInFragment, r->compileError != nullptr ? r->compileError : "");
        return;
    }
    if (g_pGfxDevice != nullptr) g_pGfxDevice->SetProgram(r->program);
}

// The reserved uniforms of lights and ambient colour, and the lighting switch.
void FeedLights(const ShaderRecord* r) {
    const LightTable& t = g_LightTable;
    // The lowest byte becomes the first component and the highest the fourth: 0xFF000080 gives
    // about (0.502, 0, 0, 1).
    const uint32_t a = t.ambient;
    const float ambient[4] = {static_cast<float>(a & 0xFF) / 255.0f, static_cast<float>((a >> 8) & 0xFF) / 255.0f,
                              static_cast<float>((a >> 16) & 0xFF) / 255.0f, static_cast<float>(a >> 24) / 255.0f};
    Shader_SetConstantRegisters(r->ambientColour, 1, ambient);
    Shader_SetConstantRegisters(r->lightsDirection, kLightCount, &t.direction[0][0]);
    float colours[kLightCount][4];
    for (int32_t i = 0; i < kLightCount; ++i) {
        // The shader gets no separate on/off flag per light: an enabled value of 0 turns the
        // light's colour into four zeros.
        for (int c = 0; c < 4; ++c) colours[i][c] = t.colour[i][c] * t.enabled[i];
    }
    Shader_SetConstantRegisters(r->lightsColour, kLightCount, &colours[0][0]);
    Shader_SetConstantRegisters(r->lightsPosRange, kLightCount, &t.positionRange[0][0]);
    const int32_t lighting = t.lighting ? 1 : 0;
    Shader_SetConstantBools(r->lightingEnabled, 1, &lighting);
}

}  // namespace KW_LOCAL
}  // namespace

ShaderServices& Shader_Services() { return KW_LOCAL::s_Services; }
void Shader_ResetServices() { KW_LOCAL::s_Services = KW_LOCAL::kDefaults; }

ShaderRecord* Shader_Add(const ShaderSources& s) {
    auto* r = new ShaderRecord();
    r->index = static_cast<int32_t>(KW_LOCAL::s_Shaders.size());
    // Only the pointer is kept, as with the source texts, so the data behind it must outlive the
    // record.
    r->name = s.name;
    r->type = s.type;
    // The order must match that of ShaderSources::texts. Slots 2 and 3, for example, land in
    // glslVertex and glslFragment, the pair Shader_Create compiles.
    const char** texts[8] = {&r->glslEsVertex, &r->glslEsFragment, &r->glslVertex,   &r->glslFragment,
                             &r->hlsl9Vertex,  &r->hlsl9Fragment,  &r->hlsl11Vertex, &r->hlsl11Fragment};
    for (int i = 0; i < 8; ++i) *texts[i] = s.texts[i];
    for (int b = 0; b < 4; ++b) r->blobs[b] = s.blobs[b];
    r->extraData[0] = s.extraData[0];
    r->extraData[1] = s.extraData[1];
    r->attributeCount = s.attributeCount;
    if (s.attributeCount > 0) {
        r->attributes = new const char*[static_cast<size_t>(s.attributeCount)];
        for (int32_t i = 0; i < s.attributeCount; ++i) r->attributes[i] = s.attributes[i];
    }
    KW_LOCAL::s_Shaders.push_back(r);
    return r;
}

bool Shader_Create(ShaderRecord* r) {
    const char* vertex = r->glslVertex;
    const char* fragment = r->glslFragment;
    // This exit leaves compileError null; the exits below set it.
    if (vertex == nullptr || fragment == nullptr || *vertex == '\0' || *fragment == '\0') return false;
    if (g_pGfxDevice == nullptr) {
        r->compileError = String_Duplicate("No graphics device to compile the shader on\n");
        return false;
    }
    std::string errors;
    bool fragmentStage = false;
    GfxProgram* program = g_pGfxDevice->CreateGameProgram(vertex, fragment, &errors, &fragmentStage);
    if (program == nullptr) {
        r->errorInFragment = fragmentStage;
        // A failure without compiler text gets a fixed message and is not written to the console.
        if (errors.empty()) {
            r->compileError = String_Duplicate("D3DXCompile failed - result\n");
            return false;
        }
        r->compileError = String_Duplicate(errors.c_str());
        g_pMainConsole->Output(fragmentStage ? "Error in fragment shader \"%s\"\n\n %s\n"
                                             : "Error in vertex shader \"%s\":\n\n %s\n",
                               r->name, r->compileError);
        return false;
    }
    // The program must be stored first, since the constant list is read from it.
    r->program = program;
    Shader_BindBuiltinUniforms(r);
    return true;
}

void Shader_BindBuiltinUniforms(ShaderRecord* r) {
    KW_LOCAL::FreeConstants(r);
    const int count = r->program != nullptr ? r->program->UniformCount() : 0;
    if (count > 0) r->constants = new ShaderConstantEntry[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i) {
        const GfxUniform* u = r->program->Uniform(i);
        ShaderConstantEntry& e = r->constants[i];
        e.name = String_Duplicate(u->name.c_str());
        e.kind = u->kind;
        // A sampler on texture unit 1 that is fourth in the list stores 1; any other kind in that
        // place stores its list index, 3.
        e.registerIndex = u->kind == GFX_UNIFORM_SAMPLER ? u->samplerUnit : i;
        e.columns = u->components;
        e.rows = u->registersPerElement;
        e.elements = u->elements;
        // An array of 5 elements with 4 registers each takes 20 registers. The constant writes cut
        // their data to this number.
        e.registerCount = u->elements * u->registersPerElement;
    }
    // Has to be set before the lookups below, which search only the first constantCount entries.
    r->constantCount = count;
    r->baseTextureStage = Shader_FindSampler(r, "kw_BaseTexture");
    r->matrices = Shader_FindUniform(r, "kw_Matrices");
    r->lightsDirection = Shader_FindUniform(r, "kw_Lights_Direction");
    r->lightsPosRange = Shader_FindUniform(r, "kw_Lights_PosRange");
    r->lightsColour = Shader_FindUniform(r, "kw_Lights_Colour");
    r->ambientColour = Shader_FindUniform(r, "kw_AmbientColour");
    r->lightingEnabled = Shader_FindUniform(r, "kw_LightingEnabled");
}

void Shader_FreeAll() {
    using namespace KW_LOCAL;
    const bool applied = g_ShaderSelection.applied != nullptr;
    // Cleared before the records are deleted, so that the selection never points to a freed
    // record.
    g_ShaderSelection = ShaderSelection();
    if (applied) {
        // Takes the program off the device before FreeRecord destroys it.
        if (g_pGfxDevice != nullptr) g_pGfxDevice->SetProgram(nullptr);
        g_DrawState.baseTextureStage = 0;
    }
    for (ShaderRecord* r : s_Shaders) FreeRecord(r);
    s_Shaders.clear();
}

ShaderRecord* Shader_Get(int64_t index) {
    // The range is checked in 64 bits, before any narrowing: 4294967296 is refused here, while cut
    // to 32 bits it would become shader 0.
    if (index < 0 || index >= static_cast<int64_t>(KW_LOCAL::s_Shaders.size())) return nullptr;
    return KW_LOCAL::s_Shaders[static_cast<size_t>(index)];
}

bool Shader_Exists(int64_t index) { return Shader_Get(index) != nullptr; }

int32_t Shader_Count() { return static_cast<int32_t>(KW_LOCAL::s_Shaders.size()); }

int Shader_Find(const char* name) {
    if (name == nullptr) return -1;
    for (const ShaderRecord* r : KW_LOCAL::s_Shaders) {
        if (r->name != nullptr && std::strcmp(r->name, name) == 0) return r->index;
    }
    return -1;
}

int32_t Shader_FindUniform(const ShaderRecord* r, const char* name) { return KW_LOCAL::FindEntry(r, name); }

int32_t Shader_FindSampler(const ShaderRecord* r, const char* name) {
    const int32_t i = KW_LOCAL::FindEntry(r, name);
    // A uniform that exists but is no sampler also gives -1. The result is a texture stage, not a
    // handle for the constant writes.
    if (i < 0 || r->constants[i].kind != GFX_UNIFORM_SAMPLER) return -1;
    return r->constants[i].registerIndex;
}

void Shader_SetCurrent(ShaderRecord* r) {
    if (r == g_ShaderSelection.wanted) return;
    g_ShaderSelection.wanted = r;
    // Compared with the applied record, not the previous wanted one. With A applied, asking for B
    // sets the flag, and asking for A again before anything is applied clears it, so no device
    // work follows.
    g_ShaderSelection.dirty = r != g_ShaderSelection.applied;
}

void Shader_Select() {
    // Vertices still waiting were queued under the old program and must be drawn before it is
    // replaced.
    GraphicsFlush();
    ShaderRecord* r = g_ShaderSelection.wanted;
    // Set before the feeds below, because the constant writes look up their entry in the applied
    // record. They also demand that its program is the one on the device, hence BindDevice comes
    // before them too.
    g_ShaderSelection.applied = r;
    g_ShaderSelection.dirty = false;
    KW_LOCAL::BindDevice(r);
    if (r == nullptr) {
        g_DrawState.baseTextureStage = 0;
        return;
    }
    Shader_SetConstantMatrices(r->matrices, kMatrixStoreCount, &GR_GetMatrixBlock()[0].m[0][0]);
    // Without kw_BaseTexture the stage is -1: the drawn texture is bound to no stage.
    g_DrawState.baseTextureStage = r->baseTextureStage;
    KW_LOCAL::FeedLights(r);
}

void Shader_FeedMatrices(const GfxMatrix* five) {
    const ShaderRecord* r = g_ShaderSelection.applied;
    // The handle is -1 when the shader does not declare kw_Matrices.
    if (r == nullptr || r->matrices < 0) return;
    Shader_SetConstantMatrices(r->matrices, kMatrixStoreCount, &five[0].m[0][0]);
}

void Shader_Reapply() {
    ShaderRecord* applied = g_ShaderSelection.applied;
    if (applied == nullptr) return;
    // Shader_SetCurrent ignores a record that is already wanted, so going through null makes the
    // second Shader_Select bind the program and feed its reserved uniforms afresh.
    Shader_SetCurrent(nullptr);
    Shader_Select();
    Shader_SetCurrent(applied);
    Shader_Select();
}

void Shader_InstallServices() {
    g_ShaderMatricesHook = Shader_FeedMatrices;
    Graphics_Services().shaderReapply = Shader_Reapply;
}
