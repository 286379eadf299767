// Skeleton sprites end to end: a ".json" skeleton with its atlas and page image added by
// sprite_add and drawn, regions and meshes turned in the atlas drawn upright, draw-order keys
// deciding which slot shows on top, the pose advancing by the frames the image index moves
// (across the end of the animation), the bounding polygons' tests, the instance and sprite
// built-ins, and damaged skeleton texts (IK constraints among them) refused.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "GraphicsBuiltinFixture.h"
#include "core/Instance.h"
#include "graphics/RoomDraw.h"
#include "sprites/InstanceCollision.h"
#include "sprites/Sprite.h"
#include "sprites/resources/ResourceFunctions.h"
#include "sprites/skeleton/SkeletonSprite.h"
#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSHashMap.h"
#include "storage/DSHandles.h"
#include "SpriteFile.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"
#include "tools/datafile/SkeletonSprite.h"

namespace {
namespace KW_LOCAL {

// Loads small skeletons through the engine's own entry points and checks what comes out. Each test
// writes an atlas, a page image and a JSON text to the save directory (or packs them into a data
// file), gets a sprite index back, then either draws and compares pixels or takes an instance's
// skeleton state and poses it. The hook tables and the sprite list are shared by the whole
// process, so the fixture installs the hooks before any sprite is made and puts the earlier ones
// back afterwards. The texts and the page image must be on disk before sprite_add is called, since
// it reads them by name.
constexpr const char* kAtlas = "\nhero.png\nsize: 16, 16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                               "red\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";

// A root bone holding an 8 × 8 red square and an 8 × 8 bounding box, both centred on it; an arm
// turning a quarter in the one second of "walk".
constexpr const char* kJson = R"({
  "skeleton": {"hash": "x"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "length": 5}],
  "slots": [{"name": "body", "bone": "root", "attachment": "red"}, {"name": "hit", "bone": "root", "attachment": "box"}],
  "skins": {"default": {
    "body": {"red": {"x": 0, "y": 0, "width": 8, "height": 8}},
    "hit": {"box": {"type": "boundingbox", "vertices": [-4, -4, 4, -4, 4, 4, -4, 4]}}}},
  "animations": {
    "walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}},
    "idle": {"slots": {"body": {"attachment": [{"time": 0, "name": null}]}}}}
})";

// Gives every test the "hero" files on disk and at most one live instance. The hook tables are
// globals, so they are copied before the skeleton hooks go in and restored in TearDown; a test
// that added its own global state would have to undo it there too.
class SkeletonTest : public GraphicsBuiltinTest {
protected:
    void SetUp() override {
        GraphicsBuiltinTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // looked for here before more is built on it.
        if (HasFatalFailure()) return;
        // Both tables are copied before the install calls below; copied after them, they would
        // bring the skeleton hooks back instead of removing them.
        savedSprite_ = g_SpriteSpecialHooks;
        savedInstance_ = g_InstanceHooks;
        SkeletonSprite_InstallHooks();
        Sprite_InstallInstanceHooks();
        InitResourceFunctions();
        // Skeleton coordinates have y going up and the screen has it going down. The drawing tests
        // count on this: a mesh corner at y = 2 must land above one at y = -2.
        skel::Skeleton_SetYDown(true);
        Write("hero.atlas", kAtlas);
        // The whole 16 × 16 page is red, not just the 8 × 8 region, so linear filtering at the
        // region's edge still yields pure red and pixels can be compared exactly.
        std::vector<uint8_t> png = kwdata::SolidPng(16, 16, 255, 0, 0, 255);
        Write("hero.png", std::string(png.begin(), png.end()));
        Write("hero.json", kJson);
    }
    void TearDown() override {
        // The instance goes before the sprites, because its skeleton state was made from one of
        // them. Tests that never made an instance leave a null pointer, which delete accepts.
        delete instance_;
        Sprite_DeleteAll();
        g_SpriteSpecialHooks = savedSprite_;
        g_InstanceHooks = savedInstance_;
        // The collision hooks are not among the saved tables; they have a reset of their own.
        Collision_ResetSkeletonHooks();
        // Cleared so that no later drawing finds an instance belonging to this test.
        g_pRoomDrawInstance = nullptr;
        GraphicsBuiltinTest::TearDown();
    }

