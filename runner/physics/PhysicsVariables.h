// The instance physics variables (phy_*) read and written through the instance's body; each
// answers false without a body, and those that convert pixels or ask the world also without a
// world in the current room.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

class CInstance;

bool Physics_GetVariable(CInstance* instance, int32_t variable, int32_t arrayIndex, DynValue* result);
bool Physics_SetVariable(CInstance* instance, int32_t variable, double value);
