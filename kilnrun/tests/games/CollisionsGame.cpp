// Collision questions and movement against 16 x 16 boxes (inclusive bounds: a block at x covers
// x .. x + 15): a solid wall at (100, 0), a coin at (40, 40) and a mover starting at (0, 0). The
// mover asks where it would meet them, moves up to the wall and back out of it, and a motion
// planning grid of 16-pixel cells finds the way round the wall's two cells.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame CollisionsGame() {
    SampleGame g("collisions");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t block = b.Sprite("spr_block", 16, 16, 0xFF808080);
    const int32_t wall = b.SolidObject("obj_wall", block);
    const int32_t coin = b.Object("obj_coin", block);
    const int32_t mover = b.Object("obj_mover", block);
    const std::string theWall = Call("instance_find", {Num(wall), Num(0)});
    const std::string grid = Get("grid"), path = Get("path");
    const auto point = [&](int index) {
        return Text({Call("path_get_point_x", {path, Num(index)}), Str(","),
                     Call("path_get_point_y", {path, Num(index)})});
    };
    const std::string code =
        SayAs("coin at 30 ", Call("place_meeting", {Num(30), Num(30), Num(coin)})) +
        SayAs("coin at 24 ", Call("place_meeting", {Num(24), Num(24), Num(coin)})) +
        SayAs("free at 84 ", Call("place_free", {Num(84), Num(0)})) +
        SayAs("free at 85 ", Call("place_free", {Num(85), Num(0)})) +
        SayAs("wall placed ", Compare(Call("instance_place", {Num(90), Num(0), Num(wall)}), "==", theWall)) +
        SayAs("point in ", Compare(Call("collision_point", {Num(115.99), Num(5), Num(wall), Num(0), Num(0)}), "==",
                                  theWall)) +
        SayAs("point out ", Call("collision_point", {Num(116), Num(5), Num(wall), Num(0), Num(0)})) +
        SayAs("line ", Compare(Call("collision_line", {Num(0), Num(8), Num(200), Num(8), Num(wall), Num(0), Num(1)}),
                               "==", theWall)) +
        SayAs("position ", Call("position_meeting", {Num(100), Num(15), Num(wall)})) +
        SayAs("position before ", Call("position_meeting", {Num(99), Num(15), Num(wall)})) +
        // up to the wall, then from inside it back out to the left
        Do("move_contact_solid", {Num(0), Num(0)}) + SayAs("contact x ", Get("x")) + Set("x", Num(105)) +
        Do("move_outside_solid", {Num(180), Num(0)}) + SayAs("outside x ", Get("x")) +
        // the grid: the wall forbids columns 6 and 7 of row 0
        Set("grid", Call("mp_grid_create", {Num(0), Num(0), Num(10), Num(10), Num(16), Num(16)})) +
        Do("mp_grid_add_instances", {grid, Num(wall), Num(0)}) +
        Say(Text({Str("cells "), Call("mp_grid_get_cell", {grid, Num(5), Num(0)}), Str(" "),
                  Call("mp_grid_get_cell", {grid, Num(6), Num(0)}), Str(" "),
                  Call("mp_grid_get_cell", {grid, Num(7), Num(0)}), Str(" "),
                  Call("mp_grid_get_cell", {grid, Num(8), Num(0)})})) +
        Set("path", Call("path_add")) +
        SayAs("found ", Call("mp_grid_path", {grid, path, Num(8), Num(8), Num(152), Num(8), Num(0)})) +
        Say(Text({Str("points "), Call("path_get_number", {path}), Str(": "), point(0), Str(" "), point(1), Str(" "),
                  point(9), Str(" "), point(10), Str(" "), point(11)})) +
        SayAs("cell after ", Call("mp_grid_get_cell", {grid, Num(5), Num(0)})) +
        SayAs("into the wall ", Call("mp_grid_path", {grid, path, Num(8), Num(8), Num(104), Num(8), Num(0)}));
    b.Event(mover, 0, 0, code);
    b.Room("rm_collisions", {{100, 0, wall}, {40, 40, coin}, {0, 0, mover}}, SayText("room code"));
    g.expected = {"coin at 30 1", "coin at 24 0", "free at 84 1", "free at 85 0", "wall placed 1", "point in 1",
                  "point out -4", "line 1", "position 1", "position before 0", "contact x 84", "outside x 84",
                  "cells 0 -1 -1 0", "found 1",
                  // down to row 1 from the start cell, along it under the wall, up into column 8: the
                  // exact ends and the centres of the ten cells between
                  "points 12: 8,8 8,24 136,24 136,8 152,8", "cell after 0", "into the wall 0", "room code"};
    return g;
}

}  // namespace games
