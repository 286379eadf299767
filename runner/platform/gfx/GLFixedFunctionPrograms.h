// The OpenGL device's fixed-function programs: one linked program per key, made on first use
// and kept. Each program remembers which groups of its uniforms are out of date, so a change
// reaches a program once, when it next draws, and only the uniforms the program has are sent.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gfx/GLFixedFunction.h"
#include "platform/gfx/GfxTypes.h"

// Groups of uniforms that change together.
enum GLFixedFunctionGroup : uint32_t {
    GL_FF_TRANSFORM = 1,  // matrices and the viewport size
    GL_FF_LIGHTS = 2,     // ambient light, material and lights (lights are kept in camera space)
    GL_FF_FOG = 4,        // fog start, end, density and colour
    GL_FF_STAGE = 8,      // texture factor and alpha reference
    GL_FF_ALL = 15,
};

// The device state the uniforms are read from (owned by the device).
struct GLFixedFunctionParameters {
    const uint32_t* renderStates = nullptr;
    const GfxMatrix* worldViewProj = nullptr;
    const GfxMatrix* worldView = nullptr;
    const GfxMatrix* view = nullptr;
    const GfxViewport* viewport = nullptr;
    const GfxLight* lights = nullptr;  // GFX_MAX_LIGHTS
    const GfxMaterial* material = nullptr;
};

struct GLFixedFunctionProgram {
    GLFixedFunctionKey key;
    GLuint program = 0;
    uint32_t stale = GL_FF_ALL;
    float pixelBias = 0.0f;
    GLint worldViewProj, worldView, viewportSize, pixelBiasLocation;
    GLint ambientLight, matDiffuse, matAmbient, matEmissive;
    GLint lightDiffuse, lightAmbient, lightPosition, lightDirection, lightAttenuation, lightSpot;
    GLint fogStart, fogEnd, fogDensity, fogColour;
    GLint textureFactor, alphaRef;
};

class GLFixedFunctionPrograms {
public:
    explicit GLFixedFunctionPrograms(const GLFixedFunctionParameters& parameters) : m_Parameters(parameters) {}
    ~GLFixedFunctionPrograms();
    GLFixedFunctionPrograms(const GLFixedFunctionPrograms&) = delete;
    GLFixedFunctionPrograms& operator=(const GLFixedFunctionPrograms&) = delete;

    // The program of a key, linked now when it is new; null (with the compiler's text in
    // *errors) when it cannot be built.
    GLFixedFunctionProgram* Get(const GLFixedFunctionKey& key, std::string* errors);
    // Marks uniform groups out of date in every program.
    void MarkStale(uint32_t groups);
    // Sends what is out of date to the program, which must be in use, and the pixel shift of
    // the primitive type.
    void Upload(GLFixedFunctionProgram* program, uint32_t primitiveType);
    size_t Count() const { return m_Programs.size(); }

private:
    static constexpr size_t kMaxPrograms = 256;

    void Free(GLFixedFunctionProgram* program);

    GLFixedFunctionParameters m_Parameters;
    std::unordered_map<uint64_t, std::unique_ptr<GLFixedFunctionProgram>> m_Programs;
};
