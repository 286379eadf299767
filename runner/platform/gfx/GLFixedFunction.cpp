/*
 * Turns the fixed-function render states and the states of texture stage 0 into a compact key, and
 * that key into GLSL 3.30 vertex and fragment source. GLFixedFunction_MakeKey folds states that
 * draw the same into equal keys, Packed squeezes a key into one 64-bit number, and the two source
 * functions put the key, written as preprocessor definitions, in front of fixed shader text. Both
 * stages get the same definitions, so the varyings they declare agree. Light colours, fog
 * distances, the texture factor and the alpha reference are uniforms outside the key, so changing
 * them needs no new source. Nothing here keeps state between calls.
 */
#include "platform/gfx/GLFixedFunction.h"

#include "platform/gfx/GfxTypes.h"

namespace {
namespace KW_LOCAL {

// An operation the blend knows keeps its number; any other yields the diffuse colour (0).
uint8_t FoldOp(uint32_t op) {
    // The kept numbers are the ones Operate in the fragment source compares against, so an
    // operation added here needs a branch there too. With 0, Operate falls through to its last
    // line and returns the diffuse colour. Packed gives an operation four bits, so a kept number
    // must stay below 16.
    switch (op) {
        case GFX_TOP_DISABLE:
        case GFX_TOP_SELECTARG1:
        case GFX_TOP_SELECTARG2:
        case GFX_TOP_MODULATE:
        case GFX_TOP_MODULATE2X:
        case GFX_TOP_MODULATE4X:
        case GFX_TOP_ADD:
        case GFX_TOP_ADDSIGNED:
        case GFX_TOP_SUBTRACT: return static_cast<uint8_t>(op);
        default: return 0;
    }
}

// An argument: the texture, the texture factor, or else the diffuse colour (which the current
// colour is at stage 0), with its complement and alpha-replicate modifiers.
uint8_t FoldArg(uint32_t arg) {
    // Selectors that come to the same colour must give the same byte, or equal drawing would get
    // separate keys. The current colour with a complement becomes plain 0x10, exactly as the
    // diffuse colour with a complement does.
    uint32_t which = arg & GFX_TA_SELECTMASK;
    if (which != GFX_TA_TEXTURE && which != GFX_TA_TFACTOR) which = GFX_TA_DIFFUSE;
    return static_cast<uint8_t>(which | (arg & (GFX_TA_COMPLEMENT | GFX_TA_ALPHAREPLICATE)));
}

// These two expect an operation already folded by FoldOp. Both 0 and the disabled operation pass
// the diffuse colour without looking at an argument, so neither argument counts as read.
bool ReadsFirst(uint8_t op) { return op != 0 && op != GFX_TOP_DISABLE && op != GFX_TOP_SELECTARG2; }
bool ReadsSecond(uint8_t op) { return op != 0 && op != GFX_TOP_DISABLE && op != GFX_TOP_SELECTARG1; }

// One operation with its two arguments, the unread ones folded to 0.
void FoldStage(uint32_t op, uint32_t arg1, uint32_t arg2, uint8_t* foldedOp, uint8_t* foldedArg1,
               uint8_t* foldedArg2) {
    *foldedOp = FoldOp(op);
    *foldedArg1 = ReadsFirst(*foldedOp) ? FoldArg(arg1) : 0;
    *foldedArg2 = ReadsSecond(*foldedOp) ? FoldArg(arg2) : 0;
}

// Expects a folded argument. An unread one was folded to 0, which selects the diffuse colour, so a
// texture named in an argument that the operation ignores does not count here.
bool ReadsTexture(uint8_t arg) { return (arg & GFX_TA_SELECTMASK) == GFX_TA_TEXTURE; }

// Four bits of a folded argument: the selector (0 diffuse, 1 texture, 2 factor) and the
// two modifiers.
uint64_t ArgBits(uint8_t arg) {
    // The modifiers sit at 0x10 and 0x20, so shifting right by four brings them to the lowest two
    // bits, and they then go above the two selector bits. A complemented texture, 0x12, has
    // selector 1 and modifier bits 1, which gives 1 | 1 << 2 = 5.
    const uint32_t which = arg & GFX_TA_SELECTMASK;
    const uint64_t selector = which == GFX_TA_TEXTURE ? 1 : which == GFX_TA_TFACTOR ? 2 : 0;
    return selector | static_cast<uint64_t>((arg >> 4) & 3) << 2;
}

}  // namespace KW_LOCAL
}  // namespace

