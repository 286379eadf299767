/*
 * Checks which objects the collector keeps and which it releases. Each test builds a small graph
 * of objects, hangs it from a root (the global object, a room list or a data structure) or from
 * nothing, runs ObjectGC_Collect, and looks in the registry to see what is left. The fixture
 * rebuilds the registry, the pool and the roots around every test, since all of them are global
 * state. Registry indices are noted before a collection, because an object may be gone afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/ObjectGC.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSContainers.h"

namespace {
namespace KW_LOCAL {

// The collector is given functions as roots, so the lists of the fixture now running are reached
// through these two pointers, which SetUp fills.
InstanceList* g_TestActive = nullptr;
InstanceList* g_TestDeactivated = nullptr;
InstanceList* TestActive() { return g_TestActive; }
InstanceList* TestDeactivated() { return g_TestDeactivated; }

// A registry of plain objects under a global object, with the object-model flag set and the
// two room lists as roots.
class ObjectGCTest : public ::testing::Test {
protected:
    // The pool and registry are emptied before the global object is allocated, which leaves it as
    // the one registered object; counts in the tests rely on this.
    void SetUp() override {
        ZUObjectBase_FreePool();
        ObjectRegistry_Init();
        g_ObjectModelEnabled = true;
        g_pGlobalObject = ZUObjectBase_Alloc(2, VALUE_UNSET);
        g_TestActive = &m_Active;
        g_TestDeactivated = &m_Deactivated;
        g_ObjectGCRoots = ObjectGCRoots{TestActive, TestDeactivated};
    }
    // Instances are registered as well, so they are unlinked and deleted before the loop releases
    // whatever the registry still has. The global object goes in that loop too, hence its pointer
    // is cleared after it. The pool is freed last because released objects end up there.
    void TearDown() override {
        for (CInstance* i : m_Instances) {
            if (i->m_pOwnerList) InstanceList_Remove(i->m_pOwnerList, i);
            delete i;
        }
        g_ObjectGCRoots = ObjectGCRoots{};
        g_ObjectModelEnabled = false;
        for (int32_t i = 0; i < g_ObjectRegistry.capacity; ++i)
            if (g_ObjectRegistry.entries[i]) ZUObjectBase_Release(g_ObjectRegistry.entries[i]);
        g_pGlobalObject = nullptr;
        ZUObjectBase_FreePool();
        ObjectRegistry_Init();
    }

    static ZUObjectBase* New() { return ZUObjectBase_Alloc(2, VALUE_UNSET); }
    // Writes the slot directly and does not free what it held before, so use it on slots that own
    // nothing.
    static void Hold(ZUObjectBase* holder, int32_t slot, ZUObjectBase* held, uint32_t kind = VALUE_OBJECT) {
        DynValue& v = holder->m_pSlots[slot];
        v.flags = 0;
        v.kind = kind;
        v.obj = held;
    }
    // Compares the pointer without following it, so it may be asked about an object already
    // released. The index must have been read while the object was alive.
    static bool Registered(ZUObjectBase* o, int32_t index) {
        return index >= 0 && index < g_ObjectRegistry.capacity && g_ObjectRegistry.entries[index] == o;
    }
    // Creates an instance that the fixture deletes; ids count up from 100000 within a test. A null
    // list leaves it outside both rooms.
    CInstance* Instance(InstanceList* list) {
        CInstance* i = new CInstance(0, 0, 100000 + static_cast<int32_t>(m_Instances.size()), 0, false);
        if (list) InstanceList_Append(list, i);
        m_Instances.push_back(i);
        return i;
    }

    InstanceList m_Active;
    InstanceList m_Deactivated;
    std::vector<CInstance*> m_Instances;
};

TEST_F(ObjectGCTest, ObjectHeldByAGlobalVariableSurvivesUntilTheVariableIsCleared) {
    ZUObjectBase* structure = New();
    const int32_t index = structure->m_RegistryIndex;
    Hold(g_pGlobalObject, 0, structure);

    EXPECT_FALSE(ObjectGC_Collect(nullptr));
    EXPECT_TRUE(Registered(structure, index));

    // The number overwrites the sole reference, so the next collection finds no way to the object.
    g_pGlobalObject->m_pSlots[0] = DynValue_Real(0);
    ObjectGC_Collect(nullptr);
    EXPECT_FALSE(Registered(structure, index));
    EXPECT_EQ(ObjectGC_LastReleasedCount(), 1);
    // A released object is kept in the pool for reuse.
    EXPECT_EQ(ZUObjectBase_PoolSize(), 1);
}

TEST_F(ObjectGCTest, ReachesThroughSlotsAccessorsAndProperties) {
    ZUObjectBase* a = New();
    ZUObjectBase* viaAccessor = New();
    ZUObjectBase* viaProperty = New();
    ZUObjectBase* deep = New();
    Hold(g_pGlobalObject, 0, a);
    // Each object hangs by a different kind of link: this one by an accessor value, the next by a
    // named property, and the last by a slot of the property's object, one step further from the
    // root.
    Hold(a, 0, viaAccessor, VALUE_ACCESSOR);
    a->SetObjectProperty("child", viaProperty, 0);
    Hold(viaProperty, 1, deep);
    const std::vector<std::pair<ZUObjectBase*, int32_t>> all = {
        {a, a->m_RegistryIndex}, {viaAccessor, viaAccessor->m_RegistryIndex},
        {viaProperty, viaProperty->m_RegistryIndex}, {deep, deep->m_RegistryIndex}};

    ObjectGC_Collect(nullptr);
    for (const auto& [o, index] : all) EXPECT_TRUE(Registered(o, index));
    EXPECT_EQ(ObjectGC_LastReleasedCount(), 0);
}

TEST_F(ObjectGCTest, AFunctionsEnvironmentKeepsTheEnvironmentsItLinksTo) {
    // function -> "[[Scope]]" environment -> outer-scope link -> outer environment -> its local.
    ZUObjectBase* function = New();
    ZUObjectBase* environment = New();
    ZUObjectBase* outer = New();
    ZUObjectBase* local = New();
    Hold(g_pGlobalObject, 0, function);
    function->SetObjectProperty("[[Scope]]", environment, 0);
    // This link is the one route to the outer environment and, through it, to the local.
    environment->m_pLink = outer;
    Hold(outer, 0, local);
    const std::vector<std::pair<ZUObjectBase*, int32_t>> all = {
        {environment, environment->m_RegistryIndex}, {outer, outer->m_RegistryIndex}, {local, local->m_RegistryIndex}};

    ObjectGC_Collect(nullptr);
    for (const auto& [o, index] : all) EXPECT_TRUE(Registered(o, index));
    EXPECT_EQ(ObjectGC_LastReleasedCount(), 0);

    // Dropping the function cuts off the whole chain, so all three objects checked must go, not
    // just the first.
    g_pGlobalObject->m_pSlots[0] = DynValue_Real(0);
    ObjectGC_Collect(nullptr);
    for (const auto& [o, index] : all) EXPECT_FALSE(Registered(o, index));
}

TEST_F(ObjectGCTest, ObjectsInTheElementsOfAGlobalsArraySurvive) {
    ZUObjectBase* element = New();
    ZUObjectBase* nested = New();
    const int32_t ie = element->m_RegistryIndex, in = nested->m_RegistryIndex;
    DynValue inner = DynValue_Undefined();
    const DynValue nestedValue{.obj = nested, .flags = 0, .kind = VALUE_OBJECT};
    DynValue_WriteElement(&inner, &nestedValue, ArrayIndex(0, 1));
    DynValue outer = DynValue_Undefined();
    const DynValue elementValue{.obj = element, .flags = 0, .kind = VALUE_OBJECT};
    DynValue_WriteElement(&outer, &elementValue, ArrayIndex(1, 2));
    // The inner array becomes an element of the outer one, so the nested object is reached through
    // two arrays.
    DynValue_WriteElement(&outer, &inner, ArrayIndex(0, 0));
    DynValue_Free(&inner);
    DynValue_Assign(&g_pGlobalObject->m_pSlots[0], &outer);
    // With both local values freed, the global's slot is what keeps the arrays and their objects
    // reachable.
    DynValue_Free(&outer);

    ObjectGC_Collect(nullptr);
    EXPECT_TRUE(Registered(element, ie));
    EXPECT_TRUE(Registered(nested, in));

    // The array is freed before the slot is overwritten, since the slot was its last holder.
    DynValue_Free(&g_pGlobalObject->m_pSlots[0]);
    g_pGlobalObject->m_pSlots[0] = DynValue_Real(0);
    ObjectGC_Collect(nullptr);
    EXPECT_FALSE(Registered(element, ie));
    EXPECT_FALSE(Registered(nested, in));
}

TEST_F(ObjectGCTest, ObjectsHeldOnlyByDataStructuresSurvive) {
    // SetUp leaves this root unset, so without it the collector would not see values inside maps
    // and lists. TearDown resets it with the others.
    g_ObjectGCRoots.dataStructureValues = DS_ForEachValue;
    ZUObjectBase* mapValue = New();
    ZUObjectBase* listValue = New();
    const int32_t im = mapValue->m_RegistryIndex, il = listValue->m_RegistryIndex;
    const int32_t map = DSMap_CreateWithBuckets(16);
    const int32_t list = DSList_CreateEmpty();
    const DynValue key = DynValue_Real(1);
    const DynValue mapHeld{.obj = mapValue, .flags = 0, .kind = VALUE_OBJECT};
    const DynValue listHeld{.obj = listValue, .flags = 0, .kind = VALUE_OBJECT};
    DSMap_Get(map)->Set(&key, &mapHeld);
    DSList_Get(list)->Add(&listHeld);

    ObjectGC_Collect(nullptr);
    EXPECT_TRUE(Registered(mapValue, im));
    EXPECT_TRUE(Registered(listValue, il));

    // Destroying the map takes away the hold on its value, while the list's value must stay: each
    // structure keeps its own.
    DS_DestroyHandle(DS_KIND_MAP, map);
    ObjectGC_Collect(nullptr);
    EXPECT_FALSE(Registered(mapValue, im));
    EXPECT_TRUE(Registered(listValue, il));
    // The list is still alive here and would otherwise carry over into the next test.
    DS_FreeAllTables();
}

TEST_F(ObjectGCTest, ACycleNothingElseHoldsIsReleasedInOnePass) {
    ZUObjectBase* a = New();
    ZUObjectBase* b = New();
    const int32_t ia = a->m_RegistryIndex, ib = b->m_RegistryIndex;
    // Each object holds the other but no root leads to either, so being held is not enough to
    // survive: a path from a root is needed.
    Hold(a, 0, b);
    Hold(b, 0, a);

    ObjectGC_Collect(nullptr);
    EXPECT_FALSE(Registered(a, ia));
    EXPECT_FALSE(Registered(b, ib));
    EXPECT_EQ(ObjectGC_LastReleasedCount(), 2);
}

TEST_F(ObjectGCTest, ATextFormStampDoesNotHideAnObject) {
    ZUObjectBase* printed = New();
    const int32_t index = printed->m_RegistryIndex;
    printed->m_TextStamp = 0x7fffffffu;  // just printed, with a counter far ahead of the pass number
    // The object is plainly reachable, so it could be lost only if the stamp were taken for a mark
    // of this pass.
    Hold(g_pGlobalObject, 1, printed);

    ObjectGC_Collect(nullptr);
    EXPECT_TRUE(Registered(printed, index));
}

TEST_F(ObjectGCTest, WithoutTheObjectModelFlagNothingIsReleased) {
    ZUObjectBase* loose = New();
    const int32_t index = loose->m_RegistryIndex;
    const int32_t pass = g_ObjectGCPass;
    g_ObjectModelEnabled = false;

    EXPECT_FALSE(ObjectGC_Collect(nullptr));
    // The object is unreachable, yet the answer is false: with the flag off the question is not
    // examined. The unchanged pass number shows that no pass began.
    EXPECT_FALSE(ObjectGC_Collect(loose));
    EXPECT_TRUE(Registered(loose, index));
    EXPECT_EQ(g_ObjectGCPass, pass);
}

TEST_F(ObjectGCTest, AskingAboutAnObjectOnlyMarks) {
    ZUObjectBase* held = New();
    ZUObjectBase* loose = New();
    const int32_t index = loose->m_RegistryIndex;
    Hold(g_pGlobalObject, 0, held);

    EXPECT_FALSE(ObjectGC_Collect(held));
    // With an object as argument the result tells whether it is unreachable: false for the held
    // one, true for the loose one. Nothing is released, so the loose object stays registered.
    EXPECT_TRUE(ObjectGC_Collect(loose));
    EXPECT_TRUE(Registered(loose, index));  // reach phase only
}

TEST_F(ObjectGCTest, TheRoomListsAreRoots) {
    CInstance* active = Instance(&m_Active);
    CInstance* deactivated = Instance(&m_Deactivated);
    ZUObjectBase* a = New();
    ZUObjectBase* d = New();
    const int32_t ia = a->m_RegistryIndex, id = d->m_RegistryIndex;
    // The instance's property is the object's only holder, so it survives only if the collector
    // walks this list; the deactivated list is tested the same way.
    active->SetObjectProperty("held", a, 0);
    deactivated->SetObjectProperty("held", d, 0);

    ObjectGC_Collect(nullptr);
    EXPECT_TRUE(Registered(a, ia));
    EXPECT_TRUE(Registered(d, id));
}

// Instances belong to their rooms: one kept aside (a persistent room's, in no current list) is
// neither released nor are the objects it holds.
TEST_F(ObjectGCTest, InstancesOutsideTheCurrentRoomAreNeitherReleasedNorStripped) {
    CInstance* aside = Instance(nullptr);
    const int32_t instanceIndex = aside->m_RegistryIndex;
    ZUObjectBase* held = New();
    const int32_t heldIndex = held->m_RegistryIndex;
    aside->SetObjectProperty("held", held, 0);

    ObjectGC_Collect(nullptr);
    EXPECT_TRUE(Registered(aside, instanceIndex));
    EXPECT_TRUE(Registered(held, heldIndex));
    EXPECT_EQ(ObjectGC_LastReleasedCount(), 0);
}

TEST_F(ObjectGCTest, ReleasedObjectsAreReusedAndCollectedAgain) {
    // The first round allocates new objects and later rounds can take them from the pool. A mark
    // left over from an earlier round would make the count fall short of 200.
    for (int round = 0; round < 3; ++round) {
        std::vector<ZUObjectBase*> loose;
        for (int k = 0; k < 200; ++k) loose.push_back(New());  // grows the registry past 128
        ObjectGC_Collect(nullptr);
        EXPECT_EQ(ObjectGC_LastReleasedCount(), 200) << "round " << round;
    }
    EXPECT_EQ(g_ObjectRegistry.count, 1);  // the global object
}

}  // namespace KW_LOCAL
}  // namespace
