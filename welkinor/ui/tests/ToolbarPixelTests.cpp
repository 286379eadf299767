// The toolbar as it shows on the screen: the test game played as a process on a display of its
// own (welkinor_toolbar_pixel_game), its application surface read back. Each test waits for
// the drawing built-ins it needs and is skipped until they are registered.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/support/TempFolder.h"
#include "platform/dialogs/OSProcess.h"
#include "welkinor/ui/tests/ToolbarRoom.h"

namespace {
namespace KW_LOCAL {

struct Played {
    std::map<std::string, double> values;
    std::vector<std::string> missing;
    int exitCode = -1;
    std::string log;    // the game's -output file
    std::string shown;  // the dialogs' transcript
};

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ToolbarPixels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ToolbarRoom_Bytes().empty()) << ToolbarRoom_Error();
        std::ofstream(dir_.Path("game.win"), std::ios::binary)
            .write(reinterpret_cast<const char*>(ToolbarRoom_Bytes().data()),
                   static_cast<std::streamsize>(ToolbarRoom_Bytes().size()));
    }

    // Plays the scenario on a private display and reads what the game wrote. The dialogs the
    // scenario opens take the answers given, in order.
    Played Play(const char* scenario, const std::vector<std::string>& dialogAnswers = {}) {
        Played played;
        PrivateDisplay display("1600x1200x24");
        if (!display.Ok()) return played;
        const std::string results = dir_.Path("results.txt"), answers = dir_.Path("answers.txt");
        // A run-time error's report is answered with "abort", which ends the game.
        std::ofstream script(answers);
        for (const std::string& a : dialogAnswers) script << a << "\n";
        script << "abort\n";
        script.close();
        const std::pair<std::string, std::string> environment[] = {{"KW_TOOLBAR_SCENARIO", scenario},
                                                                    {"KW_TOOLBAR_RESULTS", results},
                                                                    {"KW_TOOLBAR_SKY", dir_.Path("skies/dusk.welk")},
                                                                    {"KW_DIALOG_SCRIPT", answers},
                                                                    {"KW_DIALOG_TRANSCRIPT", Transcript()},
                                                                    {"XDG_DATA_HOME", dir_.Path("data")},
                                                                    {"XDG_CONFIG_HOME", dir_.Path("config")}};
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        OSProcessResult result;
        const bool ran = OSProcess_Spawn(
            {TOOLBAR_PIXEL_GAME, "-game", dir_.Path("game.win"), "-output", dir_.Path("o.log")}, true, &result);
        for (const auto& entry : environment) unsetenv(entry.first.c_str());
        played.exitCode = ran && result.exited ? result.exitCode : -1;
        played.log = ReadFile(dir_.Path("o.log"));
        played.shown = ReadFile(dir_.Path("shown.txt"));
        std::ifstream in(results);
        std::string name;
        while (in >> name) {
            if (name == "missing") {
                std::string builtin;
                in >> builtin;
                played.missing.push_back(builtin);
                continue;
            }
            double value = 0;
            in >> value;
            played.values[name] = value;
        }
        return played;
    }

    std::string Transcript() const { return dir_.Path("shown.txt"); }

    kwtest::TempFolder dir_{"welkinor_toolbar_"};
};

constexpr double kWhite = 16777215;
constexpr double kHeldGrey = 191 + 191 * 256 + 191 * 65536;  // 12566463

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

