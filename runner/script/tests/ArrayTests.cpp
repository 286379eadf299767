/*
 * Checks arrays at the level of the runtime's own routines: building them, reading and writing
 * elements by name or by number, changing the length, and refusing oversized requests. Tests
 * compare the whole store as texts through Elements, where a slot that was never set shows as
 * <hole> and one filled in by growth shows as undefined. Slot flags matter as much as values:
 * literal elements carry 7, those made by the constructor or by assignment carry 6, and for-in
 * listing follows that difference. The last test turns to arguments objects, which have an element
 * store but do not count as arrays.
 */
#include <string>
#include <vector>

#include "core/ObjectBase.h"
#include "script/ArrayConstructor.h"
#include "script/ArrayObjects.h"
#include "script/ElementStore.h"
#include "script/FunctionCalls.h"
#include "script/ObjectPrototypeRoutines.h"
#include "script/PropertyAccess.h"
#include "script/PutValue.h"
#include "script/WellKnownObjects.h"
#include "script/tests/ModelFixture.h"

namespace {
namespace KW_LOCAL {

using ArrayTest = ModelTest;
using Texts = std::vector<std::string>;

// The values go to the constructor as they are and are not released here, so a caller that passes
// texts must free its own copies afterwards.
DynValue Construct(std::vector<DynValue> args) {
    DynValue result = DynValue_Undefined();
    JS_ConstructArray(&result, g_JSArrayConstructor, nullptr, static_cast<int32_t>(args.size()),
                      args.empty() ? nullptr : args.data());
    return result;
}

// The key is a text even for an index, so "5" and "length" both enter through JS_PutValue, and it
// is the array code that must tell them apart.
void Put(ZUObjectBase* array, const char* name, double value) {
    const DynValue v = DynValue_Real(value);
    JS_PutValue(array, &v, name, false);
}

TEST_F(ArrayTest, ConstructionAndLiterals) {
    struct Case {
        const char* what;
        std::vector<DynValue> args;
        Texts elements;
        // Expected flags of slot 0; 0 skips the check, which the case without elements needs
        // because it has no slot 0 to read.
        uint32_t attributes;
    } cases[] = {
        {"a length", {DynValue_Real(3)}, {"<hole>", "<hole>", "<hole>"}, 0},
        {"a length as text", {String("3")}, {"<hole>", "<hole>", "<hole>"}, 0},
        {"no argument", {}, {}, 0},
        {"two values", {DynValue_Real(1), String("b")}, {"1", "\"b\""}, 6},
    };
    // A single number, or a text that reads as one, is a length and leaves that many holes: both 3
    // and "3" give three. Two values become the elements themselves.
    for (Case& c : cases) {
        DynValue made = Construct(c.args);
        ZUObjectBase* a = JS_ObjectOf(&made);
        ASSERT_NE(a, nullptr) << c.what;
        EXPECT_EQ(Elements(a), c.elements) << c.what;
        DynValue length = Get(a, "length");
        EXPECT_EQ(length.real, static_cast<double>(c.elements.size())) << c.what;
        if (c.attributes) {
            EXPECT_EQ(JS_ArrayStore(a)->m_pSlots[0].flags, c.attributes) << c.what;
        }
        for (DynValue& v : c.args) DynValue_Free(&v);
    }
    ZUObjectBase* literal = Array({DynValue_Real(1), DynValue_Real(2), DynValue_Real(3)});
    EXPECT_EQ(Elements(literal), (Texts{"1", "2", "3"}));
    // 7 is the constructor's 6 with the lowest bit added.
    EXPECT_EQ(JS_ArrayStore(literal)->m_pSlots[2].flags, 7u);
    EXPECT_EQ(JS_PrototypeOf(literal), g_JSArrayPrototype);
    EXPECT_STREQ(JS_ClassOf(literal), "Array");
    // Like constructed elements, length lacks the lowest flag bit; for-in over a literal
    // accordingly lists its indexes but not "length".
    DynValue slot0 = Stored(literal, "length");
    EXPECT_EQ(slot0.flags, 6u);
    // The object in slot 0 points back at the array through its "constructor" entry, so the two
    // refer to each other.
    EXPECT_EQ(JS_ObjectOf(JS_OwnEntry(JS_ObjectOf(&literal->m_pSlots[0]), "constructor")), literal);

    DynValue isArray = Invoke(g_JSArrayConstructor, "isArray", {JS_ObjectValue(literal)});
    EXPECT_EQ(Describe(isArray), "true");
    // The array prototype is not itself an array. Its class text below is [[Array]], while the
    // literal's class is plain Array.
    isArray = Invoke(g_JSArrayConstructor, "isArray", {JS_ObjectValue(g_JSArrayPrototype)});
    EXPECT_EQ(Describe(isArray), "false");
    DynValue text = DynValue_Undefined();
    JS_ObjectToString(&text, g_JSArrayPrototype, nullptr, 0, nullptr);
    EXPECT_EQ(Text(text), "[object [[Array]]]");
    DynValue_Free(&text);
}

TEST_F(ArrayTest, ReadingElements) {
    // The unset value in the middle makes a real hole at index 1, which must stay distinct from
    // the undefined read at index 10.
    ZUObjectBase* a = Array({DynValue_Real(1), JS_Unset(), DynValue_Real(3)});
    struct Case {
        const char* name;
        std::string value;
    } cases[] = {
        {"0", "1"}, {"1", "<hole>"}, {"2", "3"}, {"10", "undefined"}, {"", "1"},
        {"99999999999999999999999", "undefined"}, {"length", "3"},
    };
    // The empty name reads element 0. The long row of nines does not fit in 64 bits and must
    // answer undefined, not wrap round to some element.
    for (const Case& c : cases) {
        // Starts unset for each name, so an answer left over from the previous one cannot pass the
        // check.
        DynValue own = JS_Unset();
        JS_GetOwnProperty(a, &own, c.name);
        EXPECT_EQ(Describe(own), c.value) << "'" << c.name << "'";
        DynValue_Free(&own);
    }
    // Keys of the interpreter's element access: every number kind indexes, a text is a name.
    DynValue i32 = JS_Unset();
    // The kind decides which field holds the number, so the kind and its matching field are set
    // together.
    i32.kind = VALUE_INT32;
    i32.i32 = 2;
    DynValue i64 = JS_Unset();
    i64.kind = VALUE_INT64;
    i64.i64 = 0;
    DynValue length = String("length");
    DynValue half = DynValue_Real(0.5);
    struct KeyCase {
        const char* what;
        const DynValue* key;
        std::string value;
    } keys[] = {{"int32", &i32, "3"}, {"int64", &i64, "1"}, {"text", &length, "3"}, {"fraction", &half, "undefined"}};
    // The key 0.5 must not be cut down to 0, which would answer "1"; it finds nothing and gives
    // undefined.
    for (const KeyCase& k : keys) {
        DynValue out = JS_Unset();
        EXPECT_TRUE(JS_ArrayGetElement(a, k.key, &out)) << k.what;
        EXPECT_EQ(Describe(out), k.value) << k.what;
    }
    // int32 and int64 keys write elements too.
    const DynValue nine = DynValue_Real(9);
    // Key 2 replaces the 3 with 9, while the hole at index 1 stays a hole.
    EXPECT_TRUE(JS_ArrayDefineElement(a, &i32, &nine));
    EXPECT_EQ(Elements(a), (Texts{"1", "<hole>", "9"}));
    DynValue_Free(&length);
}

TEST_F(ArrayTest, WritingPastTheEndAndTheLength) {
    ZUObjectBase* a = Array({});
    // Writing index 5 of an empty array makes six elements. The five skipped ones become
    // undefined, unlike the holes that a constructor length leaves.
    Put(a, "5", 8);
    EXPECT_EQ(Elements(a), (Texts{"undefined", "undefined", "undefined", "undefined", "undefined", "8"}));
    EXPECT_EQ(JS_ArrayStore(a)->m_pSlots[5].flags, 6u);

    ZUObjectBase* five = Array({DynValue_Real(0), DynValue_Real(1), DynValue_Real(2), DynValue_Real(3), DynValue_Real(4)});
    Put(five, "length", 2);
    EXPECT_EQ(Elements(five), (Texts{"0", "1"}));
    // Growing back to 4 must not bring back the 2 and 3 cut off by length 2: the new places read
    // undefined.
    Put(five, "length", 4);
    EXPECT_EQ(Elements(five), (Texts{"0", "1", "undefined", "undefined"}));

    // Appending one at a time grows the capacity by half each time.
    ZUObjectBase_FreePool();
    ZUObjectBase* grown = Array({});
    ZUObjectBase* store = JS_ArrayStore(grown);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 7; ++i) {
        // Taken before each push. Without a slot block the capacity counts as 0, whatever the
        // field says.
        capacities.push_back(store->m_pSlots ? store->m_SlotCapacity : 0);
        DynValue r = Invoke(grown, "push", {DynValue_Real(i)});
        EXPECT_EQ(r.real, i + 1);
    }
    // Half is rounded down, but the new element must always fit: 1 grows to 2, 2 to 3, 3 to 4, 4
    // to 6. The sixth push still fits in 6, and the seventh grows it to 9, read after the loop.
    EXPECT_EQ(capacities, (std::vector<int32_t>{0, 1, 2, 3, 4, 6, 6}));
    capacities.push_back(store->m_SlotCapacity);
    EXPECT_EQ(capacities.back(), 9);

