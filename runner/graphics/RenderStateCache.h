// The render-state cache and the drawing state beside it. Setters record the wanted
// value; nothing reaches the device until the vertex batch flushes, and then only the
// states whose wanted value differs from the one last sent. A pending change stops the
// batch from joining further vertices.
#pragma once
#include <cstdint>

class IBuffer;

// Engine render-state indexes.
enum RenderStateKind : int32_t {
    RS_ZENABLE = 1, RS_FILLMODE = 2, RS_SHADEMODE = 3, RS_ZWRITEENABLE = 4, RS_ALPHATESTENABLE = 5,
    RS_SRCBLEND = 6, RS_DESTBLEND = 7, RS_CULLMODE = 8, RS_ZFUNC = 9, RS_ALPHAREF = 10,
    RS_ALPHAFUNC = 11, RS_ALPHABLENDENABLE = 12, RS_FOGENABLE = 13, RS_FOGCOLOR = 15,
    RS_FOGTABLEMODE = 16, RS_FOGSTART = 17, RS_FOGEND = 18, RS_RANGEFOGENABLE = 20,
    RS_LIGHTING = 21, RS_FOGVERTEXMODE = 23, RS_COLORWRITEENABLE = 24, RS_STENCILENABLE = 25,
    RS_STENCILFAIL = 26, RS_STENCILZFAIL = 27, RS_STENCILPASS = 28, RS_STENCILFUNC = 29,
    RS_STENCILREF = 30, RS_STENCILMASK = 31, RS_STENCILWRITEMASK = 32,
};
constexpr int32_t kRenderStateCount = 33;

// Sampler kinds; for both pairs the engine value 0 means "on" (linear, wrap).
enum SamplerKind : int32_t { SK_MAGFILTER = 0, SK_MINFILTER = 1, SK_ADDRESSU = 2, SK_ADDRESSV = 3 };
constexpr int32_t kSamplerStages = 8;
constexpr int32_t kSamplerKinds = 4;

enum BlendMode : int32_t { BM_NORMAL = 0, BM_ADD = 1, BM_MAX = 2, BM_SUBTRACT = 3 };

class RenderStateCache {
public:
    static void Reset();
    static void SetRenderState(int32_t index, uint32_t value);
    static void SetSamplerState(int32_t stage, int32_t kind, uint32_t value);
    static uint32_t GetRenderState(int32_t index);
    static uint32_t GetSamplerState(int32_t stage, int32_t kind);
    static void Flush();
    static void ForceAll();
    static void SaveStates();
    static void RestoreStates();
    static int32_t WriteStates(IBuffer* buffer);

    static uint64_t CombinedDirtyMask() { return s_CombinedDirty; }
    static uint64_t RenderDirtyMask() { return s_RenderDirty; }
    static uint64_t SamplerDirtyMask() { return s_SamplerDirty; }
    static uint32_t AppliedRenderState(int32_t index);

private:
    static uint64_t s_RenderDirty;
    static uint64_t s_SamplerDirty;
    static uint64_t s_CombinedDirty;
    static uint32_t s_AppliedRender[kRenderStateCount];
    static uint32_t s_WantedRender[kRenderStateCount];
    static uint32_t s_AppliedSampler[kSamplerStages][kSamplerKinds];
    static uint32_t s_WantedSampler[kSamplerStages][kSamplerKinds];
    static uint32_t s_SavedRender[kRenderStateCount];
    static uint32_t s_SavedSampler[kSamplerStages][kSamplerKinds];
};

// Translates and sends one state to the device (nothing without a device).
void D3D_SetRenderStateKind(int32_t index, uint32_t value);
void D3D_SetSamplerStateKind(int32_t stage, int32_t kind, uint32_t value);
// The device render state and value an engine index and value are sent as; false for
// an index that is never sent.
bool D3D_TranslateRenderState(int32_t index, uint32_t value, uint32_t* state, uint32_t* sent);

// ---- Drawing state ---------------------------------------------------------------------
struct DrawingState {
    bool mode3D = false;
    float currentDepth = 0.0f;
    bool hiddenSurface = true;
    bool fogEnabled = false;
    uint32_t fogColour = 0;        // device colour
    int32_t fogScriptColour = 0;   // as given
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    bool interpolation[kSamplerStages] = {true, true, true, true, true, true, true, true};
    bool repeat[kSamplerStages] = {};
    int32_t baseTextureStage = 0;
};
extern DrawingState g_DrawState;

// Projection facts the fog range reads (kept by the matrix code).
struct ProjectionState {
    bool orthographic = true;
    float nearPlane = 1.0f;
    float farPlane = 32000.0f;
};
extern ProjectionState g_Projection;

void GR_SetBlendMode(int32_t mode);
void GR_SetBlendPair(uint32_t source, uint32_t destination);
void GR_SetColourWriteMask(bool red, bool green, bool blue, bool alpha);
void GR_SetAlphaTest(bool on);
bool GR_GetAlphaTest();
void GR_SetAlphaTestRef(uint32_t value);
uint32_t GR_GetAlphaTestRef();
void GR_SetCulling(bool on);
void GR_SetHiddenSurface(bool on);
void GR_SetLighting(bool on);
void GR_SetShading(bool smooth);
void GR_SetZWrite(bool on);
void GR_SetFog(bool enabled, int32_t colour, int32_t start, int32_t end);
void GR_UpdateFogRange();
void GR_SetInterpolation(bool on);
void GR_SetInterpolationStage(int32_t stage, bool on);
void GR_SetRepeat(bool on);
void GR_SetRepeatStage(int32_t stage, bool on);
bool GR_GetInterpolation();
bool GR_GetRepeat();
void GR_SetTextureBlending(bool on);
bool GR_Set3DMode(bool on);
void GR_SetDepth(float depth);
void GR_Reset2DState();

// Script colour 0xAABBGGRR to device colour 0xAARRGGBB (red and blue swapped).
inline uint32_t GR_SwapRedBlue(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}