    // Makes the folder first, since an ofstream does not create one. Binary mode keeps PNG bytes
    // from being changed as line ends, and an existing file is replaced. The stream is a
    // temporary, so the file is flushed and closed when the statement ends and can be read at
    // once.
    void Write(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(SavePath(name)).parent_path());
        std::ofstream(SavePath(name), std::ios::binary) << bytes;
    }
    // Only the JSON is named: the atlas is found under the same base name, and the atlas names its
    // page image. The result is negative when loading fails, so callers that go on to use it check
    // it first.
    int32_t AddHero() { return static_cast<int32_t>(Call("sprite_add", {"hero.json", 1, 0, 0, 0, 0}).Real()); }
    // An instance showing the sprite.
    CInstance* Instance(int32_t sprite) {
        // Overwrites the pointer without deleting what it held. A test that needs a second
        // instance must delete the first one itself, as InstanceBuiltinsActOnTheCallersState does.
        instance_ = new CInstance(0, 0, 100001, 0, false);
        instance_->SetSpriteIndex(sprite);
        return instance_;
    }

    // Full copies rather than pointers, so installing hooks into the globals leaves them
    // unchanged.
    SpriteSpecialHooks savedSprite_;
    InstanceHooks savedInstance_;
    // Owned by the fixture and deleted in TearDown; null until Instance is called.
    CInstance* instance_ = nullptr;
};

