// The create tool of the draw event, in the editor started in the test process: a left press on
// the dome places a vertex (splitting the triangle of the current layer under the pointer), a
// drag places one more whenever the dome point has moved beyond the brush's reach, and one undo
// snapshot covers the strokes some frames after the button.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "welkinor/controller/tests/DrawCalls.h"
#include "welkinor/controller/tests/PassFixture.h"
#include "welkinor/mesh/tests/SkyMeshState.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t vk_control = 17;

using Point = std::array<double, 3>;

double Distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class CreateToolTest : public PassFixture {
protected:
    // The editor with its starting dome, in "create", the pointer on the dome and the left
    // button up long enough for the toolbar flag to be taken.
    void StartCreate() {
        ASSERT_TRUE(Start()) << Log();
        SetText(ctl::edit_mode, "create");
        MoveTo(500, 400);
        Frame(7);
        ASSERT_EQ(Var(ctl::mouse_over_tools), 0);
        ASSERT_EQ(Var(ctl::tool_used), 0);
    }
    static Point DomePoint() { return {Var(ctl::mouse_x3d), Var(ctl::mouse_y3d), Var(ctl::mouse_z3d)}; }
    static Point AttemptPoint() { return {Var(ctl::mouse_vertx3d), Var(ctl::mouse_verty3d), Var(ctl::mouse_vertz3d)}; }
    static Point VertexAt(double v) { return {Var(ctl::vertex_x, v), Var(ctl::vertex_y, v), Var(ctl::vertex_z, v)}; }
    // The brush's reach on the dome at the start values' zoom (cam_dist at most 100).
    static double Reach() { return Var(ctl::brush_radius) * app::GetGlobal(glb::FOV) * 0.125; }

    static SkyMeshState State() { return SkyMesh_Read(Controller()); }
    // The mesh equal to a state read before, its counts shown when it is not.
    static ::testing::AssertionResult MeshIs(const SkyMeshState& want) {
        const SkyMeshState s = State();
        if (s == want) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the mesh has " << s.V() << " vertices, " << s.E() << " edges, " << s.F() << " triangles; expected "
               << want.V() << ", " << want.E() << ", " << want.F() << " (or other contents)";
    }
    static void ExpectSound(const char* when) {
        const std::vector<std::string> faults = SkyMesh_CheckInvariants(State());
        EXPECT_TRUE(faults.empty()) << when << ": " << (faults.empty() ? "" : faults.front());
    }

    // A click: pressed in one frame at (x, y), released in the next.
    void Click(int32_t x, int32_t y) {
        MoveTo(x, y);
        ButtonDown(1);
        Frame();
        ButtonUp(1);
        Frame();
    }
    void Tap(std::initializer_list<int32_t> keys) {
        for (int32_t k : keys) KeyDown(k);
        Frame();
        for (int32_t k : keys) KeyUp(k);
        Frame();
    }
};

// The reach: brush_radius × (|cam_offset| + 100) / 100 × FOV × 0.125, a held button placing
// only once the dome point lies beyond it from the last attempt's point (a distance equal to it
// in single precision does not count).
TEST_F(CreateToolTest, HeldButtonPlacesBeyondTheReachThatFollowsTheZoom) {
    StartCreate();
    Mesh(0);
    ButtonDown(1);
    Frame(2);
    struct Case {
        double camDist, fov, reach;
    };
    const Case cases[] = {{50, 1.227283, 2.3012}, {400, 1.400415, 10.5031}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camDist);
        SetVar(ctl::cam_dist, c.camDist);
        Locals locals(Controller());
        Section1_Zoom(locals.f);
        Section3_Camera(locals.f);
        Section4_Projection(locals.f);
        const double fov = app::GetGlobal(glb::FOV);
        EXPECT_NEAR(fov, c.fov, 1e-6);
        const double reach = 15 * ((std::fabs(std::fmin(0, 100 - c.camDist)) + 100) / 100 * fov * 0.125);
        EXPECT_NEAR(reach, c.reach, 1e-4);
        // From a point 0 the distances are exact: sqrt(r × r) is r in single precision too.
        const Point from{0, 0, 0};
        struct Step {
            double distance;
            bool places;
        };
        const Step steps[] = {{c.reach - 1e-3, false}, {reach, false}, {c.reach + 1e-3, true}};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.distance);
            SetVar(ctl::mouse_vertx3d, from[0]);
            SetVar(ctl::mouse_verty3d, from[1]);
            SetVar(ctl::mouse_vertz3d, from[2]);
            SetVar(ctl::mouse_x3d, from[0]);
            SetVar(ctl::mouse_y3d, from[1] + s.distance);
            SetVar(ctl::mouse_z3d, from[2]);
            const double before = Var(ctl::num_vertices);
            Section11_CreateTool(locals.f);
            EXPECT_EQ(Var(ctl::num_vertices), before + (s.places ? 1 : 0));
            EXPECT_EQ(AttemptPoint()[1], s.places ? from[1] + s.distance : from[1]);
        }
    }
}

