// Scripts as a game's author writes them, compiled by tools/ksc and played by kilnrun -headless,
// against the same work in Lua 5.4 in the same run. Each shape is a room creation code (with the
// scripts and events it needs) that times its work with get_timer() and logs
// "@ <microseconds> <answer>"; start-up is not counted. Lua runs the same work in this process,
// timed the same way.
//
// The bytecode measured is pinned in shapes/<shape>.asm: what tools/ksc emitted for the shape's
// source when it was pinned, kept byte for byte, so that a change of the compiler never changes
// what is measured. Each run also compiles the sources with today's compiler and reports
// ksc_matches_pinned = 0 (with a note on stderr) where its output differs. KW_PIN_SHAPES=1 writes
// the files anew from today's compiler.
//
// Counters: runner_ms and lua_ms (the work's times), runner_vs_lua (their ratio); a with block's
// ns per instance over 100 and 10,000 instances and their ratio; step_event_us, the step event's
// cost per instance in a frame of 10,000 instances; a text built a character at a time to 100,000
// and to 300,000 characters (text_100k_ms, text_300k_ms and their ratio) and the 100,000 against
// Lua's table.concat (text_100k_vs_lua). With KW_BASELINE_KILNRUN naming the kilnrun of
// another build, each game is played by that one too, in the same iteration: baseline_ms and
// runner_vs_baseline, and the counters above prefixed "baseline_". Each statistic (median, mean,
// min) is taken of every counter over the repetitions. Five repetitions on one core:
//   taskset -c 2 build-test/bench/interpreter/bench_interpreter_compiled --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kilnrun/tests/games/SampleGame.h"

