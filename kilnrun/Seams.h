// The seam list: every hook and service entry the program's start-up installs (kilnrun's
// Install*.cpp), each with the test that tells it from its default. The start-up check of test
// and debug builds and kilnrun's seam test read it; a new entry installed at start-up gets its
// line here and in the seam test's list.
#pragma once
#include <span>
#include <string>
#include <vector>

struct SeamEntry {
    const char* name;     // the table and entry, as "g_GameStateHooks.spriteSize"
    bool (*installed)();  // true when the entry is no longer its default
};

std::span<const SeamEntry> KilnRun_Seams();
// The names of the entries that are not installed now, in list order.
std::vector<std::string> KilnRun_MissingSeams();
// Test and debug builds (KW_CHECK_SEAMS): when an entry is missing, names every missing one on
// standard error and ends the process with exit code 1. Other builds: nothing.
void KilnRun_CheckSeams();
