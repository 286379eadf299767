// The strings of the data file's string chunk, as bytecode and the debugger name them.
#pragma once
#include <cstdint>

// Number of entries in the string list (0 before a data file is loaded).
int32_t DataFile_StringCount();
// The text of entry n; null when n is outside the list, the entry is 0 or its text does not
// lie whole inside the file.
const char* DataFile_String(int32_t index);
