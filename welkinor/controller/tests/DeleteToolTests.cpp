// The Delete key, the delete brush on triangles and on vertices, and the removal of the marked
// vertices after the vertex pass.
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "welkinor/controller/draw/VertexPassNames.h"
#include "welkinor/controller/tests/DrawCalls.h"
#include "welkinor/controller/tests/PassFixture.h"
#include "welkinor/mesh/MeshIndex.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/tests/SkyMeshState.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kDraw0 = 104;  // ksc_Object_oController_Draw_0
constexpr int32_t vk_shift = 16, vk_control = 17, vk_delete = 46;
constexpr double kWhite = 16777215;

using Edge = std::array<double, 2>;

// Equal, or both not a number.
bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

using Corners = std::array<double, 3>;

// The vertices with more edge ends than triangle corners, ascending.
std::vector<double> RimOf(const SkyMeshState& s) {
    std::vector<int> ends(s.V()), corners(s.V());
    for (const Edge& e : s.edges) ++ends[static_cast<size_t>(e[0])], ++ends[static_cast<size_t>(e[1])];
    for (const Corners& c : s.corners)
        for (double v : c) ++corners[static_cast<size_t>(v)];
    std::vector<double> rim;
    for (size_t v = 0; v < s.V(); ++v)
        if (ends[v] > corners[v]) rim.push_back(static_cast<double>(v));
    return rim;
}

std::set<VertexPair> PairsOf(const std::vector<Edge>& edges) {
    std::set<VertexPair> pairs;
    for (const Edge& e : edges) pairs.insert(PairOf(e[0], e[1]));
    return pairs;
}

class DeleteToolTest : public PassFixture {
protected:
    // The editor with its starting dome, the pointer on the dome.
    void StartDome() {
        ASSERT_TRUE(Start()) << Log();
        SetText(ctl::edit_mode, "layers");
        MoveTo(512, 400);
        Frame(7);
        ASSERT_EQ(Var(ctl::mouse_over_tools), 0);
        ASSERT_EQ(State().V(), 366u);
    }
    static SkyMeshState State() { return SkyMesh_Read(Controller()); }
    // Screen points of dome vertices the brush can take, at least 100 pixels apart, inside the
    // window's middle, from the last frame's screen cache; rounded to pixels.
    static std::vector<std::pair<int32_t, int32_t>> VertexPoints(size_t count) {
        const double depth = std::max(0.0, Var(ctl::cam_dist) - 160) + 1;
        std::vector<std::pair<int32_t, int32_t>> points;
        for (double v = 0; v < Var(ctl::num_vertices) && points.size() < count; ++v) {
            const double x = Var(ctl::vertex_x2d, v), y = Var(ctl::vertex_y2d, v);
            if (Var(ctl::vertex_d2d, v) < depth || x < 200 || x > 800 || y < 200 || y > 650) continue;
            const std::pair<int32_t, int32_t> p{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
            bool apart = true;
            for (const auto& q : points) apart &= std::hypot(p.first - q.first, p.second - q.second) >= 100;
            if (apart) points.push_back(p);
        }
        EXPECT_EQ(points.size(), count);
        return points;
    }
    // A small mesh of the test's own: n vertices in the current layer with these screen points
    // (depth 50), their group their number, behind the camera in 3-D (no frame projects them in
    // front of it), and these edges and triangles.
    static void Fixture(const std::vector<std::pair<double, double>>& points, const std::vector<Edge>& edges,
                        const std::vector<Corners>& corners, const std::vector<Corners>& links = {}) {
        SkyMeshState s;
        for (size_t i = 0; i < points.size(); ++i) {
            s.vx.push_back(-100), s.vy.push_back(0), s.vz.push_back(0);
            s.color.push_back(kWhite), s.group.push_back(static_cast<double>(i));
            s.layer.push_back(Var(ctl::current_layer));
            s.x2d.push_back(points[i].first), s.y2d.push_back(points[i].second), s.d2d.push_back(50);
        }
        s.edges = edges;
        s.corners = corners;
        s.links = links.empty() ? std::vector<Corners>(corners.size(), Corners{-1, -1, -1}) : links;
        SkyMesh_Write(Controller(), s);
    }
    static std::vector<double> Groups() { return State().group; }
    static std::vector<double> Local(DynValue& local, int n) {
        std::vector<double> values;
        for (int i = 0; i < n; ++i) values.push_back(app::At(&local, static_cast<double>(i)));
        return values;
    }
    // The removal run directly with these marks.
    static void Remove(const std::vector<double>& marks, Locals& l) {
        for (size_t i = 0; i < marks.size(); ++i) app::SetAt(&l.f.vertex_destroyed, static_cast<double>(i), marks[i]);
        app::Put(l.f.destroy_pending, 1);
        Section27_VertexRemoval(l.f);
    }
    size_t Errors() const {
        size_t n = 0;
        const std::string shown = Transcript();
        for (size_t at = shown.find("\tERROR\t"); at != std::string::npos; at = shown.find("\tERROR\t", at + 1)) ++n;
        return n;
    }
    void Ctrl(int32_t key) {
        KeyDown(vk_control);
        Frame();
        KeyDown(key);
        Frame();
        KeyUp(key);
        KeyUp(vk_control);
        Frame();
    }
};

TEST_F(DeleteToolTest, DeleteKeyDeletesTheSelectionWithOneSnapshot) {
    StartDome();
    const SkyMeshState dome = State();
    ASSERT_EQ(dome.E(), 1092u);
    ASSERT_EQ(dome.F(), 728u);
    std::vector<double> rim;
    for (const Edge& e : dome.edges) {
        for (int k = 0; k < 2; ++k) {
            if (e[k] != 100) continue;
            const double other = e[1 - k];
            rim.push_back(other < 100 ? other : other - 1);
        }
    }
    std::sort(rim.begin(), rim.end());
    ASSERT_EQ(rim.size(), 6u);

    // Over the toolbar, with a redo history, the key held for three frames.
    MoveTo(990, 215);
    Frame(7);
    ASSERT_EQ(Var(ctl::mouse_over_tools), 1);
    Select({100});
    SetVar(ctl::num_redo_layers, 1);
    const double undo = Var(ctl::num_undo_layers);
    KeyDown(vk_delete);
    Frame(3);
    SkyMeshState s = State();
    EXPECT_EQ(s.V(), 365u);
    EXPECT_EQ(s.E(), 1086u);
    EXPECT_EQ(s.F(), 722u);
    EXPECT_TRUE(s.selected.empty());
    EXPECT_EQ(s.relevant, rim);
    EXPECT_EQ(Var(ctl::num_undo_layers), undo + 1);
    EXPECT_EQ(Var(ctl::num_redo_layers), 0);
    EXPECT_EQ(SkyMesh_CheckInvariants(s), std::vector<std::string>{});
    KeyUp(vk_delete);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), undo + 1) << "the release takes no second snapshot";

    Ctrl('Z');
    s = State();
    EXPECT_EQ(s.V(), 366u);
    EXPECT_EQ(s.E(), 1092u);
    EXPECT_EQ(s.F(), 728u);

    // With nothing selected the key still snapshots; in "pipette" it does nothing, then or later.
    const struct {
        const char* tool;
        std::vector<double> selection;
        size_t vertices;
        double snapshots;
    } cases[] = {{"paint", {}, 366, 1}, {"delete", {}, 366, 1}, {"pipette", {100}, 366, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        SetText(ctl::edit_mode, c.tool);
        Select(c.selection);
        const double before = Var(ctl::num_undo_layers);
        SetVar(ctl::ask_if_save, 0);
        KeyDown(vk_delete);
        Frame();
        SetText(ctl::edit_mode, "layers");
        Frame();
        KeyUp(vk_delete);
        Frame(2);
        EXPECT_EQ(State().V(), c.vertices);
        EXPECT_EQ(Var(ctl::num_undo_layers), before + c.snapshots);
        EXPECT_EQ(Var(ctl::ask_if_save), c.snapshots);
        EXPECT_EQ(Selection(), c.snapshots > 0 ? std::vector<double>{} : c.selection);
    }
}