#ifdef KW_HAVE_LUA54
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {
namespace KW_LOCAL {

// Where a code entry's code belongs.
enum class Place { Script, Event, RoomCode };

struct CodeSource {
    Place place;
    std::string name;  // the script's name, or the code entry's
    std::string source;  // KSC
    int32_t object = -1;  // an event's object, type and number
    uint32_t type = 0, number = 0;
};

// A game: its objects and rooms (made by `build`, which answers the room that gets the creation
// code, or -1 when the codes name their places themselves), and its code.
struct Shape {
    std::string name;
    std::function<int32_t(games::GameBuilder&)> build;
    std::vector<CodeSource> code;
    bool headless = true;
    bool objectModel = false;  // a game of the object model (header flag 0x8000)
};

// The work a creation code times: `setup`, then `work`, logging the time and `answer`.
std::string Timed(const std::string& setup, const std::string& work, const std::string& answer) {
    return setup + "\nvar __t = get_timer()\n" + work + "\n__t = get_timer() - __t\n" +
           "show_debug_message(\"@ \" + string(__t) + \" \" + string(" + answer + "))\n";
}

int32_t OneRoom(games::GameBuilder& b) { return b.Room("room_work", {}); }

int32_t EnemyRoom(games::GameBuilder& b) {
    b.Object("obj_enemy");
    return b.Room("room_work", {});
}

const CodeSource kEnemyCreate{Place::Event, "enemy_create", "vx = 1\nhp = 100", 0, 0, 0};

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    shapes.push_back({"fib", OneRoom,
                      {{Place::Script, "scr_fib",
                        "if (argument0 < 2) return argument0\nreturn scr_fib(argument0 - 1) + scr_fib(argument0 - 2)"},
                       {Place::RoomCode, "room_code", Timed("", "var r = scr_fib(30)", "r")}}});
    shapes.push_back(
        {"loop", OneRoom, {{Place::RoomCode, "room_code", Timed("", "var i = 0\nwhile (i < 20000000) i = i + 1", "i")}}});
    shapes.push_back({"array", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var a, i, j\ni = 0\nwhile (i < 100) { a[i] = 0; i += 1 }",
                              "j = 0\nwhile (j < 50000) {\n i = 0\n while (i < 100) { a[i] = a[i] + 1; i += 1 }\n "
                              "j += 1\n}",
                              "a[7]")}}});
    shapes.push_back({"ids", EnemyRoom,
                      {kEnemyCreate,
                       {Place::RoomCode, "room_code",
                        Timed("var ids, n\nn = 0\nwhile (n < 100) { ids[n] = instance_create(0, 0, obj_enemy); n += 1 }",
                              "n = 0\nwhile (n < 2000000) {\n var e = ids[n mod 100]\n e.hp = e.hp - 1\n n += 1\n}",
                              "obj_enemy.hp")}}});
    shapes.push_back({"with", EnemyRoom,
                      {kEnemyCreate,
                       {Place::RoomCode, "room_code",
                        Timed("repeat (1000) instance_create(0, 0, obj_enemy)",
                              "repeat (3000) with (obj_enemy) { x += vx; hp -= 1 }", "obj_enemy.hp")}}});
    shapes.push_back({"method", EnemyRoom,
                      {kEnemyCreate,
                       {Place::Script, "scr_hit", "hp -= argument0"},
                       {Place::RoomCode, "room_code",
                        Timed("repeat (1000) instance_create(0, 0, obj_enemy)",
                              "repeat (2000) with (obj_enemy) scr_hit(1)", "obj_enemy.hp")}}});
    shapes.push_back({"builtin", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var d = 0\nvar i = 0",
                              "while (i < 5000000) { d += point_distance(0, 0, i, i); i += 1 }", "d")}}});
    shapes.push_back({"ds", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var l = ds_list_create()\nvar i = 0\nwhile (i < 100) { ds_list_add(l, i); i += 1 }\n"
                              "var v = 0\ni = 0",
                              "while (i < 5000000) { v += ds_list_find_value(l, i mod 100); i += 1 }", "v")}}});
    // A line of text built piece by piece, as a game builds its readouts: 20,000 lines of 50 numbers.
    shapes.push_back({"strings", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var total = 0\nvar i = 0",
                              "while (i < 20000) {\n var s = \"\"\n var j = 0\n"
                              " while (j < 50) { s += string(j) + \",\"; j += 1 }\n"
                              " total += string_length(s)\n i += 1\n}",
                              "total")}}});
    // One with block's cost per instance over 100 instances and over 10,000: a million visits each.
    shapes.push_back({"with_scaling",
                      [](games::GameBuilder& b) {
                          b.Object("obj_few");
                          b.Object("obj_many");
                          return b.Room("room_work", {});
                      },
                      {{Place::Event, "few_create", "vx = 1\nhp = 100", 0, 0, 0},
                       {Place::Event, "many_create", "vx = 1\nhp = 100", 1, 0, 0},
                       {Place::RoomCode, "room_code",
                        "repeat (100) instance_create(0, 0, obj_few)\n"
                        "repeat (10000) instance_create(0, 0, obj_many)\n"
                        "var t = get_timer()\nrepeat (10000) with (obj_few) { x += vx; hp -= 1 }\n"
                        "var few = get_timer() - t\n"
                        "t = get_timer()\nrepeat (100) with (obj_many) { x += vx; hp -= 1 }\n"
                        "var many = get_timer() - t\n"
                        "show_debug_message(\"@ \" + string(few) + \" \" + string(many))\n"}}});
    // Frames of 10,000 instances with the step event `x += d; d = -d` (room 0), then of 10,000
    // without an event (room 1); each room's clock logs "@ <microseconds per frame>" over 100
    // frames after 10 frames of warm-up. The run plays frames, so its first room has no creation code.
    const std::string clock =
        "frames += 1\n"
        "if (frames == 10) t = get_timer()\n"
        "if (frames == 110) {\n"
        " show_debug_message(\"@ \" + string((get_timer() - t) / 100))\n"
        " if (room == room_last) game_end() else room_goto_next()\n"
        "}";
    shapes.push_back({"step_frame",
                      [](games::GameBuilder& b) {
                          b.Object("obj_mover");
                          b.Object("obj_still");
                          b.Object("obj_clock");
                          for (int32_t object : {0, 1}) {
                              std::vector<kwdata::RoomInstance> instances(10001);
                              for (int32_t i = 0; i < 10000; ++i) {
                                  instances[i].object = object;
                                  instances[i].x = i % 640;
                                  instances[i].y = i / 640;
                              }
                              instances[10000].object = 2;
                              const int32_t room = b.Room(object == 0 ? "room_events" : "room_plain", instances);
                              b.Writer().RoomAt(room).speed = 9999;
                          }
                          return -1;
                      },
                      {{Place::Event, "mover_create", "d = 1", 0, 0, 0},
                       {Place::Event, "mover_step", "x += d\nd = -d", 0, 3, 0},
                       {Place::Event, "clock_create", "frames = 0\nt = 0", 2, 0, 0},
                       {Place::Event, "clock_begin_step", clock, 2, 3, 1}},
                      false});
    // A struct's method given to it by scriptref, called through the struct held in a local: it
    // reads and writes the struct's properties through `this`.
    shapes.push_back({"struct_method", OneRoom,
                      {{Place::Script, "hit",
                        "this.hp -= argument0\nif (this.hp < 0) this.hp = 100\nthis.x += this.vx\nreturn this.hp"},
                       {Place::RoomCode, "room_code",
                        Timed("var p = {hp: 100, x: 0, vx: 1}\np.hit = scriptref(hit)\nvar r = 0",
                              "for (var n = 0; n < 50000; n++) r += p.hit(1)", "r + p.x")}},
                      true, true});
    // A map with text keys, the keys held in a local array.
    shapes.push_back({"ds_map", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var keys, mp = ds_map_create()\n"
                              "for (var i = 0; i < 100; i++) { keys[i] = \"key\" + string(i); ds_map_add(mp, keys[i], 0) }",
                              "for (var n = 0; n < 2000000; n++) {\n var key = keys[n mod 100]\n"
                              " ds_map_replace(mp, key, ds_map_find_value(mp, key) + 1)\n}",
                              "ds_map_find_value(mp, \"key7\") + ds_map_size(mp)")}}});
    // A map counting keys that are texts built from numbers each time round, as a game tallies
    // what it has seen: the key is tested with ds_map_exists, then set to its count plus one or
    // to 1.
    shapes.push_back({"ds_map_numkeys", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var mp = ds_map_create()",
                              "for (var n = 0; n < 150000; n++) {\n var k = \"c\" + string(n mod 500)\n"
                              " if (ds_map_exists(mp, k)) ds_map_set(mp, k, ds_map_find_value(mp, k) + 1)\n"
                              " else ds_map_set(mp, k, 1)\n}",
                              "ds_map_find_value(mp, \"c7\") + ds_map_find_value(mp, \"c499\") + ds_map_size(mp)")}}});
    shapes.push_back({"array_2d", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var g, i, j\nfor (i = 0; i < 100; i++) for (j = 0; j < 100; j++) g[i, j] = 0",
                              "repeat (200) for (i = 0; i < 100; i++) for (j = 0; j < 100; j++) g[i, j] = g[i, j] + 1",
                              "g[7, 9] + g[99, 99]")}}});
    shapes.push_back({"switch", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var s = 0",
                              "for (var i = 0; i < 3000000; i++) {\n switch (i mod 10) {\n"
                              "  case 0: s += 1; break\n  case 1: s += 3; break\n  case 2: s -= 2; break\n"
                              "  case 3: s += 5; break\n  case 4: s += 7; break\n  case 5: s -= 1; break\n"
                              "  case 6: s += 2; break\n  case 7: s += 4; break\n  case 8: s -= 3; break\n"
                              "  case 9: s += 6; break\n }\n}",
                              "s")}}});
    shapes.push_back({"real_maths", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var s = 0, k = 0",
                              "repeat (3000000) {\n k += 1\n s += sqrt(k) * sin(k) - floor(k / 3)\n}", "s")}}});
    shapes.push_back({"text_functions", OneRoom,
                      {{Place::RoomCode, "room_code",
                        Timed("var total = 0",
                              "for (var i = 0; i < 300000; i++) {\n"
                              " var t = \"Item\" + string(i) + \":\" + string(i mod 7)\n"
                              " var p = string_pos(\":\", t)\n"
                              " total += string_length(string_upper(string_copy(t, 1, p - 1))) + p\n}",
                              "total")}}});
    // A text built a character at a time to 100,000 characters, then to 300,000: "@ <100,000's
    // microseconds> <300,000's> <the lengths' sum>".
    shapes.push_back({"text_building", OneRoom,
                      {{Place::RoomCode, "room_code",
                        "var t = get_timer()\nvar a = \"\"\n"
                        "for (var i = 0; i < 100000; i++) a += chr(65 + i mod 26)\n"
                        "var one = get_timer() - t\n"
                        "t = get_timer()\nvar b = \"\"\n"
                        "for (var i = 0; i < 300000; i++) b += chr(65 + i mod 26)\n"
                        "var three = get_timer() - t\n"
                        "show_debug_message(\"@ \" + string(one) + \" \" + string(three) + \" \" + "
                        "string(string_length(a) + string_length(b)))\n"}}});
    return shapes;
}

