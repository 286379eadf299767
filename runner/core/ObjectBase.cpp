/*
 * Stores script objects and manages their lifetime: values sit in an indexed slot array or in a
 * list of named properties, and the collector's marking walks both. ZUObjectBase_Alloc takes an
 * object from a pool or constructs one, then enters it in the registry, whose index is also the
 * object's position in the marks array. ZUObjectBase_Release takes it out of the registry and
 * either pools or deletes it. Marking relies on g_ObjectGCPass having advanced since the previous
 * collection, because objects already stamped with the current pass are skipped. The pool,
 * registry and marking lists are shared without locks.
 */
#include "core/ObjectBase.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/Instance.h"
#include "core/MemoryManager.h"

// Starts with no table. ObjectRegistry_Add allocates one when the capacity is 0, so objects can be
// registered before ObjectRegistry_Init runs.
ObjectRegistry g_ObjectRegistry = {nullptr, 0, 0, 0};
// New objects carry stamp 0 and marking skips stamps at or above the pass, so a pass that marks
// must be at least 1.
int32_t g_ObjectGCPass = 0;
bool g_ObjectModelEnabled = false;
ZUObjectBase* g_pGlobalObject = nullptr;
// Hooks are tested for null before use here. Without them every object is extensible and named
// properties live in the variable list.
ObjectBaseHooks g_ObjectBaseHooks;

namespace {
namespace KW_LOCAL {

// Head of a list linked through m_pNextInPool; the object released last is reused first.
ZUObjectBase* g_pObjectPool = nullptr;
int32_t g_ObjectPoolSize = 0;

// Changes just the kind and leaves the payload as it was, so the slots must not own anything when
// this is called.
void SetSlotKinds(DynValue* slots, int32_t n, uint32_t kind) {
    for (int32_t i = 0; i < n; ++i) slots[i].kind = kind;
}

void MakeUndefined(DynValue* v) { DynValue_SetUndefinedRaw(v); }

}  // namespace KW_LOCAL
}  // namespace

// --- object base ----------------------------------------------------------------------------

ZUObjectBase::ZUObjectBase(int32_t slotCount, uint32_t slotKind)
    : m_pSlots(nullptr), m_pNextInPool(nullptr), m_pLink(nullptr), m_SlotCount(0),
      m_SlotCapacity(slotCount), m_pProperties(new CVariableList()), m_MarkStamp(0),
      m_TextStamp(0), m_RegistryIndex(-1), m_ObjectKind(OBJECT_KIND_PLAIN) {
    // A count of 0 or less leaves m_pSlots null, which is why code that walks the slots tests the
    // pointer.
    if (slotCount >= 1) {
        m_pSlots = static_cast<DynValue*>(MEM_ALLOC(sizeof(DynValue) * static_cast<size_t>(slotCount)));
        KW_LOCAL::SetSlotKinds(m_pSlots, slotCount, slotKind);
        m_SlotCount = slotCount;
    }
}

// Slot values are freed before the block that contains them. The registry is not touched, so
// whoever deletes a registered object has to clear its entry.
ZUObjectBase::~ZUObjectBase() {
    if (m_pSlots) {
        for (int32_t i = 0; i < m_SlotCount; ++i) DynValue_Free(&m_pSlots[i]);
        MEM_FREE(m_pSlots);
        m_pSlots = nullptr;
    }
    delete m_pProperties;
    m_pProperties = nullptr;
    m_SlotCount = 0;
}

bool ZUObjectBase::IsExtensible() {
    if (!g_ObjectBaseHooks.getProperty) return true;
    DynValue v;
    v.bits = 0;
    v.flags = 0;
    // VALUE_UNSET serves as the "no answer" mark: if the hook leaves it in place, the object has
    // no such property and counts as extensible.
    v.kind = VALUE_UNSET;
    g_ObjectBaseHooks.getProperty(this, &v, "[[Extensible]]");
    if (v.Kind() == VALUE_UNSET) return true;
    bool extensible = v.real != 0.0;
    DynValue_Free(&v);
    return extensible;
}

