// The events of the objects placed in room0 that are still placeholders in the program's code
// table: a run of the welkinor program stops at the first of them that it reaches.
#pragma once
#include <string>
#include <vector>

// Their code entry names, in code index order (WELKINOR_RESOURCES names the manifest's folder).
std::vector<std::string> Room0_UnbuiltEvents();
