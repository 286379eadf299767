// An instance that follows a path, with an alarm and a time line running beside it, and meets a
// wall on its way: which frame each event comes in, and where the instance then is.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

std::string AtFrame(const std::string& label, const std::string& more = Str("")) {
    return Say(Text({Str(label + " at frame "), Get("frame"), more}));
}

std::string Where() { return Text({Str(" x "), Get("x"), Str(" y "), Get("y")}); }

}  // namespace KW_LOCAL
}  // namespace

SampleGame MotionGame() {
    using namespace KW_LOCAL;
    SampleGame g("motion");
    GameBuilder& b = g.game;
    kwdata::DataFileWriter& w = b.Writer();
    const int32_t block = b.Sprite("spr_block", 8, 8, 0xFF20A040);
    // A straight line 128 pixels long at full speed: at 8 pixels a step the path position grows
    // by exactly 1/16 a step.
    kwdata::Path line;
    line.name = "pth_line";
    line.points = {{10, 20, 100}, {138, 20, 100}};
    const int32_t path = w.AddPath(line);
    const int32_t moment0 = b.Code("moment0", AtFrame("moment 0"));
    const int32_t moment5 = b.Code("moment5", AtFrame("moment 5"));
    kwdata::TimeLine timeLine;
    timeLine.name = "tl_walk";
    timeLine.moments = {{0, {moment0}}, {5, {moment5}}};
    const int32_t tl = w.AddTimeLine(timeLine);

    const int32_t walker = b.Object("obj_walker", block);
    const int32_t wall = b.Object("obj_wall", block);

    // An absolute start puts the walker on the path's first point.
    b.Event(walker, 0, 0,
            Set("frame", Num(0)) + Num(3) + "    push.e 0\n    pop.v.v $alarm[]$ [-1]\n" +
                Set("timeline_index", Num(tl)) + Set("timeline_running", Num(1)) +
                Do("path_start", {Num(path), Num(8), Num(0), Num(1)}) + Say(Text({Str("start"), Where()})));
    b.Event(walker, 3, 1, Increment("frame"));
    b.Event(walker, 2, 0, AtFrame("alarm"));
    b.Event(walker, 4, static_cast<uint32_t>(wall), AtFrame("wall", Where()));
    b.Event(walker, 7, 8,
            AtFrame("path end", Text({Where(), Str(" path "), Get("path_index")})));
    b.Event(walker, 3, 0,
            IfEqual(Get("frame"), Num(18),
                    AtFrame("still", Text({Where(), Str(" speed "), Get("speed")})) +
                        Do("game_end")));
    b.Room("rm_motion", {{0, 0, walker}, {100, 20, wall}});
    g.expected = {"start x 10 y 20",
                  // time lines run before alarms; the alarm set to 3 counts down in frames 1 to 3
                  "moment 0 at frame 1", "alarm at frame 3", "moment 5 at frame 6",
                  // the walker's box [x, x + 7] meets the wall's [100, 107] after the moves to
                  // 98 and 106
                  "wall at frame 11 x 98 y 20", "wall at frame 12 x 106 y 20",
                  // the 16th step reaches the end: the path stops there and the walker stays
                  "path end at frame 16 x 138 y 20 path -1", "still at frame 18 x 138 y 20 speed 0"};
    return g;
}

}  // namespace games
