/*
 * Reads the game's header chunk, its options chunk and the separate debug file into the globals
 * g_GameHeader, g_GameOptions and g_DebugFile. Header_ReadValues takes over the names, game id,
 * flags and window size, while GEN8_Load adds the room order and the last instance and tile ids;
 * both pick field offsets by the format version in the chunk's second byte. Lengths and counts are
 * checked before the fields behind them are read, and damage to the header or options is reported
 * through DataFile_Fail. Options_Load tells two layouts apart by the sign of the first word. The
 * debug file is optional: its loader keeps only list offsets, and the lookup functions follow them
 * on demand, answering null when something is absent.
 */
#include "game/GameHeader.h"

#include <cstring>

#include "core/Console.h"
#include "core/Constants.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "game/DataFile.h"
#include "game/DataFileChunks.h"
#include "game/ErrorReport.h"

GameHeaderValues g_GameHeader;
GameOptionValues g_GameOptions;
RunnerSettings g_RunnerSettings;

void RunnerSettings_SetVertexBufferMethod(int32_t method) {
    // Both flags come from one number, so they can never end up on together; method 1 turns both
    // off.
    if (method < 0 || method > 2) return;
    g_RunnerSettings.singleVertexBuffer = method == 0;
    g_RunnerSettings.noVertexBuffer = method == 2;
}
DebugFileState g_DebugFile;
bool g_ExternalsDisabled = false;

namespace {
namespace KW_LOCAL {

// Null stays null, which Game_DisplayName depends on to fall back to the default caption.
char* CopyText(const char* text) { return text ? String_Duplicate(text) : nullptr; }

// Takes ownership of value and frees the text it replaces, so reading the header again does not
// leak. The value must come from the memory manager, as String_Duplicate's does, or be null.
void Replace(char** field, char* value) {
    if (*field) MEM_FREE(*field);
    *field = value;
}

// A text reference of the header (0 means none); false when it is not a text of the file.
bool HeaderText(const DataFileView& view, const DataChunk& chunk, uint32_t at, const char** out, const char* what) {
    const uint32_t reference = view.U32(chunk.offset + at);
    *out = nullptr;
    // A missing text is a success with *out null; only a reference that leads to no text fails the
    // load.
    if (reference == 0) return true;
    *out = view.Text(reference);
    if (!*out) return DataFile_Fail("the header's %s is not a text of the file", what);
    return true;
}

// The number of header bytes a format version reads.
uint32_t HeaderLength(uint8_t format) {
    // Each length ends just behind the last fixed field that version reads: 120 + 4 = 124 for the
    // Steam id, 112 + 8 = 120 for the option bits, 100 + 4 = 104 for the display name, 68 + 4 = 72
    // for the info flags. The tests run from the newest format down, so the first match wins.
    if (format >= 13) return 124;
    if (format >= 12) return 120;
    if (format > 10) return 112;
    if (format > 9) return 104;
    if (format > 7) return 72;
    return 36;
}

// Where the room order lies in the header, by format version.
uint32_t RoomOrderAt(uint8_t format) {
    // The offset is that of the count word; the room numbers follow it. Formats 8 and 9 have it at
    // 100, beyond the 72 bytes HeaderLength asks for, so GEN8_Load checks the chunk's length
    // against this offset separately.
    if (format < 8) return 36;
    if (format <= 9) return 100;
    if (format == 10) return 104;
    if (format == 11) return 112;
    if (format == 12) return 120;
    if (format == 13) return 124;
    return 128;
}

// A decimal integer of a constant's value text (optional sign and digits, blanks around).
int32_t DecimalInt(const char* text) {
    // A missing text counts as 0, and so does one without digits. Reading stops at the first
    // character that is not a digit, so "12abc" gives 12.
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    // The sign is stepped over whether it is plus or minus; only a minus sets the flag.
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t v = 0;
    while (*text >= '0' && *text <= '9') {
        v = v * 10 + (*text++ - '0');
        // Holding the value at 2147483648 keeps a long row of digits from overflowing the 64-bit
        // sum. It is one more than the largest int32 so that "-2147483648" still comes out
        // exactly.
        if (v > 0x7FFFFFFF) v = 0x80000000ll;
    }
    if (negative) v = -v;
    // Only a positive value can still be too large here: "2147483648" becomes 2147483647, while
    // its negative already fits.
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    return static_cast<int32_t>(v);
}

}  // namespace KW_LOCAL
}  // namespace

// --- the header ----------------------------------------------------------------------------------

