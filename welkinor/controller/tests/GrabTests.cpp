// The grab tools ("move", "rotate", "scale") driven through the editor's frames: the start the
// left press records, the drag that places the selection from it in the following frames, the
// cancel with the right button, and the snapshot at the release.
#include "welkinor/controller/tests/EditorRun.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/GrabNames.h"
#include "welkinor/controller/tests/Vec3.h"
#include "welkinor/edit/UndoStore.h"
#include "welkinor/geometry/GlobalVariables.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t vk_shift = 16, vk_control = 17;
constexpr double kDegrees = 3.14159265358979323846 / 180;

// The point on the great circle from 100 × look towards `start` at `factor` times the start's
// angle from it: what the uniform scale makes of a start on the dome.
Vec Spread(const Vec& start, const Vec& look, double factor) {
    const Vec across = Unit(Minus(start, Times(look, Dot(start, look))));
    const double angle = std::acos(Dot(Unit(start), look)) * factor;
    return {100 * (look[0] * std::cos(angle) + across[0] * std::sin(angle)),
            100 * (look[1] * std::cos(angle) + across[1] * std::sin(angle)),
            100 * (look[2] * std::cos(angle) + across[2] * std::sin(angle))};
}

class GrabTest : public EditorRun {
protected:
    // The editor with the pointer at the view centre, the camera as given.
    void StartEditor(double yaw = 0, double pitch = 0, double dist = 50) {
        ASSERT_TRUE(Start()) << Log();
        SetVar(ctl::cam_yaw, yaw);
        SetVar(ctl::cam_pitch, pitch);
        SetVar(ctl::cam_dist, dist);
        MoveTo(512, 384);
        Frame();
    }
    static Vec Vertex(double v) {
        return {Var(ctl::vertex_x, v), Var(ctl::vertex_y, v), Var(ctl::vertex_z, v)};
    }
    static void SetVertex(double v, const Vec& p) {
        app::Set(Controller(), ctl::vertex_x, v, p[0]);
        app::Set(Controller(), ctl::vertex_y, v, p[1]);
        app::Set(Controller(), ctl::vertex_z, v, p[2]);
    }
    static void Select(std::initializer_list<double> vertices) {
        SetVar(ctl::num_selected_vertices, 0);
        for (double v : vertices) {
            app::Set(Controller(), ctl::selected_vertex, Var(ctl::num_selected_vertices), v);
            SetVar(ctl::num_selected_vertices, Var(ctl::num_selected_vertices) + 1);
        }
    }
    static std::vector<double> Selection() {
        std::vector<double> s;
        for (double i = 0; i < Var(ctl::num_selected_vertices); ++i) s.push_back(Var(ctl::selected_vertex, i));
        return s;
    }
    // The dome point under the pointer this frame.
    static Vec Point() { return {Var(ctl::mouse_x3d), Var(ctl::mouse_y3d), Var(ctl::mouse_z3d)}; }
    // The dome point under a window position, for the camera of the last frame.
    Vec PointAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frame();
        return Point();
    }
    static Vec Look() { return {Var(ctl::cam_lx), Var(ctl::cam_ly), Var(ctl::cam_lz)}; }
    // Every vertex's position.
    static std::vector<Vec> Mesh() {
        std::vector<Vec> all;
        for (double v = 0; v < Var(ctl::num_vertices); ++v) all.push_back(Vertex(v));
        return all;
    }
    // The positions the newest undo snapshot holds.
    static Vec Snapshot(size_t v) {
        const UndoLayer* layer = UndoStore_Layer(static_cast<int64_t>(Var(ctl::num_undo_layers)) - 1);
        if (!layer || v >= layer->vertex_x.size()) return {NAN, NAN, NAN};
        return {layer->vertex_x[v], layer->vertex_y[v], layer->vertex_z[v]};
    }
    // Vertex 0 placed at the dome point under (x, y), vertex 1 at `other`, both selected, and the
    // left button pressed there; answers the grab point.
    Vec PressOnVertex(int32_t x, int32_t y, const Vec& other) {
        const Vec grab = PointAt(x, y);
        SetVertex(0, grab);
        SetVertex(1, other);
        Select({0, 1});
        ButtonDown(1);
        Frame();
        return grab;
    }
    void Release() {
        ButtonUp(1);
        ButtonUp(2);
        KeyUp(vk_shift);
        KeyUp(vk_control);
        Frame();
    }
};

