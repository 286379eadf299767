// The welkinor program used by hand on a display of its own, with its real dialogs: a dialog
// opened from a toolbar button answers the mouse, and Load and Import Spyro sky start in the
// folder the editor remembers (nubiform.ini's directory), where the dialog finds the default
// name. The program's folder holds nothing of that name. A sky painted with the brush is undone
// and redone from the keyboard and saved through the toolbar. Closing the window asks to save.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "ScreenWatch.h"
#include "core/tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/datafile/welkinor/WelkinorArt.h"
#include "welkinor/controller/tests/EditorRun.h"
#include "welkinor/controller/tests/NearLimitSky.h"
#include "welkinor/controller/tests/ProgramProcess.h"

namespace {
namespace KW_LOCAL {

// Toolbar buttons by their room places: the 32 x 32 square from there takes the pointer.
struct ToolbarButton {
    int x, y;
};
constexpr ToolbarButton kLoad{56, 8}, kSave{96, 8}, kExport{152, 8}, kImportSpyro{200, 8}, kLoadAutosave{280, 8};

// Where a dialog's answering button lies, counted from the dialog's bottom-right corner.
struct DialogButton {
    int fromRight, fromBottom;
};
constexpr DialogButton kFileDialogAccept{50, 25};  // Open or Save
constexpr DialogButton kMessageOk{25, 15};
constexpr DialogButton kQuestionNo{25, 15};

// A vertex of a project file, in group 0, with its colour as the screen shows it.
struct SkyVertex {
    int x, y, z;
    uint32_t rgb;
    int layer = 0;
};
using SkyEdge = std::array<int, 2>;
using SkyTriangle = std::array<int, 6>;  // three corners, then the neighbours across the sides

// A colour as a project file holds it: blue, green and red.
std::string ColourValues(uint32_t rgb) {
    return std::to_string(rgb & 0xFF) + " " + std::to_string((rgb >> 8) & 0xFF) + " " + std::to_string(rgb >> 16) + " ";
}

// A project file: a black background, the vertices, edges and triangles, no selected vertices,
// a palette of 40 black entries and no sketch lines.
std::string SkyProject(const std::vector<SkyVertex>& vertices, const std::vector<SkyEdge>& edges,
                       const std::vector<SkyTriangle>& triangles) {
    std::string text = "0 0 0 " + std::to_string(vertices.size()) + " ";
    for (const SkyVertex& v : vertices)
        text += std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + " " + ColourValues(v.rgb) +
                "0 " + std::to_string(v.layer) + " ";
    text += std::to_string(edges.size()) + " ";
    for (const SkyEdge& e : edges) text += std::to_string(e[0]) + " " + std::to_string(e[1]) + " ";
    text += std::to_string(triangles.size()) + " ";
    for (const SkyTriangle& t : triangles)
        for (int value : t) text += std::to_string(value) + " ";
    text += "0 ";
    for (int k = 0; k < 40; ++k) text += ColourValues(0);
    return text + "0 ";
}

std::string EmptySkyProject() { return SkyProject({}, {}, {}); }

// The values of a project file, in order.
std::vector<std::string> ProjectValues(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> values;
    for (std::string value; in >> value;) values.push_back(value);
    return values;
}

// Where the camera the editor starts with shows a point in front of it: from the dome's centre,
// looking along x with z up, the point's y lies to the right and its z upwards. The field of
// view over the view's height is 70 degrees narrowed by the starting zoom (50, half of the way
// from 100 towards -400 at which it would be a hundredth).
struct ScreenPoint {
    double x, y;
};
ScreenPoint StartCameraShows(const SkyVertex& v, int viewWidth, int viewHeight) {
    const double fov = 70 * (1 - 0.99 * (100 - 50) / 500.0);
    const double scale = static_cast<double>(v.x) / viewHeight * 2 * std::tan(fov / 360 * M_PI);
    return {viewWidth * 0.5 + v.y / scale, viewHeight * 0.5 - v.z / scale};
}

// The distance from the point to the segment from `a` to `b`.
double DistanceToSegment(ScreenPoint p, ScreenPoint a, ScreenPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The colour that painting `brush` over `rgb` with the opacity gives: each channel moved that
// fraction of the way, to the nearest whole number (ties to the even one).
uint32_t Painted(uint32_t rgb, uint32_t brush, float opacity) {
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double from = (rgb >> shift) & 0xFF, to = (brush >> shift) & 0xFF;
        mixed |= static_cast<uint32_t>(std::nearbyint(from * (1 - opacity) + to * opacity)) << shift;
    }
    return mixed;
}

class EditorByHand : public ::testing::Test {
protected:
    // The private display's screen: width x height x depth.
    virtual const char* Screen() const { return "1280x1024x24"; }

    void SetUp() override {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
        display_ = std::make_unique<PrivateDisplay>(Screen());
        ASSERT_TRUE(display_->Ok());
        screen_ = std::make_unique<ScreenWatch>();
        ASSERT_TRUE(screen_->Ok());
        std::filesystem::create_directories(dir_.Path("data/Welkinor"));
        std::filesystem::create_directories(dir_.Path("F"));
    }
    void TearDown() override { Stop(); }

