// The vertex pass of the draw event: which vertices take part and lie under the brush, their
// markers and group badges in batches, and what the held buttons do to them: paint, group and
// the grab tools' selection.
#include <cmath>
#include <map>
#include <string>

#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "welkinor/controller/tests/DrawCalls.h"
#include "welkinor/controller/tests/PassFixture.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kDraw0 = 104;  // ksc_Object_oController_Draw_0
constexpr int32_t vk_shift = 16, vk_control = 17;
constexpr double kWhite = 16777215;

const std::vector<std::string> kPassBuiltins = {"draw_primitive_begin", "draw_primitive_end", "draw_vertex_color",
                                                "d3d_vertex_colour", "draw_sprite"};

// A marker read back from its twelve draw_vertex_color calls.
struct Marker {
    double x, y;
    bool underBrush;
    double colour;
};

class VertexPassTest : public PassFixture {
protected:
    // The markers among the calls, each checked for its shape: two squares (six vertices each,
    // top left, top right, bottom left, top right, bottom right, bottom left), black then the
    // vertex colour, half-sizes 4 and 3 at alpha 1 under the brush, else 3 at 0.35 and 2 at 1.
    static std::vector<Marker> Markers(const std::vector<DrawCall>& calls) {
        std::vector<DrawCall> vertices;
        for (const DrawCall& c : calls)
            if (c.name == "draw_vertex_color") vertices.push_back(c);
        EXPECT_EQ(vertices.size() % 12, 0u);
        std::vector<Marker> markers;
        for (size_t m = 0; m + 12 <= vertices.size(); m += 12) {
            const bool big = vertices[m].args[3] == 1;
            const double outer = big ? 4 : 3, inner = big ? 3 : 2;
            const double x = vertices[m].args[0] + outer, y = vertices[m].args[1] + outer;
            const double colour = vertices[m + 6].args[2];
            const double corners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}};
            for (size_t k = 0; k < 12; ++k) {
                const double h = k < 6 ? outer : inner;
                const std::vector<double> want = {x + corners[k % 6][0] * h, y + corners[k % 6][1] * h,
                                                  k < 6 ? 0 : colour, k < 6 && !big ? 0.35 : 1};
                EXPECT_EQ(vertices[m + k].args, want) << "marker " << m / 12 << " vertex " << k;
            }
            markers.push_back({x, y, big, colour});
        }
        return markers;
    }
    // The calls in short: B a batch opened (kind 4), s an empty vertex into the 3-D list,
    // vN N marker vertices, E a batch drawn, S a badge.
    static std::string Outline(const std::vector<DrawCall>& calls) {
        return DrawCalls_Outline(calls, "draw_vertex_color", [](const DrawCall& c) -> std::string {
            if (c.name == "draw_primitive_begin") return c.args == std::vector<double>{4} ? "B " : "B? ";
            if (c.name == "d3d_vertex_colour") return c.args == std::vector<double>(5, 0) ? "s" : "s?";
            if (c.name == "draw_primitive_end") return "E ";
            return c.name == "draw_sprite" ? "S" : "?";
        });
    }
    // The vertex pass run directly with the pointer's path from (px, py) to the frame's pointer.
    std::vector<DrawCall> PassFrom(double px, double py) {
        SetVar(ctl::mouse_xprevious, px);
        SetVar(ctl::mouse_yprevious, py);
        DrawCalls recorder(kPassBuiltins);
        recorder.Watch(Controller());
        Locals locals(Controller());
        Pass(locals.f);
        return recorder.Take();
    }
    // Frames with the brush colours set before each (the palette sets them after the
    // controller has drawn).
    void PaintFrames(int count, double colour1, double opacity1, double colour2, double opacity2) {
        for (int n = 0; n < count; ++n) {
            SetVar(ctl::brush_color1, colour1);
            SetVar(ctl::brush_opacity1, opacity1);
            SetVar(ctl::brush_color2, colour2);
            SetVar(ctl::brush_opacity2, opacity2);
            Frame();
        }
    }
    // The application surface's pixels, read right after the controller's draw event of the
    // next frame.
    std::map<std::pair<int32_t, int32_t>, uint32_t> PixelsAfterDraw(const std::vector<std::pair<int32_t, int32_t>>& at) {
        std::map<std::pair<int32_t, int32_t>, uint32_t> seen;
        AfterControllerEvent([&](int32_t entry) {
            if (entry != kDraw0) return;
            for (const auto& p : at) seen[p] = Surface_GetPixel(g_ApplicationSurface, p.first, p.second);
        });
        Frame();
        AfterControllerEvent(nullptr);
        return seen;
    }
};

