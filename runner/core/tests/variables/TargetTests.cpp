// Variable access through targets: all instances, an object index (with descendants and the
// instances that changed object this step) or an instance id.
#include <gtest/gtest.h>

#include "core/Variables.h"
#include "core/tests/support/TestExit.h"
#include "core/tests/testgame/TestWorld.h"

namespace {
namespace KW_LOCAL {

// The id is the base plus the slot, so with slot 0 the calls that take ID and the calls that take
// SLOT address the same field of an instance.
constexpr int32_t SLOT = 0;
constexpr int32_t ID = VARIABLE_ID_BASE + SLOT;

class TargetTest : public ::testing::Test {
protected:
    // Object 1 has object 0 as its parent, so targets of 0 must also reach instances of 1. No test
    // makes an instance of object 7, which gives them an index that exists as an object but has
    // nobody in its own list.
    TargetTest() : world(2) {
        world.AddObject(0, "obj_parent");
        world.AddObject(1, "obj_child", 0);
        world.AddObject(2, "obj_other");
        world.AddObject(7, "obj_empty");
    }
    // Read and Put go straight to the slot array, so a test can prepare and check values without
    // relying on the Target functions under test.
    static double Read(CInstance* i) { return DynValue_ToReal(&i->m_pSlots[SLOT]); }
    static void Put(CInstance* i, double d) { DynValue_SetReal(&i->m_pSlots[SLOT], d); }