// The deletion renumbers the vertices in the middle of the frame: the rest of the frame finds
// every vertex's screen point under its new number, and no pick names an old number.
TEST_F(DeleteToolTest, DeleteKeyRenewsTheScreenCacheAndDropsVertexPicks) {
    StartDome();
    Select({0});
    SetVar(ctl::num_fill_v, 2);
    SetVar(ctl::collapsed_edge_held_vertex, 5);
    std::vector<std::string> stale;
    AfterControllerEvent([&](int32_t entry) {
        if (entry != kDraw0) return;
        CInstance* self = Controller();
        CompiledLocal call;
        for (double i = 0; i < Var(ctl::num_vertices); ++i) {
            app::CallScript(ksc_Script_convert_3d, self, self, &call, Var(ctl::vertex_x, i), Var(ctl::vertex_y, i),
                            Var(ctl::vertex_z, i));
            if (Var(ctl::vertex_x2d, i) != app::GetGlobal(glb::x_2d) || Var(ctl::vertex_y2d, i) != app::GetGlobal(glb::y_2d) ||
                Var(ctl::vertex_d2d, i) != app::GetGlobal(glb::d_2d)) {
                stale.push_back(std::to_string(i));
            }
        }
    });
    KeyDown(vk_delete);
    Frame();
    AfterControllerEvent(nullptr);
    KeyUp(vk_delete);
    ASSERT_EQ(Var(ctl::num_vertices), 365);
    EXPECT_EQ(stale, std::vector<std::string>{});
    EXPECT_EQ(Var(ctl::num_fill_v), 0);
    EXPECT_EQ(Var(ctl::collapsed_edge_held_vertex), -1);
}

// Delete pressed in the frame of a stroke: the brush then removes what it covers of the mesh the
// deletion left, as if the key had come a frame before.
TEST_F(DeleteToolTest, DeleteMidStrokeRemovesOnlyWhatTheBrushThenCovers) {
    StartDome();
    SetText(ctl::edit_mode, "delete");
    const auto [x, y] = VertexPoints(1).at(0);
    MoveTo(x, y);
    Frame(7);
    const SkyMeshState dome = State();
    std::vector<SkyMeshState> after;
    for (bool together : {true, false}) {
        SCOPED_TRACE(together ? "in the stroke's frame" : "a frame before");
        SkyMesh_Write(Controller(), dome);
        Select({0, 1});
        KeyDown(vk_delete);
        if (!together) {
            Frame();
            KeyUp(vk_delete);
        }
        ButtonDown(1);
        Frame();
        ButtonUp(1);
        KeyUp(vk_delete);
        Frame(2);
        after.push_back(State());
        EXPECT_EQ(SkyMesh_CheckInvariants(after.back()), std::vector<std::string>{});
        EXPECT_LT(after.back().V(), 364u) << "the brush took vertices too";
    }
    EXPECT_EQ(after[0].edges, after[1].edges);
    EXPECT_EQ(after[0].corners, after[1].corners);
    EXPECT_EQ(after[0].vx, after[1].vx);
}