std::vector<int> UnderBrush(const std::vector<Marker>& markers, const std::vector<std::pair<double, double>>& at) {
    std::vector<int> under;
    for (const Marker& m : markers) {
        if (!m.underBrush) continue;
        for (size_t i = 0; i < at.size(); ++i)
            if (at[i].first == m.x && at[i].second == m.y) under.push_back(static_cast<int>(i));
    }
    return under;
}

TEST_F(VertexPassTest, BrushCoversThePointersPathSinceTheLastFrame) {
    StartEditor();
    // 0 and 1 lie 5 pixels from the path (beside it, and beyond its start), 2 and 3 exactly 10
    // (beside it, and beyond its end); 4 (another layer) and 5 (not in front) lie on it.
    const std::vector<std::pair<double, double>> at = {{200, 105}, {95, 100},  {200, 110},
                                                       {310, 100}, {150, 100}, {250, 100}};
    Mesh(6);
    Set(ctl::vertex_layer, 4, Var(ctl::current_layer) + 1);
    SetVar(ctl::brush_radius, 10);
    // The frame's own screen cache is set aside after each frame for the points above.
    const auto screen = [&] {
        for (size_t i = 0; i < at.size(); ++i) Screen(static_cast<int>(i), at[i].first, at[i].second);
        Set(ctl::vertex_d2d, 5, 0);
    };
    MoveTo(300, 100);
    Frame();
    screen();
    const struct {
        const char* tool;  // null: edit_mode holds a number
        double overTools;
        std::vector<int> under;
    } cases[] = {
        {"paint", 0, {0, 1}},     {"move", 0.5, {0, 1}},   {nullptr, 0, {0, 1}},    {"autofill", 0, {0, 1}},
        {"paint", 1, {}},         {"sketch", 0, {}},       {"create", 0, {}},       {"beautify", 0, {}},
        {"flip", 0, {}},          {"collapse edge", 0, {}}, {"hsv", 0, {}},         {"gradient", 0, {}},
        {"pipetteselect", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool ? c.tool : "<number>") + " over tools " + std::to_string(c.overTools));
        if (c.tool) {
            SetText(ctl::edit_mode, c.tool);
        } else {
            SetVar(ctl::edit_mode, 3);
        }
        SetVar(ctl::mouse_over_tools, c.overTools);
        SetVar(ctl::display_points, 1);
        const std::vector<Marker> markers = Markers(PassFrom(100, 100));
        EXPECT_EQ(UnderBrush(markers, at), c.under);
        EXPECT_EQ(markers.size(), 4u) << "the other layer's vertex and the one behind get none";
    }
    // With the pointer still, the brush is the open disc around it.
    SetText(ctl::edit_mode, "paint");
    SetVar(ctl::mouse_over_tools, 0);
    EXPECT_EQ(UnderBrush(Markers(PassFrom(300, 100)), at), std::vector<int>{});
    MoveTo(205, 105);
    Frame();
    screen();
    EXPECT_EQ(UnderBrush(Markers(PassFrom(205, 105)), at), (std::vector<int>{0, 2}));
}

