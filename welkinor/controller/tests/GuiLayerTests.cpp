// The GUI layer drawn over the editor: the band and the status line, the pointer with the brush
// ring and the tool's icon, the pivot guides of the grab tools, the tooltip, and the draw state
// the event leaves. The drawing built-ins the controller calls are watched (and still draw), so
// a test sees the calls of one run of the event in their order; the band is also read back
// from the screen.
#include "welkinor/controller/tests/EditorRun.h"

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/Builtins.h"
#include "game/GlobalVariables.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Primitives2D.h"
#include "graphics/ReadBack.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surface.h"
#include "graphics/TextDraw.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/gui/GuiFrame.h"
#include "welkinor/controller/gui/GuiNames.h"
#include "welkinor/link/CodeEntries.h"
#include "welkinor/ui/CommandNames.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kDraw64 = 103;  // ksc_Object_oController_Draw_64
constexpr int32_t kDraw0 = 104;   // ksc_Object_oController_Draw_0
constexpr double kWhite = 16777215, kBlack = 0;
constexpr int32_t vk_shift = 16, vk_control = 17;

// One call of a drawing built-in by the controller; a text argument reads 0 and is kept apart.
struct Drawn {
    std::string function;
    std::vector<double> arguments;
    std::string text;
    bool operator==(const Drawn&) const = default;
    friend void PrintTo(const Drawn& d, std::ostream* os) {
        *os << d.function << "(";
        for (size_t i = 0; i < d.arguments.size(); ++i) *os << (i ? ", " : "") << d.arguments[i];
        *os << ")" << (d.text.empty() ? "" : " \"" + d.text + "\"");
    }
};

// The built-ins watched: each is wrapped so that a call by the controller is recorded before
// the real built-in runs.
constexpr const char* kWatched[] = {
    "draw_primitive_begin", "draw_vertex_colour", "draw_primitive_end", "draw_set_colour", "draw_set_halign",
    "draw_text",            "draw_circle",        "draw_line",          "draw_line_width", "draw_rectangle",
    "draw_sprite",          "draw_sprite_ext",    "window_set_cursor",  "d3d_set_culling",
};
constexpr size_t kWatchedCount = std::size(kWatched);
BuiltinHandler g_Real[kWatchedCount];
std::vector<Drawn> g_Calls;
CInstance* g_Watching = nullptr;

template <size_t I>
void Watched(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args) {
    if (self != nullptr && self == g_Watching) {
        Drawn d{kWatched[I], {}, {}};
        for (int i = 0; i < argc; ++i) {
            if (args[i].Kind() == VALUE_STRING) {
                const char* text = DynValue_GetText(&args[i]);
                d.text = text ? text : "";
                d.arguments.push_back(0);
            } else {
                d.arguments.push_back(Arg_GetReal(args, i));
            }
        }
        g_Calls.push_back(std::move(d));
    }
    g_Real[I](result, self, other, argc, args);
}
template <size_t... I>
std::array<BuiltinHandler, sizeof...(I)> Wrappers(std::index_sequence<I...>) {
    return {&Watched<I>...};
}

class GuiLayerTest : public EditorRun {
protected:
    void TearDown() override {
        Unwatch();
        EditorRun::TearDown();
    }

    // Starts the editor (with these parameters and dialog answers), watches the drawing
    // built-ins and runs the first frame with the pointer at the view's centre.
    void StartEditor(const std::vector<std::string>& parameters = {}, const std::string& answers = "") {
        ASSERT_TRUE(Start(parameters, answers)) << Log();
        Watch();
        MoveTo(512, 384);
        Frame();
        ASSERT_FALSE(m_Exited) << Log();
    }
    void Watch() {
        const auto wrappers = Wrappers(std::make_index_sequence<kWatchedCount>());
        for (size_t i = 0; i < kWatchedCount; ++i) {
            int id = -1;
            ASSERT_TRUE(Code_Function_Find(kWatched[i], &id)) << kWatched[i];
            const char* name = nullptr;
            int argc = 0, flag = 0;
            Function_GetInfo(id, &name, &g_Real[i], &argc, &flag);
            Function_Replace(kWatched[i], wrappers[i]);
        }
        g_Watching = Controller();
        // The calls of the frame event are dropped at its end, those of the GUI event kept.
        AfterControllerEvent([this](int32_t entry) {
            if (entry == kDraw0) g_Calls.clear();
            if (entry == kDraw64) {
                m_Gui = std::move(g_Calls);
                g_Calls.clear();
                if (m_Probe) m_Probe();
            }
        });
        m_Watched = true;
    }
    void Unwatch() {
        if (!m_Watched) return;
        for (size_t i = 0; i < kWatchedCount; ++i) Function_Replace(kWatched[i], g_Real[i]);
        g_Watching = nullptr;
        g_Calls.clear();
        m_Watched = false;
    }

