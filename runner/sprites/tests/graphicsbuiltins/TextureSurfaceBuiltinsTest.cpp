// Textures and texture coordinates of sprites, backgrounds and fonts, and surfaces: creating,
// resizing, targets, drawing, reading, copying and saving them and the screen, through the
// built-ins. Saved files are read back with Pillow as an independent check.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "GraphicsBuiltinFixture.h"
#include "core/tests/support/TestExit.h"
#include "core/Instance.h"
#include "graphics/Font.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/RoomDraw.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/Sprite.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

// Mode, size and the distinct pixels of a PNG file as Pillow reads them:
// "RGBA 20 8" then "r g b a" lines.
std::string PillowSummary(const std::string& path) {
    // Without a suitable interpreter the returned sentence equals no expected summary, so the
    // comparison fails and prints the reason.
    const std::string python = TestSupport_Python("PIL");
    if (python.empty()) return "no python with Pillow";
    // The image path travels as the script's first argument, and 2>&1 puts Python's own errors
    // into the result, where a failed comparison shows them. Because the pixels are made a sorted
    // set, a summary proves which colours occur but not where.
    const std::string command = "'" + python +
                                "' -c \"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                "print(im.mode, im.size[0], im.size[1])\n"
                                "for p in sorted(set(im.getdata())): print(*p)\" '" +
                                path + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    // Each fgets call takes at most 255 characters; the loop joins the pieces of a longer line.
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) output += buffer.data();
    pclose(pipe);
    return output;
}

// Every test drives the built-ins by name through Call and then looks at the effect: screen
// pixels, the returned value, the list of reported errors or a saved file. LoadPage is for the
// tests that need resources placed on a shared texture page; the others make sprites and surfaces
// at run time, which have textures of their own.
class TextureSurfaceBuiltinsTest : public GraphicsBuiltinTest {
protected:
    // A 16 × 8 page with a sprite of two frames and a background on it.
    void LoadPage() {
        kwdata::DataFileWriter w;
        // The whole page is opaque blue, so a part of it drawn to the screen shows up as kBlue.
        w.AddTexturePage(kwdata::TexturePage{0, kwdata::SolidPng(16, 8, 0, 0, 255, 255)});
        // x, y, width, height, x offset, y offset, crop width, crop height, full width, full height.
        w.AddPageEntry({9, 2, 4, 3, 1, 2, 4, 3, 6, 8, 0});
        // The second frame: the left half of the page, untrimmed, so its offsets are 0 and its
        // crop equals its full size.
        w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0});
        w.AddPageEntry({2, 4, 6, 2, 0, 0, 6, 2, 6, 2, 0});
        kwdata::Sprite sprite;
        sprite.name = "spr_page";
        sprite.width = 6, sprite.height = 8;
        // Frames and the background's pageEntry are indices into the entries in the order they
        // were added above; moving an AddPageEntry call changes what they refer to.
        sprite.frames = {0, 1};
        w.AddSprite(sprite);
        kwdata::Background background;
        background.name = "bg_page";
        background.pageEntry = 2;
        w.AddBackground(background);
        LoadDataFile(w);
    }
};