// Strokes on the starting dome: each frame removes what lies under the brush, the mesh stays
// sound and its relevant list exact, and the release takes one snapshot. With Shift held only
// triangles go; a press that the toolbar holds removes nothing.
TEST_F(DeleteToolTest, StrokesKeepTheMeshSoundAndTakeOneSnapshot) {
    StartDome();
    SetText(ctl::edit_mode, "delete");
    const struct {
        const char* name;
        bool shift;
        bool overTools;
    } cases[] = {{"plain", false, false}, {"Shift", true, false}, {"over the toolbar", false, true}};
    const SkyMeshState dome = State();
    const std::vector<std::pair<int32_t, int32_t>> path = VertexPoints(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkyMesh_Write(Controller(), dome);
        MoveTo(path[0].first, path[0].second);
        Frame(7);
        if (c.shift) KeyDown(vk_shift);
        Frame();
        SkyMeshState last = State();
        const double undo = Var(ctl::num_undo_layers);
        ButtonDown(1);
        if (c.overTools) SetVar(ctl::mouse_over_tools, 1);
        for (const auto& p : path) {
            MoveTo(p.first, p.second);
            Frame();
            const SkyMeshState s = State();
            EXPECT_EQ(SkyMesh_CheckInvariants(s), std::vector<std::string>{}) << p.first;
            if (c.overTools) {
                EXPECT_EQ(s, last);
            } else {
                EXPECT_LT(s.F(), last.F()) << p.first;
            }
            if (c.shift || c.overTools) {
                EXPECT_EQ(s.V(), last.V());
            } else {
                EXPECT_LT(s.V(), last.V()) << p.first;
                EXPECT_EQ(s.relevant, RimOf(s));
            }
            EXPECT_EQ(Var(ctl::num_undo_layers), undo);
            last = s;
        }
        ButtonUp(1);
        if (c.shift) KeyUp(vk_shift);
        Frame(2);
        EXPECT_EQ(Var(ctl::num_undo_layers), undo + (c.overTools ? 0 : 1));
    }
}