TEST_F(SkeletonTest, AJsonSkeletonAddedBySpriteAddDraws) {
    // Starts before the sprite is added, because the expected lines are written while it loads.
    CapturedLog log;
    const int32_t index = AddHero();
    ASSERT_GE(index, 0);
    EXPECT_EQ(log.Text(),
              "First region name: red, x: 0, y: 0\nFirst page name: hero.png, size: 16, 16\nDefault skin name: default\n");
    EXPECT_EQ(Sprite_Get(index)->m_Kind, SPRITE_KIND_SKELETAL);

    // Empty names ask for no particular animation or skin. The numbers after them are the frame,
    // the position, the two scales, the angle, the colour and the alpha.
    Call("draw_skeleton", {index, "", "", 0, 20, 30, 1, 1, 0, 0xFFFFFF, 1});
    std::set<std::pair<int32_t, int32_t>> square;
    // An 8 × 8 square centred on (20, 30) covers 16 to 23 across and 26 to 33 down. Comparing the
    // whole set of lit pixels also shows that the bounding box in the "hit" slot draws nothing.
    for (int32_t y = 26; y < 34; ++y)
        for (int32_t x = 16; x < 24; ++x) square.insert({x, y});
    EXPECT_EQ(Lit(), square);
    EXPECT_EQ(Pixel(16, 26), kRed);

    // Drawn at twice the size: 16 × 16.
    ClearScreen();
    // "walk" turns only the arm, which holds no attachment, so naming it cannot change the square:
    // 16 × 16 gives 256 pixels.
    Call("draw_skeleton", {index, "walk", "default", 0, 20, 30, 2, 2, 0, 0xFFFFFF, 1});
    EXPECT_EQ(Lit().size(), 256u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SkeletonTest, RegionsTurnedInTheAtlasDrawUpright) {
    // A picture 8 wide and 4 high: red top left, green top right, blue bottom left, white bottom
    // right. The page holds it upright at (8, 0) as "plain" and turned a quarter counter-clockwise
    // at (0, 0) as "turned", where it is 4 wide and 8 high.
    const uint32_t quarters[4] = {kRed, kGreen, kBlue, kWhite};
    std::vector<uint8_t> rgba(16 * 16 * 4, 0);
    // Colours are held as alpha, red, green, blue from the top byte down, while the PNG encoder
    // takes bytes in the order red, green, blue, alpha.
    auto put = [&](int32_t px, int32_t py, uint32_t c) {
        uint8_t* p = &rgba[size_t(py * 16 + px) * 4];
        p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c), p[3] = uint8_t(c >> 24);
    };
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            // The lower half adds 2 and the right half adds 1: pixel (5, 3) gives 2 + 1 = 3,
            // white.
            const uint32_t c = quarters[(y >= 2 ? 2 : 0) + (x >= 4 ? 1 : 0)];
            put(8 + x, y, c);
            // The quarter turn: the picture's top left (0, 0) goes to (0, 7) on the page and its
            // top right (7, 0) to (0, 0), so the top edge runs up the page's left side.
            put(y, 7 - x, c);
        }
    std::vector<uint8_t> png;
    ASSERT_TRUE(kwdata::EncodePngRGBA(16, 16, rgba, png));
    Write("pics.png", std::string(png.begin(), png.end()));
    // Nearest filtering keeps the four colours from blending where they meet. The turned region
    // gives its upright size, 8 by 4, although it takes up 4 by 8 on the page.
    const std::string atlas = "\npics.png\nsize: 16, 16\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
                              "plain\n  rotate: false\n  xy: 8, 0\n  size: 8, 4\n"
                              "turned\n  rotate: true\n  xy: 0, 0\n  size: 8, 4\n";
    // Both texts stop inside the "path" string. Each case adds a region name, and the quote and
    // braces that close it come when the file is written.
    const std::string region = R"({"width": 8, "height": 4, "path": ")";
    // Corners start at the top left and go clockwise, with texture coordinates to match, and the
    // two triangles share the diagonal from corner 0 to corner 2. This covers the same rectangle
    // as the region attachment, so one set of expected pixels serves all four cases.
    const std::string mesh = R"({"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "vertices": [-4, 2, 4, 2, 4, -2, -4, -2],
                                 "triangles": [0, 1, 2, 2, 3, 0], "path": ")";
    const std::string cases[] = {region + "plain", region + "turned", mesh + "plain", mesh + "turned"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "pic" + std::to_string(i);
        Write(name + ".atlas", atlas);
        Write(name + ".json", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "pic"}],
                                  "skins": {"default": {"s": {"pic": )" + cases[i] + "\"}}}}}");
        const int32_t index = static_cast<int32_t>(Call("sprite_add", {(name + ".json").c_str(), 1, 0, 0, 0, 0}).Real());
        ASSERT_GE(index, 0) << cases[i];
        // Without this, pixels left by the case before could make a case that draws nothing pass.
        ClearScreen();
        Call("draw_skeleton", {index, "", "", 0, 20, 30, 1, 1, 0, 0xFFFFFF, 1});
        // Drawn over 16..24 × 28..32: one pixel inside each quarter.
        EXPECT_EQ(Lit().size(), 32u) << cases[i];
        // The picture starts at (16, 28), so (18, 29) is its pixel (2, 1), in the red quarter; the
        // other three points are likewise clear of the quarters' borders.
        EXPECT_EQ(Pixel(18, 29), kRed) << cases[i];
        EXPECT_EQ(Pixel(22, 29), kGreen) << cases[i];
        EXPECT_EQ(Pixel(18, 31), kBlue) << cases[i];
        EXPECT_EQ(Pixel(22, 31), kWhite) << cases[i];
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SkeletonTest, DrawOrderKeysChangeWhichSlotDrawsOnTop) {
    // Two squares on one spot: "under" red, "over" green, drawn in that order unless "swap"
    // moves "over" one place earlier.
    Write("pair.atlas", "\npair.png\nsize: 16, 16\nred\n  xy: 0, 0\n  size: 8, 8\ngreen\n  xy: 8, 0\n  size: 8, 8\n");
    std::vector<uint8_t> rgba(16 * 16 * 4, 255);  // left half red, right half green
    // Every byte starts at 255. The left half loses green and blue and the right half loses red
    // and blue, which leaves opaque red and opaque green.
    for (size_t y = 0; y < 16; ++y)
        for (size_t x = 0; x < 16; ++x) rgba[(y * 16 + x) * 4 + (x < 8 ? 1 : 0)] = 0, rgba[(y * 16 + x) * 4 + 2] = 0;
    std::vector<uint8_t> png;
    ASSERT_TRUE(kwdata::EncodePngRGBA(16, 16, rgba, png));
    Write("pair.png", std::string(png.begin(), png.end()));
    // Setup order is "under" at 0 and "over" at 1. The offset of -1 takes "over" to 0 and pushes
    // "under" to 1, so "under" is drawn last and covers it. "still" has no draw-order keys and so
    // keeps the setup order.
    Write("pair.json", R"({"bones": [{"name": "root"}],
      "slots": [{"name": "under", "bone": "root", "attachment": "red"}, {"name": "over", "bone": "root", "attachment": "green"}],
      "skins": {"default": {"under": {"red": {"width": 8, "height": 8}}, "over": {"green": {"width": 8, "height": 8}}}},
      "animations": {
        "still": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 0}]}}},
        "swap": {"drawOrder": [{"time": 0, "offsets": [{"slot": "over", "offset": -1}]}, {"time": 1}]}}})");
    const int32_t index = static_cast<int32_t>(Call("sprite_add", {"pair.json", 1, 0, 0, 0, 0}).Real());
    ASSERT_GE(index, 0);
    Call("draw_skeleton", {index, "still", "", 0, 20, 30, 1, 1, 0, 0xFFFFFF, 1});
    EXPECT_EQ(Pixel(20, 30), kGreen);
    ClearScreen();
    // Frame 0 falls on the key at time 0, so the swapped order is in force. The two squares
    // coincide, and the pixel at their centre shows whichever was drawn last.
    Call("draw_skeleton", {index, "swap", "", 0, 20, 30, 1, 1, 0, 0xFFFFFF, 1});
    EXPECT_EQ(Pixel(20, 30), kRed);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SkeletonTest, ASkeletonSpriteOfTheDataFileDrawsFromItsScrambledTexts) {
    // Green, where the hero.png that SetUp writes is red: a green pixel proves that the page came
    // from the record and not from disk.
    const std::vector<uint8_t> png = kwdata::SolidPng(16, 16, 0, 255, 0, 255);
    kwdata::DataFileWriter w;
    kwdata::Sprite s;
    s.name = "spr_hero";
    s.specialKind = kwdata::kSpriteKindSkeleton;
    s.specialData = kwdata::SkeletonSpriteData(kJson, kAtlas, png, 16, 16);
    w.AddSprite(s);
    CapturedLog log;
    LoadDataFile(w);
    // Loading from the data file writes none of the region, page and skin lines that sprite_add
    // logs.
    EXPECT_EQ(log.Text(), "");
    ASSERT_NE(Skeleton_OfSprite(0), nullptr);
    Call("draw_skeleton", {0, "", "", 0, 20, 30, 1, 1, 0, 0xFFFFFF, 1});
    EXPECT_EQ(Lit().size(), 64u);
    EXPECT_EQ(Pixel(16, 26), kGreen);

    // A record whose PNG runs past the end of the file is refused.
    kwdata::DataFileWriter cut;
    cut.AddSprite(s);
    BuiltFile file = BuildFile(cut);
    // The view points into file.bytes, so the change made to those bytes further down is seen
    // through it. The vector must not be resized in between.
    const DataFileView view{file.bytes.data(), file.bytes.size()};
    Sprite_DeleteAll();
    const uint32_t huge = static_cast<uint32_t>(file.bytes.size());
    const DataChunk sprt = file.Chunk("SPRT");
    const uint64_t record = file.Entry("SPRT", 0);
    // The size of the whole file, used as a length, runs past the end from any position after the
    // first byte. It is copied bytewise, so the record needs no particular alignment.
    std::memcpy(file.bytes.data() + record + 80, &huge, 4);
    EXPECT_FALSE(Sprite_Load(view, sprt));
}

