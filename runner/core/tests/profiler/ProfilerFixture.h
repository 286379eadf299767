// A profiler on a clock the test drives: every reading answers the current time and then moves
// it on by the tick (0: the clock stands still between explicit moves).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "core/Code.h"
#include "core/IBuffer.h"
#include "core/Profiler.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"

namespace profiler_test {

inline uint64_t g_Now = 0;
inline uint64_t g_Tick = 0;
inline uint64_t TestClock() {
    const uint64_t now = g_Now;
    g_Now += g_Tick;
    return now;
}
inline const char* TestGameName() { return "/games/sky.win"; }

// Storage services as plain as can be (the spine's own ones are tested with the spine).
inline bool TestWriteFile(const char* path, const char* data, int64_t size) {
    FileName_CreateParentDirs(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data, size);
    return static_cast<bool>(out);
}
inline void TestCopyIntoBuffer(IBuffer* buffer, const uint8_t* bytes, int32_t length) {
    const int32_t end = Buffer_CopyWrapped(buffer, bytes, length, 0, length, buffer->m_Position, true, false, false);
    if (end >= 0) buffer->Seek(0, end);
}

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Now = 1000;
        g_Tick = 0;
        Profiler_Free();
        g_ProfilerHooks = ProfilerHooks{};
        g_ProfilerHooks.clock = TestClock;
        g_ProfilerHooks.gameName = TestGameName;
        g_ProfilerHooks.savePath = LoadSave_SavePath;
        g_ProfilerHooks.writeFile = TestWriteFile;
        g_ProfilerHooks.copyIntoBuffer = TestCopyIntoBuffer;
    }
    void TearDown() override {
        Profiler_Free();
        g_ProfilerHooks = ProfilerHooks{};
    }
    static void Advance(uint64_t microseconds) { g_Now += microseconds; }
    // One marker of the given length (the clock standing still otherwise).
    static void Marker(int32_t category, int32_t name, uint64_t length) {
        Profiler_PushIfEnabled(category, name);
        Advance(length);
        Profiler_PopIfEnabled();
    }
    static const ProfileNode& Node(int32_t i) { return g_Profiler.nodes[i]; }
    static uint32_t Key(int32_t category, int32_t name) {
        return (static_cast<uint32_t>(category) << 28) | static_cast<uint32_t>(name);
    }
};

}  // namespace profiler_test