TEST_F(CreateToolTest, PressSplitsTheTriangleUnderThePointerOnceAtAPoint) {
    StartCreate();
    ExpectSound("start");
    const SkyMeshState before = State();
    const double v = static_cast<double>(before.V());
    DrawCalls recorder({"draw_vertex_color"});
    recorder.Watch(Controller());
    ButtonDown(1);
    Frame();
    const std::vector<DrawCall> calls = recorder.Take();
    SkyMeshState after = State();
    ASSERT_EQ(after.V(), before.V() + 1);
    EXPECT_EQ(after.F(), before.F() + 2);
    EXPECT_EQ(after.E(), before.E() + 3);
    ExpectSound("after the press");
    EXPECT_EQ(VertexAt(v), DomePoint());
    EXPECT_EQ(AttemptPoint(), DomePoint());
    EXPECT_EQ(Var(ctl::tool_used), 1);
    // Its screen cache and its marker in the frame that placed it: a square (six vertices, top
    // left first) around the pointer.
    const double x = Var(ctl::vertex_x2d, v), y = Var(ctl::vertex_y2d, v);
    EXPECT_NEAR(x, 500, 1e-3);
    EXPECT_NEAR(y, 400, 1e-3);
    EXPECT_GT(Var(ctl::vertex_d2d, v), 0);
    bool marked = false;
    for (size_t k = 0; k + 6 <= calls.size(); ++k) {
        for (double h : {2.0, 3.0, 4.0, 5.0}) {
            const auto at = [&](size_t i, double dx, double dy) {
                return calls[k + i].args[0] == x + dx && calls[k + i].args[1] == y + dy;
            };
            marked = marked || (at(0, -h, -h) && at(1, h, -h) && at(2, -h, h) && at(4, h, h));
        }
    }
    EXPECT_TRUE(marked);

    // Held still, released, pressed again at the same point: nothing more.
    Frame(3);
    ButtonUp(1);
    Frame(8);
    Click(500, 400);
    Frame(8);
    EXPECT_EQ(State().V(), after.V());
    EXPECT_EQ(Var(ctl::tool_used), 0);
    // A press beside it places another.
    Click(503, 400);
    EXPECT_EQ(State().V(), after.V() + 1);
    ExpectSound("after a press beside it");
}

