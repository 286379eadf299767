// The game logic of a top-down game at 1,000, 10,000 and 30,000 mobs in a room of 1280 × 720,
// written in KSC (compiled by tools/ksc) and stepped in this process with kilnrun's own start-up
// of the subsystems; the room is not drawn. Each benchmark's time is one step of its room:
//
// - BM_Game/N: the whole game. 200 walls of 32 × 32; N mobs of 16 × 16 steer toward a target
//   point with speed and direction, bounce off the room's edges (read from room_width and
//   room_height), turn round where place_meeting finds a wall ahead, and sort themselves with
//   depth = -y. One mob in 100 shoots: its alarm makes a bullet every 30 steps; a bullet dies
//   outside the room or in its collision event with a mob, which loses hp and at 0 is replaced.
//   A controller keeps a ds_list of the shooters and once a second heals every mob in a with.
// - BM_RoomReads/N: N mobs that only read room_width and room_height four times a step.
// - BM_Walls/N: N mobs walking to and fro among the 200 walls, each asking place_meeting for
//   the walls once a step.
// - BM_Spawn/N: N mobs sorting themselves with depth = -y while a spawner makes 10 sparks a step
//   (of a depth among theirs) that destroy themselves in their first step.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/InProcessGame.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kSizes[] = {1000, 10000, 30000};
constexpr int32_t kWidth = 1280, kHeight = 720;

std::map<std::string, int32_t> g_Rooms;  // "game_1000" ... → room index
bool g_Started = false;
std::vector<uint8_t> g_Bytes;

std::vector<kwdata::RoomInstance> Walls(int32_t wall) {
    std::vector<kwdata::RoomInstance> walls;
    for (int32_t i = 0; i < 200; ++i) walls.push_back({32 + (i * 97) % (kWidth - 64), 32 + (i * 53) % (kHeight - 64), wall});
    return walls;
}

std::vector<kwdata::RoomInstance> Mobs(int32_t mob, int32_t n) {
    std::vector<kwdata::RoomInstance> mobs;
    for (int32_t i = 0; i < n; ++i) mobs.push_back({(i * 37) % (kWidth - 16), (i * 61) % (kHeight - 16), mob});
    return mobs;
}

