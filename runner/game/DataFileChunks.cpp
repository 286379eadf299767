/*
 * Routes each chunk of the data file to its loader by its four-byte tag and turns the loaders'
 * different answers into one ChunkDispatch value. Chunk_Dispatch searches a table of tags, and
 * small wrappers there call a game loader, an audio or network hook, or a function pointer from
 * the installed resource loaders. Failure is signalled through the pending load error, which the
 * wrappers read after the loader returns. Chunk_ResetResources belongs before the walk,
 * Chunk_AfterWalk after the last chunk, and Chunk_FreeResources at shutdown.
 */
#include "game/DataFileChunks.h"

#include <cstring>

#include "core/Console.h"
#include "game/DataFile.h"
#include "game/GameHeader.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Scripts.h"
#include "game/SubsystemHooks.h"
#include "game/TimeLine.h"

namespace {
namespace KW_LOCAL {

using ChunkLoader = ChunkDispatch (*)(const DataFileView& view, const DataChunk& chunk);

// Starts with null pointers, which make the resource chunks count as not built, and keeps its
// loaders from one walk to the next.
ResourceChunkLoaders g_ResourceLoaders;

// A chunk whose subsystem is not part of the run time yet: logged and left alone.
ChunkDispatch NotBuilt(const char* tag) {
    g_pMainConsole->Output("Chunk %s skipped: its loader is not built yet\n", tag);
    return ChunkDispatch::Skipped;
}

// The loader's own answer is ignored: only a pending load error makes the chunk Failed, so a plain
// false without an error still counts as Loaded.
ChunkDispatch Result(bool) { return DataFile_HasError() ? ChunkDispatch::Failed : ChunkDispatch::Loaded; }

ChunkDispatch LoadGEN8(const DataFileView& view, const DataChunk& chunk) { return Result(GEN8_Load(view, chunk)); }
ChunkDispatch LoadGEN7(const DataFileView& view, const DataChunk& chunk) {
    // Set before GEN8_Load runs, so the version is already in place while the header is read. The
    // GENL tag comes through here too.
    g_GameData.bytecodeVersion = 700;
    return Result(GEN8_Load(view, chunk));
}
ChunkDispatch LoadOPTN(const DataFileView& view, const DataChunk& chunk) { return Result(Options_Load(view, chunk)); }
ChunkDispatch LoadCODE(const DataFileView&, const DataChunk& chunk) { return Result(CodeChunk_Load(chunk)); }
ChunkDispatch LoadFUNC(const DataFileView&, const DataChunk& chunk) { return Result(FUNC_Load(chunk)); }
ChunkDispatch LoadSCPT(const DataFileView& view, const DataChunk& chunk) { return Result(Script_Load(view, chunk)); }
ChunkDispatch LoadOBJT(const DataFileView& view, const DataChunk& chunk) { return Result(Object_Load(view, chunk)); }
// A chunk for an installed resource loader; a loader that answers false without saying why
// still fails the load.
ChunkDispatch Resource(bool (*load)(const DataFileView&, const DataChunk&), const char* tag,
                       const DataFileView& view, const DataChunk& chunk) {
    if (load == nullptr) return NotBuilt(tag);
    // The general message is used only when no error is pending, so a more exact one from the
    // loader is not replaced.
    if (!load(view, chunk) && !DataFile_HasError()) DataFile_Fail("the %s chunk could not be read", tag);
    return DataFile_HasError() ? ChunkDispatch::Failed : ChunkDispatch::Loaded;
}

ChunkDispatch LoadTPAG(const DataFileView& view, const DataChunk& chunk) {
    uint32_t count;
    // The list is checked before the null test below, so a damaged list fails the load even when
    // no texture-page loader is installed.
    if (!ChunkListCount(view, chunk, &count)) {
        DataFile_Fail("the texture-page list of %u entries runs past its chunk", count);
        return ChunkDispatch::Failed;
    }
    // Without the graphics the list is only checked; the entries are read by its loader.
    if (g_ResourceLoaders.texturePageList == nullptr) return ChunkDispatch::Loaded;
    return Resource(g_ResourceLoaders.texturePageList, "TPAG", view, chunk);
}
ChunkDispatch LoadTXTR(const DataFileView& view, const DataChunk& chunk) {
    return Resource(g_ResourceLoaders.textures, "TXTR", view, chunk);
}
ChunkDispatch LoadSPRT(const DataFileView& view, const DataChunk& chunk) {
    return Resource(g_ResourceLoaders.sprites, "SPRT", view, chunk);
}
ChunkDispatch LoadBGND(const DataFileView& view, const DataChunk& chunk) {
    return Resource(g_ResourceLoaders.backgrounds, "BGND", view, chunk);
}
ChunkDispatch LoadFONT(const DataFileView& view, const DataChunk& chunk) {
    return Resource(g_ResourceLoaders.fonts, "FONT", view, chunk);
}
ChunkDispatch LoadPATH(const DataFileView& view, const DataChunk& chunk) {
    return Resource(g_ResourceLoaders.paths, "PATH", view, chunk);
}
ChunkDispatch LoadSHDR(const DataFileView& view, const DataChunk& chunk) {
    return Resource(g_ResourceLoaders.shaders, "SHDR", view, chunk);
}
ChunkDispatch LoadROOM(const DataFileView& view, const DataChunk& chunk) { return Result(Room_Load(view, chunk)); }
ChunkDispatch LoadTMLN(const DataFileView& view, const DataChunk& chunk) { return Result(TimeLine_Load(view, chunk)); }
// For tags the walk knows but has no work for at this point. VARI is among them because its chains
// are patched in the header pass, not through this table.
ChunkDispatch Nothing(const DataFileView&, const DataChunk&) { return ChunkDispatch::Skipped; }

// Sounds go to the sound system the new-audio option chooses.
ChunkDispatch Audio(ChunkDispatch result, const char* tag) { return result == ChunkDispatch::Skipped ? NotBuilt(tag) : result; }
ChunkDispatch LoadSOND(const DataFileView& view, const DataChunk& chunk) {
    return Audio(Hooks_Audio().LoadSounds(view, chunk), "SOND");
}
ChunkDispatch LoadAUDO(const DataFileView& view, const DataChunk& chunk) {
    return Audio(Hooks_Audio().LoadWaves(view, chunk), "AUDO");
}
ChunkDispatch LoadAGRP(const DataFileView& view, const DataChunk& chunk) {
    // Without the new-audio option the groups are skipped silently, with no message about an
    // unbuilt loader. The option is read at dispatch, so it has to be set before this chunk is
    // reached.
    return g_GameOptions.newAudio ? Audio(Hooks_Audio().LoadGroups(view, chunk), "AGRP") : ChunkDispatch::Skipped;
}
ChunkDispatch LoadEXTN(const DataFileView& view, const DataChunk& chunk) {
    const ChunkDispatch result = Hooks_Network().LoadExtensions(view, chunk);
    // A hook that answers Skipped is taken to have no subsystem behind it, so the log says so;
    // other answers pass through unchanged.
    return result == ChunkDispatch::Skipped ? NotBuilt("EXTN") : result;
}

struct ChunkEntry {
    // Four characters and the closing zero of the literal; only the four are compared.
    char tag[5];
    ChunkLoader load;
};

// The first match wins, but no tag appears twice, so the order of the rows has no effect on the
// result.
const ChunkEntry g_ChunkTable[] = {
    {"GEN8", LoadGEN8}, {"GEN7", LoadGEN7}, {"GENL", LoadGEN7}, {"OPTN", LoadOPTN}, {"EXTN", LoadEXTN},
    {"SOND", LoadSOND}, {"AGRP", LoadAGRP}, {"SPRT", LoadSPRT}, {"BGND", LoadBGND}, {"PATH", LoadPATH},
    {"SCPT", LoadSCPT}, {"SHDR", LoadSHDR}, {"FONT", LoadFONT}, {"TMLN", LoadTMLN}, {"OBJT", LoadOBJT},
    {"ROOM", LoadROOM}, {"DAFL", Nothing},  {"TPAG", LoadTPAG}, {"CODE", LoadCODE}, {"VARI", Nothing},
    {"FUNC", LoadFUNC}, {"STRG", Nothing},  {"TXTR", LoadTXTR}, {"AUDO", LoadAUDO}, {"HELP", Nothing},
    {"STAT", Nothing},
};

}  // namespace KW_LOCAL
}  // namespace

