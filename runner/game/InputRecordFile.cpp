// Writing and reading the input record file.
#include "game/InputRecordFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/Console.h"

namespace {
std::string g_RecordName;
bool g_Recording = false;
bool g_PlayingBack = false;
FILE* g_RecordFile = nullptr;
bool g_PlaybackEnded = false;

class Writer {
public:
    explicit Writer(uint8_t* out) : m_Out(out) {}
    void U8s(const uint8_t* bytes, size_t n) {
        std::memcpy(m_Out + m_At, bytes, n);
        m_At += n;
    }
    void U16(uint16_t v) {
        m_Out[m_At++] = static_cast<uint8_t>(v);
        m_Out[m_At++] = static_cast<uint8_t>(v >> 8);
    }
    void I32(int32_t value) {
        uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) m_Out[m_At++] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t At() const { return m_At; }

private:
    uint8_t* m_Out;
    size_t m_At = 0;
};

class Reader {
public:
    explicit Reader(const uint8_t* in) : m_In(in) {}
    void U8s(uint8_t* bytes, size_t n) {
        std::memcpy(bytes, m_In + m_At, n);
        m_At += n;
    }
    uint16_t U16() {
        uint16_t v = static_cast<uint16_t>(m_In[m_At] | (m_In[m_At + 1] << 8));
        m_At += 2;
        return v;
    }
    int32_t I32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_In[m_At++]) << (8 * i);
        return static_cast<int32_t>(v);
    }

private:
    const uint8_t* m_In;
    size_t m_At = 0;
};

void PutU32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
           (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

bool ReadHeader(FILE* file) {
    uint8_t header[IO_RECORD_HEADER_SIZE];
    if (std::fread(header, 1, sizeof(header), file) != sizeof(header)) return false;
    return std::memcmp(header, IO_RECORD_MAGIC, 4) == 0 && GetU32(header + 4) == IO_RECORD_VERSION &&
           GetU32(header + 8) == static_cast<uint32_t>(IO_RECORD_SIZE);
}
}  // namespace

void IO_SetRecordOptions(const char* fileName, bool record, bool playback) {
    g_RecordName = fileName != nullptr ? fileName : "";
    g_Recording = record;
    g_PlayingBack = playback;
}

bool IO_IsRecording() { return g_Recording && g_RecordFile != nullptr; }
bool IO_IsPlayingBack() { return g_PlayingBack && g_RecordFile != nullptr; }

void IO_EncodeRecord(const FrameInput& f, uint8_t* out) {
    Writer w(out);
    w.U16(f.lastChar);
    for (int i = 0; i < IO_TEXT_UNITS; ++i) w.U16(f.typedText[i]);
    w.I32(f.lastKey);
    w.I32(f.currentKey);
    w.U8s(f.keyDown, IO_KEY_COUNT);
    w.U8s(f.keyReleased, IO_KEY_COUNT);
    w.U8s(f.keyPressed, IO_KEY_COUNT);
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) w.I32(f.lastButton[d]);
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) w.I32(f.currentButton[d]);
    w.U8s(f.mouseDown, sizeof(f.mouseDown));
    w.U8s(f.mouseReleased, sizeof(f.mouseReleased));
    w.U8s(f.mousePressed, sizeof(f.mousePressed));
    w.U8s(f.wheelUp, IO_MOUSE_DEVICES);
    w.U8s(f.wheelDown, IO_MOUSE_DEVICES);
    w.I32(f.cursorX);
    w.I32(f.cursorY);
    w.I32(f.mouseX);
    w.I32(f.mouseY);
    // The device pointers that mouse_x and mouse_y read.
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) w.I32(f.deviceX[d]);
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) w.I32(f.deviceY[d]);
}

