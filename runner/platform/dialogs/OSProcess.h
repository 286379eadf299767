// Starting other programs and opening URLs. Programs get an argument vector and are never
// run through a shell, so no argument is ever interpreted.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

struct OSProcessResult {
    pid_t pid = -1;
    bool exited = false;  // the program ran to its end (only when waited for)
    int exitCode = -1;    // its exit status, or 128 + signal when a signal ended it
};

// Starts argv[0] with the arguments argv[1...]; a name without '/' is looked up on PATH. With
// `wait` the call returns when the program has ended. False (and a log line) when it could not
// be started. Children not waited for are reaped by later calls and by OSProcess_Reap.
bool OSProcess_Spawn(const std::vector<std::string>& argv, bool wait, OSProcessResult* result);

// Collects the programs started without waiting that have ended since.
void OSProcess_Reap();

// Hands the URL (or file name) to xdg-open; false when it could not be started or is empty.
bool OSProcess_OpenURL(const std::string& url);