// With the button up the brush shows the triangles it would remove: first corner in the
// current layer, all corners in front, clockwise on the screen, touched by the circle.
TEST_F(DeleteToolTest, BrushShowsTheTrianglesItWouldRemove) {
    StartEditor();
    SetText(ctl::edit_mode, "delete");
    MoveTo(300, 300);
    Frame();
    SetVar(ctl::brush_radius, 10);
    // Triangle k uses vertices 3k to 3k + 2.
    const std::vector<std::pair<double, double>> points = {
        {290, 290}, {310, 290}, {300, 310},  // 0 clockwise around the pointer: shown
        {290, 290}, {300, 310}, {310, 290},  // 1 counter-clockwise
        {290, 290}, {310, 290}, {300, 310},  // 2 first corner in another layer
        {290, 290}, {310, 290}, {300, 310},  // 3 other corners in another layer: shown
        {290, 290}, {310, 290}, {300, 310},  // 4 a corner at depth 0
        {305, 290}, {330, 290}, {305, 310},  // 5 a side 5 from the pointer: shown
        {310, 290}, {330, 290}, {310, 310},  // 6 a side exactly 10 from it
        {290, 300}, {300, 300}, {310, 300},  // 7 no area
    };
    std::vector<Corners> corners;
    for (double t = 0; t < 8; ++t) corners.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    Fixture(points, {}, corners);
    const double layer = Var(ctl::current_layer);
    Set(ctl::vertex_layer, 6, layer + 1);
    Set(ctl::vertex_layer, 10, layer + 1);
    Set(ctl::vertex_layer, 11, layer - 1);
    Set(ctl::vertex_d2d, 13, 0);

    DrawCalls recorder({"texture_set_repeat", "draw_primitive_begin_texture", "d3d_vertex_texture_colour",
                        "draw_vertex_texture_color", "draw_primitive_end"});
    recorder.Watch(Controller());
    Locals l(Controller());
    Section22_DeleteBrush(l.f);
    const std::vector<DrawCall> calls = recorder.Take();
    CompiledLocal call;
    const double texture = app::CallReal(Controller(), Controller(), &call, pass::background_get_texture, 0);
    ASSERT_EQ(calls.size(), 5u + 3 * 3 + 1);
    EXPECT_EQ(calls[0].args, std::vector<double>{1});
    EXPECT_EQ(calls[1].args, (std::vector<double>{4, texture}));
    for (int k = 2; k < 5; ++k) EXPECT_EQ(calls[k].args, std::vector<double>(7, 0));
    size_t at = 5;
    for (int t : {0, 3, 5}) {
        for (int k = 0; k < 3; ++k, ++at) {
            const auto [x, y] = points[static_cast<size_t>(3 * t + k)];
            EXPECT_EQ(calls[at].name, "draw_vertex_texture_color");
            EXPECT_EQ(calls[at].args, (std::vector<double>{x, y, x / 64, y / 64, kWhite, 0.5})) << t << " " << k;
        }
    }
    EXPECT_EQ(calls.back().name, "draw_primitive_end");
    EXPECT_EQ(State().F(), 8u);

    // At most 333 triangles show.
    std::vector<std::pair<double, double>> many;
    std::vector<Corners> stacked;
    for (double t = 0; t < 400; ++t) {
        many.insert(many.end(), {{290, 290}, {310, 290}, {300, 310}});
        stacked.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    Fixture(many, {}, stacked);
    Section22_DeleteBrush(l.f);
    size_t shown = 0;
    for (const DrawCall& c : recorder.Take()) shown += c.name == "draw_vertex_texture_color";
    EXPECT_EQ(shown, 999u);

    // Over the toolbar, or in another tool, nothing.
    for (const char* tool : {"delete", "paint"}) {
        SetText(ctl::edit_mode, tool);
        SetVar(ctl::mouse_over_tools, tool == std::string("delete") ? 1 : 0);
        Section22_DeleteBrush(l.f);
        EXPECT_TRUE(recorder.Take().empty()) << tool;
    }
}

// The brush against circle_triangle asked of every triangle in turn, on random screen caches
// around the pointer: most triangles far outside the brush, large ones across it, slivers,
// corners behind the camera or in another layer, and a few at coordinates that are no finite
// number or enormous. The same triangles are shown, in the same order, and the nearest point
// the side measures leave in x0 and y0 is the one the last measure leaves.
TEST_F(DeleteToolTest, BrushAgreesWithAskingEveryTriangle) {
    StartEditor();
    SetText(ctl::edit_mode, "delete");
    MoveTo(300, 300);
    Frame();
    const double px = 300, py = 300;
    std::mt19937 random(1153);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    const double odd[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -1e30, 2e9};
    CInstance* self = Controller();
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const double radius = round % 3 == 0 ? 3 : (round % 3 == 1 ? 40 : 140);
        SetVar(ctl::brush_radius, radius);
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < 90; ++i) {
            const double spread = chance(0.33) ? 2 * radius + 4 : 2000;
            double x = px + uniform(-spread, spread), y = py + uniform(-spread, spread);
            if (chance(0.03)) x = odd[random() % 6];
            if (chance(0.03)) y = odd[random() % 6];
            points.push_back({x, y});
        }
        std::vector<Corners> corners;
        for (int t = 0; t < 150; ++t) {
            const double a = static_cast<double>(random() % 90);
            // A sliver: its corners nearly on one line through a.
            if (chance(0.1)) {
                const double b = static_cast<double>(random() % 90), c = static_cast<double>(random() % 90);
                const auto [ax, ay] = points[static_cast<size_t>(a)];
                const auto [bx, by] = points[static_cast<size_t>(b)];
                points[static_cast<size_t>(c)] = {ax + 2 * (bx - ax) + 1e-9, ay + 2 * (by - ay)};
                corners.push_back({a, b, c});
                continue;
            }
            corners.push_back({a, static_cast<double>(random() % 90), static_cast<double>(random() % 90)});
        }
        Fixture(points, {}, corners);
        for (double v = 0; v < 90; ++v) {
            if (chance(0.1)) Set(ctl::vertex_d2d, v, uniform(-50, 0));
            if (chance(0.1)) Set(ctl::vertex_layer, v, Var(ctl::current_layer) + 1);
        }

        // The model: every triangle asked in turn.
        CompiledLocal call;
        std::vector<double> shown;
        double x0 = -7, y0 = -7;
        for (const Corners& c : corners) {
            if (!app::Eq(Var(ctl::vertex_layer, c[0]), Var(ctl::current_layer))) continue;
            if (!(Var(ctl::vertex_d2d, c[0]) > 0 && Var(ctl::vertex_d2d, c[1]) > 0 && Var(ctl::vertex_d2d, c[2]) > 0)) {
                continue;
            }
            double x[3], y[3];
            for (int k = 0; k < 3; ++k) x[k] = Var(ctl::vertex_x2d, c[k]), y[k] = Var(ctl::vertex_y2d, c[k]);
            if (!Compiled_LessReal(app::CallReal(self, self, &call, fn::dot_product, x[1] - x[0], y[1] - y[0],
                                                 -(y[2] - y[0]), x[2] - x[0]),
                                   0)) {
                continue;
            }
            SetVar(ctl::x0, x0);
            SetVar(ctl::y0, y0);
            const bool touches = app::IsTrue(Compiled_Real(app::CallScript(
                ksc_Script_circle_triangle, self, self, &call, px, py, radius, x[0], y[0], x[1], y[1], x[2], y[2])));
            x0 = Var(ctl::x0), y0 = Var(ctl::y0);
            if (touches) shown.insert(shown.end(), {x[0], y[0], x[1], y[1], x[2], y[2]});
        }

        SetVar(ctl::x0, -7);
        SetVar(ctl::y0, -7);
        DrawCalls recorder({"draw_vertex_texture_color"});
        recorder.Watch(Controller());
        Locals l(Controller());
        Section22_DeleteBrush(l.f);
        std::vector<double> drawn;
        for (const DrawCall& c : recorder.Take()) drawn.insert(drawn.end(), c.args.begin(), c.args.begin() + 2);
        ASSERT_EQ(drawn.size(), shown.size());
        for (size_t k = 0; k < drawn.size(); ++k) EXPECT_TRUE(SameNumber(drawn[k], shown[k])) << k;
        EXPECT_TRUE(SameNumber(Var(ctl::x0), x0)) << Var(ctl::x0) << " " << x0;
        EXPECT_TRUE(SameNumber(Var(ctl::y0), y0)) << Var(ctl::y0) << " " << y0;
    }
}

// On the screen the highlight is the dot pattern at one texel a pixel, fixed to the screen: the
// pixels whose column and row are both multiples of 4, or both 2 more, hold white dots, the
// pixel right of a dot the grey, wherever the camera looks.
TEST_F(DeleteToolTest, HighlightShowsTheDotsFixedToTheScreen) {
    StartDome();
    for (const CompiledNameRef* toggle : {&ctl::display_points, &ctl::display_faces, &ctl::display_edges,
                                          &ctl::display_sketch, &ctl::display_layers, &ctl::display_axis})
        SetVar(*toggle, 0);
    const auto [x, y] = VertexPoints(1).at(0);
    MoveTo(x, y);
    Frame(2);
    // The dots near the vertex and the pixels right of them, brightest channel first.
    const auto contrast = [&](const char* tool) {
        SetText(ctl::edit_mode, tool);
        int least = 255;
        AfterControllerEvent([&](int32_t entry) {
            if (entry != kDraw0) return;
            const int32_t x0 = (x + 8) / 4 * 4, y0 = (y + 8) / 4 * 4;
            for (int32_t py = y0 - 16; py <= y0; py += 4) {
                for (int32_t px = x0 - 16; px <= x0; px += 4) {
                    if (std::hypot(px - x, py - y) < 8) continue;  // the vertex marker
                    const uint32_t grey = Surface_GetPixel(g_ApplicationSurface, px + 1, py);
                    for (const uint32_t dot : {Surface_GetPixel(g_ApplicationSurface, px, py),
                                               Surface_GetPixel(g_ApplicationSurface, px + 2, py + 2)}) {
                        for (int shift : {0, 8, 16})
                            least = std::min(least, static_cast<int>((dot >> shift) & 0xff) -
                                                        static_cast<int>((grey >> shift) & 0xff));
                    }
                }
            }
        });
        Frame();
        AfterControllerEvent(nullptr);
        return least;
    };
    EXPECT_LT(contrast("layers"), 20) << "the dome alone";
    EXPECT_GE(contrast("delete"), 40);
    SetVar(ctl::cam_yaw, Var(ctl::cam_yaw) + 1.5);
    Frame(2);
    EXPECT_GE(contrast("delete"), 40) << "after the camera turned";
    EXPECT_EQ(State().F(), 728u);
}