// Two keys pack to the same number only if every field matches, provided that each field fits the
// width given to it. With eight lights, the size of the shader's light arrays, the widths add up
// to 57 of the 64 bits. A new field that changes the generated source must be added here as well,
// or keys that need different programs would pack alike.
uint64_t GLFixedFunctionKey::Packed() const {
    using namespace KW_LOCAL;
    uint64_t bits = 0;
    int shift = 0;
    auto put = [&bits, &shift](uint64_t value, int width) {
        // The mask keeps a value that is too wide from spilling into its neighbours, but the cut
        // is silent: 5 put into two bits is stored as 1 and can no longer be told from a real 1.
        bits |= (value & ((uint64_t{1} << width) - 1)) << shift;
        shift += width;
    };
    put(lighting, 1);
    put(normalizeNormals, 1);
    put(diffuseSource, 1);
    put(ambientSource, 1);
    put(emissiveSource, 1);
    for (uint8_t type : lightTypes) put(type, 2);
    put(fogSource, 2);
    put(fogMode, 2);
    put(rangeFog, 1);
    put(textured, 1);
    put(colourOp, 4);
    // Arguments go through ArgBits because the raw byte reaches 0x33 and would not fit in four
    // bits.
    put(ArgBits(colourArg1), 4);
    put(ArgBits(colourArg2), 4);
    put(alphaOp, 4);
    put(ArgBits(alphaArg1), 4);
    put(ArgBits(alphaArg2), 4);
    put(alphaTest, 1);
    put(alphaFunc, 3);
    put(flatShading, 1);
    put(whiteVertices, 1);
    return bits;
}

