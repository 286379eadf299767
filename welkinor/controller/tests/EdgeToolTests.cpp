// The edge tools of the draw event: the pick under the pointer (its sections run directly on a
// screen cache set by the test), and flip, collapse edge and the beautify brush driven through
// the editor's frames on small meshes on the dome, with their snapshots. "create" with Shift runs
// the beautify brush; its sections are run directly in that tool, so that the create tool's own
// work stays out of the test.
#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "welkinor/controller/tests/DrawCalls.h"
#include "welkinor/controller/tests/PassFixture.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/edit/tests/ClosedSky.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/tests/SkyMeshState.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kDraw0 = 104;  // ksc_Object_oController_Draw_0
constexpr int32_t vk_shift = 16, vk_control = 17;
constexpr double kWhite = 16777215;

struct Segment {
    double x1, y1, x2, y2;
    bool operator==(const Segment&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Segment& s) {
    return out << "(" << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ")";
}

using Pairs = std::vector<std::pair<double, double>>;

// Equal, or both not a number.
bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

class EdgeToolTest : public PassFixture {
protected:
    // The highlights among the recorded calls, each checked for its two bands: white 5 pixels
    // wide, then black 3 pixels wide over the same segment.
    static std::vector<Segment> Highlights(const std::vector<DrawCall>& calls) {
        EXPECT_EQ(calls.size() % 2, 0u);
        std::vector<Segment> found;
        for (size_t k = 0; k + 1 < calls.size(); k += 2) {
            const std::vector<double>& white = calls[k].args;
            const std::vector<double>& black = calls[k + 1].args;
            if (white.size() != 7 || black.size() != 7) {
                ADD_FAILURE() << "a call without 7 arguments";
                continue;
            }
            EXPECT_EQ(std::vector<double>(white.begin() + 4, white.end()), (std::vector<double>{5, kWhite, kWhite}));
            EXPECT_EQ(std::vector<double>(black.begin() + 4, black.end()), (std::vector<double>{3, 0, 0}));
            EXPECT_TRUE(std::equal(white.begin(), white.begin() + 4, black.begin()));
            found.push_back({white[0], white[1], white[2], white[3]});
        }
        return found;
    }
    // Edge e as this frame's screen cache has it.
    static Segment OnScreen(double e) {
        const double a = Var2(ctl::edge_v, e, 0), b = Var2(ctl::edge_v, e, 1);
        return {Var(ctl::vertex_x2d, a), Var(ctl::vertex_y2d, a), Var(ctl::vertex_x2d, b), Var(ctl::vertex_y2d, b)};
    }
    static double Var2(const CompiledNameRef& array, double row, double column) {
        return app::Get2(Controller(), array, row, column);
    }
    // Sections 33 to 35 run directly; answers their drawing and the edge they picked, at the
    // distance given.
    static std::vector<DrawCall> EdgeTools(double* picked = nullptr, double* distance = nullptr) {
        DrawCalls recorder({"draw_line_width_colour"});
        recorder.Watch(Controller());
        Locals locals(Controller());
        Section33_Flip(locals.f);
        Section34_CollapseEdge(locals.f);
        Section35_Beautify(locals.f);
        if (picked) *picked = app::Num(locals.f.best_edge);
        if (distance) *distance = app::Num(locals.f.best_distance);
        return recorder.Take();
    }
    // A frame, answering what its draw event drew with draw_line_width_colour.
    std::vector<DrawCall> RecordedFrame() {
        DrawCalls recorder({"draw_line_width_colour"});
        recorder.Watch(Controller());
        std::vector<DrawCall> drawn;
        AfterControllerEvent([&](int32_t entry) {
            if (entry == kDraw0) drawn = recorder.Take();
        });
        Frame();
        AfterControllerEvent(nullptr);
        return drawn;
    }
    static void Edges(const Pairs& edges) {
        SetVar(ctl::num_edges, static_cast<double>(edges.size()));
        for (size_t e = 0; e < edges.size(); ++e) {
            app::Set2(Controller(), ctl::edge_v, static_cast<double>(e), 0, edges[e].first);
            app::Set2(Controller(), ctl::edge_v, static_cast<double>(e), 1, edges[e].second);
        }
    }
    // Mesh(n) with vertex i on the dome under the screen point given for it (the camera sits at
    // the dome's centre), and the triangles made as the editor makes them.
    void Build(const Pairs& screen, const std::vector<std::array<double, 3>>& triangles) {
        Mesh(static_cast<int>(screen.size()));
        for (size_t i = 0; i < screen.size(); ++i) {
            const int v = static_cast<int>(i);
            Place(v, screen[i].first, screen[i].second);
            const double x = Var(ctl::vertex_x, v), y = Var(ctl::vertex_y, v), z = Var(ctl::vertex_z, v);
            const double scale = 100 / std::sqrt(x * x + y * y + z * z);
            Set(ctl::vertex_x, v, x * scale);
            Set(ctl::vertex_y, v, y * scale);
            Set(ctl::vertex_z, v, z * scale);
        }
        CompiledLocal call;
        for (const auto& t : triangles)
            app::CallScript(ksc_Script_vertices_create_triangle, Controller(), Controller(), &call, t[0], t[1], t[2]);
    }
    static double EdgeOf(double a, double b) {
        CompiledLocal call;
        return Compiled_Real(app::CallScript(ksc_Script_vertices_get_line, Controller(), Controller(), &call, a, b));
    }
    static SkyMeshState State() { return SkyMesh_Read(Controller()); }
    // The mesh's broken invariants; a dragged vertex may leave triangles facing out.
    static std::vector<std::string> Faults(bool facingExempt = false) {
        std::vector<std::string> faults = SkyMesh_CheckInvariants(State());
        if (facingExempt) {
            std::erase_if(faults, [](const std::string& f) { return f.ends_with("does not face in"); });
        }
        return faults;
    }
    // The current mesh stored as the newest undo snapshot, as an edit before the stroke leaves it.
    static void Snapshot() {
        CompiledLocal call;
        app::CallScript(ksc_Script_undo_add_layer, Controller(), Controller(), &call);
    }
};

// A rhombus wide on the screen, split along its long diagonal 0-1: the brush flips it to 2-3.
const Pairs kRhombus = {{380, 400}, {644, 400}, {512, 360}, {512, 440}};
const std::vector<std::array<double, 3>> kRhombusTriangles = {{0, 1, 2}, {1, 0, 3}};

TEST_F(EdgeToolTest, PickTakesTheNearestCandidateWithinTheBrush) {
    StartEditor();
    MoveTo(300, 300);
    Frame();
    struct Vertex {
        double x, y, depth = 50;
        bool otherLayer = false;
    };
    const struct {
        const char* what;
        std::vector<Vertex> vertices;
        Pairs edges;
        double camDist, overTools, picked;
    } cases[] = {
        {"the nearest", {{280, 290}, {320, 290}, {280, 296}, {320, 296}}, {{0, 1}, {2, 3}}, 50, 0, 1},
        {"equal distances: the lower index", {{280, 295}, {320, 295}, {280, 305}, {320, 305}}, {{2, 3}, {0, 1}}, 50, 0, 0},
        {"brush_radius + 0.5 away", {{280, 284.5}, {320, 284.5}}, {{0, 1}}, 50, 0, 0},
        {"brush_radius + 1 away", {{280, 284}, {320, 284}}, {{0, 1}}, 50, 0, -1},
        {"only the first vertex's layer counts", {{280, 302, 50, true}, {320, 302}}, {{0, 1}, {1, 0}}, 50, 0, 1},
        {"at cam_dist 400 a depth of 240 or less",
         {{280, 299, 240}, {320, 299, 300}, {280, 301, 300}, {320, 301, 100}, {280, 292, 241}, {320, 292, 300}},
         {{0, 1}, {2, 3}, {4, 5}}, 400, 0, 2},
        {"at cam_dist 150 a depth of 0", {{280, 299, 0}, {320, 299}, {280, 292, 0.5}, {320, 292}}, {{0, 1}, {2, 3}}, 150, 0, 1},
        {"the middle of a long edge", {{0, 299.5}, {1000, 300.5}}, {{0, 1}}, 50, 0, 0},
        {"over the toolbar", {{280, 296}, {320, 296}}, {{0, 1}}, 50, 1, -1},
        {"no edge", {{300, 300}}, {}, 50, 0, -1},
    };
    for (const char* tool : {"flip", "collapse edge"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(tool) + ": " + c.what);
            Mesh(static_cast<int>(c.vertices.size()));
            for (size_t i = 0; i < c.vertices.size(); ++i) {
                const Vertex& v = c.vertices[i];
                Screen(static_cast<int>(i), v.x, v.y, v.depth);
                if (v.otherLayer) Set(ctl::vertex_layer, static_cast<double>(i), Var(ctl::current_layer) + 1);
            }
            Edges(c.edges);
            SetVar(ctl::cam_dist, c.camDist);
            SetVar(ctl::mouse_over_tools, c.overTools);
            SetText(ctl::edit_mode, tool);
            double picked = -2;
            const std::vector<Segment> drawn = Highlights(EdgeTools(&picked));
            if (c.picked == -1) {
                EXPECT_EQ(drawn, std::vector<Segment>{});
            } else {
                EXPECT_EQ(drawn, std::vector<Segment>{OnScreen(c.picked)});
            }
            if (c.overTools == 0) {
                EXPECT_EQ(picked, c.picked);
            }
        }
    }
    // The depth limit is set in every frame, whatever the tool.
    SetVar(ctl::mouse_over_tools, 0);
    SetText(ctl::edit_mode, "layers");
    for (const auto& [camDist, depth] : {std::pair{400.0, 240.0}, {170.0, 10.0}, {100.0, 0.0}}) {
        SetVar(ctl::cam_dist, camDist);
        Locals locals(Controller());
        Section33_Flip(locals.f);
        EXPECT_EQ(app::Num(locals.f.pick_depth), depth) << camDist;
    }
}