// With the left button held the brush removes those triangles, and every side's edge that no
// triangle uses any more; the vertices stay (the vertex pass deals with them).
TEST_F(DeleteToolTest, HeldBrushRemovesTrianglesAndTheirFreeEdges) {
    StartEditor();
    // Triangles 0 and 1 share the side (1, 2); triangle 2 lies alone; triangle 3 far away.
    const std::vector<std::pair<double, double>> points = {{290, 290}, {310, 290}, {300, 310}, {320, 310},
                                                           {400, 290}, {420, 290}, {410, 310}, {600, 290},
                                                           {620, 290}, {610, 310}};
    const std::vector<Edge> edges = {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 2}, {4, 5},
                                     {5, 6}, {6, 4}, {7, 8}, {8, 9}, {9, 7}};
    const std::vector<Corners> corners = {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {7, 8, 9}};
    const std::vector<Corners> links = {{-1, 1, -1}, {0, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    const struct {
        const char* name;
        std::pair<double, double> pointer;
        std::vector<Corners> left;
        std::vector<Edge> edges;
    } cases[] = {
        {"the first of two", {296, 296}, {{2, 1, 3}, {4, 5, 6}, {7, 8, 9}},
         {{1, 2}, {1, 3}, {3, 2}, {4, 5}, {5, 6}, {6, 4}, {7, 8}, {8, 9}, {9, 7}}},
        {"both, the second moving into the freed row", {307, 300}, {{4, 5, 6}, {7, 8, 9}},
         {{4, 5}, {5, 6}, {6, 4}, {7, 8}, {8, 9}, {9, 7}}},
        {"the lone one", {410, 296}, {{0, 1, 2}, {2, 1, 3}, {7, 8, 9}},
         {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 2}, {7, 8}, {8, 9}, {9, 7}}},
        {"none", {500, 500}, corners, edges},
    };
    ButtonDown(1);
    Frame();
    SetText(ctl::edit_mode, "delete");
    SetVar(ctl::brush_radius, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture(points, edges, corners, links);
        MoveTo(static_cast<int32_t>(c.pointer.first), static_cast<int32_t>(c.pointer.second));
        Frame();
        Fixture(points, edges, corners, links);
        SetVar(ctl::undo_worthy, 0);
        Locals l(Controller());
        Section22_DeleteBrush(l.f);
        const SkyMeshState s = State();
        EXPECT_EQ(s.corners, c.left);
        EXPECT_EQ(PairsOf(s.edges), PairsOf(c.edges));
        EXPECT_EQ(s.V(), points.size());
        EXPECT_EQ(Var(ctl::undo_worthy), c.left.size() < corners.size() ? 1 : 0);
    }
    ButtonUp(1);
}

// A large held brush on the starting dome, its links partly stale (a fill stroke leaves links
// that do not link back) and with entries in the relevant list: the frame leaves the tables, the
// links and the relevant list exactly as removing each triangle under it in turn with
// triangle_destroy and then its sides' unused edges would.
TEST_F(DeleteToolTest, LargeHeldBrushLeavesWhatRemovingOneByOneLeaves) {
    StartDome();
    ButtonDown(1);
    Frame();
    SetText(ctl::edit_mode, "delete");
    SetVar(ctl::brush_radius, 300);
    SkyMeshState start = State();
    for (size_t t = 0; t < start.F(); t += 7) start.links[t][t % 3] = static_cast<double>((t * 13) % start.F());
    start.relevant = {5, -1, 40};
    SkyMesh_Write(Controller(), start);
    Locals l(Controller());
    Section22_DeleteBrush(l.f);
    const SkyMeshState brushed = State();
    // The triangles it removed: the dome's corner triples are all different.
    std::set<Corners> kept(brushed.corners.begin(), brushed.corners.end());
    std::vector<double> removed;
    for (size_t t = 0; t < start.F(); ++t) {
        if (!kept.count(start.corners[t])) removed.push_back(static_cast<double>(t));
    }
    ASSERT_GT(removed.size(), 20u);
    ASSERT_LT(removed.size(), start.F());

    SkyMesh_Write(Controller(), start);
    CInstance* self = Controller();
    CompiledLocal call;
    double gone = 0;
    for (const double t : removed) {
        const Corners c = start.corners[static_cast<size_t>(t)];
        app::CallScript(ksc_Script_triangle_destroy, self, self, &call, t - gone);
        gone += 1;
        for (int k = 0; k < 3; ++k) {
            const double p = c[static_cast<size_t>(k)], q = c[static_cast<size_t>((k + 1) % 3)];
            const double e = Compiled_Real(app::CallScript(ksc_Script_vertices_get_line, self, self, &call, p, q));
            if (e == -1) continue;
            CompiledLocal tris;
            app::CallScript(ksc_Script_edge_get_triangles, self, self, &tris, e);
            if (app::At(&tris, 0.0) == -1) app::CallScript(ksc_Script_edge_destroy, self, self, &call, e);
        }
    }
    EXPECT_EQ(brushed, State());
    ButtonUp(1);
}