// Each block fills its fields only when the feature is on, and otherwise leaves them at their
// initial values. Light types set while lighting is off, for example, do not split the key. The
// stage must be folded before the texture decision, which reads the folded arguments.
GLFixedFunctionKey GLFixedFunction_MakeKey(const GLFixedFunctionStates& states) {
    using namespace KW_LOCAL;
    const uint32_t* rs = states.renderStates;
    const uint32_t* ts = states.stage0;
    GLFixedFunctionKey key;
    key.flatShading = rs[GFX_RS_SHADEMODE] == GFX_SHADE_FLAT;

    key.lighting = rs[GFX_RS_LIGHTING] != 0;
    // White vertices are only folded without lighting, because a lit vertex shader writes v_Colour
    // and the white variant does not declare it. Setting both would give source that does not
    // compile.
    if (!key.lighting && states.whiteVertices && states.unitW) {
        key.whiteVertices = true;
        // With a constant colour there is nothing to interpolate, so flat and smooth shading would
        // produce the same program; clearing the flag gives them one key.
        key.flatShading = false;
    }
    if (key.lighting) {
        key.normalizeNormals = rs[GFX_RS_NORMALIZENORMALS] != 0;
        // Colours come from the vertex only while colour vertex is on and the source names
        // the diffuse colour (vertices without one read as white).
        const bool colourVertex = rs[GFX_RS_COLORVERTEX] != 0;
        auto source = [colourVertex](uint32_t s) -> uint8_t { return colourVertex && s == GFX_MCS_COLOR1 ? 1 : 0; };
        key.diffuseSource = source(rs[GFX_RS_DIFFUSEMATERIALSOURCE]);
        key.ambientSource = source(rs[GFX_RS_AMBIENTMATERIALSOURCE]);
        key.emissiveSource = source(rs[GFX_RS_EMISSIVEMATERIALSOURCE]);
        for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
            const uint32_t type = states.lightTypes[i];
            // A value outside point to directional becomes 0, which Header takes as no light in
            // this slot. The index stays that of the slot, since the shader uses it to reach the
            // uniform arrays.
            key.lightTypes[i] = type >= GFX_LIGHT_POINT && type <= GFX_LIGHT_DIRECTIONAL ? static_cast<uint8_t>(type) : 0;
        }
    }

    // Table (per pixel) fog wins over vertex fog.
    if (rs[GFX_RS_FOGENABLE] != 0) {
        // Fog that is enabled with both modes at none leaves the source at none, and the key is
        // then the same as with fog off.
        uint32_t mode = GFX_FOG_NONE;
        if (rs[GFX_RS_FOGTABLEMODE] != GFX_FOG_NONE) {
            mode = rs[GFX_RS_FOGTABLEMODE];
            // The distance for per-pixel fog is clip-space w when the caller reports a w
            // projection, and otherwise the depth after division by w. Range fog is set only in
            // the vertex branch, as it changes only the distance the vertex program measures.
            key.fogSource = states.wProjection ? GL_FOG_SOURCE_W : GL_FOG_SOURCE_DEPTH;
        } else if (rs[GFX_RS_FOGVERTEXMODE] != GFX_FOG_NONE) {
            mode = rs[GFX_RS_FOGVERTEXMODE];
            key.fogSource = GL_FOG_SOURCE_VERTEX;
            key.rangeFog = rs[GFX_RS_RANGEFOGENABLE] != 0;
        }
        if (key.fogSource != GL_FOG_SOURCE_NONE) {
            // Only the two exponential modes keep their number; any other value that is not none
            // counts as linear, as in the #else branch of FogFactor.
            key.fogMode = static_cast<uint8_t>(mode == GFX_FOG_EXP || mode == GFX_FOG_EXP2 ? mode : uint32_t{GFX_FOG_LINEAR});
        }
    }

    // The colour group comes first because its folded operation decides whether the alpha group is
    // read at all.
    FoldStage(ts[GFX_TSS_COLOROP], ts[GFX_TSS_COLORARG1], ts[GFX_TSS_COLORARG2], &key.colourOp, &key.colourArg1,
              &key.colourArg2);
    // A disabled stage passes the diffuse colour with its alpha; its alpha operation is never read.
    if (key.colourOp != GFX_TOP_DISABLE) {
        FoldStage(ts[GFX_TSS_ALPHAOP], ts[GFX_TSS_ALPHAARG1], ts[GFX_TSS_ALPHAARG2], &key.alphaOp, &key.alphaArg1,
                  &key.alphaArg2);
    }
    // Needs both a bound texture and an argument that is really read. With select-second-argument,
    // a texture in the first argument was folded to 0 and asks for no sampler. If a texture is
    // selected but none is bound, the argument keeps its selector and the shader supplies opaque
    // white.
    key.textured = states.textureBound && (ReadsTexture(key.colourArg1) || ReadsTexture(key.colourArg2) ||
                                           ReadsTexture(key.alphaArg1) || ReadsTexture(key.alphaArg2));

    // A test that lets every pixel through is no test.
    const uint32_t func = rs[GFX_RS_ALPHAFUNC];
    // Stopping short of the always function also keeps the number within 1 to 7, which fits the
    // three bits in Packed. A value outside the known range means no test.
    if (rs[GFX_RS_ALPHATESTENABLE] != 0 && func >= GFX_CMP_NEVER && func < GFX_CMP_ALWAYS) {
        key.alphaTest = true;
        key.alphaFunc = static_cast<uint8_t>(func);
    }
    return key;
}

