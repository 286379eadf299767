// Local files that Steam operations hand to Steam by path.
#pragma once

// The full path of a file a script names: its save-area copy when there is one, else its
// bundle copy. False (path empty) when neither area has it.
bool Steam_LocalFilePath(const char* name, char* path, int capacity);
