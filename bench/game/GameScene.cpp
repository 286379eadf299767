// The whole-game benchmark's game for the runner: an ordinary top-down game written in the
// scripting language, compiled by tools/ksc into a data file that kilnrun plays (compare.sh runs
// it, and bench/game/love/main.lua is the same game for LÖVE).
//
// A 1280 x 720 room, 200 static 32 x 32 walls and N mobs (a 16 x 16 sprite of 4 frames at
// image_speed 0.25). Each mob steers toward a target point (direction turned by at most 6
// degrees a step), bounces off the room's edges, tests place_meeting(x + hspeed, y + vspeed,
// obj_wall) before moving and turns round on a hit, and sets depth = -y. One mob in 100 is a
// shooter whose alarm makes a bullet every 30 steps; a bullet dies outside the room or in its
// collision event with a mob, which loses a hit point and at 0 is destroyed and replaced. A
// controller keeps a ds_list of the shooters, draws the score with draw_text and once a second
// heals every mob through with (obj_mob).
//
// Every random number comes from the same 32-bit linear congruential generator as the LÖVE
// game's, one stream for the controller (seed 12345: the walls, and each mob's seed) and one a
// mob (its places, targets, speed and alarm), so both games play the same room from the same
// seed whatever order their mobs die in.
//
// The clock (object 0, the only begin-step event, drawn first at depth 1,000,000) times each
// frame from its begin step to the next one's, and the step apart: from its begin step to its
// draw event, the first of the frame. That is everything of the step (alarms, step events,
// motion, collisions, the depth re-sorts, the deletion of destroyed instances) and the two
// pieces of the room's drawing that come before any draw event (the clear and the gathering of
// the draw list, about 1 ms a frame of 45 at 10,000 mobs), but not the walk that advances every
// instance's image_index before the begin-step events, which counts in the frame only. The
// timing is the game's own: two get_timer() calls and a ds_list_add a frame. After WARMUP
// frames it keeps FRAMES frames, then logs
//   @ result frames F frame_us <median> step_us <median> hits H bullets B wall_tests W heals E
//     kills K mobs M
// (the counts over all WARMUP + FRAMES steps) and ends the game.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "kilnrun/tests/games/GameBuilder.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

using games::Ksc;

constexpr int32_t kRoomWidth = 1280, kRoomHeight = 720;
constexpr int32_t kMobSize = 16, kMobFrames = 4, kWallSize = 32, kBulletSize = 4;

// The one texture page: the mob's 4 frames side by side, then the bullet, then the wall. Its
// pixels are the ones bench/game/love/main.lua makes.
constexpr int32_t kPageWidth = 128, kPageHeight = 32;
constexpr int32_t kBulletLeft = 64, kWallLeft = 96;

void Put(std::vector<uint8_t>& rgba, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = &rgba[static_cast<size_t>((y * kPageWidth + x) * 4)];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

std::vector<uint8_t> PagePixels() {
    std::vector<uint8_t> rgba(static_cast<size_t>(kPageWidth * kPageHeight * 4), 0);
    for (int32_t f = 0; f < kMobFrames; ++f)
        for (int32_t y = 0; y < kMobSize; ++y)
            for (int32_t x = 0; x < kMobSize; ++x) {
                const int32_t dx = 2 * x - 15, dy = 2 * y - 15;
                if (dx * dx + dy * dy <= 256)
                    Put(rgba, f * kMobSize + x, y, static_cast<uint8_t>(64 + x * 12), static_cast<uint8_t>(64 + y * 12),
                        static_cast<uint8_t>(80 + f * 50), 255);
            }
    for (int32_t y = 0; y < kBulletSize; ++y)
        for (int32_t x = 0; x < kBulletSize; ++x) Put(rgba, kBulletLeft + x, y, 255, 230, 60, 255);
    for (int32_t y = 0; y < kWallSize; ++y)
        for (int32_t x = 0; x < kWallSize; ++x) {
            const bool edge = x == 0 || y == 0 || x == kWallSize - 1 || y == kWallSize - 1;
            Put(rgba, kWallLeft + x, y, edge ? 60 : 120, edge ? 60 : 120, edge ? 70 : 130, 255);
        }
    return rgba;
}

// A sprite of `frames` frames of size x size side by side on the page from `left`, collided
// with by its bounding box.
int32_t AddSprite(kwdata::DataFileWriter& w, const std::string& name, int16_t page, int32_t left, int32_t size,
                  int32_t frames) {
    kwdata::Sprite sprite;
    sprite.name = name;
    sprite.width = sprite.height = size;
    sprite.bboxRight = sprite.bboxBottom = size - 1;
    sprite.precise = false;
    const auto s = static_cast<int16_t>(size);
    for (int32_t f = 0; f < frames; ++f)
        sprite.frames.push_back(
            w.AddPageEntry({static_cast<int16_t>(left + f * size), 0, s, s, 0, 0, s, s, s, s, page}));
    return w.AddSprite(sprite);
}

// The controller's stream and each mob's: scr_rand(n) answers a whole number below n from the
// instance's own `seed`.
const char* kRand = R"(
seed = (seed * 1664525 + 1013904223) mod 4294967296
return floor(seed / 256) mod argument0
)";