TEST_F(ToolbarPixels, HoverAndHeldBackgroundsAndTheIconFrames) {
    const Played p = Play("looks");
    if (p.exitCode == -1) GTEST_SKIP() << "no Xvfb";
    if (!p.missing.empty()) GTEST_SKIP() << "waits for the graphics family (" << Joined(p.missing) << ")";
    EXPECT_EQ(p.exitCode, 0) << p.log;
    EXPECT_EQ(p.values.count("stuck_at"), 0u);
    const std::pair<const char*, double> seen[] = {
        {"flip_hovered", kWhite},         // frame 1 of sButBg1 at (x + 4, y + 16)
        {"paint_current", kHeldGrey},     // the current tool: turned and blended grey
        {"edges_frame", 0},               // every part shown at start
        {"layer_up_frame", 1},            // layer 0 can still go up
        {"flip_held", kHeldGrey},         // pressed on it
        {"flip_current", kHeldGrey},      // its tool, the pointer on the dome
        {"edges_clicked_frame", 1},       // hidden from the frame of the click
        {"layer_up_frame_at_5", 0},       // at the top layer
    };
    for (const auto& [name, value] : seen) {
        ASSERT_EQ(p.values.count(name), 1u) << name;
        EXPECT_EQ(p.values.at(name), value) << name;
    }
    // The plain frame is white at alpha 110 over the room's colour (192, 192, 192).
    ASSERT_EQ(p.values.count("paint_plain"), 1u);
    const auto plain = static_cast<int64_t>(p.values.at("paint_plain"));
    for (int shift : {0, 8, 16}) EXPECT_NEAR((plain >> shift) & 255, 219, 2) << "channel at bit " << shift;
}

TEST_F(ToolbarPixels, AGrownWindowShowsTheToolbarAlongItsEdges) {
    const Played p = Play("resize");
    if (p.exitCode == -1) GTEST_SKIP() << "no Xvfb";
    if (!p.missing.empty()) GTEST_SKIP() << "waits for the graphics family (" << Joined(p.missing) << ")";
    EXPECT_EQ(p.exitCode, 0) << p.log;
    EXPECT_EQ(p.values.count("stuck_at"), 0u);
    const std::pair<const char*, double> seen[] = {
        {"window_width", 1280}, {"window_height", 1024}, {"flip_hovered", kWhite},
        {"paint_current", kHeldGrey}, {"edges_frame", 0},
    };
    for (const auto& [name, value] : seen) {
        ASSERT_EQ(p.values.count(name), 1u) << name;
        EXPECT_EQ(p.values.at(name), value) << name;
    }
}

// Save, an edit, Load, Load last autosave and Undo clicked in the running game, the dialogs
// answered by the dialog script: the typed name gets the filter's extension and becomes the
// project's name and the window's caption; Load opens the saved sky as a new snapshot; with no
// autosave the question is all that happens; one undo brings back the edit the load replaced.
TEST_F(ToolbarPixels, ProjectButtonsSaveLoadAndUndoInTheRunningGame) {
    const std::string skies = dir_.Path("skies");
    ASSERT_EQ(std::system(("mkdir -p '" + skies + "'").c_str()), 0);
    const Played p = Play("project", {skies + "/dusk", skies + "/dusk.welk", "yes"});
    if (p.exitCode == -1) GTEST_SKIP() << "no Xvfb";
    if (!p.missing.empty()) GTEST_SKIP() << "waits for the graphics family (" << Joined(p.missing) << ")";
    EXPECT_EQ(p.exitCode, 0) << p.log;
    EXPECT_EQ(p.values.count("stuck_at"), 0u);
    const std::pair<const char*, double> seen[] = {
        {"undo_frame_start", 0},  {"redo_frame_start", 0},      {"saved", 1},
        {"caption_saved", 1},     {"modelname_saved", 1},       {"ask_if_save_saved", 0},
        {"undo_frame_edit", 1},   {"painted_loaded", kWhite},   {"undo_layers_loaded", 3},
        {"undo_layers_autosave", 3}, {"painted_undone", 255},   {"undo_frame_end", 1},
        {"redo_frame_end", 1},
    };
    for (const auto& [name, value] : seen) {
        ASSERT_EQ(p.values.count(name), 1u) << name;
        EXPECT_EQ(p.values.at(name), value) << name;
    }
    // Save names no folder and no caption; Load starts in the saved file's folder (which the
    // transcript does not show) under its own caption; the question goes under the caption.
    EXPECT_EQ(ReadFile(Transcript()),
              "save\t\tuntitled\tsky editor file(.welk)|*.welk\t" + skies + "/dusk.welk\n"
              "open\tLoad sky from file\tsky.welk\tsky editor file|*.welk\t" + skies + "/dusk.welk\n"
              "question\tdusk.welk\tAre you sure you want to load the last autosave?\t\tyes\n");
}

