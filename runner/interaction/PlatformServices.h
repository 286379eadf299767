// The platform-service family's shared state: the online service (never available here).
#pragma once

bool PlatformServices_Available();
// Registration starts with the service unavailable.
void PlatformServices_Reset();
