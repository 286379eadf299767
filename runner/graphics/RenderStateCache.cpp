/*
 * Keeps a wanted and an applied value for each render and sampler state, with dirty bits for those
 * still to be sent, so that unchanged states cost no device calls. Setters record the wanted
 * value; Flush walks the dirty bits, translates each value into device terms, sends it and records
 * it as applied. The GR_ functions turn drawing options into these states and remember the options
 * themselves in g_DrawState. Depth testing also depends on the 3-D mode and the fog range on
 * g_Projection, so both must be worked out again when those change.
 */
#include "graphics/RenderStateCache.h"

#include <cstring>

#include "core/IBuffer.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/VertexBatch.h"

// Bit i stands for render state i, so the 64-bit mask limits kRenderStateCount to 64.
uint64_t RenderStateCache::s_RenderDirty = 0;
// Bit stage × kSamplerKinds + kind stands for one sampler state.
uint64_t RenderStateCache::s_SamplerDirty = 0;
// The two masks ORed together. One bit may come from either mask, so just zero or non-zero has a
// meaning here. Code that changes either mask must renew this too.
uint64_t RenderStateCache::s_CombinedDirty = 0;
uint32_t RenderStateCache::s_AppliedRender[kRenderStateCount] = {};
uint32_t RenderStateCache::s_WantedRender[kRenderStateCount] = {};
uint32_t RenderStateCache::s_AppliedSampler[kSamplerStages][kSamplerKinds] = {};
uint32_t RenderStateCache::s_WantedSampler[kSamplerStages][kSamplerKinds] = {};
// There is one save slot: a second SaveStates overwrites the first, so save and restore pairs
// cannot be nested.
uint32_t RenderStateCache::s_SavedRender[kRenderStateCount] = {};
uint32_t RenderStateCache::s_SavedSampler[kSamplerStages][kSamplerKinds] = {};

namespace {
namespace KW_LOCAL {

// The state tables hold 32-bit integers, so a float is stored by its bit pattern and not
// converted: 1.0f becomes 0x3F800000.
uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// The value every render state takes at a reset (index 0 is never touched).
uint32_t ResetValue(int32_t index) {
    // These are the cache's own numbers, before translation. A state without a case, such as
    // RS_CULLMODE, resets to 0, which the translation then sends as 1.
    switch (index) {
        case RS_FILLMODE: return 3;
        case RS_SHADEMODE: return 2;
        case RS_ZWRITEENABLE: return 1;
        case RS_SRCBLEND: return 5;
        case RS_DESTBLEND: return 6;
        case RS_ZFUNC: return 4;
        case RS_ALPHAFUNC: return 5;
        case RS_ALPHABLENDENABLE: return 1;
        case RS_FOGTABLEMODE: return 1;
        case RS_FOGEND: return FloatBits(1.0f);
        case RS_FOGVERTEXMODE: return 3;
        case RS_COLORWRITEENABLE: return 15;
        case RS_STENCILFAIL:
        case RS_STENCILZFAIL:
        case RS_STENCILPASS: return 1;
        case RS_STENCILFUNC: return 8;
        case RS_STENCILMASK:
        case RS_STENCILWRITEMASK: return 0xFFFFFFFFu;
        default: return 0;
    }
}

// This helper and the three below replace a value outside the accepted range with a fixed one, so
// the device gets a number from the known set. Here 3 stays 3, while 0 and 9 become 8; for blend
// factors, 0 and 18 become 1.
uint32_t CompareFunction(uint32_t v) { return v >= 1 && v <= 7 ? v : 8u; }
uint32_t FogMode(uint32_t v) { return v <= 2 ? v : 3u; }
uint32_t StencilOp(uint32_t v) { return v >= 2 && v <= 8 ? v : 1u; }
uint32_t BlendFactor(uint32_t v) { return v >= 2 && v <= 17 ? v : 1u; }

}  // namespace KW_LOCAL
}  // namespace

DrawingState g_DrawState;
ProjectionState g_Projection;

