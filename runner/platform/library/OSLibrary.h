// Libraries loaded while the program runs (the Steam library, extension libraries): opened by
// file name, their entry points looked up by name, closed again. A Windows library name
// ("steam_api.dll") stands for the shared object of the same stem ("steam_api.so").
#pragma once
#include <string>

struct OSLibrary;

// The shared-object name of a library name: a ".dll" ending (any case) becomes ".so"; any
// other name stays as it is.
std::string OSLibrary_SharedName(const char* name);
// Opens the library at a path (a name without '/' is searched for as the system does); null
// when it cannot be opened, with the reason kept for OSLibrary_LastError.
OSLibrary* OSLibrary_Open(const char* path);
// The address of an exported symbol, null when the library has none of that name.
void* OSLibrary_Symbol(OSLibrary* library, const char* name);
void OSLibrary_Close(OSLibrary* library);
// The system's error number of the last failed open or lookup (0 when it gave none), and its
// text.
int OSLibrary_LastErrorCode();
std::string OSLibrary_LastErrorText();
