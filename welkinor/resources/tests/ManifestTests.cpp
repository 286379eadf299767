// The manifest of Welkinor's resources: the reader's checks, and the tables it holds against
// what the editor's code relies on (collision boxes that follow from sprites and masks).
#include <gtest/gtest.h>

#include "tools/datafile/welkinor/WelkinorManifest.h"

namespace {
namespace KW_LOCAL {

// A failed load is recorded with the reader's message, but the manifest is returned all the same,
// so the checks that follow in the test may fail as well.
kwpack::Manifest Real() {
    kwpack::Manifest m;
    std::string error;
    EXPECT_TRUE(kwpack::Manifest_Load(WELKINOR_RESOURCES "/manifest.txt", &m, &error)) << error;
    return m;
}

// A small manifest that reads; each case below breaks one thing in it.
const char* const kSmall = R"(
[game]
name Small
window 64 48
[sprites]
0 sA 4 4 0 0 1 0 0 3 3 auto
[backgrounds]
0 bg 8 8
[font]
name f
face Some Face
glyphs 32-33 65
render 10 12 9
[shader]
name s
[objects]
0 oParent - - - 0 -
1 oChild oParent sA sA -1 Create_0 Draw_64
[room]
name r
[instances]
100000 oChild 1 2
[scripts]
0 first
)";

// Names become indexes while reading: oParent and sA both turn into 0. The range 32-33 is spelled
// out into single glyphs, Draw_64 splits into type 8 and number 64, and the face keeps its space.
// Code names list the scripts first, then the events object by object.
TEST(Manifest, ReadsASmallManifest) {
    kwpack::Manifest m;
    std::string error;
    ASSERT_TRUE(kwpack::Manifest_Parse(kSmall, &m, &error)) << error;
    EXPECT_EQ(m.font.face, "Some Face");
    EXPECT_EQ(m.font.glyphs, (std::vector<uint16_t>{32, 33, 65}));
    ASSERT_EQ(m.objects.size(), 2u);
    EXPECT_EQ(m.objects[1].parent, 0);
    EXPECT_EQ(m.objects[1].mask, 0);
    ASSERT_EQ(m.objects[1].events.size(), 2u);
    EXPECT_EQ(m.objects[1].events[1].type, 8u);
    EXPECT_EQ(m.objects[1].events[1].number, 64u);
    EXPECT_EQ(kwpack::Manifest_CodeNames(m),
              (std::vector<std::string>{"ksc_Script_first", "ksc_Object_oChild_Create_0", "ksc_Object_oChild_Draw_64"}));
}

TEST(Manifest, RefusesTablesThatDoNotHoldTogether) {
    const struct {
        const char* replace;
        const char* with;
        const char* error;
    } cases[] = {
        {"0 sA 4 4", "1 sA 4 4", "line 6: index 1 where 0 comes next"},
        {"3 3 auto", "3 3 sometimes", "line 6: box mode 'sometimes' is not auto, full or manual"},
        {"oChild oParent sA", "oChild oNobody sA", "no parent named oNobody"},
        {"sA sA -1", "sA sB -1", "no mask named sB"},
        {"Create_0 Draw_64", "Create_0 Paint_64", "line 18: unknown event type 'Paint'"},
        {"100000 oChild", "99999 oChild", "line 22: instance ids start at 100000"},
        {"100000 oChild", "100000 oLost", "instance 100000: no object oLost"},
        {"0 oParent - - - 0 -", "0 oChild - - - 0 -", "object name oChild is used twice"},
        {"window 64 48", "window 64 forty", "line 4: 'forty' is not a whole number"},
        {"[room]", "[rooms]", "line 19: unknown section [rooms]"},
        {"glyphs 32-33 65", "glyphs 65 32-33", "line 12: glyphs must ascend"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so the fault put in is the only one and the message
        // can be compared whole.
        std::string text = kSmall;
        // Only the first match is replaced, so the text to replace must be long enough to point at
        // the intended line.
        const size_t at = text.find(c.replace);
        // A pattern that no longer occurs in kSmall stops here; replacing at npos would throw.
        ASSERT_NE(at, std::string::npos) << c.replace;
        text.replace(at, std::string(c.replace).size(), c.with);
        kwpack::Manifest m;
        std::string error;
        EXPECT_FALSE(kwpack::Manifest_Parse(text, &m, &error)) << c.with;
        EXPECT_EQ(error, c.error) << c.with;
    }
}

TEST(Manifest, HoldsTheApplicationsResources) {
    const kwpack::Manifest m = Real();
    EXPECT_EQ(m.gameName, "Welkinor");
    EXPECT_EQ(m.windowWidth, 1024);
    EXPECT_EQ(m.windowHeight, 768);
    EXPECT_EQ(m.objects.size(), 72u);
    EXPECT_EQ(m.sprites.size(), 74u);
    EXPECT_EQ(kwpack::Manifest_FrameCount(m), 128);
    EXPECT_EQ(m.backgrounds.size(), 3u);
    EXPECT_EQ(m.scripts.size(), 95u);
    EXPECT_EQ(m.font.glyphs.size(), 97u);
    EXPECT_EQ(m.room.instances.size(), 64u);
    // The 95 scripts come first, which leaves 184 object events.
    EXPECT_EQ(kwpack::Manifest_CodeNames(m).size(), 279u);
}

// The collision box of each object that has one, relative to its instance's position (left,
// top, right, bottom, inclusive): the mask's or else the sprite's box less its origin.
TEST(Manifest, ObjectCollisionBoxesFollowFromSpritesAndMasks) {
    const kwpack::Manifest m = Real();
    // Both edges belong to the box: oMenu's 0 to 179 by 0 to 19 covers 180 by 20 pixels.
    const struct {
        const char* object;
        int left, top, right, bottom;
    } boxes[] = {
        {"oTolerance", -5, -13, 105, 12},     {"oRainbow", -2, -2, 151, 21},     {"oValue", -2, -2, 76, 76},
        {"oColor", 0, 0, 63, 63},             {"oPalette", -6, -6, 133, 85},     {"oOpacity1", -5, -13, 105, 12},
        {"oHueSlider", -45, -13, 104, 12},    {"oBlueMSlider", -45, -13, 104, 12}, {"oHSVApply", -37, -16, 36, 15},
        {"oButSelect", -16, -16, 16, 16},     {"oButCamera", -20, -20, 12, 12},  {"oButPaste", -16, -16, 16, 16},
        {"oButPaletteFromSky", -19, -19, 13, 13}, {"oMenu", 0, 0, 179, 19},    {"oCameraMenu", 0, 0, 179, 19},
    };
    for (const auto& b : boxes) {
        const int32_t o = kwpack::Manifest_FindObject(m, b.object);
        // A name that is not found gives a negative index, which must not reach the cast below.
        ASSERT_GE(o, 0) << b.object;
        const kwpack::ManifestObject& object = m.objects[static_cast<size_t>(o)];
        // A mask wins over the sprite, so changing an object's sprite leaves its collision box
        // alone as long as it has a mask.
        const int32_t shape = object.mask >= 0 ? object.mask : object.sprite;
        ASSERT_GE(shape, 0) << b.object;
        const kwpack::ManifestSprite& s = m.sprites[static_cast<size_t>(shape)];
        // The sprite's box is measured from its top left corner, the instance's position falls on
        // the origin, and subtracting the origin moves the box from one to the other.
        EXPECT_EQ(s.boxLeft - s.originX, b.left) << b.object;
        EXPECT_EQ(s.boxTop - s.originY, b.top) << b.object;
        EXPECT_EQ(s.boxRight - s.originX, b.right) << b.object;
        EXPECT_EQ(s.boxBottom - s.originY, b.bottom) << b.object;
    }
    // Every 32-pixel button takes sButBg1's box, two pixels outside its hit rectangle.
    const int32_t background = kwpack::Manifest_FindSprite(m, "sButBg1");
    int buttons = 0;
    for (const kwpack::ManifestObject& o : m.objects) {
        if (o.mask != background) continue;
        ++buttons;
        const kwpack::ManifestSprite& s = m.sprites[static_cast<size_t>(background)];
        // For a button at x = 976 these offsets give 974 to 1010, both inclusive, a box 37 pixels
        // wide.
        EXPECT_EQ(s.boxLeft - s.originX, -2) << o.name;
        EXPECT_EQ(s.boxRight - s.originX, 34) << o.name;
    }
    // The count also proves that the loop did compare buttons; with no match it would pass without
    // checking anything.
    EXPECT_EQ(buttons, 41);
    // Objects with neither sprite nor mask: the controller and the two parents.
    for (const char* name : {"oController", "oToolParent", "oPaintPar"}) {
        const kwpack::ManifestObject& o = m.objects[static_cast<size_t>(kwpack::Manifest_FindObject(m, name))];
        // With -1 in both fields an object has no shape of its own to collide with.
        EXPECT_EQ(o.sprite, -1) << name;
        EXPECT_EQ(o.mask, -1) << name;
    }
}

}  // namespace KW_LOCAL
}  // namespace