TEST_F(VertexPassTest, MarkersShowTheColourInBatchesOf83) {
    StartEditor();
    SetText(ctl::edit_mode, "paint");
    Mesh(2);
    Set(ctl::vertex_color, 0, 0x123456);
    Set(ctl::vertex_color, 1, 0x654321);
    MoveTo(402, 300);
    Frame();
    Screen(0, 400.5, 300.25);
    Screen(1, 600, 300);
    SetVar(ctl::display_points, 1);
    std::vector<DrawCall> calls = PassFrom(402, 300);
    EXPECT_EQ(Outline(calls), "B sssv24 E ");
    const std::vector<Marker> markers = Markers(calls);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_TRUE(markers[0].underBrush);
    EXPECT_EQ(markers[0].x, 400.5);
    EXPECT_EQ(markers[0].y, 300.25);
    EXPECT_EQ(markers[0].colour, 0x123456);
    EXPECT_FALSE(markers[1].underBrush);
    EXPECT_EQ(markers[1].colour, 0x654321);
    // Without points only the vertex under the brush is shown.
    SetVar(ctl::display_points, 0);
    EXPECT_EQ(Outline(PassFrom(402, 300)), "B sssv12 E ");

    // 200 vertices: the batch is drawn after the 83rd and the 166th, whether or not the markers
    // were drawn; in "group" the badges go straight to the screen and the batch never restarts.
    Mesh(200);
    for (int i = 0; i < 200; ++i) Screen(i, 20 + (i % 20) * 40, 200 + (i / 20) * 30);
    SetVar(ctl::display_points, 1);
    EXPECT_EQ(Outline(PassFrom(402, 300)), "B sssv996 E B sssv996 E B sssv408 E ");
    SetVar(ctl::display_points, 0);
    EXPECT_EQ(Outline(PassFrom(402, 300)), "B sssE B sssE B sssE ") << "nothing within the brush";
    SetText(ctl::edit_mode, "group");
    Set(ctl::vertex_group, 7, 23);
    calls = PassFrom(402, 300);
    EXPECT_EQ(Outline(calls), "B sss" + std::string(200, 'S') + "E ");
    EXPECT_EQ(calls[4].args, (std::vector<double>{71, 0, 20, 200}));
    EXPECT_EQ(calls[4 + 7].args, (std::vector<double>{71, 23, 300, 200}));
}

TEST_F(VertexPassTest, MarkersAndBadgesOnTheScreen) {
    StartEditor();
    SetText(ctl::edit_mode, "paint");
    SetVar(ctl::display_points, 1);
    Mesh(2);
    Place(0, 600, 400);
    Place(1, 700, 400);
    Set(ctl::vertex_color, 0, 0x0000ff);
    Set(ctl::vertex_color, 1, 0x00ff00);
    MoveTo(600, 400);
    Frame();
    const auto px = PixelsAfterDraw({{595, 400}, {596, 400}, {597, 400}, {602, 400}, {603, 400}, {604, 400},
                                     {600, 396}, {600, 403}, {696, 400}, {697, 400}, {698, 400}, {701, 400},
                                     {702, 400}, {703, 400}});
    const uint32_t background = px.at({595, 400});
    const auto dimmed = [&](int shift) { return ((background >> shift) & 255) * 0.65; };
    // Under the brush: 8 × 8 opaque black around 6 × 6 of the colour.
    EXPECT_EQ(px.at({604, 400}), background);
    for (const auto& p : {std::pair{596, 400}, {603, 400}, {600, 396}, {600, 403}})
        EXPECT_EQ(px.at(p), 0u) << p.first << ", " << p.second;
    EXPECT_EQ(px.at({597, 400}), 0x0000ffu);
    EXPECT_EQ(px.at({602, 400}), 0x0000ffu);
    // Else 6 × 6 black at 0.35 around 4 × 4 of the colour.
    EXPECT_EQ(px.at({696, 400}), background);
    EXPECT_EQ(px.at({703, 400}), background);
    for (const auto& p : {std::pair{697, 400}, {702, 400}}) {
        for (int shift : {0, 8, 16}) EXPECT_NEAR((px.at(p) >> shift) & 255, dimmed(shift), 1.5) << p.first;
    }
    EXPECT_EQ(px.at({698, 400}), 0x00ff00u);
    EXPECT_EQ(px.at({701, 400}), 0x00ff00u);

    // "group": each vertex its group's badge, and a group past 9 shows its last digit's.
    SetText(ctl::edit_mode, "group");
    Mesh(3);
    Place(0, 500, 500);
    Place(1, 600, 500);
    Place(2, 700, 500);
    Set(ctl::vertex_group, 0, 3);
    Set(ctl::vertex_group, 1, 23);
    Set(ctl::vertex_group, 2, 0);
    Frame();
    const auto badges = PixelsAfterDraw({{497, 499}, {597, 499}, {697, 499}, {500, 500}, {495, 495}});
    EXPECT_EQ(badges.at({597, 499}), badges.at({497, 499}));
    EXPECT_NE(badges.at({697, 499}), badges.at({497, 499}));
    EXPECT_NE(badges.at({495, 495}), background) << "the badge's corner";
}

