// Walkers on an open path from (0, 0) to (100, 0) (point speeds 100, so a path speed of s moves
// the position by s / 100 a step), each started where the path begins with one end action and
// one speed: paused (speed 0) at the start, paused at the end (started backwards, then its speed
// set to 0), 40 forwards and backwards (overshooting an end on the third step), and 25 forwards
// and backwards (landing exactly on an end on the fourth step). After each of four steps a walker
// notes its x and its position in hundredths; then it logs them with the end-of-path events it
// had, whether it still follows the path, and its path speed.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

struct EndActionCase {
    const char* label;
    int action;
    const char* start;  // how the walker starts (KSC, run by the walker)
    const char* expected;
};

constexpr const char* kPausedAtStart = "path_start(global.line, 0, A, true)";
constexpr const char* kPausedAtEnd = "path_start(global.line, -1, A, true); path_speed = 0";
constexpr const char* kForwards40 = "path_start(global.line, 40, A, true)";
constexpr const char* kBackwards40 = "path_start(global.line, -40, A, true)";
constexpr const char* kOntoTheEnd = "path_start(global.line, 25, A, true)";
constexpr const char* kOntoTheStart = "path_start(global.line, -25, A, true)";

// x@position after each step; the end-of-path events; on the path; path speed. Worked out with
// x = origin + 100 × position and the end actions: 0 stop at position 1 (placed at the end, also
// running backwards), 1 round again keeping the overshoot, 2 move the origin on by end minus start
// (100) keeping the overshoot, 3 turn round mirroring the overshoot, any other value stop at
// position 1 whatever the speed. A step landing exactly on the start counts as reaching the start;
// a paused walker stays where it stands for actions 0 to 3.
const EndActionCase kCases[] = {
    {"stop, paused at the start", 0, kPausedAtStart, "0@0 0@0 0@0 0@0, ends 0, on the path 1, speed 0"},
    {"stop, paused at the end", 0, kPausedAtEnd, "100@100 100@100 100@100 100@100, ends 0, on the path 1, speed 0"},
    {"stop, 40", 0, kForwards40, "40@40 80@80 100@100 100@100, ends 1, on the path 0, speed 40"},
    {"stop, -40", 0, kBackwards40, "60@60 20@20 100@100 100@100, ends 1, on the path 0, speed -40"},
    {"stop, 25 onto the end", 0, kOntoTheEnd, "25@25 50@50 75@75 100@100, ends 1, on the path 0, speed 25"},
    {"stop, -25 onto the start", 0, kOntoTheStart, "75@75 50@50 25@25 100@100, ends 1, on the path 0, speed -25"},
    {"restart, paused at the start", 1, kPausedAtStart, "0@0 0@0 0@0 0@0, ends 0, on the path 1, speed 0"},
    {"restart, paused at the end", 1, kPausedAtEnd, "100@100 100@100 100@100 100@100, ends 0, on the path 1, speed 0"},
    {"restart, 40", 1, kForwards40, "40@40 80@80 20@20 60@60, ends 1, on the path 1, speed 40"},
    {"restart, -40", 1, kBackwards40, "60@60 20@20 80@80 40@40, ends 1, on the path 1, speed -40"},
    {"restart, 25 onto the end", 1, kOntoTheEnd, "25@25 50@50 75@75 0@0, ends 1, on the path 1, speed 25"},
    {"restart, -25 onto the start", 1, kOntoTheStart, "75@75 50@50 25@25 100@100, ends 1, on the path 1, speed -25"},
    {"continue, paused at the start", 2, kPausedAtStart, "0@0 0@0 0@0 0@0, ends 0, on the path 1, speed 0"},
    {"continue, paused at the end", 2, kPausedAtEnd, "100@100 100@100 100@100 100@100, ends 0, on the path 1, speed 0"},
    {"continue, 40", 2, kForwards40, "40@40 80@80 120@20 160@60, ends 1, on the path 1, speed 40"},
    {"continue, -40", 2, kBackwards40, "60@60 20@20 -20@80 -60@40, ends 1, on the path 1, speed -40"},
    {"continue, 25 onto the end", 2, kOntoTheEnd, "25@25 50@50 75@75 100@0, ends 1, on the path 1, speed 25"},
    {"continue, -25 onto the start", 2, kOntoTheStart, "75@75 50@50 25@25 0@100, ends 1, on the path 1, speed -25"},
    {"reverse, paused at the start", 3, kPausedAtStart, "0@0 0@0 0@0 0@0, ends 0, on the path 1, speed 0"},
    {"reverse, paused at the end", 3, kPausedAtEnd, "100@100 100@100 100@100 100@100, ends 0, on the path 1, speed 0"},
    {"reverse, 40", 3, kForwards40, "40@40 80@80 80@80 40@40, ends 1, on the path 1, speed -40"},
    {"reverse, -40", 3, kBackwards40, "60@60 20@20 20@20 60@60, ends 1, on the path 1, speed 40"},
    {"reverse, 25 onto the end", 3, kOntoTheEnd, "25@25 50@50 75@75 100@100, ends 1, on the path 1, speed -25"},
    {"reverse, -25 onto the start", 3, kOntoTheStart, "75@75 50@50 25@25 0@0, ends 1, on the path 1, speed 25"},
    {"action 5, paused at the start", 5, kPausedAtStart, "100@100 100@100 100@100 100@100, ends 0, on the path 0, speed 0"},
    {"action 5, paused at the end", 5, kPausedAtEnd, "100@100 100@100 100@100 100@100, ends 0, on the path 0, speed 0"},
    {"action 5, 40", 5, kForwards40, "40@40 80@80 100@100 100@100, ends 1, on the path 0, speed 40"},
    {"action 5, -40", 5, kBackwards40, "60@60 20@20 100@100 100@100, ends 1, on the path 0, speed -40"},
    {"action 5, 25 onto the end", 5, kOntoTheEnd, "25@25 50@50 75@75 100@100, ends 1, on the path 0, speed 25"},
    {"action 5, -25 onto the start", 5, kOntoTheStart, "75@75 50@50 25@25 100@100, ends 1, on the path 0, speed -25"},
};

}  // namespace KW_LOCAL
}  // namespace

