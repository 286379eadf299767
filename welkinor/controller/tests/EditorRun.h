// The editor started in the test process the way the program starts it: its data file and link
// record, the runner's start-up with a window and the graphics device, the scripted dialog
// answerer, and a save area in a temporary XDG_DATA_HOME. A test then drives frames with input
// of its choosing and reads the controller's variables between them, and ends the run as the
// window's close does (the game-end events).
//
// The code table is the program's. Every script entry call is recorded, and a test may stand in
// for any script entry to drive a path of the controller's events.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CompiledCode.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"

class EditorRun : public ::testing::Test {
public:
    // A script entry's stand-in: the instance, the arguments and the result to set.
    using StandIn = std::function<void(CInstance* self, int argc, DynValue** args, DynValue* result)>;

protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the editor with these command-line parameters after the program's path, the dialog
    // answers (one a line; see the scripted answerer) and the files to put into the save area
    // before the start; answers whether room0 started. The create event has run then, the first
    // begin step not yet.
    bool Start(const std::vector<std::string>& parameters = {}, const std::string& answers = "");
    // Runs `count` frames as the main loop does; the input set before applies to the first.
    void Frame(int count = 1);
    // Presses the keys together in one frame and releases them together in the next.
    void Tap(std::initializer_list<int32_t> keys);
    // Ends the run as the window's close does: the game-end events run, and the room's
    // instances are gone afterwards (probe the controller with AfterControllerEvent).
    void Close();
    // Closes the run and shuts the runner down, so that Start can begin a fresh one in the same
    // test (the temporary folder stays).
    void Stop();

    // Input for the next frame: keys by their virtual-key codes, mouse buttons 1 left, 2 right,
    // 3 middle; the pointer in window pixels. The pointer stays where the test put it (at first
    // where the start-up left it): real pointer moves that reach the window are overridden.
    static void KeyDown(int32_t key);
    static void KeyUp(int32_t key);
    static void ButtonDown(int32_t button);
    static void ButtonUp(int32_t button);
    static void MoveTo(int32_t x, int32_t y);
    static void WheelDown();
    static void WheelUp();

    // The controller and its variables.
    static CInstance* Controller();
    static double Var(const CompiledNameRef& variable);
    static double Var(const CompiledNameRef& variable, double index);
    static std::string Text(const CompiledNameRef& variable);
    static void SetVar(const CompiledNameRef& variable, double x);
    static void SetText(const CompiledNameRef& variable, const char* text);

    // The names of the script entries called since the last TakeCalls (the entry's script name
    // without "ksc_Script_").
    static std::vector<std::string> TakeCalls();
    // Stands in for the script of a code entry until the end of the test.
    static void StandInFor(int32_t entry, StandIn standIn);
    // Runs after every run of a controller event, with the event's code index.
    static void AfterControllerEvent(std::function<void(int32_t entry)> probe);

    // The temporary folder, the save area's folder and a path under the temporary folder.
    const std::string& Dir() const { return m_Dir->Path(); }
    std::string SaveArea() const;
    // Where the autosave lands: the program's folder followed by "autosave.welk", moved into the
    // save area by its path from the current folder when the program's folder lies under that
    // (a test program started from a folder above its own), else by its path from the program's
    // folder.
    std::string AutosavePath() const;
    std::string Path(const std::string& name) const { return m_Dir->Path(name); }
    // The dialogs shown (the answerer's transcript), and the runner's log and output.
    std::string Transcript() const;
    std::string Log() const;

    // Set when a fatal error ended the run (Process_Exit was asked for).
    bool m_Exited = false;

private:
    std::unique_ptr<TestExitGuard> m_Guard;
    // Made by each SetUp and removed by its TearDown: a test that starts over gets a fresh one.
    std::optional<kwtest::TempFolder> m_Dir;
    bool m_Running = false;
    std::vector<std::pair<std::string, std::string>> m_SavedEnvironment;
};

// Reads a whole file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& name);
void WriteWholeFile(const std::string& name, const std::string& text);
