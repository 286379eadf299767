// The spine's runner seam as far as it is built here: the step's time-line advance and the
// per-frame collection of script objects, plus what the collector and the profiler need to know
// of the room, the clock, the game and the storage library. Saved games extend
// RunnerPeripheryHooks when they land.
#pragma once
#include <cstdint>

#include "game/SubsystemHooks.h"

class IBuffer;

class RunnerPeripheryHooks : public IRunnerHooks {
public:
    void HandleTimeLines() override;
    void CollectScriptObjects() override;
    void ProcessQueuedLoad() override;
    bool GameChangePending() override;
};

// Installs the hooks above as the runner seam, points the collector at the current room's
// instance lists and gives the profiler the runner's clock, the data file's name and the
// storage services below.
void TimeLine_InstallRunnerHooks();
// Gives the profiler only the storage services: the save-area mapping of a bare dump name,
// the report file and the copy of frame records into a debugger buffer.
void TimeLine_InstallProfilerStorage();

// The profiler's storage services themselves.
// Replaces the file whole (its folders made first): written beside it under a temporary name,
// flushed and renamed over it. False when any of it failed (the file is then unchanged).
bool Profiler_WriteReportFile(const char* path, const char* data, int64_t size);
// Copies the bytes into the buffer at its position under its grow, wrap and fixed rules and
// moves the position past them.
void Profiler_CopyIntoBuffer(IBuffer* buffer, const uint8_t* bytes, int32_t length);
