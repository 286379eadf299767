// The fixed table of global built-in names: built-in variables with these names never get an
// accessor property on instances, whichever registration routine added them.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/Instance.h"

namespace {
namespace KW_LOCAL {

// The order here is free, because lookups use a sorted copy. The list is not in byte order as
// written: "argument10" follows "argument9" but sorts between "argument1" and "argument2". Entries
// must outlive the program's lookups, as string literals do, since the sorted copy holds views of
// them and not their characters.
const char* const GLOBAL_NAMES[] = {
    "application_surface", "argument", "argument0", "argument1", "argument2", "argument3",
    "argument4", "argument5", "argument6", "argument7", "argument8", "argument9", "argument10",
    "argument11", "argument12", "argument13", "argument14", "argument15", "argument_count",
    "argument_relative", "async_load", "background_alpha", "background_blend", "background_color",
    "background_colour", "background_foreground", "background_height", "background_hspeed",
    "background_htiled", "background_index", "background_showcolor", "background_showcolour",
    "background_visible", "background_vspeed", "background_vtiled", "background_width",
    "background_x", "background_xscale", "background_y", "background_yscale", "browser_height",
    "browser_width", "caption_health", "caption_lives", "caption_score", "current_day",
    "current_hour", "current_minute", "current_month", "current_second", "current_time",
    "current_weekday", "current_year", "cursor_sprite", "debug_mode", "delta_time", "display_aa",
    "error_last", "error_occurred", "event_action", "event_number", "event_object", "event_type",
    "fps", "fps_real", "game_display_name", "game_id", "game_project_name", "game_save_id",
    "kilnworks_version",
    "health", "iap_data", "instance_count", "instance_id", "keyboard_key", "keyboard_lastchar",
    "keyboard_lastkey", "keyboard_string", "lives", "mouse_button", "mouse_lastbutton", "mouse_x",
    "mouse_y", "os_browser", "os_device", "os_type", "os_version", "pointer_invalid",
    "pointer_null", "program_directory", "room", "room_caption", "room_first", "room_height",
    "room_last", "room_persistent", "room_speed", "room_width", "score", "secure_mode",
    "show_health", "show_lives", "show_score", "temp_directory", "transition_color",
    "transition_kind", "transition_steps", "undefined", "view_angle", "view_current",
    "view_enabled", "view_hborder", "view_hport", "view_hspeed", "view_hview", "view_object",
    "view_surface_id", "view_vborder", "view_visible", "view_vspeed", "view_wport", "view_wview",
    "view_xport", "view_xview", "view_yport", "view_yview", "webgl_enabled",
};

// Sorts on the first call and hands out the same vector from then on. C++ runs the initializer of
// a local static once, even when threads race to it, and building it on demand means it does not
// depend on the start-up order of other globals.
const std::vector<std::string_view>& SortedNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v(std::begin(GLOBAL_NAMES), std::end(GLOBAL_NAMES));
        std::sort(v.begin(), v.end());
        return v;
    }();
    return names;
}

}  // namespace KW_LOCAL
}  // namespace

// Matches whole names and respects case, so "view" or "Room" is not found though "view_angle" and
// "room" are. A null name counts as absent; the test must come first because a string_view cannot
// be made from a null pointer.
bool GlobalNameTable_Contains(const char* name) {
    if (!name) return false;
    const auto& names = KW_LOCAL::SortedNames();
    // The search is only valid because it compares with the same string_view ordering that the
    // sort used; change one and the other must follow.
    return std::binary_search(names.begin(), names.end(), std::string_view(name));
}