// An edge that four triangles use (fill strokes can close a hole over a side that already has
// two): the brush removes one of them, and the edge stays for the three left; only the removed
// triangle's other two sides, now unused, go. The mesh stays sound.
TEST_F(DeleteToolTest, HeldBrushKeepsAnEdgeThatOtherTrianglesStillUse) {
    StartEditor();
    // Vertices 0 and 1 carry the edge; 2 to 5 are the triangles' third corners. All lie in the
    // plane z = 100 in front of the dome's centre, ordered to face it. On the screen the four
    // triangles fan out from the edge (300, 300) to (320, 300), each clockwise.
    SkyMeshState s;
    const double plane[6][2] = {{0, 0}, {10, 0}, {5, 5}, {5, -5}, {5, 8}, {5, -8}};
    const double screen[6][2] = {{300, 300}, {320, 300}, {360, 280}, {310, 320}, {260, 280}, {330, 340}};
    for (int v = 0; v < 6; ++v) {
        s.vx.push_back(plane[v][0]), s.vy.push_back(plane[v][1]), s.vz.push_back(100);
        s.color.push_back(kWhite), s.group.push_back(0), s.layer.push_back(Var(ctl::current_layer));
        s.x2d.push_back(screen[v][0]), s.y2d.push_back(screen[v][1]), s.d2d.push_back(50);
    }
    s.corners = {{1, 0, 2}, {0, 1, 3}, {1, 0, 4}, {0, 1, 5}};
    s.links.assign(4, Corners{-1, -1, -1});
    s.edges = {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {0, 4}, {1, 4}, {0, 5}, {1, 5}};
    ASSERT_EQ(SkyMesh_CheckInvariants(s), std::vector<std::string>{});
    ButtonDown(1);
    Frame();
    SetText(ctl::edit_mode, "delete");
    SetVar(ctl::brush_radius, 3);
    MoveTo(345, 286);  // inside triangle 0 alone, near its corner 2
    Frame();
    SkyMesh_Write(Controller(), s);
    Locals l(Controller());
    Section22_DeleteBrush(l.f);
    const SkyMeshState after = State();
    EXPECT_EQ(after.corners, (std::vector<Corners>{{0, 1, 3}, {1, 0, 4}, {0, 1, 5}}));
    EXPECT_EQ(PairsOf(after.edges), PairsOf({{0, 1}, {0, 3}, {1, 3}, {0, 4}, {1, 4}, {0, 5}, {1, 5}}));
    EXPECT_EQ(SkyMesh_CheckInvariants(after), std::vector<std::string>{});
    ButtonUp(1);
}

// The vertex pass's delete case marks, unless Shift is held, the vertices nearer than the
// radius to the pointer's present position; the removal after the pass takes them.
TEST_F(DeleteToolTest, HeldBrushMarksTheVerticesNearThePointer) {
    StartEditor();
    // 0 at 5 from the pointer, 1 at exactly 10, 2 on the path from the last frame but 50 away,
    // 3 far off, 4 at 9.9, 5 on the pointer in another layer.
    const std::vector<std::pair<double, double>> points = {{305, 300}, {300, 310}, {250, 300},
                                                           {500, 500}, {300, 290.1}, {300, 300}};
    const struct {
        const char* name;
        double shiftcontrol;
        std::vector<double> kept;
    } cases[] = {{"no modifier", 0, {1, 2, 3, 5}}, {"Ctrl", 2, {1, 2, 3, 5}}, {"Shift", 1, {0, 1, 2, 3, 4, 5}}};
    MoveTo(300, 300);
    ButtonDown(1);
    Frame();
    SetText(ctl::edit_mode, "delete");
    SetVar(ctl::brush_radius, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture(points, {}, {});
        Set(ctl::vertex_layer, 5, Var(ctl::current_layer) + 1);
        SetVar(ctl::num_relevant_vertices, 4);
        SetVar(ctl::undo_worthy, 0);
        SetVar(ctl::shiftcontrol, c.shiftcontrol);
        SetVar(ctl::mouse_xprevious, 200);
        SetVar(ctl::mouse_yprevious, 300);
        Locals l(Controller());
        Pass(l.f);
        const bool marked = c.kept.size() < points.size();
        EXPECT_EQ(app::Num(l.f.destroy_pending), marked ? 1 : 0);
        EXPECT_EQ(Var(ctl::undo_worthy), marked ? 1 : 0);
        EXPECT_EQ(Var(ctl::num_relevant_vertices), marked ? 0 : 4);
        Section27_VertexRemoval(l.f);
        EXPECT_EQ(Groups(), c.kept);
    }
    ButtonUp(1);
}