TEST_F(SkeletonTest, DamagedSkeletonTextsAreLoggedAndAddNothing) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each text breaks one rule. The mesh has three vertices, numbered 0 to 2, and a triangle
    // naming 3; the skinned mesh's vertex names bone 4 in a skeleton of one bone; in the reversed
    // IK chain, "a" is the parent of "b" and so cannot lie below it.
    const Case cases[] = {
        {"{\"bones\": [", "Error: Invalid skeleton JSON\n"},
        {R"({"bones": [{"name": "a", "parent": "nobody"}]})", "Error: Parent bone not found: nobody\n"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})", "Error: Slot bone not found: b\n"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": {"default": {"s": {"m":
           {"type": "mesh", "path": "red", "vertices": [0, 0, 1, 0, 0, 1], "uvs": [0, 0, 1, 0, 0, 1],
            "triangles": [0, 1, 3]}}}}})",
         "Error: triangle index outside mesh m\n"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": {"default": {"s": {"m":
           {"type": "skinnedmesh", "path": "red", "uvs": [0, 0], "vertices": [1, 4, 0, 0, 1], "triangles": []}}}}})",
         "Error: skinned mesh m names a missing bone\n"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}], "skins": {"default": {"s": {"r": {}}}}})",
         "Error: Region not found: r\n"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}],
            "ik": [{"name": "k", "bones": ["a", "c"], "target": "b"}]})",
         "Error: IK bone not found: c in k\n"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}],
            "ik": [{"name": "k", "bones": ["a"], "target": "t"}]})",
         "Error: IK bone not found: t in k\n"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}],
            "ik": [{"name": "k", "bones": [], "target": "b"}]})",
         "Error: IK constraint k needs one or two bones\n"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}],
            "ik": [{"name": "k", "bones": ["b", "a"], "target": "a"}]})",
         "Error: IK constraint k: the second bone is not below the first\n"},
        {R"({"bones": [{"name": "a"}], "animations": {"go": {"ik": {"k": [{"time": 0, "mix": 1}]}}}})",
         "Error: IK constraint not found: k\n"},
    };
    for (const Case& c : cases) {
        Write("bad.atlas", kAtlas);
        Write("bad.json", c.json);
        // A new log for each case, so that a message from an earlier one cannot satisfy the check.
        CapturedLog log;
        EXPECT_EQ(Call("sprite_add", {"bad.json", 1, 0, 0, 0, 0}).Real(), -1) << c.json;
        // Searched for rather than compared whole, since loading may log other lines before it
        // reaches the damage.
        EXPECT_NE(log.Text().find(c.error), std::string::npos) << log.Text();
    }
    // bad.json still holds the last damaged text, so a result of -1 alone would prove nothing
    // about the atlas; the logged message is what shows that the atlas was refused.
    Write("bad.atlas", "size: 1, 1\n");
    CapturedLog log;
    EXPECT_EQ(Call("sprite_add", {"bad.json", 1, 0, 0, 0, 0}).Real(), -1);
    EXPECT_NE(log.Text().find("Error: a value before any page on line 1 of the atlas\n"), std::string::npos);
}