    // for-in lists the enumerable elements of literals, not those written by the methods.
    EXPECT_EQ(ForInNames(Array({DynValue_Real(1), DynValue_Real(2)})), (Texts{"0", "1"}));
    DynValue built = Construct({DynValue_Real(1), DynValue_Real(2)});
    EXPECT_EQ(ForInNames(built.obj), Texts{});
    EXPECT_EQ(ForInNames(grown), Texts{});
}

TEST_F(ArrayTest, HugeLengthsAndIndexesThrowAndChangeNothing) {
    ZUObjectBase* a = Array({DynValue_Real(1)});
    struct Case {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, so the array comes in as a
        // parameter; the two constructor cases ignore it.
        void (*action)(ZUObjectBase* a);
    } cases[] = {
        {"new Array(4294967295)", [](ZUObjectBase*) { Construct({DynValue_Real(4294967295.0)}); }},
        {"new Array(2^26 + 1)", [](ZUObjectBase*) { Construct({DynValue_Real(67108865.0)}); }},
        {"length 1e9", [](ZUObjectBase* a) { Put(a, "length", 1e9); }},
        {"length 2^31", [](ZUObjectBase* a) { Put(a, "length", 2147483648.0); }},
        {"index 2^26", [](ZUObjectBase* a) { Put(a, "67108864", 1); }},
        {"index 2^32 + 1", [](ZUObjectBase* a) { Put(a, "4294967297", 1); }},
        {"an index past any integer", [](ZUObjectBase* a) { Put(a, "123456789012345678901234567890", 1); }},
    };
    // Index 2^26 would need length 2^26 + 1, the size the constructor also refuses. Index 2^32 + 1
    // would turn into 1 if it were cut to 32 bits. One array serves all cases, so damage done by
    // any of them shows in the check right after it.
    for (const Case& c : cases) {
        EXPECT_EQ(Thrown([&] { c.action(a); }), "RangeError: NoMessage") << c.what;
        EXPECT_EQ(Elements(a), (Texts{"1"})) << c.what;
    }
}

TEST_F(ArrayTest, ArgumentsObjectsAssignment) {
    DynValue values[] = {DynValue_Real(1), DynValue_Real(2)};
    DynValue arguments = JS_Unset();
    JS_MakeArgumentsObject(&arguments, nullptr, 2, values, true);
    ZUObjectBase* o = JS_ObjectOf(&arguments);
    Put(o, "1", 7);
    // An arguments object has no array store, so its elements have to be reached through
    // ElementStore_Of.
    EXPECT_EQ(JS_ArrayStore(o), nullptr);
    EXPECT_EQ(ElementStore_Of(o)->m_pSlots[1].real, 7);
    // Past the store an index is an ordinary property.
    Put(o, "5", 9);
    // On an array the same write would grow the store to six elements; here it stays at the two
    // arguments of the call.
    EXPECT_EQ(ElementStore_Of(o)->m_SlotCount, 2);
    EXPECT_EQ(Stored(o, "5").real, 9);
}

}  // namespace KW_LOCAL
}  // namespace