// States without a value rule pass through unchanged. For an unknown index the result is false and
// neither output is written, so a caller must test the result before using them.
bool D3D_TranslateRenderState(int32_t index, uint32_t value, uint32_t* state, uint32_t* sent) {
    using namespace KW_LOCAL;
    uint32_t s = 0, v = value;
    switch (index) {
        case RS_ZENABLE: s = GFX_RS_ZENABLE; break;
        case RS_FILLMODE: s = GFX_RS_FILLMODE; v = value == 1 ? 1u : value == 2 ? 2u : 3u; break;
        case RS_SHADEMODE: s = GFX_RS_SHADEMODE; v = value == 1 ? 1u : 2u; break;
        case RS_ZWRITEENABLE: s = GFX_RS_ZWRITEENABLE; break;
        case RS_ALPHATESTENABLE: s = GFX_RS_ALPHATESTENABLE; break;
        case RS_SRCBLEND: s = GFX_RS_SRCBLEND; v = BlendFactor(value); break;
        case RS_DESTBLEND: s = GFX_RS_DESTBLEND; v = BlendFactor(value); break;
        // Cull values are shifted: 1 becomes 2, 2 becomes 3 and anything else becomes 1. The 2 and
        // 0 stored by GR_SetCulling therefore reach the device as 3 and 1.
        case RS_CULLMODE: s = GFX_RS_CULLMODE; v = value == 1 ? 2u : value == 2 ? 3u : 1u; break;
        case RS_ZFUNC: s = GFX_RS_ZFUNC; v = CompareFunction(value); break;
        case RS_ALPHAREF: s = GFX_RS_ALPHAREF; break;
        case RS_ALPHAFUNC: s = GFX_RS_ALPHAFUNC; v = CompareFunction(value); break;
        case RS_ALPHABLENDENABLE: s = GFX_RS_ALPHABLENDENABLE; break;
        case RS_FOGENABLE: s = GFX_RS_FOGENABLE; break;
        case RS_FOGCOLOR: s = GFX_RS_FOGCOLOR; break;
        case RS_FOGTABLEMODE: s = GFX_RS_FOGTABLEMODE; v = FogMode(value); break;
        case RS_FOGSTART: s = GFX_RS_FOGSTART; break;
        case RS_FOGEND: s = GFX_RS_FOGEND; break;
        case RS_RANGEFOGENABLE: s = GFX_RS_RANGEFOGENABLE; break;
        case RS_LIGHTING: s = GFX_RS_LIGHTING; break;
        case RS_FOGVERTEXMODE: s = GFX_RS_FOGVERTEXMODE; v = FogMode(value); break;
        // Keeps the four channel bits and drops the rest: 0x1F is sent as 0x0F.
        case RS_COLORWRITEENABLE: s = GFX_RS_COLORWRITEENABLE; v = value & 15u; break;
        case RS_STENCILENABLE: s = GFX_RS_STENCILENABLE; break;
        case RS_STENCILFAIL: s = GFX_RS_STENCILFAIL; v = StencilOp(value); break;
        case RS_STENCILZFAIL: s = GFX_RS_STENCILZFAIL; v = StencilOp(value); break;
        case RS_STENCILPASS: s = GFX_RS_STENCILPASS; v = StencilOp(value); break;
        case RS_STENCILFUNC: s = GFX_RS_STENCILFUNC; v = CompareFunction(value); break;
        case RS_STENCILREF: s = GFX_RS_STENCILREF; break;
        case RS_STENCILMASK: s = GFX_RS_STENCILMASK; break;
        case RS_STENCILWRITEMASK: s = GFX_RS_STENCILWRITEMASK; break;
        default: return false;
    }
    *state = s;
    *sent = v;
    return true;
}

void D3D_SetRenderStateKind(int32_t index, uint32_t value) {
    uint32_t state = 0, sent = 0;
    if (g_pGfxDevice == nullptr || !D3D_TranslateRenderState(index, value, &state, &sent)) return;
    g_pGfxDevice->SetRenderState(state, sent);
}

