// The welkinor program started as a process for the tests that use it as a user does.
#pragma once
#include <string>
#include <vector>

#include "core/tests/support/ChildProcess.h"

// Starts the program on the display DISPLAY names, with its save area and configuration in
// `dir`'s "data" and "config", its output and log in the file `log`, the environment's own
// KW_DIALOG_ and XDG_ variables left out and `extraEnvironment` added ("NAME=value"), in the
// working folder `workingFolder` (empty: the test's own), `arguments` first on its command line
// (a project to open). The process is killed when the answer goes while it still runs.
kwtest::ChildProcess SpawnWelkinor(const std::string& dir, const std::string& log,
                                   const std::vector<std::string>& extraEnvironment,
                                   const std::string& workingFolder = "", const std::vector<std::string>& arguments = {});
