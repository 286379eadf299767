// The network seam of the step, bound to this area: the asynchronous step, and the requests the
// game leaves behind when it ends.
#pragma once

void Network_InstallHooks();