// The pick and the beautify brush's highlights against measuring every candidate edge in turn
// with point_line_distance, on random screen caches around the pointer: most edges far outside
// the brush, long edges across it, ends behind the camera or in another layer, and a few ends at
// coordinates that are no finite number or enormous. The same edge is picked at the same
// distance, the same edges are highlighted in the same order, and the measure's nearest point
// left in x0 and y0 is the one the last candidate's measure leaves.
TEST_F(EdgeToolTest, PickAndBrushAgreeWithMeasuringEveryCandidate) {
    StartEditor();
    MoveTo(300, 300);
    Frame();
    SetVar(ctl::cam_dist, 50);
    const double px = 300, py = 300;
    std::mt19937 random(153);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    const double odd[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -1e30, 2e9};
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const double radius = round % 3 == 0 ? 3 : (round % 3 == 1 ? 15 : 140);
        SetVar(ctl::brush_radius, radius);
        const int n = 80;
        Mesh(n);
        for (int i = 0; i < n; ++i) {
            // A third near the pointer, the rest anywhere in a window four times the screen.
            const double spread = chance(0.33) ? 2 * radius + 4 : 2000;
            double x = px + uniform(-spread, spread), y = py + uniform(-spread, spread);
            if (chance(0.03)) x = odd[random() % 6];
            if (chance(0.03)) y = odd[random() % 6];
            Screen(i, x, y, chance(0.1) ? uniform(-50, 0) : uniform(0.5, 400));
            if (chance(0.1)) Set(ctl::vertex_layer, i, Var(ctl::current_layer) + 1);
        }
        Pairs edges;
        for (int e = 0; e < 200; ++e) edges.push_back({static_cast<double>(random() % n), static_cast<double>(random() % n)});
        Edges(edges);

        // The model: every candidate measured, in index order.
        CInstance* self = Controller();
        CompiledLocal call;
        double best = radius + 1, picked = -1;
        std::vector<Segment> within;
        double x0 = -7, y0 = -7;
        for (size_t e = 0; e < edges.size(); ++e) {
            const double a = edges[e].first, b = edges[e].second;
            if (!app::Eq(Var(ctl::vertex_layer, a), Var(ctl::current_layer))) continue;
            if (!(app::Gt(Var(ctl::vertex_d2d, a), 0) && app::Gt(Var(ctl::vertex_d2d, b), 0))) continue;
            const Segment seg = OnScreen(static_cast<double>(e));
            const double d = Compiled_Real(app::CallScript(ksc_Script_point_line_distance, self, self, &call, px, py,
                                                           seg.x1, seg.y1, seg.x2, seg.y2, 1));
            x0 = Var(ctl::x0), y0 = Var(ctl::y0);
            if (app::Lt(d, best)) best = d, picked = static_cast<double>(e);
            if (app::Lt(d, radius + 1)) within.push_back(seg);
        }

        for (const char* tool : {"flip", "collapse edge", "beautify"}) {
            SCOPED_TRACE(tool);
            SetText(ctl::edit_mode, tool);
            SetVar(ctl::x0, -7);
            SetVar(ctl::y0, -7);
            double found = -2, distance = -2;
            const std::vector<Segment> drawn = Highlights(EdgeTools(&found, &distance));
            EXPECT_TRUE(SameNumber(Var(ctl::x0), x0)) << Var(ctl::x0) << " " << x0;
            EXPECT_TRUE(SameNumber(Var(ctl::y0), y0)) << Var(ctl::y0) << " " << y0;
            if (std::string(tool) == "beautify") {
                EXPECT_EQ(drawn, within);
                continue;
            }
            EXPECT_EQ(found, picked);
            if (picked != -1) {
                EXPECT_EQ(distance, best);
                EXPECT_EQ(drawn, std::vector<Segment>{OnScreen(picked)});
            }
        }
    }
}