TEST_F(SkeletonTest, TheFrameAfterTheLastAdvancesOneFrameOfTheAnimation) {
    const int32_t index = AddHero();
    CSkeletonInstance* state = Instance(index)->GetSkeletonInstance();
    ASSERT_NE(state, nullptr);
    // No animation was set: "walk", listed first in the JSON, is already playing. Its one second
    // counts as 30 frames.
    EXPECT_EQ(state->GetAnimationName(0), "walk");
    EXPECT_EQ(state->ImageNumber(), 30);
    state->UpdatePose(29, 0, 0, 1, 1, 0, nullptr);
    EXPECT_NEAR(state->state.tracks[0].time, 29.0 / 30.0, 1e-5);
    state->UpdatePose(29, 0, 0, 1, 1, 0, nullptr);  // nothing changed: no time passes
    EXPECT_NEAR(state->state.tracks[0].time, 29.0 / 30.0, 1e-5);
    // Going from 29 to 0 counts as one frame forward, -29 + 30 = 1, and not as 29 back. The
    // track's time therefore reaches 30/30 = 1.0 instead of returning to 0.
    state->UpdatePose(0, 0, 0, 1, 1, 0, nullptr);
    EXPECT_NEAR(state->state.tracks[0].time, 1.0, 1e-5);
    // The arm turned by the animation: at 29/30 of a second it stands at 87 degrees.
    state->UpdatePose(29, 0, 0, 1, 1, 0, nullptr);
    // Between keys of 0 and 90 degrees a second apart, 90 × 29/30 = 87. The track had already
    // reached 1.0, so this also shows that the pose loops round to the same place in "walk".
    EXPECT_NEAR(state->skeleton->bones[1].rotation, 87.0, 0.01);
}

