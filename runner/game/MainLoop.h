// The main loop: each frame paces itself to the room speed, counts frames per second, ticks
// the sound, runs the step between the graphics layer's frame start and end, and acts on the
// room change the step asked for.
#pragma once
#include <cstdint>

struct FrameTiming {
    uint64_t lastFrameStart = 0;
    uint64_t frameStart = 0;
    int64_t elapsed = 0;
    int64_t wait = 0;
    uint64_t secondStart = 0;
    int32_t frameCounter = 0;
    int32_t fps = 0;          // frames counted in the last whole second
    bool frameWaitingEnabled = true;
    int32_t resizeCountdown = 0;
};
extern FrameTiming g_FrameTiming;

// Starts the game (when not running yet) and the loop; false when the game could not start.
bool Run_Start();
void EnterMainLoop();
// One frame; answers the room speed after it (60 without a room or once the game stopped).
int32_t Run_Frame();
// The frame's wait: 1,000,000 / speed minus what has elapsed, at least 0, at most 1,000,000.
int64_t Run_FrameWait(int32_t speed, int64_t elapsed);
// Runs frames until the game stops (or the window is asked to quit).
void Run_Loop();
// Whether the game is running (the loop goes on).
bool Run_IsRunning();
