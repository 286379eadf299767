// The game's extension packages: read from the data file's extension chunk, prepared when the
// game is (every function of a library file becomes a defined external function), found by
// name as function ids from 500000, called by id, and their initialisation and finalisation
// functions run when the game starts and ends. Main thread only.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

class CExtensionPackage;
struct DataChunk;
struct DataFileView;

// The package named so is skipped altogether.
constexpr const char* EXTENSION_SKIPPED_PACKAGE = "ZunaForge";

// Builds the packages from the chunk body. Every offset, count and text is checked against the
// file first; a bad chunk fails the load (DataFile_Fail) and leaves the packages as they were.
bool Extension_Load(const DataFileView& view, const DataChunk& chunk);
// Forgets every package and the tables of the last preparation (a new walk begins).
void Extension_Reset();
// Drops the skipped package, adds the files' constants and defines the library functions;
// always true.
bool Extension_Prepare();

int32_t Extension_PackageCount();
// The package of a slot, or null for an empty or skipped slot.
CExtensionPackage* Extension_Package(int32_t index);

// The id of the first package's function of exactly that name, or -1.
int Extension_FindFunction(const char* name);
// Calls the function of that id; false for an id outside 0..the largest id (the result is
// then untouched). A library function's result is the real 0 when nothing could be called.
bool Extension_Call(int32_t id, int32_t argc, DynValue* args, DynValue* result);
// Extension_Call with a function id from 500000 on.
bool Extension_CallById(int32_t functionId, int32_t argc, DynValue* args, DynValue* result);

// Run every file's initialisation or finalisation function: a script of that name, else a
// function of the same package. A missing one or a failing script is shown as a fatal error
// and answers false.
bool Extension_RunInit();
bool Extension_RunFinal();