TEST_F(DeleteToolTest, RemovalRenumbersTheVerticesAndTheSelection) {
    StartEditor();
    Fixture({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {}, {});
    Select({4, 1, 0, 4});
    Locals l(Controller());
    Remove({0, 1, 1, 0, 0, 1}, l);
    const SkyMeshState s = State();
    EXPECT_EQ(s.group, (std::vector<double>{0, 3, 4}));
    EXPECT_EQ(s.x2d, (std::vector<double>{0, 3, 4}));
    EXPECT_EQ(s.selected, (std::vector<double>{0, 2}));
    EXPECT_EQ(Local(l.f.vert_new_ind, 6), (std::vector<double>{0, -1, -1, 1, 2, -1}));
    EXPECT_EQ(Local(l.f.vert_original_ind, 3), (std::vector<double>{0, 3, 4}));

    // Not pending: nothing changes, whatever the marks say.
    Locals idle(Controller());
    app::SetAt(&idle.f.vertex_destroyed, 0.0, 1);
    Section27_VertexRemoval(idle.f);
    EXPECT_EQ(State(), s);
}

TEST_F(DeleteToolTest, RemovalDropsEdgesAndTrianglesAndRelinks) {
    StartEditor();
    // A ring of six edges, vertex 2 removed.
    const std::vector<std::pair<double, double>> six(6, {0, 0});
    Fixture(six, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, {});
    Locals ring(Controller());
    Remove({0, 0, 1, 0, 0, 0}, ring);
    SkyMeshState s = State();
    EXPECT_EQ(s.edges, (std::vector<Edge>{{0, 1}, {2, 3}, {3, 4}, {4, 0}}));
    EXPECT_EQ(s.relevant, (std::vector<double>{0, 1, 2, 3, 4}));

    // A fan of four triangles about vertex 0, and triangle 1 on the side (1, 2) of triangle 0
    // with a corner of its own, 6, which goes.
    const std::vector<Edge> edges = {{0, 1}, {1, 2}, {2, 0}, {1, 6}, {6, 2}, {2, 3},
                                     {3, 0}, {3, 4}, {4, 0}, {4, 5}, {5, 0}};
    Fixture(std::vector<std::pair<double, double>>(7, {0, 0}), edges,
            {{0, 1, 2}, {2, 1, 6}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}},
            {{-1, 1, 2}, {0, -1, -1}, {0, -1, 3}, {2, -1, 4}, {3, -1, -1}});
    Select({6, 5});
    Locals fan(Controller());
    Remove({0, 0, 0, 0, 0, 0, 1}, fan);
    s = State();
    EXPECT_EQ(Local(fan.f.triangle_new_ind, 5), (std::vector<double>{0, -1, 1, 2, 3}));
    EXPECT_EQ(s.corners, (std::vector<Corners>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}));
    EXPECT_EQ(s.links, (std::vector<Corners>{{-1, -1, 1}, {0, -1, 2}, {1, -1, 3}, {2, -1, -1}}));
    EXPECT_EQ(s.E(), 9u);
    EXPECT_EQ(s.selected, std::vector<double>{5});
    EXPECT_EQ(s.relevant, RimOf(s));
    EXPECT_EQ(s.relevant, (std::vector<double>{0, 1, 2, 3, 4, 5}));

    // A closed fan keeps its centre out of the list; a vertex without edges is not in it.
    Fixture(std::vector<std::pair<double, double>>(6, {0, 0}),
            {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {3, 1}, {4, 1}},
            {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}, {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}});
    Locals closed(Controller());
    Remove({0, 0, 0, 0, 0, 0}, closed);
    s = State();
    EXPECT_EQ(s.V(), 6u);
    EXPECT_EQ(s.relevant, (std::vector<double>{1, 2, 3, 4}));

    // Everything marked: every count 0.
    Select({0, 3});
    Locals all(Controller());
    Remove({1, 1, 1, 1, 1, 1}, all);
    for (const CompiledNameRef* count : {&ctl::num_vertices, &ctl::num_edges, &ctl::num_triangles,
                                         &ctl::num_selected_vertices, &ctl::num_relevant_vertices})
        EXPECT_EQ(Var(*count), 0) << count->name;
}

// The removal as a plain model: the unmarked vertices keep their order and data; the edges and
// triangles with no marked end or corner keep theirs, renumbered; a link to a kept triangle is
// renumbered and any other opened; the selection is the kept selected vertices, ascending; the
// relevant list is the rim. `vertexNew` and `triangleNew` get the old-to-new numbers (-1 gone).
SkyMeshState RemovalModel(const SkyMeshState& s, const std::vector<bool>& marked, std::vector<double>* vertexNew,
                          std::vector<double>* triangleNew) {
    SkyMeshState r;
    vertexNew->assign(s.V(), -1);
    for (size_t v = 0; v < s.V(); ++v) {
        if (marked[v]) continue;
        (*vertexNew)[v] = static_cast<double>(r.V());
        r.vx.push_back(s.vx[v]), r.vy.push_back(s.vy[v]), r.vz.push_back(s.vz[v]);
        r.color.push_back(s.color[v]), r.group.push_back(s.group[v]), r.layer.push_back(s.layer[v]);
        r.x2d.push_back(s.x2d[v]), r.y2d.push_back(s.y2d[v]), r.d2d.push_back(s.d2d[v]);
    }
    auto kept = [&](double v) { return (*vertexNew)[static_cast<size_t>(v)] >= 0; };
    auto renumbered = [&](double v) { return (*vertexNew)[static_cast<size_t>(v)]; };
    for (const Edge& e : s.edges) {
        if (kept(e[0]) && kept(e[1])) r.edges.push_back({renumbered(e[0]), renumbered(e[1])});
    }
    triangleNew->assign(s.F(), -1);
    for (size_t t = 0; t < s.F(); ++t) {
        const Corners& c = s.corners[t];
        if (!kept(c[0]) || !kept(c[1]) || !kept(c[2])) continue;
        (*triangleNew)[t] = static_cast<double>(r.F());
        r.corners.push_back({renumbered(c[0]), renumbered(c[1]), renumbered(c[2])});
        r.links.push_back(s.links[t]);
    }
    for (Corners& link : r.links) {
        for (double& n : link) n = n == -1 ? -1 : (*triangleNew)[static_cast<size_t>(n)];
    }
    std::set<double> selected;
    for (const double v : s.selected) {
        if (kept(v)) selected.insert(renumbered(v));
    }
    r.selected.assign(selected.begin(), selected.end());
    r.relevant = RimOf(r);
    return r;
}