void D3D_SetSamplerStateKind(int32_t stage, int32_t kind, uint32_t value) {
    if (g_pGfxDevice == nullptr || stage < 0 || stage >= kSamplerStages) return;
    // For filters 0 means linear and any other value point; for addressing 0 means wrap and any
    // other value clamp. An unknown kind sends nothing.
    switch (kind) {
        case SK_MAGFILTER:
            g_pGfxDevice->SetSamplerState(stage, GFX_SAMP_MAGFILTER, value == 0 ? GFX_TEXF_LINEAR : GFX_TEXF_POINT);
            break;
        case SK_MINFILTER:
            g_pGfxDevice->SetSamplerState(stage, GFX_SAMP_MINFILTER, value == 0 ? GFX_TEXF_LINEAR : GFX_TEXF_POINT);
            break;
        case SK_ADDRESSU:
            g_pGfxDevice->SetSamplerState(stage, GFX_SAMP_ADDRESSU, value == 0 ? GFX_TADDRESS_WRAP : GFX_TADDRESS_CLAMP);
            break;
        case SK_ADDRESSV:
            g_pGfxDevice->SetSamplerState(stage, GFX_SAMP_ADDRESSV, value == 0 ? GFX_TADDRESS_WRAP : GFX_TADDRESS_CLAMP);
            break;
        default: break;
    }
}

void RenderStateCache::Reset() {
    for (int32_t i = 1; i < kRenderStateCount; ++i) s_AppliedRender[i] = s_WantedRender[i] = KW_LOCAL::ResetValue(i);
    // The applied values were just filled in, not sent, so they say nothing about the device.
    // Setting all the bits makes the next Flush send them; this function itself makes no device
    // call.
    s_RenderDirty = ~0ull;
    std::memset(s_AppliedSampler, 0, sizeof(s_AppliedSampler));
    std::memset(s_WantedSampler, 0, sizeof(s_WantedSampler));
    s_CombinedDirty = s_RenderDirty | s_SamplerDirty;

    g_DrawState.fogEnabled = false;
    g_DrawState.fogColour = 0;
    g_DrawState.fogScriptColour = 0;
    g_DrawState.fogStart = 0.0f;
    g_DrawState.fogEnd = 1.0f;
    g_DrawState.hiddenSurface = true;
    for (int32_t s = 0; s < kSamplerStages; ++s) {
        g_DrawState.interpolation[s] = true;
        g_DrawState.repeat[s] = false;
    }
}

void RenderStateCache::SetRenderState(int32_t index, uint32_t value) {
    if (index < 0 || index >= kRenderStateCount) return;
    // When the wanted value stays the same, the dirty bit is already right and can be left alone.
    if (s_WantedRender[index] == value) return;
    const uint64_t bit = 1ull << index;
    // Going back to the applied value cancels a pending change: with 1 applied, setting 0 and then
    // 1 before a Flush leaves nothing to send.
    if (s_AppliedRender[index] == value) {
        s_RenderDirty &= ~bit;
    } else {
        s_RenderDirty |= bit;
    }
    s_WantedRender[index] = value;
    s_CombinedDirty = s_RenderDirty | s_SamplerDirty;
}

void RenderStateCache::SetSamplerState(int32_t stage, int32_t kind, uint32_t value) {
    if (stage < 0 || stage >= kSamplerStages || kind < 0 || kind >= kSamplerKinds) return;
    if (s_WantedSampler[stage][kind] == value) return;
    // Flush splits this number again with / and %, so both places must use the same packing.
    const uint64_t bit = 1ull << (stage * kSamplerKinds + kind);
    if (s_AppliedSampler[stage][kind] == value) {
        s_SamplerDirty &= ~bit;
    } else {
        s_SamplerDirty |= bit;
    }
    s_WantedSampler[stage][kind] = value;
    s_CombinedDirty = s_RenderDirty | s_SamplerDirty;
}

// Tells the wanted value, which the device may not have yet; AppliedRenderState tells the one last
// recorded as applied. An index out of range gives 0.
uint32_t RenderStateCache::GetRenderState(int32_t index) {
    if (index < 0 || index >= kRenderStateCount) return 0;
    return s_WantedRender[index];
}

uint32_t RenderStateCache::AppliedRenderState(int32_t index) {
    if (index < 0 || index >= kRenderStateCount) return 0;
    return s_AppliedRender[index];
}

uint32_t RenderStateCache::GetSamplerState(int32_t stage, int32_t kind) {
    if (stage < 0 || stage >= kSamplerStages || kind < 0 || kind >= kSamplerKinds) return 0;
    return s_WantedSampler[stage][kind];
}

