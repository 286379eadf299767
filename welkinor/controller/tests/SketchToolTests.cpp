// The sketch tool of the draw event, in the editor started in the test process: the left button
// draws one guide line a frame from last frame's dome point to this one, into the lowest erased
// slot first; the right button erases the lines near the dome point. Neither touches the undo
// history.
#include <array>
#include <string>
#include <vector>

#include "welkinor/controller/tests/DrawCalls.h"
#include "welkinor/controller/tests/PassFixture.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t vk_control = 17;

using Point = std::array<double, 3>;

struct Line {
    Point a, b;
    bool erased;
    bool operator==(const Line&) const = default;
};

class SketchToolTest : public PassFixture {
protected:
    void StartSketch() {
        ASSERT_TRUE(Start()) << Log();
        for (const CompiledNameRef* toggle :
             {&ctl::display_faces, &ctl::display_edges, &ctl::display_layers, &ctl::display_axis})
            SetVar(*toggle, 0);
        SetText(ctl::edit_mode, "sketch");
        MoveTo(500, 400);
        Frame(7);
        ASSERT_EQ(Var(ctl::mouse_over_tools), 0);
    }
    static Point DomePoint() { return {Var(ctl::mouse_x3d), Var(ctl::mouse_y3d), Var(ctl::mouse_z3d)}; }
    static std::vector<Line> Lines() {
        std::vector<Line> lines;
        for (double i = 0; i < Var(ctl::num_sketchlines); ++i)
            lines.push_back({{Var(ctl::sketch_x1, i), Var(ctl::sketch_y1, i), Var(ctl::sketch_z1, i)},
                             {Var(ctl::sketch_x2, i), Var(ctl::sketch_y2, i), Var(ctl::sketch_z2, i)},
                             Var(ctl::sketch_erased, i) > 0.5});
        return lines;
    }
    static void SetLines(const std::vector<Line>& lines) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const double n = static_cast<double>(i);
            const Line& l = lines[i];
            Set(ctl::sketch_x1, n, l.a[0]);
            Set(ctl::sketch_y1, n, l.a[1]);
            Set(ctl::sketch_z1, n, l.a[2]);
            Set(ctl::sketch_x2, n, l.b[0]);
            Set(ctl::sketch_y2, n, l.b[1]);
            Set(ctl::sketch_z2, n, l.b[2]);
            Set(ctl::sketch_erased, n, l.erased ? 1 : 0);
        }
        SetVar(ctl::num_sketchlines, static_cast<double>(lines.size()));
    }
    static void SetPoint(const CompiledNameRef& x, const CompiledNameRef& y, const CompiledNameRef& z, const Point& p) {
        SetVar(x, p[0]);
        SetVar(y, p[1]);
        SetVar(z, p[2]);
    }
    // The buttons held from the next frame on (the pointer left where it is, so the frame draws
    // nothing of its own).
    void Hold(std::initializer_list<int32_t> buttons) {
        for (int32_t b : buttons) ButtonDown(b);
        Frame(2);
    }
    // The sketch section run directly on this dome point and last frame's, with this camera
    // offset and FOV.
    static void Sketch(const Point& previous, const Point& current, double camOffset = 0, double fov = 1) {
        SetPoint(ctl::mouse_x3d_previous, ctl::mouse_y3d_previous, ctl::mouse_z3d_previous, previous);
        SetPoint(ctl::mouse_x3d, ctl::mouse_y3d, ctl::mouse_z3d, current);
        app::SetGlobal(glb::FOV, fov);
        Locals locals(Controller());
        app::Put(locals.f.cam_offset, camOffset);
        Section12_Sketch(locals.f);
    }
};

