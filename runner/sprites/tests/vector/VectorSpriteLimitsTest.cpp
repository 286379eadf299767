// Vector sprites whose own numbers ask for more than the runner gives: a size beyond the largest
// texture or masks beyond the mask-byte limit are refused before anything is allocated for
// them, from sprite_add and from the data file alike; masks are unpacked where they stay;
// bounds and origins far apart give a box, bounding box and culling radius without overflow;
// and colour transforms of any 32-bit terms give their clamped colour.
// Memory is measured in heap bytes (HeapWatch), never in time.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "SpriteFile.h"
#include "core/tests/support/HeapWatch.h"
#include "graphics/GRTexture.h"
#include "graphics/tests/support/GraphicsFixture.h"
#include "sprites/tests/vector/VectorFixture.h"

namespace {
namespace KW_LOCAL {
using namespace vector_test;

class VectorSpriteLimits : public VectorSpriteTest {};

constexpr int64_t kMiB = 1024 * 1024;

// Runs that make `solid` solid bytes, then clear ones up to `size` bytes.
std::vector<uint8_t> Runs(int64_t solid, int64_t size) {
    std::vector<uint8_t> runs;
    for (int64_t left = solid; left > 0; left -= 128)
        runs.push_back(static_cast<uint8_t>(0x80 | (std::min<int64_t>(left, 128) - 1)));
    for (int64_t left = size - solid; left > 0; left -= 128)
        runs.push_back(static_cast<uint8_t>(std::min<int64_t>(left, 128) - 1));
    return runs;
}

// A file with one frame of one square and `count` masks of width × height (a few runs each).
VectorFile Masked(int32_t count, int32_t width, int32_t height) {
    VectorFile f;
    f.squares = {{0, 0, 10, 10, 255, 0, 0}};
    f.frames = {{{0, 1}}};
    f.maskWidth = width, f.maskHeight = height;
    f.masks.assign(static_cast<size_t>(count), Runs(256, 512));
    return f;
}

VectorFile Unmasked(float right, float bottom) {
    VectorFile f;
    f.squares = {{0, 0, 10, 10, 255, 0, 0}};
    f.frames = {{{0, 1}}};
    f.right = right, f.bottom = bottom;
    return f;
}

TEST_F(VectorSpriteLimits, SizesAndMasksBeyondTheLimitsAreRefusedBeforeAnythingIsAllocated) {
    const int32_t largest = GR_D3D_MaxTextureSize();
    ASSERT_GE(largest, 1024);
    // Mask bytes beyond the limit within the largest texture: enough masks of 1024 rows.
    const int32_t pastLimit = static_cast<int32_t>(VECTOR_MASK_BYTES_LIMIT / (int64_t{largest} * 1024)) + 1;
    struct Case {
        const char* what;
        VectorFile file;
        const char* message;
    };
    const Case refused[] = {
        {"a mask one pixel wider than the largest texture", Masked(1, largest + 1, 1), "exceeds the maximum texture size"},
        {"a mask one pixel taller", Masked(1, 1, largest + 1), "exceeds the maximum texture size"},
        {"a mask of 50,000 x 50,000", Masked(1, 50000, 50000), "exceeds the maximum texture size"},
        {"masks beyond the byte limit", Masked(pastLimit, largest, 1024), "collision masks"},
        {"no masks and bounds wider than the largest texture", Unmasked(static_cast<float>(largest) + 1, 10),
         "exceeds the maximum texture size"},
        {"no masks and bounds of 10^30 twentieths", Unmasked(5e28f, 5e28f), "exceeds the maximum texture size"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        CapturedLog log;
        double index = 0;
        const int64_t peak = kwtest::HeapPeakOf([&] { index = Add(c.file); });
        ASSERT_EQ(index, -1);
        ASSERT_LT(peak, kMiB);
        EXPECT_NE(log.Text().find(c.message), std::string::npos) << log.Text();
        EXPECT_EQ(Call("sprite_exists", {0}).Real(), 0);
    }
    // At the largest texture the sprites load.
    EXPECT_GE(Add(Masked(1, largest, 1)), 0);
    EXPECT_GE(Add(Masked(2, largest, 64)), 0);
    EXPECT_GE(Add(Unmasked(static_cast<float>(largest), 10)), 0);
}

TEST_F(VectorSpriteLimits, MasksAreUnpackedWhereTheyStay) {
    // Three masks of 1,000 x 1,000: mask m has (m + 1) * 1,000 solid bytes first.
    VectorFile f = Masked(3, 1000, 1000);
    for (int m = 0; m < 3; ++m) f.masks[static_cast<size_t>(m)] = Runs((m + 1) * 1000, 1000 * 1000);
    Write(f.Bytes(), "masks.zus");
    double index = -1;
    const int64_t peak = kwtest::HeapPeakOf([&] { index = Call("sprite_add", {"masks.zus", 1, 0, 0, 0, 0}).Real(); });
    ASSERT_GE(index, 0);
    // The three masks and the file's own bytes, and no fourth mask-sized block.
    EXPECT_LT(peak, 3 * 1000 * 1000 + 512 * 1024);
    const CSprite* sprite = Sprite_Get(static_cast<int64_t>(index));
    ASSERT_EQ(sprite->GetMaskCount(), 3);
    for (int m = 0; m < 3; ++m) {
        const SpriteMask& mask = *sprite->MaskForFrame(m);
        ASSERT_EQ(mask.size(), 1000u * 1000u);
        EXPECT_EQ(mask[static_cast<size_t>((m + 1) * 1000 - 1)], 1) << m;
        EXPECT_EQ(mask[static_cast<size_t>((m + 1) * 1000)], 0) << m;
    }
}

TEST_F(VectorSpriteLimits, AVectorSpriteOfTheDataFileBeyondTheLimitsIsRefusedByTheLoader) {
    kwdata::DataFileWriter w;
    kwdata::Sprite s;
    s.name = "spr_vast";
    s.precise = true;
    s.specialKind = SPRITE_KIND_VECTOR;
    s.specialData = Masked(1, 9000, 9000).Bytes();
    w.AddSprite(s);
    BuiltFile file = BuildFile(w);
    CapturedLog log;
    bool loaded = true;
    const int64_t peak = kwtest::HeapPeakOf([&] { loaded = Sprite_Load(file.View(), file.Chunk("SPRT")); });
    EXPECT_FALSE(loaded);
    EXPECT_LT(peak, kMiB);
    EXPECT_NE(log.Text().find("Vector sprite refused"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Sprite chunk damaged: sprite 0 (spr_vast)"), std::string::npos) << log.Text();
}

TEST_F(VectorSpriteLimits, BoundsAndOriginsFarApartStayWithinIntegers) {
    // Bounds of ±10^30 twentieths are kept at the largest float below 2^31.
    VectorFile f = Masked(1, 4, 4);
    f.right = 5e28f;
    const int32_t index = Add(f, "far.zus", -2000, 0);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Call("sprite_get_bbox_right", {index}).Real(), 2147483520.0);
    // A box 2^31 wide from the origin: the culling radius is the largest whole number.
    EXPECT_EQ(Sprite_Get(index)->m_CullRadius, INT32_MAX);
    Call("sprite_set_bbox_mode", {index, 1});  // the box from the bounds again
    EXPECT_EQ(Call("sprite_get_bbox_right", {index}).Real(), 2147483520.0);

    // A data-file sprite that is not precise keeps its record's box: an edge at -2^31 and an
    // origin of 2^31 - 1.
    kwdata::DataFileWriter w;
    kwdata::Sprite s;
    s.name = "spr_far";
    s.precise = false;
    s.bboxLeft = INT32_MIN, s.bboxRight = 10, s.bboxTop = 0, s.bboxBottom = 10;
    s.originX = INT32_MAX;
    s.specialKind = SPRITE_KIND_VECTOR;
    s.specialData = Unmasked(10, 10).Bytes();
    w.AddSprite(s);
    BuiltFile file = BuildFile(w);
    Sprite_DeleteAll();
    ASSERT_TRUE(Sprite_Load(file.View(), file.Chunk("SPRT")));
    EXPECT_EQ(Sprite_Get(0)->m_BBoxLeft, INT32_MIN);
    EXPECT_EQ(Sprite_Get(0)->m_CullRadius, INT32_MAX);
}

TEST_F(VectorSpriteLimits, ColourTransformsOfWholeWordsGiveTheirClampedColour) {
    // Red: 254 (full red drawn in white) × 2^24 / 256 = 16,646,144, plus the addition
    // -16,646,044: 100. The other channels keep 1 and 0.
    VectorFile f = Unmasked(20, 20);
    f.frames = {{{0, 1}}};
    f.frames[0][0].multiply[0] = 1 << 24;
    f.frames[0][0].add[0] = -16646044;
    const int32_t index = Add(f);
    ASSERT_GE(index, 0);
    Call("draw_sprite", {index, 0, 20, 20});
    const uint32_t pixel = Pixel(25, 25);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 100, 2) << std::hex << pixel;
    EXPECT_EQ(pixel & 0xFFFF, 0u) << std::hex << pixel;
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