void RenderStateCache::Flush() {
    if (s_RenderDirty != 0) {
        for (int32_t i = 0; i < kRenderStateCount; ++i) {
            if ((s_RenderDirty & (1ull << i)) == 0) continue;
            D3D_SetRenderStateKind(i, s_WantedRender[i]);
            // The untranslated value is recorded, because SetRenderState compares it with
            // untranslated values.
            s_AppliedRender[i] = s_WantedRender[i];
        }
        s_RenderDirty = 0;
    }
    if (s_SamplerDirty != 0) {
        for (int32_t bit = 0; bit < kSamplerStages * kSamplerKinds; ++bit) {
            if ((s_SamplerDirty & (1ull << bit)) == 0) continue;
            const int32_t stage = bit / kSamplerKinds, kind = bit % kSamplerKinds;
            D3D_SetSamplerStateKind(stage, kind, s_WantedSampler[stage][kind]);
            s_AppliedSampler[stage][kind] = s_WantedSampler[stage][kind];
        }
        s_SamplerDirty = 0;
    }
    s_CombinedDirty = 0;
}

// Sends the states whether or not the cache believes the device has them, for times when the
// applied values cannot be relied on.
void RenderStateCache::ForceAll() {
    s_RenderDirty = ~0ull;
    // This covers 32 sampler bits, so kSamplerStages × kSamplerKinds must not go past 32 without
    // widening it.
    s_SamplerDirty = 0xFFFFFFFFull;
    s_CombinedDirty = s_RenderDirty | s_SamplerDirty;
    Flush();
}

void RenderStateCache::SaveStates() {
    std::memcpy(s_SavedRender, s_WantedRender, sizeof(s_SavedRender));
    std::memcpy(s_SavedSampler, s_WantedSampler, sizeof(s_SavedSampler));
}

// Going through the setters marks just the values that differ, and the device follows at the next
// Flush. Options in g_DrawState are not part of the save, so they keep their present values.
void RenderStateCache::RestoreStates() {
    for (int32_t i = 0; i < kRenderStateCount; ++i) SetRenderState(i, s_SavedRender[i]);
    for (int32_t s = 0; s < kSamplerStages; ++s) {
        for (int32_t k = 0; k < kSamplerKinds; ++k) SetSamplerState(s, k, s_SavedSampler[s][k]);
    }
}

int32_t RenderStateCache::WriteStates(IBuffer* buffer) {
    // Writing starts at index 1, since index 0 is never used. The count is returned for a null
    // buffer too, so a caller can ask for it without writing.
    if (buffer != nullptr) buffer->WriteBlock(&s_WantedRender[1], 4, kRenderStateCount - 1);
    return kRenderStateCount - 1;
}

// ---- Setters ---------------------------------------------------------------------------

void GR_SetBlendMode(int32_t mode) {
    // A mode without a case keeps this pair, which is also the pair that Reset sets.
    uint32_t source = 5, destination = 6;
    switch (mode) {
        case BM_ADD: source = 5; destination = 2; break;
        case BM_MAX: source = 5; destination = 4; break;
        case BM_SUBTRACT: source = 1; destination = 4; break;
        default: break;
    }
    RenderStateCache::SetRenderState(RS_SRCBLEND, source);
    RenderStateCache::SetRenderState(RS_DESTBLEND, destination);
}

void GR_SetBlendPair(uint32_t source, uint32_t destination) {
    RenderStateCache::SetRenderState(RS_SRCBLEND, source);
    RenderStateCache::SetRenderState(RS_DESTBLEND, destination);
}

