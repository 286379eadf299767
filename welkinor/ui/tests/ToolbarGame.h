// room0 packed from the editor's manifest with the controller and the widgets under test
// (ToolbarRoom.h), started in a test process with the toolbar's real code. The controller is a
// stand-in whose create event gives the variables the toolbar reads their start values and
// builds model_init's dome.
//
// A frame here is what the toolbar sees of one: the pointer and the buttons put into the step's
// input tables, then every draw event in depth order (Step with a pointer runs the press and
// step events first). The drawing built-ins (sprites, primitives, text, colour and alignment)
// record their calls instead of drawing (no device); sprite_get_texture answers sprite × 1000 +
// frame; window_get_width and _height answer a size the test sets, and surface_resize records
// the size asked.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "game/tests/loop/GameFixture.h"

namespace toolbar_test {

// One call of a drawing built-in: draw_sprite, draw_sprite_ext, draw_self, the primitives,
// draw_text, draw_text_transformed, draw_set_colour, draw_set_halign.
struct DrawCall {
    std::string function;
    int32_t instance = 0;           // the calling instance's id
    std::vector<double> arguments;  // draw_self: none; a text argument: 0
    std::string text;               // draw_text and draw_text_transformed: the text drawn
};

class ToolbarGame : public spine_test::GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The pointer (room and window coordinates agree) and the left and right buttons in one
    // frame.
    struct Pointer {
        int32_t x = 0, y = 0;
        bool held = false;     // mouse_check_button(mb_left)
        bool pressed = false;  // mouse_check_button_pressed(mb_left)
        bool rightHeld = false, rightPressed = false;
    };
    static Pointer At(int32_t x, int32_t y) { return {x, y, false, false}; }
    static Pointer Press(int32_t x, int32_t y) { return {x, y, true, true}; }
    static Pointer Hold(int32_t x, int32_t y) { return {x, y, true, false}; }
    static Pointer RightPress(int32_t x, int32_t y) { return {x, y, false, false, true, true}; }
    static Pointer RightHold(int32_t x, int32_t y) { return {x, y, false, false, true, false}; }

    // Runs one frame's draw events with the pointer; the draw calls it made replace the last.
    void Frame(const Pointer& pointer);
    // One step as the runner takes it: the input that the window procedure gave since the last
    // step (IO_OnMouseMove, IO_OnMouseDown, IO_OnMouseUp) becomes the frame's, the instances
    // destroyed in the last step are removed, the live instances' draw events run in depth order
    // (an instance created meanwhile draws from the next step on), and the active list takes
    // the new instances. The draw calls it made replace the last.
    void Step();
    // A whole frame as the runner orders it: the left- and right-pressed events of the
    // instances whose collision box holds the pointer, the step events, then the draw events.
    void Step(const Pointer& pointer);
    // Puts the pointer and the buttons into the step's input tables.
    static void SetInput(const Pointer& pointer);
    const std::vector<DrawCall>& Drawn() const;
    // The frame's calls of one instance.
    std::vector<DrawCall> DrawnBy(int32_t id) const;

    // The background a button drew this frame (its draw_sprite_ext call): frame, where and how.
    struct Background {
        double sprite = -1, frame = -1, x = 0, y = 0, xscale = 0, yscale = 0, angle = 0, blend = 0, alpha = 0;
        bool operator==(const Background&) const = default;
        friend void PrintTo(const Background& b, std::ostream* os) {
            *os << "sprite " << b.sprite << " frame " << b.frame << " at (" << b.x << ", " << b.y << ") scale ("
                << b.xscale << ", " << b.yscale << ") angle " << b.angle << " blend " << b.blend << " alpha "
                << b.alpha;
        }
    };
    Background BackgroundOf(int32_t id) const;
    // The looks of a button with its top-left corner at (x, y): plain (frame 0), hovered
    // (frame 1), held (frame 1 turned half a turn about (x + S, y + S), light grey).
    static Background Plain(double sprite, double x, double y) { return {sprite, 0, x, y, 1, 1, 0, 16777215, 1}; }
    static Background Hovered(double sprite, double x, double y) { return {sprite, 1, x, y, 1, 1, 0, 16777215, 1}; }
    static Background Held(double sprite, double x, double y, double size) {
        return {sprite, 1, x + size, y + size, -1, -1, 0, 12566463, 1};
    }
    // The icon a button drew this frame: its draw_sprite or draw_self call.
    DrawCall IconOf(int32_t id) const;

    // The size window_get_width and window_get_height answer; the last surface_resize asked.
    static void SetWindowSize(double width, double height);
    static std::vector<double> LastSurfaceResize();

    CInstance* Instance(int32_t id) const;
    CInstance* Controller() const { return Instance(100000); }
    // A variable of an instance by name, as a number or a text.
    double Var(CInstance* instance, const char* name) const;
    std::string Text(CInstance* instance, const char* name) const;
    void SetVar(CInstance* instance, const char* name, double value);
    void SetText(CInstance* instance, const char* name, const char* text);
    // An element of a one-dimensional array variable.
    double Element(CInstance* instance, const char* name, int32_t index) const;
    void SetElement(CInstance* instance, const char* name, int32_t index, double value);
    // An element of a one-dimensional array variable, as a text.
    std::string TextElement(CInstance* instance, const char* name, int32_t index) const;
    // A built-in variable (view_wview and the like at index 0).
    double Builtin(CInstance* instance, const char* name, int32_t index = INT32_MIN) const;

    // A built-in called by name with numbers, as the controller calls it; its result as a number.
    double CallBuiltin(const char* name, std::vector<double> numbers) const;

    // The run-time errors raised since SetUp (or the last call).
    std::vector<std::string> TakeErrors();
};

// The same with the pointer gate open: the controller's mouse_over_tools is 1, as while the
// pointer rests on the toolbar.
class OpenToolbar : public ToolbarGame {
protected:
    void SetUp() override {
        ToolbarGame::SetUp();
        if (HasFatalFailure()) return;
        SetVar(Controller(), "mouse_over_tools", 1);
    }
};

}  // namespace toolbar_test