bool Header_ReadValues(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    // The format version is the second byte, so two bytes must be there before the needed length
    // can even be worked out.
    if (chunk.length < 2) return DataFile_Fail("the header chunk is too short (%u bytes)", chunk.length);
    const uint8_t format = view.base[chunk.offset + 1];
    const uint32_t needed = HeaderLength(format);
    if (chunk.length < needed)
        return DataFile_Fail("the header of format %d needs %u bytes, the chunk holds %u", format, needed, chunk.length);
    const char *config, *project, *display = nullptr, *game;
    // Formats below 8 keep their room order where later formats keep the project name.
    project = nullptr;
    // All texts are resolved before the first global is written, so a bad reference leaves
    // g_GameHeader as it was.
    if (!HeaderText(view, chunk, 4, &game, "game name") || !HeaderText(view, chunk, 8, &config, "configuration name") ||
        (format > 7 && !HeaderText(view, chunk, 40, &project, "project name")))
        return false;
    if (format > 9 && !HeaderText(view, chunk, 100, &display, "display name")) return false;
    g_GameHeader.flags = view.base[chunk.offset];
    g_GameHeader.formatVersion = format;
    // Points into the loaded data and is not freed by Header_Free; the other names are copies that
    // g_GameHeader owns.
    g_GameHeader.gameName = game;
    Replace(&g_GameHeader.configName, CopyText(config));
    Replace(&g_GameHeader.projectName, CopyText(project));
    g_GameHeader.gameId = view.I32(chunk.offset + 20);
    if (format > 7) g_GameHeader.infoFlags = view.U32(chunk.offset + 68);
    // Must follow the reading of infoFlags, and g_ExternalsDisabled in turn must follow this line.
    // A set g_GameExitPathSet turns this on even when the header's flag is clear.
    g_GameHeader.steam = (g_GameHeader.infoFlags & INFO_STEAM) != 0 || g_GameExitPathSet;
    g_ExternalsDisabled = g_GameHeader.steam || g_RunnerSettings.switchSteam;
    if (format > 9) Replace(&g_GameHeader.displayName, CopyText(display));
    // Formats before 13 have no such field; 0 then means that the game does not use Steam.
    g_GameHeader.steamAppId = format >= 13 ? view.U32(chunk.offset + 120) : 0;
    if (format >= 12) {
        uint64_t bits;
        // Copied bytewise because the field's address in the data need not be aligned for a 64-bit
        // read.
        std::memcpy(&bits, view.base + chunk.offset + 112, 8);
        g_GameHeader.optionBits = bits;
    } else {
        // Formats before 12 carry no option bits, so every bit counts as set, the same as the
        // struct's default.
        g_GameHeader.optionBits = ~0ull;
    }
    if (format > 7) {
        g_GameHeader.windowWidth = view.I32(chunk.offset + 60);
        g_GameHeader.windowHeight = view.I32(chunk.offset + 64);
        // The application surface starts out at the window's size; GEN8_Load does not touch it.
        g_GameHeader.appSurfaceWidth = g_GameHeader.windowWidth;
        g_GameHeader.appSurfaceHeight = g_GameHeader.windowHeight;
    }
    return true;
}

