// The selection commands of the draw event, from keys and from the selection menu, and the
// selection markers.
#include <map>
#include <string>
#include <utility>

#include "core/WithLoop.h"
#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "tools/datafile/welkinor/WelkinorArt.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/tests/DrawCalls.h"
#include "welkinor/controller/tests/PassFixture.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kDraw0 = 104;  // ksc_Object_oController_Draw_0
constexpr int32_t vk_shift = 16, vk_control = 17, vk_add = 107, vk_subtract = 109;

class SelectionTest : public PassFixture {
protected:
    // Vertices 0 to 5 in the current layer, 6 and 7 in the next; groups 2 3 3 5 0 2 3 2; the
    // triangles 0 1 2 and 2 3 4.
    void Sky() {
        Mesh(8);
        const double groups[] = {2, 3, 3, 5, 0, 2, 3, 2};
        for (int v = 0; v < 8; ++v) {
            Set(ctl::vertex_group, v, groups[v]);
            if (v >= 6) Set(ctl::vertex_layer, v, Var(ctl::current_layer) + 1);
        }
        const double triangles[2][3] = {{0, 1, 2}, {2, 3, 4}};
        for (int t = 0; t < 2; ++t) {
            for (int k = 0; k < 3; ++k) {
                app::Set2(Controller(), ctl::triangle_v, t, k, triangles[t][k]);
                app::Set2(Controller(), ctl::triangle_n, t, k, -1);
            }
        }
        SetVar(ctl::num_triangles, 2);
    }
};

TEST_F(SelectionTest, KeysAndMenuChoicesRebuildTheSelection) {
    StartEditor();
    Sky();
    const std::vector<double> layer = {0, 1, 2, 3, 4, 5};
    const struct {
        const char* name;
        std::vector<double> before;
        std::vector<int32_t> keys;     // held in this order from the frame on
        std::vector<int32_t> buttons;  // held from the frame before
        double menu;
        std::vector<double> after;
        double undo;  // the command marks an undo step
    } cases[] = {
        {"Ctrl+A, something selected", {0, 2, 6}, {vk_control, 'A'}, {}, -1, {}, 1},
        {"Ctrl+A, nothing selected", {}, {vk_control, 'A'}, {}, -1, layer, 1},
        {"Shift+A", {6}, {vk_shift, 'A'}, {}, -1, layer, 1},
        {"A alone", {6}, {'A'}, {}, -1, {6}, 0},
        {"Ctrl+I", {1, 6}, {vk_control, 'I'}, {}, -1, {0, 2, 3, 4, 5}, 1},
        {"Ctrl+I, entries past the mesh", {1, 9, -1}, {vk_control, 'I'}, {}, -1, {0, 2, 3, 4, 5}, 1},
        {"Shift+I", {1, 6}, {vk_shift, 'I'}, {}, -1, {1, 6}, 0},
        {"keypad +", {0}, {vk_add}, {}, -1, {0, 1, 2}, 1},
        {"Shift keypad +", {0}, {vk_shift, vk_add}, {}, -1, {0, 1, 2}, 1},
        {"Ctrl keypad -", {0, 1, 2, 3}, {vk_control, vk_subtract}, {}, -1, {0, 1}, 1},
        {"Ctrl+L", {0}, {vk_control, 'L'}, {}, -1, {0, 1, 2, 3, 4}, 1},
        {"Shift+L", {0}, {vk_shift, 'L'}, {}, -1, {0, 1, 2, 3, 4}, 1},
        {"Ctrl+3", {6, 3, 1, 2, 0}, {vk_control, '3'}, {}, -1, {0, 3}, 1},
        {"Shift+3", {7, 4}, {vk_shift, '3'}, {}, -1, {1, 2, 4, 7}, 1},
        {"Ctrl+2+5", {0, 3, 5, 1}, {vk_control, '5', '2'}, {}, -1, {1, 3}, 1},
        {"Ctrl+Shift+A", {0}, {vk_control, vk_shift, 'A'}, {}, -1, layer, 1},
        {"Ctrl+A, left held", {0}, {vk_control, 'A'}, {1}, -1, {0}, 0},
        {"keypad +, right held", {0}, {vk_add}, {2}, -1, {0}, 0},
        {"menu 0, left held", {0}, {}, {1}, 0, {}, 1},
        {"menu 0", {}, {}, {}, 0, layer, 1},
        {"menu 1", {0, 1}, {}, {}, 1, {}, 0},
        {"menu 2, right held", {0}, {}, {2}, 2, {0, 1, 2}, 1},
        {"menu 3", {0, 1, 2, 3}, {}, {}, 3, {0, 1}, 1},
        {"menu 4", {0}, {}, {}, 4, {0, 1, 2, 3, 4}, 1},
        {"menu 5", {1, 6}, {}, {}, 5, {0, 2, 3, 4, 5}, 1},
        {"menu 5, Shift held", {1, 6}, {vk_shift}, {}, 5, {0, 2, 3, 4, 5}, 1},
        {"menu 5 with the A key: Ctrl+A", {1, 6}, {'A'}, {}, 5, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.before);
        for (int32_t b : c.buttons) ButtonDown(b);
        Frame();
        SetVar(ctl::undo_worthy, 0);
        SetVar(ctl::select_menu, c.menu);
        for (int32_t k : c.keys) KeyDown(k);
        const double undos = Var(ctl::num_undo_layers);
        Frame();
        EXPECT_EQ(Selection(), c.after);
        // A key command's snapshot waits for a release; a menu command's is taken at once.
        const bool menu = c.menu != -1;
        EXPECT_EQ(Var(ctl::undo_worthy), menu ? 0 : c.undo);
        EXPECT_EQ(Var(ctl::num_undo_layers), undos + (menu ? c.undo : 0));
        EXPECT_EQ(Var(ctl::select_menu), -1);
        // A choice acts once; keys act at their press.
        Frame();
        EXPECT_EQ(Selection(), c.after);
        for (int32_t k : c.keys) KeyUp(k);
        for (int32_t b : c.buttons) ButtonUp(b);
        Frame(2);
    }
}

