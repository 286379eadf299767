// A program a test runs as a process of its own (kilnrun, a compiled game, the editor): started
// with its arguments, environment and working folder, its output caught in a file, waited for
// until a condition holds or it ends, and killed when the test leaves it running.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/tests/support/WaitFor.h"

namespace kwtest {

class ChildProcess {
public:
    struct Launch {
        std::string program;
        std::vector<std::string> arguments;  // after the program's name
        // The test's own environment, without the variables whose names start with one of
        // `leftOut`, then `environment` ("NAME=value") added.
        std::vector<std::string> environment;
        std::vector<std::string> leftOut;
        std::string workingFolder;  // "": the test's own
        std::string output;  // the file its standard output and error go to ("": the test's own)
    };

    // How the process ended.
    struct Ended {
        bool byItself = false;  // false when it was still running at the deadline and was killed
        int exitCode = -1;  // -1 when it did not exit normally
        int signal = 0;  // the signal that ended it
    };

    ChildProcess() = default;
    // Starts the program; Started() tells whether it could be.
    explicit ChildProcess(const Launch& launch);
    // A process still running is killed, and waited for.
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_Pid > 0; }
    // -1 when it could not be started.
    pid_t Pid() const { return m_Pid; }
    // Whether it was started and has not ended yet (an ended one is left to Wait to collect).
    bool Running() const;
    // Waits until `done` holds, checked while the process runs; false when it ended first or the
    // deadline passed.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration deadline = kHangDeadline) const;
    // Waits for the end, killing the process at the deadline; a second Wait answers the same.
    Ended Wait(std::chrono::steady_clock::duration deadline = kHangDeadline);
    // Sends the signal to a process that has not been waited for.
    void Signal(int signal) const;

private:
    pid_t m_Pid = -1;
    bool m_Collected = false;
    Ended m_Ended;
};

}  // namespace kwtest