namespace {
namespace KW_LOCAL {

// What one channel group (colour or alpha) of stage 0 comes to: one input as it is, or a mix.
enum class Yield { White, Texel, Diffuse, Mixed };

// A modifier makes even white count as mixed, since the complement turns it black and alpha
// replication moves one channel into the others. The texture factor is mixed because it is a
// uniform. An unbound texture is white, matching the constant texel in the fragment source.
Yield ArgYield(const GLFixedFunctionKey& key, uint8_t arg) {
    if ((arg & (GFX_TA_COMPLEMENT | GFX_TA_ALPHAREPLICATE)) != 0) return Yield::Mixed;
    switch (arg & GFX_TA_SELECTMASK) {
        case GFX_TA_TEXTURE: return key.textured ? Yield::Texel : Yield::White;
        case GFX_TA_TFACTOR: return Yield::Mixed;
        default: return key.whiteVertices ? Yield::White : Yield::Diffuse;
    }
}

// Must agree with what Operate computes for the same operation. Multiplying by white changes
// nothing, so a modulate comes to its other input: texel times white is the texel, while texel
// times a varying diffuse colour is mixed. The doubled and quadrupled modulates scale the result,
// so they count as mixed even with white.
Yield OpYield(const GLFixedFunctionKey& key, uint8_t op, uint8_t arg1, uint8_t arg2) {
    if (op == 0 || op == GFX_TOP_DISABLE) return key.whiteVertices ? Yield::White : Yield::Diffuse;
    if (op == GFX_TOP_SELECTARG1) return ArgYield(key, arg1);
    if (op == GFX_TOP_SELECTARG2) return ArgYield(key, arg2);
    if (op == GFX_TOP_MODULATE) {
        const Yield a = ArgYield(key, arg1), b = ArgYield(key, arg2);
        if (a == Yield::White) return b;
        if (b == Yield::White) return a;
    }
    return Yield::Mixed;
}

// Whether the pixel program hands one of its inputs on unchanged: the texel, the vertex
// colour, or white. Mesa's software renderer draws into a framebuffer without depth through
// an 8-bit path of its own whenever a program is simple enough; this Mesa gets that path
// wrong once a program mixes inputs, mixes channels or reads a uniform (it swaps red and blue,
// or reads the colour from the texture coordinate). Every other program therefore adds a
// uniform zero to its result, which keeps it on the general path at the cost of one addition.
bool HandsOneInputOn(const GLFixedFunctionKey& key) {
    // Fog blends in a uniform colour and the alpha test compares with a uniform reference, so
    // either one rules this out whatever the stage does.
    if (key.fogSource != GL_FOG_SOURCE_NONE || key.alphaTest) return false;
    // A disabled stage leaves the alpha operation disabled in the key too: both pass the diffuse colour.
    const Yield colour = OpYield(key, key.colourOp, key.colourArg1, key.colourArg2);
    const Yield alpha = OpYield(key, key.alphaOp, key.alphaArg1, key.alphaArg2);
    // Both groups must hand on the same input. Colour from the texel with alpha from the vertex
    // would join two inputs, although each group alone is unchanged.
    return colour != Yield::Mixed && colour == alpha;
}

// Taking an int turns the key's flags into 0 or 1, which #if can test; the words true and false
// would not work there.
std::string Define(const char* name, int value) {
    return std::string("#define ") + name + " " + std::to_string(value) + "\n";
}

// The #version line and the key as preprocessor definitions, which the sources below test.
std::string Header(const GLFixedFunctionKey& key) {
    // GLSL wants #version ahead of everything but comments and white space, so this text has to
    // stay at the front of the source.
    std::string h = "#version 330 core\n";
    h += Define("FF_LIGHTING", key.lighting);
    h += Define("FF_NORMALIZE_NORMALS", key.normalizeNormals);
    h += Define("FF_DIFFUSE_SOURCE", key.diffuseSource);
    h += Define("FF_AMBIENT_SOURCE", key.ambientSource);
    h += Define("FF_EMISSIVE_SOURCE", key.emissiveSource);
    // The enabled lights in index order, each with its type written in.
    h += "#define FF_LIGHTS";
    // The calls become one macro that expands inside Light, so the names position, normal, diffuse
    // and ambient must match the variables there. A point light in slot 0 and a directional one in
    // slot 2 give AddLight(0, 1, ...) followed by AddLight(2, 3, ...). With no light the macro is
    // empty and only the ambient render state and the emissive colour remain.
    for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
        if (key.lightTypes[i] == 0) continue;
        h += " AddLight(" + std::to_string(i) + ", " + std::to_string(key.lightTypes[i]) +
             ", position, normal, diffuse, ambient);";
    }
    h += "\n";
    h += Define("FF_FOG_SOURCE", key.fogSource);
    h += Define("FF_FOG_MODE", key.fogMode);
    h += Define("FF_RANGE_FOG", key.rangeFog);
    h += Define("FF_TEXTURED", key.textured);
    h += Define("FF_COLOUR_OP", key.colourOp);
    // Arguments are written as whole folded bytes, not as ArgBits, because Argument in the
    // fragment source tests the bits 0x10 and 0x20 itself.
    h += Define("FF_COLOUR_ARG1", key.colourArg1);
    h += Define("FF_COLOUR_ARG2", key.colourArg2);
    h += Define("FF_ALPHA_OP", key.alphaOp);
    h += Define("FF_ALPHA_ARG1", key.alphaArg1);
    h += Define("FF_ALPHA_ARG2", key.alphaArg2);
    h += Define("FF_ALPHA_TEST", key.alphaTest);
    h += Define("FF_ALPHA_FUNC", key.alphaFunc);
    h += Define("FF_WHITE_VERTICES", key.whiteVertices);
    h += Define("FF_ONE_INPUT", HandsOneInputOn(key));
    h += std::string("#define FF_COLOUR_INTERPOLATION ") + (key.flatShading ? "flat" : "smooth") + "\n";
    return h;
}

// The fog factor of a distance (both stages).
const char* const kFogFactorSource = R"GLSL(
uniform float u_FogStart;
uniform float u_FogEnd;
uniform float u_FogDensity;

float FogFactor(float d) {
#if FF_FOG_MODE == 1
    return exp(-d * u_FogDensity);
#elif FF_FOG_MODE == 2
    return exp(-(d * u_FogDensity) * (d * u_FogDensity));
#else
    if (u_FogEnd == u_FogStart) return d < u_FogStart ? 1.0 : 0.0;
    return (u_FogEnd - d) / (u_FogEnd - u_FogStart);
#endif
}
)GLSL";

