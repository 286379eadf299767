// The fill tool (picks under the brush, a triangle on every third, the pick kept for the next),
// the autofill tool (the frame's candidates, at most one triangle a frame, the stroke's
// snapshot) and the fill tool's overlay.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "welkinor/controller/draw/FillNames.h"
#include "welkinor/controller/tests/DrawCalls.h"
#include "welkinor/controller/tests/PassFixture.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/tests/SkyMeshState.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t vk_control = 17;
using Corners = std::array<double, 3>;

class FillToolTest : public PassFixture {
protected:
    void SetUp() override {
        PassFixture::SetUp();
        StartEditor();
        SetText(ctl::edit_mode, "fill");
    }

    // n vertices, vertex k at screen point at[k], and the triangles on the given corners made as
    // the editor makes them; the mesh so made is the latest undo snapshot.
    void Sky(const std::vector<std::pair<double, double>>& at, const std::vector<Corners>& triangles) {
        Mesh(static_cast<int>(at.size()));
        for (size_t k = 0; k < at.size(); ++k) Place(static_cast<int>(k), at[k].first, at[k].second);
        CInstance* self = Controller();
        CompiledLocal call;
        for (const Corners& c : triangles)
            app::CallScript(ksc_Script_vertices_create_triangle, self, self, &call, c[0], c[1], c[2]);
        app::CallScript(ksc_Script_undo_add_layer, self, self, &call);
        SetVar(ctl::num_redo_layers, 0);
        SetVar(ctl::undo_worthy, 0);
    }

    // The triangles, each as its sorted corners.
    static std::set<Corners> Triangles() {
        std::set<Corners> out;
        for (Corners c : SkyMesh_Read(Controller()).corners) {
            std::sort(c.begin(), c.end());
            out.insert(c);
        }
        return out;
    }
    static std::vector<double> Picks() {
        std::vector<double> picks;
        for (double k = 0; k < Var(ctl::num_fill_v); ++k) picks.push_back(Var(ctl::fill_v, k));
        return picks;
    }
    static void ExpectSound() {
        EXPECT_EQ(SkyMesh_CheckInvariants(SkyMesh_Read(Controller())), std::vector<std::string>{});
    }
    // The pointer onto vertex v's screen point, and a frame.
    void Over(int v) {
        MoveTo(static_cast<int32_t>(std::lround(Var(ctl::vertex_x2d, v))),
               static_cast<int32_t>(std::lround(Var(ctl::vertex_y2d, v))));
        Frame();
    }
    // The pointer onto the first vertex, the left button pressed there, and one frame over each
    // further vertex in turn.
    void Stroke(const std::vector<int>& over) {
        Over(over[0]);
        ButtonDown(1);
        Frame();
        for (size_t n = 1; n < over.size(); ++n) Over(over[n]);
    }
};

// Vertices a = 0, b = 1, c = 2, d = 3 along a zigzag, and 4 and 5 away from the strokes.
const std::vector<std::pair<double, double>> kZigzag = {{400, 450}, {470, 520}, {540, 450},
                                                        {610, 520}, {470, 380}, {540, 600}};