const char* kNewTarget = R"(
tx = scr_rand(room_width - 16)
ty = scr_rand(room_height - 16)
)";

// The median of a ds_list of numbers (sorted in place).
const char* kMedian = R"(
ds_list_sort(argument0, true)
var n = ds_list_size(argument0)
if (n mod 2 == 1) return ds_list_find_value(argument0, n div 2)
return (ds_list_find_value(argument0, n div 2 - 1) + ds_list_find_value(argument0, n div 2)) / 2
)";

// A mob's end: counted, taken off the shooters' list, and replaced by a mob that goes on with its
// stream (and is a shooter when it was).
const char* kMobDie = R"(
global.kills += 1
if (shooter) ds_list_delete(global.shooters, ds_list_find_index(global.shooters, id))
global.spawn_seed = seed
global.spawn_shooter = shooter
instance_create(0, 0, obj_mob)
instance_destroy()
)";

const char* kMobCreate = R"(
seed = global.spawn_seed
shooter = global.spawn_shooter
x = scr_rand(room_width - 16)
y = scr_rand(room_height - 16)
while (place_meeting(x, y, obj_wall)) {
    x = scr_rand(room_width - 16)
    y = scr_rand(room_height - 16)
}
hp = 3
speed = 1 + scr_rand(3) * 0.5
scr_new_target()
image_speed = 0.25
depth = -y
if (shooter) {
    alarm[0] = 1 + scr_rand(30)
    ds_list_add(global.shooters, id)
}
)";

const char* kMobStep = R"(
var want = point_direction(x, y, tx, ty)
direction += clamp(angle_difference(want, direction), -6, 6)
if (x < 0 || x > room_width - 16) {
    hspeed = -hspeed
    x = clamp(x, 0, room_width - 16)
}
if (y < 0 || y > room_height - 16) {
    vspeed = -vspeed
    y = clamp(y, 0, room_height - 16)
}
global.wall_tests += 1
if (place_meeting(x + hspeed, y + vspeed, obj_wall)) {
    direction += 180
    scr_new_target()
} else if (point_distance(x, y, tx, ty) < speed) {
    scr_new_target()
}
depth = -y
)";

const char* kMobAlarm = R"(
var bx = x + 6 + lengthdir_x(18, direction)
var by = y + 6 + lengthdir_y(18, direction)
var b = instance_create(bx, by, obj_bullet)
b.direction = direction
b.speed = 4
global.bullets += 1
alarm[0] = 30
)";

const char* kBulletStep = R"(
if (x < 0 || x > room_width || y < 0 || y > room_height) instance_destroy()
)";

const char* kBulletHitsMob = R"(
global.hits += 1
other.hp -= 1
if (other.hp <= 0) with (other) scr_mob_die()
instance_destroy()
)";

const char* kControlStep = R"(
ticks += 1
if (ticks mod 60 == 0) {
    with (obj_mob) if (hp < 3) {
        hp += 1
        global.heals += 1
    }
}
)";

const char* kControlDraw = R"(
draw_text(8, 8, "hits " + string(global.hits) + "  kills " + string(global.kills) + "  shooters " +
          string(ds_list_size(global.shooters)))
)";

std::string ControlCreate(int32_t mobs) {
    return R"(
seed = 12345
ticks = 0
global.hits = 0
global.bullets = 0
global.wall_tests = 0
global.heals = 0
global.kills = 0
global.shooters = ds_list_create()
repeat (200) {
    var wx = scr_rand(room_width - 32)
    var wy = scr_rand(room_height - 32)
    instance_create(wx, wy, obj_wall)
}
var i = 0
repeat ()" + std::to_string(mobs) +
           R"() {
    global.spawn_seed = scr_rand(16777216)
    global.spawn_shooter = (i mod 100 == 0)
    instance_create(0, 0, obj_mob)
    i += 1
}
)";
}

const char* kClockCreate = R"(
frame = 0
last = 0
frame_times = ds_list_create()
step_times = ds_list_create()
)";