// Tables and frame lists longer than one row of the runner's arrays (32,000 elements): a grid of
// 120 × 150 vertices with its 53,461 edges and 35,462 triangles, two triangles on vertices 32,000
// to 32,003 with their five edges, and vertices without edges, 33,500 vertices in all. Every 97th
// vertex goes, and 32,001 and 33,499, those in the list's second row (32,000 and above) as those in
// its first: 32,001 takes the two triangles with it, and 33,499 is selected. The outcome is the model's.
TEST_F(DeleteToolTest, RemovalOfTablesLongerThanARowIsTheModels) {
    StartEditor();
    constexpr int kRows = 120, kColumns = 150, kVertices = 33500;
    std::vector<Edge> edges;
    std::vector<Corners> corners;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const double a = r * kColumns + c;
            if (c + 1 < kColumns) edges.push_back({a, a + 1});
            if (r + 1 < kRows) edges.push_back({a, a + kColumns});
            if (c + 1 < kColumns && r + 1 < kRows) {
                edges.push_back({a, a + kColumns + 1});
                corners.push_back({a, a + 1, a + kColumns + 1});
                corners.push_back({a, a + kColumns + 1, a + kColumns});
            }
        }
    }
    for (const Edge& e : std::vector<Edge>{{32000, 32001}, {32001, 32002}, {32002, 32000}, {32001, 32003}, {32003, 32002}})
        edges.push_back(e);
    corners.push_back({32000, 32001, 32002});
    corners.push_back({32001, 32003, 32002});
    // Links to triangles near and far, and none.
    std::vector<Corners> links(corners.size());
    for (size_t t = 0; t < corners.size(); ++t) {
        const double n = static_cast<double>(corners.size());
        links[t] = {t % 5 == 0 ? -1 : std::fmod(t + 1.0, n), std::fmod(t * 7919.0, n), std::fmod(t + n - 1, n)};
    }
    Fixture(std::vector<std::pair<double, double>>(kVertices, {0, 0}), edges, corners, links);
    Select({33499, 4, 194, 4, 20000});
    const SkyMeshState before = State();
    ASSERT_EQ(before.E(), 53466u);
    ASSERT_EQ(before.F(), 35464u);
    std::vector<double> marks(kVertices, 0);
    std::vector<bool> marked(kVertices, false);
    for (size_t v = 0; v < kVertices; v += 97) marks[v] = 1, marked[v] = true;
    for (const size_t v : {32001, 33499}) marks[v] = 1, marked[v] = true;
    std::vector<double> vertexNew, triangleNew;
    const SkyMeshState expected = RemovalModel(before, marked, &vertexNew, &triangleNew);
    // The mesh's lookups, kept from an earlier frame, follow the removal.
    const SkyMeshIndex* lookups = SkyMeshIndex_Checked(Controller());
    ASSERT_NE(lookups, nullptr);
    Locals l(Controller());
    Remove(marks, l);
    EXPECT_EQ(Errors(), 0u);
    const SkyMeshState after = State();
    EXPECT_TRUE(lookups->Mirrors(Controller()));
    std::vector<std::vector<int32_t>> edgesAt(after.V()), trianglesAt(after.V());
    for (size_t e = 0; e < after.E(); ++e) {
        for (const double v : after.edges[e]) edgesAt[static_cast<size_t>(v)].push_back(static_cast<int32_t>(e));
    }
    for (size_t t = 0; t < after.F(); ++t) {
        for (const double v : after.corners[t]) trianglesAt[static_cast<size_t>(v)].push_back(static_cast<int32_t>(t));
    }
    for (size_t v = 0; v < after.V(); ++v) {
        ASSERT_EQ(lookups->EdgesAt(static_cast<int32_t>(v)), edgesAt[v]) << v;
        ASSERT_EQ(lookups->TrianglesAt(static_cast<int32_t>(v)), trianglesAt[v]) << v;
    }
    EXPECT_EQ(after.F(), expected.F());
    EXPECT_TRUE(after == expected);
    EXPECT_EQ(after.links, expected.links);
    EXPECT_EQ(after.relevant, expected.relevant);
    EXPECT_EQ(after.selected, expected.selected);
    EXPECT_EQ(Local(l.f.vert_new_ind, kVertices), vertexNew);
    EXPECT_EQ(Local(l.f.triangle_new_ind, static_cast<int>(corners.size())), triangleNew);
}

// Edge ends and corners that are no vertex of the mesh: the removal drops those edges and
// triangles, opens links to no triangle, reads nothing outside its tables and shows one
// "ERROR" for the whole removal.
TEST_F(DeleteToolTest, CorruptMeshGivesOneErrorAndIsDropped) {
    StartEditor();
    Fixture(std::vector<std::pair<double, double>>(5, {0, 0}), {{0, 1}, {2, -1}, {1, 2}, {9, 3}, {-1, 4}, {3, 4}},
            {{0, 1, 2}, {1, -1, 2}, {2, 3, 7}, {0, 3, 4}}, {{9, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, 0}});
    Locals l(Controller());
    Remove({0, 0, 0, 0, 1}, l);
    EXPECT_FALSE(m_Exited) << Log();
    EXPECT_EQ(Errors(), 1u) << Transcript();
    const SkyMeshState s = State();
    EXPECT_EQ(s.edges, (std::vector<Edge>{{0, 1}, {1, 2}}));
    EXPECT_EQ(s.corners, (std::vector<Corners>{{0, 1, 2}}));
    EXPECT_EQ(s.links, (std::vector<Corners>{{-1, -1, -1}}));
    EXPECT_EQ(s.relevant, std::vector<double>{1});
    // A sound mesh shows nothing.
    Locals sound(Controller());
    Remove({0, 0, 1}, sound);
    EXPECT_EQ(Errors(), 1u);
}

}  // namespace KW_LOCAL
}  // namespace