SampleGame PathEndActionsGame() {
    SampleGame g("path end actions");
    GameBuilder& b = g.game;
    const int32_t walker = b.Object("obj_walker");
    b.Event(walker, 0, 0, Ksc(R"(trail = ""; ends = 0; steps = 0)"));
    b.Event(walker, 7, 8, Ksc("ends += 1"));
    // The end-step event runs after the step's movement along the path.
    b.Event(walker, 3, 2, Ksc(R"(
        steps += 1
        trail += " " + string(floor(x + 0.5)) + "@" + string(floor(path_position * 100 + 0.5))
        if steps == 4
            show_debug_message("@ " + label + ":" + trail + ", ends " + string(ends) + ", on the path " +
                               string(path_index >= 0) + ", speed " + string(path_speed))
        if steps == 5 game_end()
    )"));
    std::string code = R"(
        global.line = path_add()
        path_set_closed(global.line, false)
        path_add_point(global.line, 0, 0, 100)
        path_add_point(global.line, 100, 0, 100)
        var w
    )";
    for (const KW_LOCAL::EndActionCase& c : KW_LOCAL::kCases) {
        std::string start = c.start;
        start.replace(start.find(", A,"), 4, ", " + std::to_string(c.action) + ",");
        code += "w = instance_create(300, 300, obj_walker)\nw.label = \"" + std::string(c.label) + "\"\nwith (w) { " +
                start + " }\n";
        g.expected.push_back(std::string(c.label) + ": " + c.expected);
    }
    const int32_t room = b.Room("rm_paths", {}, Ksc(code));
    b.Writer().RoomAt(room).speed = 600;
    return g;
}

}  // namespace games