bool StartOnce() {
    if (g_Started) return Run_CurrentRoom() != nullptr;
    g_Started = true;
    games::GameSettings settings;
    settings.windowWidth = kWidth;
    settings.windowHeight = kHeight;
    games::GameBuilder b("gamelogic", settings);
    const int32_t mobSprite = b.Sprite("spr_mob", 16, 16, 0xFFFF0000);
    const int32_t wallSprite = b.Sprite("spr_wall", 32, 32, 0xFF808080);
    const int32_t bulletSprite = b.Sprite("spr_bullet", 4, 4, 0xFFFFFF00);
    const int32_t wall = b.SolidObject("obj_wall", wallSprite);

    // The whole game.
    const int32_t mob = b.Object("obj_mob", mobSprite);
    const int32_t bullet = b.Object("obj_bullet", bulletSprite);
    b.Event(mob, 0, 0,
            games::Ksc("hp = 3\nimage_speed = 0.25\nspeed = 2\n"
                       "tx = random(room_width - 16)\nty = random(room_height - 16)\n"
                       "shooter = id mod 100 == 0\nif shooter alarm[0] = 1 + id mod 30"));
    b.Event(mob, 3, 0,
            games::Ksc("if point_distance(x, y, tx, ty) < 8 {\n"
                       "    tx = random(room_width - 16)\n    ty = random(room_height - 16)\n}\n"
                       "direction = point_direction(x, y, tx, ty)\n"
                       "if x < 0 || x > room_width - 16 hspeed = -hspeed\n"
                       "if y < 0 || y > room_height - 16 vspeed = -vspeed\n"
                       "if place_meeting(x + hspeed, y + vspeed, obj_wall) {\n"
                       "    direction += 180\n    global.walls += 1\n}\n"
                       "depth = -y"));
    b.Event(mob, 2, 0, games::Ksc("instance_create(x + 8, y + 8, obj_bullet)\nglobal.made += 1\nalarm[0] = 30"));
    b.Event(bullet, 0, 0, games::Ksc("speed = 6\ndirection = random(360)"));
    b.Event(bullet, 3, 0,
            games::Ksc("if x < 0 || y < 0 || x > room_width || y > room_height instance_destroy()"));
    b.Event(bullet, 4, static_cast<uint32_t>(mob),
            games::Ksc("global.hits += 1\nother.hp -= 1\n"
                       "if other.hp <= 0 {\n    global.kills += 1\n"
                       "    with (other) {\n        instance_create(random(room_width - 16), random(room_height - 16), obj_mob)\n"
                       "        instance_destroy()\n    }\n}\n"
                       "instance_destroy()"));
    const int32_t controller = b.Object("obj_controller");
    b.Event(controller, 0, 0,
            games::Ksc("global.walls = 0\nglobal.made = 0\nglobal.hits = 0\nglobal.kills = 0\nglobal.heals = 0\n"
                       "shooters = ds_list_create()\nwith (obj_mob) if shooter ds_list_add(other.shooters, id)\nt = 0"));
    b.Event(controller, 3, 0,
            games::Ksc("t += 1\nif t mod 30 == 0 {\n    with (obj_mob) if hp < 3 {\n        hp += 1\n"
                       "        global.heals += 1\n    }\n}"));

    // Reading the room's size.
    const int32_t reader = b.Object("obj_reader", mobSprite);
    b.Event(reader, 3, 0,
            games::Ksc("if x < 0 || x > room_width - 16 n += 1\nif y < 0 || y > room_height - 16 n += 1"));
    b.Event(reader, 0, 0, games::Ksc("n = 0"));

    // Walking among the walls.
    const int32_t walker = b.Object("obj_walker", mobSprite);
    b.Event(walker, 0, 0, games::Ksc("hspeed = 1 - 2 * (id mod 2)\nn = 0"));
    b.Event(walker, 3, 0,
            games::Ksc("if x < 0 || x > 1264 hspeed = -hspeed\nif place_meeting(x + hspeed, y, obj_wall) n += 1"));

    // Sorting by depth while instances are made.
    const int32_t sorter = b.Object("obj_sorter", mobSprite);
    b.Event(sorter, 0, 0, games::Ksc("vy = 0.5 + (id mod 7) * 0.25"));
    b.Event(sorter, 3, 0, games::Ksc("y += vy\nif y > 704 y -= 704\ndepth = -y"));
    kwdata::GameObject sparkObject;
    sparkObject.name = "obj_spark";
    sparkObject.sprite = bulletSprite;
    sparkObject.depth = -360;
    const int32_t spark = b.Object(sparkObject);
    b.Event(spark, 3, 0, games::Ksc("instance_destroy()"));
    const int32_t spawner = b.Object("obj_spawner");
    b.Event(spawner, 3, 0, games::Ksc("repeat 10 instance_create(random(1264), random(704), obj_spark)"));

    // The first room is empty, so that the game starts at once.
    b.Room("rm_start", {});
    for (int32_t n : kSizes) {
        const std::string size = std::to_string(n);
        auto game = Walls(wall);
        for (const auto& m : Mobs(mob, n)) game.push_back(m);
        game.push_back({0, 0, controller});
        g_Rooms["game_" + size] = b.Room("rm_game_" + size, game);
        g_Rooms["reads_" + size] = b.Room("rm_reads_" + size, Mobs(reader, n));
        auto walls = Walls(wall);
        for (const auto& m : Mobs(walker, n)) walls.push_back(m);
        g_Rooms["walls_" + size] = b.Room("rm_walls_" + size, walls);
        auto spawn = Mobs(sorter, n);
        spawn.push_back({0, 0, spawner});
        g_Rooms["spawn_" + size] = b.Room("rm_spawn_" + size, spawn);
    }
    return InProcessGame_Start(b, "bench_game_logic", g_Bytes);
}

void StepRoom(benchmark::State& state, const std::string& kind) {
    const bool started = StartOnce();
    InProcessGame_StepRoom(state, started, started ? g_Rooms[kind + "_" + std::to_string(state.range(0))] : -1);
}

void BM_Game(benchmark::State& state) { StepRoom(state, "game"); }
void BM_RoomReads(benchmark::State& state) { StepRoom(state, "reads"); }
void BM_Walls(benchmark::State& state) { StepRoom(state, "walls"); }
void BM_Spawn(benchmark::State& state) { StepRoom(state, "spawn"); }

BENCHMARK(BM_Game)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomReads)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Walls)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Spawn)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace KW_LOCAL
}  // namespace
