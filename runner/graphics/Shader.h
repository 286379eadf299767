// Shaders: the data file's SHDR chunk lists the game's shaders, each with a name, a type word
// and sources in several shading languages. The GLSL pair is compiled at load into a device
// program (a shader that cannot be compiled stays in the table with its error). Scripts
// select one shader at a time; selecting applies it at once when it differs from the applied
// one, after drawing the pending batch. While a shader is applied the system feeds its
// reserved uniforms (the five matrices, the lights, the ambient colour, the lighting switch)
// and binds the drawn texture to the stage of its kw_BaseTexture sampler. Main thread only.
#pragma once
#include <cstdint>

#include "game/DataFileView.h"
#include "graphics/Matrix.h"

class GfxProgram;

// One uniform of a compiled shader; a uniform handle is an index into the shader's list.
struct ShaderConstantEntry {
    char* name = nullptr;           // own copy
    int32_t registerIndex = 0;      // a sampler's texture stage; else the index in the program's list
    int32_t registerCount = 0;      // elements x registers per element
    int32_t kind = 0;               // GfxUniformKind
    int32_t columns = 0;            // values a register keeps
    int32_t rows = 0;               // registers per element
    int32_t elements = 0;
};

// A blob of precompiled code (kept, never used here).
struct ShaderBlob {
    const uint8_t* data = nullptr;
    int32_t size = 0;
};

struct ShaderRecord {
    int32_t index = 0;
    const char* name = nullptr;     // texts point into the data file
    int32_t type = 0;               // the type word with bit 31 cleared
    const char* glslEsVertex = nullptr;
    const char* glslEsFragment = nullptr;
    const char* glslVertex = nullptr;
    const char* glslFragment = nullptr;
    const char* hlsl9Vertex = nullptr;
    const char* hlsl9Fragment = nullptr;
    const char* hlsl11Vertex = nullptr;
    const char* hlsl11Fragment = nullptr;
    ShaderBlob blobs[4];
    const uint8_t* extraData[2] = {};
    char* compileError = nullptr;   // null when the shader compiled
    bool errorInFragment = false;
    int32_t attributeCount = 0;
    const char** attributes = nullptr;  // owned array of texts in the file (null for offset 0)
    GfxProgram* program = nullptr;
    ShaderConstantEntry* constants = nullptr;
    int32_t constantCount = 0;
    // Reserved uniforms: the sampler's stage, the others' constant indexes; -1 when absent.
    int32_t baseTextureStage = -1;
    int32_t matrices = -1;
    int32_t lightsDirection = -1;
    int32_t lightsPosRange = -1;
    int32_t lightsColour = -1;
    int32_t ambientColour = -1;
    int32_t lightingEnabled = -1;
};

// Reads the SHDR chunk: every entry and text is checked first, and a chunk that does not fit
// the file changes nothing (false; Shader_LoadError tells why). Otherwise the previous
// records are dropped and every entry is added and compiled; one that cannot be compiled is
// logged and keeps its error.
bool Shader_Load(const DataFileView& view, const DataChunk& chunk);
const char* Shader_LoadError();

// The words of one entry, its texts and blobs resolved.
struct ShaderSources {
    const char* name = nullptr;
    int32_t type = 0;
    const char* texts[8] = {};      // GLSL ES, GLSL, HLSL 9, HLSL 11: vertex then fragment each
    ShaderBlob blobs[4];
    const uint8_t* extraData[2] = {};
    int32_t attributeCount = 0;
    const char* const* attributes = nullptr;
};
// Appends a record (the table grows by one slot); answers it.
ShaderRecord* Shader_Add(const ShaderSources& sources);
// Compiles the GLSL pair and builds the constant list; false (with the error text and stage
// kept when the compiler gave one) when it cannot be compiled.
bool Shader_Create(ShaderRecord* record);
// Builds the constant list from the program and finds the reserved names.
void Shader_BindBuiltinUniforms(ShaderRecord* record);
// Drops every record, its program and constants, and the selection (a new load, the end).
void Shader_FreeAll();

ShaderRecord* Shader_Get(int64_t index);
bool Shader_Exists(int64_t index);
int32_t Shader_Count();
// The index of the first shader of that exact name; -1 when none.
int Shader_Find(const char* name);
// A constant index, or a sampler's stage; -1 when absent or the shader has no program. The
// name with a leading "_" is tried before the name itself.
int32_t Shader_FindUniform(const ShaderRecord* record, const char* name);
int32_t Shader_FindSampler(const ShaderRecord* record, const char* name);

// Selection.
struct ShaderSelection {
    ShaderRecord* wanted = nullptr;
    ShaderRecord* applied = nullptr;
    bool dirty = false;
};
extern ShaderSelection g_ShaderSelection;
void Shader_SetCurrent(ShaderRecord* record);
// Applies the wanted shader: draws the batch, binds the program (a shader with a compile error
// raises the fatal shader-compilation report), sets the base-texture stage and feeds the
// reserved uniforms.
void Shader_Select();
// The matrices' feed while a shader is applied (g_ShaderMatricesHook).
void Shader_FeedMatrices(const GfxMatrix* five);
// Takes the applied shader off and puts it back (the device's 2-D state was reset).
void Shader_Reapply();
// Installs the matrices' feed and the re-application.
void Shader_InstallServices();

// Constant writes to the applied shader; false without one with a program, or for a handle
// outside its list. A write stays inside its uniform.
bool Shader_SetConstantBools(int32_t handle, int n, const int32_t* values);
bool Shader_SetConstantInts(int32_t handle, int n, const int32_t* values);
bool Shader_SetConstantFloats(int32_t handle, int n, const float* values);
bool Shader_SetConstantIntArray(int32_t handle, int n, const int32_t* values);
bool Shader_SetConstantFloatArray(int32_t handle, int n, const float* values);
bool Shader_SetConstantMatrices(int32_t handle, int n, const float* values);
// Whole registers of four values (the reserved feeds: one light per register).
bool Shader_SetConstantRegisters(int32_t handle, int count, const float* values);

// What the shaders ask of the program around them. The program's start-up installs it; the
// default raises the run-time error naming itself.
struct ShaderServices {
    // The fatal shader-compilation report: the error report names the shader and its stage.
    void (*compileReport)(const char* shaderName, bool fragment, const char* error);
};
ShaderServices& Shader_Services();
void Shader_ResetServices();

// Registers the shader family ("Shaders..", before the vertex formats). Registering twice adds
// nothing.
void InitShaderFunctions();
