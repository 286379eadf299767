// The network seam of the step, bound to this area: the sockets' per-frame service, the
// asynchronous step, the requests the game leaves behind when it ends, and the sockets closed
// at shutdown.
#pragma once

void Network_InstallHooks();
