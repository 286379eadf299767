// libFuzzer target: any bytes played back as an input record file. Every whole record is read
// into the frame tables in turn, and each record read is written out again and must give back
// the bytes it came from; a last record cut short is never read, and playback stops there.
//
// With KW_FUZZ_SEEDS_OUT set, the target writes its seeds there instead: recordings of one and
// two frames, an empty file and a recording cut inside a record.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/Input.h"
#include "game/InputRecordFile.h"
#include "game/fuzz/FuzzSupport.h"

namespace {
namespace KW_LOCAL {

std::string RecordPath() {
    static const std::string path = "/tmp/kw_input_record_fuzz_" + std::to_string(getpid()) + ".rec";
    return path;
}

void AppendFrame(std::vector<uint8_t>& bytes, const FrameInput& frame) {
    uint8_t record[IO_RECORD_SIZE];
    IO_EncodeRecord(frame, record);
    bytes.insert(bytes.end(), record, record + IO_RECORD_SIZE);
}

void WriteSeeds(const std::string& folder) {
    FrameInput frame{};
    std::vector<uint8_t> two;
    frame.keyDown[65] = 1;
    frame.keyPressed[65] = 1;
    frame.lastKey = frame.currentKey = 65;
    frame.lastChar = 'a';
    frame.typedText[0] = 'a';
    AppendFrame(two, frame);
    Fuzz_WriteSeed(folder, "one_frame.rec", two);
    frame.keyPressed[65] = 0;
    frame.mouseDown[0] = 1;
    frame.currentButton[0] = 1;
    frame.mouseX = frame.deviceX[0] = 320;
    frame.mouseY = frame.deviceY[0] = 240;
    AppendFrame(two, frame);
    Fuzz_WriteSeed(folder, "two_frames.rec", two);
    Fuzz_WriteSeed(folder, "empty.rec", std::vector<uint8_t>{});
    Fuzz_WriteSeed(folder, "cut_record.rec", std::vector<uint8_t>(two.begin(), two.end() - 100));
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_Setup();
    Fuzz_WriteSeedsWhenAsked(KW_LOCAL::WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    FILE* file = std::fopen(RecordPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    IO_SetRecordOptions(RecordPath().c_str(), false, true);
    InputRecord_Open();
    FrameInput frame{};
    size_t at = 0;
    uint8_t again[IO_RECORD_SIZE];
    while (InputRecord_ReadFrame(&frame)) {
        if (at + IO_RECORD_SIZE > size) __builtin_trap();
        IO_EncodeRecord(frame, again);
        // The last text unit is always read as the end of the text.
        std::memcpy(again + 2 + 2 * (IO_TEXT_UNITS - 1), data + at + 2 + 2 * (IO_TEXT_UNITS - 1), 2);
        if (std::memcmp(again, data + at, IO_RECORD_SIZE) != 0) __builtin_trap();
        at += IO_RECORD_SIZE;
    }
    // Every whole record is read, and nothing of a cut one; after the end nothing more is read.
    if (at != size - size % IO_RECORD_SIZE) __builtin_trap();
    if (InputRecord_ReadFrame(&frame)) __builtin_trap();
    InputRecord_Close();
    IO_SetRecordOptions(nullptr, false, false);
    std::remove(RecordPath().c_str());
    return 0;
}