// Lighting and vertex fog are worked out per vertex. In gl_Position each shift is multiplied by w
// so that the later division cancels it. The screen spans 2 units, so 1 / width is half a pixel:
// at width 800 it is 0.00125, moving centres from whole coordinates to the library's half ones.
// Depth 2z - w maps 0..1 onto -1..1. A light beyond its range adds neither diffuse nor ambient.
// Between the spot cosines the strength ramps: with 0.9 and 0.7, a rho of 0.8 gives t = 0.5.
const char* const kVertexSource = R"GLSL(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Colour;
layout(location = 3) in vec2 a_TexCoord;

uniform mat4 u_WorldViewProj;   // row-vector matrices uploaded as they are: M * v == v x M
uniform mat4 u_WorldView;
uniform vec2 u_ViewportSize;    // viewport width and height in pixels
uniform vec2 u_PixelBias;       // extra shift in pixels (x right, y down)

#if !FF_WHITE_VERTICES
FF_COLOUR_INTERPOLATION out vec4 v_Colour;
#endif
#if FF_TEXTURED
out vec2 v_TexCoord;
#endif
#if FF_FOG_SOURCE == 1
noperspective out float v_FogDepth;
#elif FF_FOG_SOURCE == 2
out float v_FogW;
#elif FF_FOG_SOURCE == 3
out float v_FogFactor;
#endif

#if FF_LIGHTING
uniform vec4 u_AmbientLight;    // the ambient render state
uniform vec4 u_MatDiffuse;
uniform vec4 u_MatAmbient;
uniform vec4 u_MatEmissive;
uniform vec4 u_LightDiffuse[8];
uniform vec4 u_LightAmbient[8];
uniform vec3 u_LightPosition[8];     // camera space
uniform vec3 u_LightDirection[8];    // camera space, pointing from the light
uniform vec4 u_LightAttenuation[8];  // a0, a1, a2, range
uniform vec3 u_LightSpot[8];         // cos(theta / 2), cos(phi / 2), falloff

vec4 MaterialColour(int source, vec4 material) {
    return source == 1 ? a_Colour : material;
}

// Adds light i (1 point, 2 spot, 3 directional) to the diffuse and ambient sums.
void AddLight(int i, int type, vec3 position, vec3 normal, inout vec3 diffuse, inout vec3 ambient) {
    vec3 toLight;
    float attenuation = 1.0;
    if (type == 3) {
        toLight = -normalize(u_LightDirection[i]);
    } else {
        vec3 delta = u_LightPosition[i] - position;
        float distance = length(delta);
        if (distance > u_LightAttenuation[i].w) return;
        toLight = distance > 0.0 ? delta / distance : vec3(0.0);
        float denominator = u_LightAttenuation[i].x + u_LightAttenuation[i].y * distance +
                            u_LightAttenuation[i].z * distance * distance;
        attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;
        if (type == 2) {
            float rho = dot(-normalize(u_LightDirection[i]), toLight);
            vec3 spot = u_LightSpot[i];
            if (rho <= spot.y) {
                attenuation = 0.0;
            } else if (rho <= spot.x) {
                float range = spot.x - spot.y;
                float t = range > 0.0 ? (rho - spot.y) / range : 1.0;
                attenuation *= spot.z == 1.0 ? t : pow(max(t, 0.0), spot.z);
            }
        }
    }
    diffuse += attenuation * u_LightDiffuse[i].rgb * max(dot(normal, toLight), 0.0);
    ambient += attenuation * u_LightAmbient[i].rgb;
}

