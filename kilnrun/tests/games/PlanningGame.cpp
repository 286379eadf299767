// Motion planning with 16 x 16 boxes (a block at x covers x .. x + 15), each planner on its own
// with solid walls placed where it meets them:
// - the linear planner steps onto a goal within reach, stands still on it, is stopped by a wall
//   at its goal and by an object of the _object form that is not solid;
// - the potential planner turns no more than 30 degrees from where it looks, turns on the spot
//   when every way ahead is walled, and after mp_potential_settings(0.5, ...) tries every degree;
// - the path forms walk into a path and leave the planner where it stood;
// - a grid refuses a diagonal past a forbidden corner, gives a same-cell search its two ends,
//   clamps a rectangle to the grid, reuses a destroyed grid's id and copies into a ds_grid.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

std::string Place() {
    return Text({Str("x "), InHundredths(Get("x")), Str(" y "), InHundredths(Get("y")), Str(" direction "),
                 InHundredths(Get("direction"))});
}

// "<label> <answer>: x .. y .. direction .." after the planner's call.
std::string SayStep(const std::string& label, const std::string& call) {
    return Set("answer", call) + Say(Op(Text({Str(label + " "), Get("answer"), Str(": ")}), "add.v.v", Place()));
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame PlanningGame() {
    using namespace KW_LOCAL;
    SampleGame g("planning");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t block = b.Sprite("spr_block", 16, 16, 0xFF808080);
    const int32_t wall = b.SolidObject("obj_wall", block);
    const int32_t marker = b.Object("obj_marker", block);
    const int32_t stepper = b.Object("obj_stepper", block);
    const int32_t turner = b.Object("obj_turner", block);
    const int32_t boxed = b.Object("obj_boxed", block);
    const int32_t walker = b.Object("obj_walker", block);
    const int32_t gridder = b.Object("obj_gridder");
    const std::string path = Get("path", -5);

    // From (100, 100): up and left onto a goal 5 away; standing on it; a wall at (130, 96) covers
    // the goal (120, 96); a long way right; the marker at (110, 80) stops only the _object form.
    b.Event(stepper, 0, 0,
            Set("path", Call("path_add"), -5) +
                SayStep("onto", Call("mp_linear_step", {Num(97), Num(96), Num(10), Num(0)})) +
                Set("direction", Num(45)) +
                SayStep("on it", Call("mp_linear_step", {Num(97), Num(96), Num(10), Num(0)})) +
                SayStep("walled goal", Call("mp_linear_step", {Num(120), Num(96), Num(30), Num(0)})) +
                SayStep("a step", Call("mp_linear_step", {Num(200), Num(96), Num(5), Num(0)})) +
                SayStep("marker", Call("mp_linear_step_object", {Num(102), Num(86), Num(10), Num(marker)})) +
                SayStep("past it", Call("mp_linear_step", {Num(102), Num(86), Num(10), Num(0)})));
    // From (200, 200) looking right (0), towards a goal straight up (90).
    b.Event(turner, 0, 0, SayStep("up", Call("mp_potential_step", {Num(200), Num(100), Num(4), Num(0)})));
    // From (300, 300), with a wall from (320, 250) to (335, 409) ahead of every allowed turn.
    b.Event(boxed, 0, 0,
            SayStep("boxed", Call("mp_potential_step", {Num(400), Num(300), Num(4), Num(0)})) +
                Do("mp_potential_settings", {Num(0.5), Num(0.5), Num(0.5), Num(0)}) +
                SayStep("every degree", Call("mp_potential_step", {Num(400), Num(300), Num(4), Num(0)})) +
                Do("mp_potential_settings", {Num(30), Num(10), Num(3), Num(1)}));
    // From (0, 500), with a wall at (40, 500); then from (0, 600) in the open.
    b.Event(walker, 0, 0,
            SayStep("unreachable", Call("mp_linear_path", {path, Num(100), Num(500), Num(10), Num(0)})) +
                SayPath("walked", path, 3) +
                SayStep("reached", Call("mp_linear_path", {path, Num(22), Num(500), Num(10), Num(0)})) +
                SayPath("straight", path, 4) +
                SayStep("factor", Call("mp_potential_path", {path, Num(22), Num(500), Num(10), Num(0.5), Num(0)})) +
                SayPath("untouched", path, 4) + Set("y", Num(600)) +
                SayStep("around", Call("mp_potential_path", {path, Num(30), Num(600), Num(10), Num(2), Num(0)})) +
                SayPath("potential", path, 4));
    const std::string grid = Get("grid"), cell = "mp_grid_get_cell";
    const auto cells = [&](const std::string& label, std::initializer_list<std::pair<int, int>> places) {
        std::string text = Str(label);
        for (const auto& [h, v] : places)
            text = Op(text, "add.v.v", Text({Str(" "), Call(cell, {grid, Num(h), Num(v)})}));
        return Say(text);
    };
    b.Event(gridder, 0, 0,
            Set("grid", Call("mp_grid_create", {Num(0), Num(0), Num(10), Num(10), Num(32), Num(32)})) +
                SayAs("grid ", grid) +
                SayAs("diagonal ", Call("mp_grid_path", {grid, path, Num(16), Num(16), Num(48), Num(48), Num(1)})) +
                SayPath("open corner", path, 2) + Do("mp_grid_add_cell", {grid, Num(1), Num(0)}) +
                SayAs("corner ", Call("mp_grid_path", {grid, path, Num(16), Num(16), Num(48), Num(48), Num(1)})) +
                SayPath("round the corner", path, 3) +
                cells("after the search", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {10, 0}, {0, -1}}) +
                SayAs("same cell ", Call("mp_grid_path", {grid, path, Num(5), Num(5), Num(20), Num(25), Num(0)})) +
                SayPath("two ends", path, 2) +
                SayAs("forbidden goal ",
                      Call("mp_grid_path", {grid, path, Num(16), Num(16), Num(40), Num(10), Num(0)})) +
                SayAs("start outside ",
                      Call("mp_grid_path", {grid, path, Num(-5), Num(16), Num(48), Num(48), Num(0)})) +
                SayPath("kept", path, 2) + Do("mp_grid_clear_all", {grid}) +
                Do("mp_grid_add_rectangle", {grid, Num(-50), Num(-50), Num(10), Num(10)}) +
                cells("rectangle", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}) +
                Set("small", Call("mp_grid_create", {Num(0), Num(0), Num(2), Num(3), Num(8), Num(8)})) +
                Do("mp_grid_destroy", {grid}) +
                SayAs("made again ", Call("mp_grid_create", {Num(0), Num(0), Num(1), Num(1), Num(8), Num(8)})) +
                Do("mp_grid_add_cell", {Get("small"), Num(1), Num(2)}) +
                Set("copy", Call("ds_grid_create", {Num(2), Num(3)})) +
                Do("mp_grid_to_ds_grid", {Get("small"), Get("copy")}) +
                Say(Text({Str("copied "), Call("ds_grid_get", {Get("copy"), Num(0), Num(0)}), Str(" "),
                          Call("ds_grid_get", {Get("copy"), Num(1), Num(2)}), Str(" "),
                          Call("ds_grid_get", {Get("copy"), Num(0), Num(2)})})) +
                Do("game_end"));
    b.Room("rm_planning",
           {{130, 96, wall},
            {110, 80, marker},
            {320, 250, wall, 0, -1, 1, 10},
            {40, 500, wall},
            {100, 100, stepper},
            {200, 200, turner},
            {300, 300, boxed},
            {0, 500, walker},
            {0, 0, gridder}});
    g.expected = {
        // dx -3, dy -4: 126.87 degrees, counter-clockwise with y growing downwards
        "onto 1: x 9700 y 9600 direction 12687",
        "on it 1: x 9700 y 9600 direction 4500",
        // the goal is within one step, so true, but the wall keeps the planner where it was
        "walled goal 1: x 9700 y 9600 direction 4500",
        "a step 0: x 10200 y 9600 direction 0",
        // the marker (110 .. 125, 80 .. 95) covers the goal y 86 for the _object form only; the
        // goal is within one step, so the answer is still true
        "marker 1: x 10200 y 9600 direction 0",
        "past it 1: x 10200 y 8600 direction 9000",
        // 90, 90, 80, 100, ... 40, 140 turn too far from 0; 30 is the first allowed
        "up 0: x 20346 y 19800 direction 3000",
        // 0 and ±10 to ±30 all meet the wall three steps ahead: a 30-degree turn on the spot
        "boxed 0: x 30000 y 30000 direction 3000",
        // maxrot, rotstep and ahead 1: -29 turns 59 degrees from 30, +29 only 1
        "every degree 0: x 30350 y 29806 direction 2900",
        // steps of 10 from 0 until the wall at 40 stops the one from 20
        "unreachable 0: x 0 y 50000 direction 0",
        "walked 3: 0,500 10,500 20,500",
        "reached 1: x 0 y 50000 direction 0",
        "straight 4: 0,500 10,500 20,500 22,500",
        "factor 0: x 0 y 50000 direction 0",
        "untouched 4: 0,500 10,500 20,500 22,500",
        "around 1: x 0 y 60000 direction 0",
        "potential 4: 0,600 10,600 20,600 30,600",
        "grid 0",
        "diagonal 1",
        "open corner 2: 16,16 48,48",
        // with cell (1, 0) forbidden the diagonal from (0, 0) to (1, 1) goes down, then right
        "corner 1",
        "round the corner 3: 16,16 16,48 48,48",
        "after the search 0 0 0 -1 -1 -1",
        "same cell 1",
        "two ends 2: 5,5 20,25",
        "forbidden goal 0",
        "start outside 0",
        "kept 2: 5,5 20,25",
        "rectangle -1 0 0 0",
        "made again 0",
        "copied 0 -1 0"};
    return g;
}

}  // namespace games
