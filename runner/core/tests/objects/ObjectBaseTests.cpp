/*
 * Checks the life of a script object: taken from the pool or built, entered in the registry, given
 * slots and properties, marked by the collector and released. An object has two stores, an array
 * of slots and a property list, and name hooks decide which of them a lookup reaches. Pool,
 * registry, hooks and global object are all process-wide, so the fixture resets them around each
 * test and releases whatever is still recorded as taken. The marking tests wire objects together
 * by hand, start a new pass and read a byte table addressed by registry index.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

// Each test starts with an empty registry and empty pools, and leaves them so.
class ObjectBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZUObjectBase_FreePool();
        ObjectRegistry_Init();
        g_ObjectBaseHooks = ObjectBaseHooks{};
        g_pGlobalObject = nullptr;
    }
    // Releasing comes first: plain objects go into the pool, which is emptied next, and their
    // registry entries are given up before the registry is set up anew.
    void TearDown() override {
        for (ZUObjectBase* o : m_Taken) ZUObjectBase_Release(o);
        ZUObjectBase_FreePool();
        ObjectRegistry_Init();
        g_ObjectBaseHooks = ObjectBaseHooks{};
        g_pGlobalObject = nullptr;
    }
    // Records the object so that TearDown releases it. A test that releases one itself has to call
    // Forget, or it would be released twice.
    ZUObjectBase* Take(int32_t n, uint32_t kind) {
        ZUObjectBase* o = ZUObjectBase_Alloc(n, kind);
        m_Taken.push_back(o);
        return o;
    }
    void Forget(ZUObjectBase* o) { std::erase(m_Taken, o); }
    std::vector<ZUObjectBase*> m_Taken;
};

TEST_F(ObjectBaseTest, NewObjectHasUnsetSlotsAndEmptyProperties) {
    ZUObjectBase* o = Take(3, VALUE_UNSET);
    ASSERT_EQ(o->m_SlotCount, 3);
    EXPECT_EQ(o->m_SlotCapacity, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o->m_pSlots[i].kind, VALUE_UNSET);
        EXPECT_EQ(o->m_pSlots[i].bits, 0u);
        EXPECT_EQ(o->m_pSlots[i].flags, 0u);
    }
    ASSERT_NE(o->m_pProperties, nullptr);
    EXPECT_EQ(o->m_pProperties->Count(), 0);
    EXPECT_EQ(o->m_MarkStamp, 0);
    EXPECT_EQ(o->m_TextStamp, 0u);
    EXPECT_EQ(o->m_ObjectKind, OBJECT_KIND_PLAIN);
    EXPECT_GE(o->m_RegistryIndex, 0);
    EXPECT_EQ(g_ObjectRegistry.entries[o->m_RegistryIndex], o);
}

TEST_F(ObjectBaseTest, NewObjectValueTakesAPooledObjectWithInstanceSlots) {
    ZUObjectBase* used = ZUObjectBase_Alloc(1, VALUE_UNSET);
    // A leftover link is planted here so that the null check further down proves it is cleared on
    // reuse.
    used->m_pLink = used;
    ZUObjectBase_Release(used);  // back in the pool
    int32_t saved = g_InstanceVariableCount;
    // The variable count decides how many slots the new object gets. It is put back right after
    // the call, before an ASSERT can leave the test early.
    g_InstanceVariableCount = 4;
    DynValue v;
    DynValue_InitNewObject(&v);
    g_InstanceVariableCount = saved;
    ASSERT_EQ(v.Kind(), VALUE_OBJECT);
    ZUObjectBase* o = v.obj;
    // This object did not come through Take, so it is recorded by hand for TearDown.
    m_Taken.push_back(o);
    EXPECT_EQ(o, used);
    EXPECT_EQ(o->m_pLink, nullptr);
    ASSERT_EQ(o->m_SlotCount, 4);
    // The pooled object had one slot and was grown to four, yet all four are unset. Growth through
    // ZUObjectBase_Alloc, tested below, leaves the added slots as real 0 instead.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o->m_pSlots[i].kind, VALUE_UNSET);
}

TEST_F(ObjectBaseTest, ZeroSlotsMeansNoSlotArrayButCapacityKeepsRequest) {
    // Built directly instead of through ZUObjectBase_Alloc, the object never enters the registry
    // and its index stays -1.
    ZUObjectBase o(0, VALUE_UNDEFINED);
    EXPECT_EQ(o.m_pSlots, nullptr);
    EXPECT_EQ(o.m_SlotCount, 0);
    EXPECT_EQ(o.m_SlotCapacity, 0);
    EXPECT_EQ(o.m_RegistryIndex, -1);
}

TEST_F(ObjectBaseTest, ReleasingDropsStringReferenceAndPooledObjectComesBackClean) {
    ZUObjectBase* o = Take(2, VALUE_UNDEFINED);
    DynValue text;
    DynValue_InitString(&text, "kept");
    // One reference belongs to text and one to the slot. Because text holds on to its own, the
    // record can still be read after the object is released.
    SharedText* record = text.str;
    DynValue_Assign(&o->m_pSlots[0], &text);
    ASSERT_EQ(record->refCount, 2);
    o->SetRealProperty("speed", 4.0, 0);
    ASSERT_EQ(o->m_pProperties->Count(), 1);

    Forget(o);
    ZUObjectBase_Release(o);
    EXPECT_EQ(record->refCount, 1);
    // Reading the object after its release works here because a plain object is kept in the pool,
    // not deleted.
    EXPECT_EQ(o->m_RegistryIndex, -1);
    EXPECT_EQ(ZUObjectBase_PoolSize(), 1);

    // Reuse fills the slots with the kind asked for now, not the one from the object's first life,
    // and the "speed" property is gone.
    ZUObjectBase* again = Take(2, VALUE_REAL);
    EXPECT_EQ(again, o);
    EXPECT_EQ(again->m_pSlots[0].kind, VALUE_REAL);
    EXPECT_EQ(again->m_pSlots[1].kind, VALUE_REAL);
    EXPECT_EQ(again->m_pSlots[0].bits, 0u);
    EXPECT_EQ(again->m_pProperties->Count(), 0);
    EXPECT_EQ(again->m_pLink, nullptr);
    DynValue_Free(&text);
}

TEST_F(ObjectBaseTest, PooledObjectGrowsToRequestedSlotsWithRealZeroes) {
    ZUObjectBase* small = Take(2, VALUE_UNDEFINED);
    Forget(small);
    ZUObjectBase_Release(small);
    // The pool holds one object with two slots, so this request reuses it and has to enlarge its
    // array.
    ZUObjectBase* o = Take(4, VALUE_UNDEFINED);
    ASSERT_EQ(o, small);
    EXPECT_EQ(o->m_SlotCount, 4);
    EXPECT_EQ(o->m_SlotCapacity, 4);
    // The two released slots are undefined; the two new ones read as the real 0.
    EXPECT_EQ(o->m_pSlots[0].kind, VALUE_UNDEFINED);
    EXPECT_EQ(o->m_pSlots[1].kind, VALUE_UNDEFINED);
    EXPECT_EQ(o->m_pSlots[2].kind, VALUE_REAL);
    EXPECT_EQ(o->m_pSlots[2].real, 0.0);
    EXPECT_EQ(o->m_pSlots[3].kind, VALUE_REAL);
}

TEST_F(ObjectBaseTest, ObjectWithoutSlotsTakenWithSlotsGetsAnArray) {
    // A slotless object enters the pool without an array. Taken again with three slots it gets a
    // wholly new one, and here every slot has the requested kind, unlike an array that is merely
    // enlarged.
    ZUObjectBase* none = Take(0, VALUE_UNDEFINED);
    Forget(none);
    ZUObjectBase_Release(none);
    ZUObjectBase* o = Take(3, VALUE_UNSET);
    ASSERT_EQ(o, none);
    ASSERT_NE(o->m_pSlots, nullptr);
    EXPECT_EQ(o->m_SlotCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(o->m_pSlots[i].kind, VALUE_UNSET);
}

TEST_F(ObjectBaseTest, Registering129ObjectsGrowsRegistryTo192) {
    ASSERT_EQ(g_ObjectRegistry.capacity, 128);
    for (int i = 0; i < 128; ++i) Take(0, VALUE_UNDEFINED);
    EXPECT_EQ(g_ObjectRegistry.capacity, 128);
    EXPECT_EQ(g_ObjectRegistry.count, 128);
    // The table is full, so this add enlarges it by 64 places and takes the first new one, index
    // 128.
    ZUObjectBase* extra = Take(0, VALUE_UNDEFINED);
    EXPECT_EQ(g_ObjectRegistry.capacity, 192);
    EXPECT_EQ(g_ObjectRegistry.count, 129);
    EXPECT_EQ(extra->m_RegistryIndex, 128);
}

TEST_F(ObjectBaseTest, RegistryReusesReleasedIndexAtOnce) {
    std::vector<ZUObjectBase*> objects;
    for (int i = 0; i < 10; ++i) objects.push_back(Take(0, VALUE_UNDEFINED));
    // The index is read before the release, which sets it to -1 in the object.
    int32_t freed = objects[3]->m_RegistryIndex;
    Forget(objects[3]);
    ZUObjectBase_Release(objects[3]);
    EXPECT_EQ(g_ObjectRegistry.count, 9);
    // Release moves the search position to the freed place, so the next add takes index 3 instead
    // of going on past 9.
    EXPECT_EQ(g_ObjectRegistry.searchPosition, freed);
    ZUObjectBase* o = Take(0, VALUE_UNDEFINED);
    EXPECT_EQ(o->m_RegistryIndex, freed);
}

TEST_F(ObjectBaseTest, RegistrySearchWrapsToTheStart) {
    std::vector<ZUObjectBase*> objects;
    for (int i = 0; i < 128; ++i) objects.push_back(Take(0, VALUE_UNDEFINED));
    // The order of the two releases matters: index 127 goes last, which leaves the search position
    // there.
    Forget(objects[0]);
    ZUObjectBase_Release(objects[0]);
    Forget(objects[127]);
    ZUObjectBase_Release(objects[127]);
    // The search starts at 127 (the last change) and takes it; the next wraps to 0.
    EXPECT_EQ(Take(0, VALUE_UNDEFINED)->m_RegistryIndex, 127);
    EXPECT_EQ(Take(0, VALUE_UNDEFINED)->m_RegistryIndex, 0);
    EXPECT_EQ(g_ObjectRegistry.capacity, 128);
}

// Non-plain objects are deleted on release, not pooled.
struct CountedObject : ZUObjectBase {
    // The kind set here is what makes ZUObjectBase_Release delete the object instead of pooling
    // it.
    explicit CountedObject(int* deletions) : ZUObjectBase(1, VALUE_UNDEFINED), m_pDeletions(deletions) {
        m_ObjectKind = OBJECT_KIND_ACCESSOR;
    }
    // Release deletes through a base pointer, so this count also depends on the base destructor
    // being virtual.
    ~CountedObject() override { ++*m_pDeletions; }
    int* m_pDeletions;
};

TEST_F(ObjectBaseTest, ReleasingOtherKindsDeletesThem) {
    int deletions = 0;
    // Comes from plain new because Release will delete it, and is not recorded in m_Taken since
    // TearDown would then touch a dead object.
    auto* o = new CountedObject(&deletions);
    // The constructor does not register, so the test does it by hand; only then can the count
    // falling to 0 show that the entry was given up.
    o->m_RegistryIndex = ObjectRegistry_Add(o);
    ZUObjectBase_Release(o);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(ZUObjectBase_PoolSize(), 0);
    EXPECT_EQ(g_ObjectRegistry.count, 0);
}

// --- properties -----------------------------------------------------------------------------

TEST_F(ObjectBaseTest, PropertySettersStoreTheirKindsAndAttributes) {
    ZUObjectBase* o = Take(0, VALUE_UNDEFINED);
    ZUObjectBase* target = Take(0, VALUE_UNDEFINED);
    int marker = 0;
    DynValue copied;
    DynValue_InitString(&copied, "copied");

    // The last argument of each setter ends up in the flags of the stored value. The eight calls
    // use the eight different values 0 to 7, so an attribute that is lost or mixed up shows.
    o->SetObjectProperty("obj", target, 1);
    o->SetBoolProperty("flag", true, 2);
    o->SetIntProperty("count", -7, 4);
    o->SetRealProperty("ratio", 0.25, 7);
    o->SetStringProperty("name", "alpha", 3);
    o->AddInternalMethod("[[Call_Cpp]]", &marker, 0);
    o->SetNullProperty("none", 5);
    o->SetValueProperty("value", &copied, 6);

    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t attributes;
    };
    // Booleans and integers have no kind of their own here: true is stored as the real 1.0 and -7
    // as -7.0.
    const Case cases[] = {
        {"obj", VALUE_OBJECT, 1}, {"flag", VALUE_REAL, 2}, {"count", VALUE_REAL, 4}, {"ratio", VALUE_REAL, 7},
        {"name", VALUE_STRING, 3}, {"[[Call_Cpp]]", VALUE_PTR, 0}, {"none", VALUE_NULL, 5}, {"value", VALUE_STRING, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VariableListEntry* e = o->m_pProperties->FindByName(c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->value.Kind(), c.kind);
        EXPECT_EQ(e->value.flags, c.attributes);
    }
    EXPECT_EQ(o->m_pProperties->FindByName("obj")->value.obj, target);
    EXPECT_EQ(o->m_pProperties->FindByName("flag")->value.real, 1.0);
    EXPECT_EQ(o->m_pProperties->FindByName("count")->value.real, -7.0);
    EXPECT_STREQ(DynValue_GetText(&o->m_pProperties->FindByName("name")->value), "alpha");
    EXPECT_EQ(o->m_pProperties->FindByName("[[Call_Cpp]]")->value.ptr, &marker);
    EXPECT_EQ(o->m_pProperties->FindByName("none")->value.bits, 0u);
    // The property shares the string record instead of duplicating the text: one reference for the
    // local, one for the property.
    EXPECT_EQ(copied.str->refCount, 2);
    EXPECT_EQ(o->m_pProperties->Count(), 8);
    DynValue_Free(&copied);
}

TEST_F(ObjectBaseTest, SettingAPropertyAgainFreesTheOldValue) {
    ZUObjectBase* o = Take(0, VALUE_UNDEFINED);
    DynValue text;
    DynValue_InitString(&text, "first");
    o->SetValueProperty("p", &text, 0);
    ASSERT_EQ(text.str->refCount, 2);
    // The second set replaces the value in the same entry. The string reference it held is
    // dropped, 2 to 1, and the property count stays at 1.
    o->SetRealProperty("p", 3.0, 0);
    EXPECT_EQ(text.str->refCount, 1);
    EXPECT_EQ(o->m_pProperties->Count(), 1);
    DynValue_Free(&text);
}

// Stands in for the table of declared variables: a slot index, or -1 for a name without a slot.
int32_t SlotOfHealth(const char* name) { return std::strcmp(name, "health") == 0 ? 1 : -1; }

TEST_F(ObjectBaseTest, FindPropertyPrefersDeclaredSlot) {
    g_ObjectBaseHooks.findInstanceSlot = SlotOfHealth;
    ZUObjectBase* o = Take(2, VALUE_UNSET);
    EXPECT_EQ(o->FindProperty("health"), &o->m_pSlots[1]);
    EXPECT_EQ(o->m_pProperties->Count(), 0);
    // Looking up an unknown name is not read-only: it adds a property holding the real 0 and
    // returns its address.
    DynValue* other = o->FindProperty("other");
    EXPECT_EQ(o->m_pProperties->Count(), 1);
    EXPECT_EQ(other->Kind(), VALUE_REAL);
    EXPECT_EQ(other->real, 0.0);
}

TEST_F(ObjectBaseTest, FindPropertyIgnoresSlotBeyondTheObjectsSlots) {
    g_ObjectBaseHooks.findInstanceSlot = SlotOfHealth;
    ZUObjectBase* o = Take(1, VALUE_UNSET);
    // The hook answers slot 1, but this object has only slot 0. The lookup has to fall back to the
    // property list, or it would return an address past the array.
    DynValue* v = o->FindProperty("health");
    EXPECT_EQ(o->m_pProperties->Count(), 1);
    EXPECT_EQ(v, &o->m_pProperties->FindByName("health")->value);
}

TEST_F(ObjectBaseTest, GlobalObjectUsesTheGlobalNameTable) {
    // The lambdas are stored as plain function pointers and cannot capture, hence statics. They
    // are zeroed separately so that a repeated run in one process starts from 0.
    static int globalLookups = 0, instanceLookups = 0;
    globalLookups = instanceLookups = 0;
    g_ObjectBaseHooks.findGlobalSlot = [](const char*) -> int32_t { ++globalLookups; return 0; };
    g_ObjectBaseHooks.findInstanceSlot = [](const char*) -> int32_t { ++instanceLookups; return -1; };
    ZUObjectBase* global = Take(1, VALUE_UNSET);
    g_pGlobalObject = global;
    EXPECT_EQ(global->FindProperty("g"), &global->m_pSlots[0]);
    ZUObjectBase* plain = Take(1, VALUE_UNSET);
    // The instance hook answers -1, so the result lies in the property list. One call to each hook
    // shows that only the object in g_pGlobalObject uses the global names.
    EXPECT_NE(plain->FindProperty("g"), &plain->m_pSlots[0]);
    EXPECT_EQ(globalLookups, 1);
    EXPECT_EQ(instanceLookups, 1);
}

// [[Extensible]] read through the object model.
DynValue g_ExtensibleAnswer;
// Leaves the output untouched for other names and while the answer is unset, which plays an object
// without that property.
void AnswerExtensible(ZUObjectBase*, DynValue* out, const char* name) {
    if (std::strcmp(name, "[[Extensible]]") == 0 && g_ExtensibleAnswer.Kind() != VALUE_UNSET) *out = g_ExtensibleAnswer;
}

TEST_F(ObjectBaseTest, ExtensibilityFollowsTheObjectModel) {
    g_ObjectBaseHooks.getProperty = AnswerExtensible;
    ZUObjectBase* o = Take(0, VALUE_UNDEFINED);
    struct Case {
        DynValue answer;
        bool extensible;
    };
    DynValue unset;
    unset.bits = 0;
    unset.flags = 0;
    unset.kind = VALUE_UNSET;
    // A missing answer counts as extensible, and so does -0.5: the value is neither compared with
    // a positive threshold nor required to be 1.
    const Case cases[] = {{unset, true}, {DynValue_Real(0.0), false}, {DynValue_Real(1.0), true}, {DynValue_Real(-0.5), true}};
    for (const Case& c : cases) {
        g_ExtensibleAnswer = c.answer;
        EXPECT_EQ(o->IsExtensible(), c.extensible);
    }
}

TEST_F(ObjectBaseTest, SettersChangeNothingOnANonExtensibleObject) {
    g_ObjectBaseHooks.getProperty = AnswerExtensible;
    g_ExtensibleAnswer = DynValue_Real(0.0);
    ZUObjectBase* o = Take(0, VALUE_UNDEFINED);
    // The setters give up silently, so a caller learns of the refusal only by looking at the
    // properties.
    o->SetRealProperty("a", 1.0, 7);
    o->SetStringProperty("b", "x", 7);
    o->SetNullProperty("c", 7);
    EXPECT_EQ(o->m_pProperties->Count(), 0);
    // The fixture does not reset this answer, so the test leaves it as extensible.
    g_ExtensibleAnswer = DynValue_Real(1.0);
}

// --- marking --------------------------------------------------------------------------------

class MarkTest : public ObjectBaseTest {
protected:
    // Writes the slot directly, without releasing what it held, so it suits only slots with no
    // counted value. The bits are cleared first so that nothing of the old value stays beside the
    // pointer.
    void Link(ZUObjectBase* from, int slot, ZUObjectBase* to, uint32_t kind = VALUE_OBJECT) {
        from->m_pSlots[slot].bits = 0;
        from->m_pSlots[slot].obj = to;
        from->m_pSlots[slot].kind = kind;
    }
    // The pass number has to advance first: Mark stamps an object with it and skips one already
    // carrying it. The table is sized from the registry as it stands, so objects must be taken
    // before this call.
    std::vector<uint8_t> MarkFrom(ZUObjectBase* root) {
        ++g_ObjectGCPass;
        std::vector<uint8_t> marks(static_cast<size_t>(g_ObjectRegistry.capacity), 0);
        root->Mark(marks.data(), static_cast<int32_t>(marks.size()));
        return marks;
    }
};

TEST_F(MarkTest, ReachesSlotsAccessorsAndPropertiesButNotOthers) {
    ZUObjectBase* root = Take(2, VALUE_UNDEFINED);
    ZUObjectBase* bySlot = Take(1, VALUE_UNDEFINED);
    ZUObjectBase* byAccessor = Take(0, VALUE_UNDEFINED);
    ZUObjectBase* byProperty = Take(0, VALUE_UNDEFINED);
    ZUObjectBase* unreached = Take(0, VALUE_UNDEFINED);
    Link(root, 0, bySlot);
    // This object is two steps from the root, so marking has to go on from a slot's object into
    // that object's own slots.
    Link(bySlot, 0, byAccessor, VALUE_ACCESSOR);
    root->SetObjectProperty("p", byProperty, 0);
    // An object value without an object is skipped.
    Link(root, 1, nullptr);
    auto marks = MarkFrom(root);
    EXPECT_EQ(marks[root->m_RegistryIndex], 1);
    EXPECT_EQ(marks[bySlot->m_RegistryIndex], 1);
    EXPECT_EQ(marks[byAccessor->m_RegistryIndex], 1);
    EXPECT_EQ(marks[byProperty->m_RegistryIndex], 1);
    EXPECT_EQ(marks[unreached->m_RegistryIndex], 0);
    EXPECT_EQ(bySlot->m_MarkStamp, g_ObjectGCPass);
}

TEST_F(MarkTest, CyclesEndAndAlreadyMarkedObjectsAreSkipped) {
    ZUObjectBase* a = Take(1, VALUE_UNDEFINED);
    ZUObjectBase* b = Take(1, VALUE_UNDEFINED);
    Link(a, 0, b);
    Link(b, 0, a);
    // b leads back to a, which already carries the stamp of this pass, and that ends the walk.
    auto marks = MarkFrom(a);
    EXPECT_EQ(marks[a->m_RegistryIndex], 1);
    EXPECT_EQ(marks[b->m_RegistryIndex], 1);
    // Marked in this pass already: a second mark from b sets nothing new.
    std::vector<uint8_t> again(marks.size(), 0);
    b->Mark(again.data(), static_cast<int32_t>(again.size()));
    EXPECT_EQ(again[a->m_RegistryIndex], 0);
}

TEST_F(MarkTest, TextStampDoesNotStopMarking) {
    ZUObjectBase* a = Take(1, VALUE_UNDEFINED);
    // The text stamp is a separate field; even a very large one must not be taken for the mark of
    // this pass.
    a->m_TextStamp = 0x7fffffff;
    auto marks = MarkFrom(a);
    EXPECT_EQ(marks[a->m_RegistryIndex], 1);
}

TEST_F(MarkTest, LongChainIsMarkedWithoutDeepRecursion) {
    // One nested call per object would need 200000 stack frames for this chain, so marking has to
    // keep its pending objects elsewhere.
    const int n = 200000;
    std::vector<ZUObjectBase*> chain;
    for (int i = 0; i < n; ++i) chain.push_back(Take(1, VALUE_UNDEFINED));
    for (int i = 0; i + 1 < n; ++i) Link(chain[i], 0, chain[i + 1]);
    auto marks = MarkFrom(chain[0]);
    EXPECT_EQ(marks[chain[n - 1]->m_RegistryIndex], 1);
    EXPECT_EQ(chain[n - 1]->m_MarkStamp, g_ObjectGCPass);
    // Cuts the links so that TearDown releases objects that no longer refer to one another.
    for (int i = 0; i < n; ++i) chain[i]->m_pSlots[0].kind = VALUE_UNDEFINED;
}

TEST_F(MarkTest, IndexOutsideTheTableIsNotWritten) {
    ZUObjectBase* a = Take(0, VALUE_UNDEFINED);
    ++g_ObjectGCPass;
    uint8_t guard[2] = {0, 0};
    // With a length of 0 every index is out of range, so no byte may be written. The object is
    // stamped all the same and counts as visited in this pass.
    a->Mark(guard, 0);
    EXPECT_EQ(guard[0], 0);
    EXPECT_EQ(a->m_MarkStamp, g_ObjectGCPass);
}

}  // namespace KW_LOCAL
}  // namespace