TEST_F(GrabTest, MoveKeepsTheGrabbedVertexUnderThePointer) {
    StartEditor(30, 10);
    SetText(ctl::edit_mode, "move");
    const Vec other{0, 0, 100};
    const Vec grab = PressOnVertex(600, 400, other);
    EXPECT_EQ(Vertex(0), grab) << "the press frame moves nothing";
    const struct {
        int32_t x, y;
    } path[] = {{700, 450}, {300, 200}, {520, 390}, {100, 700}};
    for (const auto& p : path) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        MoveTo(p.x, p.y);
        Frame();
        EXPECT_TRUE(Near(Vertex(0), Point(), 2e-3));
        // The selection turns as one about the dome centre.
        EXPECT_NEAR(Length(Vertex(1)), 100, 1e-5);
        EXPECT_NEAR(Dot(Vertex(0), Vertex(1)), Dot(grab, other), 0.05);
    }
    // Back on the grab point the frame changes nothing.
    const Vec last0 = Vertex(0), last1 = Vertex(1);
    MoveTo(600, 400);
    Frame();
    EXPECT_EQ(Vertex(0), last0);
    EXPECT_EQ(Vertex(1), last1);
    // A press whose frame moves the pointer moves nothing either.
    Release();
    const Vec rest = Vertex(0);
    ButtonDown(1);
    MoveTo(200, 300);
    Frame();
    EXPECT_EQ(Vertex(0), rest);
    Release();
    // With the camera out of the dome, frames with the pointer beside it change nothing.
    SetVar(ctl::cam_dist, 300);
    PointAt(512, 384);
    ButtonDown(1);
    Frame();
    MoveTo(530, 380);
    Frame();
    const Vec moved = Vertex(0);
    EXPECT_NE(moved, rest);
    MoveTo(0, 0);
    Frame();
    ASSERT_EQ(Point(), (Vec{0, 0, 0}));
    EXPECT_EQ(Vertex(0), moved);
}