TEST_F(TextureSurfaceBuiltinsTest, UVsOfADataFileSpriteAreItsPlaceOnThePage) {
    LoadPage();
    const std::vector<double> uvs = Call("sprite_get_uvs", {0, 0}).Reals();
    // The edges are divided by the page size: left 9/16, top 2/8, right (9 + 4)/16, bottom (2 +
    // 3)/8. Then come the trim offsets 1 and 2 in pixels, and the share of the full 6 × 8 frame
    // that was kept, 4/6 and 3/8.
    const std::vector<double> expected = {9 / 16.0, 2 / 8.0, 13 / 16.0, 5 / 8.0, 1, 2, 4 / 6.0, 3 / 8.0};
    EXPECT_EQ(uvs, expected);
    // A negative sub-image is the instance's frame; sub-images wrap.
    EXPECT_EQ(Call("sprite_get_uvs", {0, 3}).Reals(), (std::vector<double>{0, 0, 0.5, 1, 0, 0, 1, 1}));
    // Backgrounds answer four values only, without the trim data: the entry at (2, 4) of size 6 ×
    // 2 ends at 8/16 and 6/8.
    EXPECT_EQ(Call("background_get_uvs", {0}).Reals(), (std::vector<double>{2 / 16.0, 4 / 8.0, 0.5, 6 / 8.0}));

    // The texture values name page entries: no texture of their own.
    const ScriptValue texture = Call("sprite_get_texture", {0, 0});
    ASSERT_EQ(texture.Kind(), VALUE_PTR);
    // Handles from this base upwards stand for page entries, which is how they are told apart from
    // real textures. The texture queries below therefore answer 0 for existence and 1 for width.
    EXPECT_GE(texture.Handle(), kTextureEntryHandleBase);
    EXPECT_EQ(Call("texture_exists", {texture}).Real(), 0);
    EXPECT_EQ(Call("texture_get_width", {texture}).Real(), 1);
    const ScriptValue background = Call("background_get_texture", {0});
    // Resolving the handle gives back the background's entry, the only one of the three that is 6
    // wide.
    EXPECT_EQ(TPE_FromHandle(background.Handle())->width, 6);
    EXPECT_NE(background.Handle(), texture.Handle());
    // The background's texture draws its part of the page.
    Call("draw_set_colour", {0xFFFFFF});
    // Texture coordinates 0 to 1 are given relative to the entry, not to the page. The four
    // vertices span a 12 × 12 square, and the pixel checked lies in its middle.
    Call("draw_primitive_begin_texture", {5, background});
    Call("draw_vertex_texture", {0, 0, 0, 0});
    Call("draw_vertex_texture", {12, 0, 1, 0});
    Call("draw_vertex_texture", {0, 12, 0, 1});
    Call("draw_vertex_texture", {12, 12, 1, 1});
    Call("draw_primitive_end");
    EXPECT_EQ(Pixel(6, 6), kBlue);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TextureSurfaceBuiltinsTest, RunTimeSpritesHaveWholeTexturesOfTheirOwn) {
    const int32_t sprite = MakeSprite({kRed, kGreen}, 3, 2);
    // A run-time frame fills its texture, so the coordinates are 0 to 1 with no offsets and a kept
    // share of 1.
    EXPECT_EQ(Call("sprite_get_uvs", {sprite, 1}).Reals(), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    const ScriptValue texture = Call("sprite_get_texture", {sprite, 1});
    EXPECT_EQ(Call("texture_exists", {texture}).Real(), 1);
    // A texture that exists has a slot behind its handle, unlike the page entries of the test
    // above.
    const TextureSlot* slot = Texture_GetSlot(texture.Handle());
    ASSERT_NE(slot, nullptr);
    // The expected ratio is taken from the texture itself, so the test does not depend on the size
    // the texture was stored at.
    EXPECT_EQ(Call("texture_get_width", {texture}).Real(), Texture_GetWidthRatio(texture.Handle()));
    EXPECT_EQ(Call("texture_get_height", {texture}).Real(), Texture_GetHeightRatio(texture.Handle()));
    // A negative sub-image stands for the instance's image_index.
    CInstance self(0, 0, 100001, 0, false);
    // The fraction is dropped: 1.5 picks frame 1. Rounded up to 2 it would wrap to frame 0 of the
    // two, and the handles would differ.
    self.m_ImageIndex = 1.5f;
    EXPECT_EQ(Call("sprite_get_texture", {sprite, -1}, &self).Handle(), texture.Handle());
}

TEST_F(TextureSurfaceBuiltinsTest, MissingResourcesAndOtherKindsAnswerNothing) {
    const int32_t vector = MakeSpecialSprite(SPRITE_KIND_VECTOR);
    const int32_t skeleton = MakeSpecialSprite(SPRITE_KIND_SKELETAL);
    // The rows cover each way to get no texture: an index with no resource, and sprite kinds that
    // have none to give. Texts are compared whole, so any change to a message has to be made here
    // too.
    const struct {
        const char* name;
        double index;
        const char* error;
        // True where sprite_get_texture finds a sprite of an unsupported kind and answers handle
        // -1; in the other rows the result value is not written at all.
        bool answersMinusOne;
    } cases[] = {
        {"sprite_get_texture", 99, "Trying to get texture from non-existing sprite.", false},
        {"sprite_get_uvs", -1, "Trying to get texture from non-existing sprite.", false},
        {"sprite_get_texture", double(vector), "sprite_get_texture: not supported for vector sprites", true},
        {"sprite_get_texture", double(skeleton), "sprite_get_texture: not supported for skeleton based sprites", true},
        {"sprite_get_uvs", double(skeleton), "sprite_get_uvs: not supported for vector sprites", false},
        {"background_get_uvs", 5, "Trying to get texture from non-existing background.", false},
        {"background_get_texture", 5, "Trying to get texture from non-existing background.", false},
        {"font_get_uvs", 5, "trying to get texture from non-existing font", false},
        {"font_get_texture", -1, "trying to get texture from non-existing font", false},
    };
    for (const auto& c : cases) {
        // Clearing before each row makes the comparison below mean exactly one report per call.
        ClearErrors();
        const ScriptValue r = Call(c.name, {c.index, 0});
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error}) << c.name;
        if (c.answersMinusOne) {
            EXPECT_EQ(r.Handle(), -1) << c.name;
        } else {
            EXPECT_TRUE(r.LeftAsGiven()) << c.name;
        }
    }
}

