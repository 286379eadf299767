// Sprites made at run time through the resource family: strips of a Pillow image, files in
// neither area, URLs through a test seam, special files without their loaders, copies of
// data-file sprites, merges, saves, prefetches, the screen and surfaces.
#include <sstream>

#include "ResourceImageFixture.h"
#include "core/tests/support/HeapWatch.h"
#include "graphics/Primitives2D.h"
#include "graphics/GRTexture.h"
#include "graphics/Texture.h"
#include "sprites/SpriteAdd.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

using Lines = std::vector<std::string>;

// Tests reach the sprites mostly through script built-ins with Call and Add, then look inside the
// result with Sprite_Get and FramePixel. Both hook structs and the sprite table are global, so
// every test must leave them as it found them, which TearDown sees to.
class SpriteImages : public ResourceImageTest {
protected:
    void TearDown() override {
        g_SpriteHttpHooks = SpriteHttpHooks{};
        // The sprites go while the special hooks are still installed, because deleting a skeletal
        // sprite calls deleteSkeleton. Clearing those hooks first would take that call away from a
        // test that leaves a skeletal sprite behind.
        Sprite_DeleteAll();
        g_SpriteSpecialHooks = SpriteSpecialHooks{};
        ResourceImageTest::TearDown();
    }
    // A data-file sprite of one 16 × 16 frame whose page holds only its middle 8 × 8 (the
    // margins cropped away), with a mask; its index.
    int32_t LoadDataFileSprite() {
        std::vector<uint8_t> rgba;
        // Each pixel tells its own place: red is 30 times x and green 30 times y, at most 7 * 30 =
        // 210, so a byte holds it. Page pixel (7, 1) is (210, 30, 50).
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) rgba.insert(rgba.end(), {uint8_t(x * 30), uint8_t(y * 30), 50, 255});
        std::vector<uint8_t> png;
        EXPECT_TRUE(kwdata::EncodePngRGBA(8, 8, rgba, png));
        kwdata::DataFileWriter w;
        w.AddTexturePage(kwdata::TexturePage{0, png});
        // The 8 × 8 block at (0, 0) of page 0 belongs at (4, 4) of a 16 × 16 frame, which leaves a
        // margin of four pixels on each side.
        w.AddPageEntry({0, 0, 8, 8, 4, 4, 8, 8, 16, 16, 0});
        kwdata::Sprite sprite;
        sprite.name = "spr_file";
        sprite.width = sprite.height = 16;
        sprite.frames = {0};
        // The mask covers the whole frame, 16 * 16 = 256 entries, not just the 8 × 8 kept on the
        // page.
        sprite.masks = {std::vector<uint8_t>(256, 1)};
        w.AddSprite(sprite);
        m_File = BuildFile(w);
        LoadPages(m_File);
        EXPECT_TRUE(Sprite_Load(m_File.View(), m_File.Chunk("SPRT")));
        Sprite_InitTextures();
        // The index is 0 only while the sprite table is empty, so a test calls this before it adds
        // any sprite.
        return 0;
    }
    // Reads a sprite's own frame image as 0xAARRGGBB, row by row from the top. The sprite must
    // exist and hold its own images: at() throws for a frame it lacks, while x and y are not
    // checked against the image's size.
    static uint32_t FramePixel(double sprite, int32_t frame, int32_t x, int32_t y) {
        const CBitmap32* bitmap = Sprite_Get(static_cast<int64_t>(sprite))->m_Bitmaps.at(static_cast<size_t>(frame));
        return bitmap->GetPixels()[y * bitmap->GetWidth() + x];
    }
    // Pixel (x, y) of strip96x32.png.
    static uint32_t Strip(int32_t x, int32_t y) {
        // Within the strip, x ends at 95 and y at 31, so the products reach 190 and 248 and the
        // remainders change nothing. Pixel (94, 30) has red 188, green 240 and blue 67, which is
        // 0xFFBCF043.
        const uint32_t r = (2 * x) % 256, g = (8 * y) % 256, b = 255 - (2 * x) % 256;
        return 0xFF000000u | r << 16 | g << 8 | b;
    }
    static DynValue R(double value) { return DynValue_Real(value); }
    // sprite_add's six-argument form.
    static double Add(const char* name, double count, double remove = 0, double x = 0, double y = 0) {
        return Call("sprite_add", {Text(name), R(count), R(remove), R(0), R(x), R(y)});
    }
    // Gives a map entry as text whatever its type, so one comparison serves strings and numbers; a
    // number loses its fraction, 200.0 giving "200". A missing map or key gives a marker text,
    // which shows up in the failed comparison instead of a crash.
    static std::string MapValue(int32_t map, const char* key) {
        CDS_HashMap* m = DSMap_Get(map);
        if (m == nullptr) return "<no map>";
        DynValue k = Text(key);
        const MapEntry* e = m->Find(&k);
        // The key was needed for the lookup alone; the entry found belongs to the map and stays
        // readable after this.
        DynValue_Free(&k);
        if (e == nullptr) return "<missing>";
        const char* text = DynValue_GetText(&e->value);
        return text != nullptr ? std::string(text) : std::to_string(static_cast<int64_t>(DynValue_ToReal(&e->value)));
    }

    // A member, not a local of LoadDataFileSprite, so the file's bytes, which the loaders get as a
    // view, last as long as the test.
    BuiltFile m_File;
};