TEST_F(GrabTest, ShiftOrCtrlMoveSlidesInTheScreenPlane) {
    StartEditor(30, 20, 150);
    SetText(ctl::edit_mode, "move");
    StackTraceEntry trace("test", 1);
    DrawFrame camera(Controller(), Controller(), trace);
    Section1_Zoom(camera);
    Section3_Camera(camera);
    const Vec right{app::Num(camera.right_x), app::Num(camera.right_y), app::Num(camera.right_z)};
    const Vec up{app::Num(camera.up_x), app::Num(camera.up_y), app::Num(camera.up_z)};
    const double f = (50.0 + 100) / 100 * app::GetGlobal(glb::FOV) * 0.125;
    const Vec grab = PointAt(500, 380);
    const Vec starts[] = {grab, {30, 40, 0}, Times(right, 10)};
    for (int v = 0; v < 3; ++v) SetVertex(v, starts[v]);
    const struct {
        int32_t key, dx, dy;
    } cases[] = {{vk_shift, 10, 0}, {vk_control, 0, 10}, {vk_shift, -7, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + ": " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
        for (int v = 0; v < 3; ++v) SetVertex(v, starts[v]);
        Select({0, 1, 2});
        MoveTo(500, 380);
        ButtonDown(1);
        Frame();
        // The modifier and the move arrive in the same frame: the step event has set shiftcontrol
        // before the drag runs.
        KeyDown(c.key);
        MoveTo(500 + c.dx, 380 + c.dy);
        Frame();
        std::vector<Vec> slid;
        for (int v = 0; v < 3; ++v) {
            const Vec moved = Minus(Minus(starts[v], Times(right, c.dx)), Times(up, c.dy * f));
            const Vec expected = Length(moved) < 1e-9 ? Vec{100, 0, 0} : Times(Unit(moved), 100);
            EXPECT_TRUE(Near(Vertex(v), expected, 1e-4)) << v;
            slid.push_back(Vertex(v));
        }
        // Without the modifier the same frame's pointer turns the selection over the dome; with it
        // again the slide is back.
        KeyUp(c.key);
        Frame();
        EXPECT_TRUE(Near(Vertex(0), Point(), 2e-3));
        KeyDown(c.key);
        Frame();
        for (int v = 0; v < 3; ++v) EXPECT_EQ(Vertex(v), slid[v]) << v;
        Release();
    }
}

TEST_F(GrabTest, RotateFollowsThePointerAboutTheViewCentre) {
    StartEditor(30, 20);
    SetText(ctl::edit_mode, "rotate");
    const Vec look = Look();
    const Vec other{60, 0, 80};
    const Vec grab = PressOnVertex(612, 384, other);
    // A quarter turn of the pointer: the grabbed vertex comes under it, the other turns with it.
    const Vec quarter = PointAt(512, 284);
    EXPECT_TRUE(Near(Vertex(0), quarter, 1e-3));
    const Vec across0 = Minus(other, Times(look, Dot(other, look)));
    const Vec across1 = Minus(Vertex(1), Times(look, Dot(Vertex(1), look)));
    EXPECT_NEAR(Dot(Vertex(1), look), Dot(other, look), 1e-3);
    EXPECT_NEAR(std::acos(Dot(Unit(across0), Unit(across1))) / kDegrees, 90, 1e-3);
    // On round a full turn the selection comes back; straight out from or in to the centre it
    // does not turn.
    for (int step = 1; step <= 8; ++step) {
        const double a = (90 + 45 * step) * kDegrees;
        MoveTo(static_cast<int32_t>(std::lround(512 + 100 * std::cos(a))),
               static_cast<int32_t>(std::lround(384 - 100 * std::sin(a))));
        Frame();
    }
    MoveTo(612, 384);
    Frame();
    EXPECT_TRUE(Near(Vertex(0), grab, 1e-4));
    EXPECT_TRUE(Near(Vertex(1), other, 1e-4));
    for (const int32_t x : {712, 562, 900}) {
        MoveTo(x, 384);
        Frame();
        EXPECT_TRUE(Near(Vertex(1), other, 1e-4)) << x;
    }
}

TEST_F(GrabTest, UniformScaleMultipliesTheAngleFromTheViewCentre) {
    StartEditor();
    SetText(ctl::edit_mode, "scale");
    // Look (1, 0, 0). A start 30 degrees from the view centre, one on the look direction, one
    // opposite it and one at the centre of the dome.
    const Vec start{86.60254, 50, 0};
    const Vec still[] = {{100, 0, 0}, {-100, 0, 0}, {0, 0, 0}};
    SetVertex(0, start);
    for (int v = 1; v <= 3; ++v) SetVertex(v, still[v - 1]);
    Select({0, 1, 2, 3});
    MoveTo(612, 384);
    ButtonDown(1);
    Frame();
    const struct {
        int32_t x, y;
        Vec expected;
    } cases[] = {
        {712, 384, {50, 86.6025, 0}},     {562, 384, {96.5926, 25.8819, 0}}, {512, 384, {100, 0, 0}},
        {412, 384, {86.6025, -50, 0}},    {612, 500, {86.6025, 50, 0}},      {812, 200, {0, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        MoveTo(c.x, c.y);
        Frame();
        EXPECT_TRUE(Near(Vertex(0), c.expected, 2e-3));
        for (int v = 1; v <= 3; ++v) EXPECT_EQ(Vertex(v), still[v - 1]) << v;
    }
}

TEST_F(GrabTest, AxisScaleScalesAlongThePressDirectionOnly) {
    StartEditor();
    SetText(ctl::edit_mode, "scale");
    const Vec start{100 * std::cos(10 * kDegrees) * std::cos(20 * kDegrees),
                    100 * std::cos(10 * kDegrees) * std::sin(20 * kDegrees), 100 * std::sin(10 * kDegrees)};
    // On the plane's normal through the centre (no circle to move on), and a start beyond the
    // dome, farther than 100 from the plane.
    const Vec onNormal{0, 0, 100}, beyond{0, 30, 100.5};
    for (const int32_t key : {vk_shift, vk_control}) {
        SCOPED_TRACE(key);
        SetVertex(0, start);
        SetVertex(1, onNormal);
        SetVertex(2, beyond);
        Select({0, 1, 2});
        KeyDown(key);
        MoveTo(612, 384);
        ButtonDown(1);
        Frame();
        const struct {
            int32_t x;
            Vec expected;
        } cases[] = {{712, {75.441, 63.302, 17.365}}, {562, {96.985, 17.101, 17.365}},
                     {412, {92.542, -33.682, 17.365}}, {612, start}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.x);
            MoveTo(c.x, 420);
            Frame();
            EXPECT_TRUE(Near(Vertex(0), c.expected, 2e-3));
            EXPECT_EQ(Vertex(1), onNormal);
            EXPECT_TRUE(Finite(Vertex(2)));
        }
        // Without the modifier the same frame scales in every direction.
        MoveTo(712, 384);
        KeyUp(key);
        Frame();
        EXPECT_TRUE(Near(Vertex(0), Spread(start, {1, 0, 0}, 2), 2e-3));
        Release();
    }
    EXPECT_FALSE(m_Exited);
    EXPECT_EQ(Log().find("arcsin"), std::string::npos) << Log();
}

// A press at the view centre gives the scale no direction: the drag leaves the selection alone.
TEST_F(GrabTest, ScalePressedAtTheViewCentreChangesNothing) {
    StartEditor(40, -30);
    SetText(ctl::edit_mode, "scale");
    SetVertex(0, {0, 60, 80});
    SetVertex(1, {-36, 0, 48});
    const std::vector<Vec> before = Mesh();
    for (const int32_t key : {0, vk_shift}) {
        SCOPED_TRACE(key);
        Select({0, 1});
        SetVar(ctl::undo_worthy, 0);
        if (key) KeyDown(key);
        MoveTo(512, 384);
        ButtonDown(1);
        Frame();
        for (const int32_t x : {600, 512, 300}) {
            MoveTo(x, 450);
            Frame();
            EXPECT_EQ(Mesh(), before) << x;
        }
        Release();
    }
}

TEST_F(GrabTest, RightButtonShowsTheStartAndItsReleaseResumesTheDrag) {
    StartEditor(-20, 15);
    SetText(ctl::edit_mode, "move");
    const Vec grab = PointAt(400, 300);
    SetVertex(5, grab);
    SetVertex(6, {0, -100, 0});
    Select({5, 6});
    const std::vector<Vec> start = Mesh();
    ButtonDown(1);
    Frame();
    MoveTo(600, 500);
    Frame();
    const Vec dragged5 = Vertex(5), dragged6 = Vertex(6);
    ASSERT_NE(dragged5, grab);
    ButtonDown(2);
    Frame();
    // Only a cancel: the selection stays, the selected vertices stand at their start and no other
    // vertex moves.
    EXPECT_EQ(Selection(), (std::vector<double>{5, 6}));
    EXPECT_EQ(Mesh(), start);
    MoveTo(650, 520);
    Frame();
    EXPECT_EQ(Mesh(), start);
    MoveTo(600, 500);
    ButtonUp(2);
    Frame();
    EXPECT_EQ(Vertex(5), dragged5);
    EXPECT_EQ(Vertex(6), dragged6);
    // The right button alone does nothing.
    Release();
    const std::vector<Vec> after = Mesh();
    ButtonDown(2);
    MoveTo(500, 400);
    Frame(2);
    EXPECT_EQ(Mesh(), after);
}

// The release of the left button takes a snapshot of the positions the drag reached, whatever
// was released while it was held (Shift, the right button), each of which took one of its own.
TEST_F(GrabTest, ReleaseStoresTheFinalPositions) {
    StartEditor();
    SetText(ctl::edit_mode, "move");
    const Vec grab = PointAt(560, 400);
    SetVertex(3, grab);
    Select({3});
    const struct {
        const char* name;
        int32_t key, button;
    } cases[] = {{"nothing", 0, 0}, {"Shift", vk_shift, 0}, {"right button", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTo(560, 400);
        Frame();
        ButtonDown(1);
        Frame();
        MoveTo(600, 420);
        Frame();
        if (c.key) KeyDown(c.key);
        if (c.button) ButtonDown(c.button);
        Frame();
        if (c.key) KeyUp(c.key);
        if (c.button) ButtonUp(c.button);
        Frame();
        MoveTo(640, 300);
        Frame();
        const Vec final = Vertex(3);
        const double layers = Var(ctl::num_undo_layers);
        ButtonUp(1);
        Frame();
        EXPECT_EQ(Var(ctl::num_undo_layers), layers + 1);
        EXPECT_EQ(Snapshot(3), final);
        EXPECT_EQ(Vertex(3), final);
        EXPECT_EQ(Var(ctl::undo_worthy), 0);
    }
}

TEST_F(GrabTest, PressRecordsTheStartOfTheGrab) {
    StartEditor();
    CInstance* c = Controller();
    SetText(ctl::edit_mode, "rotate");
    for (int v = 0; v < 5; ++v) SetVertex(v, {10.0 + v, 20.0 + v, 30.0 + v});
    Select({0, 1, 2, 3, 4});
    const Vec point = PointAt(600, 300);
    ButtonDown(1);
    Frame();
    for (int v = 0; v < 5; ++v) {
        EXPECT_EQ((Vec{Var(ctl::move_start_vert_x, v), Var(ctl::move_start_vert_y, v), Var(ctl::move_start_vert_z, v)}),
                  Vertex(v));
    }
    EXPECT_EQ((Vec{Var(ctl::move_start_mouse_x), Var(ctl::move_start_mouse_y), Var(ctl::move_start_mouse_z)}), point);
    EXPECT_EQ(Var(ctl::move_start_mouse_x2d), 600);
    EXPECT_EQ(Var(ctl::move_start_mouse_y2d), 300);
    EXPECT_EQ(Var(ctl::move_start_count), 5);
    EXPECT_EQ(Var(ctl::undo_worthy), 1);
    Release();
    // A smaller grab rewrites only its own places.
    Select({4, 3});
    ButtonDown(1);
    Frame();
    Release();
    EXPECT_EQ(Var(ctl::move_start_vert_x, 0), 14);
    EXPECT_EQ(Var(ctl::move_start_vert_x, 1), 13);
    EXPECT_EQ(Var(ctl::move_start_vert_x, 2), 12);
    EXPECT_EQ(Var(ctl::move_start_count), 2);

    // Presses that record less, or nothing.
    const struct {
        const char* name;
        const char* mode;
        int32_t x, y;
        bool selection, offDome, records;
    } presses[] = {
        {"empty selection", "scale", 450, 500, false, false, true},
        {"off the dome", "move", 0, 0, true, true, true},
        {"over the toolbar", "move", 990, 215, true, false, false},
        {"another tool", "paint", 450, 500, true, false, false},
        {"no tool", "Move", 450, 500, true, false, false},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        SetText(ctl::edit_mode, p.mode);
        SetVar(ctl::cam_dist, p.offDome ? 300 : 50);
        if (p.selection) {
            Select({1});
        } else {
            Select({});
        }
        MoveTo(p.x, p.y);
        Frame(7);
        const Vec point = Point();
        app::Set(c, ctl::move_start_vert_x, 0, -1);
        SetVar(ctl::move_start_mouse_x, -2);
        SetVar(ctl::move_start_mouse_x2d, -3);
        SetVar(ctl::undo_worthy, 0);
        ButtonDown(1);
        Frame();
        EXPECT_EQ(Var(ctl::move_start_vert_x, 0), p.records && p.selection ? Var(ctl::vertex_x, 1) : -1);
        EXPECT_EQ(Var(ctl::move_start_mouse_x), p.records && !p.offDome ? point[0] : -2);
        EXPECT_EQ(Var(ctl::move_start_mouse_x2d), p.records ? p.x : -3);
        EXPECT_EQ(Var(ctl::undo_worthy), p.records && p.selection ? 1 : 0);
        Release();
    }
}

// The start entries belong to the selection of the press: a selection changed while the left
// button is held gets no entries the press did not record and no write outside the mesh.
TEST_F(GrabTest, DragKeepsToTheEntriesThePressRecorded) {
    StartEditor();
    SetText(ctl::edit_mode, "rotate");
    SetVertex(0, {0, 60, 80});
    SetVertex(1, {0, -60, 80});
    SetVertex(2, {0, 0, 100});
    const double outside = Var(ctl::num_vertices) + 5;
    app::Set(Controller(), ctl::vertex_x, outside, 777);
    Select({0, 1});
    MoveTo(612, 384);
    ButtonDown(1);
    Frame();
    Select({0, outside, 2});
    MoveTo(512, 284);
    Frame();
    EXPECT_TRUE(Near(Vertex(0), (Vec{0, -80, 60}), 1e-3));
    EXPECT_EQ(Var(ctl::vertex_x, outside), 777);
    EXPECT_EQ(Vertex(2), (Vec{0, 0, 100}));
    ButtonDown(2);
    Frame();
    EXPECT_EQ(Vertex(0), (Vec{0, 60, 80}));
    EXPECT_EQ(Var(ctl::vertex_x, outside), 777);
    EXPECT_EQ(Vertex(2), (Vec{0, 0, 100}));
}

}  // namespace KW_LOCAL
}  // namespace
