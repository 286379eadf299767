/*
 * Builds the benchmark's scene and carries its measurements between processes. The sprite places
 * and pixels are computed from fixed formulas, so the reference, which draws them directly, and
 * the runner, which gets them through the data file, show the same picture. The timing pair passes
 * through a one-line text file that a child writes and the parent reads back.
 */
#include "bench/frame/FrameScene.h"

#include <cstdio>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"

// The count must not be negative, because reserve takes it as an unsigned size.
std::vector<FramePlace> FrameScene_Places(int32_t count) {
    std::vector<FramePlace> places;
    places.reserve(static_cast<size_t>(count));
    uint32_t state = 12345u;
    // The state wraps at 32 bits, and the low 8 bits, the least random of such a generator, are
    // dropped. The first call turns 12345 into 87628868; shifted that is 342300, and modulo 1008
    // it gives x = 588.
    auto next = [&state](int32_t range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(range));
    };
    for (int32_t i = 0; i < count; ++i) {
        // Taking the sprite size off the range keeps each sprite wholly inside the window.
        const int32_t x = next(kFrameWindowWidth - kFrameSpriteSize);
        const int32_t y = next(kFrameWindowHeight - kFrameSpriteSize);
        places.push_back({x, y});
    }
    return places;
}

std::vector<uint8_t> FrameScene_SpriteRGBA() {
    // A shaded disc: opaque inside, clear in the corners.
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < kFrameSpriteSize; ++y) {
        for (int32_t x = 0; x < kFrameSpriteSize; ++x) {
            // Distances are doubled to stay whole around the centre at 7.5. Pixel (0, 7) gives 225
            // + 1 = 226, inside 256; corner (0, 0) gives 450, outside.
            const int32_t dx = 2 * x - 15, dy = 2 * y - 15;
            const bool inside = dx * dx + dy * dy <= 16 * 16;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(64 + x * 12), static_cast<uint8_t>(64 + y * 12), 200,
                                     static_cast<uint8_t>(inside ? 255 : 0)});
        }
    }
    return rgba;
}

bool FrameScene_WriteGame(int32_t count, const std::string& path, std::string* error) {
    kwdata::DataFileWriter w;
    w.AddCode(kwdata::EventCodeName("obj_timer", 3, 0));
    w.Header().displayName = "frame bench";
    w.Header().windowWidth = kFrameWindowWidth;
    w.Header().windowHeight = kFrameWindowHeight;

    std::vector<uint8_t> png;
    if (!kwdata::EncodePngRGBA(kFrameSpriteSize, kFrameSpriteSize, FrameScene_SpriteRGBA(), png, error)) return false;
    w.AddTexturePage(kwdata::TexturePage{0, png});
    const int16_t size = kFrameSpriteSize;
    w.AddPageEntry({0, 0, size, size, 0, 0, size, size, size, size, 0});
    kwdata::Sprite sprite;
    sprite.name = "spr_disc";
    sprite.width = sprite.height = kFrameSpriteSize;
    sprite.bboxRight = sprite.bboxBottom = kFrameSpriteSize - 1;
    // Frames are page entry numbers; 0 is the single entry added above.
    sprite.frames = {0};
    const int32_t spriteIndex = w.AddSprite(sprite);

    kwdata::GameObject disc;
    disc.name = "obj_disc";
    disc.sprite = spriteIndex;
    const int32_t discIndex = w.AddObject(disc);
    kwdata::GameObject timer;
    timer.name = "obj_timer";
    // The pair 3, 0 must match the one in the code name at the top.
    timer.events = {kwdata::ObjectEvent{3, 0, {0}}};
    const int32_t timerIndex = w.AddObject(timer);

    kwdata::Room room;
    room.name = "rm_frame";
    room.width = kFrameWindowWidth;
    room.height = kFrameWindowHeight;
    room.speed = 9999;
    room.colour = kFrameRoomColour;
    // The timer is placed even for a count of 0, since its step event ends the run.
    kwdata::RoomInstance timing;
    timing.object = timerIndex;
    room.instances.push_back(timing);
    for (const FramePlace& place : FrameScene_Places(count)) {
        kwdata::RoomInstance instance;
        instance.object = discIndex;
        instance.x = place.x;
        instance.y = place.y;
        room.instances.push_back(instance);
    }
    w.AddRoom(room);
    return w.WriteFile(path, error);
}

bool FrameTiming_Write(const std::string& path, const FrameTiming& timing) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    std::fprintf(f, "%lld %lld\n", static_cast<long long>(timing.frames), static_cast<long long>(timing.microseconds));
    // Buffered output may fail only on closing, so that result counts too.
    return std::fclose(f) == 0;
}

bool FrameTiming_Read(const std::string& path, FrameTiming* timing) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    long long frames = 0, microseconds = 0;
    const bool ok = std::fscanf(f, "%lld %lld", &frames, &microseconds) == 2;
    std::fclose(f);
    // Zero values are refused because the caller divides by them; *timing is then left untouched.
    if (!ok || frames <= 0 || microseconds <= 0) return false;
    timing->frames = frames;
    timing->microseconds = microseconds;
    return true;
}
