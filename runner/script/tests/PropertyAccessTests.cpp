/*
 * Checks how script objects look up, read, compare and delete properties and decide whether a
 * write is allowed. A value can sit in an object's property list or in a numbered slot, so the
 * tests that use slots first register names in the variable table with Code_Variable_Init and
 * Code_Variable_Add. Lookups write to an output value, where VALUE_UNSET means not found and
 * VALUE_UNDEFINED is a real answer. Two recording routines note the object they ran for in shared
 * pointers, which a test clears before its first call and examines afterwards.
 */
#include <cmath>
#include <cstring>

#include "core/Variables.h"
#include "core/tests/support/TestExit.h"
#include "script/ElementStore.h"
#include "script/PropertyAccess.h"
#include "script/tests/ScriptObjectFixture.h"

namespace {
namespace KW_LOCAL {

ZUObjectBase* g_GetterSelf = nullptr;
ZUObjectBase* g_LookupSelf = nullptr;

// Returns a fixed 42, so a read that yields 42 must have run the getter. It also checks that self
// and other are the same object.
void RecordingGetter(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t, DynValue*) {
    g_GetterSelf = self;
    EXPECT_EQ(other, self);
    DynValue_SetReal(result, 42);
}

// Records the object and then hands over to the ordinary lookup, so the property is still found
// and the test can check both the receiver and the value.
void RecordingLookup(ZUObjectBase* object, DynValue* out, const char* name) {
    g_LookupSelf = object;
    JS_GetOwnPropertyOrdinary(object, out, name);
}

using PropertyAccessTest = ScriptObjectTest;

// The second argument of Real is the flags. Slot 1 holds 5 with flags 7 and the list entry holds 7
// with flags 1, so checking both fields shows that value and flags come from the same place.
TEST_F(PropertyAccessTest, AListEntryWinsOverTheSlotOfTheSameName) {
    Code_Variable_Init(0, 8);
    Code_Variable_Add("x", VARIABLE_SCOPE_INSTANCE, 1);
    Code_Variable_Add("far", VARIABLE_SCOPE_INSTANCE, 5);
    ZUObjectBase* o = Ordinary();
    o->m_pSlots[1] = Real(5, 7);

    DynValue out = JS_Unset();
    JS_GetOwnProperty(o, &out, "x");
    EXPECT_EQ(out.real, 5);
    EXPECT_EQ(out.flags, 7u);

    // The entry is put straight into the list and the slot stays filled, so both exist when the
    // name is looked up again.
    o->m_pProperties->Insert(VariableListEntry_NewNamed(&g_VariableEntryPool, "x"));
    *JS_OwnEntry(o, "x") = Real(7, 1);
    JS_GetOwnProperty(o, &out, "x");
    EXPECT_EQ(out.real, 7);
    EXPECT_EQ(out.flags, 1u);

    // A slot index at or beyond the object's slot count is no slot.
    JS_GetOwnProperty(o, &out, "far");
    EXPECT_EQ(out.Kind(), VALUE_UNSET);
}

TEST_F(PropertyAccessTest, GetWalksThePrototypeChainAndAnOwnUndefinedStopsIt) {
    ZUObjectBase* grand = Ordinary();
    ZUObjectBase* parent = Ordinary(grand);
    ZUObjectBase* child = Ordinary(parent);
    DynValue v = Real(3, 7);
    grand->SetValueProperty("p", &v, 7);

    DynValue out = JS_Unset();
    JS_GetProperty(child, &out, "p");
    EXPECT_EQ(out.Kind(), VALUE_REAL);
    EXPECT_EQ(out.real, 3);

    // Undefined is a stored value and not an absence. It must end the walk at the parent, or the
    // read would go on to the 3 held by the grandparent.
    DynValue undefined = DynValue_Undefined();
    parent->SetValueProperty("p", &undefined, 7);
    JS_GetProperty(child, &out, "p");
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);