// Looks for a slot first, then in the variable list, and adds the name to the list if it is
// missing, so even a plain lookup can create a property. The global object has its own
// name-to-slot hook.
DynValue* ZUObjectBase::FindProperty(const char* name) {
    int32_t slot = -1;
    if (this == g_pGlobalObject) {
        if (g_ObjectBaseHooks.findGlobalSlot) slot = g_ObjectBaseHooks.findGlobalSlot(name);
    } else if (g_ObjectBaseHooks.findInstanceSlot) {
        slot = g_ObjectBaseHooks.findInstanceSlot(name);
    }
    // A slot number beyond this object's own slots falls through to the list: slot 7 on an object
    // with 4 slots is handled by name.
    if (slot >= 0 && slot < m_SlotCount && m_pSlots) return &m_pSlots[slot];
    VariableListEntry* e = m_pProperties->FindByName(name);
    if (!e) {
        e = VariableListEntry_NewNamed(&g_VariableEntryPool, name);
        m_pProperties->Insert(e);
    }
    return &e->value;
}

namespace {
namespace KW_LOCAL {

// The property's value, its old value freed; null when the object takes no new properties.
DynValue* PrepareProperty(ZUObjectBase* object, const char* name) {
    // Asked before FindProperty, which would otherwise add the name to an object that accepts
    // none.
    if (!object->IsExtensible()) return nullptr;
    DynValue* v = object->FindProperty(name);
    DynValue_Free(v);
    MakeUndefined(v);
    return v;
}

}  // namespace KW_LOCAL
}  // namespace

void ZUObjectBase::SetObjectProperty(const char* name, ZUObjectBase* value, uint32_t attributes) {
    DynValue* v = KW_LOCAL::PrepareProperty(this, name);
    if (!v) return;
    v->bits = 0;
    // The pointer is stored as given and may be null; marking follows it, so the property keeps
    // the object reachable.
    v->obj = value;
    v->kind = VALUE_OBJECT;
    v->flags = attributes;
}

void ZUObjectBase::SetBoolProperty(const char* name, bool value, uint32_t attributes) {
    DynValue* v = KW_LOCAL::PrepareProperty(this, name);
    if (!v) return;
    *v = DynValue_Real(value ? 1.0 : 0.0);
    // Set after the assignment, which replaces the whole value, flags included.
    v->flags = attributes;
}

void ZUObjectBase::SetIntProperty(const char* name, int32_t value, uint32_t attributes) {
    DynValue* v = KW_LOCAL::PrepareProperty(this, name);
    if (!v) return;
    *v = DynValue_Real(static_cast<double>(value));
    v->flags = attributes;
}

void ZUObjectBase::SetRealProperty(const char* name, double value, uint32_t attributes) {
    DynValue* v = KW_LOCAL::PrepareProperty(this, name);
    if (!v) return;
    *v = DynValue_Real(value);
    v->flags = attributes;
}

void ZUObjectBase::SetStringProperty(const char* name, const char* value, uint32_t attributes) {
    DynValue* v = KW_LOCAL::PrepareProperty(this, name);
    if (!v) return;
    DynValue_InitString(v, value);
    v->flags = attributes;
}

void ZUObjectBase::AddInternalMethod(const char* name, void* method, uint32_t attributes) {
    DynValue* v = KW_LOCAL::PrepareProperty(this, name);
    if (!v) return;
    v->bits = 0;
    v->ptr = method;
    // Marking ignores this kind, so the method pointer is not traced as an object.
    v->kind = VALUE_PTR;
    v->flags = attributes;
}

void ZUObjectBase::SetNullProperty(const char* name, uint32_t attributes) {
    DynValue* v = KW_LOCAL::PrepareProperty(this, name);
    if (!v) return;
    v->bits = 0;
    v->kind = VALUE_NULL;
    v->flags = attributes;
}