void IO_DecodeRecord(const uint8_t* in, FrameInput* frame) {
    FrameInput& f = *frame;
    Reader r(in);
    f.lastChar = r.U16();
    for (int i = 0; i < IO_TEXT_UNITS; ++i) f.typedText[i] = r.U16();
    f.typedText[IO_TEXT_UNITS - 1] = 0;
    f.lastKey = r.I32();
    f.currentKey = r.I32();
    r.U8s(f.keyDown, IO_KEY_COUNT);
    r.U8s(f.keyReleased, IO_KEY_COUNT);
    r.U8s(f.keyPressed, IO_KEY_COUNT);
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) f.lastButton[d] = r.I32();
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) f.currentButton[d] = r.I32();
    r.U8s(f.mouseDown, sizeof(f.mouseDown));
    r.U8s(f.mouseReleased, sizeof(f.mouseReleased));
    r.U8s(f.mousePressed, sizeof(f.mousePressed));
    r.U8s(f.wheelUp, IO_MOUSE_DEVICES);
    r.U8s(f.wheelDown, IO_MOUSE_DEVICES);
    f.cursorX = r.I32();
    f.cursorY = r.I32();
    f.mouseX = r.I32();
    f.mouseY = r.I32();
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) f.deviceX[d] = r.I32();
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) f.deviceY[d] = r.I32();
}

void InputRecord_Close() {
    if (g_RecordFile != nullptr) {
        std::fclose(g_RecordFile);
        g_RecordFile = nullptr;
    }
    g_PlaybackEnded = false;
}

void InputRecord_Open() {
    if ((!g_Recording && !g_PlayingBack) || g_RecordName.empty()) return;
    InputRecord_Close();
    if (g_PlayingBack) {
        g_Recording = false;
        g_RecordFile = std::fopen(g_RecordName.c_str(), "rb");
        if (g_RecordFile == nullptr) {
            g_pMainConsole->Output("Unable to open input playback file %s\n", g_RecordName.c_str());
            g_PlayingBack = false;
            return;
        }
        std::setvbuf(g_RecordFile, nullptr, _IONBF, 0);
        if (!ReadHeader(g_RecordFile)) {
            g_pMainConsole->Output("Input playback file %s is not an input recording of this runner; playback is off\n",
                                   g_RecordName.c_str());
            InputRecord_Close();
            g_PlayingBack = false;
        }
        return;
    }
    g_RecordFile = std::fopen(g_RecordName.c_str(), "w+b");
    if (g_RecordFile == nullptr) {
        g_pMainConsole->Output("Unable to open input record file %s\n", g_RecordName.c_str());
        g_Recording = false;
        return;
    }
    std::setvbuf(g_RecordFile, nullptr, _IONBF, 0);
    uint8_t header[IO_RECORD_HEADER_SIZE];
    std::memcpy(header, IO_RECORD_MAGIC, 4);
    PutU32(header + 4, IO_RECORD_VERSION);
    PutU32(header + 8, IO_RECORD_SIZE);
    if (std::fwrite(header, 1, sizeof(header), g_RecordFile) != sizeof(header) || std::fflush(g_RecordFile) != 0) {
        g_pMainConsole->Output("Unable to write input record file %s; recording is off\n", g_RecordName.c_str());
        InputRecord_Close();
        g_Recording = false;
    }
}

void InputRecord_WriteFrame(const FrameInput& frame) {
    if (!IO_IsRecording()) return;
    uint8_t record[IO_RECORD_SIZE];
    IO_EncodeRecord(frame, record);
    if (std::fwrite(record, 1, sizeof(record), g_RecordFile) != sizeof(record) || std::fflush(g_RecordFile) != 0) {
        g_pMainConsole->Output("Unable to write input record file %s; recording is off\n", g_RecordName.c_str());
        InputRecord_Close();
        g_Recording = false;
    }
}

bool InputRecord_ReadFrame(FrameInput* frame) {
    if (!IO_IsPlayingBack() || g_PlaybackEnded) return false;
    uint8_t record[IO_RECORD_SIZE];
    // A short record at the end is not applied: playback input stops there.
    if (std::fread(record, 1, sizeof(record), g_RecordFile) != sizeof(record)) {
        g_PlaybackEnded = true;
        return false;
    }
    IO_DecodeRecord(record, frame);
    return true;
}