TEST_F(FillToolTest, EveryThirdPickMakesATriangleAndKeepsTheOneToGrowFrom) {
    const struct {
        const char* name;
        std::vector<Corners> before;
        std::vector<double> kept;  // after the frame that reached c
    } cases[] = {
        {"free vertices: the first pick", {}, {0}},
        {"side a-c had a triangle: the second", {{0, 2, 5}}, {1}},
        {"and b is closed all round: the third", {{0, 1, 4}, {4, 1, 2}, {0, 2, 5}}, {2}},
        {"a three-vertex hole closed: none", {{0, 1, 4}, {1, 2, 4}, {2, 0, 4}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sky(kZigzag, c.before);
        std::set<Corners> want = Triangles();
        const double layers = Var(ctl::num_undo_layers);
        Stroke({0, 1});
        EXPECT_EQ(Picks(), (std::vector<double>{0, 1}));
        EXPECT_EQ(Triangles(), want);
        Over(2);
        want.insert({0, 1, 2});
        EXPECT_EQ(Triangles(), want) << "made in the frame that reached c";
        EXPECT_EQ(Picks(), c.kept);
        ExpectSound();
        ButtonUp(1);
        Frame();
        EXPECT_EQ(Picks(), std::vector<double>{});
        EXPECT_EQ(Var(ctl::num_undo_layers), layers + 1) << "one snapshot for the stroke";
        ExpectSound();
    }
    // Going on over c and then d fans out around a.
    Sky(kZigzag, {});
    Stroke({0, 1, 2});
    Frame();
    EXPECT_EQ(Picks(), (std::vector<double>{0, 2})) << "c, still under the brush, is picked again";
    Over(3);
    EXPECT_EQ(Triangles(), (std::set<Corners>{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(Picks(), std::vector<double>{0});
    ButtonUp(1);
    Frame();
    ExpectSound();
}

TEST_F(FillToolTest, ThreePicksInThePressFrameMakeTheirTriangleInIndexOrder) {
    // Three vertices within the brush of one point, the highest number leftmost.
    Sky({{512, 452}, {500, 460}, {490, 450}, {700, 450}}, {});
    MoveTo(500, 452);
    Frame();
    ButtonDown(1);
    Frame();
    const SkyMeshState s = SkyMesh_Read(Controller());
    ASSERT_EQ(s.F(), 1u);
    // The script may swap the first two corners to face the triangle in; the third stays.
    EXPECT_EQ(s.corners[0][2], 2);
    EXPECT_EQ(std::min(s.corners[0][0], s.corners[0][1]), 0);
    EXPECT_EQ(Picks(), std::vector<double>{0});
    ButtonUp(1);
    Frame();
    ExpectSound();
}

TEST_F(FillToolTest, RefusedPicksAndStrokesThatMakeNothing) {
    // 0 closed all round by the fan 0 1 2, 0 2 3, 0 3 1 (trapped); 4, 5, 6 free with the
    // triangle 4 5 6; 7 free.
    const std::vector<std::pair<double, double>> at = {{350, 420}, {290, 370}, {410, 370}, {350, 490},
                                                       {420, 500}, {490, 430}, {560, 500}, {630, 430}};
    Sky(at, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {4, 5, 6}});
    const std::set<Corners> before = Triangles();
    double layers = Var(ctl::num_undo_layers);

    // A trapped vertex is never picked; the stroke still ends in a snapshot.
    Stroke({0, 0});
    EXPECT_EQ(Var(ctl::num_fill_v), 0);
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), ++layers);

    // With 4 and 5 picked, 6 would only repeat their triangle: refused, the picks stay; 7 makes
    // the triangle 4 5 7.
    Stroke({4, 5, 6});
    EXPECT_EQ(Picks(), (std::vector<double>{4, 5}));
    EXPECT_EQ(Triangles(), before);
    Over(7);
    std::set<Corners> want = before;
    want.insert({4, 5, 7});
    EXPECT_EQ(Triangles(), want);
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), ++layers);
    ExpectSound();

    // Releasing with one or with two picks makes nothing, and the next press starts afresh.
    for (const std::vector<int>& over : {std::vector<int>{7}, std::vector<int>{6, 7}}) {
        Stroke(over);
        EXPECT_EQ(Var(ctl::num_fill_v), static_cast<double>(over.size()));
        ButtonUp(1);
        Frame();
        EXPECT_EQ(Triangles(), want);
        EXPECT_EQ(Var(ctl::num_undo_layers), ++layers) << "the stroke touched a vertex";
        EXPECT_EQ(Var(ctl::num_fill_v), 0);
    }

    // With the right button held as well nothing is picked.
    Over(6);
    ButtonDown(2);
    Frame();
    Stroke({6, 7, 4});
    EXPECT_EQ(Var(ctl::num_fill_v), 0);
    ButtonUp(1);
    ButtonUp(2);
    Frame();
    EXPECT_EQ(Triangles(), want);
}