// A pinned code entry: its assembly, locals and argument count.
struct Pinned {
    std::string name;
    std::string assembly;
    std::vector<std::string> locals;
    uint16_t arguments = 0;
};

std::string PinnedPath(const Shape& shape) { return std::string(KW_SHAPES_DIR) + "/" + shape.name + ".asm"; }

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

// The file: for each entry a line "; code <name> arguments <n> locals <names>", its assembly, and
// "; end".
std::string PinnedText(const std::vector<Pinned>& entries) {
    std::string text;
    for (const Pinned& p : entries)
        text += "; code " + p.name + " arguments " + std::to_string(p.arguments) + " locals " + Joined(p.locals) +
                "\n" + p.assembly + (p.assembly.empty() || p.assembly.back() == '\n' ? "" : "\n") + "; end\n";
    return text;
}

bool ReadPinned(const std::string& path, std::vector<Pinned>* entries) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    Pinned* open = nullptr;
    while (std::getline(in, line)) {
        if (!open && line.rfind("; code ", 0) == 0) {
            std::istringstream words(line.substr(7));
            Pinned p;
            std::string word;
            words >> p.name >> word >> p.arguments >> word;
            while (words >> word) p.locals.push_back(word);
            entries->push_back(p);
            open = &entries->back();
        } else if (open && line == "; end") {
            open = nullptr;
        } else if (open) {
            open->assembly += line + "\n";
        } else {
            return false;
        }
    }
    return !open && !entries->empty();
}

