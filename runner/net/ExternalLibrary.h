// Functions of shared libraries loaded at run time: a table of defined functions, each with its
// library, its address and the kinds of its arguments and result, called by index with script
// values. A ".dll" name is looked up as ".so". Main thread only.
#pragma once
#include <cstdint>

struct DynValue;

constexpr int EXTERNAL_MAX_ARGUMENTS = 16;
// Functions of more arguments than this take reals only.
constexpr int EXTERNAL_MAX_MIXED_ARGUMENTS = 4;

struct DLLFunctionRecord {
    char* path;          // the library's name after mapping into the bundle or save area
    void* module;        // null once the library was freed
    char* name;          // the function's name as the caller gave it
    void* address;
    bool stdcall;        // found only under the decorated name "_<name>@<bytes>"
    int32_t argumentCount;
    uint8_t argumentIsText[EXTERNAL_MAX_ARGUMENTS];
    bool resultIsText;
};

// Loads the library (once per mapped name) and resolves the function; the new index, or -1
// (too many arguments, texts among more than 4, a library that does not load, a function found
// under neither name). The call type is accepted and not consulted: the name found decides. A
// library that does not load is logged, and sets *libraryMissing when that is given.
int Extension_DefineDLLFunction(const char* dll, const char* function, int callType, int argumentCount,
                                const bool* argumentIsText, bool resultIsText, bool* libraryMissing = nullptr);
// Calls function `index` with the values; the result is the real 0 when nothing was called
// (a bad index, another argument count, a freed library, external calls switched off).
// Allocates nothing apart from the copy of a text result.
void Extension_CallDLL(int index, int argumentCount, const DynValue* arguments, DynValue* result);
// Frees the library of that name (mapped as a definition maps it) once and disables every
// function defined from it; their indexes stay taken.
void Extension_FreeLibrary(const char* dll);
// The record of a defined function, or null.
const DLLFunctionRecord* Extension_Record(int index);
int Extension_FunctionCount();
// Deletes every record (the libraries stay loaded): the run's end, and tests.
void Extension_ClearTable();
// The name a definition loads: ".dll" becomes ".so", then the bundle area's path when the file
// is there, else the save area's, else the name as it is.
void Extension_MapLibraryName(const char* dll, char* destination, int capacity);