// Repeats the length checks of Header_ReadValues, so it does not depend on that pass having
// succeeded. Every check comes before the first write to g_GameHeader; a refused chunk changes
// nothing.
bool GEN8_Load(const DataFileView& view, const DataChunk& chunk) {
    if (chunk.length < 2) return DataFile_Fail("the header chunk is too short (%u bytes)", chunk.length);
    const uint8_t format = view.base[chunk.offset + 1];
    const uint32_t needed = KW_LOCAL::HeaderLength(format);
    if (chunk.length < needed)
        return DataFile_Fail("the header of format %d needs %u bytes, the chunk holds %u", format, needed, chunk.length);
    const uint32_t orderAt = KW_LOCAL::RoomOrderAt(format);
    // Ensures that the count word can be read, and that the subtraction in the count check below
    // cannot wrap around.
    if (chunk.length < orderAt + 4) return DataFile_Fail("the header has no room order");
    const int32_t lastInstanceId = view.I32(chunk.offset + 12);
    // New instances take the ids after it; a negative one could never be found by its id.
    if (lastInstanceId < 0)
        return DataFile_Fail("the header's last instance id is %d; instance ids are never negative", lastInstanceId);
    const uint32_t orderCount = view.U32(chunk.offset + orderAt);
    // Dividing the remaining bytes avoids the overflow that multiplying a huge count by 4 could
    // cause. In format 13 the order lies at 124, so a chunk of 140 bytes leaves 140 - 124 - 4 = 12
    // bytes, room for at most 3 rooms.
    if (orderCount > (chunk.length - orderAt - 4) / 4)
        return DataFile_Fail("the room order of %u rooms runs past the header", orderCount);

    // Borrowed from the loaded data, so it is valid only as long as that data is.
    g_GameHeader.header = view.base + chunk.offset;
    g_GameHeader.flags = view.base[chunk.offset];
    g_GameHeader.formatVersion = format;
    g_GameData.newFormat = format > 14;
    g_GameHeader.gameId = view.I32(chunk.offset + 20);
    g_GameHeader.lastInstanceId = lastInstanceId;
    g_GameHeader.lastTileId = view.I32(chunk.offset + 16);
    if (format > 7) {
        g_GameHeader.windowWidth = view.I32(chunk.offset + 60);
        g_GameHeader.windowHeight = view.I32(chunk.offset + 64);
        g_GameHeader.infoFlags = view.U32(chunk.offset + 68);
    }
    // A second load must release the earlier array. The pointer is then cleared because an empty
    // order allocates nothing.
    if (g_GameHeader.roomOrder) MEM_FREE(g_GameHeader.roomOrder);
    g_GameHeader.roomOrder = nullptr;
    g_GameHeader.roomOrderCount = static_cast<int32_t>(orderCount);
    if (orderCount > 0) {
        g_GameHeader.roomOrder = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * orderCount));
        for (uint32_t i = 0; i < orderCount; ++i) g_GameHeader.roomOrder[i] = view.I32(chunk.offset + orderAt + 4 + 4 * i);
    }
    // ObjectModel() tests infoFlags, so this has to come after they are read. The global is set
    // before the hook runs, so code called from the hook already sees it.
    g_ObjectModelEnabled = g_GameHeader.ObjectModel();
    if (g_GameHeader.ObjectModel() && g_GameDataHooks.initObjectModel) g_GameDataHooks.initObjectModel();
    return true;
}

void Header_Free() {
    using namespace KW_LOCAL;
    // The owned texts and the room order have to go first: the assignment at the end overwrites
    // their pointers with defaults and would leak them.
    Replace(&g_GameHeader.configName, nullptr);
    Replace(&g_GameHeader.projectName, nullptr);
    Replace(&g_GameHeader.displayName, nullptr);
    if (g_GameHeader.roomOrder) MEM_FREE(g_GameHeader.roomOrder);
    g_GameHeader = GameHeaderValues{};
}

// --- the options chunk ---------------------------------------------------------------------------

void Options_FreeConstants() {
    // Names and values are parallel arrays of constantCount entries, each entry an allocation of
    // its own. With the count back at 0 and both arrays null, a second call does nothing.
    for (int32_t i = 0; i < g_GameOptions.constantCount; ++i) {
        if (g_GameOptions.constantNames[i]) MEM_FREE(g_GameOptions.constantNames[i]);
        if (g_GameOptions.constantValues[i]) MEM_FREE(g_GameOptions.constantValues[i]);
    }
    if (g_GameOptions.constantNames) MEM_FREE(g_GameOptions.constantNames);
    if (g_GameOptions.constantValues) MEM_FREE(g_GameOptions.constantValues);
    g_GameOptions.constantNames = nullptr;
    g_GameOptions.constantValues = nullptr;
    g_GameOptions.constantCount = 0;
}

void Options_Reset() {
    // Must come before the struct is overwritten, which would lose the constant arrays.
    Options_FreeConstants();
    // Carried across the reset, since the assignment of a default struct would turn it off.
    const bool newAudio = g_GameOptions.newAudio;
    g_GameOptions = GameOptionValues{};
    g_GameOptions.newAudio = newAudio;
    // The reset shows the error form again, undoing -noerrors.
    g_ShowErrors = true;
}

