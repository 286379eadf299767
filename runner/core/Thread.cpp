/*
 * Runs a procedure on a worker thread and tracks whether it still runs.
 */
#include "core/Thread.h"

#include <chrono>
#include <system_error>

thread_local constinit bool g_OnGameThread = false;

CThread::~CThread() { Join(); }

bool CThread::Start(Procedure procedure, void* userData) {
    // Assigning over a joinable std::thread would terminate the process.
    Join();
    m_pProcedure = procedure;
    m_pUserData = userData;
    m_LastError = 0;
    // Set before the thread exists, so a quick procedure's false is not overwritten.
    m_Running.store(true, std::memory_order_release);
    try {
        m_Thread = std::thread([this] {
            m_Result = m_pProcedure(this);
            m_Running.store(false, std::memory_order_release);
        });
    } catch (const std::system_error& e) {
        m_LastError = e.code().value();
        m_Running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void CThread::Join() {
    // Makes repeated joins harmless.
    if (m_Thread.joinable()) m_Thread.join();
}

void Thread_Sleep(int32_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