TEST_F(ToolbarPixels, TheMenusShowTheirRowsAndTheCommandButtonsActWithTheRealStep) {
    const Played p = Play("commands");
    if (p.exitCode == -1) GTEST_SKIP() << "no Xvfb";
    if (!p.missing.empty()) GTEST_SKIP() << "waits for the graphics family (" << Joined(p.missing) << ")";
    EXPECT_EQ(p.exitCode, 0) << p.log;
    EXPECT_EQ(p.values.count("stuck_at"), 0u);
    const std::pair<const char*, double> seen[] = {
        {"menus_after_press", 1},
        // The row under the pointer: the dark bar with white text; the others light with black.
        {"select_row0_bar", 0},
        {"select_row0_black_text", 1},
        {"select_row0_white_text", 0},
        {"select_row2_bar", 1},
        {"select_row2_white_text", 1},
        {"select_row2_black_text", 0},
        {"select_menu", 2},
        {"menus_after_release", 0},
        {"camera_row1_bar", 1},
        {"camera_row1_white_text", 1},
        {"cam_pitch", 90},
        {"cam_lz", -1},
    };
    for (const auto& [name, value] : seen) {
        ASSERT_EQ(p.values.count(name), 1u) << name;
        EXPECT_EQ(p.values.at(name), value) << name;
    }
    // The widest row, "Select more" and "Ctrl Numpad +" in font0: the two texts stand apart by
    // at least a space, and the columns between them show the bar alone.
    for (const char* name : {"select_row2_gap", "select_row2_gap_ink", "space_width"})
        ASSERT_EQ(p.values.count(name), 1u) << name;
    EXPECT_GE(p.values.at("select_row2_gap"), p.values.at("space_width"));
    EXPECT_GT(p.values.at("space_width"), 0);
    EXPECT_EQ(p.values.at("select_row2_gap_ink"), 0);
    // Held for thirty frames: one repair, one message.
    ASSERT_EQ(p.values.count("undos_after_solve"), 1u);
    EXPECT_EQ(p.values.at("undos_after_solve"), p.values.at("undos_before_solve") + 1);
    EXPECT_EQ(p.shown.rfind("message\t", 0), 0u) << p.shown;
    EXPECT_NE(p.shown.find("\tNo errors detected!\t"), std::string::npos) << p.shown;
    EXPECT_EQ(p.shown.find('\n'), p.shown.size() - 1) << p.shown;
}

// The palette's start colours, and the picker turned pure green by drags on its strip and field.
TEST_F(ToolbarPixels, ThePaletteAndThePickerShowTheirColours) {
    const Played p = Play("colours");
    if (p.exitCode == -1) GTEST_SKIP() << "no Xvfb";
    if (!p.missing.empty()) GTEST_SKIP() << "waits for the graphics family (" << Joined(p.missing) << ")";
    EXPECT_EQ(p.exitCode, 0) << p.log;
    EXPECT_EQ(p.values.count("stuck_at"), 0u);
    constexpr double kGreen = 65280;
    const std::pair<const char*, double> seen[] = {
        {"cell_0", 0},         {"cell_1", kWhite},       {"cell_3", 5724081},  // (177, 87, 87)
        {"cell_9", 5744049},   {"cell_39", 9590705},     {"swatch_centre", kGreen},
        {"cell_0_green", kGreen},
    };
    for (const auto& [name, value] : seen) {
        ASSERT_EQ(p.values.count(name), 1u) << name;
        EXPECT_EQ(p.values.at(name), value) << name;
    }
    // The field, filtered: near white; the hue at the ramp's grey ten rows down (255 × (1 − 10.5 /
    // 74)); near black.
    const struct {
        const char* name;
        int red, green, blue;
    } field[] = {{"field_top_left", 255, 255, 255}, {"field_right", 0, 219, 0}, {"field_foot", 0, 0, 0}};
    for (const auto& f : field) {
        ASSERT_EQ(p.values.count(f.name), 1u) << f.name;
        const auto pixel = static_cast<int64_t>(p.values.at(f.name));
        EXPECT_NEAR(pixel & 255, f.red, 12) << f.name;
        EXPECT_NEAR((pixel >> 8) & 255, f.green, 12) << f.name;
        EXPECT_NEAR((pixel >> 16) & 255, f.blue, 12) << f.name;
    }
}

}  // namespace KW_LOCAL
}  // namespace
