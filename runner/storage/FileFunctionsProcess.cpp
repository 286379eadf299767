// Starting programs and documents, and the message pump the window layer installs.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/Console.h"
#include "storage/FileFunctions.h"
#include "storage/FileFunctionsArgs.h"
#include "storage/FileName.h"
#include "core/MemoryManager.h"

// Starts programs, and opens documents through xdg-open, as child processes, and keeps track of
// those that are not waited for. Both entry points first collect children that have ended, then
// build a list of words and hand it to one spawning helper. A program can be awaited, with the
// installed message pump called between checks; otherwise its process id joins a shared list that
// the next start goes through. The script handlers supply the current directory and turn the
// outcome into 0 or -1.
extern char** environ;

namespace {
namespace KW_LOCAL {

void (*g_MessagePump)() = nullptr;
std::vector<pid_t> g_Started;  // programs not waited for, reaped when they have ended

// An ended child stays in the process table until it is waited for, so each new start collects
// them here without blocking. waitpid answers 0 only for a child still running, which stays
// listed; an ended child or an error drops the entry. The index moves on only when nothing was
// erased.
void ReapFinished() {
    for (size_t i = 0; i < g_Started.size();) {
        int status = 0;
        if (waitpid(g_Started[i], &status, WNOHANG) != 0) {
            g_Started.erase(g_Started.begin() + long(i));
        } else {
            ++i;
        }
    }
}

// Blanks separate; double quotes group and are dropped.
std::vector<std::string> SplitArguments(const char* text) {
    std::vector<std::string> tokens;
    if (text == nullptr) return tokens;
    std::string current;
    bool inToken = false;
    bool quoted = false;
    for (const char* c = text; *c; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            // A quote begins a token even when nothing stands between the pair, so "" gives an
            // empty argument. The text -o "my file" gives two tokens, -o and my file.
            inToken = true;
        } else if (!quoted && (*c == ' ' || *c == '\t')) {
            if (inToken) tokens.push_back(current);
            current.clear();
            inToken = false;
        } else {
            current += *c;
            inToken = true;
        }
    }
    if (inToken) tokens.push_back(current);
    return tokens;
}

// The argument vector points into the words, so they must outlive the spawn call. The folder
// change is made in the child only, and this process keeps its own directory.
bool Spawn(const std::vector<std::string>& words, const char* folder, pid_t* pid) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (folder != nullptr && folder[0] != 0) posix_spawn_file_actions_addchdir_np(&actions, folder);
    const int rc = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}

}  // namespace KW_LOCAL
}  // namespace

void Support_SetMessagePump(void (*pump)()) { KW_LOCAL::g_MessagePump = pump; }
bool Support_HasMessagePump() { return KW_LOCAL::g_MessagePump != nullptr; }

bool Support_CreateProcess(const char* program, const char* arguments, const char* folder, bool wait) {
    using namespace KW_LOCAL;
    ReapFinished();
    if (program == nullptr || program[0] == 0) return false;
    std::vector<std::string> words{program};
    for (std::string& a : SplitArguments(arguments)) words.push_back(std::move(a));
    pid_t pid = 0;
    if (!Spawn(words, folder, &pid)) return false;
    if (!wait) {
        g_Started.push_back(pid);
        return true;
    }
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // An error ends the wait too; otherwise a child that can no longer be waited for would
        // keep the loop running forever.
        if (done == pid || done < 0) break;
        if (g_MessagePump) g_MessagePump();
        usleep(50 * 1000);
    }
    // True says only that the program was started; its exit status is dropped.
    return true;
}

bool Support_ShellExecute(const char* file, const char* parameters, const char* folder) {
    using namespace KW_LOCAL;
    ReapFinished();
    if (file == nullptr || file[0] == 0) return false;
    pid_t pid = 0;
    if (!Spawn({"xdg-open", file}, folder, &pid)) return false;
    g_Started.push_back(pid);
    return true;
}

void F_ExecuteProgram(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* program = FileArg_String(argc, args, 0);
    const char* arguments = FileArg_String(argc, args, 1);
    const bool wait = argc > 2 && Arg_GetBool(args, 2);
    char* folder = Support_GetCurrentDirectory();
    const bool ok = Support_CreateProcess(program, arguments, folder, wait);
    MEM_FREE(folder);
    if (!ok) g_pMainConsole->Output("Cannot execute %s\n", program != nullptr ? program : "");
    FileResult_Real(result, ok ? 0 : -1);
}

void F_ExecuteShell(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* file = FileArg_String(argc, args, 0);
    if (file == nullptr) {
        FileResult_Real(result, 0);
        return;
    }
    char* folder = Support_GetCurrentDirectory();
    const bool ok = Support_ShellExecute(file, FileArg_String(argc, args, 1), folder);
    MEM_FREE(folder);
    if (!ok) g_pMainConsole->Output("Cannot execute %s\n", file);
    FileResult_Real(result, ok ? 0 : -1);
}

void LoadGame_IffFoundHook() {}
void Options_LoadedHook() {}
