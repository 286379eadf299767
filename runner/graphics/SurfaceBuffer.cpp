// The surface side of buffer_get_surface and buffer_set_surface: a surface's size, and its
// whole rectangle read into or written from 32-bit pixel rows.
#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

bool SurfaceSize(int32_t id, int32_t* width, int32_t* height) {
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr) return false;
    *width = surface->width;
    *height = surface->height;
    return true;
}

uint8_t* ReadSurface(int32_t id) {
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr) return nullptr;
    return static_cast<uint8_t*>(GR_TextureReadPixels(Surface_GetRecord(id), 0, 0, surface->width, surface->height));
}

void WriteSurface(int32_t id, const uint8_t* pixels) {
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr) return;
    GR_TextureWritePixels(pixels, Surface_GetRecord(id), 0, 0, surface->width, surface->height);
}

}  // namespace KW_LOCAL
}  // namespace

void Surface_InstallBufferHooks() {
    using namespace KW_LOCAL;
    BufferSurfaceHooks& hooks = Buffer_SurfaceHooks();
    hooks.size = SurfaceSize;
    hooks.read = ReadSurface;
    hooks.write = WriteSurface;
}