TEST_F(FillToolTest, APickThatNoLongerNamesAVertexMakesNoTriangle) {
    // The picks 0 and 3, then the mesh shrinks under the held stroke so that 3 names no vertex
    // (as a removal renumbers): the pick over 1 starts afresh instead of making a triangle on 3.
    Sky({{400, 450}, {540, 450}, {700, 300}, {470, 520}}, {});
    Stroke({0, 3});
    EXPECT_EQ(Picks(), (std::vector<double>{0, 3}));
    SetVar(ctl::num_vertices, 3);
    Over(1);
    EXPECT_EQ(Triangles(), std::set<Corners>{});
    EXPECT_EQ(Picks(), std::vector<double>{1});
    ButtonUp(1);
    Frame();
    ExpectSound();
}

// The overlay's calls in short: B a batch opened (kind 4), T a textured one, s an empty vertex
// into the 3-D list, vN N marker vertices, E a batch drawn, L a line, R the repeat switched
// on, G the fill texture asked for, t a textured vertex, O the outline.
std::string Outline(const std::vector<DrawCall>& calls) {
    return DrawCalls_Outline(calls, "draw_vertex_color", [](const DrawCall& c) -> std::string {
        if (c.name == "draw_primitive_begin") return c.args == std::vector<double>{4} ? "B " : "B? ";
        if (c.name == "draw_primitive_begin_texture") return c.args[0] == 4 ? "T " : "T? ";
        if (c.name == "d3d_vertex_colour") return c.args == std::vector<double>(5, 0) ? "s" : "s?";
        if (c.name == "draw_primitive_end") return "E ";
        if (c.name == "draw_line") return "L ";
        if (c.name == "texture_set_repeat") return c.args == std::vector<double>{1} ? "R " : "R? ";
        if (c.name == "background_get_texture") return c.args == std::vector<double>{0} ? "G " : "G? ";
        if (c.name == "draw_vertex_texture_colour") return "t";
        if (c.name == "draw_triangle") return " O";
        return "?";
    });
}