    // The calls of the last run of the GUI event, all or those of one built-in.
    const std::vector<Drawn>& Gui() const { return m_Gui; }
    std::vector<Drawn> Gui(const std::string& function) const {
        std::vector<Drawn> picked;
        for (const Drawn& d : m_Gui)
            if (d.function == function) picked.push_back(d);
        return picked;
    }
    // The calls of step 4 (after the band, the status line and the text defaults, before culling
    // goes off) and those of steps 7 and 8 (between culling off and on).
    std::vector<Drawn> PointerCalls() const {
        const size_t off = CullingOff();
        return off < 10 ? std::vector<Drawn>{} : std::vector<Drawn>(m_Gui.begin() + 10, m_Gui.begin() + Long(off));
    }
    std::vector<Drawn> GuideAndTooltipCalls() const {
        const size_t off = CullingOff();
        if (off + 1 >= m_Gui.size() || m_Gui.back() != Drawn{"d3d_set_culling", {1}, ""})
            return {{"<no culling around steps 7 and 8>", {}, ""}};
        return std::vector<Drawn>(m_Gui.begin() + Long(off) + 1, m_Gui.end() - 1);
    }
    // The calls a step makes when run on its own between frames.
    std::vector<Drawn> RunStep(void (*step)(GuiFrame&)) {
        g_Calls.clear();
        StackTraceEntry trace("test", 1);
        GuiFrame g(Controller(), Controller(), trace);
        step(g);
        return std::exchange(g_Calls, {});
    }

    static double W() { return app::BuiltinAt(Controller(), bv::view_wview, 0); }
    static double H() { return app::BuiltinAt(Controller(), bv::view_hview, 0); }
    static double Radius() { return Var(ctl::brush_radius); }
    // The widget whose box holds the point, or -4.
    static double WidgetAt(double x, double y) {
        CompiledLocal call;
        return app::CallReal(Controller(), Controller(), &call, fn::collision_point, x, y, app::obj::oToolParent, 0, 1);
    }
    static std::string Description(double widget) {
        CompiledLocal text;
        Compiled_ReadTargetSlot(&text, static_cast<int32_t>(widget), Compiled_RefSlot(widget::description));
        const char* chars = DynValue_GetText(&text);
        return chars ? chars : "";
    }
    // The brush ring at (x, y) as step 4 draws it.
    static std::vector<Drawn> Ring(double x, double y, double r) {
        return {{"draw_set_colour", {kWhite}, ""},
                {"draw_circle", {x, y, r - 1, 1}, ""},
                {"draw_set_colour", {kBlack}, ""},
                {"draw_circle", {x, y, r, 1}, ""}};
    }

    std::function<void()> m_Probe;

private:
    static long Long(size_t n) { return static_cast<long>(n); }
    size_t CullingOff() const {
        size_t at = 0;
        while (at < m_Gui.size() && m_Gui[at] != Drawn{"d3d_set_culling", {0}, ""}) ++at;
        return at;
    }
    std::vector<Drawn> m_Gui;
    bool m_Watched = false;
};

