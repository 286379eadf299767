// The one-step pause signal: the window losing the focus to another program requests it, and
// the platform step of the next frame turns the request into the paused state for that step.
#pragma once

// The window procedure's hook: the game window was deactivated.
void Zuna_RegisterPauseEvent();
// The platform services' step, once per frame right after the input frame: the pause step.
void Zuna_FrameHook();

bool Pause_Requested();
// Drops a request not yet stepped (the focus went to one of the runner's own dialogs).
void Pause_CancelRequest();
// os_is_paused: true for the one step after the request.
bool Pause_IsPaused();
// Both flags back to false (a new run, tests).
void Pause_Reset();
