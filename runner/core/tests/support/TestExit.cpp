/*
 * Swaps the process-wide exit interceptor and the two console pointers for test versions while a
 * guard lives, and finds a Python interpreter that has the modules a test needs. An exit request
 * becomes an exception that unwinds to CatchExit, and the printed text stays readable until the
 * guard goes.
 */
#include "core/tests/support/TestExit.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>
#include "core/ProcessExit.h"

namespace {
namespace KW_LOCAL {
void ThrowingInterceptor(int code) { throw TestExitException{code}; }
}  // namespace KW_LOCAL
}

// The previous consoles are saved here, before the body replaces the globals. Nested guards must
// end in reverse order, or an outer console would be restored wrongly.
TestExitGuard::TestExitGuard()
    : m_PreviousMain(g_pMainConsole), m_PreviousOutput(g_pOutputConsole),
      m_Main(new TErrStreamConsole()), m_Output(new TErrStreamConsole()) {
    m_PreviousInterceptor = Process_SetExitInterceptor(KW_LOCAL::ThrowingInterceptor);
    g_pMainConsole = m_Main;
    g_pOutputConsole = m_Output;
}

TestExitGuard::~TestExitGuard() {
    Process_SetExitInterceptor(m_PreviousInterceptor);
    // The globals are put back before the deletes, so they never point at a deleted console.
    g_pMainConsole = m_PreviousMain;
    g_pOutputConsole = m_PreviousOutput;
    delete m_Main;
    delete m_Output;
}

// Text() may be null, which a std::string cannot be built from.
std::string TestExitGuard::MainText() const { return m_Main->Text() ? m_Main->Text() : ""; }
std::string TestExitGuard::OutputText() const { return m_Output->Text() ? m_Output->Text() : ""; }
void TestExitGuard::ClearText() {
    m_Main->Clear();
    m_Output->Clear();
}

// Answers are remembered by the exact modules text, including the empty answer for none found, so
// each search runs once. The reference stays valid because map entries do not move.
const std::string& TestSupport_Python(const std::string& modules) {
    static std::map<std::string, std::string> s_Found;
    auto known = s_Found.find(modules);
    if (known != s_Found.end()) return known->second;
    std::vector<std::string> candidates;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty()) candidates.push_back(dir + "/python3");
    candidates.push_back("/usr/bin/python3");
    std::string found;
    for (const std::string& python : candidates) {
        if (access(python.c_str(), X_OK) != 0) continue;
        const std::string command = "'" + python + "' -c 'import " + modules + "' >/dev/null 2>&1";
        // Python exits with 0 only when the import succeeded, so an interpreter without the
        // modules is passed over.
        if (std::system(command.c_str()) == 0) {
            found = python;
            break;
        }
    }
    return s_Found.emplace(modules, found).first->second;
}