TEST_F(FillToolTest, OverlayShowsThePicksAndTheTriangleToCome) {
    Mesh(3);
    MoveTo(600, 450);
    Frame();
    Screen(0, 100.5, 200.25);
    Screen(1, 300, 120.75);
    Screen(2, 150, 400, -5);  // not in front of the pick depth
    const double mx = 600, my = 450;
    const double tint = app::BuiltinReal(Controller(), fillguide::background_colour);
    DrawCalls recorder({"draw_primitive_begin", "draw_primitive_begin_texture", "draw_primitive_end",
                        "draw_vertex_color", "d3d_vertex_colour", "draw_line", "texture_set_repeat",
                        "background_get_texture", "draw_vertex_texture_colour", "draw_triangle"});
    const auto overlay = [&](std::vector<double> picks, const char* tool, double overTools) {
        SetText(ctl::edit_mode, tool);
        SetVar(ctl::mouse_over_tools, overTools);
        SetVar(ctl::num_fill_v, static_cast<double>(picks.size()));
        for (size_t k = 0; k < picks.size(); ++k) Set(ctl::fill_v, static_cast<double>(k), picks[k]);
        recorder.Watch(Controller());
        Locals locals(Controller());
        Section23_OverlaySetup(locals.f);
        Section25_OverlayEnd(locals.f);
        recorder.Take();
        Section32_FillOverlay(locals.f);
        EXPECT_EQ(app::Num(locals.f.marker_size), overTools > 0.5 || std::string(tool) != "fill" ? 3 : 5);
        return recorder.Take();
    };
    const struct {
        std::vector<double> picks;
        const char* tool;
        double overTools;
        const char* outline;
    } cases[] = {
        {{}, "fill", 0, "B sssE "},
        {{0}, "fill", 0, "B sssv12 E L "},
        {{2}, "fill", 0, "B sssE L "},
        {{0, 2}, "fill", 0, "B sssv12 E R G T tttE  O"},
        {{1, 0}, "fill", 0, "B sssv24 E R G T tttE  O"},
        {{0, 1}, "fill", 1, ""},
        {{0, 1}, "paint", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outline);
        EXPECT_EQ(Outline(overlay(c.picks, c.tool, c.overTools)), c.outline);
    }

    // One pick: its square and the line to the pointer, at the unrounded screen point.
    std::vector<DrawCall> calls = overlay({0}, "fill", 0);
    std::vector<std::vector<double>> vertices;
    for (const DrawCall& call : calls)
        if (call.name == "draw_vertex_color") vertices.push_back(call.args);
    const double corners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}};
    ASSERT_EQ(vertices.size(), 12u);
    for (size_t k = 0; k < 12; ++k) {
        const double h = k < 6 ? 5 : 2;
        EXPECT_EQ(vertices[k], (std::vector<double>{100.5 + corners[k % 6][0] * h, 200.25 + corners[k % 6][1] * h,
                                                    k < 6 ? 0.0 : 16777215.0, 1}))
            << k;
    }
    EXPECT_EQ(calls.back().args, (std::vector<double>{100.5, 200.25, mx, my}));

    // Two picks: the triangle to the pointer, its texture following the screen, and its outline.
    calls = overlay({0, 1}, "fill", 0);
    std::vector<std::vector<double>> textured;
    for (const DrawCall& call : calls)
        if (call.name == "draw_vertex_texture_colour") textured.push_back(call.args);
    EXPECT_EQ(textured, (std::vector<std::vector<double>>{{100.5, 200.25, 100.5 / 64, 200.25 / 64, tint, 1},
                                                         {300, 120.75, 300.0 / 64, 120.75 / 64, tint, 1},
                                                         {mx, my, mx / 64, my / 64, tint, 1}}));
    EXPECT_EQ(calls.back().args, (std::vector<double>{100.5, 200.25, 300, 120.75, mx, my, 1}));

    // A pick that names no vertex gets nothing, and no guide leaves from it.
    EXPECT_EQ(Outline(overlay({0, 7}, "fill", 0)), "B sssv12 E ");
    EXPECT_EQ(Outline(overlay({9}, "fill", 0)), "B sssE ");
}

class AutofillTest : public FillToolTest {
protected:
    void SetUp() override {
        FillToolTest::SetUp();
        SetText(ctl::edit_mode, "autofill");
    }
};

TEST_F(AutofillTest, CandidatesAreTheFreeVerticesNearThePointerNow) {
    // The pointer came from (100, 450) to (300, 450), brush radius 10. Offered: 0 and 8. Not: 1,
    // exactly 10 from the pointer (8 from its path); 2, on the path only; 3, of another layer;
    // 4, closed all round by the tetrahedron 4 5 6 7.
    Mesh(9);
    app::Set(Controller(), ctl::vertex_layer, 3, Var(ctl::current_layer) + 1);
    CInstance* self = Controller();
    CompiledLocal call;
    for (const Corners& c : std::vector<Corners>{{4, 5, 6}, {4, 5, 7}, {4, 6, 7}, {5, 6, 7}})
        app::CallScript(ksc_Script_vertices_create_triangle, self, self, &call, c[0], c[1], c[2]);
    SetVar(ctl::brush_radius, 10);
    MoveTo(300, 450);
    Frame();
    const double at[9][2] = {{305, 450}, {294, 458}, {200, 450}, {302, 450}, {298, 450},
                             {700, 600}, {760, 600}, {730, 560}, {303, 453}};
    const struct {
        const char* name;
        std::vector<int32_t> buttons;
        std::vector<double> offered;
    } cases[] = {
        {"left held", {1}, {0, 8}},
        {"both held", {1, 2}, {}},
        {"no button", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t b : c.buttons) ButtonDown(b);
        Frame();
        for (int v = 0; v < 9; ++v) Screen(v, at[v][0], at[v][1]);
        SetVar(ctl::mouse_xprevious, 100);
        SetVar(ctl::mouse_yprevious, 450);
        ASSERT_EQ(Var(ctl::mouse_over_tools), 0);
        Locals locals(Controller());
        Pass(locals.f);
        std::vector<double> offered;
        for (double k = 0; k < app::Num(locals.f.num_autofill_vertices); ++k)
            offered.push_back(app::At(&locals.f.autofill_vertex, k));
        EXPECT_EQ(offered, c.offered);
        for (int32_t b : c.buttons) ButtonUp(b);
        Frame();
    }
}

