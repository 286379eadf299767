/*
 * Looks a name up in the save area, then in the bundle; a path the mapping leaves empty counts as
 * not found.
 */
#include "net/steam/SteamLocalFile.h"

#include "storage/LoadSave.h"

bool Steam_LocalFilePath(const char* name, char* path, int capacity) {
    if (capacity > 0) path[0] = 0;
    if (LoadSave_SaveFileExists(name))
        LoadSave_SavePath(path, capacity, name);
    else if (LoadSave_BundleFileExists(name))
        LoadSave_BundlePath(path, capacity, name);
    else
        return false;
    return path[0] != 0;
}