    // Starts the program in the temporary folder, with its save area there and the real dialogs
    // (or the answers of a dialog script), and waits for its window; the window gets the
    // keyboard's focus.
    void Start(const std::vector<std::string>& environment = {}, const std::vector<std::string>& arguments = {}) {
        const std::string log = dir_.Path("o.log");
        program_ = SpawnWelkinor(dir_.Path(), log, environment, dir_.Path(), arguments);
        ASSERT_TRUE(program_.Started());
        ASSERT_TRUE(screen_->WaitForNewWindow(program_.Pid(), {}, &editor_)) << ReadWholeFile(log);
        // The keyboard's focus, as a window manager gives it to a new window.
        ASSERT_TRUE(display_->Xdotool({"windowfocus", "--sync", std::to_string(editor_.id)}));
    }

    // Ends the program started last.
    void Stop() { program_ = kwtest::ChildProcess(); }

    // A widget's x in the window: one anchored to the right edge keeps the distance from it that
    // its place had in the 1024-pixel-wide room.
    int FromRightEdge(int roomX) const { return editor_.width - 1024 + roomX; }

    // Moves the pointer to the point of the window and waits until it is there.
    bool MoveTo(double x, double y) {
        return display_->Xdotool({"mousemove", "--sync", std::to_string(editor_.x + static_cast<int>(x)),
                                  std::to_string(editor_.y + static_cast<int>(y))});
    }

    // Rests the pointer on the toolbar button until the editor shows the button's tooltip (the
    // toolbar then takes a press).
    void PointAtToolbarButton(ToolbarButton button) { PointAt(button.x + 16, button.y + 16); }

    // Rests the pointer on a widget at the point of the window until the editor shows the
    // widget's tooltip, below the pointer and not moved in from the window's edge. The pointer
    // comes to the point from the pixel beside it (or the one `fromDx`, `fromDy` away), as a
    // hand's does: it may rest there already (a new run of the program shown under it, or the
    // editor uncovered by a closed dialog), and a window learns where a resting pointer is only
    // from its next motion.
    void PointAt(int x, int y, int fromDx = 1, int fromDy = 0) {
        ASSERT_TRUE(MoveTo(x + fromDx, y + fromDy));
        ASSERT_TRUE(MoveTo(x, y));
        // The tooltip's white box, outlined in black, has its top-left corner 4 pixels left of
        // the pointer and 23 below it (a row higher on a screen that the window runs past).
        const int left = editor_.x + x - 4;
        const auto cornerAt = [&](int top) {
            for (int i = 0; i < 6; ++i)
                if (screen_->Pixel(left + i, top) != 0 || screen_->Pixel(left, top + i) != 0) return false;
            return screen_->Pixel(left + 1, top + 1) == 0xFFFFFF;
        };
        ASSERT_TRUE(WaitUntil([&] { return cornerAt(editor_.y + y + 23) || cornerAt(editor_.y + y + 22); }));
    }

    // Presses the left button on the toolbar button and waits for the dialog it opens. While
    // the button is still held, no window may hold the pointer; then it comes up.
    void PressToolbarButton(ToolbarButton button, ShownWindow* dialog) {
        ASSERT_NO_FATAL_FAILURE(PointAtToolbarButton(button));
        ASSERT_TRUE(display_->Xdotool({"mousedown", "1"}));
        ASSERT_TRUE(screen_->WaitForNewWindow(program_.Pid(), {editor_}, dialog));
        EXPECT_TRUE(screen_->PointerFree());
        ASSERT_TRUE(display_->Xdotool({"mouseup", "1"}));
    }

    // Presses the left button where the pointer is, drags it through the points of the window
    // and holds it until the condition comes true, as a person's press lasts beyond the
    // editor's step; then lets it go.
    template <typename Condition>
    void DragUntil(const std::vector<ScreenPoint>& path, Condition condition) {
        ASSERT_TRUE(display_->Xdotool({"mousedown", "1"}));
        bool moved = true;
        for (const ScreenPoint& p : path) moved = moved && MoveTo(p.x, p.y);
        const bool came = moved && WaitUntil(condition);
        ASSERT_TRUE(display_->Xdotool({"mouseup", "1"}));
        ASSERT_TRUE(moved);
        ASSERT_TRUE(came);
    }

    // Presses the left button on the widget under the pointer and holds it until the widget
    // shows its held look (the pixel 10 up and 10 left of the pointer changes), as a person's
    // press lasts beyond the editor's step however slow it is; then lets it go.
    void PressWidgetUnderPointer(ScreenPoint at) {
        const int x = editor_.x + static_cast<int>(at.x) - 10, y = editor_.y + static_cast<int>(at.y) - 10;
        const uint32_t look = screen_->Pixel(x, y);
        ASSERT_NO_FATAL_FAILURE(DragUntil({}, [&] { return screen_->Pixel(x, y) != look; }));
    }

    // Holds the keys (xdotool's names: "ctrl+z") down until the condition comes true, then lets
    // them go.
    template <typename Condition>
    void HoldKeysUntil(const std::string& keys, Condition condition) {
        ASSERT_TRUE(display_->Xdotool({"keydown", keys}));
        const bool came = WaitUntil(condition);
        ASSERT_TRUE(display_->Xdotool({"keyup", keys}));
        ASSERT_TRUE(came);
    }

