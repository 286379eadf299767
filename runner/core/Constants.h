// Named constants: the built-in ones, those the data file and extensions declare, and the
// evaluation of a name as a resource index or a constant (asset_get_index).
#pragma once
#include "core/DynValue.h"

// True for a non-empty text of letters, digits and "_" that does not begin with a digit.
bool Code_Constant_IsValidName(const char* text);

// Appends a constant (copies of the name and the value); no check for duplicates or validity.
// A later constant of the same name hides an earlier one in every lookup.
void Code_Constant_Add(const char* name, const DynValue* value);
void Code_Constant_AddReal(const char* name, double value);

// The newest constant of that name, compared without regard to case; null when none.
DynValue* Code_Constant_Find(const char* name);

// Sets the value to the real -1, then looks the text up as a resource name (object, sprite,
// sound, audio asset, background, path, font, time line, script, room, shader: the first match
// gives its index), then as a constant (newest first, case-sensitive: its value is copied).
// False when nothing matched; the value then stays -1.
bool Code_Constant_Evaluate(const char* text, DynValue* value);

// Adds a declared constant by name (its value reads as 0): the name is trimmed of surrounding
// blanks and control characters; an invalid name shows "Constant name %s  is not valid." and
// answers false.
bool Code_Constant_AddDefinition(const char* nameText);

// Adds the data file's declared constants in order; stops at the first invalid name and answers
// false (the preparation step then fails).
bool Code_Constant_AddFromData(const char* const* names, int count);

// Registers the built-in constants, then the platform constants through their hook.
void Code_Constant_Init();
// Frees every name and value and both arrays.
void Code_Constant_FreeAll();

int Code_Constant_Count();
const char* Code_Constant_GetName(int index);   // null outside the table
DynValue* Code_Constant_GetValue(int index);    // null outside the table

// The resource tables and the dialog layer install themselves here (the program's start-up). A
// missing finder answers -1: the resources of a kind whose loader is not built (sounds, audio,
// paths, fonts, shaders) are never loaded, so no name is one of them. A missing message box
// writes the text to the main console; without the platform services there are no platform
// constants to add.
enum ConstantResourceKind {
    CONSTANT_RESOURCE_OBJECT,
    CONSTANT_RESOURCE_SPRITE,
    CONSTANT_RESOURCE_SOUND,
    CONSTANT_RESOURCE_AUDIO,
    CONSTANT_RESOURCE_BACKGROUND,
    CONSTANT_RESOURCE_PATH,
    CONSTANT_RESOURCE_FONT,
    CONSTANT_RESOURCE_TIMELINE,
    CONSTANT_RESOURCE_SCRIPT,
    CONSTANT_RESOURCE_ROOM,
    CONSTANT_RESOURCE_SHADER,
    CONSTANT_RESOURCE_KIND_COUNT,
};
struct ConstantHooks {
    int (*findResource[CONSTANT_RESOURCE_KIND_COUNT])(const char* name) = {};  // index or -1
    void (*showMessage)(const char* text) = nullptr;  // modal message box
    void (*addPlatformConstants)() = nullptr;         // runs at the end of Code_Constant_Init
};
extern ConstantHooks g_ConstantHooks;

// Text shown when the data file's constants cannot be defined.
constexpr const char* CONSTANT_PREPARE_FAILED_TEXT = "Failed to define the constants.";
