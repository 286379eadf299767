// The welkinor program started as a process for the tests that use it as a user does.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Starts the program on the display DISPLAY names, with its save area and configuration in
// `dir`'s "data" and "config", its output and log in the file `log`, the environment's own
// KW_DIALOG_ and XDG_ variables left out and `extraEnvironment` added ("NAME=value"), in the
// working folder `workingFolder` (empty: the test's own), `arguments` first on its command line
// (a project to open). Answers its pid, -1 when it could not be started.
pid_t SpawnWelkinor(const std::string& dir, const std::string& log, const std::vector<std::string>& extraEnvironment,
                    const std::string& workingFolder = "", const std::vector<std::string>& arguments = {});
