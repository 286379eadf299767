// The audio engine's two debug views, drawn by the debug overlay at the end of each frame when
// its flags word asks: 0x10 lists every playing source of the pool with its buffer queue, 0x20
// shows one sync group's buffers and members.
#pragma once
#include <cstdint>

// The flags word := 0x10 when shown, else 0 (every other overlay goes too).
void Audio_SetDebug(bool show);
// The flags word := 0 for -1, else 0x20; the group shown is `group`.
void Audio_SetSyncGroupDebug(int32_t group);
int32_t Audio_SyncGroupDebugGroup();
void Audio_DrawDebugOverlay();
// The sync-group view (nothing without a group to show).
void Audio_DebugOverlayHook();
// Puts both views into the debug overlay.
void Audio_InstallDebugOverlay();
