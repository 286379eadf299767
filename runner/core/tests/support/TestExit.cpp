#include "core/tests/support/TestExit.h"
#include "core/ProcessExit.h"

namespace {
void ThrowingInterceptor(int code) { throw TestExitException{code}; }
}

TestExitGuard::TestExitGuard()
    : m_PreviousMain(g_pMainConsole), m_PreviousOutput(g_pOutputConsole),
      m_Main(new TErrStreamConsole()), m_Output(new TErrStreamConsole()) {
    m_PreviousInterceptor = Process_SetExitInterceptor(ThrowingInterceptor);
    g_pMainConsole = m_Main;
    g_pOutputConsole = m_Output;
}

TestExitGuard::~TestExitGuard() {
    Process_SetExitInterceptor(m_PreviousInterceptor);
    g_pMainConsole = m_PreviousMain;
    g_pOutputConsole = m_PreviousOutput;
    delete m_Main;
    delete m_Output;
}

std::string TestExitGuard::MainText() const { return m_Main->Text() ? m_Main->Text() : ""; }
std::string TestExitGuard::OutputText() const { return m_Output->Text() ? m_Output->Text() : ""; }
void TestExitGuard::ClearText() {
    m_Main->Clear();
    m_Output->Clear();
}
