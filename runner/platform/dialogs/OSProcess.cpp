/*
 * Starts other programs with posix_spawn, either waiting for them to end or leaving them to run. A
 * child that is not waited for is put in a static list, and each later spawn first collects those
 * that have finished, so they do not stay behind as zombies. The list has no lock, so calls must
 * not overlap between threads.
 */
#include "platform/dialogs/OSProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

#include "core/Console.h"

extern char** environ;

namespace {
namespace KW_LOCAL {

std::vector<pid_t>& Unwaited() {
    static std::vector<pid_t> children;
    return children;
}

// Uses the shell's convention for a child ended by a signal: signal 9 gives 137. For any other
// status the result is left as it was.
void Describe(OSProcessResult* result, int status) {
    if (WIFEXITED(status)) {
        result->exited = true;
        result->exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result->exited = true;
        result->exitCode = 128 + WTERMSIG(status);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void OSProcess_Reap() {
    std::vector<pid_t>& children = KW_LOCAL::Unwaited();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) {
                                      int status = 0;
                                      pid_t r = waitpid(pid, &status, WNOHANG);
                                      // waitpid returns 0 while the child still runs, which keeps
                                      // it listed. ECHILD means there is no such child left to
                                      // collect.
                                      return r == pid || (r < 0 && errno == ECHILD);
                                  }),
                   children.end());
}

// True means the program was started, not that it succeeded; after a wait, exited and exitCode
// tell how it ended.
bool OSProcess_Spawn(const std::vector<std::string>& argv, bool wait, OSProcessResult* result) {
    OSProcessResult local;
    OSProcessResult* out = result != nullptr ? result : &local;
    *out = OSProcessResult{};
    OSProcess_Reap();
    if (argv.empty() || argv[0].empty()) return false;

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to argv's own strings, which outlive the spawn call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child starts with default signal handling and nothing blocked, whatever the runner
    // changed for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    bool searchPath = argv[0].find('/') == std::string::npos;
    // The error comes back as the return value, not through errno.
    int error = searchPath ? posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ)
                           : posix_spawn(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        g_pMainConsole->Output("Unable to start %s: %s\n", argv[0].c_str(), std::strerror(error));
        return false;
    }
    out->pid = pid;
    if (!wait) {
        KW_LOCAL::Unwaited().push_back(pid);
        return true;
    }
    int status = 0;
    pid_t r;
    // A signal can interrupt the wait before the child ends, so it is resumed.
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r == pid) KW_LOCAL::Describe(out, status);
    return true;
}

bool OSProcess_OpenURL(const std::string& url) {
    if (url.empty()) return false;
    return OSProcess_Spawn({"xdg-open", url}, false, nullptr);
}
