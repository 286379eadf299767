/*
 * Looks up the texts of string operands: data-file indexes go through an installed hook, watch
 * indexes into a bounds-checked table.
 */
#include "script/StringConstants.h"

StringConstantHooks g_StringConstantHooks;
WatchStringTable g_WatchStrings;

const char* VM_DataFileString(int32_t index) { return g_StringConstantHooks.dataFileString(index); }

const char* VM_WatchString(int32_t index) {
    if (index < 0 || index >= g_WatchStrings.count || !g_WatchStrings.texts) return nullptr;
    return g_WatchStrings.texts[index];
}
