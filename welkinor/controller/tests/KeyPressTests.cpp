// The controller's key-press events: Z turns cam_inside over; space changes nothing.
#include "welkinor/controller/tests/EditorRun.h"

#include "welkinor/controller/ControllerScript.h"

namespace {
namespace KW_LOCAL {

// Each test starts the editor, runs a first frame, then taps a key and compares controller
// variables with their values before the tap.
class KeyPressTest : public EditorRun {
protected:
    // The second frame runs with the key up, so tapping the same key again counts as a new press.
    void Tap(int32_t key) {
        KeyDown(key);
        Frame();
        KeyUp(key);
        Frame();
    }
};

TEST_F(KeyPressTest, ZTurnsCamInsideOver) {
    ASSERT_TRUE(Start()) << Log();
    Frame();
    EXPECT_EQ(Var(ctl::cam_inside), 1);
    Tap('Z');
    EXPECT_EQ(Var(ctl::cam_inside), 0);
    Tap('Z');
    EXPECT_EQ(Var(ctl::cam_inside), 1);
    // An in-between value tells the toggle's rule apart: 0.5 must become 1, where computing 1 -
    // 0.5 would leave it at 0.5.
    SetVar(ctl::cam_inside, 0.5);
    Tap('Z');
    EXPECT_EQ(Var(ctl::cam_inside), 1);
}

TEST_F(KeyPressTest, SpaceChangesNothing) {
    ASSERT_TRUE(Start()) << Log();
    Frame();
    const CompiledNameRef* watched[] = {&ctl::cam_inside, &ctl::cam_dist,       &ctl::num_undo_layers,
                                        &ctl::shiftcontrol, &ctl::num_selected_vertices, &ctl::brush_group};
    std::vector<double> before;
    for (const CompiledNameRef* v : watched) before.push_back(Var(*v));
    Tap(' ');
    std::vector<double> after;
    for (const CompiledNameRef* v : watched) after.push_back(Var(*v));
    EXPECT_EQ(after, before);
    // The mode is text, so it can't join the numeric snapshot.
    EXPECT_EQ(Text(ctl::edit_mode), "paint");
}

}  // namespace KW_LOCAL
}  // namespace