TEST_F(TextureSurfaceBuiltinsTest, FontTexturesAreTheirPageOrTheirOwn) {
    // A font made from a sprite at run time has a texture of its own, so its coordinates cover all
    // of it.
    const int32_t font = Font_AddSprite(MakeSprite({kWhite}), 32, false, 0);
    const ScriptValue texture = Call("font_get_texture", {font});
    EXPECT_EQ(texture.Handle(), Font_Data(font)->GetTexture());
    EXPECT_EQ(Call("font_get_uvs", {font}).Reals(), (std::vector<double>{0, 0, 1, 1}));
}

TEST_F(TextureSurfaceBuiltinsTest, SamplingStateOfTheStages) {
    // The call without a stage number sets all eight stages; the _ext form changes one, which is
    // why stage 2 is still off after stage 3 is switched on.
    Call("texture_set_interpolation", {0});
    for (int stage = 0; stage < 8; ++stage) EXPECT_FALSE(g_DrawState.interpolation[stage]) << stage;
    Call("texture_set_interpolation_ext", {3, 1});
    Call("texture_set_interpolation_ext", {8, 1});  // no stage 8: ignored
    EXPECT_TRUE(g_DrawState.interpolation[3]);
    EXPECT_FALSE(g_DrawState.interpolation[2]);
    Call("texture_set_repeat", {1});
    Call("texture_set_repeat_ext", {5, 0});
    EXPECT_TRUE(g_DrawState.repeat[0]);
    EXPECT_FALSE(g_DrawState.repeat[5]);
    // The setting has to reach the cached sampler state as well: address mode 1 for stage 5, where
    // repeat is off, and 0 for stage 0, where it is on. One check reads U and the other V, so both
    // axes are covered.
    EXPECT_EQ(RenderStateCache::GetSamplerState(5, SK_ADDRESSU), 1u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, SK_ADDRESSV), 0u);
}