// A drag places at most one vertex a frame, once the dome point lies beyond the reach from the
// last attempt's point; an attempt refused at an occupied point still moves that point.
TEST_F(CreateToolTest, DragPlacesOnePastTheReachFromTheLastAttempt) {
    StartCreate();
    // The pointer's path: slow steps, a rest, and a jump of several reaches in one frame.
    std::vector<std::array<int32_t, 2>> path;
    for (int32_t x = 380; x <= 470; x += 2) path.push_back({x, 420});
    for (int k = 0; k < 3; ++k) path.push_back(path.back());
    path.push_back({620, 330});
    for (int32_t y = 330; y >= 300; y -= 3) path.push_back({624, y});
    // Its dome points, seen without the button.
    std::vector<Point> points;
    for (const auto& p : path) {
        MoveTo(p[0], p[1]);
        Frame();
        points.push_back(DomePoint());
    }
    const double reach = Reach();
    // The attempts a drag along the path makes: the press, then each point beyond the reach.
    auto attempts = [&] {
        std::vector<size_t> made{0};
        for (size_t k = 1; k < points.size(); ++k)
            if (Distance(points[made.back()], points[k]) > reach) made.push_back(k);
        return made;
    };
    const std::vector<size_t> tried = attempts();
    ASSERT_GE(tried.size(), 6u);
    // The fourth attempt's point already holds a vertex (apart from the mesh's triangles).
    const size_t occupied = tried[3];
    const double lone = Var(ctl::num_vertices);
    Set(ctl::vertex_x, lone, points[occupied][0]);
    Set(ctl::vertex_y, lone, points[occupied][1]);
    Set(ctl::vertex_z, lone, points[occupied][2]);
    Set(ctl::vertex_color, lone, 0);
    Set(ctl::vertex_group, lone, 0);
    Set(ctl::vertex_layer, lone, Var(ctl::current_layer));
    SetVar(ctl::num_vertices, lone + 1);
    Frame(6);

    size_t next = 0;
    for (size_t k = 0; k < path.size(); ++k) {
        SCOPED_TRACE(k);
        MoveTo(path[k][0], path[k][1]);
        if (k == 0) ButtonDown(1);
        const double before = Var(ctl::num_vertices);
        Frame();
        ASSERT_EQ(DomePoint(), points[k]);
        const bool attempt = next < tried.size() && tried[next] == k;
        if (attempt) ++next;
        EXPECT_EQ(Var(ctl::num_vertices), before + (attempt && k != occupied ? 1 : 0));
        EXPECT_EQ(AttemptPoint(), points[tried[next - 1]]);
    }
    EXPECT_EQ(next, tried.size());
    ButtonUp(1);
    Frame();
    ExpectSound("after the drag");
}