TEST_F(VertexPassTest, PaintMixesOncePerStrokeAndEndsInOneSnapshot) {
    StartEditor();
    SetText(ctl::edit_mode, "paint");
    const struct {
        const char* name;
        std::vector<int32_t> buttons;
        double colour1, opacity1, colour2, opacity2;
        std::vector<double> selection;
        std::vector<double> colours;  // of the white and the black vertex under the brush
    } cases[] = {
        {"right", {2}, kWhite, 1, 255, 0.25, {}, {12566527, 64}},
        {"left", {1}, kWhite, 0.25, 255, 0.25, {}, {kWhite, 4210752}},
        {"selection", {1}, 255, 1, 0, 1, {1, 2}, {kWhite, 255}},
        {"both", {1, 2}, 0, 1, 255, 0.25, {}, {12566527, 64}},
        {"opacity 0", {1}, 0, 0, 0, 0, {}, {kWhite, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh(3);
        Place(0, 500, 400);
        Place(1, 520, 400);
        Place(2, 700, 400);
        Set(ctl::vertex_color, 1, 0);
        Select(c.selection);
        MoveTo(510, 400);
        PaintFrames(1, c.colour1, c.opacity1, c.colour2, c.opacity2);
        SetVar(ctl::num_redo_layers, 3);
        const double layers = Var(ctl::num_undo_layers);
        for (int32_t b : c.buttons) ButtonDown(b);
        PaintFrames(1, c.colour1, c.opacity1, c.colour2, c.opacity2);
        // However long the brush rests on them, and wherever it moves within reach.
        MoveTo(512, 402);
        PaintFrames(3, c.colour1, c.opacity1, c.colour2, c.opacity2);
        EXPECT_EQ(Var(ctl::vertex_color, 0), c.colours[0]);
        EXPECT_EQ(Var(ctl::vertex_color, 1), c.colours[1]);
        EXPECT_EQ(Var(ctl::vertex_color, 2), kWhite) << "out of reach";
        EXPECT_EQ(Var(ctl::undo_worthy), 1);
        EXPECT_EQ(Var(ctl::num_undo_layers), layers);
        for (int32_t b : c.buttons) ButtonUp(b);
        PaintFrames(1, c.colour1, c.opacity1, c.colour2, c.opacity2);
        EXPECT_EQ(Var(ctl::num_undo_layers), layers + 1);
        EXPECT_EQ(Var(ctl::num_redo_layers), 0);
        EXPECT_EQ(Var(ctl::undo_worthy), 0);
    }
    // A new stroke mixes again.
    Mesh(1);
    Place(0, 500, 400);
    MoveTo(500, 400);
    for (int stroke = 0; stroke < 2; ++stroke) {
        ButtonDown(2);
        PaintFrames(2, kWhite, 1, 255, 0.25);
        ButtonUp(2);
        PaintFrames(1, kWhite, 1, 255, 0.25);
    }
    EXPECT_EQ(Var(ctl::vertex_color, 0), 255 + 143 * 256 + 143 * 65536);
}

TEST_F(VertexPassTest, GroupBrushWritesEveryVertexUnderIt) {
    StartEditor();
    SetText(ctl::edit_mode, "group");
    SetVar(ctl::brush_group, 4);
    Mesh(3);
    Place(0, 500, 400);
    Place(1, 520, 400);
    Place(2, 700, 400);
    Select({0, 2});
    MoveTo(510, 400);
    Frame();
    // Both buttons: the right button takes the vertices, and it has no group action.
    ButtonDown(2);
    ButtonDown(1);
    Frame(2);
    ButtonUp(2);
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::vertex_group, 0), 0);
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    const double layers = Var(ctl::num_undo_layers);
    ButtonDown(1);
    Frame(2);
    EXPECT_EQ(Var(ctl::vertex_group, 0), 4);
    EXPECT_EQ(Var(ctl::vertex_group, 1), 4) << "unselected vertices too";
    EXPECT_EQ(Var(ctl::vertex_group, 2), 0) << "out of reach";
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), layers + 1);
    // Writing the same group again is a stroke all the same.
    ButtonDown(1);
    Frame();
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), layers + 2);
}