TEST_F(EdgeToolTest, FlipTurnsTheDiagonalAtThePressAndSnapshotsAtTheRelease) {
    StartEditor();
    SetText(ctl::edit_mode, "flip");
    Build({{450, 400}, {574, 400}, {512, 340}, {512, 460}}, {{0, 1, 2}, {1, 0, 3}});
    const double diagonal = EdgeOf(0, 1);
    ASSERT_NE(diagonal, -1);
    MoveTo(500, 402);
    std::vector<DrawCall> drawn = RecordedFrame();
    EXPECT_EQ(Highlights(drawn), std::vector<Segment>{OnScreen(diagonal)});
    const double snapshots = Var(ctl::num_undo_layers);

    ButtonDown(1);
    EXPECT_EQ(RecordedFrame().size(), 0u) << "the frame of the press draws no highlight";
    EXPECT_EQ(EdgeOf(2, 3), diagonal) << "the edge keeps its row and joins the other corners";
    EXPECT_EQ(EdgeOf(0, 1), -1);
    EXPECT_EQ(Var(ctl::undo_worthy), 1);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    // Held over other edges the button flips nothing more; the release takes one snapshot, and
    // the new diagonal is the one under the pointer now.
    const SkyMeshState flipped = State();
    MoveTo(481, 370);
    Frame();
    MoveTo(512, 402);
    Frame();
    EXPECT_EQ(State(), flipped);
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
    ButtonUp(1);
    drawn = RecordedFrame();
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1);
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    EXPECT_EQ(Highlights(drawn), std::vector<Segment>{OnScreen(diagonal)});

    // A border edge does not flip, and its click still ends in a snapshot.
    MoveTo(481, 370);
    Frame();
    const SkyMeshState before = State();
    ButtonDown(1);
    Frame();
    EXPECT_EQ(State(), before);
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 2);
}

