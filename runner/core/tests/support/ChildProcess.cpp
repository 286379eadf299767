/*
 * Starts a program with posix_spawn and follows it by its pid until waitpid collects it. Running
 * only looks, Wait collects and records how the process ended, and the destructor kills and
 * collects what was never waited for. Signals go out only while m_Collected is false, because the
 * system may give a collected pid to another process.
 */
#include "core/tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <utility>

extern char** environ;

namespace kwtest {

namespace {
namespace KW_LOCAL {

// Matches by prefix on "NAME=value": "HOME" also drops "HOMEPAGE=x", while "HOME=" drops only that
// variable. An empty prefix drops everything.
bool LeftOut(const std::string& entry, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes)
        if (entry.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
    std::vector<std::string> args = {launch.program};
    args.insert(args.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (!KW_LOCAL::LeftOut(*e, launch.leftOut)) environment.push_back(*e);
    // Added after the filter, so leftOut does not touch these. To replace an inherited variable,
    // name it in leftOut as well.
    environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
    // These pointers lead into the strings of args and environment, so both vectors must be
    // complete by now and stay unchanged until posix_spawn returns.
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Standard error shares the open file and its offset with standard output, so neither
        // overwrites the other. The open must come first.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // Actions run in order, so a relative output path is resolved before the folder changes, but a
    // relative program path after it.
    if (!launch.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.workingFolder.c_str());
    pid_t pid = -1;
    // There is no PATH search, so program must be a path. On failure m_Pid stays -1 and Started()
    // is false.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) m_Pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (Started() && !m_Collected) {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }
}

// The source's pid becomes -1, so its destructor does not kill the process that moved here.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_Pid(std::exchange(other.m_Pid, -1)), m_Collected(other.m_Collected), m_Ended(other.m_Ended) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // Takes over the process held so far, which is killed and collected when this block ends.
        ChildProcess gone(std::move(*this));
        m_Pid = std::exchange(other.m_Pid, -1);
        m_Collected = other.m_Collected;
        m_Ended = other.m_Ended;
    }
    return *this;
}

bool ChildProcess::Running() const {
    if (!Started() || m_Collected) return false;
    // Asked without collecting it: the pid stays this process's until Wait.
    siginfo_t info{};
    // While the child runs, WNOHANG makes waitid return 0 with si_pid left at 0. An error counts
    // as not running.
    return waitid(P_PID, static_cast<id_t>(m_Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

bool ChildProcess::WaitUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration deadline) const {
    bool held = false;
    // The end of the process is checked before the condition, so a condition that comes true only
    // once the process has ended still answers false.
    WaitFor([&] { return !Running() || (held = done()); }, {}, deadline);
    return held;
}

ChildProcess::Ended ChildProcess::Wait(std::chrono::steady_clock::duration deadline) {
    if (!Started() || m_Collected) return m_Ended;
    int status = 0;
    m_Ended.byItself = WaitFor([&] { return waitpid(m_Pid, &status, WNOHANG) == m_Pid; }, {}, deadline);
    if (!m_Ended.byItself) {
        // After this kill the status normally gives signal 9 and leaves exitCode at -1. The
        // blocking waitpid leaves no zombie behind.
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, &status, 0);
    }
    m_Collected = true;
    if (WIFEXITED(status)) m_Ended.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) m_Ended.signal = WTERMSIG(status);
    return m_Ended;
}

void ChildProcess::Signal(int signal) const {
    if (Started() && !m_Collected) kill(m_Pid, signal);
}

}  // namespace kwtest
