// Writing and reading the input record file.
#include "game/InputRecordFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Console.h"

namespace {
namespace KW_LOCAL {
// Keeps the options and the single file handle for recording and playback, and converts the frame
// tables to and from fixed-size, little-endian records. The options are set first,
// InputRecord_Open then opens the file in one of the two modes, and each step writes or reads one
// record until the file is closed or fails. A record carries no field tags, so IO_EncodeRecord and
// IO_DecodeRecord must walk the same fields in the same order, and IO_RECORD_SIZE must match what
// they walk.
std::string g_RecordName;
bool g_Recording = false;
bool g_PlayingBack = false;
FILE* g_RecordFile = nullptr;
// Set when playback runs out while the file stays open. IO_IsPlayingBack therefore stays true, and
// IO_StartFrame goes on leaving the window's input alone.
bool g_PlaybackEnded = false;

// Appends fields at a moving offset. It does not know the buffer's length, so the caller must
// provide room for a whole record.
class Writer {
public:
    explicit Writer(uint8_t* out) : m_Out(out) {}
    void U8s(const uint8_t* bytes, size_t n) {
        std::memcpy(m_Out + m_At, bytes, n);
        m_At += n;
    }
    void U16(uint16_t v) {
        // The low byte goes first whatever the machine's own byte order: 0x1234 is stored as 34
        // 12.
        m_Out[m_At++] = static_cast<uint8_t>(v);
        m_Out[m_At++] = static_cast<uint8_t>(v >> 8);
    }
    void I32(int32_t value) {
        // The shifts work on the unsigned bit pattern, so negative values keep their two's
        // complement bytes: -2 is stored as FE FF FF FF.
        uint32_t v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) m_Out[m_At++] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t At() const { return m_At; }

private:
    uint8_t* m_Out;
    size_t m_At = 0;
};

// The counterpart of Writer: each call must ask for the type that was written at that place, or
// the fields after it shift.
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
        // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more shifted by
        // 24 as a signed int would not fit.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_In[m_At++]) << (8 * i);
        return static_cast<int32_t>(v);
    }

private:
    const uint8_t* m_In;
    size_t m_At = 0;
};

// A playback file must be a regular file; anything else is refused with a line naming the file,
// and playback is off. Its length is not checked: a recording cut inside a record (the recorder
// stopped by a kill or a crash, or by a write that came up short) plays its whole records.
bool PlaybackFileIsRegular(FILE* file) {
    // The open handle is examined rather than the name, so the answer is about the file that will
    // be read. The check is needed because on some POSIX systems fopen can open a directory for
    // reading.
    struct stat info;
    if (fstat(fileno(file), &info) != 0) {
        g_pMainConsole->Output("Input playback file %s cannot be read (%s); playback is off\n", g_RecordName.c_str(),
                               std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        g_pMainConsole->Output("Input playback file %s is not a file; playback is off\n", g_RecordName.c_str());
        return false;
    }
    return true;
}
}  // namespace KW_LOCAL
}  // namespace

// Only stores the choice; it takes effect at the next InputRecord_Open. A null name becomes an
// empty one, which InputRecord_Open treats as nothing to open.
void IO_SetRecordOptions(const char* fileName, bool record, bool playback) {
    using namespace KW_LOCAL;
    g_RecordName = fileName != nullptr ? fileName : "";
    g_Recording = record;
    g_PlayingBack = playback;
}

// The option alone is not enough: until the file is open, and after a failure has closed it, the
// answer is false.
bool IO_IsRecording() { return KW_LOCAL::g_Recording && KW_LOCAL::g_RecordFile != nullptr; }
bool IO_IsPlayingBack() { return KW_LOCAL::g_PlayingBack && KW_LOCAL::g_RecordFile != nullptr; }

void IO_EncodeRecord(const FrameInput& f, uint8_t* out) {
    KW_LOCAL::Writer w(out);
    w.U16(f.lastChar);
    // The units behind the terminator are written too, which keeps the record length constant.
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
}

