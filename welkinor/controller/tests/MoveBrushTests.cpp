// The move brush: which vertices a frame's motion turns and how far (its section run directly
// with the two dome points set), and the stroke through the editor's frames with its snapshot
// at the release.
#include <cmath>
#include <string>

#include "welkinor/controller/tests/PassFixture.h"
#include "welkinor/controller/tests/Vec3.h"
#include "welkinor/edit/EditScripts.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t vk_control = 17;

double Angle(const Vec& a, const Vec& b) { return std::acos(std::fmin(1, Dot(a, b) / (Length(a) * Length(b)))); }

class MoveBrushTest : public PassFixture {
protected:
    static Vec Vertex(double v) { return {Var(ctl::vertex_x, v), Var(ctl::vertex_y, v), Var(ctl::vertex_z, v)}; }
    static void SetVertex(double v, const Vec& p) {
        Set(ctl::vertex_x, v, p[0]);
        Set(ctl::vertex_y, v, p[1]);
        Set(ctl::vertex_z, v, p[2]);
    }
    static Vec Point() { return {Var(ctl::mouse_x3d), Var(ctl::mouse_y3d), Var(ctl::mouse_z3d)}; }
    // The brush run directly with the previous and the current dome point, after the frame's
    // camera sections (the zoom and the camera, which give cam_offset).
    static void Brush(const Vec& previous, const Vec& now) {
        SetVar(ctl::mouse_x3d_previous, previous[0]);
        SetVar(ctl::mouse_y3d_previous, previous[1]);
        SetVar(ctl::mouse_z3d_previous, previous[2]);
        SetVar(ctl::mouse_x3d, now[0]);
        SetVar(ctl::mouse_y3d, now[1]);
        SetVar(ctl::mouse_z3d, now[2]);
        Locals locals(Controller());
        Section1_Zoom(locals.f);
        Section3_Camera(locals.f);
        Section9_MoveBrush(locals.f);
    }
    // The current mesh stored as the newest undo snapshot, as an edit before the stroke leaves it.
    static void Snapshot() {
        CompiledLocal call;
        app::CallScript(ksc_Script_undo_add_layer, Controller(), Controller(), &call);
    }
};

// The point at chord distance d from (100, 0, 0) on the dome, towards +y.
Vec AtChord(double d) {
    const double angle = 2 * std::asin(d / 200);
    return {100 * std::cos(angle), 100 * std::sin(angle), 0};
}

TEST_F(MoveBrushTest, TurnsTheCurrentLayerWithinReachOfThePreviousPoint) {
    StartEditor();
    SetText(ctl::edit_mode, "movebrush");
    ASSERT_EQ(Var(ctl::brush_radius), 15);
    ASSERT_EQ(Var(ctl::cam_dist), 50);
    // The start-up camera's view: the brush of 15 pixels reaches about 2.30116 dome units.
    const double reach = 15 * app::GetGlobal(glb::FOV) * 0.125;
    EXPECT_NEAR(reach, 2.30116, 1e-4);
    ButtonDown(1);
    Frame(2);
    const Vec previous{100, 0, 0};
    const Vec now = Times(Vec{100, 0, 20}, 100 / Length(Vec{100, 0, 20}));
    const struct {
        Vec at;
        bool otherLayer;
        const char* what;
    } vertices[] = {
        {previous, false, "at the previous point"},
        {previous, true, "of another layer"},
        {AtChord(reach / 2), false, "half way to the rim"},
        {AtChord(reach * 0.99), false, "just inside the rim"},
        {AtChord(reach), false, "at the rim"},
        {AtChord(reach * 1.01), false, "beyond the rim"},
    };
    const int n = static_cast<int>(std::size(vertices));
    Mesh(n);
    for (int v = 0; v < n; ++v) {
        SetVertex(v, vertices[v].at);
        if (vertices[v].otherLayer) Set(ctl::vertex_layer, v, Var(ctl::current_layer) + 1);
    }
    SetVar(ctl::brushmoved, 0);
    Brush(previous, now);
    EXPECT_EQ(Var(ctl::brushmoved), 1);

    // The turns are made in the built-ins' single precision.
    EXPECT_TRUE(Near(Vertex(0), now, 1e-4)) << "a vertex at the previous point ends on the current one";
    EXPECT_EQ(Vertex(1), previous);
    // Half way out the vertex turns by the angle from the previous point to the point the weight
    // of 1/2 takes along the straight line to the current one; its distance from the centre stays.
    const Vec half{(previous[0] + now[0]) / 2, (previous[1] + now[1]) / 2, (previous[2] + now[2]) / 2};
    EXPECT_NEAR(Angle(Vertex(2), vertices[2].at), Angle(previous, half), 1e-5);
    EXPECT_NEAR(Length(Vertex(2)), 100, 1e-4);
    EXPECT_NE(Vertex(3), vertices[3].at);
    EXPECT_GT(Vertex(3)[2], 0) << "the turn follows the pointer's motion";
    EXPECT_EQ(Vertex(4), vertices[4].at);
    EXPECT_EQ(Vertex(5), vertices[5].at);
}

