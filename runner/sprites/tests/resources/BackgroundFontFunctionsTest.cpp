// Backgrounds and fonts through the resource family: backgrounds made from colours and the
// screen, replaced, duplicated, saved and prefetched; fonts made from sprites and replaced.
#include "ResourceImageFixture.h"
#include "graphics/Font.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

using Lines = std::vector<std::string>;

// Calls the background and font functions by name, as a game would, and checks their results
// against the resource tables, saved images and the two places where failures show up: error
// reports and the log. The fixture adds font services to the base image fixture and can load one
// background from a data file built in memory. Each test makes its own resources and uses deleted
// or out-of-range indices to reach the failure paths. TakeErrors is compared as a whole list, so
// both the wording and the order of the failing calls matter.
class BackgroundFontFunctions : public ResourceImageTest {
protected:
    void SetUp() override {
        ResourceImageTest::SetUp();
        Font_InitAndClear();
        Sprite_InstallFontServices();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: fonts go first, while the base fixture is still up.
        Font_Shutdown();
        ResourceImageTest::TearDown();
    }
    // One data-file background of 8 × 4 on its own page; its index.
    int32_t LoadDataFileBackground() {
        kwdata::DataFileWriter w;
        w.AddTexturePage(kwdata::TexturePage{0, kwdata::SolidPng(8, 4, 0, 255, 0, 255)});
        w.AddPageEntry({0, 0, 8, 4, 0, 0, 8, 4, 8, 4, 0});
        kwdata::Background background;
        background.name = "bg_file";
        background.pageEntry = 0;
        w.AddBackground(background);
        // Held by the fixture so that the bytes outlive this helper.
        m_File = BuildFile(w);
        // Pages go in before the backgrounds that refer to them, and textures are set up last,
        // once both are loaded.
        LoadPages(m_File);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
        EXPECT_TRUE(Background_Load(m_File.View(), m_File.Chunk("BGND")));
        Background_InitTextures();
        // The chunk holds a single background, so its index is 0.
        return 0;
    }

    BuiltFile m_File;
};

TEST_F(BackgroundFontFunctions, ColourBackgroundsAndMissingOnes) {
    const double red = Call("background_create_colour", {64, 32, 255});
    EXPECT_EQ(Call("background_get_width", {red}), 64);
    EXPECT_EQ(Call("background_get_height", {red}), 32);
    EXPECT_EQ(Call("background_get_preload", {red}), 1);
    EXPECT_EQ(Call("background_get_transparent", {red}), 0);
    EXPECT_EQ(Call("background_get_smooth", {red}), 0);
    // Colour arguments keep red in the low byte, so 255 is pure red; the bitmap stores it as
    // 0xFFFF0000, with alpha on top and red below it.
    EXPECT_EQ(Background_Get(static_cast<int64_t>(red))->GetBitmap()->GetPixels()[0], 0xFFFF0000u);
    const double gradient = Call("background_create_gradient", {8, 2, 0, 0xFFFFFF, 0, 0});
    EXPECT_EQ(gradient, red + 1);
    EXPECT_EQ(Call("background_get_preload", {gradient}), 0);
    EXPECT_EQ(Background_Count(), 2);

    Call("background_delete", {red});
    // The index is checked before the file: the report is about the background, although no
    // any.png was made.
    EXPECT_EQ(Call("background_replace", {DynValue_Real(red), Text("any.png"), DynValue_Real(0), DynValue_Real(0)}),
              0);
    EXPECT_EQ(Call("background_delete", {red}), 0);
    EXPECT_EQ(Call("background_duplicate", {red}), -1);
    Call("background_assign", {gradient, red});
    Call("background_save", {DynValue_Real(red), Text("red.png")});
    // Five messages for the five failing calls, in order; the first, valid delete reported
    // nothing.
    EXPECT_EQ(TakeErrors(), (Lines{"Trying to replace non-existing background.", "Trying to delete non-existing background.",
                                   "Trying to duplicate non-existing background.", "Error assigning a background.",
                                   "Trying to save non-existing background bitmap."}));
    // Getters answer -1 for a deleted background, while background_exists answers 0.
    for (const char* getter : {"background_get_width", "background_get_transparent", "background_get_preload"})
        EXPECT_EQ(Call(getter, {red}), -1) << getter;
    EXPECT_EQ(Call("background_exists", {red}), 0);
    // Unsupported calls return -1 and leave a line in the log.
    EXPECT_EQ(Call("background_add_background", {Text("x.png")}), -1);
    EXPECT_NE(m_Log->Text().find("unsupported function\n"), std::string::npos);
}

