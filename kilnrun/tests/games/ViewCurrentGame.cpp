// A split screen: the 64 x 48 room seen through two views side by side, the left half of the
// room in the left port and the right half in the right one. The draw-begin, draw and draw-end
// events of the first frame log view_current, and the draw event puts a red 4 x 4 mark at the
// top left of the view it is drawn in (at view_xview[view_current]); the next step reads both
// marks from the frame.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {

std::string LogView(const std::string& label) {
    return AtStep(1, SayAs(label + " ", Get("view_current")));
}

// view_xview[view_current]
std::string CurrentViewLeft() { return Get("view_current") + "    conv.v.i\n    push.v $view_xview[]$ [-1]\n"; }

}  // namespace

SampleGame ViewCurrentGame() {
    SampleGame g("view current");
    GameBuilder& b = g.game;
    const int32_t hud = b.Object("obj_hud");
    b.Event(hud, 0, 0, StartSteps());
    b.Event(hud, 3, 0,
            CountStep() + AtStep(2, SayFramePixel(1, 1) + SayFramePixel(33, 1) + SayFramePixel(17, 1)) +
                AtStep(2, Do("game_end")));
    b.Event(hud, 8, 72, LogView("begin"));
    b.Event(hud, 8, 0,
            LogView("draw") + Do("draw_set_colour", {Num(255)}) +
                Do("draw_rectangle", {CurrentViewLeft(), Num(0), Op(CurrentViewLeft(), "add.v.v", Num(3)), Num(3),
                                      Num(0)}));
    b.Event(hud, 8, 73, LogView("end"));
    const int32_t room = b.Room("rm_split", {{0, 0, hud}});
    b.View(room, 32, 48, 32, 48);
    kwdata::Room& stored = b.Writer().RoomAt(room);
    stored.views.resize(2);
    kwdata::RoomView& right = stored.views[1];
    right.visible = true;
    right.viewX = 32, right.viewWidth = 32, right.viewHeight = 48;
    right.portX = 32, right.portWidth = 32, right.portHeight = 48;
    g.expected = {"begin 0", "draw 0", "end 0", "begin 1", "draw 1", "end 1",
                  // red in each view's top left, and nothing between them
                  "255", "255", "0"};
    return g;
}

}  // namespace games
