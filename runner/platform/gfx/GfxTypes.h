// Values and records of the graphics device layer. The numbers are the ones the
// graphics code hands to the device (they follow the Direct3D 9 enumerations), so
// the render-state cache and the texture records can pass them straight through.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

// Render states (SetRenderState).
enum GfxRenderState : uint32_t {
    GFX_RS_ZENABLE = 7,
    GFX_RS_FILLMODE = 8,
    GFX_RS_SHADEMODE = 9,
    GFX_RS_ZWRITEENABLE = 14,
    GFX_RS_ALPHATESTENABLE = 15,
    GFX_RS_SRCBLEND = 19,
    GFX_RS_DESTBLEND = 20,
    GFX_RS_CULLMODE = 22,
    GFX_RS_ZFUNC = 23,
    GFX_RS_ALPHAREF = 24,
    GFX_RS_ALPHAFUNC = 25,
    GFX_RS_DITHERENABLE = 26,
    GFX_RS_ALPHABLENDENABLE = 27,
    GFX_RS_FOGENABLE = 28,
    GFX_RS_SPECULARENABLE = 29,
    GFX_RS_FOGCOLOR = 34,
    GFX_RS_FOGTABLEMODE = 35,
    GFX_RS_FOGSTART = 36,
    GFX_RS_FOGEND = 37,
    GFX_RS_FOGDENSITY = 38,
    GFX_RS_RANGEFOGENABLE = 48,
    GFX_RS_STENCILENABLE = 52,
    GFX_RS_STENCILFAIL = 53,
    GFX_RS_STENCILZFAIL = 54,
    GFX_RS_STENCILPASS = 55,
    GFX_RS_STENCILFUNC = 56,
    GFX_RS_STENCILREF = 57,
    GFX_RS_STENCILMASK = 58,
    GFX_RS_STENCILWRITEMASK = 59,
    GFX_RS_TEXTUREFACTOR = 60,
    GFX_RS_LIGHTING = 137,
    GFX_RS_AMBIENT = 139,
    GFX_RS_FOGVERTEXMODE = 140,
    GFX_RS_COLORVERTEX = 141,
    GFX_RS_NORMALIZENORMALS = 143,
    GFX_RS_DIFFUSEMATERIALSOURCE = 145,
    GFX_RS_AMBIENTMATERIALSOURCE = 147,
    GFX_RS_EMISSIVEMATERIALSOURCE = 148,
    GFX_RS_COLORWRITEENABLE = 168,
    GFX_RS_BLENDOP = 171,
    GFX_RS_SCISSORTESTENABLE = 174,
    GFX_RS_BLENDFACTOR = 193,
    GFX_RS_COUNT = 256,  // size of the state table; higher numbers are refused
};

enum GfxFillMode : uint32_t { GFX_FILL_POINT = 1, GFX_FILL_WIREFRAME = 2, GFX_FILL_SOLID = 3 };
enum GfxShadeMode : uint32_t { GFX_SHADE_FLAT = 1, GFX_SHADE_GOURAUD = 2 };
enum GfxCull : uint32_t { GFX_CULL_NONE = 1, GFX_CULL_CW = 2, GFX_CULL_CCW = 3 };

enum GfxCmpFunc : uint32_t {
    GFX_CMP_NEVER = 1, GFX_CMP_LESS = 2, GFX_CMP_EQUAL = 3, GFX_CMP_LESSEQUAL = 4,
    GFX_CMP_GREATER = 5, GFX_CMP_NOTEQUAL = 6, GFX_CMP_GREATEREQUAL = 7, GFX_CMP_ALWAYS = 8,
};

enum GfxBlend : uint32_t {
    GFX_BLEND_ZERO = 1, GFX_BLEND_ONE = 2, GFX_BLEND_SRCCOLOR = 3, GFX_BLEND_INVSRCCOLOR = 4,
    GFX_BLEND_SRCALPHA = 5, GFX_BLEND_INVSRCALPHA = 6, GFX_BLEND_DESTALPHA = 7,
    GFX_BLEND_INVDESTALPHA = 8, GFX_BLEND_DESTCOLOR = 9, GFX_BLEND_INVDESTCOLOR = 10,
    GFX_BLEND_SRCALPHASAT = 11, GFX_BLEND_BOTHSRCALPHA = 12, GFX_BLEND_BOTHINVSRCALPHA = 13,
    GFX_BLEND_BLENDFACTOR = 14, GFX_BLEND_INVBLENDFACTOR = 15,
};

enum GfxBlendOp : uint32_t {
    GFX_BLENDOP_ADD = 1, GFX_BLENDOP_SUBTRACT = 2, GFX_BLENDOP_REVSUBTRACT = 3,
    GFX_BLENDOP_MIN = 4, GFX_BLENDOP_MAX = 5,
};

enum GfxStencilOp : uint32_t {
    GFX_STENCILOP_KEEP = 1, GFX_STENCILOP_ZERO = 2, GFX_STENCILOP_REPLACE = 3,
    GFX_STENCILOP_INCRSAT = 4, GFX_STENCILOP_DECRSAT = 5, GFX_STENCILOP_INVERT = 6,
    GFX_STENCILOP_INCR = 7, GFX_STENCILOP_DECR = 8,
};

