#include "welkinor/controller/tests/ProgramProcess.h"

#include <spawn.h>

extern char** environ;

pid_t SpawnWelkinor(const std::string& dir, const std::string& log, const std::vector<std::string>& extraEnvironment,
                    const std::string& workingFolder, const std::vector<std::string>& arguments) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("KW_DIALOG_", 0) != 0 && entry.rfind("XDG_", 0) != 0) environment.push_back(entry);
    }
    environment.push_back("XDG_DATA_HOME=" + dir + "/data");
    environment.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<std::string> args = {WELKINOR_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.insert(args.end(), {"-output", log, "-debugoutput", log});
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
