/*
 * Loads the game data in two passes and prepares the result. Code_Load resets g_GameData and reads
 * the header values, strings, code records and variable counts; GameData_ProcessChunks then hands
 * every non-empty chunk to its loader. Both go through Chunk_Walk, which checks the bounds of each
 * chunk before a visitor sees it. LoadGameData walks the view that Code_Load left in g_GameData,
 * so the header pass has to come first. Damage found on the way is recorded by DataFile_Fail and
 * stays pending until DataFile_ReportLoadError shows it.
 */
#include "game/DataFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Console.h"
#include "core/Constants.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "game/DataFileChunks.h"
#include "game/GameHeader.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Scripts.h"

GameDataState g_GameData;
GameDataHooks g_GameDataHooks;

namespace {
namespace KW_LOCAL {

constexpr size_t LOAD_ERROR_SIZE = 1024;
char g_LoadError[LOAD_ERROR_SIZE];
// The text in g_LoadError counts only while this is set; it is also what makes the walks stop.
bool g_LoadErrorPending = false;

// Owned here: DataFile_SetData allocates and frees it, and the rest of the loader holds plain
// pointers into it.
uint8_t* g_pDataCopy = nullptr;
size_t g_DataCopySize = 0;

// True when the data is a FORM container whose stored length is its size minus 8.
bool LengthMatches(const DataFileView& view) {
    // The stored length sits in bytes 4 to 7, so a shorter file has none to read.
    if (view.size < 8) return false;
    // Added in 64 bits, so a stored length near 0xFFFFFFFF cannot wrap around to a small size. A
    // file of 1000 bytes has to store 992.
    return static_cast<uint64_t>(view.U32(4)) + 8 == view.size;
}

void ShowMessage(const char* text) {
    if (g_GameDataHooks.showMessage)
        g_GameDataHooks.showMessage(text);
    else
        g_pMainConsole->Output("%s\n", text);
}

}  // namespace KW_LOCAL
}  // namespace

// The four tag bytes have no terminator in the file. The text is returned by value, so it can be
// used directly as a print argument without a shared buffer.
ChunkTagText Chunk_TagText(const uint8_t* tag) {
    ChunkTagText t{};
    for (int i = 0; i < 4; ++i) t.text[i] = (tag[i] >= 0x20 && tag[i] < 0x7f) ? static_cast<char>(tag[i]) : '?';
    t.text[4] = 0;
    return t;
}

// Answers false in every case, so a loader can record the damage and leave with one return
// statement.
bool DataFile_Fail(const char* format, ...) {
    using namespace KW_LOCAL;
    // The first damage wins; later failures are often only its consequences and must not replace
    // the text.
    if (g_LoadErrorPending) return false;
    // Kept 64 bytes shorter than g_LoadError to leave room for the fixed heading of 40 characters,
    // so the combined text is not cut a second time.
    char detail[LOAD_ERROR_SIZE - 64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof(detail), format, args);
    va_end(args);
    std::snprintf(g_LoadError, sizeof(g_LoadError), "Error on load\nThe game file is damaged: %s", detail);
    g_LoadErrorPending = true;
    return false;
}

bool DataFile_HasError() { return KW_LOCAL::g_LoadErrorPending; }
const char* DataFile_ErrorText() { return KW_LOCAL::g_LoadErrorPending ? KW_LOCAL::g_LoadError : ""; }
void DataFile_ClearError() {
    KW_LOCAL::g_LoadErrorPending = false;
    KW_LOCAL::g_LoadError[0] = 0;
}

void DataFile_ShowError(const char* text, bool fatal) {
    if (g_GameDataHooks.showError)
        g_GameDataHooks.showError(text, fatal);
    else
        ReportRuntimeError(text, fatal);
}

// Returns only when nothing is pending or an exit path is set, so callers still have to answer
// false after it. The error stays pending after being shown.
void DataFile_ReportLoadError() {
    using namespace KW_LOCAL;
    if (!g_LoadErrorPending) return;
    g_pMainConsole->Output("%s\n", g_LoadError);
    DataFile_ShowError(g_LoadError, true);
    if (g_GameExitPathSet) {
        RoomChangeCode = -100;
        return;
    }
    Process_Exit(1);
}