// "idle" has its one key at time 0: a still pose of no frames, applied all the same.
TEST_F(SkeletonTest, AnAnimationOfKeysAtTimeZeroIsAStillPose) {
    CSkeletonInstance* state = Instance(AddHero())->GetSkeletonInstance();
    ASSERT_NE(state, nullptr);
    state->SetAnimation("idle");
    // An animation whose last key is at time 0 has no length and so no frames; code that wraps an
    // image index by this number has to allow for zero.
    EXPECT_EQ(state->ImageNumber(), 0);
    state->UpdatePose(1, 0, 0, 1, 1, 0, nullptr);
    // The key with a null name empties "body". "hit" has no key in "idle" and keeps its setup
    // attachment.
    EXPECT_EQ(state->skeleton->slots[0].attachment, nullptr);
    EXPECT_NE(state->skeleton->slots[1].attachment, nullptr);
}

TEST_F(SkeletonTest, BoundingPolygonsAnswerPointsLinesAndRectangles) {
    const int32_t index = AddHero();
    CSkeletonInstance* state = Instance(index)->GetSkeletonInstance();
    ASSERT_NE(state, nullptr);
    // The table is called directly, with the image index, position, scales and angle passed each
    // time, so the instance itself need not stand at (100, 100).
    const SkeletonCollisionHooks& hooks = g_SkeletonCollisionHooks;
    // The polygon spans 96..104 at (100, 100).
    EXPECT_TRUE(hooks.collidePoint(state, 0, 100, 100, 1, 1, 0, 97, 103));
    EXPECT_FALSE(hooks.collidePoint(state, 0, 100, 100, 1, 1, 0, 105, 100));
    // Both ends lie outside the polygon and the line passes through it, so a test of the end
    // points alone would miss this.
    EXPECT_TRUE(hooks.collideLine(state, 0, 100, 100, 1, 1, 0, 90, 100, 110, 100));
    // Wholly inside the rectangle: found on its diagonal, not when the diagonal passes by.
    EXPECT_TRUE(hooks.collideRectangle(state, 0, 100, 100, 1, 1, 0, 90, 90, 110, 110));
    // This rectangle also holds the whole polygon, but its diagonal from (90, 80) to (130, 120) is
    // at y 86 to 94 where x runs from 96 to 104, above the polygon's top edge at 96.
    EXPECT_FALSE(hooks.collideRectangle(state, 0, 100, 100, 1, 1, 0, 90, 80, 130, 120));
    SpriteRect box;
    ASSERT_TRUE(hooks.getBoundingBox(state, 0, 100, 100, 2, 2, 0, &box));
    // At twice the size the half width is 8, so the box runs from 100 - 8 = 92 to 100 + 8 = 108.
    EXPECT_EQ(box.left, 92);
    EXPECT_EQ(box.bottom, 108);
    // The ellipse lies wholly inside the polygon and crosses none of its edges, yet it counts as a
    // hit.
    EXPECT_TRUE(hooks.collideEllipse(state, 0, 100, 100, 1, 1, 0, SpriteRect{98, 98, 102, 102}));
    EXPECT_FALSE(hooks.collideEllipse(state, 0, 100, 100, 1, 1, 0, SpriteRect{110, 110, 120, 120}));
}

