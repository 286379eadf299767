// The names through which a game's code reaches the application surface or the frame being drawn
// into it: the surface itself, the targets, the surface read-backs and copies, the surface drawing
// and the texture stages. A game whose code names none of them cannot tell whether its room is
// drawn into the application surface or straight into the back buffer.
#pragma once

// Whether the name (of a variable or function the code refers to) is one of them.
bool CodeName_ReachesApplicationSurface(const char* name);
