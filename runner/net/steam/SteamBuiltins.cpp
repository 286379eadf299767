// The steam_* built-ins. Every one first asks whether Steam is up: while it is off each answers
// its fixed "off" value (-1, 0, an empty text, a 64-bit -1, or nothing) without reading its
// arguments. With Steam up the statistics and achievements work; the leaderboards, workshop,
// cloud files, overlay, friends and screenshots raise the error naming the built-in until their
// services are part of this build.
#include <cstddef>
#include <utility>

#include "core/Builtins.h"
#include "core/Unbuilt.h"
#include "net/steam/Steam.h"
#include "net/steam/SteamFamily.h"
#include "net/steam/SteamUserStats.h"

namespace {

enum class Off : uint8_t { MinusOne, Zero, EmptyText, Int64MinusOne, Nothing };

using Live = void (*)(DynValue* result, DynValue* args);

struct SteamBuiltin {
    const char* name;
    int argc;
    Off off;
    Live live;  // null: the service behind it is not built yet
};

void Real(DynValue* result, double value) { DynValue_SetReal(result, value); }

void Initialised(DynValue* result, DynValue*) { Real(result, Steam_IsInitialised() ? 1.0 : 0.0); }
void SetAchievement(DynValue* result, DynValue* args) { Real(result, Steam_SetAchievement(Arg_GetString(args, 0))); }
void GetAchievement(DynValue* result, DynValue* args) { Real(result, Steam_GetAchievement(Arg_GetString(args, 0))); }
void ClearAchievement(DynValue* result, DynValue* args) {
    Real(result, Steam_ClearAchievement(Arg_GetString(args, 0)));
}
void SetStatInt(DynValue* result, DynValue* args) {
    const char* name = Arg_GetString(args, 0);
    Real(result, Steam_SetStatInt(name, Arg_GetInt32(args, 1)));
}
// The value is read as a whole number, as the integer form reads it.
void SetStatFloat(DynValue* result, DynValue* args) {
    const char* name = Arg_GetString(args, 0);
    Real(result, Steam_SetStatFloat(name, static_cast<double>(Arg_GetInt32(args, 1))));
}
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

constexpr Off M1 = Off::MinusOne, Z = Off::Zero, T = Off::EmptyText, L = Off::Int64MinusOne, N = Off::Nothing;

constexpr SteamBuiltin kBuiltins[] = {
    {"steam_activate_overlay", 1, M1, nullptr},
    {"steam_is_overlay_enabled", 0, M1, nullptr},
    {"steam_is_overlay_activated", 0, M1, nullptr},
    {"steam_get_persona_name", 0, T, nullptr},
    {"steam_initialised", 0, Z, Initialised},
    {"steam_is_cloud_enabled_for_app", 0, M1, nullptr},
    {"steam_is_cloud_enabled_for_account", 0, M1, nullptr},
    {"steam_file_persisted", 1, M1, nullptr},
    {"steam_get_quota_total", 0, M1, nullptr},
    {"steam_get_quota_free", 0, M1, nullptr},
    {"steam_file_write", 3, M1, nullptr},
    {"steam_file_write_file", 2, M1, nullptr},
    {"steam_file_read", 1, T, nullptr},
    {"steam_file_delete", 1, M1, nullptr},
    {"steam_file_exists", 1, M1, nullptr},
    {"steam_file_size", 1, M1, nullptr},
    {"steam_file_share", 1, M1, nullptr},
    {"steam_publish_workshop_file", 4, M1, nullptr},
    {"steam_is_screenshot_requested", 0, M1, nullptr},
    {"steam_send_screenshot", 3, M1, nullptr},
    {"steam_is_user_logged_on", 0, M1, nullptr},
    {"steam_get_user_steam_id", 0, L, nullptr},
    {"steam_current_game_language", 1, T, nullptr},
    {"steam_available_languages", 1, T, nullptr},
    {"steam_activate_overlay_browser", 1, Z, nullptr},
    {"steam_activate_overlay_user", 2, Z, nullptr},
    {"steam_activate_overlay_store", 1, Z, nullptr},
    {"steam_get_user_persona_name", 1, Z, nullptr},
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
    {"steam_create_leaderboard", 3, M1, nullptr},
    {"steam_upload_score", 2, M1, nullptr},
    {"steam_download_scores_around_user", 3, M1, nullptr},
    {"steam_download_scores", 3, M1, nullptr},
    {"steam_download_friends_scores", 1, M1, nullptr},
    {"steam_upload_score_buffer", 3, M1, nullptr},
    {"steam_get_app_id", 0, M1, nullptr},
    {"steam_get_user_account_id", 0, M1, nullptr},
    {"steam_ugc_download", 2, M1, nullptr},
    {"steam_ugc_create_item", 2, M1, nullptr},
    {"steam_ugc_start_item_update", 2, N, nullptr},
    {"steam_ugc_set_item_title", 2, M1, nullptr},
    {"steam_ugc_set_item_description", 2, M1, nullptr},
    {"steam_ugc_set_item_visibility", 2, M1, nullptr},
    {"steam_ugc_set_item_tags", 2, M1, nullptr},
    {"steam_ugc_set_item_content", 2, M1, nullptr},
    {"steam_ugc_set_item_preview", 2, M1, nullptr},
    {"steam_ugc_submit_item_update", 2, M1, nullptr},
    {"steam_ugc_get_item_update_progress", 2, M1, nullptr},
    {"steam_ugc_subscribe_item", 1, M1, nullptr},
    {"steam_ugc_unsubscribe_item", 1, M1, nullptr},
    {"steam_ugc_num_subscribed_items", 0, M1, nullptr},
    {"steam_ugc_get_subscribed_items", 1, M1, nullptr},
    {"steam_ugc_get_item_install_info", 2, M1, nullptr},
    {"steam_ugc_get_item_update_info", 2, M1, nullptr},
    {"steam_ugc_request_item_details", 2, M1, nullptr},
    {"steam_ugc_create_query_user", 4, L, nullptr},
    {"steam_ugc_create_query_user_ex", 7, L, nullptr},
    {"steam_ugc_create_query_all", 3, L, nullptr},
    {"steam_ugc_create_query_all_ex", 5, L, nullptr},
    {"steam_ugc_query_set_cloud_filename_filter", 2, M1, nullptr},
    {"steam_ugc_query_set_match_any_tag", 2, M1, nullptr},
    {"steam_ugc_query_set_search_text", 2, M1, nullptr},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, M1, nullptr},
    {"steam_ugc_query_add_required_tag", 2, M1, nullptr},
    {"steam_ugc_query_add_excluded_tag", 2, M1, nullptr},
    {"steam_ugc_query_set_return_long_description", 2, M1, nullptr},
    {"steam_ugc_query_set_return_total_only", 2, M1, nullptr},
    {"steam_ugc_query_set_allow_cached_response", 2, M1, nullptr},
    {"steam_ugc_send_query", 1, M1, nullptr},
};
constexpr size_t kCount = sizeof(kBuiltins) / sizeof(kBuiltins[0]);
static_assert(kCount == 80);

void OffResult(DynValue* result, Off off) {
    switch (off) {
        case Off::MinusOne: DynValue_SetReal(result, -1.0); break;
        case Off::Zero: DynValue_SetReal(result, 0.0); break;
        case Off::EmptyText: DynValue_SetString(result, ""); break;
        case Off::Int64MinusOne: DynValue_SetInt64(result, -1); break;
        case Off::Nothing: break;
    }
}

template <size_t I>
void Handler(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    constexpr const SteamBuiltin& builtin = kBuiltins[I];
    if (!Steam_IsInitialised()) {
        OffResult(result, builtin.off);
    } else if (builtin.live != nullptr) {
        builtin.live(result, args);
    } else {
        Unbuilt_Raise(builtin.name);
    }
}

template <size_t... I>
void RegisterAll(std::index_sequence<I...>) {
    (Function_Add(kBuiltins[I].name, Handler<I>, kBuiltins[I].argc, 0), ...);
}

}  // namespace

void InitSteamFunctions() {
    Steam_Init();
    RegisterAll(std::make_index_sequence<kCount>{});
}
