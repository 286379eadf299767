// GIF decoding over giflib, from a block in memory. Only the first image is used; it is
// placed on the logical screen at its own position and clipped to the screen. Screen pixels
// that the image does not cover are fully transparent.
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "core/MemoryManager.h"
#include "sprites/Bitmap.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

constexpr int GIF_GRAPHICS_CONTROL = 0xF9;

struct GIF_Source {
    const uint8_t* data;
    size_t length;
    size_t position;
};

// Serves giflib from the block; a read past the end delivers what remains, and giflib
// reports the short read as an error.
int GIF_ReadCallback(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GIF_Source*>(gif->UserData);
    if (!source || count <= 0) return 0;
    size_t remaining = source->length - source->position;
    size_t n = static_cast<size_t>(count) < remaining ? static_cast<size_t>(count) : remaining;
    std::memcpy(out, source->data + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

// Reads the extension records up to the first image, noting the transparent index, then the
// first image's pixels onto the screen, whose block (`*screen`, screen-sized, cleared) is taken
// only once that image's description has been read. False when the file cannot be read.
bool ReadFirstImage(GifFileType* gif, uint8_t** screen, int32_t screenWidth, int32_t screenHeight) {
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) return false;
        if (record == TERMINATE_RECORD_TYPE) return false;  // no image at all
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
            // block[0] is the block's length; the graphics control block has four data bytes.
            if (code == GIF_GRAPHICS_CONTROL && block && block[0] == 4 && (block[1] & 1)) transparent = block[4];
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;

        if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
        const GifImageDesc& desc = gif->Image;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !map->Colors || map->ColorCount <= 0) return false;
        *screen = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(Bitmap_PixelBytes32(screenWidth, screenHeight))));
        uint8_t* pixels = *screen;
        if (desc.Width <= 0 || desc.Height <= 0) return true;

        // Interlaced images arrive in four passes: every 8th row from 0, every 8th from 4,
        // every 4th from 2, every 2nd from 1.
        static const int passStart[4] = {0, 4, 2, 1};
        static const int passStep[4] = {8, 8, 4, 2};
        std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = desc.Interlace ? passStart[pass] : 0;
            const int step = desc.Interlace ? passStep[pass] : 1;
            for (int row = start; row < desc.Height; row += step) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
                const int64_t y = static_cast<int64_t>(desc.Top) + row;
                if (y < 0 || y >= screenHeight) continue;
                uint8_t* out = pixels + y * screenWidth * 4;
                for (int col = 0; col < desc.Width; ++col) {
                    const int64_t x = static_cast<int64_t>(desc.Left) + col;
                    if (x < 0 || x >= screenWidth) continue;
                    const int index = line[static_cast<size_t>(col)];
                    uint8_t* p = out + x * 4;
                    if (index < map->ColorCount) {
                        const GifColorType& c = map->Colors[index];
                        p[0] = c.Blue;
                        p[1] = c.Green;
                        p[2] = c.Red;
                    } else {
                        p[0] = p[1] = p[2] = 0;
                    }
                    p[3] = index == transparent ? 0 : 255;
                }
            }
        }
        return true;
    }
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* GIF_Decode(const void* data, int64_t length, int32_t* width, int32_t* height) {
    using namespace KW_LOCAL;
    if (width) *width = -1;
    if (height) *height = -1;
    if (!data || length <= 0) return nullptr;
    GIF_Source source{static_cast<const uint8_t*>(data), static_cast<size_t>(length), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GIF_ReadCallback, &error);
    if (!gif) return nullptr;

    uint8_t* pixels = nullptr;
    const int32_t screenWidth = gif->SWidth;
    const int32_t screenHeight = gif->SHeight;
    // A screen larger than the largest image is refused before anything is read.
    if (ImageDecode_SizeAllowed(screenWidth, screenHeight) && Bitmap_PixelBytes32(screenWidth, screenHeight) > 0 &&
        !ReadFirstImage(gif, &pixels, screenWidth, screenHeight)) {
        MEM_FREE(pixels);
        pixels = nullptr;
    }
    DGifCloseFile(gif, &error);
    if (pixels) {
        if (width) *width = screenWidth;
        if (height) *height = screenHeight;
    }
    return pixels;
}
