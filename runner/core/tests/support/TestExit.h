// Test helpers: observe Process_Exit without ending the test program, and capture what the
// consoles print.
#pragma once
#include <string>
#include "core/Console.h"

struct TestExitException {
    int code;
};

// While alive, Process_Exit throws TestExitException instead of ending the process, and the
// main and output consoles collect their text in memory.
class TestExitGuard {
public:
    TestExitGuard();
    ~TestExitGuard();
    std::string MainText() const;
    std::string OutputText() const;
    void ClearText();
private:
    void (*m_PreviousInterceptor)(int);
    tagIConsole* m_PreviousMain;
    tagIConsole* m_PreviousOutput;
    TErrStreamConsole* m_Main;
    TErrStreamConsole* m_Output;
};

// Runs f; answers the exit code Process_Exit was asked for, or -12345 when nothing exited.
template <typename F>
int CatchExit(F&& f) {
    try {
        f();
    } catch (const TestExitException& e) {
        return e.code;
    }
    return -12345;
}

// The first python3 (on the PATH, then /usr/bin/python3) that can import the given modules
// ("PIL, numpy"); empty when none can. Tests use Python as an independent check.
const std::string& TestSupport_Python(const std::string& modules);
