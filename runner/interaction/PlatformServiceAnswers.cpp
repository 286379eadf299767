// The platform services that this desktop has no counterpart for: fixed answers, the argument
// checks the scripts see, and the log lines that say a service is missing.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Builtins.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "game/ErrorReport.h"
#include "interaction/ArgChecks.h"
#include "interaction/InteractionHandlers.h"
#include "interaction/PlatformServices.h"
#include "net/AsyncRequest.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Private to these handlers, and its only writer is PlatformServices_Reset, which stores false;
// achievement_available style queries therefore answer 0.0.
bool g_ServiceAvailable = false;

// Valid slots run from 0 to 4.
constexpr int kAdSlots = 5;

// Slot 4 passes; 5 or -1 reports the error and gives false, and the caller decides whether that
// changes its answer.
bool SlotValid(DynValue* args, int i) {
    const int32_t slot = Arg_GetInt32(args, i);
    if (slot >= 0 && slot < kAdSlots) return true;
    ReportRuntimeError("Illegal advertising slot number", false);
    return false;
}

// The index is compared with the count first, so an argument that was not passed is never read and
// simply counts as the wrong type.
bool IsString(DynValue* args, int argc, int i) { return i < argc && args[i].Kind() == VALUE_STRING; }
bool IsReal(DynValue* args, int argc, int i) { return i < argc && args[i].Kind() == VALUE_REAL; }

// Both cloud saves: two arguments of which at least one is a string.
bool CloudArgumentsValid(int argc, DynValue* args) {
    if (!Args_CountIs(argc, 2)) return false;
    // A string and a real pass in either order; two reals are reported.
    if (!IsString(args, argc, 0) && !IsString(args, argc, 1)) {
        ReportRuntimeError("Illegal argument type", false);
        return false;
    }
    return true;
}

// One live-tile name and the word its usage line shows.
struct TileUsage {
    const char* name;
    const char* word;
    // True when the single argument must be a real, false when it must be a string.
    bool needsReal;
};

// Searched by name in F_WinphoneTile. Both spellings of the background colour need an entry, since
// the comparison is exact.
const TileUsage kTiles[] = {
    {"winphone_tile_title", "title", false},
    {"winphone_tile_count", "count", true},
    {"winphone_tile_back_title", "title", false},
    {"winphone_tile_back_content", "content", false},
    {"winphone_tile_back_content_wide", "content", false},
    {"winphone_tile_front_image", "filename", false},
    {"winphone_tile_front_image_small", "filename", false},
    {"winphone_tile_front_image_wide", "filename", false},
    {"winphone_tile_back_image", "filename", false},
    {"winphone_tile_back_image_wide", "filename", false},
    {"winphone_tile_background_color", "color", true},
    {"winphone_tile_background_colour", "color", true},
    {"winphone_tile_icon_image", "filename", false},
    {"winphone_tile_small_icon_image", "filename", false},
    {"winphone_tile_small_background_image", "filename", false},
};

const char kTileUnsupported[] = "Windows Phone functionality not supported on this platform\n";

}  // namespace KW_LOCAL
}  // namespace

// Gives other code the same flag that F_AchievementAvailable reads.
bool PlatformServices_Available() { return KW_LOCAL::g_ServiceAvailable; }
void PlatformServices_Reset() { KW_LOCAL::g_ServiceAvailable = false; }

// The four handlers from here on hold one fixed answer each and look at no argument, so they can
// serve any number of names. The last leaves the result as the caller set it.
void F_PlatformZero(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, 0.0); }
void F_PlatformMinusOne(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, -1.0); }
void F_PlatformEmpty(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetString(result, ""); }
void F_PlatformNothing(DynValue*, CInstance*, CInstance*, int, DynValue*) {}

// Login and logout: no arguments allowed; the service's login does nothing here.
void F_AchievementLogin(DynValue* result, CInstance*, CInstance*, int argc, DynValue*) {
    DynValue_SetReal(result, 0.0);
    // The outcome of the count check is dropped because the answer is 0.0 either way.
    Args_CountIs(argc, 0);
}

void F_AchievementAvailable(DynValue* result, CInstance*, CInstance*, int argc, DynValue*) {
    DynValue_SetReal(result, 0.0);
    // A wrong argument count keeps the 0.0 set just above.
    if (!Args_CountIs(argc, 0)) return;
    DynValue_SetReal(result, KW_LOCAL::g_ServiceAvailable ? 1.0 : 0.0);
}

void F_AchievementEvent(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    g_pMainConsole->Output("Calling F_Zuna_AchievementEvent\n");
    // The text is read and then dropped.
    Arg_GetString(args, 0);
    DynValue_SetReal(result, 0.0);
}