std::vector<Drawn> Joined(std::initializer_list<std::vector<Drawn>> parts) {
    std::vector<Drawn> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(GuiLayerTest, FirstFrameDrawsTheBandTheStatusLineAndThePaintPointer) {
    StartEditor();
    const double w = W(), h = H(), r = Radius();
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    // The layer count comes from the frame event's per-layer recount.
    const std::string status = "Current layer: 0|   Vertices: 366 - In layer: " +
                               std::to_string(static_cast<int>(Var(ctl::layer_vertices, 0))) +
                               " - Selected: 0   |   Edges: 1092   |   Triangles: 728   |   Edit mode: paint   |   "
                               "Undos: 0";
    const std::vector<Drawn> expected = Joined({
        {{"draw_primitive_begin", {6}, ""},
         {"draw_vertex_colour", {0, h, 0, 0.8}, ""},
         {"draw_vertex_colour", {0, h - 15, 0, 0.4}, ""},
         {"draw_vertex_colour", {w, h - 15, 0, 0.4}, ""},
         {"draw_vertex_colour", {w, h, 0, 0.8}, ""},
         {"draw_primitive_end", {}, ""},
         {"draw_set_colour", {kWhite}, ""},
         {"draw_text", {5, h - 22, 0}, status},
         {"draw_set_halign", {0}, ""},
         {"draw_set_colour", {kBlack}, ""},
         {"window_set_cursor", {-1}, ""}},
        Ring(512, 384, r),
        {{"draw_sprite", {app::spr::sCur, 0, 512, 384}, ""},
         {"draw_sprite_ext", {app::spr::sCurPaint, 0, 512 + r + 20, 384 - r - 20, 2, 2, 0, kWhite, 1}, ""},
         {"d3d_set_culling", {0}, ""},
         {"d3d_set_culling", {1}, ""}},
    });
    EXPECT_EQ(Gui(), expected);
}

TEST_F(GuiLayerTest, StartEndedByAnInvalidSkyShowsMinusOneUndos) {
    StandInFor(app::entry::spyro_sky_get_type,
               [](CInstance*, int, DynValue**, DynValue* result) { DynValue_SetReal(result, 0); });
    StartEditor({Path("odd.sky")}, "ok\n");
    Frame();
    const auto text = Gui("draw_text");
    ASSERT_EQ(text.size(), 1u);
    const std::string ending = "   |   Edit mode: paint   |   Undos: -1";
    ASSERT_GE(text[0].text.size(), ending.size());
    EXPECT_EQ(text[0].text.substr(text[0].text.size() - ending.size()), ending) << text[0].text;
}

// Every value goes through string(): whole numbers without decimals, others with two, a text
// as it is; the layer's count is read at the current layer.
TEST_F(GuiLayerTest, StatusLineShowsEachValueThroughString) {
    StartEditor();
    SetVar(ctl::current_layer, 2);
    app::Set(Controller(), ctl::layer_vertices, 2, 17);
    SetVar(ctl::num_selected_vertices, 2.5);
    SetVar(ctl::num_undo_layers, 12);
    SetText(ctl::edit_mode, "collapse edge");
    const std::vector<Drawn> drawn = RunStep(GuiStep2_StatusLine);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (Drawn{"draw_set_colour", {kWhite}, ""}));
    EXPECT_EQ(drawn[1].text,
              "Current layer: 2|   Vertices: 366 - In layer: 17 - Selected: 2.50   |   Edges: 1092   |   "
              "Triangles: 728   |   Edit mode: collapse edge   |   Undos: 11");
}

// The band over what the room drew: its bottom row keeps about a fifth of the colour below,
// its top row about three fifths, the row above it all.
TEST_F(GuiLayerTest, BandDarkensTheBottomFifteenRows) {
    struct Sample {
        int32_t y;
        uint32_t below = 0, shown = 0;
    };
    std::vector<Sample> samples;
    ASSERT_TRUE(Start()) << Log();
    Watch();
    const int32_t x = 1000;
    m_Probe = [&] {
        const int32_t h = static_cast<int32_t>(H());
        samples = {{h - 1}, {h - 15}, {h - 16}};
        for (Sample& s : samples) {
            s.below = Surface_GetPixel(g_ApplicationSurface, x, s.y) & 0xFFFFFF;
            s.shown = GR_GetPixel(x, s.y) & 0xFFFFFF;
        }
    };
    MoveTo(512, 384);
    Frame();
    ASSERT_EQ(samples.size(), 3u);
    const double kept[] = {1 - (0.8 - 0.4 * 0.5 / 15), 1 - (0.4 + 0.4 * 0.5 / 15), 1};
    for (size_t i = 0; i < samples.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const double below = (samples[i].below >> shift) & 255, shown = (samples[i].shown >> shift) & 255;
            ASSERT_GT(below, 60) << "a bright colour below at row " << samples[i].y;
            EXPECT_NEAR(shown, below * kept[i], 3) << "row " << samples[i].y << ", channel at bit " << shift;
        }
    }
}