    // Whether the brush's ring is drawn around the point of the window: its black outline, a
    // pixel outside the white one, crosses the column above the point about 15 pixels up.
    bool BrushRingAround(ScreenPoint p) {
        const int x = editor_.x + static_cast<int>(p.x), y = editor_.y + static_cast<int>(p.y);
        for (int up = 12; up <= 18; ++up)
            if (screen_->Pixel(x, y - up) == 0 && screen_->Pixel(x, y - up + 1) == 0xFFFFFF) return true;
        return false;
    }

    // Types the name into the file dialog, which has the keyboard's focus as a window manager
    // gives it to a new dialog, and takes it with Return: the name replaces the proposed one,
    // which the dialog holds selected, in the folder it opens in.
    void AnswerByTyping(const ShownWindow& dialog, const std::string& name) {
        ASSERT_TRUE(display_->Xdotool({"windowfocus", "--sync", std::to_string(dialog.id)}));
        ASSERT_TRUE(display_->Xdotool({"type", "--delay", "20", name}));
        ASSERT_TRUE(display_->Xdotool({"key", "Return"}));
        ASSERT_TRUE(screen_->WaitUntilGone(dialog));
    }

    // Saves the sky with the toolbar's Save under the name typed in, in the program's folder,
    // waits for the whole file (`values` values) and gives the editor the keyboard again.
    void SaveAs(const std::string& name, size_t values) {
        ShownWindow save;
        ASSERT_NO_FATAL_FAILURE(PressToolbarButton(kSave, &save));
        ASSERT_NO_FATAL_FAILURE(AnswerByTyping(save, name));
        ASSERT_TRUE(WaitUntil([&] { return ProjectValues(ReadWholeFile(dir_.Path(name))).size() == values; }));
        ASSERT_TRUE(display_->Xdotool({"windowfocus", "--sync", std::to_string(editor_.id)}));
    }

    // The window as it is shown now (its place and size may have changed since it was found);
    // an empty window when it is no longer shown.
    ShownWindow Now(const ShownWindow& window) {
        for (const ShownWindow& w : screen_->WindowsOf(program_.Pid()))
            if (w.id == window.id) return w;
        return {};
    }

    // Clicks the dialog's button and waits for the dialog to go.
    void Answer(const ShownWindow& dialog, DialogButton button) {
        ASSERT_TRUE(display_->Xdotool({"mousemove", std::to_string(dialog.x + dialog.width - button.fromRight),
                                       std::to_string(dialog.y + dialog.height - button.fromBottom), "click", "1"}));
        ASSERT_TRUE(screen_->WaitUntilGone(dialog));
    }