std::string CodeName(const CodeSource& code) {
    return code.place == Place::Script ? kwdata::ScriptCodeName(code.name) : code.name;
}

// The game with its code from `text(entry)` (pinned assembly) or, when that is null, from the
// KSC sources.
games::SampleGame MakeGame(const Shape& shape, const std::vector<Pinned>* pinned) {
    games::SampleGame g("bench " + shape.name, shape.objectModel);
    g.headless = shape.headless;
    games::GameBuilder& b = g.game;
    const int32_t room = shape.build(b);
    for (size_t i = 0; i < shape.code.size(); ++i) {
        const CodeSource& c = shape.code[i];
        const std::string name = CodeName(c);
        const int32_t index = pinned ? b.Code(name, (*pinned)[i].assembly, (*pinned)[i].locals, (*pinned)[i].arguments)
                                     : b.Code(name, games::Ksc(c.source));
        if (c.place == Place::Script) b.Writer().AddScript(kwdata::Script{c.name, index});
        if (c.place == Place::Event) b.EventOf(c.object, c.type, c.number, name);
        if (c.place == Place::RoomCode) b.RoomCodeOf(room, name);
    }
    return g;
}

// What today's compiler makes of the shape's sources; false with the reason.
bool CompileToday(const Shape& shape, std::vector<Pinned>* entries, std::string* error) {
    games::SampleGame g = MakeGame(shape, nullptr);
    kwtest::TempFolder folder("bench_ksc_");
    if (!g.game.Write(folder.Path("game.win"), error)) return false;
    for (const CodeSource& c : shape.code) {
        const int32_t index = g.game.CodeIndex(CodeName(c));
        const kwdata::CodeEntry& entry = g.game.Writer().Code(index);
        entries->push_back({CodeName(c), g.game.CodeText(index), entry.locals, entry.argumentCount});
    }
    return true;
}

// The pinned code of the shape (written first from today's compiler when KW_PIN_SHAPES is set);
// `matches` tells whether today's compiler still emits it. False with the reason.
bool LoadShape(const Shape& shape, std::vector<Pinned>* pinned, bool* matches, std::string* error) {
    std::vector<Pinned> today;
    if (!CompileToday(shape, &today, error)) return false;
    const std::string path = PinnedPath(shape);
    const char* pin = std::getenv("KW_PIN_SHAPES");
    if (pin && std::string(pin) == "1") {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << PinnedText(today);
        if (!out) {
            *error = "cannot write " + path;
            return false;
        }
    }
    if (!ReadPinned(path, pinned) || pinned->size() != shape.code.size()) {
        *error = "no pinned bytecode in " + path + " (KW_PIN_SHAPES=1 writes it)";
        return false;
    }
    *matches = PinnedText(today) == PinnedText(*pinned);
    if (!*matches) std::cerr << "note: tools/ksc no longer emits " << path << " for the shape's source\n";
    return true;
}

