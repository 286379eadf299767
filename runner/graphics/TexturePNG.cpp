// Reading PNG images held in memory for the device texture records.
#include <png.h>

#include "core/MemoryManager.h"
#include "graphics/GRTexture.h"

namespace {
namespace KW_LOCAL {

// Checks the 8 signature bytes before libpng is set up, so other image formats are declined
// cheaply. After true, the caller has to end the read with png_image_free or
// png_image_finish_read.
bool BeginRead(png_image* image, const void* data, uint32_t size) {
    if (data == nullptr || size < 8) return false;
    if (png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) return false;
    *image = png_image{};
    image->version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(image, data, size) == 0) {
        png_image_free(image);
        return false;
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// Reads the header only; no pixels are decoded. The outputs are written only on success.
bool GR_PNGGetSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    png_image image;
    if (!KW_LOCAL::BeginRead(&image, data, size)) return false;
    const bool ok = image.width >= 1 && image.height >= 1 && image.width <= 0x7FFFFFFF && image.height <= 0x7FFFFFFF;
    if (ok) {
        *width = static_cast<int32_t>(image.width);
        *height = static_cast<int32_t>(image.height);
    }
    png_image_free(&image);
    return ok;
}

// The caller owns the returned pixels and frees them with MEM_FREE.
uint8_t* GR_PNGDecode(const void* data, uint32_t size, int32_t limit, int32_t* width, int32_t* height) {
    png_image image;
    if (!KW_LOCAL::BeginRead(&image, data, size)) return nullptr;
    if (image.width < 1 || image.height < 1 || image.width > static_cast<uint32_t>(limit) ||
        image.height > static_cast<uint32_t>(limit)) {
        png_image_free(&image);
        return nullptr;
    }
    // The format must be set before the size is computed, since it fixes 4 bytes per pixel: 10 x
    // 20 needs 800 bytes.
    image.format = PNG_FORMAT_BGRA;
    const size_t bytes = PNG_IMAGE_SIZE(image);
    auto* pixels = static_cast<uint8_t*>(MEM_ALLOC(bytes));
    // A row stride of 0 means tightly packed rows. A successful finish also releases libpng's own
    // data, so the success path needs no png_image_free.
    if (png_image_finish_read(&image, nullptr, pixels, 0, nullptr) == 0) {
        png_image_free(&image);
        MEM_FREE(pixels);
        return nullptr;
    }
    *width = static_cast<int32_t>(image.width);
    *height = static_cast<int32_t>(image.height);
    return pixels;
}
