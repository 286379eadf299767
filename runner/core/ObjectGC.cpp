#include "core/ObjectGC.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/DynValue.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"

ObjectGCRoots g_ObjectGCRoots;

namespace {
namespace KW_LOCAL {

int32_t g_LastReleased = 0;

std::vector<ZUObjectBase* const*>& RootPlaces() {
    static std::vector<ZUObjectBase* const*> places;
    return places;
}

void ReachList(InstanceList* list, uint8_t* marks, int32_t length) {
    if (!list) return;
    for (CInstance* instance = list->first; instance; instance = instance->m_pNext) instance->Mark(marks, length);
}

// The marks of the collection under way, for the data structures' values.
uint8_t* g_ReachMarks = nullptr;
int32_t g_ReachLength = 0;

void ReachValue(const DynValue* value) { ZUObjectBase_MarkValue(value, g_ReachMarks, g_ReachLength); }

// Marks everything the roots reach for the current pass.
void ReachFromRoots(uint8_t* marks, int32_t length) {
    if (g_pGlobalObject) g_pGlobalObject->Mark(marks, length);
    for (ZUObjectBase* const* place : RootPlaces())
        if (*place) (*place)->Mark(marks, length);
    if (g_ObjectGCRoots.activeList) ReachList(g_ObjectGCRoots.activeList(), marks, length);
    if (g_ObjectGCRoots.deactivatedList) ReachList(g_ObjectGCRoots.deactivatedList(), marks, length);
    if (g_ObjectGCRoots.dataStructureValues) {
        g_ReachMarks = marks;
        g_ReachLength = length;
        g_ObjectGCRoots.dataStructureValues(ReachValue);
        g_ReachMarks = nullptr;
        g_ReachLength = 0;
    }
    // Instances the lists above do not hold (those of a persistent room kept for a later visit)
    // are alive all the same.
    for (int32_t i = 0; i < g_ObjectRegistry.capacity && i < length; ++i) {
        ZUObjectBase* o = g_ObjectRegistry.entries[i];
        if (o && o->m_ObjectKind == OBJECT_KIND_INSTANCE) o->Mark(marks, length);
    }
}

}  // namespace KW_LOCAL
}  // namespace

bool ObjectGC_Collect(ZUObjectBase* object) {
    using namespace KW_LOCAL;
    if (!g_ObjectModelEnabled) return false;

    ++g_ObjectGCPass;
    const int32_t length = g_ObjectRegistry.entries ? g_ObjectRegistry.capacity : 0;
    uint8_t* marks = length > 0 ? static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(length))) : nullptr;
    if (marks) std::memset(marks, 0, static_cast<size_t>(length));

    ReachFromRoots(marks, length);

    if (object) {
        bool unreachable;
        if (marks && object->m_RegistryIndex >= 0 && object->m_RegistryIndex < length)
            unreachable = marks[object->m_RegistryIndex] == 0;
        else
            unreachable = object->m_MarkStamp != g_ObjectGCPass;  // not registered: its stamp tells
        if (marks) MEM_FREE(marks);
        return unreachable;
    }

    // The unreached objects are taken first and released afterwards; an entry is released only
    // while the registry still holds that object at that index (a destructor may have released
    // another one of the list already).
    std::vector<std::pair<int32_t, ZUObjectBase*>> unreached;
    for (int32_t i = 0; i < length; ++i) {
        ZUObjectBase* o = g_ObjectRegistry.entries[i];
        if (o && marks[i] == 0 && o->m_ObjectKind != OBJECT_KIND_INSTANCE) unreached.emplace_back(i, o);
    }
    g_LastReleased = 0;
    for (const auto& [index, o] : unreached) {
        if (index >= g_ObjectRegistry.capacity || g_ObjectRegistry.entries[index] != o) continue;
        ZUObjectBase_Release(o);
        ++g_LastReleased;
    }
    if (marks) MEM_FREE(marks);
    return false;
}

void ObjectGC_AddRoot(ZUObjectBase* const* place) {
    if (!place) return;
    std::vector<ZUObjectBase* const*>& places = KW_LOCAL::RootPlaces();
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
}

int32_t ObjectGC_LastReleasedCount() { return KW_LOCAL::g_LastReleased; }
