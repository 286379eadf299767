// The command buttons' and the menus' tests: the toolbar's test game driven step by step
// through the window-side input tables, as the runner's own steps are, so that what clears
// those tables (a message box closing) and what a step does between the draw events
// (destroyed instances removed, created ones joining) act as in the editor.
#pragma once
#include <utility>
#include <vector>

#include "game/Input.h"
#include "platform/dialogs/Dialogs.h"
#include "welkinor/ui/tests/ToolbarGame.h"

namespace toolbar_test {

class CommandGame : public OpenToolbar {
protected:
    // Messages get the headless answer unless a test installs other dialogs. The palette holds
    // 40 known colours, the left brush in cell 0 and the right one in cell 1, the left one picked
    // last: its draw keeps storing the picker's colour into cell 0 and copying cell 0 into the
    // controller's brush_color1.
    void SetUp() override {
        OpenToolbar::SetUp();
        if (HasFatalFailure()) return;
        Dialogs_Set(Dialogs_CreateHeadless());
        CInstance* palette = Instance(kPalette);
        ASSERT_NE(palette, nullptr);
        SetVar(palette, "num_colors", 40);
        for (int32_t i = 0; i < 40; ++i) SetElement(palette, "color", i, 1000 + i);
        SetVar(palette, "current_color_l", 0);
        SetVar(palette, "current_color_r", 1);
        SetVar(palette, "last", 0);
    }
    void TearDown() override {
        Dialogs_Set(nullptr);
        OpenToolbar::TearDown();
    }

    static constexpr int32_t kPalette = 100012;

    // The pointer moved to (x, y), then one step.
    void MoveTo(int32_t x, int32_t y) {
        IO_OnMouseMove(x, y);
        Step();
    }
    // A mouse button (1 left, 2 right) going down or up at (x, y), then one step.
    void PressAt(int32_t x, int32_t y, int32_t button = 1) {
        IO_OnMouseMove(x, y);
        IO_OnMouseDown(button, x, y);
        Step();
    }
    void ReleaseAt(int32_t x, int32_t y, int32_t button = 1) {
        IO_OnMouseMove(x, y);
        IO_OnMouseUp(button, x, y);
        Step();
    }
    void ClickAt(int32_t x, int32_t y, int32_t button = 1) {
        PressAt(x, y, button);
        ReleaseAt(x, y, button);
    }

    // The live (not destroyed) instances of an object.
    std::vector<CInstance*> Live(int32_t object) const {
        std::vector<CInstance*> found;
        CGameRoom* room = Run_CurrentRoom();
        if (!room) return found;
        for (CInstance* i = room->m_Active.first; i; i = i->m_pNext)
            if (i->m_ObjectIndex == object && !i->m_MarkedDestroyed) found.push_back(i);
        return found;
    }
    // The one live instance of an object (null, and a failure, when there is not exactly one).
    CInstance* Only(int32_t object) const {
        const std::vector<CInstance*> found = Live(object);
        EXPECT_EQ(found.size(), 1u) << "instances of object " << object;
        return found.size() == 1 ? found[0] : nullptr;
    }

    // (x, y) of an instance.
    std::pair<double, double> Position(CInstance* instance) const {
        return {Builtin(instance, "x"), Builtin(instance, "y")};
    }
    // The calls of the frame of one function, by one instance.
    std::vector<DrawCall> CallsOf(int32_t id, const char* function) const {
        std::vector<DrawCall> calls;
        for (const DrawCall& c : DrawnBy(id))
            if (c.function == function) calls.push_back(c);
        return calls;
    }
};

}  // namespace toolbar_test