// A command chosen in the selection menu, then Ctrl+Z: the undo takes back the command alone,
// and Ctrl+Y brings it back. The edit before the command stays. The menu is used as a user does:
// pressed on oButSelect, dragged onto a row and released there.
TEST_F(SelectionTest, UndoAfterAMenuCommandTakesBackTheCommandAlone) {
    StartEditor();
    Sky();
    SetVar(ctl::undo_worthy, 1);
    Tap({'Q'});
    const double undos = Var(ctl::num_undo_layers);
    // An edit, its snapshot taken at the release of the key that made it.
    app::Set(Controller(), ctl::vertex_color, 0, 255);
    SetVar(ctl::undo_worthy, 1);
    Tap({'Q'});
    ASSERT_EQ(Var(ctl::num_undo_layers), undos + 1);
    CInstance* button = nullptr;
    CInstance* other = Controller();
    WithIterator it;
    ASSERT_GT(WithIterator_Begin(&it, &button, &other, app::obj::oButSelect), 0);
    const auto xb = static_cast<int32_t>(app::BuiltinReal(button, bv::x));
    const auto yb = static_cast<int32_t>(app::BuiltinReal(button, bv::y));
    WithIterator_End(&it, &button, &other);
    const struct {
        const char* name;
        int32_t row;  // the menu's rows are 20 pixels high, the first from yb - 136
        std::vector<double> before, selection;
    } cases[] = {{"Select all", 0, {}, {0, 1, 2, 3, 4, 5}}, {"Select more", 2, {0}, {0, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.before);
        // The toolbar takes the pointer once it has rested over a widget with the button up.
        MoveTo(xb, yb);
        for (int frames = 0; frames < 100 && Var(ctl::mouse_over_tools) == 0; ++frames) Frame();
        ASSERT_EQ(Var(ctl::mouse_over_tools), 1);
        ButtonDown(1);
        Frame();
        MoveTo(xb, yb - 126 + 20 * c.row);
        Frame();
        ButtonUp(1);
        Frame(2);
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_EQ(Var(ctl::num_undo_layers), undos + 2);
        Tap({vk_control, 'Z'});
        EXPECT_EQ(Selection(), std::vector<double>{});
        EXPECT_EQ(Var(ctl::vertex_color, 0), 255);
        EXPECT_EQ(Var(ctl::num_undo_layers), undos + 1);
        EXPECT_EQ(Var(ctl::num_redo_layers), 1);
        Tap({vk_control, 'Y'});
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_EQ(Var(ctl::num_undo_layers), undos + 2);
        Tap({vk_control, 'Z'});
    }
}

// While a grab runs (the left button held in "move", "rotate" or "scale") a menu choice waits
// for the button's release: the grab keeps each selected vertex's start by its place.
TEST_F(SelectionTest, MenuChoiceWaitsForTheEndOfAGrab) {
    StartEditor();
    Sky();
    for (const char* tool : {"move", "rotate", "scale"}) {
        SCOPED_TRACE(tool);
        SetText(ctl::edit_mode, tool);
        Select({0});
        ButtonDown(1);
        Frame();
        SetVar(ctl::select_menu, 2);
        Frame(2);
        EXPECT_EQ(Selection(), std::vector<double>{0});
        EXPECT_EQ(Var(ctl::select_menu), 2);
        ButtonUp(1);
        Frame();
        EXPECT_EQ(Selection(), (std::vector<double>{0, 1, 2}));
        EXPECT_EQ(Var(ctl::select_menu), -1);
    }
    // Other tools carry the choice out with the button held.
    SetText(ctl::edit_mode, "paint");
    Select({0});
    ButtonDown(1);
    Frame();
    SetVar(ctl::select_menu, 2);
    Frame();
    EXPECT_EQ(Selection(), (std::vector<double>{0, 1, 2}));
    ButtonUp(1);
    Frame();
}

const std::vector<std::string> kMarkerBuiltins = {"background_get_texture", "draw_primitive_begin_texture",
                                                  "draw_primitive_end", "draw_vertex_texture_color",
                                                  "d3d_vertex_texture_colour"};

// The calls in short: T the texture of the image asked for (1 or 2), B a batch opened (kind
// 4), s an empty vertex into the 3-D list, vN N marker vertices, E a batch drawn.
std::string Outline(const std::vector<DrawCall>& calls) {
    return DrawCalls_Outline(calls, "draw_vertex_texture_color", [](const DrawCall& c) -> std::string {
        if (c.name == "background_get_texture") return "T" + std::to_string(static_cast<int>(c.args[0])) + " ";
        if (c.name == "draw_primitive_begin_texture") return c.args[0] == 4 ? "B " : "B? ";
        if (c.name == "d3d_vertex_texture_colour") return c.args == std::vector<double>(7, 0) ? "s" : "s?";
        return c.name == "draw_primitive_end" ? "E " : "?";
    });
}

TEST_F(SelectionTest, MarkersSitOnTheRoundedPointsInBatchesOf83) {
    StartEditor();
    Mesh(4);
    Frame();
    // 0 at a half pixel, 1 in another layer, 2 not in front, 3 not selected.
    Screen(0, 100.5, 40.5);
    Screen(1, 10.4, 21.6);
    Screen(2, 50, 50, 0);
    Screen(3, 70, 70);
    Set(ctl::vertex_layer, 1, Var(ctl::current_layer) + 1);
    // Entries naming no vertex (4 and 400, past the mesh; -1) get no marker.
    Select({1, 4, 2, 400, -1, 0});
    const auto markers = [&](const char* tool, double selection, double points) {
        SetText(ctl::edit_mode, tool);
        SetVar(ctl::display_selection, selection);
        SetVar(ctl::display_points, points);
        DrawCalls recorder(kMarkerBuiltins);
        recorder.Watch(Controller());
        Locals locals(Controller());
        app::Put(locals.f.pick_depth, 0);
        app::Put(locals.f.marker_size, 3);
        Section31_SelectionMarkers(locals.f);
        return recorder.Take();
    };
    std::vector<DrawCall> calls = markers("paint", 1, 1);
    EXPECT_EQ(Outline(calls), "T1 B sssv12 E ");
    const std::vector<std::vector<double>> expected = {
        {4, 16, 0, 0, 16777215, 1},     {16, 16, 0.75, 0, 16777215, 1}, {4, 28, 0, 0.75, 16777215, 1},
        {16, 16, 0.75, 0, 16777215, 1}, {16, 28, 0.75, 0.75, 16777215, 1}, {4, 28, 0, 0.75, 16777215, 1},
        {94, 34, 0, 0, 16777215, 1},    {106, 34, 0.75, 0, 16777215, 1}, {94, 46, 0, 0.75, 16777215, 1},
        {106, 34, 0.75, 0, 16777215, 1}, {106, 46, 0.75, 0.75, 16777215, 1}, {94, 46, 0, 0.75, 16777215, 1},
    };
    std::vector<std::vector<double>> vertices;
    for (const DrawCall& c : calls)
        if (c.name == "draw_vertex_texture_color") vertices.push_back(c.args);
    EXPECT_EQ(vertices, expected);
    EXPECT_EQ(Outline(markers("paint", 1, 0)), "T2 B sssv12 E ");
    EXPECT_EQ(Outline(markers("paint", 1.7, 1)), "T1 B sssv12 E ");
    EXPECT_EQ(Outline(markers("group", 1, 1)), "");
    EXPECT_EQ(Outline(markers("paint", 0.7, 1)), "");
    EXPECT_EQ(Outline(markers("paint", 0, 1)), "");

    Mesh(200);
    std::vector<double> all;
    for (int i = 0; i < 200; ++i) {
        Screen(i, 20 + (i % 20) * 40, 200 + (i / 20) * 30);
        all.push_back(199 - i);
    }
    Select(all);
    EXPECT_EQ(Outline(markers("paint", 1, 1)), "T1 B sssv498 E T1 B sssv498 E T1 B sssv204 E ");
}

TEST_F(SelectionTest, MarkersShowTheImageOnePixelATexel) {
    StartEditor();
    for (const auto& [points, image] : {std::pair{1.0, "bg_selectedTex"}, {0.0, "bg_selectedTex2"}}) {
        SCOPED_TRACE(image);
        kwpack::Image art;
        std::string error;
        ASSERT_TRUE(kwpack::Image_ReadPng(std::string(WELKINOR_RESOURCES) + "/art/" + image + ".png", &art, &error))
            << error;
        SetVar(ctl::display_points, points);
        SetText(ctl::edit_mode, "paint");
        // In another layer, so that no vertex marker lies under the selection marker.
        Mesh(1);
        Set(ctl::vertex_layer, 0, Var(ctl::current_layer) + 1);
        Place(0, 400, 300);
        Select({0});
        Frame();
        std::map<std::pair<int32_t, int32_t>, uint32_t> seen;
        AfterControllerEvent([&](int32_t entry) {
            if (entry != kDraw0) return;
            for (int32_t y = 293; y <= 306; ++y)
                for (int32_t x = 393; x <= 406; ++x) seen[{x, y}] = Surface_GetPixel(g_ApplicationSurface, x, y);
        });
        Frame();
        AfterControllerEvent(nullptr);
        const uint32_t background = seen.at({393, 293});
        for (int32_t y = 293; y <= 306; ++y) {
            for (int32_t x = 393; x <= 406; ++x) {
                const int32_t tx = x - 394, ty = y - 294;
                const bool inside = tx >= 0 && tx < 12 && ty >= 0 && ty < 12;
                for (int channel = 0; channel < 3; ++channel) {
                    const double under = (background >> (8 * channel)) & 255;
                    double want = under;
                    if (inside) {
                        const uint8_t* texel = art.At(tx, ty);
                        want = (texel[channel] * texel[3] + under * (255 - texel[3])) / 255.0;
                    }
                    EXPECT_NEAR((seen.at({x, y}) >> (8 * channel)) & 255, want, 1.5)
                        << x << ", " << y << " channel " << channel;
                }
            }
        }
    }
}

TEST_F(SelectionTest, ErrorInTheMarkersReportsItsLine) {
    StartEditor();
    Mesh(2);
    Select({1});
    SetVar(ctl::selected_vertex, 1);
    Frame();
    ASSERT_TRUE(m_Exited);
    const std::string log = Log();
    EXPECT_NE(log.find("trying to index variable that is not an array"), std::string::npos) << log;
    EXPECT_NE(log.find("called from - ksc_Object_oController_Draw_0 (line 1221)"), std::string::npos) << log;
}

}  // namespace KW_LOCAL
}  // namespace