// The old property value is freed before the copy, so value must not point at the property being
// replaced.
void ZUObjectBase::SetValueProperty(const char* name, const DynValue* value, uint32_t attributes) {
    DynValue* v = KW_LOCAL::PrepareProperty(this, name);
    if (!v) return;
    DynValue_Assign(v, value);
    v->flags = attributes;
}

namespace {
namespace KW_LOCAL {

// What a marking still has to visit: objects, and the array records whose elements may hold
// objects. An array record is visited once per collection pass (records may be shared and
// nested). The lists are kept between calls (the collector marks once per root, on the main
// thread).
struct MarkWork {
    std::vector<ZUObjectBase*> objects;
    std::vector<const SharedArray*> arrays;
    // Array records are remembered here, whereas objects carry their own m_MarkStamp.
    std::unordered_set<const SharedArray*> arraysSeen;
    int32_t pass = -1;
};

// The seen set survives from root to root within one pass, so an array shared by two roots is
// scanned once. A new pass number empties it.
MarkWork& Work() {
    static MarkWork work;
    if (work.pass != g_ObjectGCPass) {
        work.arraysSeen.clear();
        work.pass = g_ObjectGCPass;
    }
    return work;
}

// Queues what can lead to further objects; other kinds hold nothing to visit. The insert reports
// true just the first time an array is met, which also ends cycles of nested arrays.
void PushValue(MarkWork& work, const DynValue& v) {
    switch (v.Kind()) {
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        if (v.obj) work.objects.push_back(v.obj);
        break;
    case VALUE_ARRAY:
        if (v.arr && work.arraysSeen.insert(v.arr).second) work.arrays.push_back(v.arr);
        break;
    default:
        break;
    }
}

// Iterative, so that long chains of objects cannot exhaust the native stack.
void Drain(MarkWork& work, uint8_t* marks, int32_t length) {
    while (!work.objects.empty() || !work.arrays.empty()) {
        if (!work.arrays.empty()) {
            const SharedArray* a = work.arrays.back();
            work.arrays.pop_back();
            for (int32_t r = 0; a->rows && r < a->rowCount; ++r) {
                const ArrayRow& row = a->rows[r];
                for (int32_t i = 0; row.items && i < row.length; ++i) PushValue(work, row.items[i]);
            }
            continue;
        }
        ZUObjectBase* o = work.objects.back();
        work.objects.pop_back();
        // An object can be queued several times before its turn. The stamp is tested when it is
        // taken off, so a cycle such as A to B to A stops at the second A.
        if (o->m_MarkStamp >= g_ObjectGCPass) continue;
        o->m_MarkStamp = g_ObjectGCPass;
        // With null marks just the stamps are set. An unregistered object (index -1), or one past
        // the end of marks, still has its children visited.
        if (marks && o->m_RegistryIndex >= 0 && o->m_RegistryIndex < length) marks[o->m_RegistryIndex] = 1;
        // Children are pushed in reverse so that they are visited in slot / enumeration order.
        const size_t firstChild = work.objects.size();
        if (o->m_pSlots) {
            for (int32_t i = 0; i < o->m_SlotCount; ++i) PushValue(work, o->m_pSlots[i]);
        }
        if (o->m_pProperties && o->m_pProperties->Count() > 0) {
            for (BucketIterator it = BucketIterator_Begin(o->m_pProperties); it.current; BucketIterator_Next(&it))
                PushValue(work, it.current->value);
        }
        // A call environment keeps the environment it was made in (its outer-scope link).
        if (o->m_pLink) work.objects.push_back(static_cast<ZUObjectBase*>(o->m_pLink));
        // Reverses just this object's children: pushed as A, B, C they become C, B, A, and A is
        // taken off first. Entries below firstChild keep their order, and the link, pushed last,
        // is visited last.
        std::reverse(work.objects.begin() + static_cast<std::ptrdiff_t>(firstChild), work.objects.end());
    }
}

}  // namespace KW_LOCAL
}  // namespace

