// The game data file: where it comes from, the header pass, the chunk walk that hands each
// chunk to its loader, the preparation of what was loaded, and the load state kept for the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/DataFileView.h"
#include "core/Unbuilt.h"
#include "game/DataFileStrings.h"

// A code record's bytecode [start, end) in the file, and the furthest end of it and of the
// records' bytecode that starts before it.
struct BytecodeRange {
    uint64_t start, end, furthest;
};

// The load state. The data is the runner's private copy: loaders patch it in place, and a
// restart starts again from the original bytes.
struct GameDataState {
    DataFileView view;                 // the data base and its size
    bool lengthMatches = false;        // stored length + 8 equals the size
    bool codePresent = false;          // a CODE chunk was seen
    bool newFormat = false;            // format version above 14
    int32_t bytecodeVersion = 0;
    bool codeCheckedNewFormat = false; // the record layout the code list was checked with
    uint32_t codeList = 0;             // offset of the code record list's first reference
    int32_t codeCount = 0;
    std::vector<BytecodeRange> bytecode;  // of the code records as last checked, sorted by start
    uint32_t stringList = 0;           // offset of the STRG list's first entry
    int32_t stringCount = 0;
    int32_t loadedGlobalCount = 0;     // from the VARI head
    int32_t loadedInstanceCount = 0;
    bool codeReachesApplicationSurface = false;  // a variable or function of the code names it
};
extern GameDataState g_GameData;

// What other parts of the run time offer the loader. Start-up installs the first four, the
// loader itself the game-file dialog and the error display; the object model's entries raise
// the error naming them until it is built.
struct GameDataHooks {
    void (*registerBuiltins)() = nullptr;          // InitKSCFunctions
    void (*showMessage)(const char* text) = nullptr;  // message box (else the main console)
    // Object model: one property per resource.
    void (*buildResourceObject)() = Unbuilt<"g_GameDataHooks.buildResourceObject">{};
    void (*runStart)() = nullptr;                  // the main loop's start of the game
    // The "choose game file" dialog: a new memory-manager UTF-8 path or null for Cancel.
    char* (*chooseGameFile)() = nullptr;
    // Shows a finished error text (the error form); without it the text goes through the
    // run-time error report.
    void (*showError)(const char* text, bool fatal) = nullptr;
    // Checks a code record's bytecode once its references are patched: true when sound, else
    // false with what is wrong in error. Runs start at the entry offset. Without an interpreter
    // no bytecode runs, and nothing is checked.
    bool (*verifyBytecode)(const uint8_t* code, uint32_t length, int32_t entry, char* error, size_t size) = nullptr;
    // Builds the script-object model (header flag 0x8000).
    void (*initObjectModel)() = Unbuilt<"g_GameDataHooks.initObjectModel">{};
};
extern GameDataHooks g_GameDataHooks;


// Shows a load or preparation error through the installed display.
void DataFile_ShowError(const char* text, bool fatal);

// Makes the private copy of a data file (the previous copy is freed); answers the copy.
uint8_t* DataFile_SetData(const uint8_t* data, size_t size);
uint8_t* DataFile_Data();
size_t DataFile_Size();

// The header pass over the data ("Get Resolution"): header values, the built-in registration,
// strings, code records and variables. A damaged file reports its load error and ends the
// process with exit code 1 (with an exit path the game ends instead); the answer is then false.
bool Code_Load(uint8_t* data, uint64_t size);
// The chunk walk: true unless an unknown chunk was met or the file is damaged (the damage is
// then pending as the load error; LoadGameData reports it).
bool GameData_ProcessChunks(uint8_t* data, uint64_t size);
// Logs "LoadGameData()" and walks the private copy; reports a pending load error.
bool LoadGameData();
// The preparation steps after the walk.
bool PrepareGame();
// Releases the load state (shutdown).
void DataFile_Free();
// Start-up's "Do The Work": walk, prepare, start.
bool LoadAndPrepareGame();
// Chooses and reads the data file (and options.ini beside it). The game path may be null.
void RunnerLoadGame(const char* gamePath);
// The game path chosen by RunnerLoadGame (null before).
const char* DataFile_GamePath();
// options.ini as RunnerLoadGame read it (null when there was none); the virtual-button
// settings are read from it too.
class IniFile;
IniFile* DataFile_OptionsIni();

// Load errors: the first damage found is kept; every loader stops when one is pending.
bool DataFile_Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool DataFile_HasError();
const char* DataFile_ErrorText();
void DataFile_ClearError();
// Shows the pending error as a fatal error and ends the process with exit code 1 (with an exit
// path the game ends instead: room code -100).
void DataFile_ReportLoadError();

// The text a chunk's tag prints as (non-printable characters as '?').
struct ChunkTagText {
    char text[5];
};
ChunkTagText Chunk_TagText(const uint8_t* tag);

// Loaders owned by the data file.
bool CodeChunk_Load(const DataChunk& chunk);
bool VARI_Load(const DataChunk& chunk);
bool VARI_LoadOld(const DataChunk& chunk);
bool FUNC_Load(const DataChunk& chunk);
bool FUNC_LoadOld(const DataChunk& chunk);
// After the chunk walk (every reference patched): each code record's bytecode through the
// installed check; false with a load error naming the entry that fails.
bool CodeChunk_Verify();
// Instruction walking; both answer false when an instruction's operand runs past the end.
int32_t VM_TypeSize(uint8_t type);
bool Bytecode_RenumberOpcodes(uint8_t* code, uint32_t length);
bool Bytecode_Walk(const uint8_t* code, uint32_t length);
// The code records' bytecode, for code entries (installed into the code table's hooks).
void DataFile_InstallCodeSource();
