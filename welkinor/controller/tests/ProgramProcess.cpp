/*
 * Turns a test's folder, log and extras into one launch description and hands the caller the
 * resulting child process.
 */
#include "welkinor/controller/tests/ProgramProcess.h"

kwtest::ChildProcess SpawnWelkinor(const std::string& dir, const std::string& log,
                                   const std::vector<std::string>& extraEnvironment,
                                   const std::string& workingFolder, const std::vector<std::string>& arguments) {
    kwtest::ChildProcess::Launch launch;
    launch.program = WELKINOR_PROGRAM;
    launch.arguments = arguments;
    // Both options name the same file, so a test finds everything by reading one log.
    launch.arguments.insert(launch.arguments.end(), {"-output", log, "-debugoutput", log});
    // Dialog variables set in the test's own environment don't get through; a test that scripts
    // dialogs passes KW_DIALOG_SCRIPT in `extraEnvironment`.
    launch.leftOut = {"KW_DIALOG_", "XDG_"};
    launch.environment = {"XDG_DATA_HOME=" + dir + "/data", "XDG_CONFIG_HOME=" + dir + "/config"};
    launch.environment.insert(launch.environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    launch.workingFolder = workingFolder;
    return kwtest::ChildProcess(launch);
}