// Frees the old copy before reading the new data, so `data` must not point into the old copy.
// Pointers into it, such as the view in g_GameData, are stale until Code_Load is given the new
// copy. Null just releases the copy.
uint8_t* DataFile_SetData(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    if (g_pDataCopy) MEM_FREE(g_pDataCopy);
    g_pDataCopy = nullptr;
    g_DataCopySize = 0;
    if (!data) return nullptr;
    // An empty file still gets one byte, so its copy is not mistaken for no data.
    g_pDataCopy = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(size ? size : 1));
    if (size) std::memcpy(g_pDataCopy, data, size);
    g_DataCopySize = size;
    return g_pDataCopy;
}
uint8_t* DataFile_Data() { return KW_LOCAL::g_pDataCopy; }
size_t DataFile_Size() { return KW_LOCAL::g_DataCopySize; }

// --- the header pass ---------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

bool HeaderPassChunk(const DataFileView& view, const uint8_t* tag, const DataChunk& chunk) {
    if (std::memcmp(tag, "GEN8", 4) == 0 || std::memcmp(tag, "GEN7", 4) == 0 || std::memcmp(tag, "GENL", 4) == 0) {
        g_pMainConsole->Output("Get Header Information\n");
        if (!Header_ReadValues(view, chunk)) return false;
        // Set as soon as the header is read, so that chunks visited later in this pass find it.
        // Version 14 is still the old format, 15 the new one.
        g_GameData.newFormat = g_GameHeader.formatVersion > 14;
        g_VariablesDeclared = g_GameData.newFormat;
        g_GameData.bytecodeVersion = 800;
        g_pMainConsole->Output("InitKSCFunctions\n");
        // The built-ins are registered only after the header values were read successfully.
        if (g_GameDataHooks.registerBuiltins) g_GameDataHooks.registerBuiltins();
        return true;
    }
    if (std::memcmp(tag, "CODE", 4) == 0) {
        g_pMainConsole->Output("Code_Load()\n");
        return CodeChunk_Check(view, chunk);
    }
    if (std::memcmp(tag, "STRG", 4) == 0) {
        g_pMainConsole->Output("ID_STRG\n");
        uint32_t count;
        if (!ChunkListCount(view, chunk, &count))
            return DataFile_Fail("the string list of %u entries runs past its chunk", count);
        for (uint32_t i = 0; i < count; ++i) {
            // Computed in 64 bits so that a large index cannot wrap the offset.
            uint32_t entry = view.U32(chunk.offset + 4 + 4ull * i);
            // Checked once for every string here: each reference must lead to at least four
            // readable bytes.
            if (!view.Has(entry, 4)) return DataFile_Fail("string %u lies outside the file", i);
        }
        // Skips the count, so reference i lies at stringList + 4 * i. With the chunk's data at
        // 100, the count is at 100 and the first references are at 104 and 108.
        g_GameData.stringList = chunk.offset + 4;
        g_GameData.stringCount = static_cast<int32_t>(count);
        return true;
    }
    if (std::memcmp(tag, "VARI", 4) == 0) {
        g_pMainConsole->Output("VARI_Load()\n");
        return VARI_Load(chunk);
    }
    // Other chunks are left to the second pass.
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// Visits the chunks in file order and stops at the first damage or when the visitor answers false.
// `context` is passed through untouched, as a plain function pointer cannot capture anything.
bool Chunk_Walk(const DataFileView& view, bool (*visit)(const DataFileView&, const uint8_t*, const DataChunk&, void*),
                void* context) {
    // Starts behind the container's own tag and length. A chunk at 8 with length 20 has its data
    // at 16, and the next header is at 36.
    uint64_t offset = 8;
    while (offset < view.size) {
        // Also catches one to seven stray bytes after the last chunk.
        if (!view.Has(offset, 8)) return DataFile_Fail("a chunk header at %llu runs past the end of the file",
                                                       static_cast<unsigned long long>(offset));
        const uint32_t length = view.U32(offset + 4);
        if (!view.Has(offset + 8, length)) {
            return DataFile_Fail("chunk %s at %llu (length %u) runs past the end of the file",
                                 Chunk_TagText(view.base + offset).text, static_cast<unsigned long long>(offset),
                                 length);
        }
        // The narrowing loses nothing, because both passes walk only data whose size fits in 32
        // bits.
        DataChunk chunk{static_cast<uint32_t>(offset + 8), length};
        if (!visit(view, view.base + offset, chunk, context)) return false;
        // A loader may record damage and still answer true, so the pending flag is checked as
        // well.
        if (KW_LOCAL::g_LoadErrorPending) return false;
        offset += 8ull + length;
    }
    return true;
}

bool Code_Load(uint8_t* data, uint64_t size) {
    using namespace KW_LOCAL;
    // Must come first: an error left from an earlier load would keep DataFile_Fail from recording
    // a new one and would end the walk after its first chunk.
    DataFile_ClearError();
    GameDataState fresh;
    g_GameData = fresh;
    g_GameData.view.base = data;
    g_GameData.view.size = data ? size : 0;
    const DataFileView& view = g_GameData.view;
    // The size limit comes first because chunk offsets are kept in 32 bits.
    g_GameData.lengthMatches = data && size <= 0xFFFFFFFFull && LengthMatches(view);
    if (!g_GameData.lengthMatches) {
        // Nothing of such a file is read; the chunk walk rejects it.
        g_pMainConsole->Output("Game data length does not match the file size (%llu bytes)\n",
                               static_cast<unsigned long long>(g_GameData.view.size));
        // Not a failure of this pass: the answer is true although nothing was read, and
        // GameData_ProcessChunks answers false for the same data later.
        return true;
    }
    bool ok = Chunk_Walk(
        view,
        [](const DataFileView& v, const uint8_t* tag, const DataChunk& chunk, void*) {
            if (chunk.length == 0) return true;
            return HeaderPassChunk(v, tag, chunk);
        },
        nullptr);
    if (!ok || g_LoadErrorPending) {
        DataFile_ReportLoadError();
        return false;
    }
    return true;
}

// --- the chunk walk ------------------------------------------------------------------------------

bool GameData_ProcessChunks(uint8_t* data, uint64_t size) {
    using namespace KW_LOCAL;
    g_pMainConsole->Output("initialise everything!\n");
    Chunk_ResetResources();
    Script_Reset();
    Object_FreeAll();
    Object_Init();
    Options_Reset();

    // The view may differ from the header pass's when the walk is run alone (tests).
    if (g_GameData.view.base != data || g_GameData.view.size != size) {
        g_GameData.view.base = data;
        g_GameData.view.size = data ? size : 0;
    }
    const DataFileView& view = g_GameData.view;
    // Worked out again because the view may just have been replaced.
    g_GameData.lengthMatches = data && size <= 0xFFFFFFFFull && LengthMatches(view);

    int32_t globalCount = g_GameData.loadedGlobalCount;
    int32_t instanceCount = g_GameData.loadedInstanceCount;
    if (g_CodeIsCompiled) {
        const CompiledLinkInfo& link = Compiled_GetLink();
        // The linked program's counts take the place of those from the file, but the global count
        // matters only while the global object is still to be made.
        if (link.globalVariableCount > 0 && !g_pGlobalObject) globalCount = link.globalVariableCount;
        if (link.instanceVariableCount > 0) instanceCount = link.instanceVariableCount;
    }
    // Every instance made from now on has one slot per instance variable, unset until a script
    // stores into it.
    g_InstanceVariableCount = instanceCount;
    // Made once: a later load finds the object and keeps it with the slots it has.
    if (!g_pGlobalObject) {
        // Takes the larger count: 10 globals and 25 instance variables give 25 slots.
        const int32_t slots = globalCount > instanceCount ? globalCount : instanceCount;
        g_pGlobalObject = ZUObjectBase_Alloc(slots, VALUE_UNSET);
    }

    if (!g_GameData.lengthMatches) {
        if (!g_LoadErrorPending) {
            g_pMainConsole->Output("The game file's stored length does not match its size (%llu bytes)\n",
                                   static_cast<unsigned long long>(view.size));
        }
        // No load error is recorded here, so LoadGameData answers false without showing an error.
        return false;
    }
    // A container with no chunks counts as loaded, and the steps after the walk are skipped.
    if (view.size <= 8) return true;

    // Carries the news of an unknown chunk out of the walk without stopping it.
    struct WalkContext {
        bool result = true;
    } context;
    bool ok = Chunk_Walk(
        view,
        [](const DataFileView& v, const uint8_t* tag, const DataChunk& chunk, void* c) {
            auto* walk = static_cast<WalkContext*>(c);
            const ChunkTagText text = Chunk_TagText(tag);
            g_pMainConsole->Output("Process Chunk: %s   %d\n", text.text, static_cast<int>(chunk.length));
            if (chunk.length == 0) return true;
            ChunkDispatch result = Chunk_Dispatch(v, tag, chunk);
            if (result == ChunkDispatch::Unknown) {
                int32_t asInt;
                // Copied bytewise because a tag in the file need not be aligned for an integer
                // read.
                std::memcpy(&asInt, tag, 4);
                g_pMainConsole->Output("unknown Chunk %s:%d\n", text.text, asInt);
                // The walk goes on, so the remaining chunks are still loaded, but the final answer
                // becomes false.
                walk->result = false;
                return true;
            }
            return result != ChunkDispatch::Failed;
        },
        &context);
    if (!ok || g_LoadErrorPending) return false;
    if (!Chunk_AfterWalk(view)) return false;
    // Waits for the end of the walk, since the bytecode can be checked only when all its
    // references are patched.
    if (!CodeChunk_Verify()) return false;

    if (g_GameHeader.ObjectModel() && g_GameDataHooks.buildResourceObject) g_GameDataHooks.buildResourceObject();
    if (g_CodeIsCompiled) Code_BindReferences();
    // Still false after an unknown chunk, even though every step above was done;
    // LoadAndPrepareGame then stops before the preparation.
    return context.result;
}

bool LoadGameData() {
    g_pMainConsole->Output("LoadGameData()\n");
    bool ok = GameData_ProcessChunks(g_GameData.view.base, g_GameData.view.size);
    // Only recorded damage is shown and can end the process. Other failures, such as an unknown
    // chunk, are passed on as a plain false.
    if (KW_LOCAL::g_LoadErrorPending) {
        DataFile_ReportLoadError();
        return false;
    }
    return ok;
}

// --- preparation ---------------------------------------------------------------------------------

bool PrepareGame() {
    // One row of the preparation: the line logged before the step, the step itself and the message
    // for its failure. The rows run in table order, and the first step that fails ends the
    // preparation.
    struct Step {
        const char* log;
        bool (*run)();
        const char* failure;
    };
    static const Step steps[] = {
        {"Extension_Prepare() \n", Chunk_PrepareExtensions, "Failed to prepare extension packages."},
        {"Code_Constant_Prepare() \n", Options_PrepareConstants, CONSTANT_PREPARE_FAILED_TEXT},
        {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
        {"TimeLine_Prepare() \n", Chunk_PrepareTimeLines, "Failed to compile the actions in the time lines."},
        {"Object_Prepare() \n", Object_Prepare, "Failed to compile the actions in the objects."},
        {"Room_Prepare() \n", Room_Prepare, nullptr},
        {"Sound_Prepare() \n", Chunk_PrepareSounds, "Failed to prepare the sounds."},
    };
    for (const Step& step : steps) {
        g_pMainConsole->Output("%s", step.log);
        if (step.run && !step.run()) {
            KW_LOCAL::ShowMessage(step.failure);
            return false;
        }
    }
    // Reached only when every step in the table succeeded.
    Chunk_PrepareDefaultAudioGroup();
    g_pMainConsole->Output("InitGraphics() \n");
    g_pMainConsole->Output("Finished PrepareGame() \n");
    return true;
}

bool LoadAndPrepareGame() {
    // A fixed seed, so std::rand starts the same sequence on every load.
    std::srand(2101988);
    if (!LoadGameData()) {
        g_pMainConsole->Output("Failed to load the game\n");
        return false;
    }
    // Runs between the load and the preparation, and only when the load succeeded.
    Variable_InitFlagTable();
    g_pMainConsole->Output("PrepareGame()\n");
    if (!PrepareGame()) return false;
    g_pMainConsole->Output("Run_Start\n");
    // The game starts only after both the load and the preparation succeeded.
    if (g_GameDataHooks.runStart) g_GameDataHooks.runStart();
    return true;
}

// Releases what was loaded while the data copy still exists, and frees the copy near the end, once
// g_GameData and the code source hooks have been reset and no longer lead to it.
void DataFile_Free() {
    Chunk_FreeResources();
    Header_Free();
    Options_FreeConstants();
    DebugFile_Free();
    GameDataState fresh;
    g_GameData = fresh;
    g_CodeSourceHooks = CodeSourceHooks{};
    DataFile_SetData(nullptr, 0);
    DataFile_ClearError();
}