// The kilnrun of another build to measure beside this one's, from KW_BASELINE_KILNRUN; "" for none.
std::string BaselineProgram() {
    const char* path = std::getenv("KW_BASELINE_KILNRUN");
    return path ? path : "";
}

// The end of a log, where a run tells why it ended.
std::string LogEnd(const std::string& log) { return log.size() > 2000 ? log.substr(log.size() - 2000) : log; }

// One run of the game (by `program`, "" for this build's kilnrun): its "@ " lines split into
// numbers; false with the reason.
bool Play(const games::SampleGame& game, std::vector<std::vector<double>>* lines, std::string* error,
          const std::string& program = "") {
    games::GameFolder folder;
    if (!program.empty()) folder.UseProgram(program);
    // A game is written once: each run writes a copy.
    games::SampleGame written = game;
    if (!folder.Write(written, "game.win", error)) return false;
    const games::Played played = folder.Finish(folder.Start("game.win", game.headless), "game.win");
    if (played.exitCode != 0) {
        *error = "the game ended with " + std::to_string(played.exitCode) + ": " + LogEnd(played.log);
        return false;
    }
    for (const std::string& line : games::GameLines(played.log)) {
        std::istringstream words(line);
        std::vector<double> numbers;
        double n;
        while (words >> n) numbers.push_back(n);
        lines->push_back(numbers);
    }
    if (lines->empty()) {
        *error = "the game logged nothing: " + LogEnd(played.log);
        return false;
    }
    return true;
}

struct Prepared {
    bool ok = false;
    std::string error;
    bool matches = false;
    games::SampleGame game{""};
};

Prepared Prepare(const std::string& name) {
    Prepared p;
    for (const Shape& shape : Shapes()) {
        if (shape.name != name) continue;
        std::vector<Pinned> pinned;
        if (!LoadShape(shape, &pinned, &p.matches, &p.error)) return p;
        p.game = MakeGame(shape, &pinned);
        p.ok = true;
        return p;
    }
    p.error = "no shape " + name;
    return p;
}

#ifdef KW_HAVE_LUA54
int NowMicroseconds(lua_State* lua) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    lua_pushnumber(lua, static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
    return 1;
}

// Runs the program (which answers its time in microseconds and its answer); false on an error.
bool RunLua(const std::string& program, double* micros, double* answer) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    lua_register(lua, "now_us", NowMicroseconds);
    const bool ok = luaL_dostring(lua, program.c_str()) == LUA_OK;
    if (ok) {
        *micros = lua_tonumber(lua, -2);
        *answer = lua_tonumber(lua, -1);
    }
    lua_close(lua);
    return ok;
}

std::string LuaTimed(const std::string& setup, const std::string& work, const std::string& answer) {
    return setup + "\nlocal __t = now_us()\n" + work + "\nreturn now_us() - __t, " + answer;
}

const char* kLuaEnemies = "local enemies = {} for k = 1, 1000 do enemies[k] = {x = 0, vx = 1, hp = 100} end";

