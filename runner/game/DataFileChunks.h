// The chunk table of the walk: which loader each tag goes to, and the seams for chunks whose
// subsystems load elsewhere.
#pragma once
#include <cstdint>

#include "game/DataFileView.h"

enum class ChunkDispatch {
    Loaded,   // handed to its loader (whatever the loader answered)
    Skipped,  // known, nothing to do or its subsystem is not built
    Unknown,  // not a tag of this format
    Failed,   // the loader found the file damaged (the load error is pending)
};

ChunkDispatch Chunk_Dispatch(const DataFileView& view, const uint8_t* tag, const DataChunk& chunk);

// Walks the chunks from offset 8, checking each header and body against the file, and calls
// visit for each; stops when visit answers false or a load error is pending.
bool Chunk_Walk(const DataFileView& view,
                bool (*visit)(const DataFileView& view, const uint8_t* tag, const DataChunk& chunk, void* context),
                void* context);

// The header pass's check of the CODE chunk: keeps the record list when every record, name
// and bytecode range lies inside the file.
bool CodeChunk_Check(const DataFileView& view, const DataChunk& chunk);

// Loaders of the chunks whose code lives in libraries the game does not link (texture pages,
// textures, sprites, backgrounds, fonts, paths, shaders). The program that links them installs them; until then
// those chunks are logged as skipped. A loader that finds the file damaged reports it with
// DataFile_Fail and answers false.
struct ResourceChunkLoaders {
    bool (*texturePageList)(const DataFileView& view, const DataChunk& chunk) = nullptr;  // TPAG
    bool (*textures)(const DataFileView& view, const DataChunk& chunk) = nullptr;         // TXTR
    bool (*sprites)(const DataFileView& view, const DataChunk& chunk) = nullptr;          // SPRT
    bool (*backgrounds)(const DataFileView& view, const DataChunk& chunk) = nullptr;      // BGND
    bool (*fonts)(const DataFileView& view, const DataChunk& chunk) = nullptr;            // FONT
    bool (*paths)(const DataFileView& view, const DataChunk& chunk) = nullptr;            // PATH
    bool (*shaders)(const DataFileView& view, const DataChunk& chunk) = nullptr;          // SHDR
    // Checks across chunks once every chunk is read (resources name texture-page entries).
    bool (*afterWalk)(const DataFileView& view) = nullptr;
    // Empties the tables before a walk, and frees them with the game data.
    void (*reset)() = nullptr;
    void (*free)() = nullptr;
};
// Installs the loaders (null: none), and the ones installed.
void Chunk_SetResourceLoaders(const ResourceChunkLoaders* loaders);
const ResourceChunkLoaders& Chunk_ResourceLoaders();
// The cross-chunk checks of the installed loaders; true when none are installed.
bool Chunk_AfterWalk(const DataFileView& view);

// Resource tables of other subsystems, emptied before the walk and freed at shutdown.
void Chunk_ResetResources();
void Chunk_FreeResources();
// Preparation steps of other subsystems (true until they are built).
bool Chunk_PrepareExtensions();
bool Chunk_PrepareTimeLines();
bool Chunk_PrepareSounds();
void Chunk_PrepareDefaultAudioGroup();
