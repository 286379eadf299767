// The game the export tests run in, set up inside a test fixture of the caller's choice (the
// file tests' throw-away world, or the graphics tests' started device). The runner's built-ins
// the exports and buttons call are registered (maths and texts, colours, file names, the
// dialogs and messages, the 3-D family); the instance's x and y and the pointer's mouse_x and
// mouse_y are stand-ins where the runner's are not registered; the recording dialogs answer the
// save dialogs from a queue and record every dialog; the built-in variables background_color and
// current_year … current_second read values the test sets. The scripts' references are bound
// by name as the loader binds them, and the controller and the export buttons have one
// instance each (the export button where the room places it, at 152, 8).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/CompiledCode.h"
#include "platform/tests/dialogs/RecordingDialogs.h"
#include "welkinor/mesh/tests/TestGameLink.h"

// The pointer the built-in variables mouse_x and mouse_y read.
struct TestPointer {
    double x = 0, y = 0;
};

// The date the built-in variables current_year … current_second read.
struct TestDate {
    double year = 2021, month = 3, day = 3, hour = 9, minute = 5, second = 7;
};

class ExportWorld {
public:
    // Sets the world up; false (with the reason) when the link could not be bound.
    bool Start(std::string* fault);
    void Stop();

    static DialogLog& Dialogs();
    static TestDate& Date();
    static TestPointer& Pointer();
    static double& Background();

    CInstance* controller() const { return m_Controller; }
    CInstance* exportButton() const { return m_Button; }
    CInstance* spyroButton() const { return m_SpyroButton; }

private:
    TestGameBinding m_Binding;
    CInstance* m_Controller = nullptr;
    CInstance* m_Button = nullptr;
    CInstance* m_SpyroButton = nullptr;
};
