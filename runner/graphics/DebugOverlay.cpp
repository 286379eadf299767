#include "graphics/DebugOverlay.h"

#include <vector>

#include "graphics/DebugFont.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsServices.h"

namespace {

GRTexture* s_FontRecord = nullptr;
int64_t s_FrameNumber = 0;

}  // namespace

void DebugOverlay_Init() {
    if (s_FontRecord != nullptr) return;
    // White texels with the coverage as alpha, in the device's blue, green, red, alpha order.
    std::vector<uint32_t> pixels(static_cast<size_t>(kDebugFontWidth) * kDebugFontHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (static_cast<uint32_t>(kDebugFontCoverage[i]) << 24) | 0xFFFFFFu;
    s_FontRecord = GR_D3D_TextureFromPixels(pixels.data(), kDebugFontWidth, kDebugFontHeight, nullptr);
}

void DebugOverlay_EndFrame() { ++s_FrameNumber; }

int64_t DebugOverlay_FrameNumber() { return s_FrameNumber; }

GRTexture* DebugOverlay_FontRecord() { return s_FontRecord; }

void DebugOverlay_ForgetFontRecord(bool freeRecord) {
    if (freeRecord) GR_D3D_FreeTexture(s_FontRecord);
    s_FontRecord = nullptr;
}

void DebugOverlay_InstallServices() {
    Graphics_Services().debugOverlayInit = DebugOverlay_Init;
    Graphics_Services().debugOverlayEndFrame = DebugOverlay_EndFrame;
}
