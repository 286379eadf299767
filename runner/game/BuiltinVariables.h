// The built-in variables of instances: their registration (with the global ones, in the fixed
// order that gives every variable its id), the conversions every built-in setter uses, and the
// links to the subsystems whose state some of them read (physics, graphics device, step clock).
#pragma once
#include <cstdint>

#include "core/DynValue.h"
#include "core/Unbuilt.h"

class CInstance;

// Ids of the first and last variable of each half (registration order).
constexpr int32_t BUILTIN_INSTANCE_FIRST_ID = 0;
constexpr int32_t BUILTIN_INSTANCE_COUNT = 84;
constexpr int32_t BUILTIN_GLOBAL_FIRST_ID = 84;
constexpr int32_t BUILTIN_GLOBAL_COUNT = 123;

// Clears the registry and registers the 84 instance variables, then the 123 global ones.
void Variable_BuiltIn_Init();
void Variable_BuiltIn_RegisterInstance();
void Variable_BuiltIn_RegisterGlobal();

// --- conversions of the setters ------------------------------------------------------------

// The assigned value as a real: reals, bools and integers as they are, a string by its
// decimal text; any other kind is a run-time error (and reads 0).
double BuiltIn_ValueToReal(const DynValue* value);
// Nearest integer, halves to even, as a signed 32-bit integer (out of range: INT32_MIN).
int32_t BuiltIn_Round(double d);
// Narrowed to a float first, then rounded (integer fields of instances).
int32_t BuiltIn_NarrowRound(double d);
// Rounded; on when the integer is above 0.5 (room, view, background and display flags).
bool BuiltIn_FlagRule(double d);
// Narrowed and rounded; on when the integer is not 0 (solid, visible, persistent).
bool BuiltIn_InstanceFlagRule(double d);
// Index clamp of the indexed variables: outside 0 .. last (including "no index" and
// two-dimensional indexes) selects element 0.
inline int32_t BuiltIn_ClampIndex(int32_t arrayIndex, int32_t last) {
    return (arrayIndex < 0 || arrayIndex > last) ? 0 : arrayIndex;
}

// --- links to subsystems built elsewhere ---------------------------------------------------

// The physics variables (phy_*) reach an instance's body through these. Each answers false
// when the instance has no body or the room no physics world (an instance without a body never
// gets here); until physics is built they raise the error naming them. `variable` is the
// variable's id.
struct PhysicsVariableHooks {
    bool (*get)(CInstance* instance, int32_t variable, int32_t arrayIndex, DynValue* result) = Unbuilt<"g_PhysicsVariableHooks.get">{};
    bool (*set)(CInstance* instance, int32_t variable, double value) = Unbuilt<"g_PhysicsVariableHooks.set">{};
};
extern PhysicsVariableHooks g_PhysicsVariableHooks;

// State of the device and the step that variables read (installed by the program's start-up).
// Null hooks give the values the runner has before the device exists.
struct DeviceVariableHooks {
    // Mask of multisample levels the display offers (display_aa); 0 without a device.
    int32_t (*displayAA)() = nullptr;
    // Screen size kept by the device layer (browser_width, browser_height); 640 x 480 without.
    int32_t (*screenWidth)() = nullptr;
    int32_t (*screenHeight)() = nullptr;
    // Application surface id (application_surface); 0xFEEEDEAD until the surface exists.
    int32_t (*applicationSurface)() = nullptr;
    // The view the room drawing is drawing through (view_current); 0 outside the views.
    int32_t (*viewCurrent)() = nullptr;
};
extern DeviceVariableHooks g_DeviceVariableHooks;

// The map id of the asynchronous event being performed (async_load), -1 outside one.
extern int32_t g_AsyncLoadMap;

// The unset marker of the application surface id.
constexpr int32_t APPLICATION_SURFACE_UNSET = static_cast<int32_t>(0xFEEEDEADu);
