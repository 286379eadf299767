// The widgets' create events and anchors, and update_gui at several window sizes: view 0, its
// port, the GUI layer and the application surface follow the window (never below the room's
// 1024 x 768), and every widget keeps its distance from its two edges.
#include <gtest/gtest.h>

#include "welkinor/ui/WidgetScripts.h"
#include "welkinor/ui/tests/ToolbarGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

// One expected widget: its instance id in the room, the object's name for failure messages, and
// what its create event should have stored.
struct Placed {
    int32_t id;
    const char* object;
    const char* description;
    // 1 ties the widget to the right (hlock) or bottom (vlock) edge, 0 to the left or top. Both
    // are doubles so that they compare directly with the script's variables.
    double hlock, vlock;
};

// Every placed widget built here, with its tooltip and its sides.
const Placed kPlaced[] = {
    {100004, "oButDisplayEdges", "Display edges", 0, 1},
    {100005, "oButDisplayPoints", "Display vertices", 0, 1},
    {100037, "oButDisplaySelection", "Display selection", 0, 1},
    {100006, "oButDisplayFaces", "Display triangle faces", 0, 1},
    {100049, "oButDisplaySketch", "Display sketch", 0, 1},
    {100055, "oDisplayLayers", "Display layers other than active layer", 0, 1},
    {100063, "oDisplayAxis", "Display axis cross and circles", 0, 1},
    {100025, "oButBrushBig", "Increase brush size", 1, 0},
    {100026, "oButBrushSmall", "Decrease brush size", 1, 0},
    {100007, "oButPaint", "Paint brush", 1, 0},
    {100044, "oButMove", "Move Brush", 1, 1},
    {100048, "oButSketchPencil", "LMB: Sketch pencil | RMB: Erase", 0, 1},
    {100013, "oButPipette", "Color pipette", 1, 0},
    {100028, "oButPipetteSelection", "Select by color", 1, 1},
    {100027, "oButGradient", "Linear gradient | Shift/Control: Radial gradient", 1, 0},
    {100008, "oButDelete", "Delete brush | Shift: Delete only triangles", 1, 1},
    {100047, "oButCollapseEdge", "Collapse Edge", 1, 1},
    {100009, "oButCreate", "Create vertices|Shift: Combined with Beautify", 1, 0},
    {100010, "oButFill", "Create triangle faces", 1, 0},
    {100050, "oButAutofill", "Autofill triangle faces", 1, 0},
    {100051, "oButBeautify", "Beautify(Even out triangle mapping)", 1, 0},
    {100011, "oButGrab", "LMB: Move vertices | RMB: Select vertices", 1, 1},
    {100023, "oButGrabRotate", "LMB: Rotate vertices | RMB: Select vertices", 1, 1},
    {100022, "oButGrabScale", "LMB: Scale vertices | RMB: Select vertices", 1, 1},
    {100016, "oButFlip", "Flip edge", 1, 0},
    {100024, "oButGroup", "Vertex groups", 1, 1},
    {100045, "oButLayerUp", "Move selection to higher layer", 0, 1},
    {100046, "oButLayerDown", "Move selection to lower layer", 0, 1},
    {100052, "oButNew", "New sky", 0, 0},
    {100018, "oButLoad", "Load sky", 0, 0},
    {100017, "oButSave", "Save sky", 0, 0},
    {100054, "oButLoadAutosave", "Load last autosave", 0, 0},
    {100019, "oButUndo", "Undo  Ctrl Z", 1, 1},
    {100020, "oButRedo", "Redo  Ctrl Y", 1, 1},
    {100021, "oButExport", "Export sky", 0, 0},
    {100056, "oButSelect", "Select ...", 1, 1},
    {100060, "oButCamera", "Set camera position ...", 0, 1},
    {100057, "oCurSolve", "Attempt to solve errors", 0, 0},
    {100058, "oButCopy", "Copy selection  Ctrl C", 0, 0},
    {100059, "oButPaste", "Paste geometry from clipboard  Ctrl V", 0, 0},
    {100061, "oButBgColour", "Set Background colour", 1, 0},
    {100062, "oButPaletteFromSky", "Generate palette form sky", 1, 0},
};

