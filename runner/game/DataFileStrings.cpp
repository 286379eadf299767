/*
 * Answers strings by index, checking the index and the file bounds before handing out a pointer
 * into the loaded file.
 */
#include "game/DataFileStrings.h"

#include "game/DataFile.h"

int32_t DataFile_StringCount() { return g_GameData.view.base ? g_GameData.stringCount : 0; }

const char* DataFile_String(int32_t index) {
    const DataFileView& view = g_GameData.view;
    if (!view.base || index < 0 || index >= g_GameData.stringCount) return nullptr;
    uint32_t entry = 0;
    if (!view.ReadU32(g_GameData.stringList + 4ull * static_cast<uint32_t>(index), &entry) || entry == 0) return nullptr;
    if (entry > UINT32_MAX - 4) return nullptr;
    // The entry locates the length word; the characters start 4 bytes later.
    return view.Text(entry + 4);
}