void IO_DecodeRecord(const uint8_t* in, FrameInput* frame) {
    FrameInput& f = *frame;
    KW_LOCAL::Reader r(in);
    f.lastChar = r.U16();
    for (int i = 0; i < IO_TEXT_UNITS; ++i) f.typedText[i] = r.U16();
    // Forces an end inside the table, so that text from a file without a terminator cannot run
    // past it.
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
}

// May be called with no file open. The options stay as they are, so a caller that gives up on the
// file must also clear its flag.
void InputRecord_Close() {
    using namespace KW_LOCAL;
    if (g_RecordFile != nullptr) {
        std::fclose(g_RecordFile);
        g_RecordFile = nullptr;
    }
    g_PlaybackEnded = false;
}

void InputRecord_Open() {
    using namespace KW_LOCAL;
    if ((!g_Recording && !g_PlayingBack) || g_RecordName.empty()) return;
    // A second start would otherwise lose the old handle. Playback then begins again at the first
    // record.
    InputRecord_Close();
    if (g_PlayingBack) {
        // Both modes share g_RecordFile, so with this flag left on IO_IsRecording would be true
        // for a file opened for reading.
        g_Recording = false;
        g_RecordFile = std::fopen(g_RecordName.c_str(), "rb");
        if (g_RecordFile == nullptr) {
            g_pMainConsole->Output("Input playback file %s cannot be opened (%s); playback is off\n",
                                   g_RecordName.c_str(), std::strerror(errno));
            g_PlayingBack = false;
            return;
        }
        // setvbuf has to come before any other operation on the stream.
        std::setvbuf(g_RecordFile, nullptr, _IONBF, 0);
        if (!PlaybackFileIsRegular(g_RecordFile)) {
            InputRecord_Close();
            g_PlayingBack = false;
        }
        return;
    }
    // This mode empties an existing file, so each start replaces the earlier recording.
    g_RecordFile = std::fopen(g_RecordName.c_str(), "w+b");
    if (g_RecordFile == nullptr) {
        g_pMainConsole->Output("Unable to open input record file %s (%s)\n", g_RecordName.c_str(), std::strerror(errno));
        g_Recording = false;
        return;
    }
    std::setvbuf(g_RecordFile, nullptr, _IONBF, 0);
}

void InputRecord_WriteFrame(const FrameInput& frame) {
    using namespace KW_LOCAL;
    if (!IO_IsRecording()) return;
    uint8_t record[IO_RECORD_SIZE];
    IO_EncodeRecord(frame, record);
    // A short write or a failed flush ends the recording for good, as a further record after a
    // partial one would be read from the wrong offset.
    if (std::fwrite(record, 1, sizeof(record), g_RecordFile) != sizeof(record) || std::fflush(g_RecordFile) != 0) {
        g_pMainConsole->Output("Unable to write input record file %s; recording is off\n", g_RecordName.c_str());
        InputRecord_Close();
        g_Recording = false;
    }
}

bool InputRecord_ReadFrame(FrameInput* frame) {
    using namespace KW_LOCAL;
    if (!IO_IsPlayingBack() || g_PlaybackEnded) return false;
    uint8_t record[IO_RECORD_SIZE];
    // At the end of the file, or at a last record cut short, playback input stops: the frame
    // tables keep what the step start left, and the window's input is not taken either. The
    // bytes of a cut record are never played.
    const size_t got = std::fread(record, 1, sizeof(record), g_RecordFile);
    // Reading exactly up to the end gives 0 bytes and no error, and playback stops without a log
    // line. The data is still in the local buffer, so the frame is untouched in each of these
    // cases.
    if (got != sizeof(record)) {
        if (std::ferror(g_RecordFile))
            g_pMainConsole->Output("Input playback file %s could not be read further (%s); playback input stops\n",
                                   g_RecordName.c_str(), std::strerror(errno));
        else if (got > 0)
            g_pMainConsole->Output("Input playback file %s ends in a record cut short (%zu of %d bytes); "
                                   "playback input stops\n",
                                   g_RecordName.c_str(), got, IO_RECORD_SIZE);
        g_PlaybackEnded = true;
        return false;
    }
    IO_DecodeRecord(record, frame);
    return true;
}