std::string LuaProgram(const std::string& shape) {
    if (shape == "fib")
        return LuaTimed("local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end",
                        "local r = fib(30)", "r");
    if (shape == "loop") return LuaTimed("", "local i = 0 while i < 2e7 do i = i + 1 end", "i");
    if (shape == "array")
        return LuaTimed("local a = {} local i, j = 0, 0 while i < 100 do a[i] = 0 i = i + 1 end",
                        "j = 0 while j < 50000 do i = 0 while i < 100 do a[i] = a[i] + 1 i = i + 1 end j = j + 1 end",
                        "a[7]");
    if (shape == "ids")
        return LuaTimed("local ids = {} for n = 0, 99 do ids[n] = {hp = 100} end",
                        "local n = 0 while n < 2e6 do local e = ids[n % 100] e.hp = e.hp - 1 n = n + 1 end",
                        "ids[0].hp");
    if (shape == "with")
        return LuaTimed(kLuaEnemies,
                        "for r = 1, 3000 do for k = 1, #enemies do local e = enemies[k] e.x = e.x + e.vx "
                        "e.hp = e.hp - 1 end end",
                        "enemies[1].hp");
    if (shape == "method")
        return LuaTimed(std::string(kLuaEnemies) + " local function hit(e, d) e.hp = e.hp - d end",
                        "for r = 1, 2000 do for k = 1, #enemies do hit(enemies[k], 1) end end", "enemies[1].hp");
    if (shape == "builtin")
        return LuaTimed("local sqrt = math.sqrt local function point_distance(x1, y1, x2, y2) "
                        "local dx, dy = x2 - x1, y2 - y1 return sqrt(dx * dx + dy * dy) end local d, i = 0, 0",
                        "while i < 5e6 do d = d + point_distance(0, 0, i, i) i = i + 1 end", "d");
    if (shape == "ds")
        return LuaTimed("local l = {} for i = 0, 99 do l[i + 1] = i end local v, i = 0, 0",
                        "while i < 5e6 do v = v + rawget(l, i % 100 + 1) i = i + 1 end", "v");
    if (shape == "strings")
        return LuaTimed("local total, i = 0, 0",
                        "while i < 20000 do local s = \"\" local j = 0 while j < 50 do s = s .. tostring(j) .. \",\" "
                        "j = j + 1 end total = total + #s i = i + 1 end",
                        "total");
    if (shape == "struct_method")
        return LuaTimed("local P = {} P.__index = P "
                        "function P:hit(d) self.hp = self.hp - d if self.hp < 0 then self.hp = 100 end "
                        "self.x = self.x + self.vx return self.hp end "
                        "local p = setmetatable({hp = 100, x = 0, vx = 1}, P) local r = 0",
                        "for n = 1, 50000 do r = r + p:hit(1) end", "r + p.x");
    if (shape == "ds_map")
        return LuaTimed("local keys, mp = {}, {} for i = 0, 99 do local k = \"key\" .. i keys[i] = k mp[k] = 0 end",
                        "for n = 0, 2e6 - 1 do local key = keys[n % 100] mp[key] = mp[key] + 1 end",
                        "mp.key7 + 100");
    if (shape == "ds_map_numkeys")
        return LuaTimed("local mp = {} "
                        "local function size(t) local c = 0 for _ in pairs(t) do c = c + 1 end return c end",
                        "for n = 0, 149999 do local k = \"c\" .. n % 500 mp[k] = (mp[k] or 0) + 1 end",
                        "mp.c7 + mp.c499 + size(mp)");
    if (shape == "array_2d")
        return LuaTimed("local g = {} for i = 0, 99 do local row = {} for j = 0, 99 do row[j] = 0 end g[i] = row end",
                        "for r = 1, 200 do for i = 0, 99 do local row = g[i] for j = 0, 99 do row[j] = row[j] + 1 end "
                        "end end",
                        "g[7][9] + g[99][99]");
    if (shape == "switch")
        return LuaTimed("local s = 0",
                        "for i = 0, 3e6 - 1 do local k = i % 10 "
                        "if k == 0 then s = s + 1 elseif k == 1 then s = s + 3 elseif k == 2 then s = s - 2 "
                        "elseif k == 3 then s = s + 5 elseif k == 4 then s = s + 7 elseif k == 5 then s = s - 1 "
                        "elseif k == 6 then s = s + 2 elseif k == 7 then s = s + 4 elseif k == 8 then s = s - 3 "
                        "else s = s + 6 end end",
                        "s");
    if (shape == "real_maths")
        return LuaTimed("local sqrt, sin, floor = math.sqrt, math.sin, math.floor local s, k = 0.0, 0.0",
                        "for n = 1, 3e6 do k = k + 1 s = s + sqrt(k) * sin(k) - floor(k / 3) end", "s");
    if (shape == "text_functions")
        return LuaTimed("local find, sub, upper = string.find, string.sub, string.upper local total = 0",
                        "for i = 0, 299999 do local t = \"Item\" .. i .. \":\" .. i % 7 "
                        "local p = find(t, \":\", 1, true) total = total + #upper(sub(t, 1, p - 1)) + p end",
                        "total");
    if (shape == "text_building")
        return LuaTimed("local char, concat = string.char, table.concat",
                        "local t = {} for i = 0, 99999 do t[i + 1] = char(65 + i % 26) end local a = concat(t)",
                        "#a");
    return "";
}
#endif

// The answers agree to the figures string() keeps (two decimals).
bool SameAnswer(double a, double b) { return std::fabs(a - b) <= 0.01 + 1e-9 * std::fabs(b); }