std::string ClockBeginStep(int32_t warmup, int32_t frames) {
    const std::string w = std::to_string(warmup), end = std::to_string(warmup + frames + 1);
    return R"(
var now = get_timer()
frame += 1
if (frame > )" + w + R"( + 1) ds_list_add(frame_times, now - last)
last = now
if (frame == )" + end + R"() {
    show_debug_message("@ result frames " + string(ds_list_size(frame_times)) +
        " frame_us " + string(scr_median(frame_times)) + " step_us " + string(scr_median(step_times)) +
        " hits " + string(global.hits) + " bullets " + string(global.bullets) +
        " wall_tests " + string(global.wall_tests) + " heals " + string(global.heals) +
        " kills " + string(global.kills) + " mobs " + string(instance_number(obj_mob)))
    game_end()
}
)";
}

std::string ClockDraw(int32_t warmup, int32_t frames) {
    return "if (frame > " + std::to_string(warmup) + " && frame <= " + std::to_string(warmup + frames) +
           ") ds_list_add(step_times, get_timer() - last)\n";
}

bool WriteGame(int32_t mobs, int32_t warmup, int32_t frames, const std::string& path, std::string* error) {
    games::GameSettings settings;
    settings.windowWidth = kRoomWidth;
    settings.windowHeight = kRoomHeight;
    settings.roomColour = 0x402010;
    games::GameBuilder b("game bench", settings);
    kwdata::DataFileWriter& w = b.Writer();

    std::vector<uint8_t> png;
    if (!kwdata::EncodePngRGBA(kPageWidth, kPageHeight, PagePixels(), png, error)) return false;
    const auto page = static_cast<int16_t>(w.AddTexturePage(kwdata::TexturePage{0, png}));
    const int32_t mobSprite = AddSprite(w, "spr_mob", page, 0, kMobSize, kMobFrames);
    const int32_t bulletSprite = AddSprite(w, "spr_bullet", page, kBulletLeft, kBulletSize, 1);
    const int32_t wallSprite = AddSprite(w, "spr_wall", page, kWallLeft, kWallSize, 1);

    // Object 0 is the clock: the begin-step event lists start with it.
    auto object = [&](const std::string& name, int32_t sprite, int32_t depth) {
        kwdata::GameObject o;
        o.name = name;
        o.sprite = sprite;
        o.depth = depth;
        return b.Object(o);
    };
    const int32_t clock = object("obj_clock", -1, 1000000);
    const int32_t control = object("obj_control", -1, -10000);
    object("obj_wall", wallSprite, 100);
    const int32_t mob = object("obj_mob", mobSprite, 0);
    const int32_t bullet = object("obj_bullet", bulletSprite, -1000);

    b.Script("scr_rand", Ksc(kRand));
    b.Script("scr_new_target", Ksc(kNewTarget));
    b.Script("scr_median", Ksc(kMedian));
    b.Script("scr_mob_die", Ksc(kMobDie));
    constexpr uint32_t kCreate = 0, kAlarm = 2, kStep = 3, kCollision = 4, kDraw = 8;
    b.Event(clock, kCreate, 0, Ksc(kClockCreate));
    b.Event(clock, kStep, 1, Ksc(ClockBeginStep(warmup, frames)));
    b.Event(clock, kDraw, 0, Ksc(ClockDraw(warmup, frames)));
    b.Event(control, kCreate, 0, Ksc(ControlCreate(mobs)));
    b.Event(control, kStep, 0, Ksc(kControlStep));
    b.Event(control, kDraw, 0, Ksc(kControlDraw));
    b.Event(mob, kCreate, 0, Ksc(kMobCreate));
    b.Event(mob, kStep, 0, Ksc(kMobStep));
    b.Event(mob, kAlarm, 0, Ksc(kMobAlarm));
    b.Event(bullet, kStep, 0, Ksc(kBulletStep));
    b.Event(bullet, kCollision, static_cast<uint32_t>(mob), Ksc(kBulletHitsMob));

    kwdata::RoomInstance clockInstance, controlInstance;
    clockInstance.object = clock;
    controlInstance.object = control;
    const int32_t room = b.Room("rm_game", {clockInstance, controlInstance});
    // Unthrottled: the loop never waits for the room's speed.
    w.RoomAt(room).speed = 9999;
    return b.Write(path, error);
}

int32_t Number(const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
    using namespace KW_LOCAL;
    if (argc != 6 || std::string(argv[1]) != "--write-game") {
        std::cerr << "usage: " << argv[0] << " --write-game MOBS WARMUP FRAMES FILE\n"
                  << "writes the whole-game benchmark's data file (bench/game/compare.sh plays it)\n";
        return 2;
    }
    const int32_t mobs = Number(argv[2]), warmup = Number(argv[3]), frames = Number(argv[4]);
    if (mobs < 1 || warmup < 1 || frames < 1) {
        std::cerr << "MOBS, WARMUP and FRAMES must be whole numbers above 0\n";
        return 2;
    }
    std::string error;
    if (!WriteGame(mobs, warmup, frames, argv[5], &error)) {
        std::cerr << "cannot write " << argv[5] << ": " << error << "\n";
        return 1;
    }
    return 0;
}
