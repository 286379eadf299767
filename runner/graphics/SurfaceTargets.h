// The device's render-target stack: up to eight saved levels, each holding the render
// targets of the usable slots, the depth-stencil owner and the device texture records bound
// to the slots. The usable slots are min(4, the device's simultaneous render targets).
#pragma once
#include <cstdint>

struct GRTexture;

constexpr int32_t kTargetStackLevels = 8;
constexpr int32_t kTargetSlots = 4;

// Saves the device's targets, depth-stencil owner and bound records as a new level; false
// when eight levels are in use.
bool GR_D3D_PushTargets();
// Restores the last saved level; false without a device, without a level, or when the
// device refuses a saved target.
bool GR_D3D_PopTargets();
// Pops until no level is left.
void GR_D3D_PopAllTargets();
// Unwinds the stack at the frame end: a depth other than 1 counts as 0; every level above
// that depth is dropped and the state saved at that depth is restored.
void GR_D3D_UnwindTargets(int32_t frameDepth);
// Binds the record's render target to a slot (slot 0 also takes its depth); false without a
// device, for an unusable slot or a record without a render target, or when the device
// refuses it.
bool GR_D3D_SetRenderTarget(int32_t slot, GRTexture* record);
// Binds the back buffer (with its depth-stencil) to slot 0 and unbinds the other slots; false
// without a device or when the device refuses it. The caller saves the targets first.
bool GR_D3D_BindBackBuffer();
// Sets the device viewport to the rectangle with the depth range 0 to 1.
void GR_D3D_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Forgets a record that is being freed: saved levels and bound slots no longer name it
// (slot 0 and the depth fall back to the back buffer).
void GR_D3D_ForgetTarget(GRTexture* record);

// The record bound to a slot (null: the back buffer or nothing).
GRTexture* GR_D3D_BoundTarget(int32_t slot);
// Saved levels in use (0-8).
int32_t GR_D3D_TargetLevels();
// Usable slots: min(4, the device's simultaneous render targets).
int32_t GR_D3D_UsableTargetSlots();
// True when the record is bound to any slot.
bool GR_D3D_IsBoundTarget(const GRTexture* record);
