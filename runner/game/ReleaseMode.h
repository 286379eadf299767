// The release-mode switch (ksc_release_mode): whether the built-ins that have an unchecked form
// check their arguments.
#pragma once

// The handlers that live outside the spine: the program's start-up binds what re-binds them.
struct ReleaseModeHooks {
    // Binds the vertex builders (the element writers, vertex_submit and vertex_freeze) to their
    // checked (checks on) or unchecked handlers. Null while the graphics core is not built in.
    void (*bindVertexBuilders)(bool checksOn) = nullptr;
};
extern ReleaseModeHooks g_ReleaseModeHooks;

// Stores the flag and binds the checking (checks on) or the unchecking handlers of the grid
// cell built-ins and of the vertex builders.
void SetReleaseMode(bool checksOn);
// On at start.
bool ReleaseMode_ChecksOn();
