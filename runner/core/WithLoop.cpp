// With-blocks over targets, and the visit list that collects an object's instances once.
#include "core/WithLoop.h"

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/ObjectDef.h"
#include "core/Variables.h"

namespace {
namespace KW_LOCAL {

// Shared by CollectObject and the VisitList functions. CollectObject clears it before and after
// use, so entries added earlier do not outlast a WithIterator_Begin that finds its object.
PointerList g_VisitList;

// The visit list holds live instances only, each keeping its own place in it.
int32_t* VisitPlace(void* pointer) { return &static_cast<CInstance*>(pointer)->m_VisitPlace; }

// A targets array for n collected instances: a null first, then all but the last; the last is
// answered (it is visited first, as self).
CInstance* MakeTargets(WithIterator* iterator, CInstance* const* collected, int32_t n) {
    // n places are enough because the null takes the place of the instance that is answered. For
    // A, B, C the array is null, A, B with the cursor at targets + 3; C is answered, and
    // WithIterator_Next then gives B, A and stops at the null.
    iterator->targets = static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(n)));
    iterator->targets[0] = nullptr;
    for (int32_t i = 0; i + 1 < n; ++i) iterator->targets[i + 1] = collected[i];
    iterator->cursor = iterator->targets + n;
    return collected[n - 1];
}

// Null entries are passed over, and an instance already collected keeps its one place, because
// VisitList_TestAndAdd adds it only once.
void AddLiveOfIndex(const PointerList& list, int32_t objectIndex) {
    for (int32_t n = 0; n < list.count; ++n) {
        CInstance* i = static_cast<CInstance*>(list.items[n]);
        if (i && i->m_ObjectIndex == objectIndex && Instance_IsLive(i)) VisitList_TestAndAdd(i);
    }
}

int32_t CollectAll(WithIterator* iterator, CInstance** self) {
    InstanceList* list = g_InstanceHooks.activeList ? g_InstanceHooks.activeList() : nullptr;
    if (!list) return 0;
    int32_t n = 0;
    // The first pass counts so that the array can be sized exactly. The second must apply the same
    // liveness test, or the places filled would not match n.
    for (CInstance* i = list->first; i; i = i->m_pNext) {
        if (Instance_IsLive(i)) ++n;
    }
    if (n == 0) return 0;
    iterator->targets = static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(n)));
    iterator->targets[0] = nullptr;
    int32_t k = 0;
    for (CInstance* i = list->first; i; i = i->m_pNext) {
        if (!Instance_IsLive(i)) continue;
        // Live instances 1 to n - 1 go to their own places and the nth becomes self, so place n,
        // which is past the end, is not written.
        if (++k < n) {
            iterator->targets[k] = i;
        } else {
            *self = i;
        }
    }
    iterator->cursor = iterator->targets + n;
    return n;
}

int32_t CollectObject(WithIterator* iterator, CInstance** self, int32_t objectIndex) {
    CObjectDef* object = ObjectMap_Find(objectIndex);
    if (!object) return 0;
    VisitList_Init();
    VisitList_Clear();
    for (ObjectInstanceLink* l = object->m_AllInstances.first; l; l = l->next) {
        if (Instance_IsLive(l->instance)) VisitList_TestAndAdd(l->instance);
    }
    AddLiveOfIndex(g_ChangedObjectList, object->m_Index);
    AddLiveOfIndex(g_ReactivatedList, object->m_Index);
    // Nothing is ever taken out of the visit list, so its entries hold no nulls.
    const int32_t n = g_VisitList.count;
    if (n > 0) *self = MakeTargets(iterator, reinterpret_cast<CInstance* const*>(g_VisitList.items), n);
    VisitList_Clear();
    return n;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t WithIterator_Begin(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target) {
    iterator->savedSelf = *self;
    iterator->savedOther = *other;
    iterator->targets = nullptr;
    iterator->cursor = nullptr;

    int32_t count = 0;
    // The single-instance targets leave the array null, so the body runs once and
    // WithIterator_Next answers false at once.
    if (target == TARGET_SELF || target == -6) {
        count = 1;
    } else if (target == TARGET_OTHER) {
        *self = iterator->savedOther;
        count = 1;
    } else if (target == TARGET_ALL) {
        count = KW_LOCAL::CollectAll(iterator, self);
    } else if (target == TARGET_NOONE || target == TARGET_GLOBAL || target == TARGET_LOCAL) {
        count = -1;
    } else if (target < 0) {
        count = 0;
    } else if (target < TARGET_INSTANCE_ID_BASE) {
        count = KW_LOCAL::CollectObject(iterator, self, target);
    } else {
        CInstance* i = InstanceMap_Find(target);
        if (Instance_IsLive(i)) {
            *self = i;
            count = 1;
        }
    }
    // Uses the saved self, since *self may already be the first target. With TARGET_OTHER the two
    // end up swapped. With nothing to visit, other stays as it was.
    if (count > 0) *other = iterator->savedSelf;
    return count;
}

bool WithIterator_Next(WithIterator* iterator, CInstance** self) {
    if (!iterator->targets || !iterator->cursor || iterator->cursor <= iterator->targets) return false;
    --iterator->cursor;
    CInstance* next = *iterator->cursor;
    // Reaching the null leaves self on the last instance visited; WithIterator_End puts the saved
    // one back.
    if (!next) return false;
    *self = next;
    return true;
}

// Must get the iterator that WithIterator_Begin filled, even when the count was 0 or -1, because
// the saved pointers are written back without a check. Clearing targets keeps a second call from
// freeing the array twice.
void WithIterator_End(WithIterator* iterator, CInstance** self, CInstance** other) {
    if (iterator->targets) MEM_FREE(iterator->targets);
    iterator->targets = nullptr;
    iterator->cursor = nullptr;
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}

// --- the visit list -----------------------------------------------------------------------------

void VisitList_Init() {
    if (KW_LOCAL::g_VisitList.items) return;
    KW_LOCAL::g_VisitList.Init(GLOBAL_POINTER_LIST_START);
    KW_LOCAL::g_VisitList.placeOf = KW_LOCAL::VisitPlace;
}

void VisitList_Clear() { KW_LOCAL::g_VisitList.Clear(); }
int32_t VisitList_Count() { return KW_LOCAL::g_VisitList.Size(); }

// Tells a repeat by the size: AddUnique leaves it unchanged when the instance is already there.
bool VisitList_TestAndAdd(CInstance* instance) {
    using namespace KW_LOCAL;
    VisitList_Init();
    const int32_t before = g_VisitList.Size();
    g_VisitList.AddUnique(instance);
    return g_VisitList.Size() == before;
}

// Unlike MakeTargets, this also writes the last entry to the array. For A, B it writes null, A, B,
// stores B in *lastSelf and answers output + 3. An empty list writes the null alone, leaves
// *lastSelf untouched and answers output + 1.
CInstance** VisitList_CopyOut(CInstance** output, CInstance** lastSelf) {
    using namespace KW_LOCAL;
    output[0] = nullptr;
    const int32_t n = g_VisitList.count;
    for (int32_t i = 0; i < n; ++i) output[i + 1] = static_cast<CInstance*>(g_VisitList.items[i]);
    if (n > 0 && lastSelf) *lastSelf = static_cast<CInstance*>(g_VisitList.items[n - 1]);
    return output + n + 1;
}

void VisitList_Free() { KW_LOCAL::g_VisitList.Free(); }
