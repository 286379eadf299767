#include "core/ObjectDef.h"

#include "core/DynValue.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"

CHash<CObjectDef>* g_pObjectMap = nullptr;

CObjectDef* ObjectMap_Find(int32_t index) { return g_pObjectMap ? g_pObjectMap->Find(index) : nullptr; }

namespace {

// Bounds the walk up the parent chain by the number of objects, so that a parent loop in a
// damaged data file cannot hold the runner or fill a list with repeats.
int32_t ParentChainLimit() { return (g_pObjectMap ? g_pObjectMap->Count() : 64) + 1; }

void Append(ObjectInstanceList* list, CInstance* instance, CObjectDef* through) {
    auto* link = static_cast<ObjectInstanceLink*>(MEM_ALLOC(sizeof(ObjectInstanceLink)));
    link->instance = instance;
    link->list = list;
    link->addedThrough = through;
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

}  // namespace

CObjectDef::CObjectDef(int32_t index) : m_Index(index) {}

CObjectDef::~CObjectDef() {
    // Instances of this object leave every list they entered through it.
    while (m_Instances.first) RemoveInstance(m_Instances.first->instance);
    // Entries made through descendants stay with their instances, without a list.
    for (ObjectInstanceLink* l = m_AllInstances.first; l; l = l->next) l->list = nullptr;
    if (m_pName) MEM_FREE(m_pName);
}

void CObjectDef::SetName(const char* name) {
    if (m_pName) MEM_FREE(m_pName);
    m_pName = name ? String_Duplicate(name) : nullptr;
}

void CObjectDef::AddInstance(CInstance* instance) {
    if (!instance) return;
    Append(&m_Instances, instance, this);
    const int32_t limit = ParentChainLimit();
    int32_t steps = 0;
    for (CObjectDef* o = this; o && steps < limit; o = o->m_pParent, ++steps) {
        Append(&o->m_AllInstances, instance, this);
        if (o->m_pParent == this) break;
    }
}

void CObjectDef::RemoveInstance(CInstance* instance) {
    if (!instance) return;
    ObjectInstanceLink** link = &instance->m_pObjectLinks;
    while (*link) {
        ObjectInstanceLink* l = *link;
        if (l->addedThrough == this) {
            *link = l->nextOfInstance;
            if (l->list) Unlink(l);
            MEM_FREE(l);
        } else {
            link = &l->nextOfInstance;
        }
    }
}

bool CObjectDef::IsDescendantOf(int32_t index) const {
    const int32_t limit = ParentChainLimit();
    int32_t steps = 0;
    for (const CObjectDef* o = this; o && steps < limit; o = o->m_pParent, ++steps)
        if (o->m_Index == index) return true;
    return false;
}
