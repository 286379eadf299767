/*
 * Decides whether a name used by a game's code touches the application surface, by exact
 * comparison with a fixed list and then by a prefix; a null name gives false.
 */
#include "game/ApplicationSurfaceNames.h"

#include <cstring>

bool CodeName_ReachesApplicationSurface(const char* name) {
    if (name == nullptr) return false;
    static const char* const kNames[] = {
        "application_surface",  "application_surface_draw_enable",
        "surface_set_target",   "surface_set_target_ext",
        "surface_get_target",   "surface_get_target_ext",
        "surface_getpixel",     "surface_getpixel_ext",
        "surface_save",         "surface_save_part",
        "surface_copy",         "surface_copy_part",
        "surface_resize",       "texture_set_stage",
    };
    for (const char* known : kNames) {
        if (std::strcmp(name, known) == 0) return true;
    }
    // Compares 12 characters, the length of the prefix, so draw_surface_ext matches too.
    return std::strncmp(name, "draw_surface", 12) == 0;
}