TEST_F(EdgeToolTest, CollapseMergesTheEdgeAndTheSurvivorFollowsThePointer) {
    StartEditor();
    SetText(ctl::edit_mode, "collapse edge");
    // A hexagon around vertex 0.
    Pairs screen = {{512, 400}};
    std::vector<std::array<double, 3>> fan;
    for (int k = 0; k < 6; ++k) {
        const double angle = k * 3.14159265358979323846 / 3;
        screen.push_back({512 + 70 * std::cos(angle), 400 - 70 * std::sin(angle)});
        fan.push_back({0, 1.0 + k, 1.0 + (k + 1) % 6});
    }
    Build(screen, fan);
    const double edge = EdgeOf(0, 1);
    MoveTo(547, 401);
    EXPECT_EQ(Highlights(RecordedFrame()), std::vector<Segment>{OnScreen(edge)});
    const double snapshots = Var(ctl::num_undo_layers);

    ButtonDown(1);
    EXPECT_EQ(RecordedFrame().size(), 0u) << "the frame of the press draws no highlight";
    EXPECT_EQ(Var(ctl::num_vertices), 6);
    EXPECT_EQ(Var(ctl::num_triangles), 4);
    const double held = Var(ctl::collapsed_edge_held_vertex);
    ASSERT_GE(held, 0);
    ASSERT_LT(held, 6);
    EXPECT_EQ(Var(ctl::undo_worthy), 1);
    EXPECT_EQ(Faults(true), std::vector<std::string>{});

    // While held the survivor takes the pointer's dome point each frame; its marker stands where
    // the frame's screen cache had it before the move, the last frame's pointer.
    std::pair<int32_t, int32_t> last{547, 401};
    for (const auto& [x, y] : {std::pair{560, 380}, std::pair{590, 350}}) {
        MoveTo(x, y);
        const std::vector<DrawCall> drawn = RecordedFrame();
        EXPECT_EQ(Var(ctl::vertex_x, held), Var(ctl::mouse_x3d));
        EXPECT_EQ(Var(ctl::vertex_y, held), Var(ctl::mouse_y3d));
        EXPECT_EQ(Var(ctl::vertex_z, held), Var(ctl::mouse_z3d));
        const double mx = Var(ctl::vertex_x2d, held), my = Var(ctl::vertex_y2d, held);
        EXPECT_NEAR(mx, last.first, 1.5);
        EXPECT_NEAR(my, last.second, 1.5);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].args, (std::vector<double>{mx - 3, my, mx + 3, my, 6, kWhite, kWhite}));
        EXPECT_EQ(drawn[1].args, (std::vector<double>{mx - 2, my, mx + 2, my, 4, 0, 0}));
        last = {x, y};
    }
    // Off the dome the survivor stays and no marker is drawn.
    const SkyMeshState dragged = State();
    SetVar(ctl::mouse_x3d, 0);
    SetVar(ctl::mouse_y3d, 0);
    SetVar(ctl::mouse_z3d, 0);
    EXPECT_EQ(EdgeTools().size(), 0u);
    EXPECT_EQ(State(), dragged);

    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::collapsed_edge_held_vertex), -1);
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1);
    EXPECT_EQ(Faults(true), std::vector<std::string>{});
}