namespace {
namespace KW_LOCAL {

// Reads a count word at countAt followed by pairs of text references, 8 bytes a pair. The caller
// must have checked that the chunk holds countAt + 4 bytes; Options_Load does so with 64 for
// offset 60 and 144 for offset 140.
bool LoadConstants(const DataFileView& view, const DataChunk& chunk, uint32_t countAt) {
    const uint32_t count = view.U32(chunk.offset + countAt);
    // With the count at 60, a chunk of 80 bytes has 80 - 60 - 4 = 16 bytes left, so at most 2
    // constants.
    if (count > (chunk.length - countAt - 4) / 8)
        return DataFile_Fail("the options chunk lists %u constants beyond its end", count);
    // Check every text before anything is kept.
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = chunk.offset + countAt + 4 + 8ull * i;
        if (!view.Text(view.U32(at)) || !view.Text(view.U32(at + 4)))
            return DataFile_Fail("constant %u of the options chunk is not a text of the file", i);
    }
    // The old constants go only once the new list has passed its checks; a damaged list leaves
    // them in place.
    Options_FreeConstants();
    if (count == 0) return true;
    g_GameOptions.constantNames = static_cast<char**>(MEM_ALLOC(sizeof(char*) * count));
    g_GameOptions.constantValues = static_cast<char**>(MEM_ALLOC(sizeof(char*) * count));
    g_GameOptions.constantCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = chunk.offset + countAt + 4 + 8ull * i;
        const char* name = view.Text(view.U32(at));
        const char* value = view.Text(view.U32(at + 4));
        // The texts are duplicated so that the constants own their memory and
        // Options_FreeConstants can free each one.
        g_GameOptions.constantNames[i] = String_Duplicate(name);
        g_GameOptions.constantValues[i] = String_Duplicate(value);
        // Each match assigns, so the last of several constants with this name decides. Without
        // one, the version keeps its earlier value.
        if (std::strcmp(name, "VersionMajor") == 0) g_GameOptions.versionMajor = DecimalInt(value);
        if (std::strcmp(name, "VersionMinor") == 0) g_GameOptions.versionMinor = DecimalInt(value);
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

bool Options_Load(const DataFileView& view, const DataChunk& chunk) {
    if (chunk.length < 4) return DataFile_Fail("the options chunk is too short (%u bytes)", chunk.length);
    // A negative first word marks the layout with a flag word. In the other layout the same word
    // is already the full-screen switch, which is why on(0) reads it again.
    const int32_t marker = view.I32(chunk.offset);
    const uint64_t o = chunk.offset;
    GameOptionValues& opt = g_GameOptions;
    if (marker < 0) {
        if (chunk.length < 64) return DataFile_Fail("the options chunk is too short (%u bytes)", chunk.length);
        // Refused without an error pending, unlike the length checks, so the caller can ignore the
        // chunk and go on.
        if (view.U32(o + 4) != 2) return false;
        const uint32_t flags = view.U32(o + 8);
        // The whole word is kept as well, so bits without a field of their own stay available.
        opt.rawFlags = flags;
        opt.fullScreen = flags & 0x1;
        opt.newAudio = flags & 0x4;
        opt.showCursor = flags & 0x10;
        opt.switchDisplayMode = flags & 0x80;
        opt.altEnter = flags & 0x200;
        opt.freezeWhenInactive = flags & 0x8000;
        opt.errorsAbort = flags & 0x200000;
        opt.unsetVariableFails = flags & 0x400000;
        opt.scale = view.I32(o + 16);
        opt.windowColour = view.U32(o + 20);
        opt.colourDepthCode = view.I32(o + 24);
        opt.resolutionCode = view.I32(o + 28);
        opt.frequencyCode = view.I32(o + 32);
        if (!KW_LOCAL::LoadConstants(view, chunk, 60)) return false;
    } else {
        if (chunk.length < 144) return DataFile_Fail("the options chunk is too short (%u bytes)", chunk.length);
        // This layout spends a 32-bit word on each switch, and any value but 0 turns it on.
        auto on = [&](uint32_t at) { return view.U32(o + at) != 0; };
        // There is no flag word in this layout, so one left by an earlier load must not remain.
        opt.rawFlags = 0;
        opt.fullScreen = on(0);
        opt.newAudio = on(8);
        opt.showCursor = on(16);
        opt.scale = view.I32(o + 20);
        opt.windowColour = view.U32(o + 32);
        opt.switchDisplayMode = on(36);
        opt.colourDepthCode = view.I32(o + 40);
        opt.resolutionCode = view.I32(o + 44);
        opt.frequencyCode = view.I32(o + 48);
        opt.altEnter = on(60);
        opt.freezeWhenInactive = on(88);
        opt.errorsAbort = on(128);
        opt.unsetVariableFails = on(132);
        if (!KW_LOCAL::LoadConstants(view, chunk, 140)) return false;
    }
    // Has to follow both layouts, because each of them writes fullScreen and the command line must
    // win.
    if (g_RunnerSettings.switchInAWindow) opt.fullScreen = false;
    return true;
}

bool Options_PrepareConstants() {
    // Hands over only the names and their count; the value texts stay in g_GameOptions.
    return Code_Constant_AddFromData(g_GameOptions.constantNames, g_GameOptions.constantCount);
}

// --- the debug file ------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

bool DebugList(const DataFileView& view, const DataChunk& chunk, uint32_t* list) {
    uint32_t count;
    // On a bad list the offset stays 0, which the lookups take as absent. No real list can start
    // at 0, since the first chunk's body begins at byte 16.
    if (!ChunkListCount(view, chunk, &count)) return false;
    *list = chunk.offset;
    return true;
}

// The reference at index i of a kept list, 0 when the list or the index is absent.
uint32_t DebugListEntry(uint32_t list, int32_t i) {
    const DataFileView& view = g_DebugFile.view;
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    // Entries follow the count word: for a list at 16, index 2 is read at 16 + 4 + 8 = 28.
    if (!list || i < 0 || static_cast<uint32_t>(i) >= view.U32(list)) return 0;
    return view.U32(list + 4 + 4ull * static_cast<uint32_t>(i));
}

}  // namespace KW_LOCAL
}  // namespace

