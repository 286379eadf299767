// The input record file: its layout, and a recorded run played back.
#include "InputSupport.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/tests/support/TempFolder.h"

namespace {
namespace KW_LOCAL {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Encoded(const FrameInput& frame) {
    std::vector<uint8_t> bytes(IO_RECORD_SIZE);
    IO_EncodeRecord(frame, bytes.data());
    return bytes;
}

int32_t I32At(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

class InputRecordTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        m_File = m_Dir.Path("r.bin");
    }
    void TearDown() override {
        InputTest::TearDown();
    }

    // A run of a few steps driven through the window-side handlers; answers each step's frame.
    std::vector<FrameInput> DriveRun() {
        std::vector<FrameInput> frames;
        auto step = [&] {
            IO_StartFrame();
            frames.push_back(g_InputFrame);
        };
        step();
        IO_OnKeyDown('D', false);
        IO_OnMouseMove(120, 80);
        step();
        IO_OnChar('h');
        IO_OnChar(0x4e00);
        IO_OnMouseDown(1, 121, 81);
        IO_OnWheelDown();
        step();
        IO_OnKeyUp('D');
        IO_OnMouseUp(1, 130, 90);
        IO_OnMouseMove(131, 91);
        step();
        return frames;
    }

    kwtest::TempFolder m_Dir{"kw-input-"};
    std::string m_File;
};

TEST_F(InputRecordTest, RecordLayout) {
    FrameInput frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.lastChar = 0x1234;
    frame.typedText[0] = 'a';
    frame.lastKey = 65;
    frame.currentKey = -2;
    frame.keyDown[255] = 1;
    frame.keyReleased[0] = 2;
    frame.keyPressed[1] = 3;
    frame.lastButton[9] = 3;
    frame.currentButton[0] = 2;
    frame.mouseDown[29] = 4;
    frame.wheelDown[9] = 5;
    frame.cursorX = -7;
    frame.mouseX = 640;
    frame.mouseY = 480;
    frame.deviceX[0] = 640;
    frame.deviceY[9] = 99;
    // The record is 3034 bytes: nothing is written past them.
    uint8_t record[IO_RECORD_SIZE + 16];
    std::memset(record, 0xEE, sizeof(record));
    IO_EncodeRecord(frame, record);
    for (size_t i = 3034; i < sizeof(record); ++i) EXPECT_EQ(record[i], 0xEE) << i;
    EXPECT_EQ(record[0] | (record[1] << 8), 0x1234);
    EXPECT_EQ(record[2], 'a');
    EXPECT_EQ(I32At(record + 2052), 65);
    EXPECT_EQ(I32At(record + 2056), -2);
    EXPECT_EQ(record[2060 + 255], 1);
    EXPECT_EQ(record[2316], 2);
    EXPECT_EQ(record[2572 + 1], 3);
    EXPECT_EQ(I32At(record + 2828 + 36), 3);
    EXPECT_EQ(I32At(record + 2868), 2);
    EXPECT_EQ(record[2908 + 29], 4);
    EXPECT_EQ(record[3008 + 9], 5);
    EXPECT_EQ(I32At(record + 3018), -7);
    EXPECT_EQ(I32At(record + 3026), 640);
    EXPECT_EQ(I32At(record + 3030), 480);

    FrameInput back;
    std::memset(&back, 0xAB, sizeof(back));
    IO_DecodeRecord(record, &back);
    EXPECT_EQ(Encoded(back), Encoded(frame));
    // The device pointers are not part of the record.
    EXPECT_EQ(back.deviceX[0], static_cast<int32_t>(0xABABABABu));
    EXPECT_EQ(back.deviceY[9], static_cast<int32_t>(0xABABABABu));
}

TEST_F(InputRecordTest, PlaybackReproducesTheRecordedRun) {
    IO_SetRecordOptions(m_File.c_str(), true, false);
    IO_Init();
    EXPECT_TRUE(IO_IsRecording());
    std::vector<FrameInput> recorded = DriveRun();
    IO_Shutdown();

    std::vector<uint8_t> bytes = ReadFile(m_File);
    // No header: the records follow one another from the first byte.
    ASSERT_EQ(bytes.size(), recorded.size() * 3034);
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + i * 3034, bytes.begin() + (i + 1) * 3034), Encoded(recorded[i])) << i;

    IO_SetRecordOptions(m_File.c_str(), false, true);
    IO_Init();
    ASSERT_TRUE(IO_IsPlayingBack());
    // Window input is not consulted during playback.
    IO_OnKeyDown('X', false);
    IO_OnMouseMove(5, 5);
    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        IO_StartFrame();
        EXPECT_EQ(Encoded(g_InputFrame), Encoded(recorded[i]));
    }
    // Playback moves device 0's pointer (what mouse_x and mouse_y read) with the recorded one.
    int32_t x = 0, y = 0;
    IO_GetDevicePointer(0, &x, &y);
    EXPECT_EQ(x, 131);
    EXPECT_EQ(y, 91);
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xe4\xb8\x80");

    // Past the end: held state stays, no new edges.
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('X'), 0);
    EXPECT_EQ(IO_MouseButtonReleased(1, 0), 0);
    EXPECT_EQ(IO_KeyReleased('D'), 0);
    EXPECT_EQ(IO_GetLastKey(), 'D');
}