enum GfxFogMode : uint32_t { GFX_FOG_NONE = 0, GFX_FOG_EXP = 1, GFX_FOG_EXP2 = 2, GFX_FOG_LINEAR = 3 };

enum GfxMaterialSource : uint32_t { GFX_MCS_MATERIAL = 0, GFX_MCS_COLOR1 = 1, GFX_MCS_COLOR2 = 2 };

// Sampler states (SetSamplerState).
enum GfxSamplerState : uint32_t {
    GFX_SAMP_ADDRESSU = 1,
    GFX_SAMP_ADDRESSV = 2,
    GFX_SAMP_BORDERCOLOR = 4,
    GFX_SAMP_MAGFILTER = 5,
    GFX_SAMP_MINFILTER = 6,
    GFX_SAMP_MIPFILTER = 7,
    GFX_SAMP_COUNT = 14,
};

enum GfxTextureAddress : uint32_t {
    GFX_TADDRESS_WRAP = 1, GFX_TADDRESS_MIRROR = 2, GFX_TADDRESS_CLAMP = 3,
    GFX_TADDRESS_BORDER = 4, GFX_TADDRESS_MIRRORONCE = 5,
};

enum GfxTextureFilter : uint32_t {
    GFX_TEXF_NONE = 0, GFX_TEXF_POINT = 1, GFX_TEXF_LINEAR = 2, GFX_TEXF_ANISOTROPIC = 3,
};

// Texture-stage states (SetTextureStageState).
enum GfxTextureStageState : uint32_t {
    GFX_TSS_COLOROP = 1,
    GFX_TSS_COLORARG1 = 2,
    GFX_TSS_COLORARG2 = 3,
    GFX_TSS_ALPHAOP = 4,
    GFX_TSS_ALPHAARG1 = 5,
    GFX_TSS_ALPHAARG2 = 6,
    GFX_TSS_COUNT = 7,
};

enum GfxTextureOp : uint32_t {
    GFX_TOP_DISABLE = 1, GFX_TOP_SELECTARG1 = 2, GFX_TOP_SELECTARG2 = 3, GFX_TOP_MODULATE = 4,
    GFX_TOP_MODULATE2X = 5, GFX_TOP_MODULATE4X = 6, GFX_TOP_ADD = 7, GFX_TOP_ADDSIGNED = 8,
    GFX_TOP_SUBTRACT = 10,
};

enum GfxTextureArg : uint32_t {
    GFX_TA_DIFFUSE = 0, GFX_TA_CURRENT = 1, GFX_TA_TEXTURE = 2, GFX_TA_TFACTOR = 3,
    GFX_TA_SELECTMASK = 0xF, GFX_TA_COMPLEMENT = 0x10, GFX_TA_ALPHAREPLICATE = 0x20,
};

// Transforms (SetTransform).
enum GfxTransform : uint32_t { GFX_TS_VIEW = 2, GFX_TS_PROJECTION = 3, GFX_TS_WORLD = 256 };

// Primitive types of the draw calls.
enum GfxPrimitive : uint32_t {
    GFX_PT_POINTLIST = 1, GFX_PT_LINELIST = 2, GFX_PT_LINESTRIP = 3,
    GFX_PT_TRIANGLELIST = 4, GFX_PT_TRIANGLESTRIP = 5, GFX_PT_TRIANGLEFAN = 6,
};

// Texture formats.
enum GfxFormat : uint32_t {
    GFX_FMT_UNKNOWN = 0,
    GFX_FMT_A8R8G8B8 = 21,
    GFX_FMT_X8R8G8B8 = 22,
    GFX_FMT_A4R4G4B4 = 26,
    GFX_FMT_D32 = 71,
    GFX_FMT_D24S8 = 75,
    GFX_FMT_D16 = 80,
    GFX_FMT_R16F = 111,
    GFX_FMT_R32F = 114,
    // Block-compressed formats, named by their four characters (first character lowest).
    GFX_FMT_DXT1 = 0x31545844,
    GFX_FMT_DXT2 = 0x32545844,
    GFX_FMT_DXT3 = 0x33545844,
    GFX_FMT_DXT4 = 0x34545844,
    GFX_FMT_DXT5 = 0x35545844,
};

// The name of a texture format for messages ("DXT5", "D24S8"; otherwise its number).
std::string GfxFormat_Name(uint32_t format);

// Clear flags.
enum GfxClearFlags : uint32_t { GFX_CLEAR_TARGET = 1, GFX_CLEAR_ZBUFFER = 2, GFX_CLEAR_STENCIL = 4 };

