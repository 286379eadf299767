/*
 * Keeps the records of game objects and the lists of the instances that belong to them.
 * AddInstance enters an instance into the object's own list, then into the all-instances list of
 * the object and its ancestors; an entry also hangs on the instance's own chain and remembers the
 * object it was added through. RemoveInstance walks that chain instead of the lists, so it finds
 * the entries even after the parent link has changed.
 */
#include "core/ObjectDef.h"

#include "core/Code.h"
#include "core/DynValue.h"
#include "core/Instance.h"
#include "core/InstanceGrid.h"
#include "core/MemoryManager.h"

CHash<CObjectDef>* g_pObjectMap = nullptr;

CObjectDef* ObjectMap_Find(int32_t index) { return g_pObjectMap ? g_pObjectMap->Find(index) : nullptr; }

uint64_t ObjectInstanceList_NewBit() {
    static uint32_t s_Lists = 0;
    // The count wraps at 64: list 0 gets bit 0, list 63 bit 63, and list 64 shares bit 0 again, so
    // a set bit alone does not prove membership of one list.
    return uint64_t{1} << (s_Lists++ % 64);
}

namespace {
namespace KW_LOCAL {

// Bounds the walk up the parent chain by the number of objects, so that a parent loop in a
// damaged data file cannot hold the runner or fill a list with repeats.
int32_t ParentChainLimit() { return (g_pObjectMap ? g_pObjectMap->Count() : 64) + 1; }

void Append(ObjectInstanceList* list, CInstance* instance, CObjectDef* through) {
    auto* link = static_cast<ObjectInstanceLink*>(MEM_ALLOC(sizeof(ObjectInstanceLink)));
    link->instance = instance;
    link->list = list;
    link->addedThrough = through;
    static uint64_t s_Entries = 0;
    // The counter is shared by all lists and entries are appended at the end, which is what keeps
    // a list in ascending order.
    link->order = ++s_Entries;
    link->next = nullptr;
    link->previous = list->last;
    if (list->last)
        list->last->next = link;
    else
        list->first = link;
    list->last = link;
    ++list->count;
    link->nextOfInstance = instance->m_pObjectLinks;
    instance->m_pObjectLinks = link;
}

void Unlink(ObjectInstanceLink* link) {
    ObjectInstanceList* list = link->list;
    if (link->previous)
        link->previous->next = link->next;
    else
        list->first = link->next;
    if (link->next)
        link->next->previous = link->previous;
    else
        list->last = link->previous;
    --list->count;
}

}  // namespace KW_LOCAL
}  // namespace

CEvent::~CEvent() {
    delete m_pCode;
    m_pCode = nullptr;
    if (m_pOwnerName) MEM_FREE(m_pOwnerName);
    m_pOwnerName = nullptr;
}

CObjectDef::CObjectDef(int32_t index) : m_Index(index) {}

// The instance lists are left alone, but the parent link goes: until it is set again, AddInstance
// reaches no ancestor.
void CObjectDef::Clear() {
    for (ObjectEventTable& table : m_Events) {
        for (int32_t i = 0; i < table.count; ++i) delete table.events[i];
        if (table.events) MEM_FREE(table.events);
        table.events = nullptr;
        table.count = 0;
    }
    if (m_pPoints) MEM_FREE(m_pPoints);
    m_pPoints = nullptr;
    m_PointCount = 0;
    m_Flags = OBJECT_FLAG_VISIBLE;
    m_SpriteIndex = -1;
    m_Depth = 0;
    m_ParentIndex = -1;
    m_MaskIndex = -1;
    m_UsesPhysics = 0;
    m_IsSensor = 0;
    m_ShapeKind = 0;
    m_CollisionGroup = 0;
    m_Density = m_Restitution = m_LinearDamping = m_AngularDamping = m_Friction = 0;
    m_Awake = 0;
    m_Kinematic = 0;
    m_pParent = nullptr;
}

void CObjectDef::SetNameOwned(char* name) {
    if (m_pName) MEM_FREE(m_pName);
    m_pName = name;
}

CObjectDef::~CObjectDef() {
    // Instances of this object leave every list they entered through it.
    while (m_Instances.first) RemoveInstance(m_Instances.first->instance);
    // Entries made through descendants stay with their instances, without a list.
    for (ObjectInstanceLink* l = m_AllInstances.first; l; l = l->next) l->list = nullptr;
    Clear();
    if (m_pName) MEM_FREE(m_pName);
}

void CObjectDef::SetName(const char* name) {
    if (m_pName) MEM_FREE(m_pName);
    // The old text is already freed here, so the argument must not point into it.
    m_pName = name ? String_Duplicate(name) : nullptr;
}

void CObjectDef::AddInstance(CInstance* instance) {
    using namespace KW_LOCAL;
    if (!instance) return;
    Append(&m_Instances, instance, this);
    const int32_t limit = ParentChainLimit();
    int32_t steps = 0;
    for (CObjectDef* o = this; o && steps < limit; o = o->m_pParent, ++steps) {
        Append(&o->m_AllInstances, instance, this);
        // Stops a parent loop that leads back to this object before it is entered twice; a loop
        // further up ends at the step limit.
        if (o->m_pParent == this) break;
    }
    InstanceGrid_ListsChanged(instance);
}

void CObjectDef::RemoveInstance(CInstance* instance) {
    if (!instance) return;
    // Holding the address of the link lets the first entry and a later one be cut out in the same
    // way.
    ObjectInstanceLink** link = &instance->m_pObjectLinks;
    while (*link) {
        ObjectInstanceLink* l = *link;
        if (l->addedThrough == this) {
            *link = l->nextOfInstance;
            // A null list means the object that owned it has been destroyed, so only the entry
            // itself is left to free.
            if (l->list) KW_LOCAL::Unlink(l);
            MEM_FREE(l);
        } else {
            link = &l->nextOfInstance;
        }
    }
}

// The walk starts at the object itself, so an object counts as its own descendant.
bool CObjectDef::IsDescendantOf(int32_t index) const {
    const int32_t limit = KW_LOCAL::ParentChainLimit();
    int32_t steps = 0;
    for (const CObjectDef* o = this; o && steps < limit; o = o->m_pParent, ++steps)
        if (o->m_Index == index) return true;
    return false;
}