TEST_F(VertexPassTest, RightButtonEditsTheGrabToolsSelection) {
    StartEditor();
    // Vertices 0 to 8 on a circle, so that no stroke from one to another passes near a third;
    // three more 9, 4 and 6 pixels from a point below it.
    Mesh(12);
    for (int i = 0; i < 9; ++i) {
        const double angle = i * 40 * 3.14159265358979 / 180;
        Place(i, 500 + 180 * std::cos(angle), 380 + 180 * std::sin(angle));
    }
    Place(9, 509, 630);
    Place(10, 500, 634);
    Place(11, 494, 630);
    const auto at = [&](int v) {
        MoveTo(static_cast<int32_t>(std::lround(Var(ctl::vertex_x2d, v))),
               static_cast<int32_t>(std::lround(Var(ctl::vertex_y2d, v))));
    };
    // Keys held, the pointer on the first vertex, the right button down, the pointer moved over
    // each vertex in turn a frame apart, and all let go.
    const auto rightClick = [&](std::vector<int32_t> keys, std::vector<int> over) {
        for (int32_t k : keys) KeyDown(k);
        if (!over.empty()) at(over[0]);
        Frame();
        ButtonDown(2);
        Frame();
        for (size_t n = 1; n < over.size(); ++n) {
            at(over[n]);
            Frame();
        }
        ButtonUp(2);
        Frame();
        for (int32_t k : keys) KeyUp(k);
        Frame();
    };
    for (const char* tool : {"move", "rotate", "scale"}) {
        SCOPED_TRACE(tool);
        SetText(ctl::edit_mode, tool);
        Select({3, 4, 5});
        MoveTo(500, 630);
        Frame();
        const double layers = Var(ctl::num_undo_layers);
        rightClick({}, {});
        EXPECT_EQ(Selection(), (std::vector<double>{10})) << "the nearest of three under the brush";
        EXPECT_EQ(Var(ctl::num_undo_layers), layers + 1);
        Select({});
        rightClick({vk_shift}, {7, 3, 5, 3});
        EXPECT_EQ(Selection(), (std::vector<double>{7, 3, 5}));
        rightClick({vk_shift, vk_control}, {5, 1});
        EXPECT_EQ(Selection(), (std::vector<double>{7, 3, 5, 1}));
        Select({4, 8, 2});
        rightClick({vk_control}, {8});
        EXPECT_EQ(Selection(), (std::vector<double>{4, 2}));
        EXPECT_EQ(Var(ctl::selected_vertex, 2), 2) << "left behind the count";
        rightClick({vk_control}, {0});
        EXPECT_EQ(Selection(), (std::vector<double>{4, 2}));
    }
    // While a grab runs the right button only cancels it: the selection stays.
    Select({4, 8, 2});
    at(0);
    Frame();
    ButtonDown(1);
    Frame(2);
    ButtonDown(2);
    Frame(2);
    ButtonUp(2);
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Selection(), (std::vector<double>{4, 8, 2}));
    // Other tools leave the selection to the left button's actions.
    SetText(ctl::edit_mode, "paint");
    rightClick({}, {0});
    EXPECT_EQ(Selection(), (std::vector<double>{4, 8, 2}));
}

TEST_F(VertexPassTest, ErrorInThePassReportsItsLine) {
    StartEditor();
    Mesh(2);
    Place(0, 500, 400);
    SetText(ctl::edit_mode, "group");
    SetVar(ctl::vertex_group, 0);
    Frame();
    ASSERT_TRUE(m_Exited);
    const std::string log = Log();
    EXPECT_NE(log.find("trying to index variable that is not an array"), std::string::npos) << log;
    EXPECT_NE(log.find("called from - ksc_Object_oController_Draw_0 (line 702)"), std::string::npos) << log;
}

}  // namespace KW_LOCAL
}  // namespace