// Adds the resize step and a position lookup to the running test game. A test that calls neither
// sees the widgets where the room placed them.
class WidgetLayout : public ToolbarGame {
protected:
    // Sets the window's size first, because update_gui takes no arguments and works from that
    // size. The ASSERT leaves only this helper, so a failed run is reported together with the
    // collected errors while the calling test goes on to its own checks.
    void UpdateGui(double windowWidth, double windowHeight) {
        SetWindowSize(windowWidth, windowHeight);
        CompiledLocal result;
        const int code = CatchExit([&] { ksc_Script_update_gui(Controller(), Controller(), &result, 0, nullptr); });
        ASSERT_EQ(code, -12345) << ::testing::PrintToString(TakeErrors());
    }
    // (x, y) of an instance.
    std::pair<double, double> Position(int32_t id) {
        // A function that returns a value cannot use ASSERT, so a missing instance is reported
        // with EXPECT and then given as (-1, -1) instead of being dereferenced.
        CInstance* i = Instance(id);
        EXPECT_NE(i, nullptr) << id;
        if (!i) return {-1, -1};
        return {Builtin(i, "x"), Builtin(i, "y")};
    }
};

// Runs before any update_gui, so the positions read here are still those of the 1024 x 768 room.
TEST_F(WidgetLayout, CreateEventsSetTheTooltipFreezeTheFrameAndAnchorToTheirSides) {
    for (const Placed& p : kPlaced) {
        CInstance* i = Instance(p.id);
        ASSERT_NE(i, nullptr) << p.object;
        EXPECT_EQ(Text(i, "description"), p.description) << p.object;
        // With speed 0 the frame does not advance by itself, so a button's image_index can stand
        // for its state.
        EXPECT_EQ(Builtin(i, "image_speed"), 0) << p.object;
        EXPECT_EQ(Var(i, "hlock"), p.hlock) << p.object;
        EXPECT_EQ(Var(i, "vlock"), p.vlock) << p.object;
        // Distances from the room's own 1024 x 768 view.
        const double x = Builtin(i, "x"), y = Builtin(i, "y");
        // A widget tied to the far edge stores a negative offset from it. oButUndo at (536, 716)
        // gets 536 - 1024 = -488 and 716 - 768 = -52, while one tied to the left and top stores
        // its plain x and y.
        EXPECT_EQ(Var(i, "xlock"), p.hlock ? x - 1024 : x) << p.object;
        EXPECT_EQ(Var(i, "ylock"), p.vlock ? y - 768 : y) << p.object;
    }
}

