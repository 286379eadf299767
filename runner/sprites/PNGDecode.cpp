// PNG decoding over libpng. Every bit depth and colour type is delivered as 8-bit pixels in
// blue, green, red, alpha order; a palette's transparency chunk becomes alpha.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "sprites/Bitmap.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

constexpr size_t PNG_SIGNATURE_SIZE = 8;
// Deflate turns one byte into at most 1032 bytes (a 258-byte match in two bits).
constexpr int64_t DEFLATE_MAX_RATIO = 1032;

struct PNG_Source {
    const uint8_t* data;
    size_t length;
    size_t position;
};

// The state of one decode. It lives in the caller's frame, so what the reading steps store in
// it survives the library's long jump back on an error.
struct PNG_DecoderState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    int32_t width = -1;
    int32_t height = -1;
    bool error = false;
    uint8_t* pixels = nullptr;
    png_bytep* rows = nullptr;
    PNG_Source source{};
};

// Serves the library from the block, never past its end: a read beyond it is a PNG error.
void PNG_ReadCallback(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PNG_Source*>(png_get_io_ptr(png));
    if (!source || count > source->length - source->position) {
        png_error(png, "read past the end of the data");
        return;
    }
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void PNG_ErrorCallback(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PNG_WarningCallback(png_structp, png_const_charp) {}

// Reads the header, sets up the conversions to 8-bit BGRA and, when asked, the rows.
// On a library error the long jump lands here and the answer is false.
bool ReadPNG(PNG_DecoderState& s, bool readRows) {
    const PNG_Source& src = s.source;
    if (src.length < PNG_SIGNATURE_SIZE || png_sig_cmp(src.data, 0, PNG_SIGNATURE_SIZE) != 0) {
        g_pMainConsole->Output("Not a PNG\n");
        return false;
    }
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PNG_ErrorCallback, PNG_WarningCallback);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    s.endInfo = png_create_info_struct(s.png);
    if (!s.info || !s.endInfo) return false;

    if (setjmp(png_jmpbuf(s.png))) return false;

    s.source.position = PNG_SIGNATURE_SIZE;
    png_set_read_fn(s.png, &s.source, PNG_ReadCallback);
    png_set_sig_bytes(s.png, static_cast<int>(PNG_SIGNATURE_SIZE));
    png_read_info(s.png, s.info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (!ImageDecode_SizeAllowed(width, height) || Bitmap_PixelBytes32(width, height) < 0)
        png_error(s.png, "image too large");
    // The compressed rows must fit in the file: a header declaring more than its data can
    // inflate to is refused before the pixels are allocated.
    const int64_t bitsPerPixel = int64_t{png_get_channels(s.png, s.info)} * bitDepth;
    const int64_t leastRowData = (int64_t{width} * height * bitsPerPixel + 7) / 8;
    if (leastRowData > (static_cast<int64_t>(src.length) + 64) * DEFLATE_MAX_RATIO)
        png_error(s.png, "image larger than its data");

    // Only a palette's transparency chunk gives alpha: the colour key of a grey or RGB image is
    // not used, and those images are opaque like a palette without one.
    const bool paletteAlpha =
        colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    if (bitDepth == 16) png_set_strip_16(s.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    if (paletteAlpha) png_set_tRNS_to_alpha(s.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !paletteAlpha) png_set_filler(s.png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(s.png);
    if (readRows) png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);

    const size_t rowBytes = png_get_rowbytes(s.png, s.info);
    if (png_get_bit_depth(s.png, s.info) != 8 || png_get_channels(s.png, s.info) != 4 ||
        rowBytes != static_cast<size_t>(width) * 4)
        png_error(s.png, "unexpected pixel layout");

    if (readRows) {
        s.pixels = static_cast<uint8_t*>(MEM_ALLOC(rowBytes * height));
        s.rows = static_cast<png_bytep*>(MEM_ALLOC(sizeof(png_bytep) * height));
        for (png_uint_32 y = 0; y < height; ++y) s.rows[y] = s.pixels + rowBytes * y;
        png_read_image(s.png, s.rows);
    }
    s.width = static_cast<int32_t>(width);
    s.height = static_cast<int32_t>(height);
    return true;
}

void ReleasePNG(PNG_DecoderState& s) {
    if (s.png) png_destroy_read_struct(&s.png, s.info ? &s.info : nullptr, s.endInfo ? &s.endInfo : nullptr);
    s.png = nullptr;
    s.info = nullptr;
    s.endInfo = nullptr;
    MEM_FREE(s.rows);
    s.rows = nullptr;
}

bool RunPNG(PNG_DecoderState& s, const void* data, int64_t length, bool readRows) {
    s.source.data = static_cast<const uint8_t*>(data);
    s.source.length = (data && length > 0) ? static_cast<size_t>(length) : 0;
    s.source.position = 0;
    bool ok = ReadPNG(s, readRows);
    ReleasePNG(s);
    if (!ok) {
        s.error = true;
        MEM_FREE(s.pixels);
        s.pixels = nullptr;
        s.width = -1;
        s.height = -1;
        g_pMainConsole->Output("ReadPNG :: a PNG error occured\n");
    }
    return ok;
}

void SetSize(int32_t* width, int32_t* height, int32_t w, int32_t h) {
    if (width) *width = w;
    if (height) *height = h;
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* PNG_Decode(const void* data, int64_t length, int32_t* width, int32_t* height) {
    using namespace KW_LOCAL;
    PNG_DecoderState state;
    RunPNG(state, data, length, true);
    SetSize(width, height, state.width, state.height);
    return state.pixels;
}

void PNG_FreeDecoded(void* pixels) { MEM_FREE(pixels); }

bool PNG_GetSize(const void* data, int64_t length, int32_t* width, int32_t* height, bool) {
    using namespace KW_LOCAL;
    PNG_DecoderState state;
    bool ok = RunPNG(state, data, length, false);
    SetSize(width, height, state.width, state.height);
    return ok;
}
