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
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"

// A 64 x 48 room on one texture page of 32 x 16: a sprite of 16 x 16 in four quadrants (red,
// green, blue, white; origin 8, 8) on the left, a background of 16 x 16 (cyan over grey) on
// the right. Instance 1 draws the sprite plainly at (20, 20), instance 2 twice as wide at
// (20, 40); the background sits untiled at (40, 24), on black.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kCyan = 0xFF00FFFF, kGrey = 0xFF808080, kBlack = 0xFF000000;

// A data file with the test game's code table and one texture page, rows 0 to height - 1: the
// sprite's entry (0) from x 0, the background's entry (1) beside it.
inline kwdata::DataFileWriter PagedGame(const char* displayName, std::vector<uint8_t> page, int16_t spriteWidth,
                                        int16_t backgroundWidth, int16_t height) {
    kwdata::DataFileWriter w;
    for (const char* name : TESTGAME_CODE_ORDER) w.AddCode(name);
    w.Header().displayName = displayName;
    w.AddTexturePage(kwdata::TexturePage{0, std::move(page)});
    w.AddPageEntry({0, 0, spriteWidth, height, 0, 0, spriteWidth, height, spriteWidth, height, 0});
    w.AddPageEntry({spriteWidth, 0, backgroundWidth, height, 0, 0, backgroundWidth, height, backgroundWidth, height, 0});
    return w;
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


class KilnRunScene : public KilnRunProcess {
protected:
    // withBuiltins: an object at depth -10 whose draw event draws through the built-ins.
    // withParticles: the sprite once more at depth 10 at (36, 20), and an object whose create
    // event makes a particle system at depth 5 with a green square from (20, 12) to (36, 28).
    // withEmitter: an object whose create event makes, through the particle built-ins, an
    // emitter streaming red squares of 16 x 16 at (48, 8).
    static kwdata::DataFileWriter Scene(bool withBuiltins = false, bool withParticles = false,
                                        bool withEmitter = false) {
        kwdata::DataFileWriter w = PagedGame("kilnrun scene", ScenePage(), 16, 16, 16);
        w.Header().windowWidth = 64;
        w.Header().windowHeight = 48;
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

        kwdata::GameObject shown;
        shown.name = "obj_shown";
        shown.sprite = spriteIndex;
        const int32_t shownIndex = w.AddObject(shown);
        kwdata::GameObject reader;
        reader.name = "obj_pixels";
        int32_t code = 0;
        for (const char* name : TESTGAME_CODE_ORDER) {
            if (std::string(name) == TESTGAME_PIXELS_STEP) break;
            ++code;
        }
        reader.events = {kwdata::ObjectEvent{3, 0, {code}}};
        const int32_t readerIndex = w.AddObject(reader);

        kwdata::Room room;
        room.name = "scene";
        room.width = 64, room.height = 48;
        room.speed = 60;
        room.colour = 0x000000;
        kwdata::RoomBackground placed;
        placed.visible = true;
        placed.background = backgroundIndex;
        placed.x = 40, placed.y = 24;
        placed.tileX = placed.tileY = false;
        room.backgrounds = {placed};
        kwdata::RoomInstance plain;
        plain.object = shownIndex;
        plain.x = 20, plain.y = 20;
        kwdata::RoomInstance wide = plain;
        wide.y = 40;
        wide.scaleX = 2;
        kwdata::RoomInstance pixels;
        pixels.object = readerIndex;
        room.instances = {plain, wide, pixels};
        if (withBuiltins) {
            kwdata::GameObject drawer;
            drawer.name = "obj_builtins";
            drawer.depth = -10;
            drawer.events = {Event(8, 0, TESTGAME_BUILTINS_DRAW)};
            kwdata::RoomInstance placed;
            placed.object = w.AddObject(drawer);
            room.instances.push_back(placed);
        }
        if (withParticles) {
            kwdata::GameObject deep;
            deep.name = "obj_deep";
            deep.sprite = spriteIndex;
            deep.depth = 10;
            kwdata::RoomInstance placed;
            placed.object = w.AddObject(deep);
            placed.x = 36, placed.y = 20;
            room.instances.push_back(placed);
            kwdata::GameObject maker;
            maker.name = "obj_particles";
            maker.events = {Event(0, 0, TESTGAME_PARTICLES_CREATE)};
            placed = kwdata::RoomInstance{};
            placed.object = w.AddObject(maker);
            room.instances.push_back(placed);
        }
        if (withEmitter) {
            kwdata::GameObject emitter;
            emitter.name = "obj_emitter";
            emitter.events = {Event(0, 0, TESTGAME_EMITTER_CREATE)};
            kwdata::RoomInstance placed;
            placed.object = w.AddObject(emitter);
            room.instances.push_back(placed);
        }
        w.AddRoom(room);
        return w;
    }
};
