// InputRecordFile.<case>: the input record file of -record and -playback, read and written here
// from its table alone: no header, one record of 3034 bytes per step, little-endian, no padding.
// A game records its own input and the file is read back; a file written here is played into
// the game, which tells what it read; a recording cut inside a record plays its whole records.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kilnrun/tests/games/SampleGame.h"

namespace games {
namespace {
namespace KW_LOCAL {

// The record's fields: offset and size in bytes.
constexpr size_t kRecordSize = 3034;
constexpr size_t kLastChar = 0;        // u16
constexpr size_t kTypedText = 2;       // 1025 UTF-16 units
constexpr size_t kLastKey = 2052;      // i32
constexpr size_t kCurrentKey = 2056;   // i32
constexpr size_t kKeyDown = 2060;      // 256 bytes
constexpr size_t kKeyReleased = 2316;  // 256 bytes
constexpr size_t kKeyPressed = 2572;   // 256 bytes
constexpr size_t kLastButton = 2828;   // i32 per device 0-9
constexpr size_t kCurrentButton = 2868;
constexpr size_t kMouseDown = 2908;    // device d, button b at d * 3 + b - 1
constexpr size_t kMouseReleased = 2938;
constexpr size_t kMousePressed = 2968;
constexpr size_t kWheelUp = 2998;      // a byte per device
constexpr size_t kWheelDown = 3008;
constexpr size_t kCursor = 3018;       // i32 x, y
constexpr size_t kMouseX = 3026;       // i32
constexpr size_t kMouseY = 3030;       // i32

constexpr int kA = 65, kB = 66, kLeft = 1, kRight = 2;

size_t Button(int device, int button) { return static_cast<size_t>(device * 3 + button - 1); }

// One record of a file, read by the table above.
class RecordReader {
public:
    explicit RecordReader(const uint8_t* bytes) : bytes_(bytes) {}
    int Byte(size_t at) const { return bytes_[at]; }
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8)); }
    int32_t I32(size_t at) const {
        return static_cast<int32_t>(static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
                                    (static_cast<uint32_t>(bytes_[at + 2]) << 16) |
                                    (static_cast<uint32_t>(bytes_[at + 3]) << 24));
    }
    // The typed text up to its terminator, as UTF-8.
    std::string Text() const {
        std::string text;
        for (size_t unit = 0; unit < 1025; ++unit) {
            const uint16_t c = U16(kTypedText + 2 * unit);
            if (c == 0) break;
            text += Utf8(c);
        }
        return text;
    }
    std::string LastChar() const { return U16(kLastChar) == 0 ? "" : Utf8(U16(kLastChar)); }

    static std::string Utf8(uint16_t c) {
        std::string s;
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
        return s;
    }

private:
    const uint8_t* bytes_;
};

// The line the report game writes for a step that read this record.
std::string ReportLine(int step, const RecordReader& r) {
    const auto flag = [&](size_t at) { return std::to_string(r.Byte(at) != 0 ? 1 : 0); };
    return "step " + std::to_string(step) + ": A " + flag(kKeyDown + kA) + flag(kKeyPressed + kA) +
           flag(kKeyReleased + kA) + " B " + flag(kKeyDown + kB) + " last " + std::to_string(r.I32(kLastKey)) +
           " key " + std::to_string(r.I32(kCurrentKey)) + " char [" + r.LastChar() + "] text [" + r.Text() + "]" +
           " left " + flag(kMouseDown + Button(0, kLeft)) + flag(kMousePressed + Button(0, kLeft)) +
           flag(kMouseReleased + Button(0, kLeft)) + " button " + std::to_string(r.I32(kCurrentButton)) + " last " +
           std::to_string(r.I32(kLastButton)) + " wheel " + flag(kWheelUp) + flag(kWheelDown) + " device 2 right " +
           flag(kMouseDown + Button(2, kRight)) + " at " + std::to_string(r.I32(kMouseX)) + "," +
           std::to_string(r.I32(kMouseY));
}