TEST_F(MoveBrushTest, MovesNothingWithoutMotionOverTheDome) {
    StartEditor();
    SetText(ctl::edit_mode, "movebrush");
    const Vec previous{100, 0, 0};
    const Vec now = Times(Vec{100, 0, 1.5}, 100 / Length(Vec{100, 0, 1.5}));
    const Vec origin{0, 0, 0};
    const struct {
        const char* what;
        Vec previous, now;
        const char* tool;
        double overTools;
        bool press;
    } cases[] = {
        {"a still pointer", previous, previous, "movebrush", 0, false},
        {"the previous point off the dome", origin, now, "movebrush", 0, false},
        {"the current point off the dome", previous, origin, "movebrush", 0, false},
        {"a stroke begun over the toolbar", previous, now, "movebrush", 1, false},
        {"another tool", previous, now, "paint", 0, false},
        {"the press frame", previous, now, "movebrush", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonUp(1);
        Frame();
        ButtonDown(1);
        Frame(c.press ? 1 : 2);
        Mesh(2);
        SetVertex(0, previous);
        SetVertex(1, AtChord(1));
        SetText(ctl::edit_mode, c.tool);
        SetVar(ctl::mouse_over_tools, c.overTools);
        Brush(c.previous, c.now);
        EXPECT_EQ(Vertex(0), previous);
        EXPECT_EQ(Vertex(1), AtChord(1));
        SetText(ctl::edit_mode, "movebrush");
        SetVar(ctl::mouse_over_tools, 0);
    }
}

TEST_F(MoveBrushTest, StrokeThatMovedSomethingTakesOneSnapshotAtItsRelease) {
    StartEditor();
    SetText(ctl::edit_mode, "movebrush");
    MoveTo(500, 400);
    Frame();
    const Vec start = Point();
    Mesh(2);
    SetVertex(0, start);
    Snapshot();
    const double snapshots = Var(ctl::num_undo_layers);

    ButtonDown(1);
    Frame();
    EXPECT_EQ(Vertex(0), start) << "the press frame moves nothing";
    for (const auto& [x, y] : {std::pair{520, 410}, std::pair{545, 425}}) {
        MoveTo(x, y);
        Frame();
        EXPECT_TRUE(Near(Vertex(0), Point(), 1e-4)) << "the vertex under the brush's centre follows the pointer";
    }
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
    const Vec moved = Vertex(0);
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1) << "the release takes the stroke's snapshot at once";
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    EXPECT_EQ(Var(ctl::num_redo_layers), 0);
    EXPECT_EQ(Var(ctl::brushmoved), 0);
    // An undo straight after the stroke takes back the stroke alone, and a redo brings it back.
    Tap({vk_control, 'Z'});
    EXPECT_EQ(Var(ctl::num_vertices), 2);
    EXPECT_EQ(Vertex(0), start);
    Tap({vk_control, 'Y'});
    EXPECT_EQ(Vertex(0), moved);

    // Strokes that move nothing take none: a drag begun in another tool, which the move brush sees
    // only from its second frame on (no press of its own clears the last stroke's state), a click
    // in place, and a drag away from every vertex.
    const double after = Var(ctl::num_undo_layers);
    MoveTo(400, 500);
    Frame();
    SetText(ctl::edit_mode, "layers");
    ButtonDown(1);
    Frame();
    SetText(ctl::edit_mode, "movebrush");
    MoveTo(420, 500);
    Frame();
    ButtonUp(1);
    Frame();
    MoveTo(545, 425);
    Frame();
    ButtonDown(1);
    Frame();
    ButtonUp(1);
    Frame();
    MoveTo(400, 500);
    Frame();
    ButtonDown(1);
    Frame();
    MoveTo(440, 500);
    Frame();
    ButtonUp(1);
    Frame(2);
    ASSERT_EQ(Var(ctl::mouse_over_tools), 0);
    EXPECT_EQ(Var(ctl::num_undo_layers), after);
    EXPECT_EQ(Vertex(0), moved);
}

}  // namespace KW_LOCAL
}  // namespace