// The tag is compared as four raw bytes, so it can point straight into the file and needs no
// closing zero. An unlisted tag answers Unknown and records no error, which leaves the decision to
// the caller.
ChunkDispatch Chunk_Dispatch(const DataFileView& view, const uint8_t* tag, const DataChunk& chunk) {
    for (const KW_LOCAL::ChunkEntry& entry : KW_LOCAL::g_ChunkTable)
        if (std::memcmp(entry.tag, tag, 4) == 0) return entry.load(view, chunk);
    return ChunkDispatch::Unknown;
}

void Chunk_SetResourceLoaders(const ResourceChunkLoaders* loaders) {
    // The struct is copied, so the caller's may go away afterwards. Null puts back an empty set
    // rather than keeping the former loaders.
    KW_LOCAL::g_ResourceLoaders = loaders != nullptr ? *loaders : ResourceChunkLoaders{};
}

const ResourceChunkLoaders& Chunk_ResourceLoaders() { return KW_LOCAL::g_ResourceLoaders; }

bool Chunk_AfterWalk(const DataFileView& view) {
    if (KW_LOCAL::g_ResourceLoaders.afterWalk == nullptr) return true;
    // As for the single chunks, a check that answers false without a reason gets a general
    // message, so a refusal always leaves an error pending.
    if (!KW_LOCAL::g_ResourceLoaders.afterWalk(view) && !DataFile_HasError())
        DataFile_Fail("the resources name texture-page entries that are not listed");
    return !DataFile_HasError();
}

void Chunk_ResetResources() {
    Hooks_Audio().WalkStart();
    Hooks_Network().ResetExtensions();
    // The reset and free pointers are optional and tested separately; a set of loaders may supply
    // one without the other.
    if (KW_LOCAL::g_ResourceLoaders.reset) KW_LOCAL::g_ResourceLoaders.reset();
    Room_Init();
    TimeLine_Init();
}
void Chunk_FreeResources() {
    // Time-line moments own their code entries: they go before the code table.
    TimeLine_FreeAll();
    Room_Shutdown();
    Script_FreeAll();
    Object_FreeAll();
    // Frees what the loaders hold but leaves them installed, so a later walk can use them again.
    if (KW_LOCAL::g_ResourceLoaders.free) KW_LOCAL::g_ResourceLoaders.free();
}
bool Chunk_PrepareExtensions() { return Hooks_Network().PrepareExtensions(); }
bool Chunk_PrepareTimeLines() { return TimeLine_Prepare(); }
bool Chunk_PrepareSounds() { return Hooks_Audio().PrepareSounds(); }
void Chunk_PrepareDefaultAudioGroup() { Hooks_Audio().PrepareDefaultAudioGroup(); }