    JS_GetProperty(child, &out, "absent");
    EXPECT_EQ(out.Kind(), VALUE_UNSET);
}

TEST_F(PropertyAccessTest, AnInheritedLookupRoutineRunsWithTheInheritingObject) {
    ZUObjectBase* proto = Ordinary();
    proto->AddInternalMethod("[[GetOwnProperty]]", reinterpret_cast<void*>(&RecordingLookup), 0);
    // Made bare, with nothing but a prototype link and one property, so that the lookup routine
    // has to be found through the prototype.
    ZUObjectBase* child = ZUObjectBase_NewEmpty(2);
    child->SetObjectProperty("[[Prototype]]", proto, 0);
    child->SetRealProperty("q", 9, 7);

    DynValue out = JS_Unset();
    g_LookupSelf = nullptr;
    JS_GetOwnProperty(child, &out, "q");
    EXPECT_EQ(g_LookupSelf, child);
    EXPECT_EQ(out.real, 9);
}

TEST_F(PropertyAccessTest, AccessorsReadThroughTheirGetter) {
    ZUObjectBase* getter = NativeFunction(RecordingGetter);
    ZUObjectBase* proto = Ordinary();
    ZUObjectBase* child = Ordinary(proto);
    DynValue withGetter = Accessor(getter, nullptr, 3);
    // An accessor with neither function reads as undefined, not unset, because the property does
    // exist.
    DynValue withoutGetter = Accessor(nullptr, nullptr, 3);
    proto->SetValueProperty("inherited", &withGetter, 3);
    child->SetValueProperty("own", &withGetter, 3);
    child->SetValueProperty("unset", &withoutGetter, 3);

    DynValue out = JS_Unset();
    g_GetterSelf = nullptr;
    JS_GetProperty(child, &out, "own");
    EXPECT_EQ(g_GetterSelf, child);
    EXPECT_EQ(out.real, 42);

    // An inherited getter of an ordinary object sees the prototype that holds it.
    JS_GetProperty(child, &out, "inherited");
    EXPECT_EQ(g_GetterSelf, proto);
    EXPECT_EQ(out.real, 42);

    JS_GetProperty(child, &out, "unset");
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    JS_GetValue(child, &out, "unset");
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
}

// An own property decides alone: by its writable flag for data, by having a setter for an
// accessor. An inherited data property decides by its flag too, even when the object is not
// extensible. An inherited accessor, here one with only a getter, leaves the answer to
// "[[Extensible]]", as does a name found nowhere.
TEST_F(PropertyAccessTest, CanPutDecidesByOwnThenInheritedPropertiesThenExtensibility) {
    ZUObjectBase* setter = NativeFunction(RecordingGetter);
    ZUObjectBase* getter = NativeFunction(RecordingGetter);
    ZUObjectBase* proto = Ordinary();
    ZUObjectBase* child = Ordinary(proto);
    // Flags 7 and 3 differ only in the bit worth 4, which is what separates writable from
    // read-only data in this table.
    const DynValue writable = Real(1, 7), readOnly = Real(1, 3);
    const DynValue withSetter = Accessor(nullptr, setter, 3), getterOnly = Accessor(getter, nullptr, 3);
    child->SetValueProperty("ownWritable", &writable, 7);
    child->SetValueProperty("ownReadOnly", &readOnly, 3);
    child->SetValueProperty("ownSetter", &withSetter, 3);
    child->SetValueProperty("ownGetterOnly", &getterOnly, 3);
    proto->SetValueProperty("inheritedWritable", &writable, 7);
    proto->SetValueProperty("inheritedReadOnly", &readOnly, 3);
    proto->SetValueProperty("inheritedAccessor", &getterOnly, 3);

    struct Case {
        const char* name;
        bool extensible;
        bool expected;
    } cases[] = {
        {"ownWritable", false, true},        {"ownReadOnly", true, false},
        {"ownSetter", true, true},           {"ownGetterOnly", true, false},
        {"inheritedWritable", false, true},  {"inheritedReadOnly", true, false},
        {"inheritedAccessor", true, true},   {"inheritedAccessor", false, false},
        {"absent", true, true},              {"absent", false, false},
    };
    // The extensible entry is rewritten for every case, so no row depends on the one before it.
    for (const Case& c : cases) {
        *JS_OwnEntry(child, "[[Extensible]]") = DynValue_Real(c.extensible ? 1 : 0);
        g_GetterSelf = nullptr;
        EXPECT_EQ(JS_CanPut(child, c.name), c.expected) << c.name << " extensible " << c.extensible;
        EXPECT_EQ(g_GetterSelf, nullptr) << "no getter runs to decide " << c.name;
    }
}

// Reals compare as numbers, so NaN differs from itself and 0 equals -0. Strings compare by text
// and objects by identity. Two nulls are the same, but two unset values are not.
TEST_F(PropertyAccessTest, SameValueComparesByKind) {
    DynValue a = DynValue_Undefined(), b = DynValue_Undefined();
    DynValue_InitString(&a, "text");
    DynValue_InitString(&b, "text");
    DynValue other = DynValue_Undefined();
    DynValue_InitString(&other, "texts");
    ZUObjectBase* o = Ordinary();
    DynValue int64a, int64b, int32a;
    // All bits of -1 are set, a pattern that is a NaN when read as a double. The pair is therefore
    // the same only if the integers themselves are compared.
    int64a.i64 = -1, int64a.flags = 0, int64a.kind = VALUE_INT64;
    int64b = int64a;
    int32a.bits = 0, int32a.i32 = 4, int32a.flags = 0, int32a.kind = VALUE_INT32;
    DynValue null;
    null.bits = 0, null.flags = 0, null.kind = VALUE_NULL;
    struct Case {
        DynValue x, y;
        bool same;
    } cases[] = {
        {DynValue_Real(NAN), DynValue_Real(NAN), false},
        {DynValue_Real(0.0), DynValue_Real(-0.0), true},
        {DynValue_Real(1.5), DynValue_Real(1.5), true},
        {DynValue_Real(1), int32a, false},
        {int64a, int64b, true},
        {a, b, true},
        {a, other, false},
        {DynValue_Undefined(), DynValue_Undefined(), true},
        {null, null, true},
        {null, DynValue_Undefined(), false},
        {JS_ObjectValue(o), JS_ObjectValue(o), true},
        {JS_ObjectValue(o), JS_ObjectValue(Ordinary()), false},
        {JS_BoolValue(true), JS_BoolValue(true), true},
        {JS_Unset(), JS_Unset(), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(JS_SameValue(&cases[i].x, &cases[i].y), cases[i].same) << i;
    // The table holds copies of these string values; only the three named ones are freed, once
    // each.
    DynValue_Free(&a);
    DynValue_Free(&b);
    DynValue_Free(&other);
}

// JS_Delete answers with a bool in out, 1 for success. Elements 10, 11 and 12 sit in a separate
// store object. Index 5 and a number too large for an integer are refused with 0. Deleting index 1
// makes it undefined and keeps the count at 3, so its neighbours keep their indexes.
TEST_F(PropertyAccessTest, DeleteOfArrayElementsAndProperties) {
    Code_Variable_Init(0, 2);
    Code_Variable_Add("slotted", VARIABLE_SCOPE_INSTANCE, 0);
    ZUObjectBase* array = Ordinary(nullptr, "Array");
    ZUObjectBase* store = ZUObjectBase_NewEmpty(3);
    for (int i = 0; i < 3; ++i) store->m_pSlots[i] = DynValue_Real(i + 10);
    array->m_pSlots[ELEMENT_STORE_SLOT] = JS_ObjectValue(store);

    DynValue out = JS_Unset();
    JS_Delete(array, &out, "5", false);
    EXPECT_EQ(out.Kind(), VALUE_BOOL);
    EXPECT_EQ(out.real, 0);
    JS_Delete(array, &out, "99999999999999999999", false);
    EXPECT_EQ(out.real, 0);
    JS_Delete(array, &out, "1", false);
    EXPECT_EQ(out.real, 1);
    EXPECT_EQ(store->m_pSlots[1].Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(store->m_SlotCount, 3);

    // A configurable list entry is removed, whereas a slot can only be set back to unset. Deleting
    // an absent name succeeds even in the strict form, and a non-configurable property stays and
    // gives 0 in the non-strict one.
    ZUObjectBase* o = Ordinary();
    o->SetRealProperty("gone", 1, PROP_CONFIGURABLE);
    o->m_pSlots[0] = Real(2, PROP_CONFIGURABLE);
    o->SetRealProperty("kept", 3, PROP_WRITABLE);
    JS_Delete(o, &out, "gone", true);
    EXPECT_EQ(out.real, 1);
    EXPECT_EQ(JS_OwnEntry(o, "gone"), nullptr);
    JS_Delete(o, &out, "slotted", true);
    EXPECT_EQ(out.real, 1);
    EXPECT_EQ(o->m_pSlots[0].Kind(), VALUE_UNSET);
    JS_Delete(o, &out, "absent", true);
    EXPECT_EQ(out.real, 1);
    JS_Delete(o, &out, "kept", false);
    EXPECT_EQ(out.real, 0);
    EXPECT_NE(JS_OwnEntry(o, "kept"), nullptr);

    // The strict form throws a TypeError; outside the interpreter no handler takes it.
    TestExitGuard guard;
    EXPECT_EQ(CatchExit([&] { JS_Delete(o, &out, "kept", true); }), 1);
    EXPECT_NE(guard.MainText().find("TypeError: Trying to delete a non-configurable variable in a strict mode script."),
              std::string::npos);
}

}  // namespace KW_LOCAL
}  // namespace