TEST_F(EdgeToolTest, CollapseDragsOnlyAVertexOfTheMesh) {
    StartEditor();
    SetText(ctl::edit_mode, "collapse edge");
    // Edge 0-1 carries three triangles: edge_collapse refuses it, so nothing is held.
    Build({{480, 400}, {544, 400}, {512, 350}, {512, 450}, {512, 320}}, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
    MoveTo(512, 401);
    Frame();
    const SkyMeshState before = State();
    ButtonDown(1);
    Frame();
    EXPECT_EQ(Var(ctl::collapsed_edge_held_vertex), -1);
    MoveTo(530, 380);
    Frame();
    EXPECT_EQ(State(), before);
    ButtonUp(1);
    Frame();

    // A held index that names no vertex of the mesh (the mesh changed under the drag) is let go
    // without a write.
    for (const double stale : {Var(ctl::num_vertices), Var(ctl::num_vertices) + 3, -2.0}) {
        SCOPED_TRACE(stale);
        MoveTo(300, 600);
        ButtonDown(1);
        Frame();
        const double sentinel = 12345;
        for (double v = Var(ctl::num_vertices); v < Var(ctl::num_vertices) + 4; ++v) Set(ctl::vertex_x, v, sentinel);
        SetVar(ctl::collapsed_edge_held_vertex, stale);
        MoveTo(320, 610);
        EXPECT_EQ(RecordedFrame().size(), 0u);
        EXPECT_EQ(Var(ctl::collapsed_edge_held_vertex), -1);
        for (double v = Var(ctl::num_vertices); v < Var(ctl::num_vertices) + 4; ++v) EXPECT_EQ(Var(ctl::vertex_x, v), sentinel);
        EXPECT_EQ(State(), before);
        ButtonUp(1);
        Frame();
    }
}

TEST_F(EdgeToolTest, BeautifyFlipsUnderTheBrushAndSnapshotsOnlyAStrokeThatFlipped) {
    StartEditor();
    SetText(ctl::edit_mode, "beautify");
    Build(kRhombus, kRhombusTriangles);
    Snapshot();
    const double diagonal = EdgeOf(0, 1);
    MoveTo(512, 400);
    Frame();
    // Hovering highlights every candidate within the brush, in index order, and changes nothing.
    const SkyMeshState before = State();
    SetVar(ctl::brush_radius, 200);
    std::vector<Segment> all;
    for (double e = 0; e < Var(ctl::num_edges); ++e) all.push_back(OnScreen(e));
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(Highlights(RecordedFrame()), all);
    SetVar(ctl::brush_radius, 15);
    EXPECT_EQ(Highlights(RecordedFrame()), std::vector<Segment>{OnScreen(diagonal)});
    EXPECT_EQ(State(), before);
    const double snapshots = Var(ctl::num_undo_layers);

    // The press frame flips the long diagonal and highlights the edge as it is then.
    ButtonDown(1);
    const std::vector<DrawCall> drawn = RecordedFrame();
    EXPECT_EQ(EdgeOf(2, 3), diagonal);
    EXPECT_EQ(Highlights(drawn), std::vector<Segment>{OnScreen(diagonal)});
    EXPECT_EQ(Var(ctl::tool_used), 1);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    Frame();
    EXPECT_EQ(EdgeOf(2, 3), diagonal) << "the better diagonal stays";
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1);
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    EXPECT_EQ(Var(ctl::num_redo_layers), 0);
    EXPECT_EQ(Var(ctl::tool_used), 0) << "the stroke's edit is stored; nothing is left pending";
    Frame(3);
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1);

    // Undone, the long diagonal is back with a redo to come; a stroke over the border, where
    // nothing flips, takes no snapshot and keeps the redo.
    Tap({vk_control, 'Z'});
    ASSERT_EQ(EdgeOf(0, 1), diagonal);
    const double undone = Var(ctl::num_undo_layers);
    ASSERT_EQ(Var(ctl::num_redo_layers), 1);
    MoveTo(446, 380);
    ButtonDown(1);
    Frame(2);
    ButtonUp(1);
    Frame(2);
    EXPECT_EQ(EdgeOf(0, 1), diagonal);
    EXPECT_EQ(Var(ctl::num_undo_layers), undone);
    EXPECT_EQ(Var(ctl::num_redo_layers), 1);
}

