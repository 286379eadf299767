/*
 * Swaps the runner's global object map, instance hooks and slot count for its own and puts the
 * earlier ones back at the end. Each world remembers the one before it, so worlds may nest but
 * must be destroyed in reverse order of creation.
 */
#include "TestWorld.h"

#include <algorithm>

TestWorld* TestWorld::s_Current = nullptr;

TestWorld::TestWorld(int32_t slotCount)
    : m_SavedMap(g_pObjectMap), m_SavedHooks(g_InstanceHooks), m_SavedSlotCount(g_InstanceVariableCount),
      m_SavedWorld(s_Current) {
    m_Objects.Init(OBJECT_MAP_BUCKETS);
    g_pObjectMap = &m_Objects;
    g_InstanceHooks.activeList = ActiveList;
    g_InstanceVariableCount = slotCount;
    s_Current = this;
}

// Instances go first, while this world's map and hooks are still installed. Clearing the map then
// deletes the definitions AddObject made.
TestWorld::~TestWorld() {
    while (!m_Instances.empty()) Destroy(m_Instances.back());
    m_Objects.Clear(HASH_DELETE_VALUE);
    m_Objects.Free();
    g_pObjectMap = m_SavedMap;
    g_InstanceHooks = m_SavedHooks;
    g_InstanceVariableCount = m_SavedSlotCount;
    g_ChangedObjectList.Clear();
    g_ReactivatedList.Clear();
    g_ResortList.Clear();
    s_Current = m_SavedWorld;
}

InstanceList* TestWorld::ActiveList() { return s_Current ? &s_Current->m_Active : nullptr; }

// Add a parent before its children: the pointer is looked up here once, and stays null if the
// parent is not there yet.
CObjectDef* TestWorld::AddObject(int32_t index, const char* name, int32_t parent) {
    auto* o = new CObjectDef(index);
    o->SetName(name);
    o->m_ParentIndex = parent;
    o->m_pParent = parent >= 0 ? m_Objects.Find(parent) : nullptr;
    m_Objects.Insert(index, o);
    return o;
}

CInstance* TestWorld::Make(int32_t object, float x, float y) {
    const int32_t id = m_NextId++;
    auto* i = new CInstance(x, y, id, object, true);
    InstanceList_Append(&m_Active, i);
    InstanceMap_Insert(id, i);
    m_Instances.push_back(i);
    return i;
}

void TestWorld::Destroy(CInstance* instance) {
    std::erase(m_Instances, instance);
    InstanceMap_Delete(instance->m_ID);
    delete instance;
}
