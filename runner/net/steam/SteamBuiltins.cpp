// The steam_* built-ins. Every one first asks whether Steam is up: while it is off each answers
// its fixed "off" value (-1, 0, an empty text, a 64-bit -1, or nothing) without reading its
// arguments.
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Builtins.h"
#include "net/steam/Steam.h"
#include "net/steam/SteamFamily.h"
#include "net/steam/SteamFriends.h"
#include "net/steam/SteamLeaderboards.h"
#include "net/steam/SteamRemoteStorage.h"
#include "net/steam/SteamUGC.h"
#include "net/steam/SteamUserStats.h"

namespace {
namespace KW_LOCAL {

// Picks what OffResult writes for one table row. The values differ in type as well as number, so a
// script gets a real, a text or a 64-bit integer according to the row.
enum class Off : uint8_t { MinusOne, Zero, EmptyText, Int64MinusOne, Nothing };

using Live = void (*)(DynValue* result, DynValue* args);

// One row per script function. Handler and RegisterAll reach the rows by compile-time index, so
// everything stored here must be a constant expression: literals, enumerators and plain function
// pointers.
struct SteamBuiltin {
    const char* name;
    // Handed to Function_Add at registration. The live functions index args without looking at a
    // count, so this has to cover the highest index they read: UGCCreateQueryUserEx reads 0 to 6,
    // and its row says 7.
    int argc;
    // Used in place of live whenever Steam_IsInitialised says no at the moment of the call.
    Off off;
    // Runs only after Handler has found Steam up, so the functions below don't test for that
    // themselves.
    Live live;
};

// Numeric answers go back to scripts as reals. The live functions pass on whatever number the
// Steam_ call returns, without adding a meaning of their own.
void Real(DynValue* result, double value) { DynValue_SetReal(result, value); }

// Handler has already asked the same question before this runs, so the 0 a script sees while Steam
// is off comes from the Zero in the table row, not from here.
void Initialised(DynValue* result, DynValue*) { Real(result, Steam_IsInitialised() ? 1.0 : 0.0); }
void SetAchievement(DynValue* result, DynValue* args) { Real(result, Steam_SetAchievement(Arg_GetString(args, 0))); }
void GetAchievement(DynValue* result, DynValue* args) { Real(result, Steam_GetAchievement(Arg_GetString(args, 0))); }
void ClearAchievement(DynValue* result, DynValue* args) {
    Real(result, Steam_ClearAchievement(Arg_GetString(args, 0)));
}
void SetStatInt(DynValue* result, DynValue* args) {
    // C++ leaves the evaluation order of call arguments open. Taking the leading ones into locals
    // and only the last inside the call keeps the reads in script order, here and in the other
    // functions with several arguments.
    const char* name = Arg_GetString(args, 0);
    Real(result, Steam_SetStatInt(name, Arg_GetInt32(args, 1)));
}
// The value is read as a whole number, as the integer form reads it.
void SetStatFloat(DynValue* result, DynValue* args) {
    const char* name = Arg_GetString(args, 0);
    Real(result, Steam_SetStatFloat(name, static_cast<double>(Arg_GetInt32(args, 1))));
}
// Both numbers are read as reals, so fractions reach Steam_SetStatAvgRate, unlike the value of
// SetStatFloat.
void SetStatAvgRate(DynValue* result, DynValue* args) {
    const char* name = Arg_GetString(args, 0);
    const double count = Arg_GetReal(args, 1);
    Real(result, Steam_SetStatAvgRate(name, count, Arg_GetReal(args, 2)));
}
void GetStatInt(DynValue* result, DynValue* args) { Real(result, Steam_GetStatInt(Arg_GetString(args, 0))); }
void GetStatFloat(DynValue* result, DynValue* args) { Real(result, Steam_GetStatFloat(Arg_GetString(args, 0))); }
void GetStatAvgRate(DynValue* result, DynValue* args) { Real(result, Steam_GetStatAvgRate(Arg_GetString(args, 0))); }
// The resets leave the result as it came.
void ResetAllStats(DynValue*, DynValue*) { Steam_ResetAllStats(); }
void ResetAllStatsAchievements(DynValue*, DynValue*) { Steam_ResetAllStatsAchievements(); }
void StatsReady(DynValue* result, DynValue*) { Real(result, Steam_StatsReady()); }

// Only the character pointer is passed on, with no length, so the script's text ends at the first
// zero byte even if the std::string goes on past it.
void Text(DynValue* result, const std::string& text) { DynValue_SetString(result, text.c_str()); }
// Scripts hold 64-bit ids and handles as signed integers. The cast keeps the bit pattern, so -1
// becomes 18446744073709551615, and a value that went out through Int64 comes back unchanged.
uint64_t U64(DynValue* args, int p) { return static_cast<uint64_t>(Arg_GetInt64(args, p)); }
// The reverse of U64: values from 9223372036854775808 up reach the script as negative numbers. An
// all-ones handle reads as -1, the same answer that the Int64MinusOne rows give while Steam is
// off.
void Int64(DynValue* result, uint64_t value) { DynValue_SetInt64(result, static_cast<int64_t>(value)); }

// Overlay, friends, screenshots and the plain queries.
void ActivateOverlay(DynValue* result, DynValue* args) { Real(result, Steam_ActivateOverlay(Arg_GetInt32(args, 0))); }
void IsOverlayEnabled(DynValue* result, DynValue*) { Real(result, Steam_IsOverlayEnabled()); }
void IsOverlayActivated(DynValue* result, DynValue*) { Real(result, Steam_IsOverlayActivated()); }
void GetPersonaName(DynValue* result, DynValue*) { Text(result, Steam_GetPersonaName()); }
void IsScreenshotRequested(DynValue* result, DynValue*) { Real(result, Steam_IsScreenshotRequested()); }
void SendScreenshot(DynValue* result, DynValue* args) {
    const char* file = Arg_GetString(args, 0);
    const int32_t width = Arg_GetInt32(args, 1);
    Real(result, Steam_SendScreenshot(file, width, Arg_GetInt32(args, 2)));
}
void IsUserLoggedOn(DynValue* result, DynValue*) { Real(result, Steam_IsUserLoggedOn()); }
// Goes out as a 64-bit integer because a real holds every whole number exactly only up to
// 9007199254740992, and the Steam ids of user accounts lie above that. Passing it through Real
// could change the last digits.
void GetUserSteamId(DynValue* result, DynValue*) { DynValue_SetInt64(result, Steam_GetUserSteamId()); }
void CurrentGameLanguage(DynValue* result, DynValue*) { Text(result, Steam_CurrentGameLanguage()); }
void AvailableLanguages(DynValue* result, DynValue*) { Text(result, Steam_AvailableLanguages()); }
void ActivateOverlayBrowser(DynValue* result, DynValue* args) {
    Real(result, Steam_ActivateOverlayBrowser(Arg_GetString(args, 0)));
}
void ActivateOverlayUser(DynValue* result, DynValue* args) {
    const char* dialog = Arg_GetString(args, 0);
    // The user id is read through U64 and not as a real, so an id obtained from GetUserSteamId
    // arrives here with all its digits.
    Real(result, Steam_ActivateOverlayUser(dialog, U64(args, 1)));
}
void ActivateOverlayStore(DynValue* result, DynValue* args) {
    // The id is read as a signed 32-bit number and then reinterpreted, so a negative argument
    // wraps: -1 becomes 4294967295.
    Real(result, Steam_ActivateOverlayStore(static_cast<uint32_t>(Arg_GetInt32(args, 0))));
}
// Answers with a number and not with the name itself, unlike GetPersonaName, which returns text.
// Its off value is therefore a number too.
void GetUserPersonaName(DynValue* result, DynValue* args) { Real(result, Steam_GetUserPersonaName(U64(args, 0))); }
void GetAppId(DynValue* result, DynValue*) { Real(result, Steam_GetAppId()); }
void GetUserAccountId(DynValue* result, DynValue*) { Real(result, Steam_GetUserAccountId()); }

// Cloud files.
void IsCloudEnabledForApp(DynValue* result, DynValue*) { Real(result, Steam_IsCloudEnabledForApp()); }
void IsCloudEnabledForAccount(DynValue* result, DynValue*) { Real(result, Steam_IsCloudEnabledForAccount()); }
void FilePersisted(DynValue* result, DynValue* args) { Real(result, Steam_FilePersisted(Arg_GetString(args, 0))); }
void GetQuotaTotal(DynValue* result, DynValue*) { Real(result, Steam_GetQuotaTotal()); }
void GetQuotaFree(DynValue* result, DynValue*) { Real(result, Steam_GetQuotaFree()); }
void FileWrite(DynValue* result, DynValue* args) {
    const char* name = Arg_GetString(args, 0);
    const char* data = Arg_GetString(args, 1);
    Real(result, Steam_FileWrite(name, data, Arg_GetInt32(args, 2)));
}
void FileWriteFile(DynValue* result, DynValue* args) {
    const char* cloudName = Arg_GetString(args, 0);
    Real(result, Steam_FileWriteFile(cloudName, Arg_GetString(args, 1)));
}
// The return value of Steam_FileRead is not looked at. The text starts empty, so if the call puts
// nothing into it the script gets an empty text, which can't be told apart from the off value. A
// file holding a zero byte is cut there by Text.
void FileRead(DynValue* result, DynValue* args) {
    std::string text;
    Steam_FileRead(Arg_GetString(args, 0), &text);
    Text(result, text);
}
void FileDelete(DynValue* result, DynValue* args) { Real(result, Steam_FileDelete(Arg_GetString(args, 0))); }
void FileExists(DynValue* result, DynValue* args) { Real(result, Steam_FileExists(Arg_GetString(args, 0))); }
void FileSize(DynValue* result, DynValue* args) { Real(result, Steam_FileSize(Arg_GetString(args, 0))); }
void FileShare(DynValue* result, DynValue* args) { Real(result, Steam_FileShare(Arg_GetString(args, 0))); }
// The four texts go on in script order: file, preview, title and a last one read inside the call.
// All are plain strings, so the compiler would not notice two of them swapped.
void PublishWorkshopFile(DynValue* result, DynValue* args) {
    const char* file = Arg_GetString(args, 0);
    const char* preview = Arg_GetString(args, 1);
    const char* title = Arg_GetString(args, 2);
    Real(result, Steam_PublishWorkshopFile(file, preview, title, Arg_GetString(args, 3)));
}

// Leaderboards.
void CreateLeaderboard(DynValue* result, DynValue* args) {
    const char* name = Arg_GetString(args, 0);
    const int32_t sortMethod = Arg_GetInt32(args, 1);
    Real(result, Steam_CreateLeaderboard(name, sortMethod, Arg_GetInt32(args, 2)));
}
void UploadScore(DynValue* result, DynValue* args) {
    const char* name = Arg_GetString(args, 0);
    // The two-argument form passes -1 where UploadScoreBuffer passes the script's third argument;
    // otherwise both take the same path through Steam_UploadScore.
    Real(result, Steam_UploadScore(name, Arg_GetInt32(args, 1), -1));
}
void UploadScoreBuffer(DynValue* result, DynValue* args) {
    const char* name = Arg_GetString(args, 0);
    const int32_t score = Arg_GetInt32(args, 1);
    Real(result, Steam_UploadScore(name, score, Arg_GetInt32(args, 2)));
}
// Kind is a template parameter because a table row can hold only a plain function pointer, with no
// room for an extra value. The table uses 0 for steam_download_scores and 1 for the scores around
// the user; both read a start and an end from the script.
template <int32_t Kind>
void DownloadScores(DynValue* result, DynValue* args) {
    const char* name = Arg_GetString(args, 0);
    const int32_t start = Arg_GetInt32(args, 1);
    Real(result, Steam_DownloadScores(name, Kind, start, Arg_GetInt32(args, 2)));
}
void DownloadFriendsScores(DynValue* result, DynValue* args) {
    // Kind 2 selects the friends' scores. This form takes no range from the script, so both range
    // numbers are fixed at 0.
    Real(result, Steam_DownloadScores(Arg_GetString(args, 0), 2, 0, 0));
}

// The workshop.
void UGCDownload(DynValue* result, DynValue* args) {
    const uint64_t handle = U64(args, 0);
    Real(result, Steam_UGC_Download(handle, Arg_GetString(args, 1)));
}
void UGCCreateItem(DynValue* result, DynValue* args) {
    const uint32_t appId = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    Real(result, Steam_UGC_CreateItem(appId, Arg_GetInt32(args, 1)));
}
// The 64-bit value returned here is the update handle that the item setters and
// UGCSubmitItemUpdate expect as their first argument. It has to stay a 64-bit integer in the
// script to survive the trip back through U64.
void UGCStartItemUpdate(DynValue* result, DynValue* args) {
    const uint32_t appId = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    Int64(result, Steam_UGC_StartItemUpdate(appId, U64(args, 1)));
}
// The Steam call is a template argument, so each row gets its own plain function with the
// signature that Live needs. A call with a different signature fails to compile instead of being
// run with the wrong arguments.
template <double (*Set)(uint64_t, const char*)>
void UGCSetText(DynValue* result, DynValue* args) {
    const uint64_t handle = U64(args, 0);
    Real(result, Set(handle, Arg_GetString(args, 1)));
}
template <double (*Set)(uint64_t, int32_t)>
void UGCSetNumber(DynValue* result, DynValue* args) {
    const uint64_t handle = U64(args, 0);
    Real(result, Set(handle, Arg_GetInt32(args, 1)));
}
// The texts among the first row of the array, in order; anything but an array has none.
void UGCSetItemTags(DynValue* result, DynValue* args) {
    const uint64_t handle = U64(args, 0);
    // Holds borrowed pointers into the script's array, not copies of the texts, so the array must
    // stay unchanged until Steam_UGC_SetItemTags returns.
    std::vector<const char*> tags;
    const DynValue& array = args[1];
    // The checks run in this order because arr may be used only when the value is an array, and
    // rows[0] exists only when there is at least one row. If any check fails, the call still goes
    // ahead with an empty list.
    if (array.Kind() == VALUE_ARRAY && array.arr != nullptr && array.arr->rowCount > 0) {
        const ArrayRow& row = array.arr->rows[0];
        // Items that are not strings are skipped and leave no gap: a row of "map", 5, "coop" gives
        // the two tags "map" and "coop".
        for (int32_t i = 0; i < row.length; ++i)
            if (row.items[i].Kind() == VALUE_STRING) tags.push_back(DynValue_GetText(&row.items[i]));
    }
    Real(result, Steam_UGC_SetItemTags(handle, tags));
}
void UGCSubmitItemUpdate(DynValue* result, DynValue* args) {
    const uint64_t handle = U64(args, 0);
    Real(result, Steam_UGC_SubmitItemUpdate(handle, Arg_GetString(args, 1)));
}
// Same shape as UGCSetNumber: a 64-bit id or handle, then a 32-bit number that is handed on as
// read. The number returned by Get becomes the script's result.
template <double (*Get)(uint64_t, int32_t)>
void UGCItemInfo(DynValue* result, DynValue* args) {
    const uint64_t handle = U64(args, 0);
    Real(result, Get(handle, Arg_GetInt32(args, 1)));
}
template <double (*Request)(uint64_t)>
void UGCItemRequest(DynValue* result, DynValue* args) { Real(result, Request(U64(args, 0))); }
void UGCNumSubscribedItems(DynValue* result, DynValue*) { Real(result, Steam_UGC_NumSubscribedItems()); }
void UGCGetSubscribedItems(DynValue* result, DynValue* args) {
    Real(result, Steam_UGC_GetSubscribedItems(Arg_GetInt32(args, 0)));
}
void UGCRequestItemDetails(DynValue* result, DynValue* args) {
    const uint64_t item = U64(args, 0);
    Real(result, Steam_UGC_RequestItemDetails(item, static_cast<uint32_t>(Arg_GetInt32(args, 1))));
}
// Reads a signed 32-bit value and keeps its bits, so small positive numbers pass unchanged while
// -1 becomes 4294967295.
uint32_t U32(DynValue* args, int p) { return static_cast<uint32_t>(Arg_GetInt32(args, p)); }
// The query handle goes back through Int64 so that the script can hand the same bits to
// UGCQuerySet and then UGCSendQuery. The other three create functions work the same way.
void UGCCreateQueryUser(DynValue* result, DynValue* args) {
    const int32_t list = Arg_GetInt32(args, 0);
    const int32_t matching = Arg_GetInt32(args, 1);
    const int32_t sort = Arg_GetInt32(args, 2);
    Int64(result, Steam_UGC_CreateQueryUser(list, matching, sort, U32(args, 3)));
}
void UGCCreateQueryUserEx(DynValue* result, DynValue* args) {
    const int32_t list = Arg_GetInt32(args, 0);
    const int32_t matching = Arg_GetInt32(args, 1);
    const int32_t sort = Arg_GetInt32(args, 2);
    // Page, account and creator are all uint32_t, as is the last argument, so the compiler can't
    // catch a mix-up. The order of these reads must match both the script's argument order and the
    // parameters of Steam_UGC_CreateQueryUserEx.
    const uint32_t page = U32(args, 3);
    const uint32_t account = U32(args, 4);
    const uint32_t creator = U32(args, 5);
    Int64(result, Steam_UGC_CreateQueryUserEx(list, matching, sort, page, account, creator, U32(args, 6)));
}
void UGCCreateQueryAll(DynValue* result, DynValue* args) {
    const int32_t query = Arg_GetInt32(args, 0);
    const int32_t matching = Arg_GetInt32(args, 1);
    Int64(result, Steam_UGC_CreateQueryAll(query, matching, U32(args, 2)));
}
void UGCCreateQueryAllEx(DynValue* result, DynValue* args) {
    const int32_t query = Arg_GetInt32(args, 0);
    const int32_t matching = Arg_GetInt32(args, 1);
    const uint32_t page = U32(args, 2);
    const uint32_t creator = U32(args, 3);
    Int64(result, Steam_UGC_CreateQueryAllEx(query, matching, page, creator, U32(args, 4)));
}
// A query setting: 1 when Steam took it.
template <auto Method, typename Value>
void UGCQuerySet(DynValue* result, DynValue* args) {
    // The script's arguments are read before the interface is fetched, so they are read even when
    // Steam_UGC returns null.
    const uint64_t query = U64(args, 0);
    Value value{};
    // The branches must be if constexpr: a plain if would compile all three for every Value, and
    // the number cast can't produce a const char*. For bool any non-zero number counts as true, so
    // 2 and -1 both switch the setting on.
    if constexpr (std::is_same_v<Value, const char*>)
        value = Arg_GetString(args, 1);
    else if constexpr (std::is_same_v<Value, bool>)
        value = Arg_GetInt32(args, 1) != 0;
    else
        value = static_cast<Value>(Arg_GetInt32(args, 1));
    ISteamUGC* ugc = Steam_UGC();
    // The null test comes first and && stops there, so Method is never called through a null
    // interface. The script sees 0 both for a missing interface and for a refused setting, while
    // -1 means that Steam is off.
    Real(result, ugc != nullptr && (ugc->*Method)(query, value) ? 1.0 : 0.0);
}
void UGCSendQuery(DynValue* result, DynValue* args) { Real(result, Steam_UGC_SendQuery(U64(args, 0))); }

// Short names for the third column of the table. Read a row's letter together with its live
// function: T belongs to functions that answer with text, L to ones that answer with a 64-bit
// integer.
constexpr Off M1 = Off::MinusOne, Z = Off::Zero, T = Off::EmptyText, L = Off::Int64MinusOne, N = Off::Nothing;

// Columns are script name, argument count, off value and live function. To add a built-in, write
// its live function above, add a row here and raise the number in the static_assert below; Handler
// and RegisterAll pick the row up by themselves. Row order only decides the order of registration.
constexpr SteamBuiltin kBuiltins[] = {
    {"steam_activate_overlay", 1, M1, ActivateOverlay},
    {"steam_is_overlay_enabled", 0, M1, IsOverlayEnabled},
    {"steam_is_overlay_activated", 0, M1, IsOverlayActivated},
    {"steam_get_persona_name", 0, T, GetPersonaName},
    {"steam_initialised", 0, Z, Initialised},
    {"steam_is_cloud_enabled_for_app", 0, M1, IsCloudEnabledForApp},
    {"steam_is_cloud_enabled_for_account", 0, M1, IsCloudEnabledForAccount},
    {"steam_file_persisted", 1, M1, FilePersisted},
    {"steam_get_quota_total", 0, M1, GetQuotaTotal},
    {"steam_get_quota_free", 0, M1, GetQuotaFree},
    {"steam_file_write", 3, M1, FileWrite},
    {"steam_file_write_file", 2, M1, FileWriteFile},
    {"steam_file_read", 1, T, FileRead},
    {"steam_file_delete", 1, M1, FileDelete},
    {"steam_file_exists", 1, M1, FileExists},
    {"steam_file_size", 1, M1, FileSize},
    {"steam_file_share", 1, M1, FileShare},
    {"steam_publish_workshop_file", 4, M1, PublishWorkshopFile},
    {"steam_is_screenshot_requested", 0, M1, IsScreenshotRequested},
    {"steam_send_screenshot", 3, M1, SendScreenshot},
    {"steam_is_user_logged_on", 0, M1, IsUserLoggedOn},
    {"steam_get_user_steam_id", 0, L, GetUserSteamId},
    {"steam_current_game_language", 1, T, CurrentGameLanguage},
    {"steam_available_languages", 1, T, AvailableLanguages},
    {"steam_activate_overlay_browser", 1, Z, ActivateOverlayBrowser},
    {"steam_activate_overlay_user", 2, Z, ActivateOverlayUser},
    {"steam_activate_overlay_store", 1, Z, ActivateOverlayStore},
    {"steam_get_user_persona_name", 1, Z, GetUserPersonaName},
    {"steam_set_achievement", 1, M1, SetAchievement},
    {"steam_get_achievement", 1, M1, GetAchievement},
    {"steam_clear_achievement", 1, M1, ClearAchievement},
    {"steam_set_stat_int", 2, M1, SetStatInt},
    {"steam_set_stat_float", 2, M1, SetStatFloat},
    {"steam_set_stat_avg_rate", 3, M1, SetStatAvgRate},
    {"steam_get_stat_int", 1, M1, GetStatInt},
    {"steam_get_stat_float", 1, M1, GetStatFloat},
    {"steam_get_stat_avg_rate", 1, M1, GetStatAvgRate},
    {"steam_reset_all_stats", 0, N, ResetAllStats},
    {"steam_reset_all_stats_achievements", 0, N, ResetAllStatsAchievements},
    {"steam_stats_ready", 0, M1, StatsReady},
    {"steam_create_leaderboard", 3, M1, CreateLeaderboard},
    {"steam_upload_score", 2, M1, UploadScore},
    {"steam_download_scores_around_user", 3, M1, DownloadScores<1>},
    {"steam_download_scores", 3, M1, DownloadScores<0>},
    {"steam_download_friends_scores", 1, M1, DownloadFriendsScores},
    {"steam_upload_score_buffer", 3, M1, UploadScoreBuffer},
    {"steam_get_app_id", 0, M1, GetAppId},
    {"steam_get_user_account_id", 0, M1, GetUserAccountId},
    {"steam_ugc_download", 2, M1, UGCDownload},
    {"steam_ugc_create_item", 2, M1, UGCCreateItem},
    {"steam_ugc_start_item_update", 2, N, UGCStartItemUpdate},
    {"steam_ugc_set_item_title", 2, M1, UGCSetText<Steam_UGC_SetItemTitle>},
    {"steam_ugc_set_item_description", 2, M1, UGCSetText<Steam_UGC_SetItemDescription>},
    {"steam_ugc_set_item_visibility", 2, M1, UGCSetNumber<Steam_UGC_SetItemVisibility>},
    {"steam_ugc_set_item_tags", 2, M1, UGCSetItemTags},
    {"steam_ugc_set_item_content", 2, M1, UGCSetText<Steam_UGC_SetItemContent>},
    {"steam_ugc_set_item_preview", 2, M1, UGCSetText<Steam_UGC_SetItemPreview>},
    {"steam_ugc_submit_item_update", 2, M1, UGCSubmitItemUpdate},
    {"steam_ugc_get_item_update_progress", 2, M1, UGCItemInfo<Steam_UGC_GetItemUpdateProgress>},
    {"steam_ugc_subscribe_item", 1, M1, UGCItemRequest<Steam_UGC_SubscribeItem>},
    {"steam_ugc_unsubscribe_item", 1, M1, UGCItemRequest<Steam_UGC_UnsubscribeItem>},
    {"steam_ugc_num_subscribed_items", 0, M1, UGCNumSubscribedItems},
    {"steam_ugc_get_subscribed_items", 1, M1, UGCGetSubscribedItems},
    {"steam_ugc_get_item_install_info", 2, M1, UGCItemInfo<Steam_UGC_GetItemInstallInfo>},
    {"steam_ugc_get_item_update_info", 2, M1, UGCItemInfo<Steam_UGC_GetItemUpdateInfo>},
    {"steam_ugc_request_item_details", 2, M1, UGCRequestItemDetails},
    {"steam_ugc_create_query_user", 4, L, UGCCreateQueryUser},
    {"steam_ugc_create_query_user_ex", 7, L, UGCCreateQueryUserEx},
    {"steam_ugc_create_query_all", 3, L, UGCCreateQueryAll},
    {"steam_ugc_create_query_all_ex", 5, L, UGCCreateQueryAllEx},
    {"steam_ugc_query_set_cloud_filename_filter", 2, M1, UGCQuerySet<&ISteamUGC::SetCloudFileNameFilter, const char*>},
    {"steam_ugc_query_set_match_any_tag", 2, M1, UGCQuerySet<&ISteamUGC::SetMatchAnyTag, bool>},
    {"steam_ugc_query_set_search_text", 2, M1, UGCQuerySet<&ISteamUGC::SetSearchText, const char*>},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, M1, UGCQuerySet<&ISteamUGC::SetRankedByTrendDays, uint32_t>},
    {"steam_ugc_query_add_required_tag", 2, M1, UGCQuerySet<&ISteamUGC::AddRequiredTag, const char*>},
    {"steam_ugc_query_add_excluded_tag", 2, M1, UGCQuerySet<&ISteamUGC::AddExcludedTag, const char*>},
    {"steam_ugc_query_set_return_long_description", 2, M1, UGCQuerySet<&ISteamUGC::SetReturnLongDescription, bool>},
    {"steam_ugc_query_set_return_total_only", 2, M1, UGCQuerySet<&ISteamUGC::SetReturnTotalOnly, bool>},
    {"steam_ugc_query_set_allow_cached_response", 2, M1, UGCQuerySet<&ISteamUGC::SetAllowCachedResponse, uint32_t>},
    {"steam_ugc_send_query", 1, M1, UGCSendQuery},
};
constexpr size_t kCount = sizeof(kBuiltins) / sizeof(kBuiltins[0]);
// Stops the build when a row is added or lost without this number being changed on purpose.
static_assert(kCount == 80);

// The switch has no default, so a new Off value needs its own case here; without one the result
// would be left untouched, as for Nothing.
void OffResult(DynValue* result, Off off) {
    switch (off) {
        case Off::MinusOne: DynValue_SetReal(result, -1.0); break;
        case Off::Zero: DynValue_SetReal(result, 0.0); break;
        case Off::EmptyText: DynValue_SetString(result, ""); break;
        case Off::Int64MinusOne: DynValue_SetInt64(result, -1); break;
        // Writes nothing, so the script gets whatever the result held when Handler was called.
        case Off::Nothing: break;
    }
}

// The callback signature has no place for a row number, so the row is fixed at compile time and
// every row gets a function of its own. The two instances and the int are ignored.
template <size_t I>
void Handler(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    constexpr const SteamBuiltin& builtin = kBuiltins[I];
    // Asked on every call and not once at registration, so a change in Steam's state takes effect
    // at the next call without registering anything again.
    if (!Steam_IsInitialised()) {
        OffResult(result, builtin.off);
    } else {
        builtin.live(result, args);
    }
}

// The comma fold expands to one Function_Add call per index, run from left to right, so names are
// registered in table order: row 0 with Handler<0>, up to row 79 with Handler<79>.
template <size_t... I>
void RegisterAll(std::index_sequence<I...>) {
    (Function_Add(kBuiltins[I].name, Handler<I>, kBuiltins[I].argc, 0), ...);
}

}  // namespace KW_LOCAL
}  // namespace

// Registration doesn't depend on how Steam_Init turns out: every name is added either way, so
// scripts that use these functions still find them when Steam is off and get the off values.
void InitSteamFunctions() {
    Steam_Init();
    KW_LOCAL::RegisterAll(std::make_index_sequence<KW_LOCAL::kCount>{});
}