// One record to write, field by field.
class RecordWriter {
public:
    RecordWriter() : bytes_(kRecordSize, 0) {}
    RecordWriter& Byte(size_t at, uint8_t v) {
        bytes_[at] = v;
        return *this;
    }
    RecordWriter& U16(size_t at, uint16_t v) {
        bytes_[at] = static_cast<uint8_t>(v);
        bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
        return *this;
    }
    RecordWriter& I32(size_t at, int32_t value) {
        const uint32_t v = static_cast<uint32_t>(value);
        for (size_t k = 0; k < 4; ++k) bytes_[at + k] = static_cast<uint8_t>(v >> (8 * k));
        return *this;
    }
    RecordWriter& Text(const std::u16string& text) {
        for (size_t i = 0; i < text.size(); ++i) U16(kTypedText + 2 * i, text[i]);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> Joined(const std::vector<RecordWriter>& records) {
    std::vector<uint8_t> bytes;
    for (const RecordWriter& r : records) bytes.insert(bytes.end(), r.Bytes().begin(), r.Bytes().end());
    return bytes;
}

// Three records: nothing; A and B down with A pressed, the left button pressed, the wheel up,
// device 2's right button down, a text typed; A released, the left button released, the wheel
// down.
std::vector<RecordWriter> ThreeRecords() {
    const std::u16string text = u"añ€";
    RecordWriter second, third;
    second.Byte(kKeyDown + kA, 1).Byte(kKeyPressed + kA, 1).Byte(kKeyDown + kB, 1);
    second.I32(kLastKey, kA).I32(kCurrentKey, kB).U16(kLastChar, u'ñ').Text(text);
    second.Byte(kMouseDown + Button(0, kLeft), 1).Byte(kMousePressed + Button(0, kLeft), 1);
    second.I32(kCurrentButton, kLeft).I32(kLastButton, kLeft).Byte(kWheelUp, 1);
    second.Byte(kMouseDown + Button(2, kRight), 1).I32(kCurrentButton + 4 * 2, kRight);
    second.I32(kCursor, 500).I32(kCursor + 4, 600).I32(kMouseX, 123).I32(kMouseY, 45);
    third.Byte(kKeyReleased + kA, 1).Byte(kKeyDown + kB, 1);
    third.I32(kLastKey, kA).I32(kCurrentKey, kB).U16(kLastChar, u'ñ').Text(text);
    third.Byte(kMouseReleased + Button(0, kLeft), 1).I32(kLastButton, kLeft).Byte(kWheelDown, 1);
    third.Byte(kMouseDown + Button(2, kRight), 1).I32(kCurrentButton + 4 * 2, kRight);
    third.I32(kMouseX, 7).I32(kMouseY, 300);
    return {RecordWriter(), second, third};
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class InputRecordFile : public ::testing::Test {
protected:
    // Plays the report game as the data file <name> (its log <name>.log).
    Played PlayReport(bool acts, const std::vector<std::string>& arguments, const std::string& name = "report.win") {
        SampleGame game = InputReportGame(acts);
        std::string error;
        EXPECT_TRUE(folder_.Write(game, name, &error)) << error;
        return folder_.Finish(folder_.Start(name, false, {}, arguments), name);
    }

    GameFolder folder_;
};

// What the game read at each step is what the file holds for that step, read from the table.
TEST_F(InputRecordFile, RecordingHoldsEachStepsInputInTheRecordLayout) {
    const std::string file = folder_.Path() + "/made.rec";
    const Played played = PlayReport(true, {"-record", file});
    ASSERT_EQ(played.exitCode, 0) << played.log << played.stdoutText;
    const std::vector<std::string> lines = GameLines(played.log);
    ASSERT_EQ(lines.size(), 4u) << played.log;

    const std::vector<uint8_t> bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), lines.size() * kRecordSize);
    std::vector<std::string> fromFile;
    for (size_t step = 0; step < lines.size(); ++step)
        fromFile.push_back(ReportLine(static_cast<int>(step) + 1, RecordReader(bytes.data() + step * kRecordSize)));
    EXPECT_EQ(fromFile, lines);
    // The game's own input reached the records: A pressed, and the typed text.
    bool pressed = false, typed = false;
    for (const std::string& line : fromFile) {
        pressed = pressed || line.find(": A 11") != std::string::npos;
        typed = typed || line.find("text [hé€]") != std::string::npos;
    }
    EXPECT_TRUE(pressed) << played.log;
    EXPECT_TRUE(typed) << played.log;
}

// The three records of ThreeRecords; the fourth step has no record: what is held stays, the
// edges are gone.
TEST_F(InputRecordFile, FileWrittenFromTheLayoutPlaysBack) {
    const std::string file = folder_.Path() + "/written.rec";
    const std::vector<uint8_t> bytes = Joined(ThreeRecords());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    const Played played = PlayReport(false, {"-playback", file});
    EXPECT_EQ(played.exitCode, 0) << played.log << played.stdoutText;
    EXPECT_EQ(GameLines(played.log),
              (std::vector<std::string>{
                  "step 1: A 000 B 0 last 0 key 0 char [] text [] left 000 button 0 last 0 wheel 00 device 2 right 0 at 0,0",
                  "step 2: A 110 B 1 last 65 key 66 char [ñ] text [añ€] left 110 button 1 last 1 wheel 10 device 2 right 1 at 123,45",
                  "step 3: A 001 B 1 last 65 key 66 char [ñ] text [añ€] left 001 button 0 last 1 wheel 01 device 2 right 1 at 7,300",
                  "step 4: A 000 B 1 last 65 key 66 char [ñ] text [añ€] left 000 button 0 last 1 wheel 00 device 2 right 1 at 7,300",
              }))
        << played.log;
}

// A recording cut inside a record (its recorder killed, or a write that came up short) plays
// every whole record; at the cut one playback input stops: what is held stays, the edges are
// gone, and neither the cut bytes nor the window's input reach the game. The whole records are
// ThreeRecords; the cut one would type "z" and press C (its typed text and last char lie within
// its first 2,034 bytes).
TEST_F(InputRecordFile, CutRecordingPlaysItsWholeRecordsThenStops) {
    RecordWriter cut;
    cut.U16(kLastChar, u'z').Text(u"z").Byte(kKeyDown + 67, 1).Byte(kKeyPressed + 67, 1).I32(kLastKey, 67);

    const std::string nothing = "A 000 B 0 last 0 key 0 char [] text [] left 000 button 0 last 0 wheel 00 device 2 right 0 at 0,0";
    const std::string afterSecond = "A 110 B 1 last 65 key 66 char [ñ] text [añ€] left 110 button 1 last 1 wheel 10 device 2 right 1 at 123,45";
    const std::string heldSecond = "A 100 B 1 last 65 key 66 char [ñ] text [añ€] left 100 button 1 last 1 wheel 00 device 2 right 1 at 123,45";
    const std::string afterThird = "A 001 B 1 last 65 key 66 char [ñ] text [añ€] left 001 button 0 last 1 wheel 01 device 2 right 1 at 7,300";
    const std::string heldThird = "A 000 B 1 last 65 key 66 char [ñ] text [añ€] left 000 button 0 last 1 wheel 00 device 2 right 1 at 7,300";
    struct Case {
        const char* name;
        size_t wholeRecords;  // of the three: nothing, second, third
        size_t cutBytes;      // of the cut record after them
        std::vector<std::string> steps;  // what steps 1 to 4 read
    };
    const std::vector<Case> cases = {
        {"three_and_2034.rec", 3, 2034, {nothing, afterSecond, afterThird, heldThird}},
        {"two_and_1.rec", 2, 1, {nothing, afterSecond, heldSecond, heldSecond}},
        {"three_and_3033.rec", 3, kRecordSize - 1, {nothing, afterSecond, afterThird, heldThird}},
        {"only_cut.rec", 0, 100, {nothing, nothing, nothing, nothing}},
    };
    const std::vector<RecordWriter> records = ThreeRecords();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = Joined(std::vector<RecordWriter>(records.begin(), records.begin() + c.wholeRecords));
        bytes.insert(bytes.end(), cut.Bytes().begin(), cut.Bytes().begin() + c.cutBytes);
        const std::string file = folder_.Path() + "/" + c.name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

        const Played played = PlayReport(false, {"-playback", file}, std::string(c.name) + ".win");
        EXPECT_EQ(played.exitCode, 0) << played.log << played.stdoutText;
        std::vector<std::string> expected;
        for (size_t step = 0; step < c.steps.size(); ++step)
            expected.push_back("step " + std::to_string(step + 1) + ": " + c.steps[step]);
        EXPECT_EQ(GameLines(played.log), expected) << played.log;
        EXPECT_NE(played.log.find("Input playback file " + file + " ends in a record cut short (" +
                                  std::to_string(c.cutBytes) + " of 3034 bytes)"),
                  std::string::npos)
            << played.log;
        EXPECT_EQ(played.log.find("playback is off"), std::string::npos) << played.log;
    }
}

// A playback name that is not a file is refused with a message naming it, and the game runs on
// its window's input.
TEST_F(InputRecordFile, NameThatIsNotAFileIsRefused) {
    const std::string file = folder_.Path() + "/folder.rec";
    std::filesystem::create_directories(file);
    const Played played = PlayReport(false, {"-playback", file}, "folder.rec.win");
    EXPECT_EQ(played.exitCode, 0) << played.log << played.stdoutText;
    EXPECT_NE(played.log.find("Input playback file " + file + " is not a file; playback is off"), std::string::npos)
        << played.log;
    const std::vector<std::string> lines = GameLines(played.log);
    EXPECT_EQ(lines.size(), 4u) << played.log;
    for (const std::string& line : lines) EXPECT_NE(line.find(": A 000 B 0 last 0 "), std::string::npos) << line;
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace games
