// A small wrapper around one worker thread: the owner starts it with a procedure and its data,
// may ask whether it still runs, and joins it. Owners that need a stop request or a lock keep
// them in their own record beside it.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

class CThread {
public:
    using Procedure = int32_t (*)(CThread* thread);

    CThread() = default;
    // Joins a thread that was started and not joined yet.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Stores the procedure and its data and starts a thread that calls the procedure with this
    // object; the running flag is set until the procedure returns. False when the thread could
    // not be made (the system's error code is kept in m_LastError). A thread started before
    // must have been joined.
    bool Start(Procedure procedure, void* userData);
    // Waits for the thread to end, without a time-out; nothing when none was started.
    void Join();

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    void* UserData() const { return m_pUserData; }
    // The procedure's answer once the thread ended.
    int32_t Result() const { return m_Result; }

    std::thread m_Thread;
    int32_t m_LastError = 0;
    std::atomic<bool> m_Running{false};
    void* m_pUserData = nullptr;
    Procedure m_pProcedure = nullptr;

private:
    int32_t m_Result = 0;
};

// Sleeps the calling thread.
void Thread_Sleep(int32_t milliseconds);

// True on the game thread alone: the thread that starts the process and runs every frame, event
// and built-in. Set by the memory manager's start-up hook, before any other static initialiser
// runs. Tables that worker threads also touch give this thread a path without a lock.
extern thread_local constinit bool g_OnGameThread;