// Over the dome: no system pointer, the ring, the crosshair and the tool's icon (sub-image from
// the modifiers for the grab, delete, gradient and select-by-colour tools).
TEST_F(GuiLayerTest, ToolIconFollowsTheToolAndTheModifiers) {
    StartEditor();
    struct Case {
        const char* mode;
        int32_t key;      // held: 0 none, Shift or Ctrl
        double sprite;    // -1: no icon
        double subimage;
    };
    const Case cases[] = {
        {"paint", vk_shift, app::spr::sCurPaint, 0},
        {"delete", 0, app::spr::sCurDelete, 0},
        {"delete", vk_shift, app::spr::sCurDelete, 1},
        {"delete", vk_control, app::spr::sCurDelete, 2},  // drawn as its image 0 (two images)
        {"fill", 0, app::spr::sCurFill, 0},
        {"create", vk_control, app::spr::sCurCreate, 0},
        {"move", vk_shift, app::spr::sCurGrab, 1},
        {"pipette", 0, app::spr::sCurPipette, 0},
        {"rotate", vk_control, app::spr::sCurGrabRotate, 2},
        {"scale", vk_shift, app::spr::sCurGrabScale, 1},
        {"gradient", vk_control, app::spr::sCurGradient, 2},
        {"pipetteselect", 0, app::spr::sCurPipetteSelection, 0},
        {"pipetteselect", vk_shift, app::spr::sCurPipetteSelection, 1},
        {"pipetteselect", vk_control, app::spr::sCurPipetteSelection, 2},
        {"movebrush", vk_shift, app::spr::sCurMove, 0},
        {"sketch", 0, app::spr::sSketchPencil, 0},
        {"collapse edge", 0, app::spr::sCollapseEdge, 0},
        {"autofill", 0, app::spr::sAutofill, 0},
        {"beautify", 0, app::spr::sCurBeautify, 0},
        {"flip", 0, app::spr::sCurFlip, 0},
        {"hsv", 0, -1, 0},
        {"layers", vk_shift, -1, 0},
        {"Paint", 0, -1, 0},
    };
    MoveTo(300, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " with key " + std::to_string(c.key));
        SetText(ctl::edit_mode, c.mode);
        if (c.key) KeyDown(c.key);
        Frame();
        if (c.key) KeyUp(c.key);
        const double r = Radius();
        std::vector<Drawn> expected = Joined({{{"window_set_cursor", {-1}, ""}},
                                              Ring(300, 500, r),
                                              {{"draw_sprite", {app::spr::sCur, 0, 300, 500}, ""}}});
        if (c.sprite >= 0)
            expected.push_back(
                {"draw_sprite_ext", {c.sprite, c.subimage, 300 + r + 20, 500 - r - 20, 2, 2, 0, kWhite, 1}, ""});
        EXPECT_EQ(PointerCalls(), expected);
    }
}

TEST_F(GuiLayerTest, GroupToolShowsItsGroupOnTheLeft) {
    StartEditor();
    SetText(ctl::edit_mode, "group");
    SetVar(ctl::brush_group, 3);
    MoveTo(300, 500);
    Frame();
    const double r = Radius();
    const std::vector<Drawn> expected = {
        {"draw_sprite_ext", {app::spr::sCurGroup, 0, 300 + r + 20, 500 - r - 20, 2, 2, 0, kWhite, 1}, ""},
        {"draw_sprite_ext", {app::spr::sGroups, 3, 300 - r - 20, 500 - r - 20, 2, 2, 0, kWhite, 1}, ""},
    };
    EXPECT_EQ(Gui("draw_sprite_ext"), expected);
}

