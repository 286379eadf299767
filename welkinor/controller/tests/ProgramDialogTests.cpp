// The welkinor program used by hand on a display of its own, with its real dialogs: a dialog
// opened from a toolbar button answers the mouse, and Load and Import Spyro sky start in the
// folder the editor remembers (nubiform.ini's directory), where the dialog finds the default
// name. The program's folder holds nothing of that name.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "ScreenWatch.h"
#include "core/tests/support/TempFolder.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/datafile/welkinor/WelkinorArt.h"
#include "welkinor/controller/tests/EditorRun.h"
#include "welkinor/controller/tests/ProgramProcess.h"

namespace {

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

// A project file of an empty sky: a black background, no vertices, edges, triangles or selected
// vertices, a palette of 40 black entries and no sketch lines.
std::string EmptySkyProject() {
    std::string text = "0 0 0 0 0 0 0 ";
    for (int k = 0; k < 40 * 3; ++k) text += "0 ";
    return text + "0 ";
}

class EditorByHand : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
        display_ = std::make_unique<PrivateDisplay>("1280x1024x24");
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
        pid_ = SpawnWelkinor(dir_.Path(), log, environment, dir_.Path(), arguments);
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(screen_->WaitForNewWindow(pid_, {}, &editor_)) << ReadWholeFile(log);
        // The keyboard's focus, as a window manager gives it to a new window.
        ASSERT_TRUE(display_->Xdotool({"windowfocus", "--sync", std::to_string(editor_.id)}));
    }

    // Ends the program started last.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    // Rests the pointer on the toolbar button until the editor shows the button's tooltip (the
    // toolbar then takes a press).
    void PointAtToolbarButton(ToolbarButton button) {
        const int x = button.x + 16, y = button.y + 16;
        ASSERT_TRUE(display_->Xdotool({"mousemove", std::to_string(editor_.x + x), std::to_string(editor_.y + y)}));
        // The tooltip's white box, outlined in black, has its top-left corner 4 pixels left of
        // the pointer and 23 below it.
        const int left = editor_.x + x - 4, top = editor_.y + y + 23;
        ASSERT_TRUE(WaitUntil([&] {
            for (int i = 0; i < 6; ++i)
                if (screen_->Pixel(left + i, top) != 0 || screen_->Pixel(left, top + i) != 0) return false;
            return screen_->Pixel(left + 1, top + 1) == 0xFFFFFF;
        }));
    }

    // Presses the left button on the toolbar button and waits for the dialog it opens. While
    // the button is still held, no window may hold the pointer; then it comes up.
    void PressToolbarButton(ToolbarButton button, ShownWindow* dialog) {
        ASSERT_NO_FATAL_FAILURE(PointAtToolbarButton(button));
        ASSERT_TRUE(display_->Xdotool({"mousedown", "1"}));
        ASSERT_TRUE(screen_->WaitForNewWindow(pid_, {editor_}, dialog));
        EXPECT_TRUE(screen_->PointerFree());
        ASSERT_TRUE(display_->Xdotool({"mouseup", "1"}));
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
    pid_t pid_ = -1;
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
    std::string sky = "0 0 0 4 100 0 0 0 0 255 0 0 0 100 0 0 255 0 0 0 0 0 100 255 0 0 0 0 0 0 -100 0 0 255 0 0 0 4 "
                      "0 1 2 -1 -1 -1 0 2 1 -1 -1 -1 0 1 3 -1 -1 -1 0 3 1 -1 -1 -1 0 ";
    for (int k = 0; k < 40 * 3; ++k) sky += "0 ";
    WriteWholeFile(dir_.Path("corners.welk"), sky + "0 ");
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
    // The keyboard's focus, as a window manager gives it to the new dialog; the name typed
    // replaces the proposed one, which the dialog holds selected, in the folder it opens in.
    ASSERT_TRUE(display_->Xdotool({"windowfocus", "--sync", std::to_string(save.id)}));
    ASSERT_TRUE(display_->Xdotool({"type", "--delay", "20", "by-hand.png"}));
    ASSERT_TRUE(display_->Xdotool({"key", "Return"}));
    ASSERT_TRUE(screen_->WaitUntilGone(save));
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
    ASSERT_TRUE(display_->Xdotool({"mousedown", "1"}));
    EXPECT_TRUE(WaitUntil([&] { return !ReadWholeFile(dir_.Path("transcript.txt")).empty(); }));
    ASSERT_TRUE(display_->Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(exported("scripted.png", &scripted));
    // The sky is no plain background: some pixel differs from the first.
    bool drawn = false;
    for (size_t i = 4; i < scripted.rgba.size() && !drawn; i += 4)
        drawn = !std::equal(&scripted.rgba[i], &scripted.rgba[i] + 4, scripted.rgba.data());
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(byHand.rgba == scripted.rgba);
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
    ASSERT_TRUE(screen_->WaitForNewWindow(pid_, {editor_, import}, &message));
    ASSERT_NO_FATAL_FAILURE(Answer(message, kMessageOk));
}

}  // namespace