TEST_F(AutofillTest, HeldOverAHoleItAddsATriangleAFrameAndTheStrokeIsOneUndoStep) {
    // Four free vertices around the pointer, wider apart than the brush: radius 40.
    const std::vector<std::pair<double, double>> square = {{480, 430}, {520, 430}, {520, 470}, {480, 470}};
    Sky(square, {});
    SetVar(ctl::brush_radius, 40);
    const double layers = Var(ctl::num_undo_layers);
    MoveTo(500, 450);
    Frame();

    // Both buttons held: nothing is added, and no snapshot follows.
    ButtonDown(2);
    Frame();
    ButtonDown(1);
    Frame(3);
    ButtonUp(1);
    ButtonUp(2);
    Frame();
    EXPECT_EQ(Triangles(), std::set<Corners>{});
    EXPECT_EQ(Var(ctl::num_undo_layers), layers);

    // A stroke: one triangle a frame until none fits.
    ButtonDown(1);
    std::vector<size_t> counts;
    for (int n = 0; n < 4; ++n) {
        Frame();
        counts.push_back(Triangles().size());
        EXPECT_EQ(Var(ctl::num_undo_layers), layers);
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 2, 2}));
    ExpectSound();
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), layers + 1) << "the snapshot of the release frame";
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    EXPECT_EQ(Var(ctl::tool_used), 0);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), layers + 1);

    // A stroke that adds nothing takes no snapshot.
    ButtonDown(1);
    Frame(2);
    ButtonUp(1);
    Frame();
    KeyDown('Q');
    Frame();
    KeyUp('Q');
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), layers + 1);

    // A second stroke over another hole, then Ctrl+Z right after its release: only that stroke
    // is undone, and Ctrl+Y brings it back.
    Mesh(0);
    Sky({{300, 430}, {340, 430}, {320, 470}, {700, 430}, {740, 430}, {720, 470}}, {});
    const SkyMeshState start = SkyMesh_Read(Controller());
    for (int hole = 0; hole < 2; ++hole) {
        MoveTo(hole == 0 ? 320 : 720, 443);
        Frame();
        ButtonDown(1);
        Frame(2);
        ButtonUp(1);
        Frame();
    }
    const SkyMeshState both = SkyMesh_Read(Controller());
    ASSERT_EQ(both.F(), 2u);
    KeyDown(vk_control);
    KeyDown('Z');
    Frame();
    KeyUp('Z');
    KeyUp(vk_control);
    Frame(2);
    const SkyMeshState undone = SkyMesh_Read(Controller());
    EXPECT_EQ(undone.F(), 1u);
    EXPECT_EQ(undone.corners, std::vector<Corners>(both.corners.begin(), both.corners.begin() + 1));
    EXPECT_NE(undone.corners, start.corners);
    EXPECT_EQ(Var(ctl::num_redo_layers), 1) << "the redo history is kept";
    KeyDown(vk_control);
    KeyDown('Y');
    Frame();
    KeyUp('Y');
    KeyUp(vk_control);
    Frame();
    EXPECT_EQ(SkyMesh_Read(Controller()).corners, both.corners);
    ExpectSound();
}

}  // namespace KW_LOCAL
}  // namespace