TEST_F(EdgeToolTest, BeautifyAndAutofillStrokesOnASkyWithHolesAreUndoneAndRedoneExactly) {
    // A closed sky around the camera, its vertices moved at random so that many diagonals are
    // worth flipping, with holes cut in front of the camera; each stroke drags the large brush
    // over the view, and undo gives back the tables from before it and redo those after it.
    StartEditor();
    const auto mesh = [] {
        SkyMeshState s = State();
        s.x2d.clear();
        s.y2d.clear();
        s.d2d.clear();
        return s;
    };
    for (const char* tool : {"beautify", "autofill"}) {
        SCOPED_TRACE(tool);
        SetText(ctl::edit_mode, "layers");
        ClosedSky_Build(Controller(), 25, 40);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> jitter(-6, 6);
        for (double v = 0; v < Var(ctl::num_vertices); v += 1) {
            for (const CompiledNameRef* axis : {&ctl::vertex_x, &ctl::vertex_y, &ctl::vertex_z}) Set(*axis, v, Var(*axis, v) + jitter(random));
        }
        Frame();
        // Holes: every third triangle wholly in front of the camera near the view's centre.
        int seen = 0;
        for (double t = Var(ctl::num_triangles) - 1; t >= 0; t -= 1) {
            bool near = true;
            for (double k = 0; k < 3; k += 1) {
                const double v = Var2(ctl::triangle_v, t, k);
                near = near && Var(ctl::vertex_d2d, v) > 0 &&
                       std::hypot(Var(ctl::vertex_x2d, v) - 512, Var(ctl::vertex_y2d, v) - 384) < 300;
            }
            if (near && seen++ % 3 == 0) {
                CompiledLocal call;
                app::CallScript(ksc_Script_triangle_destroy, Controller(), Controller(), &call, t);
            }
        }
        ASSERT_GT(seen, 6);
        Snapshot();
        SetVar(ctl::num_redo_layers, 0);
        const SkyMeshState before = mesh();
        const double snapshots = Var(ctl::num_undo_layers);

        SetText(ctl::edit_mode, tool);
        SetVar(ctl::brush_radius, 140);
        MoveTo(452, 384);
        Frame();
        ButtonDown(1);
        for (int x = 452; x <= 572; x += 20) {
            MoveTo(x, 384);
            Frame();
        }
        ButtonUp(1);
        Frame(2);
        const SkyMeshState after = mesh();
        ASSERT_NE(after, before) << "the stroke changed the sky";
        EXPECT_EQ(Faults(true), std::vector<std::string>{});
        ASSERT_EQ(Var(ctl::num_undo_layers), snapshots + 1);

        Tap({vk_control, 'Z'});
        EXPECT_EQ(mesh(), before);
        Tap({vk_control, 'Y'});
        EXPECT_EQ(mesh(), after);
    }
}