TEST_F(TextureSurfaceBuiltinsTest, SurfacesAreMadeDrawnIntoAndDrawn) {
    const double id = Call("surface_create", {8, 6}).Real();
    EXPECT_EQ(Call("surface_exists", {id}).Real(), 1);
    EXPECT_EQ(Call("surface_get_width", {id}).Real(), 8);
    EXPECT_EQ(Call("surface_get_height", {id}).Real(), 6);
    // An id with no surface answers -1 for a size, and its texture is handle -1; neither query
    // reports an error.
    EXPECT_EQ(Call("surface_get_width", {id + 50}).Real(), -1);
    const ScriptValue texture = Call("surface_get_texture", {id});
    EXPECT_EQ(Call("texture_exists", {texture}).Real(), 1);
    EXPECT_EQ(Call("surface_get_texture", {id + 50}).Handle(), -1);

    // The target is set directly and restored through the built-in. Until surface_reset_target
    // runs, drawing lands in the surface, so the reset has to come before anything is drawn to the
    // screen.
    ASSERT_TRUE(Surface_SetTarget_Direct(static_cast<int32_t>(id)));
    Call("draw_clear", {0x0000FF});
    EXPECT_EQ(Call("surface_reset_target").Real(), 1);
    EXPECT_EQ(Call("surface_reset_target").Real(), 0);  // nothing left to restore
    // The 8 × 6 surface at (10, 10) covers columns 10 to 17 and rows 10 to 15: (17, 15) is its
    // last pixel and (18, 16) lies just outside.
    Call("draw_surface", {id, 10, 10});
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(17, 15), kRed);
    EXPECT_EQ(Pixel(18, 16), kBlack);
    ClearScreen();
    // Stretched from 8 × 6 to 16 × 12, so the last covered pixel is (15, 11).
    Call("draw_surface_stretched", {id, 0, 0, 16, 12});
    EXPECT_EQ(Pixel(15, 11), kRed);
    ClearScreen();
    // Blending with black turns the red surface black, which shows that the colour argument is
    // applied. The screen stays black, so the next drawing needs no clear.
    Call("draw_surface_ext", {id, 0, 0, 1, 1, 0, 0x000000, 1});
    EXPECT_EQ(Pixel(3, 3), kBlack);
    // Only a 2 × 2 piece is drawn, covering 30 to 31 both ways.
    Call("draw_surface_part", {id, 0, 0, 2, 2, 30, 30});
    EXPECT_EQ(Pixel(31, 31), kRed);
    EXPECT_EQ(Pixel(32, 32), kBlack);
    // Textured primitives take the surface's texture.
    ClearScreen();
    Call("draw_set_colour", {0xFFFFFF});
    // The vertices span columns 40 to 60 and rows 0 to 20, with the surface's texture stretched
    // over them once.
    Call("draw_primitive_begin_texture", {5, texture});
    Call("draw_vertex_texture", {40, 0, 0, 0});
    Call("draw_vertex_texture", {60, 0, 1, 0});
    Call("draw_vertex_texture", {40, 20, 0, 1});
    Call("draw_vertex_texture", {60, 20, 1, 1});
    Call("draw_primitive_end");
    EXPECT_EQ(Pixel(50, 10), kRed);

    Call("surface_free", {id});
    EXPECT_EQ(Call("surface_exists", {id}).Real(), 0);
    EXPECT_EQ(Call("surface_create_ext", {8, 8, 0}).Real(), -1);
    // This is the only entry in the list, so none of the surface calls earlier in the test
    // reported anything.
    EXPECT_EQ(Errors(), std::vector<std::string>{"surface_create_ext() not supported"});
}