TEST_F(InputRecordTest, HeldStatePersistsAfterTheLastRecord) {
    IO_SetRecordOptions(m_File.c_str(), true, false);
    IO_Init();
    IO_StartFrame();
    IO_OnKeyDown('H', false);
    IO_StartFrame();
    IO_Shutdown();

    IO_SetRecordOptions(m_File.c_str(), false, true);
    IO_Init();
    IO_StartFrame();
    IO_StartFrame();
    EXPECT_EQ(IO_KeyPressed('H'), 1);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('H'), 1);
    EXPECT_EQ(IO_KeyPressed('H'), 0);
}

// A file cut inside a record (its recorder stopped by a kill, or by a write that came up short)
// plays its whole records; at the cut one playback input stops with a line naming the file:
// held keys stay down, the cut bytes are never played, and the window is not looked at.
TEST_F(InputRecordTest, FileCutInsideARecordPlaysItsWholeRecordsThenStops) {
    std::vector<uint8_t> bytes(3034, 0);
    bytes[2060 + 'S'] = 1;  // S down
    bytes[2572 + 'S'] = 1;  // S pressed
    bytes[2052] = 'S';      // last key
    std::vector<uint8_t> cut(3034, 0);
    cut[2060 + 'T'] = 1;  // T down, within the bytes kept
    bytes.insert(bytes.end(), cut.begin(), cut.begin() + 2934);
    std::ofstream(m_File, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    IO_SetRecordOptions(m_File.c_str(), false, true);
    IO_Init();
    EXPECT_TRUE(IO_IsPlayingBack());
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('S'), 1);
    EXPECT_EQ(IO_KeyPressed('S'), 1);
    EXPECT_EQ(m_Guard.MainText().find("cut short"), std::string::npos) << m_Guard.MainText();
    IO_OnKeyDown('J', false);  // not looked at
    IO_StartFrame();
    EXPECT_NE(m_Guard.MainText().find("Input playback file " + m_File +
                                      " ends in a record cut short (2934 of 3034 bytes); playback input stops"),
              std::string::npos)
        << m_Guard.MainText();
    EXPECT_EQ(IO_KeyDown('S'), 1);
    EXPECT_EQ(IO_KeyPressed('S'), 0);
    EXPECT_EQ(IO_GetLastKey(), 'S');
    EXPECT_EQ(IO_KeyDown('T'), 0);
    EXPECT_EQ(IO_KeyDown('J'), 0);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('S'), 1);
    EXPECT_EQ(IO_KeyDown('J'), 0);
    IO_Shutdown();
}

// Records written from the layout alone, without any header, play back.
TEST_F(InputRecordTest, FileOfRecordsAlonePlaysBack) {
    std::vector<uint8_t> records(3034 * 2, 0);
    records[3034 + 2060 + 'K'] = 1;
    records[3034 + 2572 + 'K'] = 1;
    std::ofstream(m_File, std::ios::binary).write(reinterpret_cast<const char*>(records.data()), records.size());
    IO_SetRecordOptions(m_File.c_str(), false, true);
    IO_Init();
    EXPECT_TRUE(IO_IsPlayingBack());
    IO_OnKeyDown('J', false);  // not looked at
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('K'), 0);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('K'), 1);
    EXPECT_EQ(IO_KeyPressed('K'), 1);
    EXPECT_EQ(IO_KeyDown('J'), 0);
}

TEST_F(InputRecordTest, MissingFilesLeaveRecordAndPlaybackWithoutEffect) {
    IO_SetRecordOptions(m_Dir.Path("none/r.bin").c_str(), false, true);
    IO_Init();
    EXPECT_FALSE(IO_IsPlayingBack());
    IO_SetRecordOptions(m_Dir.Path("none/r.bin").c_str(), true, false);
    IO_Init();
    EXPECT_FALSE(IO_IsRecording());
    IO_StartFrame();
}

TEST_F(InputRecordTest, PlaybackWinsOverRecording) {
    IO_SetRecordOptions(m_File.c_str(), true, false);
    IO_Init();
    IO_StartFrame();
    IO_Shutdown();
    IO_SetRecordOptions(m_File.c_str(), true, true);
    IO_Init();
    EXPECT_TRUE(IO_IsPlayingBack());
    EXPECT_FALSE(IO_IsRecording());
    IO_StartFrame();
    IO_Shutdown();
    EXPECT_EQ(ReadFile(m_File).size(), size_t(3034));  // untouched
}

}  // namespace KW_LOCAL
}  // namespace
