// File-name texts: splitting names into folder, name, drive and extension, and the plain file
// questions other subsystems ask. Results are new memory-manager texts the caller frees.
#pragma once

// The part before the last "\" or "/"; empty when there is none or it is the first character.
char* FileName_GetDir(const char* name);
// The part after the last "\" or "/", else the whole name.
char* FileName_GetName(const char* name);
// A drive such as "C:" at the start of the name, else empty.
char* FileName_GetDrive(const char* name);
// The extension of the last component with its dot, else empty.
char* FileName_GetExt(const char* name);
// The name with its extension replaced (see filename_change_ext).
char* FileName_ChangeExt(const char* name, const char* extension);
// Removes one trailing "\" in place from a text of two or more characters.
void FileName_StripTrailingBackslash(char* text);

// The name exists and is neither a folder nor a device.
bool Support_FileExists(const char* name);
// The current folder as a new text.
char* Support_GetCurrentDirectory();
