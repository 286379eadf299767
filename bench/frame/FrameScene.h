// The scene both sides of the frame benchmark draw: a 1024 x 768 window, N copies of one
// 16 x 16 sprite at fixed pseudo-random places, the room colour behind them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kFrameWindowWidth = 1024;
constexpr int32_t kFrameWindowHeight = 768;
constexpr int32_t kFrameSpriteSize = 16;
constexpr uint32_t kFrameRoomColour = 0x402010;  // script order: red in the low byte

struct FramePlace {
    int32_t x, y;
};

// The top-left corners of the N sprites, the same on every call.
std::vector<FramePlace> FrameScene_Places(int32_t count);
// The sprite's pixels, red, green, blue, alpha bytes, top row first.
std::vector<uint8_t> FrameScene_SpriteRGBA();

// Writes the runner's data file for N sprites (and the object that times the frames) to the
// path; false with the reason in *error.
bool FrameScene_WriteGame(int32_t count, const std::string& path, std::string* error);

// What a timed run measured: frames drawn and the microseconds they took.
struct FrameTiming {
    int64_t frames = 0;
    int64_t microseconds = 0;
};

// Child process entries (the benchmark starts itself with these switches).
// --game FILE WARMUP FRAMES RESULT: plays the data file through the runner; the timing object
// measures FRAMES frames after WARMUP and writes "<frames> <microseconds>" to RESULT.
int FrameGame_Main(int argc, char** argv);
// --reference COUNT WARMUP FRAMES RESULT: draws the scene with a minimal GL 3.3 program.
int FrameReference_Main(int argc, char** argv);
// Writes or reads the result file of a child.
bool FrameTiming_Write(const std::string& path, const FrameTiming& timing);
bool FrameTiming_Read(const std::string& path, FrameTiming* timing);