TEST_F(SkeletonTest, InstanceBuiltinsActOnTheCallersState) {
    const int32_t hero = AddHero();
    const int32_t bitmap = MakeSprite({kRed});
    // An instance showing a bitmap has no skeleton to act on, and the built-ins answer
    // differently: 0 from the setter, -1 from the mix and an empty text from the getter.
    CInstance* plain = Instance(bitmap);
    EXPECT_EQ(Call("skeleton_animation_set", {"walk"}, plain).Real(), 0);
    EXPECT_EQ(Call("skeleton_animation_mix", {"walk", "idle", 0.5}, plain).Real(), -1);
    EXPECT_EQ(Call("skeleton_animation_get", {}, plain).Text(), "");
    // Needed because Instance overwrites the pointer just below; TearDown would then delete only
    // the second instance.
    delete instance_;

    CInstance* self = Instance(hero);
    // Any value other than 0 would do: it makes the reset by skeleton_animation_set visible.
    self->m_ImageIndex = 7;
    EXPECT_EQ(Call("skeleton_animation_set", {"idle"}, self).Real(), 1);
    EXPECT_EQ(self->m_ImageIndex, 0);
    EXPECT_EQ(Call("skeleton_animation_get", {}, self).Text(), "idle");
    // An unknown name still returns 1, since the instance has a skeleton, but the animation that
    // was playing stays.
    EXPECT_EQ(Call("skeleton_animation_set", {"nothing"}, self).Real(), 1);
    EXPECT_EQ(Call("skeleton_animation_get", {}, self).Text(), "idle");
    EXPECT_EQ(Call("skeleton_animation_set_ext", {"walk", 2}, self).Real(), 1);
    EXPECT_EQ(Call("skeleton_animation_get_ext", {2}, self).Text(), "walk");
    EXPECT_EQ(Call("skeleton_animation_mix", {"walk", "idle", 0.5}, self).Real(), 1);
    EXPECT_EQ(Call("skeleton_skin_get", {}, self).Text(), "default");
    EXPECT_EQ(Call("skeleton_attachment_get", {"body"}, self).Text(), "red");
    Call("skeleton_attachment_set", {"body", 999}, self);  // no sprite 999: the slot is emptied
    EXPECT_EQ(Call("skeleton_attachment_get", {"body"}, self).Text(), "");
    Call("skeleton_attachment_set", {"body", "red"}, self);
    EXPECT_EQ(Call("skeleton_attachment_get", {"body"}, self).Text(), "red");

    // Created only now, so that the text compared below holds just the warning about "run".
    CapturedLog log;
    EXPECT_EQ(Call("skeleton_animation_get_duration", {"walk"}, self).Real(), 1);
    EXPECT_EQ(Call("skeleton_animation_get_duration", {"run"}, self).Real(), 0);
    EXPECT_EQ(log.Text(), "WARNING: Could not find animation \"run\"\n");

    const int32_t map = DSMap_Create();
    EXPECT_EQ(Call("skeleton_bone_state_get", {"root", map}, self).Real(), 1);
    EXPECT_EQ(Call("skeleton_bone_data_get", {"arm", map}, self).Real(), 1);
    // A missing bone and a missing map both return 0, the second even though "arm" exists.
    EXPECT_EQ(Call("skeleton_bone_data_get", {"leg", map}, self).Real(), 0);
    EXPECT_EQ(Call("skeleton_bone_data_get", {"arm", map + 100}, self).Real(), 0);
    CDS_HashMap* m = DSMap_Get(map);
    DynValue key = DynValue_Undefined();
    DynValue_SetString(&key, "parent");
    // "parent" must come from the "arm" call, as "root" has no parent. The failed "leg" call after
    // it left the entry in place.
    ASSERT_NE(m->Find(&key), nullptr);
    EXPECT_STREQ(DynValue_GetText(&m->Find(&key)->value), "root");
    DynValue_Free(&key);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SkeletonTest, SpriteListsReportSpritesThatAreNotSkeletons) {
    const int32_t hero = AddHero();
    const int32_t bitmap = MakeSprite({kRed});
    const int32_t list = DSList_Create();
    // Both calls append to the same list: "walk" and "idle" first, then the skin "default", three
    // items in all.
    Call("skeleton_animation_list", {hero, list});
    Call("skeleton_skin_list", {hero, list});
    CDS_List* l = DSList_Get(list);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Size(), 3);
    EXPECT_STREQ(DynValue_GetText(l->GetItem(0)), "walk");
    EXPECT_STREQ(DynValue_GetText(l->GetItem(2)), "default");
    Call("skeleton_animation_list", {bitmap, list});
    Call("skeleton_skin_list", {bitmap, list});
    Call("skeleton_slot_data", {bitmap, list});
    Call("skeleton_slot_data", {hero, list + 50});
    // Compared as a whole and in call order, which also shows that the two calls on the hero
    // sprite reported nothing. The last message comes from the list that does not exist, on a
    // sprite that is a skeleton.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"skeleton_animation_list: Sprite is not a Skeleton",
                                                  "skeleton_skin_list: Sprite is not a Skeleton",
                                                  "skeleton_slot_map: Sprite is not a Skeleton",
                                                  "Data structure with index does not exist."}));
    // A bitmap sprite draws nothing as a skeleton.
    EXPECT_EQ(Call("draw_skeleton", {bitmap, "", "", 0, 20, 30, 1, 1, 0, 0xFFFFFF, 1}).Real(), -1);
    EXPECT_TRUE(Lit().empty());
}

}  // namespace KW_LOCAL
}  // namespace
