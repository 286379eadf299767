// The programs that stand for Direct3D 9's fixed-function pipeline: transform to the device's
// pixel grid, vertex lighting, the stage-0 texture blend, fog and the alpha test. Each
// combination of the states that change the program's code (its key) gets a program of its
// own, generated with exactly the code that combination needs: a software rasteriser pays
// for every branch on every pixel, so the common 2-D case (no lighting, no fog, a texture
// modulated by the vertex colour) is a texture read and one multiplication. Everything else
// (matrices, colours, light and fog parameters, the alpha reference) arrives in uniforms.
#pragma once
#include <cstdint>
#include <string>

// Attribute locations shared by the fixed-function programs and custom programs.
enum GfxAttribLocation {
    GFX_ATTRIB_POSITION = 0,
    GFX_ATTRIB_NORMAL = 1,
    GFX_ATTRIB_COLOUR = 2,
    GFX_ATTRIB_TEXCOORD = 3,
};

// Where fog reads its distance.
enum GLFogSource : uint8_t {
    GL_FOG_SOURCE_NONE = 0,
    GL_FOG_SOURCE_DEPTH = 1,   // per pixel, from the depth
    GL_FOG_SOURCE_W = 2,       // per pixel, from w (a projection that keeps the eye distance there)
    GL_FOG_SOURCE_VERTEX = 3,  // per vertex
};

// The key of a fixed-function program. Values that act alike are folded together, so equal
// behaviour always gives an equal key: an operation the blend does not know becomes 0 (it
// yields the diffuse colour), arguments an operation does not read become 0, an alpha test
// that passes everything is off, and the texture counts as bound only when an argument reads it.
struct GLFixedFunctionKey {
    bool lighting = false;
    bool normalizeNormals = false;
    uint8_t diffuseSource = 0;  // 0 material, 1 vertex colour
    uint8_t ambientSource = 0;
    uint8_t emissiveSource = 0;
    uint8_t lightTypes[8] = {};  // 0 off, else GfxLightType
    uint8_t fogSource = GL_FOG_SOURCE_NONE;
    uint8_t fogMode = 0;  // 0 without fog, 1 exp, 2 exp2, 3 linear
    bool rangeFog = false;
    bool textured = false;
    uint8_t colourOp = 1;  // 1 disabled: the diffuse colour passes unchanged
    uint8_t colourArg1 = 0, colourArg2 = 0;  // selector (0 diffuse, 2 texture, 3 factor) | 0x10 | 0x20
    uint8_t alphaOp = 1;
    uint8_t alphaArg1 = 0, alphaArg2 = 0;
    bool alphaTest = false;
    uint8_t alphaFunc = 0;  // GfxCmpFunc, 1 to 7, with the test on
    bool flatShading = false;
    // Every vertex is opaque white, nothing lights it and every vertex leaves the transform
    // with w = 1 (so the interpolated colour is exactly 1 everywhere): the program takes white
    // as the diffuse colour and passes no colour from vertex to pixel (nor does shading matter).
    bool whiteVertices = false;

    // All fields in one number: equal keys, equal numbers.
    uint64_t Packed() const;
};

// The device states a key is made from.
struct GLFixedFunctionStates {
    const uint32_t* renderStates = nullptr;  // GFX_RS_COUNT values
    const uint32_t* stage0 = nullptr;        // GFX_TSS_COUNT values of texture stage 0
    uint32_t lightTypes[8] = {};             // the type of each enabled light, 0 when off
    bool textureBound = false;               // stage 0 has a texture
    bool wProjection = false;                // the projection keeps the eye distance in w
    bool whiteVertices = false;              // every vertex of the draw is opaque white
    bool unitW = false;                      // the transform leaves every vertex with w = 1
};

GLFixedFunctionKey GLFixedFunction_MakeKey(const GLFixedFunctionStates& states);

// The program's sources for its key, each starting with its #version line.
std::string GLFixedFunction_VertexSource(const GLFixedFunctionKey& key);
std::string GLFixedFunction_FragmentSource(const GLFixedFunctionKey& key);