TEST_F(SpriteImages, AStripIsCutIntoItsImageCountOfFrames) {
    PutImage("strip96x32.png", "art/strip.png");
    struct Case {
        double count;
        int32_t frames, width;
    };
    // The frame width is the strip's 96 pixels divided by the count in whole numbers: 96 / 3 = 32,
    // and 96 / 5 = 19, which uses 95 columns. A count of 0 is taken as one frame of the full
    // width.
    for (const Case& c : {Case{3, 3, 32}, Case{0, 1, 96}, Case{5, 5, 19}}) {
        const double index = Add("art/strip.png", c.count, 0, 2, 3);
        ASSERT_GE(index, 0) << c.count;
        EXPECT_EQ(Call("sprite_get_number", {index}), c.frames);
        EXPECT_EQ(Call("sprite_get_width", {index}), c.width);
        EXPECT_EQ(Call("sprite_get_height", {index}), 32);
        EXPECT_EQ(Call("sprite_get_xoffset", {index}), 2);
        EXPECT_EQ(Call("sprite_get_transparent", {index}), 0);
        // Each frame holds its part of the strip; with five the last column is dropped.
        for (int32_t f = 0; f < c.frames; ++f)
            for (auto [x, y] : {std::pair{0, 0}, {c.width - 1, 31}, {c.width / 2, 17}})
                EXPECT_EQ(FramePixel(index, f, x, y), Strip(f * c.width + x, y)) << c.count << " frame " << f;
        const CSprite* sprite = Sprite_Get(static_cast<int64_t>(index));
        // The name is built from the slot's index, so the test works it out from whatever index
        // the addition returned.
        EXPECT_STREQ(sprite->m_pName, ("__newsprite" + std::to_string(int(index))).c_str());
        EXPECT_EQ(sprite->m_Index, index);
        EXPECT_TRUE(Texture_IsValid(sprite->m_Textures.back()));
        EXPECT_EQ(sprite->m_OwnedPageEntryCount, c.frames);
    }
    // A removed background clears the colour of the bottom-left pixel; the image's own alpha
    // is not kept then.
    const double removed = Add("art/strip.png", 3, 1);
    EXPECT_EQ(Call("sprite_get_transparent", {removed}), 1);
    // The bottom-left pixel is (0, 248, 255), and its neighbour at x 1 is (2, 248, 253). The
    // neighbour stays opaque, so a colour this close is not cleared along with it.
    EXPECT_EQ(FramePixel(removed, 0, 0, 31) >> 24, 0u);
    EXPECT_EQ(FramePixel(removed, 0, 1, 31) >> 24, 0xFFu);
    // The six-argument form is not precise; asking for it builds a mask per frame.
    EXPECT_EQ(Call("sprite_get_precise", {removed}), 0);
    EXPECT_EQ(Sprite_Get(static_cast<int64_t>(removed))->GetMaskCount(), 0);
    Call("sprite_set_precise", {removed, 1});
    EXPECT_EQ(Call("sprite_get_precise", {removed}), 1);
    EXPECT_EQ(Sprite_Get(static_cast<int64_t>(removed))->GetMaskCount(), 3);
    // Precision is switched off first, so the 1 read afterwards can only come from
    // sprite_collision_mask. The right edge read back, 9, is that call's sixth argument.
    Call("sprite_set_precise", {removed, 0});
    Call("sprite_collision_mask", {removed, 0, 2, 1, 2, 9, 10, 1, 0});
    EXPECT_EQ(Call("sprite_get_precise", {removed}), 1);
    EXPECT_EQ(Call("sprite_get_bbox_right", {removed}), 9);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(SpriteImages, FailedAdditionsTakeTheirSlotBack) {
    PutImage("strip96x32.png", "strip.png");
    // FF D8 FF is how a JPEG file opens, so the content looks like an image at its start and fails
    // only further in.
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 'n', 'o', 't', ' ', 'J', 'P', 'E', 'G'};
    ASSERT_TRUE(LoadSave_WriteFile("junk.jpg", junk, sizeof junk));
    const double first = Add("strip.png", 3);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(Add("nowhere.png", 1), -1);
    EXPECT_EQ(Add("junk.jpg", 1), -1);
    EXPECT_EQ(Add("strip.png", 97), -1);  // frames less than a pixel wide
    // Three additions have failed by now, one for a missing file, one for undecodable data and one
    // for the frame count, and none of them left a sprite behind.
    EXPECT_EQ(Sprite_Count(), 1);
    EXPECT_EQ(Add("strip.png", 2), 1);  // the next addition reuses the index

    // A replacement that cannot load leaves the sprite as it was.
    auto Replace = [](double sprite, const char* name, double count) {
        return Call("sprite_replace", {R(sprite), Text(name), R(count), R(0), R(0), R(0), R(0)});
    };
    // The two failures come at different stages: here the file is readable but 96 / 97 gives
    // frames of width 0, and in the next call there is no file at all. The three frames from the
    // first addition must survive both.
    EXPECT_EQ(Replace(first, "strip.png", 97), 0);
    EXPECT_EQ(Replace(first, "nowhere.png", 1), 0);
    EXPECT_EQ(Call("sprite_get_number", {first}), 3);
    EXPECT_EQ(Replace(first, "strip.png", 4), 1);
    EXPECT_EQ(Call("sprite_get_number", {first}), 4);
    EXPECT_STREQ(Sprite_Get(0)->m_pName, "__newsprite0");
    // A failed load answers 0, but a sprite that does not exist answers -1, and so does a call
    // with the wrong number of arguments. Neither raises a script error, as the last check shows.
    EXPECT_EQ(Replace(first + 9, "strip.png", 4), -1);
    EXPECT_EQ(Call("sprite_replace", {R(first), Text("strip.png"), R(4), R(0), R(0), R(0)}), -1);  // six arguments
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(SpriteImages, AUrlAnswersAtOnceAndItsImageArrivesThroughTheSeam) {
    // Static, so that the hook's lambda reaches it without a capture. It outlives one run of the
    // test body, hence the clear before use.
    static std::vector<std::pair<std::string, SpriteHttpContext>> s_Gets;
    s_Gets.clear();
    const char* url = "https://example.test/sheet.png";
    EXPECT_TRUE(RaisesFatal([&] { Add(url, 2); }));
    EXPECT_EQ(TakeErrors(), Lines{"SpriteHttpHooks::get is not installed"});
    // Empties the table after the fatal error, so the next addition gets index 0 whatever the
    // failed one left there.
    Sprite_DeleteAll();

    g_SpriteHttpHooks.get = [](const char* u, const SpriteHttpContext& context) {
        s_Gets.emplace_back(u, context);
        return true;
    };
    const double index = Add(url, 2, 1, 4, 5);
    ASSERT_EQ(index, 0);
    // The sprite exists from the moment of the call, but it has no frames until the image arrives.
    EXPECT_EQ(Call("sprite_get_number", {index}), 0);
    ASSERT_EQ(s_Gets.size(), 1u);
    const SpriteHttpContext context = s_Gets[0].second;
    EXPECT_EQ(s_Gets[0].first, url);
    EXPECT_EQ(context.index, 0);
    EXPECT_EQ(context.imageCount, 2);
    EXPECT_EQ(context.xorigin, 4);
    EXPECT_EQ(context.yorigin, 5);
    // The background removal asked for in the call travels as a flag, and it is the only one set.
    EXPECT_EQ(context.flags, SPRITE_HTTP_TRANSPARENT);

    const std::vector<uint8_t> png = ImageBytes("strip96x32.png");
    int32_t map = -1;
    // The test plays the download's part and hands back the context the hook recorded. Frame count
    // and origin come from that context: 96 / 2 gives the width 48, and the y origin is 5. The map
    // comes back through the last argument, and the test destroys it.
    EXPECT_EQ(Sprite_OnHttpImage(url, context, 200, png.data(), png.size(), &map), 60);
    EXPECT_EQ(MapValue(map, "filename"), url);
    EXPECT_EQ(MapValue(map, "id"), "0");
    EXPECT_EQ(MapValue(map, "http_status"), "200");
    EXPECT_EQ(MapValue(map, "status"), "0");
    DSMap_Destroy(map);
    EXPECT_EQ(Call("sprite_get_number", {index}), 2);
    EXPECT_EQ(Call("sprite_get_width", {index}), 48);
    EXPECT_EQ(Call("sprite_get_yoffset", {index}), 5);
    EXPECT_STREQ(Sprite_Get(0)->m_pName, "__newsprite0");

    // Nothing arrived, or nothing that decodes: the sprite stays as it is.
    EXPECT_EQ(Sprite_OnHttpImage(url, context, 404, nullptr, 0, &map), 60);
    // The status entry tells failure from success, -1 here against 0 above, while the return value
    // is 60 in both cases.
    EXPECT_EQ(MapValue(map, "status"), "-1");
    DSMap_Destroy(map);
    // These bytes open like a PNG signature and then break off, so there is data to decode but no
    // image in it.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 0};
    Sprite_OnHttpImage(url, context, 200, junk, sizeof junk, &map);
    DSMap_Destroy(map);
    EXPECT_NE(m_Log->Text().find("Failed to decode data in Sprite_Add https://example.test/sheet.png\n"),
              std::string::npos);
    EXPECT_EQ(Call("sprite_get_number", {index}), 2);
    // A replacement from a URL answers 0 at once.
    EXPECT_EQ(Call("sprite_replace", {R(index), Text(url), R(1), R(0), R(0), R(0), R(0)}), 0);
    // One request came from the addition and one from the replacement. The very first Add ran
    // before the hook was installed, and delivering an image asks for nothing new.
    EXPECT_EQ(s_Gets.size(), 2u);
}

TEST_F(SpriteImages, SpecialFilesGoToTheirLoaders) {
    // A real image under a skeleton file's extension: the skeleton loader gets it first, and when
    // that loader declines it can still be read as a picture. The capitals in both names show that
    // the case of an extension does not matter.
    PutImage("strip96x32.png", "pic.JSON");
    const uint8_t shape[] = {1, 2, 3, 4};
    ASSERT_TRUE(LoadSave_WriteFile("shape.Zus", shape, sizeof shape));
    EXPECT_TRUE(RaisesFatal([] { Add("shape.Zus", 1); }));
    EXPECT_TRUE(RaisesFatal([] { Add("pic.JSON", 1); }));
    EXPECT_EQ(TakeErrors(), (Lines{"SpriteSpecialHooks::loadVectorFile is not installed",
                                   "SpriteSpecialHooks::loadSkeletonFile is not installed"}));
    Sprite_DeleteAll();

    // Only the address of s_Skeleton is used, as a pointer that is not null. Both are static so
    // that the hooks need no captures.
    static int s_Skeleton = 0, s_Deleted = 0;
    // The loader marks the sprite as a vector sprite itself and stores the origin it is given, so
    // the 6 read back below shows that the origin passes through the hook.
    g_SpriteSpecialHooks.loadVectorFile = [](CSprite* sprite, const char*, int32_t x, int32_t y) {
        sprite->m_Kind = SPRITE_KIND_VECTOR;
        sprite->m_XOrigin = x;
        return true;
    };
    g_SpriteSpecialHooks.loadSkeletonFile = [](CSprite*, const char*) -> void* { return nullptr; };
    g_SpriteSpecialHooks.deleteSkeleton = [](void*) { ++s_Deleted; };
    const double vector = Add("shape.Zus", 1, 0, 6);
    EXPECT_EQ(Sprite_Get(static_cast<int64_t>(vector))->m_Kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(Call("sprite_get_xoffset", {vector}), 6);
    // Switching precision off works without masks, but switching it on needs them. The second call
    // is refused with the message below, and the setting still reads 0.
    Call("sprite_set_precise", {vector, 0});
    Call("sprite_set_precise", {vector, 1});
    EXPECT_EQ(Call("sprite_get_precise", {vector}), 0);
    EXPECT_EQ(TakeErrors(), Lines{"sprite_set_precise: can't set precise collision on vector sprite with no collision "
                                  "masks generated"});
    // Not skeleton data: read as an image.
    const double image = Add("pic.JSON", 3);
    EXPECT_EQ(Call("sprite_get_number", {image}), 3);
    // A result that is not null makes the same file a skeletal sprite. The count of 3 then has no
    // effect, and the sprite reports SPRITE_SKELETON_FRAMES instead.
    g_SpriteSpecialHooks.loadSkeletonFile = [](CSprite*, const char*) -> void* { return &s_Skeleton; };
    const double skeleton = Add("pic.JSON", 3);
    EXPECT_EQ(Sprite_Get(static_cast<int64_t>(skeleton))->m_Kind, SPRITE_KIND_SKELETAL);
    EXPECT_EQ(Call("sprite_get_number", {skeleton}), SPRITE_SKELETON_FRAMES);
    // Those kinds are refused by the built-ins that need frame images.
    Call("sprite_duplicate", {vector});
    Call("sprite_duplicate", {skeleton});
    Call("sprite_merge", {image, skeleton});
    Call("sprite_save", {R(vector), R(0), Text("v.png")});
    EXPECT_EQ(TakeErrors(), (Lines{"sprite_duplicate: not supported for vector sprites",
                                   "sprite_duplicate: not supported for skeleton based sprites",
                                   "sprite_merge: not supported for skeleton based sprites - source sprite is a "
                                   "skeleton sprite",
                                   "sprite_save: not supported for vector sprites"}));
    Sprite_DeleteAll();
    // One of the sprites deleted is skeletal. The vector sprite, and the image whose skeleton
    // loader answered null, never reach deleteSkeleton.
    EXPECT_EQ(s_Deleted, 1);
}

TEST_F(SpriteImages, ADuplicateOfADataFileSpriteHoldsFullSizeFramesWithoutMasks) {
    const double file = LoadDataFileSprite();
    // At this point the sprite draws from its texture page and has no frame images of its own,
    // which is the state the duplicate has to get out of.
    ASSERT_TRUE(Sprite_Get(0)->DrawsFromDataFile());
    EXPECT_EQ(Sprite_Get(0)->GetMaskCount(), 1);
    const double copy = Call("sprite_duplicate", {file});
    ASSERT_EQ(copy, 1);
    const CSprite* sprite = Sprite_Get(1);
    EXPECT_FALSE(sprite->DrawsFromDataFile());
    ASSERT_EQ(sprite->m_Bitmaps.size(), 1u);
    EXPECT_EQ(sprite->m_Bitmaps[0]->GetWidth(), 16);
    EXPECT_EQ(sprite->m_Bitmaps[0]->GetHeight(), 16);
    EXPECT_EQ(sprite->GetMaskCount(), 0);
    EXPECT_STREQ(sprite->m_pName, "__newsprite1");
    EXPECT_TRUE(Texture_IsValid(sprite->m_Textures[0]));
    // The page's pixels at the crop offset, transparent margins around them.
    EXPECT_EQ(FramePixel(copy, 0, 0, 0), 0u);
    EXPECT_EQ(FramePixel(copy, 0, 15, 15), 0u);
    // Column 3 is the last of the left margin, and the page's pixels start at column 4. Frame
    // pixel (4, 4) is page pixel (0, 0), and (11, 5) is page pixel (7, 1), with red 210, green 30
    // and blue 50.
    EXPECT_EQ(FramePixel(copy, 0, 3, 8), 0u);
    EXPECT_EQ(FramePixel(copy, 0, 4, 4), 0xFF000032u);
    EXPECT_EQ(FramePixel(copy, 0, 11, 5), 0xFFD21E32u);
    EXPECT_TRUE(Sprite_Get(0)->DrawsFromDataFile());  // the original is untouched

    // Merging and saving need frame images.
    Call("sprite_merge", {file, copy});
    Call("sprite_merge", {copy, file});
    Call("sprite_add_from_screen", {file, 0, 0, 4, 4, 0, 0});
    EXPECT_EQ(TakeErrors(), (Lines{"sprite_merge() requires the destination sprite to have been duplicated",
                                   "sprite_merge() requires the source sprite to have been duplicated",
                                   "sprite_add_from_screen: the sprite's frames have no images - duplicate it first"}));
    EXPECT_EQ(Call("sprite_get_number", {file}), 1);
    EXPECT_EQ(Call("sprite_get_number", {copy}), 1);
    // Unlike the calls above, saving a sprite without images writes to the log and raises no
    // script error.
    Call("sprite_save", {R(file), R(0), Text("file.png")});
    EXPECT_NE(m_Log->Text().find("sprite_save() failed - no bitmap data available\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(SavePath("file.png")));
    Call("sprite_save", {R(copy), R(0), Text("copy.png")});
    const std::string pixels = PillowPixels(SavePath("copy.png"));
    EXPECT_EQ(pixels.substr(0, pixels.find('\n')), "RGBA 16 16");

    // A merge appends the source's frames at this sprite's size; the sprite may merge itself.
    PutImage("strip96x32.png", "strip.png");
    const double strip = Add("strip.png", 3);
    Call("sprite_merge", {copy, strip});
    // A sprite merged into itself must add only the frames it had when the call began: 1 + 3 = 4
    // after the strip, then 4 + 4 = 8.
    Call("sprite_merge", {copy, copy});
    EXPECT_EQ(Call("sprite_get_number", {copy}), 8);
    EXPECT_EQ(Sprite_Get(1)->m_Bitmaps[3]->GetWidth(), 16);
    // Frame 0 is the copy's own, so frame 3 is the strip's frame 2. Shrinking 32 pixels to 16
    // takes every second one, so (15, 15) comes from (30, 30) of that frame, column 94 of the
    // strip.
    EXPECT_EQ(FramePixel(copy, 3, 15, 15), Strip(2 * 32 + 30, 30));  // strip frame 2, nearest pixel
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(SpriteImages, SavedStripsHoldEveryFrameSideBySide) {
    PutImage("three16.png", "three.png");
    const double sprite = Add("three.png", 3);
    ASSERT_EQ(Call("sprite_get_width", {sprite}), 16);
    Call("sprite_save_strip", {R(sprite), Text("out/strip.png")});
    // The text starts with a line for the mode and size and then has one line per pixel, so
    // comparing whole texts compares every pixel.
    const std::string written = PillowPixels(SavePath("out/strip.png"));
    EXPECT_EQ(written.substr(0, written.find('\n')), "RGBA 48 16");
    EXPECT_EQ(written, PillowPixels(SavePath("three.png")));  // with the image's own alpha

    // A frame image of another size adds only what overlaps its place; the rest stays black.
    CSprite* odd = Sprite_Get(static_cast<int64_t>(sprite));
    // The sprite owns its frame images, so the old one is deleted here, and the new one is left
    // for the sprite to delete.
    delete odd->m_Bitmaps[1];
    odd->m_Bitmaps[1] = new CBitmap32(4, 40, 0x0000FF);  // script red, taller and narrower
    Call("sprite_save_strip", {R(sprite), Text("odd.png")});
    std::istringstream lines(PillowPixels(SavePath("odd.png")));
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header, "RGBA 48 16");
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 48u * 16u);
    // The pixel lines run row by row, so (x, y) is at y * 48 + x. Frame 1 starts at column 16, and
    // the red image covers columns 16 to 19; the rows past the frame's 16 are cut off.
    EXPECT_EQ(rows[15 * 48 + 16], "255 0 0 255");  // frame 1, column 0, last row
    EXPECT_EQ(rows[15 * 48 + 19], "255 0 0 255");
    EXPECT_EQ(rows[15 * 48 + 20], "0 0 0 255");  // past the image's four columns
    EXPECT_EQ(rows[0], "0 0 100 255");           // frame 0 as it was
    // Nothing is saved without a string name or for a missing sprite.
    Call("sprite_save_strip", {R(sprite), R(3)});
    Call("sprite_save_strip", {R(sprite + 4), Text("none.png")});
    EXPECT_FALSE(std::filesystem::exists(SavePath("none.png")));
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(SpriteImages, PrefetchingSkipsWhatIsNotASpriteAndStopsAtAVectorSprite) {
    PutImage("strip96x32.png", "strip.png");
    const double sprite = Add("strip.png", 2);
    DynValue array = DynValue_Undefined();
    const double entries[] = {0, 57, sprite};
    DynValue_NewRealArray(&array, 3, entries);
    // The array is made of numbers only, so its first entry is turned into a string afterwards.
    // The list then holds a wrong type, an index with no sprite and a real sprite, in that order.
    DynValue_SetString(&array.arr->rows[0].items[0], "text");
    EXPECT_EQ(Call("sprite_prefetch_multi", {array}), 0);
    EXPECT_NE(m_Log->Text().find("sprite_prefetch_multi: array entry 0 has wrong type\n"
                                 "sprite_prefetch_multi: Sprite id 57 not found\n"),
              std::string::npos);
    m_Log->Clear();
    EXPECT_EQ(Call("sprite_prefetch_multi", {sprite}), -1);
    EXPECT_EQ(m_Log->Text(), "sprite_prefetch_multi: parameter should be array of sprite indices\n");
    // Setting the kind directly is enough for the prefetch to refuse the sprite, and it needs no
    // vector file or loader. The kind goes back to bitmap before the last check, so the sprite is
    // also deleted as what it is.
    Sprite_Get(static_cast<int64_t>(sprite))->m_Kind = SPRITE_KIND_VECTOR;
    DynValue vectors = DynValue_Undefined();
    DynValue_NewRealArray(&vectors, 1, &entries[2]);
    EXPECT_EQ(Call("sprite_prefetch_multi", {vectors}), -1);
    EXPECT_EQ(Call("sprite_prefetch", {sprite}), -1);
    // A missing sprite is passed over with 0, while a vector sprite answers -1.
    EXPECT_EQ(Call("sprite_prefetch", {57}), 0);
    Sprite_Get(static_cast<int64_t>(sprite))->m_Kind = SPRITE_KIND_BITMAP;
    EXPECT_EQ(Call("sprite_prefetch", {sprite}), 0);
}

TEST_F(SpriteImages, TheScreenAndSurfacesBecomeFrames) {
    BeginFrame(0xFF0000FFu);  // blue
    GR_SetColour(0x0000FFu);  // script red
    GR_Draw_Rectangle(0, 0, 3, 3, false);
    // The rectangle drawn covers pixels 0 to 3 both ways. The capture starts at (2, 2), so its
    // pixel (0, 0) is still red, and its pixel (3, 2) is screen pixel (5, 4), outside the
    // rectangle and blue.
    const double made = Call("sprite_create_from_screen", {2, 2, 4, 3, 0, 0, 1, 1});
    EXPECT_EQ(Call("sprite_get_width", {made}), 4);
    EXPECT_EQ(Call("sprite_get_height", {made}), 3);
    EXPECT_EQ(FramePixel(made, 0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(FramePixel(made, 0, 3, 2), 0xFF0000FFu);
    // A sprite from the screen starts out precise, whereas one from sprite_add's six-argument form
    // reads 0.
    EXPECT_EQ(Call("sprite_get_precise", {made}), 1);
    // A rectangle the read-back refuses still makes a new, empty sprite.
    const double empty = Call("sprite_create_from_screen", {1000, 0, 4, 4, 0, 0, 0, 0});
    EXPECT_EQ(empty, made + 1);
    EXPECT_EQ(Call("sprite_get_number", {empty}), 0);
    // Frames added later take the sprite's size.
    Call("sprite_add_from_screen", {made, 0, 0, 8, 8, 0, 0});
    EXPECT_EQ(Call("sprite_get_number", {made}), 2);
    EXPECT_EQ(Sprite_Get(static_cast<int64_t>(made))->m_Bitmaps[1]->GetWidth(), 4);
    // A sprite without frames has no size to keep to, so its first frame sets it, here 2 × 5.
    Call("sprite_add_from_screen", {empty, 0, 0, 2, 5, 0, 0});
    EXPECT_EQ(Call("sprite_get_height", {empty}), 5);

    const int32_t surface = Surface_Create(2, 2, -1);
    ASSERT_GE(surface, 0);
    const uint32_t green[] = {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0x8000FF00u};
    GfxTexture* texture = Surface_GetRecord(surface)->m_pSurface;
    // The last argument is the length of a row in bytes: 2 pixels of 4 bytes. The half-transparent
    // value is the fourth, so it lands at (1, 1).
    ASSERT_TRUE(g_pGfxDevice->UpdateTexture(texture, 0, 0, 2, 2, green, 8));
    const double fromSurface = Call("sprite_create_from_surface", {double(surface), 0, 0, 2, 2, 0, 0, 0, 0});
    EXPECT_EQ(FramePixel(fromSurface, 0, 1, 1), 0x8000FF00u);  // its alpha kept
    // A surface that does not exist still gives a new sprite, with no frames, as a refused screen
    // rectangle does.
    EXPECT_EQ(Call("sprite_get_number", {Call("sprite_create_from_surface", {77, 0, 0, 2, 2, 0, 0, 0, 0})}), 0);
    Call("sprite_add_from_surface", {fromSurface, double(surface), 0, 0, 2, 2, 0, 0});
    EXPECT_EQ(Call("sprite_get_number", {fromSurface}), 2);
    Surface_Free(surface, true);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(SpriteImages, AlphaFromAOneFrameSpriteReachesEveryFrame) {
    const double file = LoadDataFileSprite();
    PutImage("strip96x32.png", "strip.png");
    const double sprite = Add("strip.png", 3);
    // The source is put together by hand: size, frame count and image list must agree, since
    // nothing here derives one from another. Its grey level 0x40 is what turns up as the alpha of
    // all three frames.
    const int32_t grey = Sprite_CreateEmpty();
    CSprite* source = Sprite_Get(grey);
    source->m_Width = 32;
    source->m_Height = 32;
    source->m_FrameCount = 1;
    source->m_Bitmaps.push_back(new CBitmap32(32, 32, 0x404040));
    Call("sprite_set_alpha_from_sprite", {sprite, double(grey)});
    for (int32_t f = 0; f < 3; ++f) EXPECT_EQ(FramePixel(sprite, f, 5, 5) >> 24, 0x40u) << f;
    // The data-file sprite has no images of its own to write alpha into, so it is refused as a
    // destination.
    Call("sprite_set_alpha_from_sprite", {file, sprite});
    EXPECT_EQ(TakeErrors(),
              Lines{"sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"});
}

// A GIF of 43 bytes whose logical screen is 4096 x 4096 (64 MiB of pixels) and whose one image is
// a single pixel at (3000, 2000), colour 0 of its table (red 200, green 100, blue 50). Added as a
// sprite or as a background, the screen is decoded once into the block that becomes the image:
// on the way the heap holds at most that image, the texture's copy of it, the device's storage
// for it and one image more.
TEST_F(SpriteImages, AScreenSizedGifIsHeldAtMostFourTimesOnTheWay) {
    // Sizes and positions are stored low byte first: 0x00, 0x10 is 4096, 0xB8, 0x0B is 3000 and
    // 0xD0, 0x07 is 2000.
    const std::vector<uint8_t> gif = {
        'G', 'I', 'F', '8', '9', 'a', 0x00, 0x10, 0x00, 0x10, 0x80, 0x00, 0x00, 200, 100, 50, 0, 0, 0,
        0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00, ',', 0xB8, 0x0B, 0xD0, 0x07, 0x01, 0x00, 0x01, 0x00, 0x00,
        0x02, 0x02, 0x44, 0x01, 0x00, ';',
    };
    ASSERT_TRUE(LoadSave_WriteFile("screen.gif", gif.data(), static_cast<int64_t>(gif.size())));
    // One decoded screen at four bytes a pixel, 67,108,864 bytes. The limit of four of them leaves
    // no room for a fifth full-size block at any moment.
    constexpr int64_t kImage = int64_t{4096} * 4096 * 4;
    double sprite = -1, background = -1;
    EXPECT_LE(kwtest::HeapPeakOf([&] { sprite = Add("screen.gif", 1); }), 4 * kImage);
    ASSERT_GE(sprite, 0);
    EXPECT_EQ(Call("sprite_get_width", {sprite}), 4096);
    EXPECT_EQ(FramePixel(sprite, 0, 3000, 2000), 0xFFC86432u);
    EXPECT_LE(kwtest::HeapPeakOf([&] { background = Call("background_add", {Text("screen.gif"), R(0), R(0)}); }),
              4 * kImage);
    ASSERT_GE(background, 0);
    const CBitmap32* image = Background_Get(static_cast<int64_t>(background))->GetBitmap();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4096);
    // Row 2000 starts at 2000 * 4096 = 8,192,000, so the pixel is number 8,195,000. Its colour
    // 200, 100, 50 is C8, 64, 32 in hex.
    EXPECT_EQ(image->GetPixels()[2000 * 4096 + 3000], 0xFFC86432u);
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
