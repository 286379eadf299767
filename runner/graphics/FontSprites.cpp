#include "graphics/FontSprites.h"

#include "core/RuntimeError.h"

namespace {
namespace KW_LOCAL {

bool MissingExists(int32_t) {
    Runtime_Error("FontSpriteServices::exists is not installed");
    return false;
}
int32_t MissingFrameCount(int32_t) {
    Runtime_Error("FontSpriteServices::frameCount is not installed");
    return 0;
}
// Both outputs are set before the error is raised, so the caller never reads uninitialised sizes.
void MissingSize(int32_t, int32_t* width, int32_t* height) {
    *width = *height = 0;
    Runtime_Error("FontSpriteServices::size is not installed");
}
void MissingFrameBounds(int32_t, int32_t, int32_t* left, int32_t* right) {
    *left = *right = 0;
    Runtime_Error("FontSpriteServices::frameBounds is not installed");
}
void MissingDraw(int32_t, int32_t, float, float, float, float, float, uint32_t, float) {
    Runtime_Error("FontSpriteServices::draw is not installed");
}
void MissingDrawGeneral(int32_t, int32_t, float, float, float, float, float, float, float, float, float, uint32_t,
                        uint32_t, uint32_t, uint32_t, float) {
    Runtime_Error("FontSpriteServices::drawGeneral is not installed");
}

const FontSpriteServices kDefaults = {MissingExists, MissingFrameCount, MissingSize,
                                      MissingFrameBounds, MissingDraw, MissingDrawGeneral};
FontSpriteServices s_Services = kDefaults;

}  // namespace KW_LOCAL
}  // namespace

FontSpriteServices& Font_SpriteServices() { return KW_LOCAL::s_Services; }

// Copies the whole default table back, so installed entries are all dropped together.
void Font_ResetSpriteServices() { KW_LOCAL::s_Services = KW_LOCAL::kDefaults; }