// A drag along a path that leaves the dome and comes back: a line in each frame whose dome
// point moved on from last frame's, both on the dome; drawn black in that same frame.
TEST_F(SketchToolTest, PencilDrawsALineEachFrameTheDomePointMoves) {
    StartSketch();
    // The camera drawn back: the window's corner misses the dome.
    SetVar(ctl::cam_dist, 300);
    struct Step {
        std::array<int32_t, 2> at;
        bool line;
    };
    const Step steps[] = {
        {{520, 400}, true},                        // the press frame: from last frame's point
        {{540, 410}, true},  {{540, 410}, false},  // held still
        {{0, 0}, false},                           // off the dome
        {{560, 420}, false},                       // back on it: last frame's point is none
        {{580, 420}, true},  {{600, 430}, true},
    };
    DrawCalls recorder({"d3d_primitive_begin", "d3d_vertex_colour", "d3d_primitive_end"});
    recorder.Watch(Controller());
    Frame();
    recorder.Take();
    std::vector<Line> want = Lines();
    ASSERT_TRUE(want.empty());
    Point previous = DomePoint();
    ButtonDown(1);
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.at[0]) + ", " + std::to_string(s.at[1]));
        MoveTo(s.at[0], s.at[1]);
        Frame();
        const std::vector<DrawCall> calls = recorder.Take();
        if (s.line) want.push_back({previous, DomePoint(), false});
        previous = DomePoint();
        EXPECT_EQ(Lines(), want);
        // The frame's line list (kind 2): every line so far, black and opaque.
        std::vector<DrawCall> list;
        bool inList = false;
        for (const DrawCall& c : calls) {
            if (c.name == "d3d_primitive_begin") inList = c.args == std::vector<double>{2};
            if (c.name == "d3d_primitive_end") inList = false;
            if (inList && c.name == "d3d_vertex_colour") list.push_back(c);
        }
        ASSERT_EQ(list.size(), 2 * want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(list[2 * i].args, (std::vector<double>{want[i].a[0], want[i].a[1], want[i].a[2], 0, 1}));
            EXPECT_EQ(list[2 * i + 1].args, (std::vector<double>{want[i].b[0], want[i].b[1], want[i].b[2], 0, 1}));
        }
    }
    EXPECT_EQ(want.size(), 4u);
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
}

TEST_F(SketchToolTest, NewLinesTakeTheLowestErasedSlotFirst) {
    StartSketch();
    std::vector<Line> lines;
    for (int i = 0; i < 8; ++i) lines.push_back({{100, 0, double(i)}, {90, 40, double(i)}, i == 2 || i == 5});
    SetLines(lines);
    Hold({1});
    const Point points[] = {{0, 100, 0}, {0, 99, 10}, {0, 98, 20}, {0, 97, 25}};
    const size_t slots[] = {2, 5, 8};
    const double counts[] = {8, 8, 9};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        Sketch(points[k], points[k + 1]);
        if (slots[k] == lines.size()) lines.push_back({});
        lines[slots[k]] = {points[k], points[k + 1], false};
        EXPECT_EQ(Var(ctl::num_sketchlines), counts[k]);
        EXPECT_EQ(Lines(), lines);
    }
    // Nothing while the dome point stands still, or when either point is none; a point with one
    // coordinate away from 0 is a point.
    struct Case {
        const char* name;
        Point previous, current;
        bool line;
    };
    const Case cases[] = {
        {"unchanged", {0, 97, 25}, {0, 97, 25}, false},
        {"no point now", {0, 97, 25}, {0, 0, 0}, false},
        {"no point last frame", {0, 0, 0}, {0, 97, 25}, false},
        {"a point on an axis", {0, 0, 3}, {0, 97, 25}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch(c.previous, c.current);
        if (c.line) lines.push_back({c.previous, c.current, false});
        EXPECT_EQ(Lines(), lines);
    }
}

