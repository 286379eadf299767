// The audio groups the engine knows. The group table comes from the AGRP chunk, whose loader
// is not part of this build: the table is empty, every asset belongs to group 0, and group 0
// (whose sounds come with the data file) is the one group that is loaded.
#pragma once
#include <cstdint>

int32_t AudioGroup_Count();
bool AudioGroup_IsLoaded(int32_t group);
