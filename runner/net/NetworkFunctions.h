// The network_* built-ins: sockets and servers addressed by their slot of the socket table.
#pragma once

// Empties every slot and registers the sixteen built-ins.
void InitNetworkingFunctions();
