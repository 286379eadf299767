// The scene the drawing tests of kilnrun play: a room of one texture page's sprite and
// background, read back through the test game's pixel rows.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"
#include "kilnrun/tests/games/GameBuilder.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"

// A 64 x 48 room on one texture page of 32 x 16: a sprite of 16 x 16 in four quadrants (red,
// green, blue, white; origin 8, 8) on the left, a background of 16 x 16 (cyan over grey) on
// the right. Instance 1 draws the sprite plainly at (20, 20), instance 2 twice as wide at
// (20, 40); the background sits untiled at (40, 24), on black.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kCyan = 0xFF00FFFF, kGrey = 0xFF808080, kBlack = 0xFF000000;

// A file for the test game with one texture page, rows 0 to height - 1: the sprite's entry (0)
// from x 0, the background's entry (1) beside it. Its window and rooms are 64 x 48.
inline games::GameBuilder PagedGame(const char* displayName, std::vector<uint8_t> page, int16_t spriteWidth,
                                    int16_t backgroundWidth, int16_t height, uint32_t roomColour) {
    games::GameBuilder game = TestGameBuilder(displayName, SmallTestGameSettings(roomColour));
    kwdata::DataFileWriter& w = game.Writer();
    w.AddTexturePage(kwdata::TexturePage{0, std::move(page)});
    w.AddPageEntry({0, 0, spriteWidth, height, 0, 0, spriteWidth, height, spriteWidth, height, 0});
    w.AddPageEntry({spriteWidth, 0, backgroundWidth, height, 0, 0, backgroundWidth, height, backgroundWidth, height, 0});
    return game;
}

// A one-frame sprite on page entry 0 whose box is the whole sprite.
inline kwdata::Sprite SpriteOfFirstEntry(const char* name, int32_t width, int32_t height) {
    kwdata::Sprite sprite;
    sprite.name = name;
    sprite.width = width, sprite.height = height;
    sprite.bboxRight = width - 1, sprite.bboxBottom = height - 1;
    sprite.frames = {0};
    return sprite;
}

inline uint32_t SpriteTexel(int x, int y) { return y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite); }
inline uint32_t BackgroundTexel(int, int y) { return y < 8 ? kCyan : kGrey; }

inline std::vector<uint8_t> ScenePage() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t c = x < 16 ? SpriteTexel(x, y) : BackgroundTexel(x - 16, y);
            rgba.insert(rgba.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)});
        }
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(kwdata::EncodePngRGBA(32, 16, rgba, png, &error)) << error;
    return png;
}

// What the room must look like, from the origins and positions above.
inline std::vector<uint32_t> ExpectedScene() {
    std::vector<uint32_t> image(64 * 48, kBlack);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image[(24 + y) * 64 + 40 + x] = BackgroundTexel(x, y);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image[(20 - 8 + y) * 64 + 20 - 8 + x] = SpriteTexel(x, y);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) image[(40 - 8 + y) * 64 + 20 - 16 + x] = SpriteTexel(x / 2, y);
    return image;
}

// The "pixels <row>:" lines of the test game, as 0xAARRGGBB values.
inline std::vector<uint32_t> LoggedPixels(const std::string& log) {
    std::vector<uint32_t> pixels;
    for (const std::string& line : LinesStarting(log, "pixels ")) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream values(line.substr(colon + 1));
        std::string word;
        while (values >> word) pixels.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    }
    return pixels;
}

// An object whose step event logs the frame as the test game's pixel rows.
inline const TestObject kPixelsReader = {"obj_pixels", {{3, 0, TESTGAME_PIXELS_STEP}}};

// A black 64 x 48 room of an instance of the object, then the pixels reader.
inline games::GameBuilder PixelsGame(const TestObject& object) {
    return TestGameFile({object, kPixelsReader}, false, SmallTestGameSettings());
}

class KilnRunScene : public KilnRunProcess {
protected:
    // withBuiltins: an object at depth -10 whose draw event draws through the built-ins.
    // withParticles: the sprite once more at depth 10 at (36, 20), and an object whose create
    // event makes a particle system at depth 5 with a green square from (20, 12) to (36, 28).
    // withEmitter: an object whose create event makes, through the particle built-ins, an
    // emitter streaming red squares of 16 x 16 at (48, 8).
    static games::GameBuilder Scene(bool withBuiltins = false, bool withParticles = false, bool withEmitter = false) {
        games::GameBuilder game = PagedGame("kilnrun scene", ScenePage(), 16, 16, 16, 0x000000);
        kwdata::DataFileWriter& w = game.Writer();
        kwdata::Sprite sprite = SpriteOfFirstEntry("spr_quadrants", 16, 16);
        sprite.originX = 8, sprite.originY = 8;
        const int32_t spriteIndex = w.AddSprite(sprite);
        kwdata::Background background;
        background.name = "bg_stripes";
        background.pageEntry = 1;
        const int32_t backgroundIndex = w.AddBackground(background);
        kwdata::Path path;
        path.name = "pth_corner";
        path.points = {{0, 0, 100}, {20, 0, 100}, {20, 20, 50}};
        w.AddPath(path);

        kwdata::RoomInstance plain;
        plain.object = game.Object("obj_shown", spriteIndex);
        plain.x = 20, plain.y = 20;
        kwdata::RoomInstance wide = plain;
        wide.y = 40;
        wide.scaleX = 2;
        std::vector<kwdata::RoomInstance> instances = {plain, wide, AddTestObject(game, kPixelsReader)};
        if (withBuiltins) {
            kwdata::GameObject drawer;
            drawer.name = "obj_builtins";
            drawer.depth = -10;
            instances.push_back(AddTestObject(game, drawer, {{8, 0, TESTGAME_BUILTINS_DRAW}}));
        }
        if (withParticles) {
            kwdata::GameObject deep;
            deep.name = "obj_deep";
            deep.sprite = spriteIndex;
            deep.depth = 10;
            instances.push_back(AddTestObject(game, deep, {}));
            instances.back().x = 36, instances.back().y = 20;
            instances.push_back(AddTestObject(game, {"obj_particles", {{0, 0, TESTGAME_PARTICLES_CREATE}}}));
        }
        if (withEmitter) instances.push_back(AddTestObject(game, {"obj_emitter", {{0, 0, TESTGAME_EMITTER_CREATE}}}));
        const int32_t room = game.Room("scene", instances);
        kwdata::RoomBackground placed;
        placed.visible = true;
        placed.background = backgroundIndex;
        placed.x = 40, placed.y = 24;
        placed.tileX = placed.tileY = false;
        w.RoomAt(room).backgrounds = {placed};
        return game;
    }
};