TEST_F(WidgetLayout, UpdateGuiFollowsTheWindowAndTheWidgetsKeepTheirEdges) {
    // Width and height are clamped separately: 1100 x 700 keeps its width and gets height 768, and
    // 1000 x 900 gets width 1024 and keeps its height. The 0 x 0 case gives the room's own size.
    const struct {
        double windowWidth, windowHeight;
        double width, height;  // of view 0, its port, the GUI layer and the surface
    } sizes[] = {
        {1280, 1024, 1280, 1024}, {800, 600, 1024, 768},   {0, 0, 1024, 768},
        {1100, 700, 1100, 768},   {1000, 900, 1024, 900}, {1024, 768, 1024, 768},
    };
    // All sizes run in one game, one after the other, so growing and shrinking again would also
    // show a widget that drifts from its anchor.
    for (const auto& s : sizes) {
        UpdateGui(s.windowWidth, s.windowHeight);
        const std::string at = std::to_string(int(s.windowWidth)) + " x " + std::to_string(int(s.windowHeight));
        CInstance* c = Controller();
        EXPECT_EQ(Builtin(c, "view_wview", 0), s.width) << at;
        EXPECT_EQ(Builtin(c, "view_hview", 0), s.height) << at;
        EXPECT_EQ(Builtin(c, "view_wport", 0), s.width) << at;
        EXPECT_EQ(Builtin(c, "view_hport", 0), s.height) << at;
        // The view still starts at the room's corner.
        EXPECT_EQ(Builtin(c, "view_xview", 0), 0) << at;
        EXPECT_EQ(Builtin(c, "view_yview", 0), 0) << at;
        // The three values are the surface, the new width and the new height, in that order. The
        // size is asserted first because the lines below index the vector.
        const std::vector<double> resized = LastSurfaceResize();
        ASSERT_EQ(resized.size(), 3u) << at;
        EXPECT_EQ(resized[0], Builtin(c, "application_surface")) << at;
        EXPECT_EQ(resized[1], s.width) << at;
        EXPECT_EQ(resized[2], s.height) << at;
        for (const Placed& p : kPlaced) {
            CInstance* i = Instance(p.id);
            // Only the growth beyond the room's size moves a widget, and only along an axis locked
            // to the far edge. At 1100 x 700, dx is 76 and dy is 0, so oButUndo goes from 536 to
            // 612 and stays at y 716.
            const double dx = p.hlock ? s.width - 1024 : 0, dy = p.vlock ? s.height - 768 : 0;
            // Measured from the start position and not from the previous size's result. The values
            // are whole numbers, so comparing doubles exactly is sound.
            EXPECT_EQ(Position(p.id), std::make_pair(Builtin(i, "xstart") + dx, Builtin(i, "ystart") + dy))
                << p.object << " at " << at;
        }
    }
    // Checked once after the loop, so it covers the script errors of all the sizes.
    EXPECT_TRUE(TakeErrors().empty());
}

// The positions are written out as numbers, so this test does not depend on the lock values in
// kPlaced or on xstart and ystart.
TEST_F(WidgetLayout, AtTwelveEightyByTenTwentyFourTheFourCornersMoveApart) {
    // Both axes grow by 256 (1280 - 1024 and 1024 - 768). oButGrab moves on both, from (976, 596)
    // to (1232, 852), oButPaint only in x, oButDisplayEdges only in y, and oButSave not at all.
    UpdateGui(1280, 1024);
    EXPECT_EQ(Position(100007), std::make_pair(1232.0, 200.0));  // oButPaint, right and top
    EXPECT_EQ(Position(100011), std::make_pair(1232.0, 852.0));  // oButGrab, right and bottom
    EXPECT_EQ(Position(100004), std::make_pair(344.0, 972.0));   // oButDisplayEdges, left and bottom
    EXPECT_EQ(Position(100045), std::make_pair(16.0, 892.0));    // oButLayerUp, left and bottom
    EXPECT_EQ(Position(100019), std::make_pair(792.0, 972.0));   // oButUndo, right and bottom
    EXPECT_EQ(Position(100020), std::make_pair(832.0, 972.0));   // oButRedo
    EXPECT_EQ(Position(100017), std::make_pair(96.0, 8.0));      // oButSave, left and top
    EXPECT_EQ(Position(100021), std::make_pair(152.0, 8.0));     // oButExport
    // A window of 0 x 0 is raised to 1024 x 768, so the widgets that moved must return exactly to
    // their room positions, such as oButUndo from (792, 972) to (536, 716).
    UpdateGui(0, 0);
    EXPECT_EQ(Position(100007), std::make_pair(976.0, 200.0));
    EXPECT_EQ(Position(100011), std::make_pair(976.0, 596.0));
    EXPECT_EQ(Position(100004), std::make_pair(344.0, 716.0));
    EXPECT_EQ(Position(100045), std::make_pair(16.0, 636.0));
    EXPECT_EQ(Position(100019), std::make_pair(536.0, 716.0));
    EXPECT_EQ(Position(100020), std::make_pair(576.0, 716.0));
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