// Adds to the marks and stamps already set in this pass, so the roots can be marked one after
// another.
void ZUObjectBase::Mark(uint8_t* marks, int32_t length) {
    using namespace KW_LOCAL;
    MarkWork& work = Work();
    work.objects.clear();
    work.arrays.clear();
    work.objects.push_back(this);
    Drain(work, marks, length);
}

// The same walk starting from a value; one that is neither an object, an accessor nor an array
// marks nothing.
void ZUObjectBase_MarkValue(const DynValue* value, uint8_t* marks, int32_t length) {
    using namespace KW_LOCAL;
    MarkWork& work = Work();
    work.objects.clear();
    work.arrays.clear();
    PushValue(work, *value);
    Drain(work, marks, length);
}

// --- pool -----------------------------------------------------------------------------------

ZUObjectBase* ZUObjectBase_Alloc(int32_t slotCount, uint32_t slotKind) {
    using namespace KW_LOCAL;
    ZUObjectBase* o;
    if (g_pObjectPool) {
        o = g_pObjectPool;
        g_pObjectPool = o->m_pNextInPool;
        --g_ObjectPoolSize;
        o->m_pNextInPool = nullptr;
        o->m_pLink = nullptr;
        // The slot block grows but is not reduced: an object with room for 8 reused with 3 slots
        // keeps its block and a capacity of 8, while m_SlotCount limits what is visited and freed.
        if (o->m_SlotCapacity < slotCount) {
            o->m_pSlots = static_cast<DynValue*>(MEM_REALLOC(o->m_pSlots, sizeof(DynValue) * static_cast<size_t>(slotCount)));
            // Growth clears the new tail: the added slots read as the real 0.
            o->m_SlotCapacity = slotCount;
        }
        o->m_SlotCount = slotCount > 0 ? slotCount : 0;
        // Slots in use at release were left undefined by ZUObjectBase_Release, so the undefined
        // kind needs no pass over them.
        if (slotKind != VALUE_UNDEFINED && o->m_pSlots) SetSlotKinds(o->m_pSlots, o->m_SlotCount, slotKind);
    } else {
        o = new ZUObjectBase(slotCount, slotKind);
    }
    o->m_RegistryIndex = ObjectRegistry_Add(o);
    return o;
}

ZUObjectBase* ZUObjectBase_NewEmpty(int32_t n) {
    ZUObjectBase* object = ZUObjectBase_Alloc(n, VALUE_UNSET);
    object->m_pLink = nullptr;
    return object;
}

// Overwrites value without freeing it, so the caller must pass one that owns nothing.
void DynValue_InitNewObject(DynValue* value) {
    value->bits = 0;
    value->flags = 0;
    value->kind = VALUE_OBJECT;
    value->obj = ZUObjectBase_NewEmpty(g_InstanceVariableCount);
}

void ZUObjectBase_Release(ZUObjectBase* object) {
    using namespace KW_LOCAL;
    if (!object) return;
    // Done first for both outcomes: a pooled object must not stay in the registry, or
    // ObjectRegistry_DeleteObjects would delete it there and again through the pool.
    ObjectRegistry_Remove(object);
    // The pool hands its objects out as plain ones, so other kinds are deleted.
    if (object->m_ObjectKind != OBJECT_KIND_PLAIN) {
        delete object;
        return;
    }
    if (object->m_pSlots) {
        for (int32_t i = 0; i < object->m_SlotCount; ++i) {
            DynValue_Free(&object->m_pSlots[i]);
            // Leaves the slot owning nothing, so freeing it again when the pool is emptied has no
            // old value to release.
            MakeUndefined(&object->m_pSlots[i]);
        }
    }
    if (object->m_pProperties->Count() > 0) object->m_pProperties->Clear();
    object->m_pLink = nullptr;
    object->m_pNextInPool = g_pObjectPool;
    g_pObjectPool = object;
    ++g_ObjectPoolSize;
}

