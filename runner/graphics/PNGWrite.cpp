/*
 * Turns an RGBA pixel buffer into a PNG in memory and, on request, writes that PNG to the save
 * area. write_png_file checks the name, has PNG_EncodeRGBA build the bytes and then hands them to
 * the storage layer in one call. Encode runs the libpng stages behind a setjmp point, while the
 * callback gathers output in a sink owned by the encoder's caller. A libpng error therefore ends
 * inside Encode, and everything allocated before it is released on one path.
 */
#include "graphics/PNGWrite.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// libpng's default limit on the image height.
constexpr int32_t kLibpngMaxHeight = 1000000;

// The bytes libpng writes, gathered in a growing memory-manager block.
struct PNGSink {
    uint8_t* data;
    size_t size;
    size_t capacity;
};

// Called by libpng for each chunk it emits; the sink comes back through the io pointer set in
// Encode.
void PNG_WriteCallback(png_structp png, png_bytep bytes, png_size_t length) {
    auto* sink = static_cast<PNGSink*>(png_get_io_ptr(png));
    if (sink == nullptr || length == 0) return;
    if (sink->size + length > sink->capacity) {
        // Doubling from at least 4096 keeps reallocations few: a first chunk of 5000 bytes gets a
        // block of 8192.
        size_t capacity = sink->capacity < 4096 ? 4096 : sink->capacity;
        while (capacity < sink->size + length) capacity *= 2;
        sink->data = static_cast<uint8_t*>(MEM_REALLOC(sink->data, capacity));
        sink->capacity = capacity;
    }
    std::memcpy(sink->data + sink->size, bytes, length);
    sink->size += length;
}

void PNG_FlushCallback(png_structp) {}

// Runs the libpng stages; false (logged with the failing stage) when one fails.
bool Encode(png_structp png, png_infop info, PNGSink* sink, png_bytep* rows, int32_t width, int32_t height) {
    // The pointer itself is volatile because it changes after setjmp; otherwise its value would be
    // indeterminate when an error jumps back here to log it.
    const char* volatile stage = "[write_png_file] Error during init_io\n";
    if (setjmp(png_jmpbuf(png)) != 0) {
        LOG("%s", stage);
        return false;
    }
    png_set_write_fn(png, sink, PNG_WriteCallback, PNG_FlushCallback);

    stage = "[write_png_file] Error during writing header\n";
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    stage = "[write_png_file] Error during writing bytes";
    png_write_image(png, rows);

    stage = "[write_png_file] Error during end of write";
    png_write_end(png, nullptr);
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* PNG_EncodeRGBA(const void* pixels, int32_t width, int32_t height, int64_t* size) {
    using namespace KW_LOCAL;
    if (size != nullptr) *size = 0;
    // Sizes libpng does not take are refused by libpng itself (logged as a header error).
    if (pixels == nullptr || width < 1 || height < 1) return nullptr;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        LOG("[write_png_file] png_create_write_struct failed\n");
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        LOG("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return nullptr;
    }
    // Row pointers only for heights libpng takes; a taller image fails at its header.
    png_bytep* rows = nullptr;
    if (height <= kLibpngMaxHeight) {
        rows = static_cast<png_bytep*>(MEM_ALLOC(sizeof(png_bytep) * static_cast<size_t>(height)));
        // Rows are tightly packed at 4 bytes a pixel, so width 3 puts row 2 at byte 24. The size_t
        // arithmetic keeps large images from overflowing 32 bits.
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        for (int32_t i = 0; i < height; ++i) {
            rows[i] = const_cast<png_bytep>(static_cast<const png_byte*>(pixels) + static_cast<size_t>(i) * rowBytes);
        }
    }
    PNGSink sink{nullptr, 0, 0};
    const bool ok = Encode(png, info, &sink, rows, width, height);
    // Encode returns normally even after a libpng error, so the rows and both structs are freed
    // here in either case.
    if (rows != nullptr) MEM_FREE(rows);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        // A failure midway can leave a partly filled block, which must not reach the caller.
        if (sink.data != nullptr) MEM_FREE(sink.data);
        return nullptr;
    }
    if (size != nullptr) *size = static_cast<int64_t>(sink.size);
    return sink.data;
}

bool write_png_file(const char* name, const void* pixels, int32_t width, int32_t height) {
    if (name == nullptr || name[0] == '\0') return false;
    char path[2048];
    // The built path only tests whether the name is accepted; the write below takes the original
    // name.
    LoadSave_SavePath(path, sizeof(path), name);
    if (path[0] == '\0') return false;
    int64_t size = 0;
    uint8_t* data = PNG_EncodeRGBA(pixels, width, height, &size);
    if (data == nullptr) return false;
    const bool written = LoadSave_WriteFile(name, data, size);
    MEM_FREE(data);
    return written;
}