bool DebugFile_Load(uint8_t* data, uint64_t size) {
    using namespace KW_LOCAL;
    // Releases an earlier debug file and resets all three list offsets, so none of them can refer
    // to the new data by mistake.
    DebugFile_Free();
    g_DebugFile.view.base = data;
    g_DebugFile.view.size = data ? size : 0;
    const DataFileView& view = g_DebugFile.view;
    // The word at 4 counts the bytes behind the first 8: a file of 100 bytes must say 92. A file
    // that does not fit still answers true, because debug data is optional; it stays owned by the
    // view with no lists set. The upper limit exists because chunk and list offsets are kept in 32
    // bits.
    if (!data || size < 8 || size > 0xFFFFFFFFull || static_cast<uint64_t>(view.U32(4)) + 8 != size) return true;
    uint64_t offset = 8;
    while (offset + 8 <= size) {
        const uint32_t length = view.U32(offset + 4);
        const ChunkTagText tag = Chunk_TagText(view.base + offset);
        // A chunk that claims more bytes than are left ends the walk; lists found before it stay
        // usable.
        if (!view.Has(offset + 8, length)) break;
        g_pMainConsole->Output("Process Chunk: %s   %d\n", tag.text, static_cast<int>(length));
        DataChunk chunk{static_cast<uint32_t>(offset + 8), length};
        // An empty chunk has no count word to read.
        if (length > 0) {
            if (std::memcmp(tag.text, "DBGI", 4) == 0) DebugList(view, chunk, &g_DebugFile.debugInfoList);
            if (std::memcmp(tag.text, "SCPT", 4) == 0) DebugList(view, chunk, &g_DebugFile.sourceList);
            if (std::memcmp(tag.text, "INST", 4) == 0) DebugList(view, chunk, &g_DebugFile.instanceList);
        }
        // Chunks follow one another without padding. The 64-bit sum keeps a large length from
        // wrapping the offset back to an earlier chunk.
        offset += 8ull + length;
    }
    return true;
}

void DebugFile_Free() {
    // Ends the life of the debug words handed out by DebugFile_DebugInfo too, since they point
    // into this buffer.
    if (g_DebugFile.view.base) MEM_FREE(g_DebugFile.view.base);
    g_DebugFile = DebugFileState{};
}

namespace {
namespace KW_LOCAL {

// The text a list entry's record names by its first word.
const char* RecordText(uint32_t list, int32_t i) {
    // Two steps lead to the text: the list entry gives the record's offset, and the record's first
    // word is the text reference. A missing entry or a record outside the file gives null.
    const uint32_t record = DebugListEntry(list, i);
    const DataFileView& view = g_DebugFile.view;
    if (!record || !view.Has(record, 4)) return nullptr;
    return view.Text(view.U32(record));
}

}  // namespace KW_LOCAL
}  // namespace

const char* DebugFile_SourceText(int32_t codeIndex) { return KW_LOCAL::RecordText(g_DebugFile.sourceList, codeIndex); }

const char* DebugFile_InstanceName(int32_t i) { return KW_LOCAL::RecordText(g_DebugFile.instanceList, i); }

// The record is a count word followed by that many 32-bit words. The result points into the file's
// buffer, so the caller must not free it, and wordCount must not be null because it is written
// first.
const uint8_t* DebugFile_DebugInfo(int32_t codeIndex, int32_t* wordCount) {
    *wordCount = 0;
    const uint32_t record = KW_LOCAL::DebugListEntry(g_DebugFile.debugInfoList, codeIndex);
    const DataFileView& view = g_DebugFile.view;
    if (!record || !view.Has(record, 4)) return nullptr;
    const uint32_t n = view.U32(record);
    // The limit keeps the byte size within a signed 32-bit number: 0x1FFFFFFF words are 2147483644
    // bytes.
    if (n > 0x1FFFFFFF || !view.Has(record + 4ull, 4ull * n)) return nullptr;
    *wordCount = static_cast<int32_t>(n);
    return view.base + record + 4;
}
