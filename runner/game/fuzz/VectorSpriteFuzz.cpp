// libFuzzer target: any bytes read as a vector sprite, as sprite_add adds a ".zus" file or as the
// data-file loader reads a record that is or is not precise, with an origin of the input's. A
// sprite beyond the texture and mask limits is refused before anything is made for it; one that
// is taken has masks of its own size within the limits, a box and culling radius that every
// integer conversion holds, and answers its box and pixel tests.
//
// Input: a flag byte (bit 0: from the data file, bit 1: precise there), the x and y origin
// (32-bit little-endian each), then the vector data. With KW_FUZZ_SEEDS_OUT set, the target
// writes its seeds there instead: squares with and without masks in each header form.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/fuzz/FuzzSupport.h"
#include "graphics/GRTexture.h"
#include "sprites/Sprite.h"
#include "sprites/tests/vector/VectorFile.h"
#include "sprites/vector/VectorData.h"

namespace {
namespace KW_LOCAL {

constexpr size_t kHead = 9;

std::vector<uint8_t> Input(uint8_t flags, int32_t xorigin, int32_t yorigin, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(kHead);
    out[0] = flags;
    std::memcpy(&out[1], &xorigin, 4);
    std::memcpy(&out[5], &yorigin, 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void WriteSeeds(const std::string& folder) {
    vector_test::VectorFile squares;
    squares.squares = {{0, 0, 10, 10, 255, 0, 0}, {2, 2, 6, 6, 0, 255, 0, 128, true, {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}}}};
    squares.frames = {{{0, 1}, {1, 2, 3}}, {{1, 1}}};
    vector_test::VectorFile masked = squares;
    masked.maskWidth = 10, masked.maskHeight = 10;
    masked.masks = {{0x89, 0x09, 0xC7}, {0x63}};
    vector_test::VectorFile four = squares;
    four.version = 4;
    Fuzz_WriteSeed(folder, "squares.bin", Input(0, 0, 0, squares.Bytes()));
    Fuzz_WriteSeed(folder, "squares_masked.bin", Input(0, 5, 5, masked.Bytes()));
    Fuzz_WriteSeed(folder, "squares_masked_data_file_precise.bin", Input(3, -3, 4, masked.Bytes()));
    Fuzz_WriteSeed(folder, "squares_version4_data_file.bin", Input(1, 0, 0, four.Bytes()));
}

// A sprite that was taken keeps within the limits it was weighed against.
void CheckTaken(const CSprite& sprite) {
    const size_t masks = static_cast<size_t>(sprite.GetMaskCount());
    if (masks > 0) {
        if (sprite.m_Width > kMaxRecordSize || sprite.m_Height > kMaxRecordSize) __builtin_trap();
        const size_t size = static_cast<size_t>(sprite.m_Width) * static_cast<size_t>(sprite.m_Height);
        if (static_cast<int64_t>(masks * size) > VECTOR_MASK_BYTES_LIMIT) __builtin_trap();
        for (size_t m = 0; m < masks; ++m)
            if (sprite.MaskForFrame(static_cast<int32_t>(m))->size() != size) __builtin_trap();
    }
    if (sprite.m_CullRadius < 0) __builtin_trap();
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_Setup();
    Fuzz_WriteSeedsWhenAsked(KW_LOCAL::WriteSeeds);
    VectorSprite_InstallHooks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    if (size < kHead) return 0;
    int32_t xorigin, yorigin;
    std::memcpy(&xorigin, data + 1, 4);
    std::memcpy(&yorigin, data + 5, 4);
    // A copy of exactly the data, so that a read past it is a read past a heap block.
    const std::vector<uint8_t> bytes(data + kHead, data + size);
    CSprite sprite;
    if (data[0] & 1) {
        // As the SPRT record leaves it before its vector data is read.
        sprite.m_Kind = SPRITE_KIND_VECTOR;
        sprite.m_VectorFromDataFile = true;
        sprite.m_Precise = (data[0] & 2) != 0;
        sprite.m_XOrigin = xorigin, sprite.m_YOrigin = yorigin;
        // A record's box may be anything: the extremes, and the origins'.
        sprite.m_BBoxLeft = INT32_MIN, sprite.m_BBoxRight = INT32_MAX;
        sprite.m_BBoxTop = yorigin, sprite.m_BBoxBottom = xorigin;
    }
    if (!VectorSprite_LoadFromData(&sprite, bytes.data(), bytes.size(), xorigin, yorigin)) return 0;
    sprite.m_Kind = SPRITE_KIND_VECTOR;
    CheckTaken(sprite);
    const SpriteRect box{sprite.m_BBoxLeft, sprite.m_BBoxTop, sprite.m_BBoxRight, sprite.m_BBoxBottom};
    volatile bool hit = sprite.CollidePoint(0, box, 0, 0, 1, 1, 0, 3, 4);
    hit = sprite.CollideRectangle(1, box, 2, 2, 2, 0.5f, 30, SpriteRect{0, 0, 9, 9});
    hit = sprite.CollideLine(-1, box, 0, 0, 1, 1, 90, -5, -5, 20, 20);
    (void)hit;
    // The box again from the bounds: full, manual, automatic.
    sprite.SetBoundingBoxMode(1);
    sprite.SetBoundingBoxMode(2);
    sprite.SetBoundingBoxMode(0);
    CheckTaken(sprite);
    return 0;
}
