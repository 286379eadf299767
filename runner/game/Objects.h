// The object table, the OBJT chunk, the event lists the step walks, and the performing of
// events through the parent chain.
#pragma once
#include <cstdint>

#include "core/ObjectDef.h"
#include "game/DataFileView.h"

class CInstance;

enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_TRIGGER = 11,
};
constexpr int32_t EVENT_TIMELINE_MOMENT = 100000;
constexpr int32_t PERFORM_EVENT_DEPTH_LIMIT = 32;
constexpr int32_t EVENT_SUBTYPE_LIST_COUNT = 256;

// --- the table ---
void Object_Init();  // a new, empty table
bool Object_Exists(int32_t index);
const char* Object_GetName(int32_t index);
int32_t Object_Find(const char* name);
int32_t Object_Add();
void Object_Delete(int32_t index);
int32_t Object_Count();
CObjectDef* Object_Data(int32_t index);

// --- loading ---
// Raised when an object's sprite word carried the marker bit (the debug overlay shows "*").
extern bool g_ObjectSpriteMarker;
bool Object_Load(const DataFileView& view, const DataChunk& chunk);
bool Object_LoadEntry(CObjectDef* object, const DataFileView& view, uint32_t entry);
bool Object_Prepare();
void Object_LinkParents();
void Object_ClearAllInstanceLists();
void Object_FreeAll();
// An empty hook for each event that object_event_clear removes.
void Event_ReleaseCode(CEvent* event);

// --- the event context ---
struct EventContext {
    int32_t type = 0;
    int32_t number = 0;
    int32_t object = -1;
    int32_t action = 0;
};
extern EventContext g_EventContext;
extern int32_t g_PerformEventDepth;
// The drag-and-drop "relative" flag (argument_relative).
extern bool g_ArgumentRelative;

// --- event lists (for the step) ---
struct EventObjectList {
    int32_t capacity = 0;
    int32_t* objects = nullptr;
};
struct CollisionPair {
    int32_t i;
    int32_t j;
    CObjectDef* objectI;
    CObjectDef* objectJ;
};
extern int32_t g_EventCounts[OBJECT_EVENT_TYPE_COUNT][EVENT_SUBTYPE_LIST_COUNT];
extern EventObjectList g_EventLists[OBJECT_EVENT_TYPE_COUNT][EVENT_SUBTYPE_LIST_COUNT];
extern CollisionPair* g_pCollisionPairs;
extern int32_t g_CollisionPairCount;

void CreateEventLists();
void BuildEventList(int32_t type, int32_t highestSubtype);
void CreateCollisionPairs();
void FreeEventLists();

// --- dispatch ---
CEvent* Object_FindEventInChain(int32_t objectIndex, int32_t type, int32_t subtype, CObjectDef** foundIn);
bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
bool PerformEventObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
bool PerformInstanceEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
void PerformEventAll(int32_t type, int32_t subtype);

// What the rooms offer the dispatch: whether the current room is persistent and its active
// instances in order. Until the rooms are built there is no current room.
struct EventRoomHooks {
    bool (*currentRoomPersistent)() = nullptr;
    CInstance* (*firstActive)() = nullptr;
    CInstance* (*nextActive)(CInstance* instance) = nullptr;
};
extern EventRoomHooks g_EventRoomHooks;
