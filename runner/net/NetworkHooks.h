// The network seam of the step, bound to this area: Steam's callbacks, the asynchronous step,
// the requests the game leaves behind when it ends, and Steam's shutdown.
#pragma once

void Network_InstallHooks();