void ZUObjectBase_FreePool() {
    using namespace KW_LOCAL;
    while (g_pObjectPool) {
        ZUObjectBase* o = g_pObjectPool;
        // The link is read before the delete, since it is stored inside the object.
        g_pObjectPool = o->m_pNextInPool;
        delete o;
    }
    g_ObjectPoolSize = 0;
}

int32_t ZUObjectBase_PoolSize() { return KW_LOCAL::g_ObjectPoolSize; }

// --- registry -------------------------------------------------------------------------------

void ObjectRegistry_Init() {
    // Drops an earlier table without deleting the objects listed in it.
    ObjectRegistry_Free();
    g_ObjectRegistry.entries = static_cast<ZUObjectBase**>(MEM_ALLOC(sizeof(ZUObjectBase*) * OBJECT_REGISTRY_START_CAPACITY));
    g_ObjectRegistry.capacity = OBJECT_REGISTRY_START_CAPACITY;
    g_ObjectRegistry.count = 0;
    g_ObjectRegistry.searchPosition = 0;
}

void ObjectRegistry_DeleteObjects() {
    ObjectRegistry& r = g_ObjectRegistry;
    for (int32_t i = 0; r.entries && i < r.capacity; ++i) {
        ZUObjectBase* o = r.entries[i];
        // Instances are left alone and keep their entries.
        if (!o || o->m_ObjectKind == OBJECT_KIND_INSTANCE) continue;
        r.entries[i] = nullptr;
        delete o;
    }
    // Pooled objects have left the registry, so the loop above cannot reach them.
    ZUObjectBase_FreePool();
}

void ObjectRegistry_Free() {
    if (g_ObjectRegistry.entries) MEM_FREE(g_ObjectRegistry.entries);
    g_ObjectRegistry = {nullptr, 0, 0, 0};
}

int32_t ObjectRegistry_Add(ZUObjectBase* object) {
    ObjectRegistry& r = g_ObjectRegistry;
    if (r.count >= r.capacity) {
        // Grows by half, rounded down: 100 becomes 150. From 0 the result is still 0, so the next
        // line supplies the starting capacity.
        int32_t newCapacity = r.capacity * 3 / 2;
        if (newCapacity <= r.capacity) newCapacity = r.capacity < OBJECT_REGISTRY_START_CAPACITY ? OBJECT_REGISTRY_START_CAPACITY : r.capacity + 1;
        // MEM_ALLOC clears the block, and a null entry is what marks a free place.
        auto* grown = static_cast<ZUObjectBase**>(MEM_ALLOC(sizeof(ZUObjectBase*) * static_cast<size_t>(newCapacity)));
        if (r.entries) {
            // Entries keep their positions because each object stores its index.
            std::memcpy(static_cast<void*>(grown), r.entries, sizeof(ZUObjectBase*) * static_cast<size_t>(r.capacity));
            MEM_FREE(r.entries);
        }
        r.entries = grown;
        r.capacity = newCapacity;
    }
    // The search resumes at the last entry filled or emptied. With 0 and 1 taken and the position
    // at 1, the next object gets 2; after entry 0 is removed, the next one gets 0 at once.
    int32_t pos = r.searchPosition;
    if (pos < 0 || pos >= r.capacity) pos = 0;
    for (int32_t n = 0; n < r.capacity; ++n) {
        if (!r.entries[pos]) {
            r.entries[pos] = object;
            ++r.count;
            r.searchPosition = pos;
            return pos;
        }
        if (++pos == r.capacity) pos = 0;
    }
    // Not reached: after growth there is always a free entry.
    ++r.count;
    return -1;
}

void ObjectRegistry_Remove(ZUObjectBase* object) {
    ObjectRegistry& r = g_ObjectRegistry;
    int32_t index = object->m_RegistryIndex;
    // Confirms that the entry really is this object, so removing it twice, or removing one that
    // was not registered, leaves the count and other entries unchanged.
    if (index >= 0 && index < r.capacity && r.entries[index] == object) {
        r.entries[index] = nullptr;
        --r.count;
        r.searchPosition = index;
    }
    object->m_RegistryIndex = -1;
}