// Over the toolbar: the arrow, and the ring only inside a brush-size button's 20 x 20 square,
// its right and bottom edges included, once however many buttons hold the pointer.
TEST_F(GuiLayerTest, OverTheToolbarTheRingPreviewsOnlyOnTheBrushButtons) {
    StartEditor();
    struct Case {
        int32_t dx, dy;
        bool ring;
    };
    const Case cases[] = {{10, 10, true}, {20, 20, true}, {0, 0, true}, {20, 21, false}, {21, 10, false}};
    for (const int32_t object : {app::obj::oButBrushBig, app::obj::oButBrushSmall}) {
        CompiledLocal bx, by;
        ASSERT_TRUE(Compiled_GetTargetVar(object, bv::x, &bx));
        ASSERT_TRUE(Compiled_GetTargetVar(object, bv::y, &by));
        const auto x = static_cast<int32_t>(Compiled_Real(&bx)), y = static_cast<int32_t>(Compiled_Real(&by));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(object) + " at " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
            if (WidgetAt(x + c.dx, y + c.dy) < 0) {
                // Beside every widget the pointer counts as over the dome.
                ASSERT_FALSE(c.ring);
                continue;
            }
            MoveTo(x + c.dx, y + c.dy);
            Frame();
            ASSERT_EQ(Var(ctl::mouse_over_tools), 1);
            std::vector<Drawn> expected = {{"window_set_cursor", {0}, ""}};
            if (c.ring) expected = Joined({expected, Ring(x + c.dx, y + c.dy, Radius())});
            EXPECT_EQ(PointerCalls(), expected);
        }
    }
    // A second small button over the big one: the pointer in both squares, the ring once.
    CompiledLocal bx, by, call;
    ASSERT_TRUE(Compiled_GetTargetVar(app::obj::oButBrushBig, bv::x, &bx));
    ASSERT_TRUE(Compiled_GetTargetVar(app::obj::oButBrushBig, bv::y, &by));
    app::Call(Controller(), Controller(), &call, cmdfn::instance_create, Compiled_Real(&bx), Compiled_Real(&by),
              app::obj::oButBrushSmall);
    const double x = Compiled_Real(&bx) + 5, y = Compiled_Real(&by) + 5;
    MoveTo(static_cast<int32_t>(x), static_cast<int32_t>(y));
    Frame();
    EXPECT_EQ(PointerCalls(), Joined({{{"window_set_cursor", {0}, ""}}, Ring(x, y, Radius())}));
}

// The pivot at the view's centre and the guides while the grab tools drag.
TEST_F(GuiLayerTest, PivotGuidesOfRotateAndScale) {
    StartEditor();
    const double cx = W() * 0.5, cy = H() * 0.5;
    const std::vector<Drawn> ring = {{"draw_set_colour", {kWhite}, ""},
                                     {"draw_circle", {cx, cy, 5, 1}, ""},
                                     {"draw_set_colour", {kBlack}, ""},
                                     {"draw_circle", {cx, cy, 4, 1}, ""}};
    const std::vector<Drawn> square = {{"draw_set_colour", {kWhite}, ""},
                                       {"draw_rectangle", {cx - 5, cy - 5, cx + 5, cy + 5, 1}, ""},
                                       {"draw_set_colour", {kBlack}, ""},
                                       {"draw_rectangle", {cx - 4, cy - 4, cx + 4, cy + 4, 1}, ""}};
    struct Case {
        const char* mode;
        bool held, shift, overTools;
        const char* guides;  // "": none; "p": to the pointer; "s": to the start; "ps": both
    };
    const Case cases[] = {
        {"rotate", false, false, false, ""},  {"rotate", true, false, false, "ps"}, {"rotate", true, false, true, ""},
        {"scale", false, false, false, ""},   {"scale", true, false, false, "s"},   {"scale", true, true, false, "s"},
        {"scale", false, true, false, "p"},   {"scale", false, true, true, ""},     {"scale", true, false, true, ""},
        {"move", true, true, false, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.held ? " held" : "") + (c.shift ? " shift" : "") +
                     (c.overTools ? " over the toolbar" : ""));
        SetText(ctl::edit_mode, c.mode);
        SetVar(ctl::move_start_mouse_x2d, 200);
        SetVar(ctl::move_start_mouse_y2d, 150);
        MoveTo(300, 500);
        Frame();
        // The toolbar flag keeps its value while the left button is held and for five frames
        // after a release.
        SetVar(ctl::mouse_over_tools, c.overTools ? 1 : 0);
        SetVar(ctl::timesinceclick, 0);
        if (c.held) ButtonDown(1);
        if (c.shift) KeyDown(vk_shift);
        MoveTo(310, 520);
        Frame();
        if (c.held) ButtonUp(1);
        if (c.shift) KeyUp(vk_shift);
        ASSERT_FALSE(m_Exited) << Log();
        ASSERT_EQ(Var(ctl::mouse_over_tools), c.overTools ? 1 : 0);
        const double sx = Var(ctl::move_start_mouse_x2d), sy = Var(ctl::move_start_mouse_y2d);
        const std::string guides = c.guides;
        std::vector<Drawn> expected;
        if (guides != "-") expected = std::string(c.mode) == "rotate" ? ring : square;
        if (guides == "ps") {
            expected = Joined({expected,
                               {{"draw_set_colour", {kWhite}, ""},
                                {"draw_line_width", {cx, cy, 310, 520, 3}, ""},
                                {"draw_line_width", {cx, cy, sx, sy, 3}, ""},
                                {"draw_set_colour", {kBlack}, ""},
                                {"draw_line", {cx, cy, 310, 520}, ""},
                                {"draw_line", {cx, cy, sx, sy}, ""}}});
        } else if (guides == "s" || guides == "p") {
            const double tx = guides == "s" ? sx : 310, ty = guides == "s" ? sy : 520;
            expected = Joined({expected,
                               {{"draw_set_colour", {kWhite}, ""},
                                {"draw_line_width", {cx, cy, tx, ty, 3}, ""},
                                {"draw_set_colour", {kBlack}, ""},
                                {"draw_line", {cx, cy, tx, ty}, ""}}});
        }
        EXPECT_EQ(GuideAndTooltipCalls(), expected);
        Frame();
    }
}