TEST_F(EdgeToolTest, CreateWithShiftBeautifiesWithoutHighlightOrSnapshot) {
    StartEditor();
    MoveTo(512, 400);
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "with Shift" : "without Shift");
        SetText(ctl::edit_mode, "layers");
        Build(kRhombus, kRhombusTriangles);
        const double diagonal = EdgeOf(0, 1);
        if (shift) KeyDown(vk_shift);
        ButtonDown(1);
        Frame();
        SetVar(ctl::tool_used, 0);
        const double snapshots = Var(ctl::num_undo_layers);
        const double pending = Var(ctl::undo_worthy);
        // The press and the held button as "create" sees them.
        SetText(ctl::edit_mode, "create");
        EXPECT_EQ(EdgeTools().size(), 0u);
        EXPECT_EQ(EdgeOf(2, 3) == diagonal, shift);
        EXPECT_EQ(Var(ctl::tool_used), shift ? 1 : 0);
        if (shift) {
            EXPECT_EQ(Faults(), std::vector<std::string>{});
        }
        // The release: no snapshot of the brush's own; tool_used stays for the create tool.
        SetText(ctl::edit_mode, "layers");
        ButtonUp(1);
        Frame();
        SetText(ctl::edit_mode, "create");
        EXPECT_EQ(EdgeTools().size(), 0u);
        EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
        EXPECT_EQ(Var(ctl::undo_worthy), pending);
        EXPECT_EQ(Var(ctl::tool_used), shift ? 1 : 0);
        KeyUp(vk_shift);
        SetText(ctl::edit_mode, "layers");
        Frame();
    }
}

}  // namespace KW_LOCAL
}  // namespace