TEST_F(CreateToolTest, PressOffTheDomeOrOverTheToolbarPlacesNothing) {
    StartCreate();
    Click(450, 380);
    Frame(7);
    const Point attempt = AttemptPoint();
    const double vertices = Var(ctl::num_vertices), snapshots = Var(ctl::num_undo_layers);
    struct Case {
        const char* name;
        double camDist;
        bool overTools;
        std::vector<std::array<int32_t, 2>> path;  // pressed at the first point, then dragged
    };
    const Case cases[] = {
        {"off the dome", 300, false, {{0, 0}}},
        {"over the toolbar, dragged across the dome", 50, true, {{500, 400}, {420, 380}, {560, 300}, {300, 500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetVar(ctl::cam_dist, c.camDist);
        MoveTo(c.path[0][0], c.path[0][1]);
        Frame();
        if (c.overTools) {
            // Just after a click on a widget: the flag holds while the button is down.
            SetVar(ctl::mouse_over_tools, 1);
            SetVar(ctl::timesinceclick, 0);
        }
        ButtonDown(1);
        for (const auto& p : c.path) {
            MoveTo(p[0], p[1]);
            Frame();
            EXPECT_EQ(Var(ctl::num_vertices), vertices);
        }
        EXPECT_EQ(Var(ctl::mouse_over_tools), c.overTools ? 1 : 0);
        ButtonUp(1);
        Frame(8);
        EXPECT_EQ(Var(ctl::num_vertices), vertices);
        EXPECT_EQ(AttemptPoint(), attempt);
        EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
        EXPECT_EQ(Var(ctl::tool_used), 0);
        SetVar(ctl::mouse_over_tools, 0);
    }
}

// The snapshot comes in the sixth frame without the button (the release frame is the first);
// strokes at most five frames apart share it; a stroke that placed nothing gives none.
TEST_F(CreateToolTest, OneSnapshotSixFramesAfterTheStrokes) {
    StartCreate();
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 2>> clicks;
        int gap;  // frames without the button between the clicks, the release frame
                  // the first
        std::vector<int> placed;
        int snapshots;
    };
    const Case cases[] = {
        {"one click", {{400, 350}}, 0, {1}, 1},
        {"two clicks five frames apart", {{410, 350}, {420, 350}}, 5, {1, 1}, 1},
        {"two clicks six frames apart", {{430, 350}, {440, 350}}, 6, {1, 1}, 2},
        {"a click where a vertex stands", {{440, 350}}, 0, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetVar(ctl::num_redo_layers, 3);
        const double snapshots = Var(ctl::num_undo_layers);
        int taken = 0;
        bool pending = false;
        for (size_t k = 0; k < c.clicks.size(); ++k) {
            const double vertices = Var(ctl::num_vertices);
            MoveTo(c.clicks[k][0], c.clicks[k][1]);
            ButtonDown(1);
            Frame();
            EXPECT_EQ(Var(ctl::num_vertices), vertices + c.placed[k]);
            pending = pending || c.placed[k] > 0;
            ButtonUp(1);
            // Frames without the button up to the next click, or up to the snapshot's frame.
            const int up = k + 1 < c.clicks.size() ? c.gap : 6;
            for (int frame = 1; frame <= up; ++frame) {
                Frame();
                if (frame == 6 && pending) {
                    ++taken;
                    pending = false;
                }
                EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + taken) << "frame " << frame << " after click " << k;
            }
        }
        EXPECT_EQ(taken, c.snapshots);
        Frame(10);
        EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + c.snapshots);
        EXPECT_EQ(Var(ctl::num_redo_layers), c.snapshots > 0 ? 0 : 3);
        EXPECT_EQ(Var(ctl::tool_used), 0);
        ExpectSound(c.name);
    }
}

// Ctrl+Z or Ctrl+Y while the stroke's snapshot is still due: the snapshot is taken first, so
// undo steps back over exactly that stroke, and redo has nothing left to put over it.
TEST_F(CreateToolTest, UndoOrRedoRightAfterAStrokeTakesItsSnapshotFirst) {
    StartCreate();
    Click(400, 420);
    Frame(8);
    const SkyMeshState first = State();
    // Undone once: the first stroke waits on the redo list.
    Tap({vk_control, 'Z'});
    ASSERT_EQ(Var(ctl::num_redo_layers), 1);
    const SkyMeshState none = State();
    ASSERT_EQ(none.V(), first.V() - 1);
    Click(450, 420);
    Frame(8);
    const double snapshots = Var(ctl::num_undo_layers);
    ASSERT_EQ(Var(ctl::num_redo_layers), 0);

    // A drag, then two frames without the button.
    const SkyMeshState beforeDrag = State();
    MoveTo(500, 380);
    ButtonDown(1);
    Frame();
    for (int32_t x = 520; x <= 600; x += 20) {
        MoveTo(x, 380);
        Frame();
    }
    ButtonUp(1);
    Frame(2);
    const SkyMeshState stroke = State();
    ASSERT_EQ(stroke.V(), beforeDrag.V() + 6);
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
    Tap({vk_control, 'Z'});
    EXPECT_TRUE(MeshIs(beforeDrag));
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
    EXPECT_EQ(Var(ctl::num_redo_layers), 1);
    EXPECT_EQ(Var(ctl::tool_used), 0);
    Tap({vk_control, 'Y'});
    EXPECT_TRUE(MeshIs(stroke));
    Frame(10);
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1);
    EXPECT_TRUE(MeshIs(stroke));

    // With a redo list waiting: Ctrl+Y two frames after a stroke keeps the stroke.
    Tap({vk_control, 'Z'});
    ASSERT_EQ(Var(ctl::num_redo_layers), 1);
    Click(560, 450);
    Frame();
    const SkyMeshState click = State();
    Tap({vk_control, 'Y'});
    EXPECT_TRUE(MeshIs(click));
    EXPECT_EQ(Var(ctl::num_redo_layers), 0);
    Frame(10);
    EXPECT_TRUE(MeshIs(click));
    Tap({vk_control, 'Z'});
    EXPECT_EQ(State().V(), click.V() - 1);
}

}  // namespace KW_LOCAL
}  // namespace
