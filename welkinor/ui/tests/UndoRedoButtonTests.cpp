// The undo and redo buttons: active (frame 1) exactly while their step is possible, one step a
// press, the new state shown by the clicked button in the same frame, and nothing done while
// inactive or while the pointer gate is shut.
#include <gtest/gtest.h>

#include <vector>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/ui/tests/ToolbarGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

constexpr int32_t kUndo = 100019, kRedo = 100020;
constexpr int32_t kUndoX = 536, kRedoX = 576, kButtonY = 716;

class UndoRedoButtons : public OpenToolbar {
protected:
    void SetUp() override {
        OpenToolbar::SetUp();
        if (HasFatalFailure()) return;
        c_ = Controller();
    }
    // An edit as the controller ends one: vertex 0 painted, then the snapshot.
    void Paint(double colour) {
        SetElement(c_, "vertex_color", 0, colour);
        CompiledLocal result;
        const int code = CatchExit([&] { ksc_Script_undo_add_layer(c_, c_, &result, 0, nullptr); });
        EXPECT_EQ(code, -12345);
        SetVar(c_, "num_redo_layers", 0);
    }
    double Painted() { return Element(c_, "vertex_color", 0); }
    // A press on the button; the release comes with the next frame.
    void Press(int32_t x) { Frame(ToolbarGame::Press(x + 16, kButtonY + 16)); }
    void Click(int32_t x) {
        Press(x);
        Frame(At(x + 16, kButtonY + 16));
    }
    // The icon frames the buttons showed in the last frame.
    std::pair<double, double> Frames() {
        for (int32_t id : {kUndo, kRedo}) {
            const DrawCall icon = IconOf(id);
            EXPECT_EQ(icon.function, "draw_self") << id;
        }
        return {Builtin(Instance(kUndo), "image_index"), Builtin(Instance(kRedo), "image_index")};
    }
    std::pair<double, double> Counts() { return {Var(c_, "num_undo_layers"), Var(c_, "num_redo_layers")}; }

    CInstance* c_ = nullptr;
};

using Pair = std::pair<double, double>;

TEST_F(UndoRedoButtons, AtStartBothAreInactiveAndAClickDoesNothingButLookHeld) {
    const double start = Painted();
    Frame(At(0, 0));
    EXPECT_EQ(Frames(), Pair(0, 0));
    EXPECT_EQ(Builtin(Instance(kUndo), "sprite_index"), app::spr::sButUndo);
    EXPECT_EQ(Builtin(Instance(kRedo), "sprite_index"), app::spr::sButRedo);
    for (int32_t x : {kUndoX, kRedoX}) {
        Press(x);
        EXPECT_EQ(BackgroundOf(x == kUndoX ? kUndo : kRedo), Held(app::spr::sButBg1, x, kButtonY, 32));
        Frame(At(x + 16, kButtonY + 16));
        EXPECT_EQ(Counts(), Pair(1, 0));
        EXPECT_EQ(Frames(), Pair(0, 0));
    }
    EXPECT_EQ(Painted(), start);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(UndoRedoButtons, OneEditIsUndoneAndRedoneAndTheClickedIconTurnsAtOnce) {
    const double start = Painted();
    Paint(255);
    Frame(At(0, 0));
    EXPECT_EQ(Frames(), Pair(1, 0));
    Press(kUndoX);
    EXPECT_EQ(Painted(), start);
    EXPECT_EQ(Counts(), Pair(1, 1));
    EXPECT_EQ(Builtin(Instance(kUndo), "image_index"), 0);  // in the frame of the click
    Frame(At(0, 0));
    EXPECT_EQ(Frames(), Pair(0, 1));
    Press(kRedoX);
    EXPECT_EQ(Painted(), 255);
    EXPECT_EQ(Counts(), Pair(2, 0));
    EXPECT_EQ(Builtin(Instance(kRedo), "image_index"), 0);
    Frame(At(0, 0));
    EXPECT_EQ(Frames(), Pair(1, 0));
    EXPECT_TRUE(TakeErrors().empty());
}

// Three edits, four clicks on undo: three steps back to the start, the fourth finds nothing to
// undo; three clicks on redo bring the edits back in order, a fourth finds nothing to redo.
TEST_F(UndoRedoButtons, ClicksWalkTheHistoryAndStopAtItsEnds) {
    const double start = Painted();
    for (double colour : {1, 2, 3}) Paint(colour);
    const struct {
        int32_t x;
        double painted;
        Pair counts, frames;
    } clicks[] = {
        {kUndoX, 2, {3, 1}, {1, 1}},     {kUndoX, 1, {2, 2}, {1, 1}},     {kUndoX, start, {1, 3}, {0, 1}},
        {kUndoX, start, {1, 3}, {0, 1}}, {kRedoX, 1, {2, 2}, {1, 1}},     {kRedoX, 2, {3, 1}, {1, 1}},
        {kRedoX, 3, {4, 0}, {1, 0}},     {kRedoX, 3, {4, 0}, {1, 0}},
    };
    for (const auto& k : clicks) {
        Click(k.x);
        EXPECT_EQ(Painted(), k.painted) << (k.x == kUndoX ? "undo" : "redo") << " to " << k.painted;
        EXPECT_EQ(Counts(), k.counts) << k.painted;
        EXPECT_EQ(Frames(), k.frames) << k.painted;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(UndoRedoButtons, AHeldButtonStepsOnceAndAShutGateNotAtAll) {
    for (double colour : {1, 2, 3}) Paint(colour);
    Press(kUndoX);
    for (int i = 0; i < 5; ++i) Frame(Hold(kUndoX + 16, kButtonY + 16));
    Frame(At(kUndoX + 16, kButtonY + 16));
    EXPECT_EQ(Counts(), Pair(3, 1));
    EXPECT_EQ(Painted(), 2);
    // The pointer on the far borders counts as on the button.
    Click(kUndoX + 16);
    EXPECT_EQ(Counts(), Pair(2, 2));

    SetVar(c_, "mouse_over_tools", 0);
    Click(kUndoX);
    Click(kRedoX);
    EXPECT_EQ(Counts(), Pair(2, 2));
    EXPECT_EQ(Painted(), 1);
    EXPECT_EQ(Frames(), Pair(1, 1));
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