vec4 Light(vec3 position, vec3 normal) {
    vec4 diffuseMaterial = MaterialColour(FF_DIFFUSE_SOURCE, u_MatDiffuse);
    vec4 ambientMaterial = MaterialColour(FF_AMBIENT_SOURCE, u_MatAmbient);
    vec4 emissiveMaterial = MaterialColour(FF_EMISSIVE_SOURCE, u_MatEmissive);
    vec3 diffuse = vec3(0.0);
    vec3 ambient = u_AmbientLight.rgb;
    FF_LIGHTS
    vec3 rgb = emissiveMaterial.rgb + ambient * ambientMaterial.rgb + diffuse * diffuseMaterial.rgb;
    return clamp(vec4(rgb, diffuseMaterial.a), 0.0, 1.0);
}
#endif

void main() {
    vec4 c = u_WorldViewProj * vec4(a_Position, 1.0);
    // The device's pixel grid: pixel centres at whole coordinates, y downwards, depth
    // 0 to 1. The back buffer is stored top row first, so y only changes sign.
    vec2 bias = 2.0 * u_PixelBias / u_ViewportSize;
    gl_Position = vec4(c.x + c.w / u_ViewportSize.x + bias.x * c.w,
                       -c.y + c.w / u_ViewportSize.y + bias.y * c.w,
                       2.0 * c.z - c.w,
                       c.w);
#if FF_LIGHTING || FF_FOG_SOURCE == 3
    vec3 viewPosition = (u_WorldView * vec4(a_Position, 1.0)).xyz;
#endif
#if FF_LIGHTING
    vec3 normal = transpose(inverse(mat3(u_WorldView))) * a_Normal;
#if FF_NORMALIZE_NORMALS
    if (dot(normal, normal) > 0.0) normal = normalize(normal);
#endif
    v_Colour = Light(viewPosition, normal);
#elif !FF_WHITE_VERTICES
    v_Colour = a_Colour;
#endif
#if FF_TEXTURED
    v_TexCoord = a_TexCoord;
#endif
#if FF_FOG_SOURCE == 1
    v_FogDepth = c.w != 0.0 ? c.z / c.w : 0.0;
#elif FF_FOG_SOURCE == 2
    v_FogW = c.w;
#elif FF_FOG_SOURCE == 3
#if FF_RANGE_FOG
    float d = length(viewPosition);
#else
    float d = viewPosition.z;
#endif
    v_FogFactor = clamp(FogFactor(d), 0.0, 1.0);
#endif
}
)GLSL";

// The order is stage, alpha test, then fog, and fog changes only rgb, so the test sees the alpha
// the stage produced. Alpha is rounded to 0..255 before the comparison with the integer reference:
// 0.5 gives floor(127.5 + 0.5) = 128. A fog factor of 1 keeps the pixel's own colour and 0 gives
// pure fog colour. For linear fog from 10 to 30, a distance of 15 gives (30 - 15) / 20 = 0.75.
const char* const kFragmentSource = R"GLSL(
#if !FF_WHITE_VERTICES
FF_COLOUR_INTERPOLATION in vec4 v_Colour;
#endif
#if FF_TEXTURED
in vec2 v_TexCoord;
uniform sampler2D u_Texture0;
#endif
#if FF_FOG_SOURCE == 1
noperspective in float v_FogDepth;
#elif FF_FOG_SOURCE == 2
in float v_FogW;
#elif FF_FOG_SOURCE == 3
in float v_FogFactor;
#endif

uniform vec4 u_TextureFactor;
uniform int u_AlphaRef;
uniform vec3 u_FogColour;
#if !FF_ONE_INPUT
uniform vec4 u_Zero;  // never set: zero, but unknown to the compiler
#endif

