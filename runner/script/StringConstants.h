// The texts that string operands of bytecode name: the data file's string constants (type 6)
// and, while the debugger evaluates a watch, that watch's own strings (type 7).
#pragma once
#include <cstdint>

#include "core/Unbuilt.h"

// The data file's strings; installed by the program's start-up.
struct StringConstantHooks {
    // The text of string n of the data file's string list; null when n names no string or
    // the entry has no text.
    const char* (*dataFileString)(int32_t index) = Unbuilt<"g_StringConstantHooks.dataFileString">{};
};
extern StringConstantHooks g_StringConstantHooks;

// The strings of the watch being evaluated. The debugger fills the table for the length of
// one evaluation and empties it afterwards; no watch runs while it is empty.
struct WatchStringTable {
    int32_t count = 0;
    const char* const* texts = nullptr;
};
extern WatchStringTable g_WatchStrings;

// The text of a string operand; null when the index names nothing.
const char* VM_DataFileString(int32_t index);
const char* VM_WatchString(int32_t index);
