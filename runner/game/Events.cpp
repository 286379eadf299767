// Events: lookup through the parent chain, performing with the event context, and the event
// lists the step walks.
#include <cstring>

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "game/DataFile.h"
#include "game/ErrorReport.h"
#include "game/GameHeader.h"
#include "game/Objects.h"

// Names the event now running. PerformEvent sets it before the code runs and puts it back
// afterwards, so after a nested event it names the outer one again.
EventContext g_EventContext;
int32_t g_PerformEventDepth = 0;
bool g_ArgumentRelative = false;
EventRoomHooks g_EventRoomHooks;

// Only the first g_EventCounts entries of a list are valid. Counts can drop to 0 while the list
// keeps its storage and capacity for the next build.
int32_t g_EventCounts[OBJECT_EVENT_TYPE_COUNT][EVENT_SUBTYPE_LIST_COUNT];
EventObjectList g_EventLists[OBJECT_EVENT_TYPE_COUNT][EVENT_SUBTYPE_LIST_COUNT];
CollisionPair* g_pCollisionPairs = nullptr;
int32_t g_CollisionPairCount = 0;

namespace {
namespace KW_LOCAL {

int32_t g_CollisionPairCapacity = 0;

// The error report reads what runs now from the event context, and the options chunk's
// "every error aborts" option.
void FillErrorContext(ErrorEventContext* context) {
    // The object name is left null, so the report names the object through its index.
    context->eventType = g_EventContext.type;
    context->eventNumber = g_EventContext.number;
    context->objectIndex = g_EventContext.object;
    context->actionCounter = g_EventContext.action;
}
bool EveryErrorAborts() { return g_GameOptions.errorsAbort; }

// Runs during start-up and keeps a hook that is already set. The hooks' null defaults are
// constants, in place before any run-time initializer, so they cannot wipe out what is stored here
// whichever source is initialized first.
[[maybe_unused]] const bool g_ErrorHooksInstalled = [] {
    if (!g_ErrorReportHooks.getEventContext) g_ErrorReportHooks.getEventContext = FillErrorContext;
    if (!g_ErrorReportHooks.everyErrorAborts) g_ErrorReportHooks.everyErrorAborts = EveryErrorAborts;
    return true;
}();

// A parent chain can be no longer than the table; a loop in a damaged file ends there.
int32_t ChainLimit() { return Object_Count() + 1; }

// A negative parent index ends the chain, and so does an index the object map does not know.
CObjectDef* ParentOf(const CObjectDef* object) {
    if (object->m_ParentIndex < 0) return nullptr;
    return ObjectMap_Find(object->m_ParentIndex);
}

// Step 1 of the lookup: the object, then its parents.
CEvent* FindInParents(int32_t objectIndex, int32_t type, int32_t subtype, CObjectDef** foundIn) {
    // The nearest definition wins, so an object's own event hides its parent's. foundIn is written
    // only on a hit, and callers must preset it if they read it after a miss.
    CObjectDef* object = ObjectMap_Find(objectIndex);
    for (int32_t steps = 0; object && steps < ChainLimit(); ++steps) {
        if (CEvent* event = object->GetEvent(type, subtype)) {
            if (foundIn) *foundIn = object;
            return event;
        }
        object = ParentOf(object);
    }
    return nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

// --- CEvent --------------------------------------------------------------------------------------

void CEvent::Load(int32_t codeIndex) {
    // Without bytecode or compiled code there is nothing to bind, and the event stays as it was.
    // Otherwise the old code object and owner name, both owned by the event, are released first,
    // so loading twice does not leak.
    if (!(g_GameData.codePresent || g_CodeIsCompiled)) return;
    delete m_pCode;
    m_pCode = new CCode(codeIndex, false);
    if (m_pOwnerName) MEM_FREE(m_pOwnerName);
    m_pOwnerName = String_Duplicate("");
}

bool CEvent::Prepare() { return true; }

bool CEvent::Execute(CInstance* self, CInstance* other) {
    // The flag is cleared for the event's code and put back afterwards, so an event started from
    // inside another cannot change the flag its caller was using.
    const bool relative = g_ArgumentRelative;
    g_ArgumentRelative = false;
    DynValue scratch = DynValue_Undefined();
    const bool answer = Code_ExecuteOrReport(self, other, m_pCode, &scratch, 1);
    DynValue_Free(&scratch);
    g_ArgumentRelative = relative;
    return answer;
}

// --- CObjectDef's events -------------------------------------------------------------------------

CEvent** CObjectDef::EventSlot(int32_t type, int32_t subtype) {
    // Does not check its arguments: the type must be below OBJECT_EVENT_TYPE_COUNT and the subtype
    // must not be negative. The returned address is good only until the same type's table grows
    // again, as the reallocation may move it.
    ObjectEventTable& table = m_Events[type];
    if (subtype >= table.count) {
        const int32_t n = subtype + 1;
        table.events = static_cast<CEvent**>(MEM_REALLOC(table.events, sizeof(CEvent*) * static_cast<size_t>(n)));
        // With a count of 3, a request for subtype 5 grows the table to 6 and sets slots 3 to 5 to
        // null; GetEvent and Compile rely on null for an empty slot.
        for (int32_t i = table.count; i < n; ++i) table.events[i] = nullptr;
        table.count = n;
    }
    return &table.events[subtype];
}

CEvent* CObjectDef::GetEvent(int32_t type, int32_t subtype) {
    // A negative subtype or a type outside the table is a fatal error, whereas a subtype beyond
    // the object's table just means there is no such event.
    if (subtype < 0 || type < 0 || type >= OBJECT_EVENT_TYPE_COUNT) {
        ReportRuntimeError("Invalid event argument", true);
        return nullptr;
    }
    const ObjectEventTable& table = m_Events[type];
    if (subtype >= table.count) return nullptr;
    CEvent* event = table.events[subtype];
    // An event that exists but is not defined counts as absent, so the search goes on to the
    // parent instead of stopping at an empty one.
    return event && event->IsDefined() ? event : nullptr;
}

CEvent* CObjectDef::GetEventRecursive(int32_t type, int32_t subtype) {
    // For collisions this also tries the ancestors of the other object, which HasEventRecursive
    // does not, so the two can differ for the same arguments.
    return Object_FindEventInChain(m_Index, type, subtype, nullptr);
}

bool CObjectDef::HasEventRecursive(int32_t type, int32_t subtype) {
    return KW_LOCAL::FindInParents(m_Index, type, subtype, nullptr) != nullptr;
}

bool CObjectDef::Compile() {
    for (int32_t type = 0; type < OBJECT_EVENT_TYPE_COUNT; ++type) {
        for (int32_t subtype = 0; subtype < m_Events[type].count; ++subtype) {
            // Type and number are set for empty slots too and are not put back; after the loops
            // the context names the last slot visited.
            g_EventContext.type = type;
            g_EventContext.number = subtype;
            if (CEvent* event = m_Events[type].events[subtype]) event->Prepare();
        }
    }
    return true;
}

// --- lookup and performing -----------------------------------------------------------------------

CEvent* Object_FindEventInChain(int32_t objectIndex, int32_t type, int32_t subtype, CObjectDef** foundIn) {
    using namespace KW_LOCAL;
    // The exact subtype is tried along the object's whole parent chain first, so an inherited
    // event for that very object beats an own event for one of its ancestors.
    if (CEvent* event = FindInParents(objectIndex, type, subtype, foundIn)) return event;
    if (type == EVENT_COLLISION) {
        CObjectDef* other = ObjectMap_Find(subtype);
        if (!other) return nullptr;
        CObjectDef* ancestor = ParentOf(other);
        // For a collision the subtype is an object index. If object 5 meets object 8, whose parent
        // is 3, the search for 8 in 5 and its parents is followed by one for 3 in the same chain.
        // The step limit ends a looped parent chain.
        for (int32_t steps = 0; ancestor && steps < ChainLimit(); ++steps) {
            if (CEvent* event = FindInParents(objectIndex, EVENT_COLLISION, ancestor->m_Index, foundIn)) return event;
            ancestor = ParentOf(ancestor);
        }
    }
    return nullptr;
}

// Applies no room change filter; the callers below do that. False can mean that no event was
// found, that the nesting limit was hit or that the code itself answered false.
bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    CObjectDef* foundIn = nullptr;
    CEvent* event = Object_FindEventInChain(objectIndex, type, subtype, &foundIn);
    if (!event) return false;
    ++g_PerformEventDepth;
    // The depth was raised just above, so this way out has to lower it again, or each failure
    // would shrink the nesting left for later events.
    if (g_PerformEventDepth > PERFORM_EVENT_DEPTH_LIMIT) {
        ReportRuntimeError(
            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting", true);
        --g_PerformEventDepth;
        return false;
    }
    const EventContext saved = g_EventContext;
    // Names the object that defines the event, not the one it was asked for, so an error in an
    // inherited event is reported for the parent.
    g_EventContext.object = foundIn ? foundIn->m_Index : objectIndex;
    g_EventContext.type = type;
    g_EventContext.number = subtype;
    const bool answer = event->Execute(self, other);
    --g_PerformEventDepth;
    // Only the three fields set above go back; the action field keeps whatever value it has after
    // the event.
    g_EventContext.object = saved.object;
    g_EventContext.type = saved.type;
    g_EventContext.number = saved.number;
    return answer;
}

namespace {
namespace KW_LOCAL {

// While a room change is pending: an instance that is not persistent in a room that is not
// persistent gets nothing; any other instance only create, destroy, alarm and other events.
bool PassesRoomChangeFilter(CInstance* instance, int32_t type) {
    // -1 means no room change is pending. Any other value counts as pending, including the -400
    // that ShowError sets when an error ends the game.
    if (RoomChangeCode == -1) return true;
    // Without the hook the room counts as not persistent, which is the stricter choice.
    const bool roomPersistent = g_EventRoomHooks.currentRoomPersistent && g_EventRoomHooks.currentRoomPersistent();
    // A null instance skips this test and is held only to the event types below.
    if (instance && !instance->m_Persistent && !roomPersistent) return false;
    return type == EVENT_CREATE || type == EVENT_DESTROY || type == EVENT_ALARM || type == EVENT_OTHER;
}

}  // namespace KW_LOCAL
}  // namespace

// Looks the event up from the object index given, which need not be self's own object;
// PerformInstanceEvent always starts from self's.
bool PerformEventObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    if (!KW_LOCAL::PassesRoomChangeFilter(self, type)) return false;
    return PerformEvent(self, other, objectIndex, type, subtype);
}

bool PerformInstanceEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    if (!self) return false;
    if (!KW_LOCAL::PassesRoomChangeFilter(self, type)) return false;
    return PerformEvent(self, other, self->m_ObjectIndex, type, subtype);
}

void PerformEventAll(int32_t type, int32_t subtype) {
    if (RoomChangeCode != -1) return;
    if (!g_EventRoomHooks.firstActive || !g_EventRoomHooks.nextActive) return;
    CInstance* instance = g_EventRoomHooks.firstActive();
    while (instance) {
        // Read before the event runs, so the walk does not depend on what the event does to this
        // instance.
        CInstance* next = g_EventRoomHooks.nextActive(instance);
        if (!instance->m_MarkedDestroyed && !instance->m_Deactivated) {
            // An earlier instance's event may have started a room change, so the filter is asked
            // again each time. The first instance it refuses ends the whole walk, not just its own
            // turn.
            if (!KW_LOCAL::PassesRoomChangeFilter(instance, type)) return;
            PerformEvent(instance, instance, instance->m_ObjectIndex, type, subtype);
        }
        instance = next;
    }
}

// --- event lists ---------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

// Neither index is checked here; the builders keep both in range.
void Append(int32_t type, int32_t subtype, int32_t objectIndex) {
    int32_t& count = g_EventCounts[type][subtype];
    EventObjectList& list = g_EventLists[type][subtype];
    // The count never passes the capacity, so count + 5 equals the new capacity: a full list of 5
    // grows to 10.
    if (count >= list.capacity) {
        list.capacity += 5;
        list.objects = static_cast<int32_t*>(
            MEM_REALLOC(list.objects, sizeof(int32_t) * static_cast<size_t>(count + 5)));
    }
    list.objects[count++] = objectIndex;
}

void ClearCounts(int32_t type) {
    for (int32_t s = 0; s < EVENT_SUBTYPE_LIST_COUNT; ++s) g_EventCounts[type][s] = 0;
}

// For types whose only subtype is 0. The counts are cleared first, so building again replaces the
// list instead of adding to it.
void BuildSubtypeZero(int32_t type) {
    ClearCounts(type);
    for (int32_t i = 0; i < Object_Count(); ++i) {
        CObjectDef* object = ObjectMap_Find(i);
        if (object && object->GetEventRecursive(type, 0)) Append(type, 0, i);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void BuildEventList(int32_t type, int32_t highestSubtype) {
    // Clears every subtype of the type, also those above highestSubtype, so no entries of an
    // earlier build remain there.
    KW_LOCAL::ClearCounts(type);
    // The bound is inclusive, so the largest value allowed is one below the table size; beyond it
    // Append would write outside the tables.
    if (highestSubtype >= EVENT_SUBTYPE_LIST_COUNT) highestSubtype = EVENT_SUBTYPE_LIST_COUNT - 1;
    for (int32_t subtype = 0; subtype <= highestSubtype; ++subtype) {
        for (int32_t i = 0; i < Object_Count(); ++i) {
            CObjectDef* object = ObjectMap_Find(i);
            // Inherited events count, so a child without an event of its own is listed as well.
            // Objects appear in ascending index order.
            if (object && object->GetEventRecursive(type, subtype)) KW_LOCAL::Append(type, subtype, i);
        }
    }
}

void CreateCollisionPairs() {
    using namespace KW_LOCAL;
    g_CollisionPairCount = 0;
    const int32_t count = Object_Count();
    for (int32_t i = 0; i < count; ++i) {
        CObjectDef* objectI = ObjectMap_Find(i);
        if (!objectI) continue;
        for (int32_t j = 0; j < count; ++j) {
            // The test has a direction: it asks whether i, or a parent of i, handles a collision
            // with j or an ancestor of j. Both directions are visited in the course of the loops.
            if (!Object_FindEventInChain(i, EVENT_COLLISION, j, nullptr)) continue;
            // Keeps each pair single when both objects handle the collision. With i ascending, 2
            // and 5 are stored first as (2, 5); at i = 5, j = 2 the sorted values match that entry
            // and it is skipped. If only 5 has the event, (5, 2) is stored and cannot come up
            // again.
            const int32_t low = i < j ? i : j;
            const int32_t high = i < j ? j : i;
            bool listed = false;
            for (int32_t p = 0; p < g_CollisionPairCount && !listed; ++p)
                listed = g_pCollisionPairs[p].i == low && g_pCollisionPairs[p].j == high;
            if (listed) continue;
            if (g_CollisionPairCount >= g_CollisionPairCapacity) {
                g_CollisionPairCapacity += 5;
                g_pCollisionPairs = static_cast<CollisionPair*>(MEM_REALLOC(
                    g_pCollisionPairs, sizeof(CollisionPair) * static_cast<size_t>(g_CollisionPairCapacity)));
            }
            // Stored unsorted, so the first member is the object for which the event was found.
            g_pCollisionPairs[g_CollisionPairCount++] = CollisionPair{i, j, objectI, ObjectMap_Find(j)};
        }
    }
}

void CreateEventLists() {
    using namespace KW_LOCAL;
    // The objects and their parent links must be loaded by now, since every list is filled by
    // looking events up through the parent chain.
    BuildSubtypeZero(EVENT_CREATE);
    BuildSubtypeZero(EVENT_DESTROY);
    // The second argument is the highest subtype included, so 12 builds the 13 lists 0 to 12.
    BuildEventList(EVENT_ALARM, 12);
    BuildEventList(EVENT_STEP, 16);
    BuildEventList(EVENT_KEYBOARD, 128);
    BuildEventList(EVENT_MOUSE, 128);
    BuildEventList(EVENT_OTHER, 128);
    BuildEventList(EVENT_KEYPRESS, 128);
    BuildEventList(EVENT_KEYRELEASE, 128);
    // Collisions get no subtype lists; their counts stay 0 and the pairs built at the end take
    // their place.
    ClearCounts(EVENT_COLLISION);
    BuildSubtypeZero(EVENT_DRAW);
    CreateCollisionPairs();
}

void FreeEventLists() {
    for (int32_t type = 0; type < OBJECT_EVENT_TYPE_COUNT; ++type) {
        for (int32_t s = 0; s < EVENT_SUBTYPE_LIST_COUNT; ++s) {
            EventObjectList& list = g_EventLists[type][s];
            if (list.objects) MEM_FREE(list.objects);
            // The capacity has to go back together with the pointer. If it stayed, the next Append
            // would see room in the list and write through a pointer that no longer has storage.
            list = EventObjectList{};
            g_EventCounts[type][s] = 0;
        }
    }
    if (g_pCollisionPairs) MEM_FREE(g_pCollisionPairs);
    g_pCollisionPairs = nullptr;
    g_CollisionPairCount = 0;
    // Reset for the same reason as the list capacities: CreateCollisionPairs allocates only when
    // the count reaches this value.
    KW_LOCAL::g_CollisionPairCapacity = 0;
}
