// The network seam of the step, bound to this area: the sockets' per-frame service and Steam's
// callbacks, the asynchronous step, the requests the game leaves behind when it ends, and the
// sockets and Steam shut down at shutdown.
#pragma once

void Network_InstallHooks();
