// URLs, mapped file names and the image-loaded event's map for sprites and backgrounds.
#include "sprites/ResourceSources.h"

#include <cstring>

#include "storage/DSFunctions.h"
#include "storage/LoadSave.h"

bool Resource_IsUrl(const char* name) {
    return name != nullptr && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

bool Resource_MapFileName(const char* name, char* mapped, int capacity) {
    // Emptied before the tests because the final check takes an empty path as failure; capacity
    // must be at least 1.
    mapped[0] = '\0';
    if (name == nullptr) return false;
    // The save area is asked first, so a file there hides a bundle file of the same name.
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_SavePath(mapped, capacity, name);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_BundlePath(mapped, capacity, name);
    }
    return mapped[0] != '\0';
}

int32_t Resource_ImageLoadedMap(const char* url, int32_t id, int32_t httpStatus, bool received) {
    const DSMapPair pairs[] = {
        {"filename", 0.0, url != nullptr ? url : ""},
        {"id", static_cast<double>(id), nullptr},
        {"http_status", static_cast<double>(httpStatus), nullptr},
        {"status", received ? 0.0 : -1.0, nullptr},
    };
    return DSMap_CreateFromPairs(4, pairs);
}
