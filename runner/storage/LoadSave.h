// The two file areas a game may touch (the per-game save area and the read-only bundle area),
// the mapping of script file names into them, the whitelists of names the user picked, the
// whole-file operations built on the mapping, folder trees and the per-run temporary folder.
#pragma once
#include <cstdint>

// Capacity of the name buffers callers pass to the mappings.
constexpr int LOADSAVE_NAME_CAPACITY = 2048;

// --- the areas -------------------------------------------------------------------------------
// The game's name names its save folder; an empty or unusable name gets a fixed fallback.
void LoadSave_SetGameName(const char* name);
// Save under $XDG_CONFIG_HOME (roaming) instead of $XDG_DATA_HOME.
void LoadSave_SetRoaming(bool roaming);
// The folder of the data file (null: the executable's folder).
void LoadSave_SetBundleFolder(const char* folder);
// The text behind working_directory: the data file's name up to its last separator. Null means
// not set yet.
void LoadSave_SetWorkingDirectory(const char* text);
// The working-directory text, or null when not set.
const char* LoadSave_GetWorkingDirectory();
// Forgets the cached save prefix and bundle folder so they are worked out again (after the
// environment or the game name changed).
void LoadSave_ResetAreas();

// A folder that takes the place of the save prefix until it is set again (null or empty: the
// prefix is worked out from the game name again).
void LoadSave_SetSaveFolder(const char* folder);
// The save prefix: the folder given above, else $XDG_DATA_HOME/<game name>/ (XDG_DATA_HOME defaulting to ~/.local/share).
// Normalised, ends with "/". Logs "SavePrePend = %s\n" when computed.
const char* GetSavePrePend();
// The bundle folder, normalised, ending with "/".
const char* GetGameFolder();

// --- whitelists ------------------------------------------------------------------------------
struct WhitelistEntry {
    WhitelistEntry* next;
    char* path;      // normalised full name or folder
    uint8_t prefix;  // 0: the whole name must match; else the path is a folder prefix
};
struct LoadSaveWhitelist {
    WhitelistEntry* head = nullptr;
};
extern LoadSaveWhitelist g_SaveWhitelist;
extern LoadSaveWhitelist g_BundleWhitelist;

// Pushes a copy of the (normalised) path at the front; duplicates are not looked for.
void LoadSave_AddToWhitelist(LoadSaveWhitelist* list, const char* path, bool prefix);
// A whole-name entry matches the whole name (A-Z folded); a prefix entry matches the name when
// the name is the folder or lies inside it (whole path components, with case).
bool LoadSave_IsWhitelisted(const LoadSaveWhitelist* list, const char* fullName);
bool LoadSave_IsWhitelistedPrefix(const LoadSaveWhitelist* list, const char* name);
// Called by the file dialogs with the name the user picked.
void LoadSave_MarkPickedForSave(const char* name);
void LoadSave_MarkPickedForOpen(const char* name);
// Empties both lists (the run's end, and tests).
void LoadSave_ClearWhitelists();

// --- mapping ---------------------------------------------------------------------------------
// The normalised full form of a name: relative names are taken from the current folder, "\"
// becomes "/", repeated separators and "." steps go, ".." steps are resolved as text. False
// (and an empty destination) when the result does not fit.
bool LoadSave_FullName(char* destination, int capacity, const char* name);
// The save-area form of a name, or an empty text when the name is refused (logged).
void LoadSave_SavePath(char* destination, int capacity, const char* name);
// The bundle-area form of a name, or an empty text; never logs.
void LoadSave_BundlePath(char* destination, int capacity, const char* name);
// The form under which an existing file is opened: its save-area form when the file is there,
// else its bundle-area form when the file is there, else its save-area form.
void LoadSave_ExistingPath(char* destination, int capacity, const char* name);

// --- whole files -----------------------------------------------------------------------------
// A new memory-manager block with the whole file (one cleared byte for an empty file), or null.
// No mapping. The size out-parameter may be null.
uint8_t* LoadSave_ReadWholeFile(const char* fullName, int32_t* outSize);
// True when the name is an existing regular file that opens for reading. No mapping.
bool LoadSave_FileExists(const char* fullName);
uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* outSize);
uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* outSize);
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
// The whole file from the save area when the name is there, else from the bundle area; null
// when neither has it.
uint8_t* LoadSave_ReadSaveOrBundleFile(const char* name, int32_t* outSize);
// Maps the name into the save area, creates its folders and replaces the file whole (written to
// a temporary name, flushed and renamed over it). False, with a log line, when it failed.
bool LoadSave_WriteFile(const char* name, const void* data, int64_t size);
// Deletes the save-area form of the name; true when it was deleted.
bool LoadSave_DeleteSaveFile(const char* name);

// --- folders ---------------------------------------------------------------------------------
// Creates the folders of the name's folder part (the part before its last "\" or "/").
void FileName_CreateParentDirs(const char* name);
bool Support_CreateDirectoryTree(const char* folder);
bool Support_CreateDirectory(const char* folder);
bool Support_DirectoryExists(const char* folder);
// Deletes the folder with everything in it. Symbolic links are removed, never followed, and the
// walk never crosses into another file system. True when the folder is gone.
bool Support_DeleteDirectoryTree(const char* folder);

// --- the temporary folder --------------------------------------------------------------------
// Chooses and creates <base>/kw_ttt_<n> (base: $TMPDIR, else /tmp), n from 0 to 100000, never
// an existing folder.
void Platform_InitTempDirectory();
// A new memory-manager copy of the temporary folder's name (empty before it was made).
char* Support_GetTempDirectory();
// Deletes the temporary folder with everything in it.
void Platform_RemoveTempDirectory();

// --- buffers and files -----------------------------------------------------------------------
class IBuffer;
// Writes a range of the buffer (offset clamped into it, a negative size meaning all) as a whole
// file in the save area; true when it was written.
bool LoadSave_SaveBuffer(IBuffer* buffer, const char* name, int32_t offset, int32_t size);
// Reads a file (the save area's copy first, else the bundle's) and puts count bytes of it (all
// when negative) from sourceOffset into the buffer at destOffset. URLs are refused. True when a
// file was read into the buffer.
bool LoadSave_LoadBuffer(IBuffer* buffer, const char* name, int32_t sourceOffset, int32_t count, int32_t destOffset);
