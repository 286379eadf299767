#include "audio/AudioGroups.h"

int32_t AudioGroup_Count() { return 0; }

bool AudioGroup_IsLoaded(int32_t group) { return group == 0; }
