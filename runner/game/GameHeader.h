// The game header (GEN8 chunk), the options chunk (OPTN), options.ini and the debug file.
#pragma once
#include <cstdint>

#include "game/DataFileView.h"

class IniFile;

// Info flags of the header.
constexpr uint32_t INFO_FULL_SCREEN = 0x1;
constexpr uint32_t INFO_VSYNC = 0x2;
constexpr uint32_t INFO_SOFTWARE_VERTEX_PROCESSING = 0x4;
constexpr uint32_t INFO_INTERPOLATE = 0x8;
constexpr uint32_t INFO_KEEP_ASPECT = 0x10;
constexpr uint32_t INFO_SHOW_CURSOR = 0x20;
constexpr uint32_t INFO_RESIZABLE = 0x40;
constexpr uint32_t INFO_STEAM = 0x1000;
constexpr uint32_t INFO_ROAMING_SAVE_AREA = 0x2000;
constexpr uint32_t INFO_BORDERLESS = 0x4000;
constexpr uint32_t INFO_OBJECT_MODEL = 0x8000;

struct GameHeaderValues {
    const uint8_t* header = nullptr;   // the GEN8 body in the data (set by GEN8_Load)
    uint8_t flags = 0;
    uint8_t formatVersion = 0;
    const char* gameName = nullptr;    // into the data
    char* configName = nullptr;        // copies
    char* projectName = nullptr;
    char* displayName = nullptr;
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    int32_t gameId = 0;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    uint32_t infoFlags = 0;
    uint64_t optionBits = ~0ull;
    int32_t roomOrderCount = 0;
    int32_t* roomOrder = nullptr;      // memory-manager array
    bool steam = false;
    uint32_t steamAppId = 0;           // formats 13 and up; 0: the game does not use Steam
    int32_t appSurfaceWidth = 0;
    int32_t appSurfaceHeight = 0;

    bool DebugMode() const { return (flags & 1) == 0; }
    bool SoftwareVertexProcessing() const { return infoFlags & INFO_SOFTWARE_VERTEX_PROCESSING; }
    bool ShowCursor() const { return infoFlags & INFO_SHOW_CURSOR; }
    bool Resizable() const { return infoFlags & INFO_RESIZABLE; }
    bool ObjectModel() const { return infoFlags & INFO_OBJECT_MODEL; }
};
extern GameHeaderValues g_GameHeader;

// The game's display name: the header's, else the runner's default caption. It names the game in
// game_display_name, the window's first caption and the dialogs' title.
constexpr const char* kDefaultDisplayName = "Made with Kilnworks";
inline const char* Game_DisplayName() {
    return g_GameHeader.displayName != nullptr ? g_GameHeader.displayName : kDefaultDisplayName;
}

// The external-library built-ins are left out: the header's info flag 0x1000, a game started by
// another game with a way back, or -steam. Settled when the header is read, before the built-in
// families are registered.
extern bool g_ExternalsDisabled;

// Options of the options chunk and options.ini.
struct GameOptionValues {
    bool fullScreen = false;
    bool newAudio = false;  // not reset by Options_Reset
    bool showCursor = true;
    bool switchDisplayMode = false;
    bool altEnter = true;
    bool freezeWhenInactive = false;
    bool errorsAbort = false;
    bool unsetVariableFails = false;
    int32_t scale = 100;
    uint32_t windowColour = 0xFFFFFF;
    int32_t colourDepthCode = 0;
    int32_t resolutionCode = 0;
    int32_t frequencyCode = 0;
    uint32_t rawFlags = 0;  // the flag word as read (current layout)
    int32_t constantCount = 0;
    char** constantNames = nullptr;
    char** constantValues = nullptr;
    int32_t versionMajor = 0;  // from the constants VersionMajor / VersionMinor
    int32_t versionMinor = 0;
};
extern GameOptionValues g_GameOptions;

// Settings that options.ini and the command line change.
struct RunnerSettings {
    bool createTexturesOnDemand = false;
    bool singleVertexBuffer = true;
    bool noVertexBuffer = false;
    bool alternateSync = false;
    int32_t sleepMargin = 10;
    bool debugMode = false;
    int32_t debugOverlayFlags = 0;
    bool physicsAssertHandler = false;
    bool trace = false;
    // Command-line switches that keep a key from being read.
    bool switchMultiVB = false;   // -multivb
    bool switchNoVB = false;      // -novb
    bool switchManualVSync = false;  // -manualvsync
    bool switchSleepMargin = false;  // -sleepmargin
    bool switchInAWindow = false;    // -inawindow
    bool switchSteam = false;        // -steam
};
extern RunnerSettings g_RunnerSettings;
// Sets the two vertex-buffer flags for a vertex-buffer method: 0 one growing buffer (single-buffer
// flag), 1 a pool of buffers (neither), 2 vertices from memory (system-memory flag); any other
// number changes nothing.
void RunnerSettings_SetVertexBufferMethod(int32_t method);

// The header pass's values (configuration and project names, game id, flags, window size).
// Answers false (with the load error pending) when the chunk is too short for its format.
bool Header_ReadValues(const DataFileView& view, const DataChunk& chunk);
// The header in the chunk walk.
bool GEN8_Load(const DataFileView& view, const DataChunk& chunk);
void Header_Free();

void Options_Reset();
// False when the current layout's version is not 2 (the chunk is then ignored) or the chunk is
// damaged (then the load error is pending).
bool Options_Load(const DataFileView& view, const DataChunk& chunk);
void Options_FreeConstants();
// Adds the chunk's constants to the constant table ("Code_Constant_Prepare").
bool Options_PrepareConstants();

void OptionsIni_ReadWindows(IniFile* ini);
void OptionsIni_ReadDefault(IniFile* ini);

// The debug file: FORM container with DBGI, SCPT and INST chunks.
struct DebugFileState {
    DataFileView view;
    uint32_t debugInfoList = 0;  // offset of the count word
    uint32_t sourceList = 0;
    uint32_t instanceList = 0;
};
extern DebugFileState g_DebugFile;
// Walks a copy of the debug file (taken over: freed by DebugFile_Free).
bool DebugFile_Load(uint8_t* data, uint64_t size);
void DebugFile_Free();
// The source text and debug words of a code index (null / 0 when the file has none).
const char* DebugFile_SourceText(int32_t codeIndex);
const uint8_t* DebugFile_DebugInfo(int32_t codeIndex, int32_t* wordCount);
// The name of the i-th instance creation code (INST chunk); null when the file, the chunk,
// the entry or the name is absent.
const char* DebugFile_InstanceName(int32_t i);
