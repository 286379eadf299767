// The collection of unreachable script objects. When the game's object-model flag is set,
// scripts make objects freely and never free them; once per frame, between steps, and once at
// the game's end, everything no root reaches is released.
#pragma once
#include <cstdint>

struct ZUObjectBase;
struct InstanceList;
struct DynValue;

// Where the collection starts besides the global object: the current room's active and
// deactivated instances. The room code installs these; without them only the global object
// (and every registered instance, below) is a root.
struct ObjectGCRoots {
    InstanceList* (*activeList)() = nullptr;
    InstanceList* (*deactivatedList)() = nullptr;
    // Calls reach with every value the data structures hold (maps, lists, grids and the rest),
    // so that an object kept only there survives. Installed by the program's start-up.
    void (*dataStructureValues)(void (*reach)(const DynValue* value)) = nullptr;
};
extern ObjectGCRoots g_ObjectGCRoots;

// Further roots: places that hold an object the collection must keep whatever scripts do to
// the objects that refer to it (the object model's prototypes, constructors and library object).
// Each place is read at every collection; a place holding null is skipped. Adding a place twice
// keeps one entry.
void ObjectGC_AddRoot(ZUObjectBase* const* place);

// With null: marks from the roots and releases every registered object that was not reached;
// answers false. With an object: marks only and answers true when that object was not reached
// (nothing is released). Without the object-model flag nothing happens and the answer is false.
//
// Instances are owned by their rooms and the instance map, never by the collector: every
// registered instance is reached as a root (after the current room's lists), so an instance of
// a persistent room kept aside, and whatever it holds, survives; and no instance is released.
bool ObjectGC_Collect(ZUObjectBase* object);

// Objects released by the last collection (for the log and for tests).
int32_t ObjectGC_LastReleasedCount();
