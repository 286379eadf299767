// The four routines handed to a library function whose name contains "RegisterCallbacks": it
// may queue a map as an asynchronous event and build maps through them.
#pragma once
#include <cstdint>

using ExternalRegisterCallbacks = void (*)(void* queueEvent, void* createMap, void* addReal, void* addText);

// Calls the function with the routines, in their fixed order.
void ExternalCallbacks_Register(void* address);
