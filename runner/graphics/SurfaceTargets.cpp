/*
 * Switches the device between render targets and remembers earlier bindings so they can be put
 * back. Pushing copies the device's targets and depth together with s_Bound into s_Levels; setting
 * a target or the back buffer changes the device and s_Bound, and popping writes the saved level
 * back to both. The saved pointers are plain ones, so a record has to be forgotten here before it
 * is freed, or a later pop would touch a dead record.
 */
#include "graphics/SurfaceTargets.h"

#include <algorithm>

#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

struct TargetLevel {
    GfxTexture* targets[kTargetSlots];
    GRTexture* records[kTargetSlots];
    GfxTexture* depth;
};

TargetLevel s_Levels[kTargetStackLevels] = {};
// Also the index of the next free level: with 3 saved, levels 0 to 2 are in use and a push fills
// level 3.
int32_t s_LevelCount = 0;
GRTexture* s_Bound[kTargetSlots] = {};

void MarkWritten(GRTexture* record) {
    if (record != nullptr) record->m_Flags |= GRTEX_RENDER_TARGET_WRITTEN;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t GR_D3D_UsableTargetSlots() {
    // The lower bound of 1 keeps slot 0 usable even if the device reports 0; a report of 8 gives
    // 4.
    return static_cast<int32_t>(std::clamp<uint32_t>(g_Display.maxRenderTargets, 1, kTargetSlots));
}

GRTexture* GR_D3D_BoundTarget(int32_t slot) {
    return slot >= 0 && slot < kTargetSlots ? KW_LOCAL::s_Bound[slot] : nullptr;
}

int32_t GR_D3D_TargetLevels() { return KW_LOCAL::s_LevelCount; }

bool GR_D3D_IsBoundTarget(const GRTexture* record) {
    using namespace KW_LOCAL;
    // Slots without a record hold null, so a null argument would otherwise be found and count as
    // bound.
    if (record == nullptr) return false;
    return std::find(std::begin(s_Bound), std::end(s_Bound), record) != std::end(s_Bound);
}

bool GR_D3D_PushTargets() {
    using namespace KW_LOCAL;
    if (g_pGfxDevice == nullptr || s_LevelCount >= kTargetStackLevels) return false;
    TargetLevel& level = s_Levels[s_LevelCount];
    // Clearing first leaves the slots past the usable count null.
    level = TargetLevel{};
    const int32_t slots = GR_D3D_UsableTargetSlots();
    for (int32_t i = 0; i < slots; ++i) {
        level.targets[i] = g_pGfxDevice->GetRenderTarget(static_cast<uint32_t>(i));
        level.records[i] = s_Bound[i];
    }
    level.depth = g_pGfxDevice->GetDepthStencil();
    ++s_LevelCount;
    return true;
}

bool GR_D3D_PopTargets() {
    using namespace KW_LOCAL;
    if (g_pGfxDevice == nullptr || s_LevelCount <= 0) return false;
    // Batched vertices belong to the targets still bound; flushed after the switch, they would
    // land in the restored ones.
    GraphicsFlush();
    // The level comes off before the device is asked, so it is gone even when a target is refused.
    // GR_D3D_PopAllTargets relies on this to end its loop.
    --s_LevelCount;
    TargetLevel level = s_Levels[s_LevelCount];
    s_Levels[s_LevelCount] = TargetLevel{};
    const int32_t slots = GR_D3D_UsableTargetSlots();
    for (int32_t i = 0; i < slots; ++i) {
        GfxTexture* target = level.targets[i];
        // A null in slot 0 means the back buffer; in the other slots it unbinds the slot.
        if (i == 0 && target == nullptr) target = g_pGfxDevice->BackBuffer();
        if (!g_pGfxDevice->SetRenderTarget(static_cast<uint32_t>(i), target)) return false;
        GRTexture* record = level.records[i];
        s_Bound[i] = record;
        if (record != nullptr) {
            if (g_CreateTexturesOnDemand) GR_D3D_EnsureTexture(record);
            MarkWritten(record);
        }
    }
    return g_pGfxDevice->SetDepthStencil(level.depth);
}

void GR_D3D_PopAllTargets() {
    using namespace KW_LOCAL;
    while (s_LevelCount > 0) {
        if (g_pGfxDevice == nullptr) {
            // Nothing to restore onto: the saved targets went with the device.
            std::fill(std::begin(s_Levels), std::end(s_Levels), TargetLevel{});
            s_LevelCount = 0;
            std::fill(std::begin(s_Bound), std::end(s_Bound), nullptr);
            break;
        }
        GR_D3D_PopTargets();
    }
}

void GR_D3D_UnwindTargets(int32_t frameDepth) {
    using namespace KW_LOCAL;
    // With five levels saved and a depth of 1, levels 2 to 4 are cleared, the count becomes 2 and
    // the pop restores level 1, leaving level 0 saved.
    const int32_t keep = frameDepth == 1 ? 1 : 0;
    if (s_LevelCount <= keep) return;
    // Levels above the one saved at this depth are dropped, then that one is restored.
    for (int32_t i = keep + 1; i < s_LevelCount; ++i) s_Levels[i] = TargetLevel{};
    s_LevelCount = keep + 1;
    // Without a device the pop returns before lowering the count, so that is done here; after a
    // mere refusal the pop has already lowered it.
    if (!GR_D3D_PopTargets() && g_pGfxDevice == nullptr) s_LevelCount = keep;
}

bool GR_D3D_SetRenderTarget(int32_t slot, GRTexture* record) {
    if (g_pGfxDevice == nullptr) return false;
    GraphicsFlush();
    // Runs before the m_pSurface check, so the check sees the record as on-demand creation left
    // it.
    if (record != nullptr && g_CreateTexturesOnDemand) GR_D3D_EnsureTexture(record);
    if (slot < 0 || slot >= GR_D3D_UsableTargetSlots()) return false;
    if (record == nullptr || record->m_pSurface == nullptr) return false;
    bool ok = g_pGfxDevice->SetRenderTarget(static_cast<uint32_t>(slot), record->m_pSurface);
    // Depth follows slot 0 alone; binding another slot leaves it as it is.
    if (ok && slot == 0) ok = g_pGfxDevice->SetDepthStencil(record->m_pDepthSurface);
    if (!ok) return false;
    KW_LOCAL::s_Bound[slot] = record;
    KW_LOCAL::MarkWritten(record);
    return true;
}

bool GR_D3D_BindBackBuffer() {
    using namespace KW_LOCAL;
    if (g_pGfxDevice == nullptr) return false;
    GraphicsFlush();
    GfxTexture* back = g_pGfxDevice->BackBuffer();
    if (!g_pGfxDevice->SetRenderTarget(0, back) || !g_pGfxDevice->SetDepthStencil(back)) return false;
    s_Bound[0] = nullptr;
    for (int32_t i = 1; i < GR_D3D_UsableTargetSlots(); ++i) {
        if (s_Bound[i] != nullptr && g_pGfxDevice->SetRenderTarget(static_cast<uint32_t>(i), nullptr)) s_Bound[i] = nullptr;
    }
    return true;
}

void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (g_pGfxDevice == nullptr) return;
    GfxViewport viewport;
    // Clamped before the cast, since -1 would turn into 4294967295.
    viewport.X = static_cast<uint32_t>(std::max(x, 0));
    viewport.Y = static_cast<uint32_t>(std::max(y, 0));
    viewport.Width = static_cast<uint32_t>(std::max(width, 0));
    viewport.Height = static_cast<uint32_t>(std::max(height, 0));
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    g_pGfxDevice->SetViewport(viewport);
}

void GR_D3D_ForgetTarget(GRTexture* record) {
    using namespace KW_LOCAL;
    if (record == nullptr) return;
    GfxTexture* back = g_pGfxDevice != nullptr ? g_pGfxDevice->BackBuffer() : nullptr;
    for (GRTexture*& bound : s_Bound) {
        if (bound == record) bound = nullptr;
    }
    for (int32_t l = 0; l < s_LevelCount; ++l) {
        TargetLevel& level = s_Levels[l];
        for (int32_t i = 0; i < kTargetSlots; ++i) {
            if (level.records[i] == record) level.records[i] = nullptr;
            // Matches by device texture too, so the record's surfaces must still be set when this
            // is called.
            if (record->m_pSurface != nullptr && level.targets[i] == record->m_pSurface) {
                level.targets[i] = i == 0 ? back : nullptr;
            }
        }
        // Has to follow the slot loop, which may just have turned targets[0] into the back buffer.
        // Depth then falls back to it as well; with another surface in slot 0 it becomes null.
        if (level.depth != nullptr && (level.depth == record->m_pDepthSurface || level.depth == record->m_pSurface)) {
            level.depth = level.targets[0] == back ? back : nullptr;
        }
    }
}
