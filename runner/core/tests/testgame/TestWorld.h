// A small world for tests that need objects and instances: an object map, the room's active
// list behind the instance hooks, and instances entered into the instance map.
#pragma once
#include <cstdint>
#include <vector>
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"

class TestWorld {
public:
    // Installs the world's object map and active list (the previous ones are put back by the
    // destructor). Instances get slotCount variable slots.
    explicit TestWorld(int32_t slotCount);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    CObjectDef* AddObject(int32_t index, const char* name, int32_t parent = -1);
    // A new instance of the object with the next id (100000, 100001 ...), linked into its
    // object's lists, appended to the active list and entered into the instance map.
    CInstance* Make(int32_t object, float x = 0.0f, float y = 0.0f);
    // Takes the instance out of every list and the map, and deletes it.
    void Destroy(CInstance* instance);

    InstanceList& Active() { return m_Active; }
    const std::vector<CInstance*>& Instances() const { return m_Instances; }

private:
    static InstanceList* ActiveList();
    static TestWorld* s_Current;

    CHash<CObjectDef> m_Objects;
    CHash<CObjectDef>* m_SavedMap;
    InstanceHooks m_SavedHooks;
    int32_t m_SavedSlotCount;
    TestWorld* m_SavedWorld;
    InstanceList m_Active;
    std::vector<CInstance*> m_Instances;
    int32_t m_NextId = 100000;
};
