// libFuzzer target: any bytes through the PNG, JPEG and GIF decoders and the PNG header reader.
// A decoder answers an image of the size it reports, whose every pixel can be read, or nothing;
// it never reads past the data and never takes more memory than the largest image allows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/MemoryManager.h"
#include "game/fuzz/FuzzSupport.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

using Decoder = uint8_t* (*)(const void*, int64_t, int32_t*, int32_t*);

// Reads every byte of the answer, so that a block shorter than its size is caught.
void Decode(Decoder decode, const std::vector<uint8_t>& data) {
    int32_t width = 0, height = 0;
    uint8_t* pixels = decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
    if (!pixels) {
        if (width != -1 || height != -1) __builtin_trap();
        return;
    }
    if (!ImageDecode_SizeAllowed(width, height)) __builtin_trap();
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    uint8_t sum = 0;
    for (size_t i = 0; i < bytes; i += 61) sum = static_cast<uint8_t>(sum + pixels[i]);
    sum = static_cast<uint8_t>(sum + pixels[bytes - 1]);
    asm volatile("" : : "r"(sum));
    MEM_FREE(pixels);
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    static const bool ready = (Fuzz_Setup(), true);
    (void)ready;
    // A copy of exactly the input, so that a read past it is a read past a heap block.
    const std::vector<uint8_t> copy(data, data + size);
    ImageDecode_Recognise(copy.data(), static_cast<int64_t>(copy.size()));
    Decode(PNG_Decode, copy);
    Decode(JPEG_Decode, copy);
    Decode(GIF_Decode, copy);
    int32_t width = 0, height = 0;
    if (PNG_GetSize(copy.data(), static_cast<int64_t>(copy.size()), &width, &height) &&
        !ImageDecode_SizeAllowed(width, height))
        __builtin_trap();
    return 0;
}