// One shape per iteration: the game's work timed by the game, then Lua's.
void BM_Compiled(benchmark::State& state, const std::string& shape) {
    Prepared p = Prepare(shape);
    if (!p.ok) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    double runnerMicros = 0, luaMicros = 0, baselineMicros = 0;
    const std::string baseline = BaselineProgram();
    for (auto _ : state) {
        std::vector<std::vector<double>> lines;
        std::string error;
        if (!Play(p.game, &lines, &error) || lines[0].size() < 2) {
            state.SkipWithError(("the runner: " + error).c_str());
            return;
        }
        const double micros = lines[0][0], answer = lines[0][1];
        runnerMicros += micros;
        state.SetIterationTime(micros / 1e6);
        if (!baseline.empty()) {
            std::vector<std::vector<double>> before;
            if (!Play(p.game, &before, &error, baseline) || before[0].size() < 2) {
                state.SkipWithError(("the baseline: " + error).c_str());
                return;
            }
            baselineMicros += before[0][0];
        }
#ifdef KW_HAVE_LUA54
        double lua = 0, luaAnswer = 0;
        if (!RunLua(LuaProgram(shape), &lua, &luaAnswer)) {
            state.SkipWithError("the Lua program failed");
            return;
        }
        if (!SameAnswer(answer, luaAnswer)) {
            state.SkipWithError(("the runner answers " + std::to_string(answer) + ", Lua " + std::to_string(luaAnswer))
                                    .c_str());
            return;
        }
        luaMicros += lua;
#endif
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["runner_ms"] = runnerMicros / n / 1000;
    state.counters["ksc_matches_pinned"] = p.matches ? 1 : 0;
    if (!baseline.empty()) {
        state.counters["baseline_ms"] = baselineMicros / n / 1000;
        state.counters["runner_vs_baseline"] = runnerMicros / baselineMicros;
    }
#ifdef KW_HAVE_LUA54
    state.counters["lua_ms"] = luaMicros / n / 1000;
    state.counters["runner_vs_lua"] = runnerMicros / luaMicros;
#endif
}

// The programs measured: this build's kilnrun (counters without a prefix) and the baseline's
// ("baseline_"), when one is named.
std::vector<std::pair<std::string, std::string>> Programs() {
    std::vector<std::pair<std::string, std::string>> programs = {{"", ""}};
    if (!BaselineProgram().empty()) programs.emplace_back(BaselineProgram(), "baseline_");
    return programs;
}

// Plays the shape's game by each program once an iteration; each run's lines must hold at least
// `widths[i]` numbers on line i. `take(k, lines)` gets the lines of program k's run. Answers
// whether all went well (the benchmark is stopped with the reason otherwise).
template <typename Take>
bool PlayEach(benchmark::State& state, Prepared& p, const std::vector<size_t>& widths, Take take) {
    const auto programs = Programs();
    for (auto _ : state) {
        for (size_t k = 0; k < programs.size(); ++k) {
            std::vector<std::vector<double>> lines;
            std::string error;
            bool fits = Play(p.game, &lines, &error, programs[k].first) && lines.size() >= widths.size();
            for (size_t i = 0; fits && i < widths.size(); ++i) fits = lines[i].size() >= widths[i];
            if (!fits) {
                state.SkipWithError(("the runner: " + error).c_str());
                return false;
            }
            take(k, lines);
        }
    }
    return true;
}

// A with block's time per instance over 100 instances and over 10,000, and the ratio.
void BM_WithScaling(benchmark::State& state) {
    Prepared p = Prepare("with_scaling");
    if (!p.ok) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    const auto programs = Programs();
    std::vector<double> few(programs.size()), many(programs.size());
    const bool played = PlayEach(state, p, {2}, [&](size_t k, const std::vector<std::vector<double>>& lines) {
        few[k] += lines[0][0];
        many[k] += lines[0][1];
        if (k == 0) state.SetIterationTime((lines[0][0] + lines[0][1]) / 1e6);
    });
    if (!played) return;
    // A million visits each.
    const double n = static_cast<double>(state.iterations());
    for (size_t k = 0; k < programs.size(); ++k) {
        const std::string& prefix = programs[k].second;
        state.counters[prefix + "with_100_ns_per_instance"] = few[k] / n * 1000 / 1e6;
        state.counters[prefix + "with_10000_ns_per_instance"] = many[k] / n * 1000 / 1e6;
        state.counters[prefix + "with_10000_vs_100"] = many[k] / few[k];
    }
    state.counters["ksc_matches_pinned"] = p.matches ? 1 : 0;
}

// The step event's cost per instance: a frame of 10,000 instances with it against one without.
void BM_StepEventFrame(benchmark::State& state) {
    Prepared p = Prepare("step_frame");
    if (!p.ok) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    const auto programs = Programs();
    std::vector<double> withEvents(programs.size()), plain(programs.size());
    const bool played =
        PlayEach(state, p, {1, 1}, [&](size_t k, const std::vector<std::vector<double>>& lines) {
            withEvents[k] += lines[0][0];
            plain[k] += lines[1][0];
            if (k == 0) state.SetIterationTime(lines[0][0] / 1e6);
        });
    if (!played) return;
    const double n = static_cast<double>(state.iterations());
    for (size_t k = 0; k < programs.size(); ++k) {
        const std::string& prefix = programs[k].second;
        state.counters[prefix + "frame_with_events_us"] = withEvents[k] / n;
        state.counters[prefix + "frame_without_us"] = plain[k] / n;
        state.counters[prefix + "step_event_us"] = (withEvents[k] - plain[k]) / n / 10000;
    }
    state.counters["ksc_matches_pinned"] = p.matches ? 1 : 0;
}

// A text built a character at a time: 100,000 characters and 300,000, their ratio, and the
// 100,000 against Lua building the same text through table.concat.
void BM_TextBuilding(benchmark::State& state) {
    Prepared p = Prepare("text_building");
    if (!p.ok) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    const auto programs = Programs();
    std::vector<double> one(programs.size()), three(programs.size());
    double luaMicros = 0;
    const bool played = PlayEach(state, p, {3}, [&](size_t k, const std::vector<std::vector<double>>& lines) {
        one[k] += lines[0][0];
        three[k] += lines[0][1];
        if (k != 0) return;
        state.SetIterationTime(lines[0][0] / 1e6);
#ifdef KW_HAVE_LUA54
        double lua = 0, length = 0;
        if (RunLua(LuaProgram("text_building"), &lua, &length) && length == 100000 && lines[0][2] == 400000)
            luaMicros += lua;
        else
            luaMicros = NAN;
#endif
    });
    if (!played) return;
    if (std::isnan(luaMicros)) {
        state.SkipWithError("the texts' lengths are not 100,000 and 300,000, or the Lua program failed");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    for (size_t k = 0; k < programs.size(); ++k) {
        const std::string& prefix = programs[k].second;
        state.counters[prefix + "text_100k_ms"] = one[k] / n / 1000;
        state.counters[prefix + "text_300k_ms"] = three[k] / n / 1000;
        state.counters[prefix + "text_300k_vs_100k"] = three[k] / one[k];
    }
#ifdef KW_HAVE_LUA54
    state.counters["lua_concat_100k_ms"] = luaMicros / n / 1000;
    state.counters["text_100k_vs_lua"] = one[0] / luaMicros;
#endif
    state.counters["ksc_matches_pinned"] = p.matches ? 1 : 0;
}

// The least of the repetitions beside their median and mean: on a shared machine the least is
// the run that other work disturbed least.
double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void RegisterAll() {
    std::vector<std::pair<std::string, std::function<void(benchmark::State&)>>> all;
    for (const char* shape : {"fib", "loop", "array", "ids", "with", "method", "builtin", "ds", "strings",
                              "struct_method", "ds_map", "ds_map_numkeys", "array_2d", "switch", "real_maths",
                              "text_functions"})
        all.emplace_back("BM_Compiled/" + std::string(shape), [shape](benchmark::State& s) { BM_Compiled(s, shape); });
    all.emplace_back("BM_WithScaling", BM_WithScaling);
    all.emplace_back("BM_StepEventFrame", BM_StepEventFrame);
    all.emplace_back("BM_TextBuilding", BM_TextBuilding);
    for (auto& [name, run] : all)
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->Iterations(1)
            ->UseManualTime()
            ->ComputeStatistics("min", Least)
            ->Unit(benchmark::kMillisecond);
}

const bool g_Registered = (RegisterAll(), true);

}  // namespace KW_LOCAL
}  // namespace