// Flexible vertex format bits (SetFVF) and the three codes of the vertex batch.
enum GfxFvf : uint32_t {
    GFX_FVF_XYZ = 0x002,
    GFX_FVF_NORMAL = 0x010,
    GFX_FVF_DIFFUSE = 0x040,
    GFX_FVF_SPECULAR = 0x080,
    GFX_FVF_TEXCOUNT_MASK = 0xF00,
    GFX_FVF_TEXCOUNT_SHIFT = 8,
    GFX_FVF_POSITION_MASK = 0x400E,
    GFX_FVF_BATCH16 = 0x042,  // x, y, z, colour
    GFX_FVF_BATCH24 = 0x142,  // x, y, z, colour, u, v
    GFX_FVF_BATCH36 = 0x152,  // x, y, z, normal, colour, u, v
};

struct GfxViewport {
    uint32_t X = 0, Y = 0, Width = 0, Height = 0;
    float MinZ = 0.0f, MaxZ = 1.0f;
};

struct GfxRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct GfxColorValue {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct GfxVector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

enum GfxLightType : uint32_t { GFX_LIGHT_POINT = 1, GFX_LIGHT_SPOT = 2, GFX_LIGHT_DIRECTIONAL = 3 };

struct GfxLight {
    uint32_t Type = GFX_LIGHT_DIRECTIONAL;
    GfxColorValue Diffuse, Specular, Ambient;
    GfxVector3 Position, Direction;
    float Range = 0.0f, Falloff = 0.0f;
    float Attenuation0 = 0.0f, Attenuation1 = 0.0f, Attenuation2 = 0.0f;
    float Theta = 0.0f, Phi = 0.0f;
};

struct GfxMaterial {
    GfxColorValue Diffuse, Ambient, Specular, Emissive;
    float Power = 0.0f;
};

// A 4 x 4 single-precision matrix, element [row][column], applied to row vectors.
struct GfxMatrix {
    float m[4][4];
};

GfxMatrix GfxMatrix_Identity();
// Whether two matrices hold the same bits, as the device would be given them.
inline bool GfxMatrix_Same(const GfxMatrix& a, const GfxMatrix& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// a x b: a is applied first.
GfxMatrix GfxMatrix_Multiply(const GfxMatrix& a, const GfxMatrix& b);

// One element of a vertex layout (SetVertexDeclaration).
enum GfxDeclType : uint8_t {
    GFX_DECLTYPE_FLOAT1 = 0, GFX_DECLTYPE_FLOAT2 = 1, GFX_DECLTYPE_FLOAT3 = 2,
    GFX_DECLTYPE_FLOAT4 = 3, GFX_DECLTYPE_D3DCOLOR = 4, GFX_DECLTYPE_UBYTE4 = 5,
    GFX_DECLTYPE_UBYTE4N = 8, GFX_DECLTYPE_UNUSED = 17,
};

enum GfxDeclUsage : uint8_t {
    GFX_DECLUSAGE_POSITION = 0, GFX_DECLUSAGE_BLENDWEIGHT = 1, GFX_DECLUSAGE_BLENDINDICES = 2,
    GFX_DECLUSAGE_NORMAL = 3, GFX_DECLUSAGE_PSIZE = 4, GFX_DECLUSAGE_TEXCOORD = 5, GFX_DECLUSAGE_TANGENT = 6,
    GFX_DECLUSAGE_BINORMAL = 7, GFX_DECLUSAGE_TESSFACTOR = 8, GFX_DECLUSAGE_POSITIONT = 9,
    GFX_DECLUSAGE_COLOR = 10, GFX_DECLUSAGE_FOG = 11, GFX_DECLUSAGE_DEPTH = 12, GFX_DECLUSAGE_SAMPLE = 13,
};

struct GfxVertexElement {
    uint16_t Offset;
    uint8_t Type;        // GfxDeclType
    uint8_t Usage;       // GfxDeclUsage
    uint8_t UsageIndex;  // colour 0 diffuse, 1 specular; texture coordinate set
};

// One uniform of a program, addressed the way the graphics code writes constants: in
// registers of four values. A scalar, vector or sampler takes one register per array
// element; a matrix takes one register per row as the graphics code keeps matrices (row
// after row, which the shader sees as its columns).
enum GfxUniformKind : uint8_t {
    GFX_UNIFORM_FLOAT, GFX_UNIFORM_INT, GFX_UNIFORM_UINT, GFX_UNIFORM_BOOL, GFX_UNIFORM_SAMPLER,
    GFX_UNIFORM_OTHER,  // a type no register write reaches
};

// Capabilities the graphics code reads.
struct GfxCaps {
    uint32_t MaxTextureWidth = 0;
    uint32_t MaxTextureHeight = 0;
    uint32_t NumSimultaneousRTs = 1;
    uint32_t RasterCaps = 0;          // 0x80 vertex fog, 0x100 table fog
    uint32_t VertexShaderVersion = 0;  // 0xFFFE0000 | major << 8 | minor
    uint32_t PixelShaderVersion = 0;   // 0xFFFF0000 | major << 8 | minor
};

constexpr uint32_t GFX_RASTERCAPS_FOGVERTEX = 0x80;
constexpr uint32_t GFX_RASTERCAPS_FOGTABLE = 0x100;
constexpr int GFX_MAX_STAGES = 16;      // texture and sampler stages
constexpr int GFX_MAX_RENDER_TARGETS = 4;
constexpr int GFX_MAX_LIGHTS = 8;