    TestWorld world;
    TestExitGuard guard;
};

TEST_F(TargetTest, WritingThroughAnObjectReachesItsOwnAndItsChildrensInstances) {
    CInstance* a = world.Make(0);
    CInstance* b = world.Make(0);
    CInstance* c = world.Make(0);
    CInstance* child = world.Make(1);
    CInstance* stranger = world.Make(2);
    DynValue v = DynValue_Real(5);
    EXPECT_TRUE(Target_SetVariable(0, ID, ARRAY_INDEX_NONE, &v));
    for (CInstance* i : {a, b, c, child}) EXPECT_DOUBLE_EQ(Read(i), 5.0);
    // Object 2 does not descend from object 0, so its slot must still be unset, not merely hold
    // some other number.
    EXPECT_EQ(stranger->m_pSlots[SLOT].Kind(), VALUE_UNSET);
}

TEST_F(TargetTest, WritingWhereNoInstanceExistsIsARuntimeError) {
    DynValue v = DynValue_Real(1);
    // The missing instance is reported as a runtime error that ends in exit code 1, and the
    // message names the object index that was asked for.
    EXPECT_EQ(CatchExit([&] { Target_SetVariable(7, ID, ARRAY_INDEX_NONE, &v); }), 1);
    EXPECT_NE(guard.MainText().find("Unable to find any instance for object index '7'"), std::string::npos)
        << guard.MainText();
}

TEST_F(TargetTest, WritingSlotsWhereNoInstanceExistsDoesNothing) {
    DynValue v = DynValue_Real(1);
    // Same target as in the test above, but through the slot call: the lambda gets past the write,
    // which answers true, and no exit with code 1 takes place.
    EXPECT_EQ(CatchExit([&] { EXPECT_TRUE(Target_SetSlot(7, SLOT, ARRAY_INDEX_NONE, &v)); }), -12345);
    // A negative target is told apart from an empty object by the result: false here, true for
    // object 7. Neither leaves any text.
    EXPECT_FALSE(Target_SetSlot(-4, SLOT, ARRAY_INDEX_NONE, &v));
    EXPECT_TRUE(guard.MainText().empty());
}

TEST_F(TargetTest, OtherNegativeTargetsAreRefusedSilently) {
    DynValue v = DynValue_Real(1);
    DynValue out = DynValue_Undefined();
    // TARGET_ALL is left out because it is accepted as a target.
    for (int32_t target : {-1, -2, -4, -5, -7, -100}) {
        EXPECT_FALSE(Target_SetVariable(target, ID, ARRAY_INDEX_NONE, &v)) << target;
        EXPECT_FALSE(Target_GetVariable(target, ID, ARRAY_INDEX_NONE, &out)) << target;
        EXPECT_TRUE(g_VariableNotFound) << target;
        EXPECT_FALSE(Target_GetSlot(target, SLOT, ARRAY_INDEX_NONE, &out)) << target;
    }
    EXPECT_TRUE(guard.MainText().empty());
}

TEST_F(TargetTest, ReadsFindTheFirstLiveInstance) {
    // The deactivated instance is made first and holds 1, so a search that ignored deactivation
    // would answer 1 instead of 2 for object 0 and for TARGET_ALL.
    CInstance* dead = world.Make(0);
    CInstance* live = world.Make(0);
    CInstance* other = world.Make(2);
    Put(dead, 1);
    Put(live, 2);
    Put(other, 3);
    dead->m_Deactivated = 1;
    struct Case {
        int32_t target;
        bool found;
        double value;
    };
    const Case cases[] = {
        {TARGET_ALL, true, 2},       // first live of the active list
        {0, true, 2},                // object: skips the deactivated one
        {2, true, 3},                //
        {7, false, 0},               // object without instances
        {live->m_ID, true, 2},       // instance id
        {dead->m_ID, true, 1},       // by id only destruction counts
        {100999, false, 0},          // no such instance
    };
    for (const Case& c : cases) {
        // No instance holds -1, so a found case cannot pass on the value that out started with.
        DynValue out = DynValue_Real(-1);
        EXPECT_EQ(Target_GetVariable(c.target, ID, ARRAY_INDEX_NONE, &out), c.found) << c.target;
        EXPECT_EQ(g_VariableNotFound, !c.found) << c.target;
        if (c.found) {
            EXPECT_DOUBLE_EQ(out.real, c.value) << c.target;
        }
        DynValue slot = DynValue_Real(-1);
        EXPECT_EQ(Target_GetSlot(c.target, SLOT, ARRAY_INDEX_NONE, &slot), c.found) << c.target;
        if (c.found) {
            EXPECT_DOUBLE_EQ(slot.real, c.value) << c.target;
        }
    }
    // The same id was still readable while the instance was only deactivated; marking it destroyed
    // is what ends access by id.
    dead->m_MarkedDestroyed = 1;
    DynValue out = DynValue_Undefined();
    EXPECT_FALSE(Target_GetVariable(dead->m_ID, ID, ARRAY_INDEX_NONE, &out));
}

TEST_F(TargetTest, AnObjectWhoseOnlyInstanceIsDeactivatedReadsNothing) {
    CInstance* i = world.Make(2);
    i->m_Deactivated = 1;
    DynValue out = DynValue_Undefined();
    EXPECT_FALSE(Target_GetVariable(2, ID, ARRAY_INDEX_NONE, &out));
    EXPECT_TRUE(g_VariableNotFound);
    // Writing through the object finds nobody either.
    DynValue v = DynValue_Real(1);
    // The deactivated instance does not count for writing, so the object is treated like one
    // without instances and the error exit follows.
    EXPECT_EQ(CatchExit([&] { Target_SetVariable(2, ID, ARRAY_INDEX_NONE, &v); }), 1);
}

TEST_F(TargetTest, AnInstanceThatChangedObjectThisStepIsFoundByItsNewIndex) {
    CInstance* i = world.Make(2);
    Put(i, 4);
    // Changed its object index this step; its object lists are relinked only later.
    i->m_ObjectIndex = 7;
    // Object 7's own list does not hold the instance, so both the read and the write below can
    // reach it only through the changed list.
    g_ChangedObjectList.AddUnique(i);
    DynValue out = DynValue_Undefined();
    EXPECT_TRUE(Target_GetVariable(7, ID, ARRAY_INDEX_NONE, &out));
    EXPECT_DOUBLE_EQ(out.real, 4.0);
    DynValue v = DynValue_Real(8);
    EXPECT_TRUE(Target_SetVariable(7, ID, ARRAY_INDEX_NONE, &v));
    EXPECT_DOUBLE_EQ(Read(i), 8.0);
}

TEST_F(TargetTest, ReactivatedInstancesAreReadButNotWrittenThroughTheirObject) {
    CInstance* i = world.Make(2);
    Put(i, 4);
    i->m_ObjectIndex = 7;  // stands only in the reactivated list under index 7
    g_ReactivatedList.AddUnique(i);
    DynValue out = DynValue_Undefined();
    EXPECT_TRUE(Target_GetVariable(7, ID, ARRAY_INDEX_NONE, &out));
    DynValue v = DynValue_Real(8);
    // The write does not search the reactivated list, so it finds nobody under index 7 and raises
    // the runtime error. The slot keeps the 4 that the read has just found.
    EXPECT_EQ(CatchExit([&] { Target_SetVariable(7, ID, ARRAY_INDEX_NONE, &v); }), 1);
    EXPECT_DOUBLE_EQ(Read(i), 4.0);
}

TEST_F(TargetTest, WritingToAllSetsEveryLiveInstance) {
    CInstance* a = world.Make(0);
    CInstance* b = world.Make(2);
    CInstance* off = world.Make(2);
    off->m_Deactivated = 1;
    DynValue v = DynValue_Real(6);
    EXPECT_TRUE(Target_SetVariable(TARGET_ALL, ID, ARRAY_INDEX_NONE, &v));
    // Uses slot 1 so that the plain values in slot 0 stay comparable. An indexed write to an unset
    // slot turns that slot into an array, which the last check confirms.
    EXPECT_TRUE(Target_SetSlot(TARGET_ALL, 1, ArrayIndex(0, 1), &v));
    EXPECT_DOUBLE_EQ(Read(a), 6.0);
    EXPECT_DOUBLE_EQ(Read(b), 6.0);
    EXPECT_EQ(off->m_pSlots[SLOT].Kind(), VALUE_UNSET);
    EXPECT_EQ(a->m_pSlots[1].Kind(), VALUE_ARRAY);
}

TEST_F(TargetTest, ObjectNames) {
    CInstance* i = world.Make(1);
    // For TARGET_ALL the name is that of the active instance's object; i is the only instance, so
    // it decides the answer.
    EXPECT_STREQ(Target_GetObjectName(TARGET_ALL), "obj_child");
    // No instance of object 2 exists, so the name comes from the object itself.
    EXPECT_STREQ(Target_GetObjectName(2), "obj_other");
    EXPECT_STREQ(Target_GetObjectName(i->m_ID), "obj_child");
    EXPECT_STREQ(Target_GetObjectName(55), "<unknown_object>");
    EXPECT_STREQ(Target_GetObjectName(-4), "<unknown_object>");
    world.Destroy(i);
    // Cleared first, so that a true flag afterwards can only come from the failed lookup on the
    // next line.
    g_VariableNotFound = false;
    EXPECT_STREQ(Target_GetObjectName(TARGET_ALL), "<unknown_object>");
    EXPECT_TRUE(g_VariableNotFound);
}

}  // namespace KW_LOCAL
}  // namespace
