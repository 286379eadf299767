// A small world for instance tests: a few objects in the object map, a table of sprites
// behind the sprite hook, and helpers that create instances and clean them up.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"

// Swaps global state for the test's own and puts it back or resets it afterwards. It owns the
// instances through m_Instances and the object definitions through m_Objects, and deletes both.
class InstanceTest : public ::testing::Test {
protected:
    // Static so that FindSprite, itself static to serve as a hook, can reach it. It outlives each
    // test, hence the clear in SetUp.
    static std::map<int32_t, SpriteShapeInfo>& Sprites() {
        static std::map<int32_t, SpriteShapeInfo> sprites;
        return sprites;
    }
    // Returns false for an unknown index and leaves the output untouched.
    static bool FindSprite(int32_t index, SpriteShapeInfo* out) {
        auto it = Sprites().find(index);
        if (it == Sprites().end()) return false;
        *out = it->second;
        return true;
    }

    void SetUp() override {
        m_SavedMap = g_pObjectMap;
        g_pObjectMap = &m_Objects;
        m_Objects.Init(OBJECT_MAP_BUCKETS);
        g_InstanceHooks = InstanceHooks{};
        g_InstanceHooks.getSprite = FindSprite;
        g_InstanceVariableCount = 2;
        EventPassCounter = 0;
        Sprites().clear();
        // Sprite 0: 32 x 32, origin (16, 16), box 0..31, 4 frames.
        Sprites()[0] = SpriteShapeInfo{0, 0, 31, 31, 16, 16, 4, 0, 1};
        // Sprite 1: 3 frames, precise.
        Sprites()[1] = SpriteShapeInfo{2, 3, 9, 12, 0, 0, 3, 1, 1};
    }

    void TearDown() override {
        // Instances go first, while the object map they were made against is still in place.
        for (CInstance* i : m_Instances) delete i;
        m_Instances.clear();
        m_Objects.Clear(HASH_DELETE_VALUE);
        m_Objects.Free();
        g_pObjectMap = m_SavedMap;
        g_InstanceHooks = InstanceHooks{};
        g_InstanceVariableCount = 0;
        // Emptied so that no entry outlives the objects and instances deleted above.
        g_ChangedObjectList.Clear();
        g_ResortList.Clear();
    }

    CObjectDef* AddObject(int32_t index, int32_t depth, int32_t sprite, int32_t flags = OBJECT_FLAG_VISIBLE,
                          int32_t parent = -1) {
        auto* o = new CObjectDef(index);
        o->m_Depth = depth;
        o->m_SpriteIndex = sprite;
        o->m_Flags = flags;
        o->m_ParentIndex = parent;
        // The parent must have been added earlier, as it is looked up here by index; -1 means
        // none.
        o->m_pParent = parent >= 0 ? m_Objects.Find(parent) : nullptr;
        m_Objects.Insert(index, o);
        return o;
    }

    CInstance* Make(float x, float y, int32_t object, bool link = true) {
        auto* i = new CInstance(x, y, m_NextId++, object, link);
        m_Instances.push_back(i);
        return i;
    }

    void Destroy(CInstance* i) {
        // Taken off the list before deletion, or TearDown would delete it a second time.
        std::erase(m_Instances, i);
        delete i;
    }

    CHash<CObjectDef> m_Objects;
    CHash<CObjectDef>* m_SavedMap = nullptr;
    std::vector<CInstance*> m_Instances;
    int32_t m_NextId = 100000;
};