// The file is read whole (to be handed to the cloud service, which does nothing here); the
// answer is the current asynchronous request id, read without taking one.
void F_CloudFileSave(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // Set first so that each early return below leaves 0.0 as the answer for a save that did not
    // happen.
    DynValue_SetReal(result, 0.0);
    if (!KW_LOCAL::CloudArgumentsValid(argc, args)) return;
    const char* name = Arg_GetString(args, 0);
    // From here on the name goes to the file lookups and to "%s", so a null is replaced by an
    // empty string.
    if (name == nullptr) name = "";
    char path[1024] = "";
    // The save area is asked first, so a file present in both places is taken from there and the
    // bundle's copy is ignored.
    if (LoadSave_SaveFileExists(name))
        LoadSave_SavePath(path, sizeof(path), name);
    else if (LoadSave_BundleFileExists(name))
        LoadSave_BundlePath(path, sizeof(path), name);
    else {
        g_pMainConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    int32_t size = 0;
    uint8_t* content = LoadSave_ReadWholeFile(path, &size);
    // The file was found but could not be read. This message shows the full path, while the one
    // above can show only the name.
    if (content == nullptr) {
        g_pMainConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    // The second argument is read and not used.
    Arg_GetString(args, 1);
    // The buffer belongs to this handler once it has been read, and this is the only path on which
    // it is not null.
    MemoryManager_Free(content);
    DynValue_SetReal(result, static_cast<double>(AsyncRequest_PeekId()));
}

// Answers like the file save but opens nothing: the arguments are checked and their text is not
// read.
void F_CloudStringSave(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    if (!KW_LOCAL::CloudArgumentsValid(argc, args)) return;
    DynValue_SetReal(result, static_cast<double>(AsyncRequest_PeekId()));
}

void F_CloudSynchronise(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, static_cast<double>(AsyncRequest_PeekId()));
}

void F_EnableAds(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    // The types are checked only when the count is right; neither outcome changes the 0.0 answer.
    if (Args_CountIs(argc, 5)) Args_AllReal(argc, args);
}

// Without an argument there is no slot to test and nothing to do.
void F_AdsDisable(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    // The returned validity is not needed: the check matters only for the error it reports.
    if (argc >= 1) KW_LOCAL::SlotValid(args, 0);
}

void F_AdsMove(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    // The slot is the third argument here; with fewer than three the check is skipped.
    if (argc >= 3) KW_LOCAL::SlotValid(args, 2);
}

void F_AdsGetDisplaySize(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // With a bad slot the result is left unwritten. Without an argument the test is skipped and
    // the answer is 0.0.
    if (argc >= 1 && !KW_LOCAL::SlotValid(args, 0)) return;
    DynValue_SetReal(result, 0.0);
}

void F_FacebookStatus(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetString(result, "IDLE"); }

void F_OsPowersaveEnable(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, 0.0); }

// The event's parameters come in (string key, real value) pairs after its name.
void F_AnalyticsEventExt(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    if (argc >= 1) Arg_GetString(args, 0);
    if (argc < 3) return;
    // With 5 arguments (5 - 1) / 2 gives 2 pairs: keys at 1 and 3, values at 2 and 4. With 4
    // arguments there is one pair, and the argument at index 3 is not looked at.
    for (int pair = 0; pair < (argc - 1) / 2; ++pair) {
        const int key = 1 + 2 * pair;
        if (!KW_LOCAL::IsString(args, argc, key) || !KW_LOCAL::IsReal(args, argc, key + 1)) {
            // The first malformed pair ends the check, so one call shows at most one message.
            ShowError("malformed analytics parameter must be string, number pair", false);
            return;
        }
    }
}

// Serves the whole tile table: it finds out which name is running, checks the one argument against
// that entry and logs either the unsupported line or a usage line. The answer is 0.0 in each case.
void F_WinphoneTile(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, 0.0);
    // An empty string stands in for a missing name, since strcmp must not be given null.
    const char* name = g_CurrentFunctionName != nullptr ? g_CurrentFunctionName : "";
    for (const TileUsage& tile : kTiles) {
        if (std::strcmp(tile.name, name) != 0) continue;
        // winphone_tile_count with one real is correct; with a string, or with two arguments, it
        // logs "incorrect arguments to winphone_tile_count( count )".
        const bool correct = argc == 1 && (tile.needsReal ? IsReal(args, argc, 0) : IsString(args, argc, 0));
        if (correct) {
            g_pMainConsole->Output("%s", kTileUnsupported);
        } else {
            // Both spellings of the background colour print the first.
            const char* shown = tile.needsReal && std::strcmp(tile.word, "color") == 0
                                    ? "winphone_tile_background_color"
                                    : tile.name;
            g_pMainConsole->Output("incorrect arguments to %s( %s )\n", shown, tile.word);
        }
        // Names are unique in the table, so the first match ends the search.
        return;
    }
    // Reached when the running name has no entry in the table; its arguments are not checked.
    g_pMainConsole->Output("%s", kTileUnsupported);
}

void F_WinphoneTileCycleImages(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    // One to nine arguments are accepted, and only the first has its type tested.
    if (argc < 1 || argc > 9 || !KW_LOCAL::IsString(args, argc, 0)) {
        g_pMainConsole->Output(
            "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
        // Also raised when the count is fine but the first argument is not a string.
        ReportRuntimeError("Illegal argument count", false);
        return;
    }
    g_pMainConsole->Output("%s", KW_LOCAL::kTileUnsupported);
}

void F_PushLocalNotification(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    g_pMainConsole->Output("Push notification functionality not supported on this platform\n");
    DynValue_SetReal(result, 0.0);
}

void F_Win8Unsupported(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    g_pMainConsole->Output("Windows8 functionality not supported\n");
    DynValue_SetReal(result, 0.0);
}