void GR_SetColourWriteMask(bool red, bool green, bool blue, bool alpha) {
    // One bit per channel: red and blue alone give 1 + 4 = 5, and all four give 15.
    RenderStateCache::SetRenderState(RS_COLORWRITEENABLE,
                                     (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
}

void GR_SetAlphaTest(bool on) {
    // Without a device the wanted value is left alone, so GR_GetAlphaTest goes on telling the
    // earlier setting.
    if (g_pGfxDevice == nullptr) return;
    RenderStateCache::SetRenderState(RS_ALPHATESTENABLE, on ? 1u : 0u);
}

bool GR_GetAlphaTest() { return RenderStateCache::GetRenderState(RS_ALPHATESTENABLE) != 0; }

void GR_SetAlphaTestRef(uint32_t value) { RenderStateCache::SetRenderState(RS_ALPHAREF, value); }

uint32_t GR_GetAlphaTestRef() { return RenderStateCache::GetRenderState(RS_ALPHAREF); }

void GR_SetCulling(bool on) { RenderStateCache::SetRenderState(RS_CULLMODE, on ? 2u : 0u); }

// The choice is remembered even outside 3-D mode, where depth testing stays off. GR_Set3DMode
// calls this again with the remembered choice, which then takes effect.
void GR_SetHiddenSurface(bool on) {
    g_DrawState.hiddenSurface = on;
    RenderStateCache::SetRenderState(RS_ZENABLE, g_DrawState.mode3D && on ? 1u : 0u);
}

void GR_SetLighting(bool on) { RenderStateCache::SetRenderState(RS_LIGHTING, on ? 1u : 0u); }

void GR_SetShading(bool smooth) { RenderStateCache::SetRenderState(RS_SHADEMODE, smooth ? 2u : 1u); }

void GR_SetZWrite(bool on) { RenderStateCache::SetRenderState(RS_ZWRITEENABLE, on ? 1u : 0u); }

void GR_SetFog(bool enabled, int32_t colour, int32_t start, int32_t end) {
    // Distances are cut to signed 16 bits, so values outside -32768 to 32767 wrap: 40000 becomes
    // -25536.
    const int16_t start16 = static_cast<int16_t>(static_cast<uint32_t>(start) & 0xFFFFu);
    const int16_t end16 = static_cast<int16_t>(static_cast<uint32_t>(end) & 0xFFFFu);
    const uint32_t deviceColour = GR_SwapRedBlue(static_cast<uint32_t>(colour)) | 0xFF000000u;
    int32_t fogKind = 0;
    if (g_pGfxDevice != nullptr) {
        const uint32_t caps = g_pGfxDevice->Caps().RasterCaps;
        // Table fog is preferred when the device offers both kinds. Without a device the kind
        // stays 0, which counts as no fog.
        fogKind = (caps & GFX_RASTERCAPS_FOGTABLE) != 0 ? 1 : (caps & GFX_RASTERCAPS_FOGVERTEX) != 0 ? 2 : 0;
    }
    if (enabled && fogKind == 0) enabled = false;  // the device has no fog: counts as off

    // The outcome is stored, not the request: fog turned off for lack of support stays off when
    // GR_Reset2DState replays these values. The colour is kept in script order as well, because
    // the replay converts it again.
    g_DrawState.fogEnabled = enabled;
    g_DrawState.fogColour = deviceColour;
    g_DrawState.fogScriptColour = colour;
    g_DrawState.fogStart = static_cast<float>(start16);
    g_DrawState.fogEnd = static_cast<float>(end16);

    if (!enabled) {
        RenderStateCache::SetRenderState(RS_FOGENABLE, 0);
        return;
    }
    RenderStateCache::SetRenderState(RS_FOGENABLE, 1);
    if (fogKind == 1) {
        RenderStateCache::SetRenderState(RS_FOGTABLEMODE, 3);
    } else {
        RenderStateCache::SetRenderState(RS_FOGVERTEXMODE, 3);
        RenderStateCache::SetRenderState(RS_RANGEFOGENABLE, 1);
    }
    RenderStateCache::SetRenderState(RS_FOGCOLOR, deviceColour);
    GR_UpdateFogRange();
}

// Reads the projection at the time of the call, so it must run again after the projection changes.
// In an orthographic view the distances become fractions of the depth range: with near 0 and far
// 1000, a fog from 100 to 500 becomes 0.1 to 0.5. The originals in g_DrawState stay unscaled, so
// repeated calls do not add up.
void GR_UpdateFogRange() {
    float start = g_DrawState.fogStart, end = g_DrawState.fogEnd;
    if (g_Projection.orthographic) {
        const float range = g_Projection.farPlane - g_Projection.nearPlane;
        start = (start - g_Projection.nearPlane) / range;
        end = (end - g_Projection.nearPlane) / range;
    }
    RenderStateCache::SetRenderState(RS_FOGSTART, KW_LOCAL::FloatBits(start));
    RenderStateCache::SetRenderState(RS_FOGEND, KW_LOCAL::FloatBits(end));
}

void GR_SetInterpolationStage(int32_t stage, bool on) {
    if (stage < 0 || stage >= kSamplerStages) return;
    g_DrawState.interpolation[stage] = on;
    // The sense is inverted: on is stored as 0, which is sent as linear filtering, and off as 1,
    // which is sent as point filtering.
    RenderStateCache::SetSamplerState(stage, SK_MAGFILTER, on ? 0u : 1u);
    RenderStateCache::SetSamplerState(stage, SK_MINFILTER, on ? 0u : 1u);
}

void GR_SetInterpolation(bool on) {
    for (int32_t s = 0; s < kSamplerStages; ++s) GR_SetInterpolationStage(s, on);
}

void GR_SetRepeatStage(int32_t stage, bool on) {
    if (stage < 0 || stage >= kSamplerStages) return;
    g_DrawState.repeat[stage] = on;
    // Inverted in the same way: on is 0 for wrap and off is 1 for clamp, in both directions.
    RenderStateCache::SetSamplerState(stage, SK_ADDRESSU, on ? 0u : 1u);
    RenderStateCache::SetSamplerState(stage, SK_ADDRESSV, on ? 0u : 1u);
}

void GR_SetRepeat(bool on) {
    for (int32_t s = 0; s < kSamplerStages; ++s) GR_SetRepeatStage(s, on);
}

// Stage 0 answers for all stages here and in GR_GetRepeat, so a different setting made for another
// stage does not show.
bool GR_GetInterpolation() { return g_DrawState.interpolation[0]; }
bool GR_GetRepeat() { return g_DrawState.repeat[0]; }

void GR_SetTextureBlending(bool on) {
    // The blending change does not pass through the cache, so shapes already batched are drawn
    // first, under the old setting.
    GraphicsFlush();
    GR_D3D_SetTextureBlending(on);
}

bool GR_Set3DMode(bool on) {
    if (g_DrawState.mode3D != on) {
        // Batched shapes belong to the old mode and are drawn before depth testing changes. The
        // flag must be set before GR_SetHiddenSurface, which reads it.
        GraphicsFlush();
        g_DrawState.mode3D = on;
        GR_SetHiddenSurface(g_DrawState.hiddenSurface);
    }
    return true;
}

void GR_SetDepth(float depth) {
    // Outside 3-D mode the depth given is ignored and 0 is used. In 3-D mode it is held between
    // -16000 and 16000, so 20000 becomes 16000.
    if (!g_DrawState.mode3D) {
        g_DrawState.currentDepth = 0.0f;
        return;
    }
    if (depth < -16000.0f) depth = -16000.0f;
    if (depth > 16000.0f) depth = 16000.0f;
    g_DrawState.currentDepth = depth;
}

void GR_Reset2DState() {
    if (g_pGfxDevice == nullptr) return;
    g_DrawState.baseTextureStage = 0;
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateCache::SetRenderState(RS_ZENABLE, g_DrawState.mode3D && g_DrawState.hiddenSurface ? 1u : 0u);
    // Replaying the stored fog works out its states again for the present device and projection.
    // The stored distances are whole numbers, so the casts lose nothing.
    GR_SetFog(g_DrawState.fogEnabled, g_DrawState.fogScriptColour, static_cast<int32_t>(g_DrawState.fogStart),
              static_cast<int32_t>(g_DrawState.fogEnd));
    GR_D3D_SetTexture(0, nullptr);
    // The display's default replaces whatever interpolation was set on each stage, while the
    // repeat setting of stage 0 is kept below and spread to all stages.
    GR_SetInterpolation(g_Display.interpolationDefault);
    GraphicsFlush();
    GR_D3D_SetTextureBlending(true);
    GR_SetRepeat(g_DrawState.repeat[0]);
    // This must follow the setters above, so that their values are among those sent. The shader
    // hook, when there is one, runs after the states are in place.
    RenderStateCache::ForceAll();
    if (Graphics_Services().shaderReapply != nullptr) Graphics_Services().shaderReapply();
}