// The eraser's radius is brush_radius × (|cam_offset| + 100) / 100 × FOV × 0.125, measured to
// the segment (its ends included); a line at exactly the radius stays.
TEST_F(SketchToolTest, EraserMarksTheLinesNearerThanItsRadius) {
    StartSketch();
    Hold({2});
    struct Case {
        const char* name;
        Line line;
        Point at;
        double brushRadius, camOffset, fov;
        bool erased;
    };
    const Line slanted{{100, 0, 0}, {0, 100, 0}, false};
    const Line shortLine{{0, 0, 100}, {0, 10, 100}, false};
    const Line across{{-3.74, -50, 0}, {-3.74, 50, 0}, false};
    const Case cases[] = {
        // 3.75 at brush_radius 15, cam_dist 200 (cam_offset -100), FOV 1.
        {"3.74 from it at radius 3.75", across, {0, 0, 0.01}, 15, -100, 1, true},
        {"3.74 from it at radius 1.875", across, {0, 0, 0.01}, 15, 0, 1, false},
        // Radius 20 and 10: brush_radius 160 and 80 with cam_offset 0 and FOV 1.
        {"17.32 from it at radius 20", slanted, {60, 60, 10}, 160, 0, 1, true},
        {"17.32 from it at radius 10", slanted, {60, 60, 10}, 80, 0, 1, false},
        {"10 from its end at radius 10", shortLine, {0, 20, 100}, 80, 0, 1, false},
        {"10 from its end at radius 10.5", shortLine, {0, 20, 100}, 84, 0, 1, true},
        {"off the dome", across, {0, 0, 0}, 500, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line under test between two lines far away, and one erased line on the point.
        const Line far{{-100, 0, 0}, {-90, 0, 40}, false};
        const Line gone{c.at, c.at, true};
        SetLines({far, c.line, gone, far});
        SetVar(ctl::brush_radius, c.brushRadius);
        Sketch({1, 2, 3}, c.at, c.camOffset, c.fov);
        Line expected = c.line;
        expected.erased = c.erased;
        EXPECT_EQ(Lines(), (std::vector<Line>{far, expected, gone, far}));
    }
}

// Both buttons: the pencil only. Over the toolbar or in another tool: neither.
TEST_F(SketchToolTest, OneButtonActsAtATimeAndOnlyInTheTool) {
    StartSketch();
    const Line near{{0, 100, 0}, {0, 100, 10}, false};
    struct Case {
        const char* name;
        const char* tool;
        bool overTools;
        bool line, erased;
    };
    const Case cases[] = {
        {"both buttons", "sketch", false, true, false},
        {"over the toolbar", "sketch", true, false, false},
        {"another tool", "Sketch", false, false, false},
    };
    Hold({1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLines({near});
        SetText(ctl::edit_mode, c.tool);
        SetVar(ctl::mouse_over_tools, c.overTools ? 1 : 0);
        SetVar(ctl::brush_radius, 200);
        Sketch({0, 99, 5}, {0, 100, 5});
        std::vector<Line> want{{near.a, near.b, c.erased}};
        if (c.line) want.push_back({{0, 99, 5}, {0, 100, 5}, false});
        EXPECT_EQ(Lines(), want);
    }
}

// Drawing and erasing take no snapshot, and undo and redo leave the lines as they are.
TEST_F(SketchToolTest, UndoAndRedoLeaveTheSketchAlone) {
    StartSketch();
    const double snapshots = Var(ctl::num_undo_layers);
    ButtonDown(1);
    for (int32_t x = 500; x <= 620; x += 40) {
        MoveTo(x, 400);
        Frame();
    }
    ButtonUp(1);
    // The middle of the second line, farther than the radius from the others.
    MoveTo(560, 400);
    ButtonDown(2);
    Frame();
    ButtonUp(2);
    Frame(8);
    const std::vector<Line> sketch = Lines();
    ASSERT_EQ(sketch.size(), 3u);
    EXPECT_TRUE(sketch[1].erased);
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    // A mesh edit to undo and redo.
    Set(ctl::vertex_color, 0, 255);
    SetVar(ctl::undo_worthy, 1);
    KeyDown('A');
    Frame();
    KeyUp('A');
    Frame();
    ASSERT_EQ(Var(ctl::num_undo_layers), snapshots + 1);
    for (int32_t key : {'Z', 'Y'}) {
        KeyDown(vk_control);
        KeyDown(key);
        Frame();
        KeyUp(key);
        KeyUp(vk_control);
        Frame();
        EXPECT_EQ(Var(ctl::vertex_color, 0), key == 'Z' ? 16777215 : 255);
        EXPECT_EQ(Lines(), sketch);
    }
}

}  // namespace KW_LOCAL
}  // namespace