TEST_F(BackgroundFontFunctions, DataFileBackgroundsAreSavedOnceDuplicated) {
    const double file = LoadDataFileBackground();
    // A background from a data file has its picture on a texture page and no bitmap of its own, so
    // saving it logs a failure and writes no file.
    Call("background_save", {DynValue_Real(file), Text("file.png")});
    EXPECT_NE(m_Log->Text().find("background_save() failed - no bitmap data available\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(SavePath("file.png")));
    // The duplicate does get its own pixels, which is why it can be saved.
    const double copy = Call("background_duplicate", {file});
    Call("background_save", {DynValue_Real(copy), Text("copy.png")});
    // The text starts with a line giving mode and size, followed by pixel values, one pixel to a
    // line.
    const std::string pixels = PillowPixels(SavePath("copy.png"));
    EXPECT_EQ(pixels.substr(0, pixels.find('\n')), "RGBA 8 4");
    EXPECT_NE(pixels.find("\n0 255 0 255\n"), std::string::npos);

    DynValue both = DynValue_Undefined();
    const double entries[] = {file, copy};
    DynValue_NewRealArray(&both, 2, entries);
    // Prefetching returns 0 whether or not the background exists; only the log tells the unknown
    // id 9 apart.
    EXPECT_EQ(Call("background_prefetch_multi", {both}), 0);
    EXPECT_EQ(Call("background_prefetch", {file}), 0);
    EXPECT_EQ(Call("background_prefetch", {9}), 0);
    EXPECT_NE(m_Log->Text().find("background_prefetch: Background id 9 not found\n"), std::string::npos);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(BackgroundFontFunctions, BackgroundsFromTheScreen) {
    BeginFrame(0xFF00FF00u);
    const double made = Call("background_create_from_screen", {1, 1, 3, 2, 0, 0});
    EXPECT_EQ(Call("background_get_width", {made}), 3);
    EXPECT_EQ(Call("background_get_preload", {made}), 0);
    // The pixel carries the colour the frame was begun with, which shows that the bitmap was read
    // back from the screen.
    EXPECT_EQ(Background_Get(static_cast<int64_t>(made))->GetBitmap()->GetPixels()[0], 0xFF00FF00u);
    // A rectangle the read-back refuses, or another argument count, leaves it empty.
    const double refused = Call("background_create_from_screen", {0, 900, 3, 2, 0, 0});
    EXPECT_EQ(Call("background_get_width", {refused}), 0);
    const double other = Call("background_create_from_screen", {1, 1, 3, 2});
    EXPECT_EQ(Call("background_get_width", {other}), 0);
    // The refused call used up made + 1: an empty background still takes an index.
    EXPECT_EQ(other, made + 2);
}

TEST_F(BackgroundFontFunctions, FontsFromSpritesAndTheirReplacement) {
    CSprite* letters = new CSprite();
    letters->m_Width = 4;
    letters->m_Height = 6;
    // Matches the two bitmaps below; the rebuild comes after all fields are set and before the
    // sprite enters the table.
    letters->m_FrameCount = 2;
    letters->m_Bitmaps = {new CBitmap32(4, 6, 0xFFFFFF), new CBitmap32(4, 6, 0xFFFFFF)};
    letters->RebuildFromBitmaps();
    const double sprite = Sprite_Add(letters, "spr_letters");
    // Frames map to consecutive characters from 65, 'A', so the second of the two frames becomes
    // 'B'.
    const double font = Call("font_add_sprite", {sprite, 65, 0, 1});
    ASSERT_GE(font, 0);
    EXPECT_NE(Font_Data(static_cast<int64_t>(font))->FindGlyph('B'), nullptr);
    EXPECT_EQ(Call("font_add_sprite", {sprite + 1, 65, 0, 1}), -1);
    // A valid font with an absent sprite, then an absent font with a valid sprite: each gets its
    // own message.
    EXPECT_EQ(Call("font_replace_sprite", {font, sprite + 1, 65, 0, 1}), 0);
    EXPECT_EQ(Call("font_replace_sprite", {font + 1, sprite, 65, 0, 1}), 0);
    EXPECT_EQ(Call("font_delete", {font + 1}), 0);
    EXPECT_EQ(TakeErrors(), (Lines{"Trying to create font from non-existing sprite.",
                                   "Trying to replace font from non-existing sprite.",
                                   "Trying to replace non-existing font.", "Trying to delete non-existing font."}));
    // This form takes the characters from a string: frame 0 becomes 'x' and frame 1 'y'. The font
    // keeps its index but loses its old glyphs, so 'B' is gone.
    EXPECT_EQ(Call("font_replace_sprite_ext", {DynValue_Real(font), DynValue_Real(sprite), Text("xy"),
                                               DynValue_Real(1), DynValue_Real(0)}),
              1);
    EXPECT_NE(Font_Data(static_cast<int64_t>(font))->FindGlyph('y'), nullptr);
    EXPECT_EQ(Font_Data(static_cast<int64_t>(font))->FindGlyph('B'), nullptr);
    // An absent font gives 0 for its size but -1 for its last character.
    EXPECT_EQ(Call("font_get_size", {font + 1}), 0);
    EXPECT_EQ(Call("font_get_last", {font + 1}), -1);
    EXPECT_EQ(Call("font_delete", {font}), 1);
    EXPECT_EQ(Call("font_exists", {font}), 0);
}

}  // namespace KW_LOCAL
}  // namespace
