// Where the images that scripts add at run time come from: URLs, files of the save or bundle
// area, and the map of the asynchronous image-loaded event that a URL load ends with.
#pragma once
#include <cstdint>

// The asynchronous event a finished URL load of a sprite or background raises.
constexpr int32_t IMAGE_LOADED_EVENT = 60;

// True for a name beginning "http://" or "https://".
bool Resource_IsUrl(const char* name);
// The save-area path of the name when the file is there, else the bundle-area path; false
// (mapped empty) when neither area has it. `mapped` holds `capacity` bytes.
bool Resource_MapFileName(const char* name, char* mapped, int capacity);
// A new map of "filename" (the URL), "id", "http_status" and "status" (-1 when no data
// arrived, else 0); its handle.
int32_t Resource_ImageLoadedMap(const char* url, int32_t id, int32_t httpStatus, bool received);