layout(location = 0) out vec4 o_Colour;

vec4 Argument(int arg, vec4 texel, vec4 diffuse) {
    int which = arg & 15;
    vec4 value = diffuse;  // diffuse, and current (the diffuse colour at stage 0)
    if (which == 2) value = texel;
    if (which == 3) value = u_TextureFactor;
    if ((arg & 0x10) != 0) value = vec4(1.0) - value;  // complement
    if ((arg & 0x20) != 0) value = value.aaaa;         // alpha replicated
    return value;
}

vec4 Operate(int op, vec4 a, vec4 b, vec4 diffuse) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return clamp(2.0 * a * b, 0.0, 1.0);
    if (op == 6) return clamp(4.0 * a * b, 0.0, 1.0);
    if (op == 7) return clamp(a + b, 0.0, 1.0);
    if (op == 8) return clamp(a + b - 0.5, 0.0, 1.0);
    if (op == 10) return clamp(a - b, 0.0, 1.0);
    return diffuse;
}

bool Compare(int func, int a, int b) {
    if (func == 1) return false;
    if (func == 2) return a < b;
    if (func == 3) return a == b;
    if (func == 4) return a <= b;
    if (func == 5) return a > b;
    if (func == 6) return a != b;
    if (func == 7) return a >= b;
    return true;
}

void main() {
#if FF_TEXTURED
    vec4 texel = texture(u_Texture0, v_TexCoord);
#else
    // An empty stage reads as opaque white, so untextured drawing keeps its colour.
    vec4 texel = vec4(1.0);
#endif
#if FF_WHITE_VERTICES
    // White at every vertex interpolates to exactly 1 at every pixel; a constant costs the
    // rasteriser no interpolation.
    vec4 diffuse = vec4(1.0);
#else
    vec4 diffuse = v_Colour;
#endif
    vec4 colour = diffuse;
#if FF_COLOUR_OP != 1
    colour.rgb = Operate(FF_COLOUR_OP, Argument(FF_COLOUR_ARG1, texel, diffuse),
                         Argument(FF_COLOUR_ARG2, texel, diffuse), diffuse).rgb;
#if FF_ALPHA_OP != 1
    colour.a = Operate(FF_ALPHA_OP, Argument(FF_ALPHA_ARG1, texel, diffuse),
                       Argument(FF_ALPHA_ARG2, texel, diffuse), diffuse).a;
#endif
#endif
#if FF_ALPHA_TEST
    int alpha = int(floor(clamp(colour.a, 0.0, 1.0) * 255.0 + 0.5));
    if (!Compare(FF_ALPHA_FUNC, alpha, u_AlphaRef)) discard;
#endif
#if FF_FOG_SOURCE != 0
#if FF_FOG_SOURCE == 1
    float f = FogFactor(v_FogDepth);
#elif FF_FOG_SOURCE == 2
    float f = FogFactor(v_FogW);
#else
    float f = v_FogFactor;
#endif
    f = clamp(f, 0.0, 1.0);
    colour.rgb = mix(u_FogColour, colour.rgb, f);
#endif
#if FF_ONE_INPUT
    o_Colour = colour;
#else
    o_Colour = colour + u_Zero;
#endif
}
)GLSL";

}  // namespace KW_LOCAL
}  // namespace

// FogFactor and its uniforms go in only when fog is computed per vertex. They must come after the
// header, whose FF_FOG_MODE picks the formula, and before the main text, which calls the function.
std::string GLFixedFunction_VertexSource(const GLFixedFunctionKey& key) {
    using namespace KW_LOCAL;
    std::string source = Header(key);
    if (key.fogSource == GL_FOG_SOURCE_VERTEX) source += kFogFactorSource;
    return source + kVertexSource;
}

// The counterpart for per-pixel fog, from depth or w. With vertex fog this stage only reads the
// interpolated factor, so the function is left out; each program therefore has FogFactor in one
// stage at most.
std::string GLFixedFunction_FragmentSource(const GLFixedFunctionKey& key) {
    using namespace KW_LOCAL;
    std::string source = Header(key);
    if (key.fogSource == GL_FOG_SOURCE_DEPTH || key.fogSource == GL_FOG_SOURCE_W) source += kFogFactorSource;
    return source + kFragmentSource;
}