class TooltipTest : public GuiLayerTest {
protected:
    // A point of the toolbar's right column where one widget holds both (x, y) and (x, y + 1).
    static int32_t WidgetSpanning(int32_t y) {
        for (int32_t x = 1023; x > 900; --x) {
            const double widget = WidgetAt(x, y);
            if (widget >= 0 && WidgetAt(x, y + 1) == widget) return x;
        }
        return -1;
    }
    // Rests the pointer there `frames` frames after the frame that moves it there.
    void RestAt(int32_t x, int32_t y, int frames) {
        MoveTo(x, y);
        Frame();
        Frame(frames);
    }
    // The tooltip as drawn with its text's top-left corner at (left, top).
    static std::vector<Drawn> Tooltip(double left, double top, double w, double h, const std::string& text) {
        return {{"draw_set_colour", {kWhite}, ""},
                {"draw_rectangle", {left - 3, top + 4, left + w + 1, top + h - 4, 0}, ""},
                {"draw_set_colour", {kBlack}, ""},
                {"draw_rectangle", {left - 4, top + 3, left + w + 2, top + h - 3, 1}, ""},
                {"draw_text", {left, top, 0}, text}};
    }
};

TEST_F(TooltipTest, ShowsFromTheEighthStillFrameBelowOrAboveThePointer) {
    StartEditor();
    for (const int32_t y : {400, 401}) {
        SCOPED_TRACE(y);
        const int32_t x = WidgetSpanning(y);
        ASSERT_GE(x, 0) << "no widget at y " << y;
        const double widget = WidgetAt(x, y);
        RestAt(x, y, 7);
        EXPECT_EQ(Var(ctl::mouse_still), 7);
        EXPECT_TRUE(GuideAndTooltipCalls().empty());
        Frame();
        EXPECT_EQ(Var(ctl::mouse_still), 8);
        const std::string text = Description(widget);
        ASSERT_FALSE(text.empty());
        const double w = Var(gui::w), h = Var(gui::h);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        const double top = y == 400 ? 420 : 361;
        const double left = std::min<double>(x, W() - w - 3);
        EXPECT_EQ(GuideAndTooltipCalls(), Tooltip(left, top, w, h, text));
        // A move of one pixel hides it until the pointer has rested again.
        RestAt(x - 1, y, 6);
        EXPECT_TRUE(GuideAndTooltipCalls().empty());
    }
}