TEST_F(TextureSurfaceBuiltinsTest, ResizingChecksTheSizeAndDefersTheApplicationSurface) {
    // The test installs the application surface by hand. Both the id and the size globals are set,
    // as the resize call treats the surface with this id differently from others.
    g_ApplicationSurface = Surface_Create(32, 24, -1);
    g_ApplicationSurfaceWidth = 32, g_ApplicationSurfaceHeight = 24;
    const double app = g_ApplicationSurface;
    // For the application surface the call only records the wanted size and answers 1. Width 0 is
    // accepted here, while height 0 is among the refused sizes below.
    EXPECT_EQ(Call("surface_resize", {app, 0, 10}).Real(), 1);
    EXPECT_TRUE(g_RoomDraw.pendingResize);
    EXPECT_EQ(g_RoomDraw.pendingWidth, 0);
    EXPECT_EQ(g_RoomDraw.pendingHeight, 10);
    EXPECT_EQ(Call("surface_get_width", {app}).Real(), 32);  // resized by the next frame
    EXPECT_TRUE(Errors().empty());
    // Reset so that the check after the loop can show that refused sizes leave no pending resize
    // behind.
    g_RoomDraw.pendingResize = false;

    const struct {
        double width, height;
        const char* error;
    } refused[] = {{10, 0, "Invalid surface dimensions"},
                   {-1, 10, "Invalid surface dimensions"},
                   {8193, 10, "Invalid surface dimensions"},
                   {10, 8193, "Invalid surface dimensions"}};
    for (const auto& r : refused) {
        ClearErrors();
        // A refusal answers undefined, not 0, and reports one error.
        EXPECT_EQ(Call("surface_resize", {app, r.width, r.height}).Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(Errors(), std::vector<std::string>{r.error}) << r.width << " x " << r.height;
    }
    EXPECT_FALSE(g_RoomDraw.pendingResize);
    ClearErrors();
    // The size is valid here, so the unknown id alone causes the error.
    EXPECT_EQ(Call("surface_resize", {app + 7, 10, 10}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Surface does not exist"});

    const double id = Call("surface_create", {4, 4}).Real();
    // An ordinary surface is resized at once: the new size can be read in the very next call,
    // unlike the application surface above.
    EXPECT_EQ(Call("surface_resize", {id, 20, 12}).Real(), 1);
    EXPECT_EQ(Call("surface_get_width", {id}).Real(), 20);
    EXPECT_EQ(Call("surface_get_height", {id}).Real(), 12);
    // The application surface is not freed this way.
    Call("surface_free", {app});
    EXPECT_EQ(Call("surface_exists", {app}).Real(), 1);
}

TEST_F(TextureSurfaceBuiltinsTest, MissingSurfacesAreReportedOnce) {
    const std::string missing = "Trying to use non-existing surface.";
    // Surface 9 is never created. In the two copy calls it is both destination and source, and
    // still only one report is expected.
    const std::pair<const char*, std::vector<ScriptValue>> calls[] = {
        {"draw_surface_part", {9, 0, 0, 4, 4, 0, 0}},
        {"draw_surface", {9, 0, 0}},
        {"draw_surface_general", {9, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1}},
        {"draw_surface_tiled", {9, 0, 0}},
        {"surface_getpixel_ext", {9, 0, 0}},
        {"surface_copy", {9, 0, 0, 9}},
        {"surface_copy_part", {9, 0, 0, 9, 0, 0, 1, 1}},
        {"surface_save", {9, "never.png"}},
    };
    for (const auto& [name, args] : calls) {
        ClearErrors();
        const ScriptValue r = Call(name, args);
        EXPECT_EQ(Errors(), std::vector<std::string>{missing}) << name;
        EXPECT_TRUE(r.LeftAsGiven()) << name;
    }
    ClearErrors();
    // Unlike the calls in the table, surface_getpixel writes a result for a missing surface: 0
    // along with the same report.
    const ScriptValue pixel = Call("surface_getpixel", {9, 0, 0});
    EXPECT_EQ(Errors(), std::vector<std::string>{missing});
    EXPECT_EQ(pixel.Real(), 0);
    EXPECT_TRUE(Lit().empty());
    EXPECT_FALSE(std::filesystem::exists(SavePath("never.png")));
}

TEST_F(TextureSurfaceBuiltinsTest, SurfacePixelsReadBackAndCopy) {
    const double id = Call("surface_create", {4, 4}).Real();
    ASSERT_EQ(Call("surface_set_target", {id}).Real(), 1);
    // Green everywhere with one red point at (0, 0) makes the corner distinguishable from the
    // rest. The target is reset before any pixel is read back.
    Call("draw_clear", {0x00FF00});
    Call("draw_set_colour", {0x0000FF});
    Call("draw_point", {0, 0});
    ASSERT_EQ(Call("surface_reset_target").Real(), 1);
    // 4278255360 is 0xFF00FF00: alpha 255 in the top byte above green. The plain form leaves the
    // alpha out and gives 0x00FF00, which is 65280.
    EXPECT_EQ(Call("surface_getpixel_ext", {id, 2, 2}).Real(), 4278255360.0);
    EXPECT_EQ(Call("surface_getpixel", {id, 2, 2}).Real(), 65280);
    EXPECT_EQ(Call("surface_getpixel", {id, 0, 0}).Real(), 0x0000FF);
    EXPECT_EQ(Call("surface_getpixel", {id, -5, 0}).Real(), 0x0000FF);  // moved to column 0
    // Column 4 is the first one outside a surface 4 wide. Positions past the far edges give 0,
    // alpha included, whereas negative ones move to the edge.
    EXPECT_EQ(Call("surface_getpixel_ext", {id, 4, 0}).Real(), 0);      // past the texture
    EXPECT_EQ(Call("surface_getpixel_ext", {id, 100, 100}).Real(), 0);

    const double copy = Call("surface_create", {4, 4}).Real();
    // Takes the single red pixel at (0, 0) of the source to (2, 2) of the copy, so its neighbour
    // at (1, 1) has to stay untouched.
    Call("surface_copy_part", {copy, 2, 2, id, 0, 0, 1, 1});
    EXPECT_EQ(Call("surface_getpixel", {copy, 2, 2}).Real(), 0x0000FF);
    EXPECT_EQ(Call("surface_getpixel_ext", {copy, 1, 1}).Real(), 0);  // cleared to nothing
    // Copying the whole source overwrites the earlier content, and (3, 3) becomes green.
    Call("surface_copy", {copy, 0, 0, id});
    EXPECT_EQ(Call("surface_getpixel", {copy, 3, 3}).Real(), 65280);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TextureSurfaceBuiltinsTest, SavedSurfacesKeepTheirAlphaAndTheScreenIsOpaque) {
    const double id = Call("surface_create", {6, 4}).Real();
    ASSERT_EQ(Call("surface_set_target", {id}).Real(), 1);
    Call("draw_clear_alpha", {0x0000FF, 0.5});
    ASSERT_EQ(Call("surface_reset_target").Real(), 1);
    Call("surface_save", {id, "shots/surface.png"});
    const std::string surface = PillowSummary(SavePath("shots/surface.png"));
    // Half alpha is 127.5 of 255, so both ways of rounding are accepted.
    EXPECT_TRUE(surface == "RGBA 6 4\n255 0 0 127\n" || surface == "RGBA 6 4\n255 0 0 128\n") << surface;

    // Two of the four columns lie left of the surface, yet the file keeps the requested 4 × 2
    // size. Only the nine characters of the header line are compared, not the pixels.
    Call("surface_save_part", {id, "shots/part.png", -2, 1, 4, 2});
    EXPECT_EQ(PillowSummary(SavePath("shots/part.png")).substr(0, 9), "RGBA 4 2\n");

    // The back buffer is cleared with half alpha, but the saved screen must show 255. In script
    // order 0xFF0000 is blue, hence the expected 0 0 255.
    Call("draw_clear_alpha", {0xFF0000, 0.5});
    Call("screen_save", {"shots/screen.png"});
    EXPECT_EQ(PillowSummary(SavePath("shots/screen.png")), "RGBA 64 48\n0 0 255 255\n");

    // Part of the screen starting left of it: the part on the screen, from x 0.
    Call("draw_set_colour", {0x00FF00});
    Call("draw_rectangle", {0, 0, 9, 47, 0});
    // Columns -10 to 19 are asked for and 0 to 19 exist, giving 20. Green fills 0 to 9 and blue
    // the rest, so both colours must appear in the file.
    Call("screen_save_part", {"shots/screen_part.png", -10, 0, 30, 48});
    EXPECT_EQ(PillowSummary(SavePath("shots/screen_part.png")), "RGBA 20 48\n0 0 255 255\n0 255 0 255\n");
    // Nothing on the screen: nothing written.
    Call("screen_save_part", {"shots/none.png", 70, 0, 10, 10});
    EXPECT_FALSE(std::filesystem::exists(SavePath("shots/none.png")));
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