    std::unique_ptr<PrivateDisplay> display_;
    std::unique_ptr<ScreenWatch> screen_;
    kwtest::TempFolder dir_{"welkinor_by_hand_", kwtest::TempFolder::Keep::WhenAsked};
    kwtest::ChildProcess program_;
    ShownWindow editor_;
};

// Save's dialog: its Save button takes the click, and the project is written under the proposed
// name in the dialog's folder (the program's own). Load last autosave's question: No takes the
// click.
TEST_F(EditorByHand, ToolbarDialogsAnswerTheMouse) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ShownWindow save, question;
    ASSERT_NO_FATAL_FAILURE(PressToolbarButton(kSave, &save));
    ASSERT_NO_FATAL_FAILURE(Answer(save, kFileDialogAccept));
    EXPECT_TRUE(WaitUntil([&] { return !ReadWholeFile(dir_.Path("untitled.welk")).empty(); }));
    ASSERT_NO_FATAL_FAILURE(PressToolbarButton(kLoadAutosave, &question));
    ASSERT_NO_FATAL_FAILURE(Answer(question, kQuestionNo));
}

// The panorama export chosen in the real save dialog, the name typed in: the dialog runs in the
// middle of the button's draw event, and the picture rendered after it is the one a dialog
// script's answer gives (a second run of the program, exporting the same sky).
TEST_F(EditorByHand, APanoramaExportedThroughTheDialogIsTheScriptedOne) {
    // On a black background, four corners on the axes 100 from the centre (red, green, blue,
    // red) and four triangles between them, each drawn both ways round so that culling keeps one.
    WriteWholeFile(dir_.Path("corners.welk"),
                   SkyProject({{100, 0, 0, 0xFF0000}, {0, 100, 0, 0x00FF00}, {0, 0, 100, 0x0000FF}, {0, 0, -100, 0xFF0000}},
                              {}, {{0, 1, 2, -1, -1, -1}, {0, 2, 1, -1, -1, -1}, {0, 1, 3, -1, -1, -1}, {0, 3, 1, -1, -1, -1}}));
    const auto exported = [&](const std::string& name, kwpack::Image* image) {
        return WaitUntil([&] {
            std::string error;
            return kwpack::Image_ReadPng(dir_.Path(name), image, &error) && image->width == 4096 &&
                   image->height == 1024;
        });
    };
    ASSERT_NO_FATAL_FAILURE(Start({}, {dir_.Path("corners.welk")}));
    ShownWindow save;
    ASSERT_NO_FATAL_FAILURE(PressToolbarButton(kExport, &save));
    ASSERT_NO_FATAL_FAILURE(AnswerByTyping(save, "by-hand.png"));
    kwpack::Image byHand, scripted;
    ASSERT_TRUE(exported("by-hand.png", &byHand));
    Stop();

    // The press is held until the transcript shows the script's answer taken, as a person's
    // press lasts beyond the editor's step.
    WriteWholeFile(dir_.Path("answers.txt"), dir_.Path("scripted.png") + "\n");
    ASSERT_NO_FATAL_FAILURE(Start({"KW_DIALOG_SCRIPT=" + dir_.Path("answers.txt"),
                                   "KW_DIALOG_TRANSCRIPT=" + dir_.Path("transcript.txt")},
                                  {dir_.Path("corners.welk")}));
    ASSERT_NO_FATAL_FAILURE(PointAtToolbarButton(kExport));
    ASSERT_NO_FATAL_FAILURE(DragUntil({}, [&] { return !ReadWholeFile(dir_.Path("transcript.txt")).empty(); }));
    ASSERT_TRUE(exported("scripted.png", &scripted));
    // The sky is no plain background: some pixel differs from the first.
    bool drawn = false;
    for (size_t i = 4; i < scripted.rgba.size() && !drawn; i += 4)
        drawn = !std::equal(&scripted.rgba[i], &scripted.rgba[i] + 4, scripted.rgba.data());
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(byHand.rgba == scripted.rgba);
}

// A sky whose triangles overlap within their layers and across three: a fan of 24 triangles
// round the pole in layer 2, a band of 36 round the horizon in layer 1 (one of them across the
// seam of the picture) and five in layer 0 over both. Every triangle of the fan and the band is
// as wide as two of its neighbours, so that each column shows the later of two, and each
// triangle is there both ways round, so that the culling keeps one. Each triangle has corners of
// its own in one colour, but one of layer 0, whose corners differ, so that it shades.
std::string LayeredSkyProject() {
    std::vector<SkyVertex> vertices;
    std::vector<SkyTriangle> triangles;
    const auto vertex = [&](double longitude, double latitude, uint32_t rgb, int layer) {
        const double a = longitude * M_PI / 180, b = latitude * M_PI / 180;
        vertices.push_back({static_cast<int>(std::lround(100 * std::cos(b) * std::cos(a))),
                            static_cast<int>(std::lround(100 * std::cos(b) * std::sin(a))),
                            static_cast<int>(std::lround(100 * std::sin(b))), rgb, layer});
        return static_cast<int>(vertices.size() - 1);
    };
    // A triangle of three corners (longitude, latitude) in one colour, both ways round.
    using Corner = std::array<double, 2>;
    const auto triangle = [&](Corner a, Corner b, Corner c, uint32_t rgb, int layer) {
        const int p = vertex(a[0], a[1], rgb, layer), q = vertex(b[0], b[1], rgb, layer), r = vertex(c[0], c[1], rgb, layer);
        triangles.push_back({p, q, r, -1, -1, -1});
        triangles.push_back({q, p, r, -1, -1, -1});
    };
    const uint32_t palette[] = {0xE03020, 0x20C040, 0x3050F0, 0xF0C020, 0x20C0C0, 0xC040C0, 0x808080};
    for (int i = 0; i < 24; ++i) triangle({0, 89}, {i * 15.0, 55}, {i * 15.0 + 30, 55}, palette[i % 7], 2);
    for (int i = 0; i < 36; ++i) {
        triangle({i * 10.0 + 3, -20}, {i * 10.0 + 23, -20}, {i * 10.0 + 13, 25}, palette[(i + 3) % 7] ^ 0x101010u, 1);
    }
    triangle({20, 30}, {60, 30}, {40, -30}, 0xFFFFFF, 0);
    triangle({100, 10}, {150, 20}, {120, 50}, 0x400000, 0);
    triangle({170, -30}, {220, -30}, {200, 40}, 0x004000, 0);
    triangle({260, 0}, {300, 10}, {280, -50}, 0x000040, 0);
    const int shaded[3] = {vertex(300, 50, 0xFF0000, 0), vertex(350, 50, 0x00FF00, 0), vertex(325, -10, 0x0000FF, 0)};
    triangles.push_back({shaded[0], shaded[1], shaded[2], -1, -1, -1});
    triangles.push_back({shaded[1], shaded[0], shaded[2], -1, -1, -1});
    return SkyProject(vertices, {}, triangles);
}

// The panorama of the layered sky, exported through the export button and a dialog script, is
// byte for byte the file that the export wrote when every column sent the whole model to the
// renderer (layered-panorama.png beside this test, written by that export from the same
// project): leaving out the triangles a column cannot show changes no pixel, nor the order in
// which later triangles of a layer cover earlier ones and lower layers cover higher ones.
TEST_F(EditorByHand, APanoramaOfOverlappingLayersIsTheOneTheWholeModelDraws) {
    WriteWholeFile(dir_.Path("layers.welk"), LayeredSkyProject());
    WriteWholeFile(dir_.Path("answers.txt"), dir_.Path("layers.png") + "\n");
    const std::string transcript = dir_.Path("transcript.txt");
    ASSERT_NO_FATAL_FAILURE(Start({"KW_DIALOG_SCRIPT=" + dir_.Path("answers.txt"), "KW_DIALOG_TRANSCRIPT=" + transcript},
                                  {dir_.Path("layers.welk")}));
    ASSERT_TRUE(WaitUntil([&] { return screen_->Title(editor_) == "layers.welk"; })) << screen_->Title(editor_);
    ASSERT_NO_FATAL_FAILURE(PointAtToolbarButton(kExport));
    ASSERT_NO_FATAL_FAILURE(DragUntil({}, [&] { return !ReadWholeFile(transcript).empty(); }));
    // The picture is written under a temporary name and then renamed: once there, it is whole.
    ASSERT_TRUE(WaitUntil([&] { return !ReadWholeFile(dir_.Path("layers.png")).empty(); })) << ReadWholeFile(transcript);
    const std::string reference = ReadWholeFile(WELKINOR_TEST_DATA "/layered-panorama.png");
    ASSERT_FALSE(reference.empty());
    EXPECT_TRUE(ReadWholeFile(dir_.Path("layers.png")) == reference);
}

// A sky of three triangles facing the centre, a triangle with a repeated corner among them and
// an edge of no triangle, solved with the toolbar's Solve and saved with its Save, the dialogs
// answered by a script. The repeated-corner triangle is the one error: its row goes and the
// rows above it move down. No link then points past the last triangle, so the links and edges
// are not rebuilt: the edge of no triangle is saved with the others, and the link of the first
// triangle to the one that moved down follows it to its new row.
TEST_F(EditorByHand, SolvingErrorsKeepsAnEdgeOfNoTriangleInTheSavedSky) {
    const std::vector<SkyVertex> sky = {{100, 0, 0, 0xC04020},  {0, 100, 0, 0x20C040},  {0, 0, 100, 0x4020C0},
                                        {0, -100, 0, 0x808080}, {-100, 0, 0, 0x404040}, {0, 0, -100, 0xF0F0F0}};
    const std::vector<SkyEdge> edges = {{1, 0}, {0, 2}, {2, 1}, {0, 3}, {3, 2}, {4, 3}, {3, 5}, {5, 4}, {1, 5}};
    const SkyTriangle first = {1, 0, 2, -1, 2, -1}, degenerate = {2, 2, 4, -1, -1, -1}, second = {0, 3, 2, -1, -1, 0},
                      lone = {4, 3, 5, -1, -1, -1};
    WriteWholeFile(dir_.Path("faulty.welk"), SkyProject(sky, edges, {first, degenerate, second, lone}));
    WriteWholeFile(dir_.Path("answers.txt"), "ok\n" + dir_.Path("solved.welk") + "\n");
    const std::string transcript = dir_.Path("transcript.txt");
    ASSERT_NO_FATAL_FAILURE(Start({"KW_DIALOG_SCRIPT=" + dir_.Path("answers.txt"), "KW_DIALOG_TRANSCRIPT=" + transcript},
                                  {dir_.Path("faulty.welk")}));
    ASSERT_TRUE(WaitUntil([&] { return screen_->Title(editor_) == "faulty.welk"; })) << screen_->Title(editor_);
    const auto shown = [&](const std::string& text) { return ReadWholeFile(transcript).find(text) != std::string::npos; };

    // The Solve button (the 32 x 32 square from its place in the room, 336, 24).
    ASSERT_NO_FATAL_FAILURE(PointAt(336 + 16, 24 + 16));
    ASSERT_NO_FATAL_FAILURE(DragUntil({}, [&] { return shown("message\tfaulty.welk\tSolved 1 error!\t"); }))
        << ReadWholeFile(transcript);
    const SkyTriangle firstAfter = {1, 0, 2, -1, 1, -1}, secondAfter = {0, 3, 2, -1, -1, 0};
    const std::string expected = SkyProject(sky, edges, {firstAfter, secondAfter, lone});
    ASSERT_NO_FATAL_FAILURE(PointAtToolbarButton(kSave));
    ASSERT_NO_FATAL_FAILURE(DragUntil({}, [&] { return shown("solved.welk"); })) << ReadWholeFile(transcript);
    ASSERT_TRUE(WaitUntil([&] {
        return ProjectValues(ReadWholeFile(dir_.Path("solved.welk"))).size() == ProjectValues(expected).size();
    })) << ReadWholeFile(transcript);
    EXPECT_EQ(ProjectValues(ReadWholeFile(dir_.Path("solved.welk"))), ProjectValues(expected));
}

// After a restart with the folder F remembered, Load's dialog offers F's sky.welk (its Open loads
// it and the caption names it) and Import Spyro sky's offers F's sky.sky (not a sky: refused
// with a message).
TEST_F(EditorByHand, LoadAndImportStartInTheRememberedFolder) {
    WriteWholeFile(dir_.Path("data/Welkinor/nubiform.ini"), "[General]\r\ndirectory=\"" + dir_.Path() + "/F/\"\r\n");
    WriteWholeFile(dir_.Path("F/sky.welk"), EmptySkyProject());
    WriteWholeFile(dir_.Path("F/sky.sky"), "not a sky");
    ASSERT_NO_FATAL_FAILURE(Start());
    ShownWindow load, import, message;
    ASSERT_NO_FATAL_FAILURE(PressToolbarButton(kLoad, &load));
    ASSERT_NO_FATAL_FAILURE(Answer(load, kFileDialogAccept));
    EXPECT_TRUE(WaitUntil([&] { return screen_->Title(editor_) == "sky.welk"; })) << screen_->Title(editor_);
    ASSERT_NO_FATAL_FAILURE(PressToolbarButton(kImportSpyro, &import));
    ASSERT_NO_FATAL_FAILURE(Answer(import, kFileDialogAccept));
    ASSERT_TRUE(screen_->WaitForNewWindow(program_.Pid(), {editor_, import}, &message));
    ASSERT_NO_FATAL_FAILURE(Answer(message, kMessageOk));
}

// A sky painted by hand: red chosen in the colour picker, the left button's opacity set to a
// half with its slider, then a stroke of the paint brush dragged along the upper of two rows of
// vertices. The brush mixes red into the vertices that its ring (radius 15) passes over, each
// once; Ctrl+Z takes the stroke back, Ctrl+Y brings it again, and a second Ctrl+Z takes it back
// once more. The sky saved through the toolbar after the redo holds the painted colours, the
// one saved after the last undo the first ones; both keep the mesh as it was, and the palette's
// first cell, the left button's, holds red.
TEST_F(EditorByHand, AStrokeUndoneAndRedoneFromTheKeyboardIsSavedAsShown) {
    // Two rows of three vertices, 20 apart across and 30 between the rows (about 110 and 165
    // pixels on a view 768 high), each of its own colour, and four triangles between them.
    const std::vector<SkyVertex> sky = {{100, -20, 15, 0x1FC878},  {100, 0, 15, 0x478CDC},  {100, 20, 15, 0x6F3CB4},
                                        {100, -20, -15, 0x97F028}, {100, 0, -15, 0xBF14A0}, {100, 20, -15, 0x0B64F0}};
    const std::vector<SkyEdge> edges = {{0, 1}, {1, 3}, {3, 0}, {1, 4}, {4, 3}, {1, 2}, {2, 4}, {2, 5}, {5, 4}};
    const std::vector<SkyTriangle> triangles = {
        {0, 1, 3, -1, 1, -1}, {1, 4, 3, 2, -1, 0}, {1, 2, 4, -1, 3, 1}, {2, 5, 4, -1, -1, 2}};
    constexpr uint32_t kRed = 0xFF0000;
    constexpr float kOpacity = 31 / 62.0f;  // the slider pressed 31 pixels into its 62
    WriteWholeFile(dir_.Path("sky.welk"), SkyProject(sky, edges, triangles));
    ASSERT_NO_FATAL_FAILURE(Start({}, {dir_.Path("sky.welk")}));

    // Each vertex's marker shows its colour at its place on the screen.
    std::vector<ScreenPoint> shown;
    std::vector<uint32_t> original;
    for (const SkyVertex& v : sky) {
        shown.push_back(StartCameraShows(v, editor_.width, editor_.height));
        original.push_back(v.rgb);
    }
    const auto shows = [&](const std::vector<uint32_t>& colours) {
        for (size_t i = 0; i < shown.size(); ++i)
            if (screen_->Pixel(editor_.x + static_cast<int>(shown[i].x), editor_.y + static_cast<int>(shown[i].y)) !=
                colours[i])
                return false;
        return true;
    };
    ASSERT_TRUE(WaitUntil([&] { return shows(original); }));

    // Red: the picker's hue is 0 from the start, and a press on the top-right corner of the
    // saturation-value field gives both their highest value; the swatch shows it.
    const int field = FromRightEdge(632), swatch = FromRightEdge(712) + 32, slider = FromRightEdge(792);
    ASSERT_NO_FATAL_FAILURE(PointAt(field + 75, 48));
    ASSERT_NO_FATAL_FAILURE(DragUntil({}, [&] { return screen_->Pixel(editor_.x + swatch, editor_.y + 88) == kRed; }));
    // The opacity: the slider's sample, red at full opacity until then, lets its checkerboard
    // through.
    ASSERT_NO_FATAL_FAILURE(PointAt(slider + 31, 24));
    ASSERT_NO_FATAL_FAILURE(DragUntil({}, [&] { return screen_->Pixel(editor_.x + slider + 82, editor_.y + 24) != kRed; }));
    // The slider's step after the release reads the pointer once more, and a step that takes the
    // release together with the pointer's next moves sets the opacity from where the pointer went.
    // So the pointer goes two pixels lower by way of the one below that, never leaving the same x
    // (coming from the pixel beside it, it could be read there), and rests until the tooltip has
    // followed it: a step has then taken the release. (One pixel lower, the tooltip still shown
    // from before the press would pass for one that followed, as it may sit a row higher.)
    ASSERT_NO_FATAL_FAILURE(PointAt(slider + 31, 26, 0, 1));
    // The paint brush, the tool from the start, chosen again with its button.
    ASSERT_TRUE(MoveTo(FromRightEdge(976) + 16, 200 + 16));
    ASSERT_TRUE(display_->Xdotool({"click", "1"}));

    // The stroke: along the upper row from 40 pixels left of its first vertex to 45 right of its
    // second, the third lying beyond its end and the lower row far below it. Over the dome the
    // editor draws the brush's ring around the pointer, and from then on a press paints.
    const ScreenPoint from{shown[0].x - 40, shown[0].y}, to{shown[1].x + 45, shown[1].y};
    std::vector<uint32_t> painted;
    for (size_t i = 0; i < sky.size(); ++i)
        painted.push_back(DistanceToSegment(shown[i], from, to) < 15 ? Painted(original[i], kRed, kOpacity) : original[i]);
    ASSERT_TRUE(MoveTo(from.x, from.y));
    ASSERT_TRUE(WaitUntil([&] { return BrushRingAround(from); }));
    std::vector<ScreenPoint> path;
    for (int k = 1; k <= 6; ++k) path.push_back({from.x + (to.x - from.x) * k / 6, from.y});
    ASSERT_NO_FATAL_FAILURE(DragUntil(path, [&] { return shows(painted); }));

    ASSERT_NO_FATAL_FAILURE(HoldKeysUntil("ctrl+z", [&] { return shows(original); }));
    ASSERT_NO_FATAL_FAILURE(HoldKeysUntil("ctrl+y", [&] { return shows(painted); }));
    const size_t values = ProjectValues(SkyProject(sky, edges, triangles)).size();
    ASSERT_NO_FATAL_FAILURE(SaveAs("painted.welk", values));
    ASSERT_NO_FATAL_FAILURE(HoldKeysUntil("ctrl+z", [&] { return shows(original); }));
    ASSERT_NO_FATAL_FAILURE(SaveAs("undone.welk", values));

    // The palette's other 39 cells are not looked at here.
    for (const auto& [name, colours] : {std::pair{"painted.welk", painted}, std::pair{"undone.welk", original}}) {
        std::vector<SkyVertex> coloured = sky;
        for (size_t i = 0; i < sky.size(); ++i) coloured[i].rgb = colours[i];
        std::vector<std::string> expected = ProjectValues(SkyProject(coloured, edges, triangles));
        const std::vector<std::string> saved = ProjectValues(ReadWholeFile(dir_.Path(name)));
        ASSERT_EQ(saved.size(), expected.size()) << name;
        const size_t palette = expected.size() - 1 - 40 * 3;
        const std::vector<std::string> red = ProjectValues(ColourValues(kRed));
        std::copy(red.begin(), red.end(), expected.begin() + palette);
        std::copy(saved.begin() + palette + 3, saved.end() - 1, expected.begin() + palette + 3);
        EXPECT_EQ(saved, expected) << name;
    }
}

// Closing the editor with the window's close button asks whether to save, the start-up's
// snapshot having made the sky worth saving. Return takes the question's default answer, Yes; the
// real save dialog proposes the project's name with its name part selected (GTK keeps the
// extension), and the new name typed over it is taken. The file holds the sky as it was opened,
// nubiform.ini the folder it went to, and the program ends by itself.
TEST_F(EditorByHand, ClosingTheWindowAsksToSaveAndSavesWhereTheUserSays) {
    const std::vector<SkyVertex> sky = {{100, 0, 0, 0xC04020}, {0, 100, 0, 0x20C040}, {0, 0, 100, 0x4020C0}};
    const std::vector<SkyEdge> edges = {{0, 1}, {1, 2}, {2, 0}};
    const std::vector<SkyTriangle> triangles = {{0, 1, 2, -1, -1, -1}};
    WriteWholeFile(dir_.Path("sky.welk"), SkyProject(sky, edges, triangles));
    ASSERT_NO_FATAL_FAILURE(Start({}, {dir_.Path("sky.welk")}));
    ASSERT_TRUE(screen_->RequestClose(editor_));
    ShownWindow question, save;
    ASSERT_TRUE(screen_->WaitForNewWindow(program_.Pid(), {editor_}, &question));
    ASSERT_TRUE(display_->Xdotool({"windowfocus", "--sync", std::to_string(question.id)}));
    ASSERT_TRUE(display_->Xdotool({"key", "Return"}));
    ASSERT_TRUE(screen_->WaitUntilGone(question));
    ASSERT_TRUE(screen_->WaitForNewWindow(program_.Pid(), {editor_, question}, &save));
    ASSERT_NO_FATAL_FAILURE(AnswerByTyping(save, "kept"));
    const kwtest::ChildProcess::Ended ended = program_.Wait(std::chrono::minutes(2));
    ASSERT_TRUE(ended.byItself);
    EXPECT_EQ(ended.exitCode, 0) << ReadWholeFile(dir_.Path("o.log"));
    EXPECT_EQ(ProjectValues(ReadWholeFile(dir_.Path("kept.welk"))), ProjectValues(SkyProject(sky, edges, triangles)));
    EXPECT_NE(ReadWholeFile(dir_.Path("data/Welkinor/nubiform.ini")).find("directory=\"" + dir_.Path()),
              std::string::npos)
        << ReadWholeFile(dir_.Path("data/Welkinor/nubiform.ini"));
}

// A sky two edges short of the limit of the edge and triangle tables, opened from the command
// line, the dialogs answered by a script and written to its transcript. A click of the create
// tool inside a triangle would add three edges: the editor shows one ordinary message naming the
// limit instead of the run-time error box, and goes on. All of it selected (Shift+A), copied
// with the toolbar's Copy and pasted with Ctrl+V: the paste is refused with its message too.
// Closing the window then asks to save as usual (answered No), and the program ends by itself.
TEST_F(EditorByHand, EditsPastTheTableLimitAreRefusedWithAMessage) {
    const NearLimitSky sky = NearLimitSky_WithRoomFor(2);
    ASSERT_EQ(sky.edges, 67107);
    WriteWholeFile(dir_.Path("near.welk"), sky.project);
    WriteWholeFile(dir_.Path("answers.txt"), "ok\nok\nno\n");
    const std::string transcript = dir_.Path("transcript.txt");
    ASSERT_NO_FATAL_FAILURE(Start({"KW_DIALOG_SCRIPT=" + dir_.Path("answers.txt"), "KW_DIALOG_TRANSCRIPT=" + transcript},
                                  {dir_.Path("near.welk")}));
    ASSERT_TRUE(WaitUntil([&] { return screen_->Title(editor_) == "near.welk"; })) << screen_->Title(editor_);
    const auto shown = [&](const std::string& text) {
        const std::string all = ReadWholeFile(transcript);
        int n = 0;
        for (size_t at = all.find("message\tnear.welk\t" + text + "\t"); at != std::string::npos;
             at = all.find("message\tnear.welk\t" + text + "\t", at + 1))
            ++n;
        return n;
    };

    // The create tool (its button at the window's right edge, where the tooltip moves in: the
    // toolbar is seen to take the pointer at the Save button first), then a click on the dome
    // beside the vertex straight ahead.
    // The editor's frames are slow on a sky this large: every press is held until the editor
    // shows that it took it.
    ASSERT_NO_FATAL_FAILURE(PointAtToolbarButton(kSave));
    const ScreenPoint createTool{FromRightEdge(976) + 16.0, 240 + 16};
    ASSERT_TRUE(MoveTo(createTool.x, createTool.y));
    ASSERT_NO_FATAL_FAILURE(PressWidgetUnderPointer(createTool));
    const ScreenPoint ahead = StartCameraShows({100, 0, 0, 0}, editor_.width, editor_.height);
    const ScreenPoint click{ahead.x + 9, ahead.y - 5};
    ASSERT_TRUE(MoveTo(click.x, click.y));
    ASSERT_TRUE(WaitUntil([&] { return BrushRingAround(click); }));
    const std::string created = "No vertex was added: the sky would hold 67110 edges (the editor holds at most 67109)";
    ASSERT_NO_FATAL_FAILURE(DragUntil({}, [&] { return shown(created) == 1; })) << ReadWholeFile(transcript);

    // Everything selected: the selection's marker shows around the vertex straight ahead.
    const auto around = [&] {
        std::vector<uint32_t> pixels;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                pixels.push_back(screen_->Pixel(editor_.x + static_cast<int>(ahead.x) + dx,
                                                editor_.y + static_cast<int>(ahead.y) + dy));
        return pixels;
    };
    const std::vector<uint32_t> unselected = around();
    ASSERT_NO_FATAL_FAILURE(HoldKeysUntil("shift+a", [&] { return around() != unselected; }));
    ASSERT_NO_FATAL_FAILURE(PointAt(400, 24));
    ASSERT_NO_FATAL_FAILURE(PressWidgetUnderPointer({400, 24}));
    ASSERT_TRUE(MoveTo(click.x, click.y));
    const std::string pasted = "Nothing was pasted: the sky would hold 134214 edges and 89452 triangles (the editor "
                               "holds at most 67109)";
    ASSERT_NO_FATAL_FAILURE(HoldKeysUntil("ctrl+v", [&] { return shown(pasted) >= 1; }));

    ASSERT_TRUE(screen_->RequestClose(editor_));
    const kwtest::ChildProcess::Ended ended = program_.Wait(std::chrono::minutes(2));
    ASSERT_TRUE(ended.byItself);
    EXPECT_EQ(ended.exitCode, 0) << ReadWholeFile(dir_.Path("o.log"));
    const std::string all = ReadWholeFile(transcript);
    EXPECT_EQ(shown(created), 1) << all;
    EXPECT_EQ(all.find("error"), std::string::npos) << all;
    EXPECT_NE(all.find("question\tnear.welk\t"), std::string::npos) << all;
}

// On a screen of 1024 x 768 without a window manager, the file dialog that would come up larger
// than the screen is made to fit it, its buttons on the screen: Save takes the click, and the
// project is written under the proposed name.
class EditorByHandOnASmallScreen : public EditorByHand {
protected:
    const char* Screen() const override { return "1024x768x24"; }
};

TEST_F(EditorByHandOnASmallScreen, TheFileDialogFitsTheScreen) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ShownWindow save;
    ASSERT_NO_FATAL_FAILURE(PressToolbarButton(kSave, &save));
    const auto fits = [](const ShownWindow& w) {
        return w.id != 0 && w.x >= 0 && w.y >= 0 && w.x + w.width <= 1024 && w.y + w.height <= 768;
    };
    ASSERT_TRUE(WaitUntil([&] { return fits(Now(save)); }))
        << Now(save).x << "," << Now(save).y << " " << Now(save).width << "x" << Now(save).height;
    ASSERT_NO_FATAL_FAILURE(Answer(Now(save), kFileDialogAccept));
    EXPECT_TRUE(WaitUntil([&] { return !ReadWholeFile(dir_.Path("untitled.welk")).empty(); }));
}

}  // namespace KW_LOCAL
}  // namespace