// Near the right edge the text ends 3 pixels before it; w and h are those of the text drawn.
TEST_F(TooltipTest, StaysOnScreenAndMeasuresItsText) {
    StartEditor();
    const int32_t y = 300, x = WidgetSpanning(y);
    ASSERT_GE(x, 0);
    RestAt(x, y, 8);
    const auto drawn = Gui("draw_text");
    ASSERT_EQ(drawn.size(), 2u);
    const std::string text = drawn[1].text;
    EXPECT_EQ(text, Description(WidgetAt(x, y)));
    EXPECT_EQ(Var(gui::w), GR_Text_Width(text.c_str(), -1, -1));
    EXPECT_EQ(Var(gui::h), GR_Text_Height(text.c_str(), -1, -1));
    ASSERT_GT(x + Var(gui::w), W() - 3) << "a text that would pass the edge";
    EXPECT_EQ(drawn[1].arguments[0] + Var(gui::w), W() - 3);
}

// The tooltip's limits, with the step run on its own: the top edge stays within -5 and
// H - h + 3, the left edge within 0 and W - w - 3; no tooltip off the toolbar, before the
// eighth still frame or away from every widget.
TEST_F(TooltipTest, EdgesAndConditions) {
    StartEditor();
    const int32_t y = 300, x = WidgetSpanning(y);
    ASSERT_GE(x, 0);
    RestAt(x, y, 8);
    const double h = Var(gui::h);
    // The pointer is read from the built-ins; mouse_y is moved through a frame at rest.
    SetVar(ctl::mouse_still, 8);
    SetVar(ctl::mouse_over_tools, 1);
    EXPECT_FALSE(RunStep(GuiStep8_Tooltip).empty());
    SetVar(ctl::mouse_still, 7.9);
    EXPECT_TRUE(RunStep(GuiStep8_Tooltip).empty());
    SetVar(ctl::mouse_still, 8);
    SetVar(ctl::mouse_over_tools, 0);
    EXPECT_TRUE(RunStep(GuiStep8_Tooltip).empty());
    SetVar(ctl::mouse_over_tools, 1);
    // No widget under a pointer on the dome.
    MoveTo(300, 300);
    Frame();
    SetVar(ctl::mouse_still, 20);
    SetVar(ctl::mouse_over_tools, 1);
    SetVar(gui::w, 77);
    EXPECT_TRUE(RunStep(GuiStep8_Tooltip).empty());
    EXPECT_EQ(Var(gui::w), 77) << "kept from the last tooltip";
    // A view shorter than the pointer's place: the top edge stops at H - h + 3.
    RestAt(x, y, 8);
    RoomFields room;
    ASSERT_TRUE(Room_CurrentFields(&room));
    const double savedH = *room.views[0].hview;
    *room.views[0].hview = y;
    const std::vector<Drawn> drawn = RunStep(GuiStep8_Tooltip);
    *room.views[0].hview = savedH;
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[4].arguments[1], y - h + 3);
}

// Whatever the tool, the event leaves the colour black, the alignment left and culling on.
TEST_F(GuiLayerTest, LeavesBlackLeftAlignedAndCullingOn) {
    struct State {
        uint32_t colour, culling;
        int32_t halign;
    };
    std::vector<State> seen;
    StartEditor();
    m_Probe = [&] {
        seen.push_back({GR_GetColour() & 0xFFFFFF, RenderStateCache::GetRenderState(RS_CULLMODE), g_TextState.halign});
    };
    for (const char* mode : {"paint", "pipette", "rotate", "scale"}) {
        SCOPED_TRACE(mode);
        SetText(ctl::edit_mode, mode);
        seen.clear();
        KeyDown(vk_shift);
        ButtonDown(1);
        MoveTo(400, 300);
        Frame();
        KeyUp(vk_shift);
        ButtonUp(1);
        Frame();
        ASSERT_EQ(seen.size(), 2u);
        for (const State& s : seen) {
            EXPECT_EQ(s.colour, 0u);
            EXPECT_EQ(s.culling, 2u);
            EXPECT_EQ(s.halign, 0);
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
