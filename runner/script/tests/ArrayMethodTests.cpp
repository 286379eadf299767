/*
 * Tests the Array.prototype methods by calling them as a script would and comparing text. Most
 * tests are tables: a row gives a method, its arguments, the expected answer and often the
 * elements left in the array. Describe and Elements turn values into text, with strings in quotes
 * and a missing element as "<hole>", so that a hole, undefined and null stay distinct. Native
 * routines stand as callbacks and comparators; they record their calls or change the array during
 * a sort, and they share static or global state that a test must set before the call.
 */
#include <string>
#include <vector>

#include "script/ArrayMethods.h"
#include "script/ArrayObjects.h"
#include "script/ElementStore.h"
#include "script/FunctionCalls.h"
#include "script/WellKnownObjects.h"
#include "script/tests/ModelFixture.h"

namespace {
namespace KW_LOCAL {

using ArrayMethodTest = ModelTest;
using Texts = std::vector<std::string>;

DynValue R(double d) { return DynValue_Real(d); }
// An unset value in an array slot is what the tests call a hole; it differs from a stored
// undefined.
DynValue Hole() { return JS_Unset(); }
DynValue Null() {
    DynValue v = JS_Unset();
    v.kind = VALUE_NULL;
    return v;
}

TEST_F(ArrayMethodTest, MethodsOnArrays) {
    // The rows pin down edge cases. Without a comparator, sort compares numbers as text, so 10, 9,
    // 1 becomes 1, 10, 9, and undefined goes last. Reversing 1, hole, 3, 4 leaves undefined where
    // the hole lands. The second argument of indexOf is the start: searching 1, 2, 1 for 1 from
    // index 1 answers 2. For lastIndexOf a start of 10 lies past the end and the search begins at
    // the last element.
    struct Case {
        std::vector<DynValue> array;
        const char* method;
        std::vector<DynValue> args;
        std::string result;  // "array" when the method answers the array itself
        Texts after;
    } cases[] = {
        {{R(1), Hole(), R(3)}, "join", {String("-")}, "\"1-3\"", {"1", "<hole>", "3"}},
        {{Null(), DynValue_Undefined(), R(1)}, "join", {}, "\",,1\"", {"null", "undefined", "1"}},
        {{R(1), R(2)}, "join", {DynValue_Undefined()}, "\"1undefined2\"", {"1", "2"}},
        {{R(1), R(2)}, "toString", {}, "\"1,2\"", {"1", "2"}},
        {{R(1), R(2), R(3)}, "pop", {}, "3", {"1", "2"}},
        {{}, "pop", {}, "undefined", {}},
        // a hole taken off answers undefined, not the unset value of a lookup that found nothing
        {{R(1), Hole()}, "pop", {}, "undefined", {"1"}},
        {{Hole(), R(2)}, "shift", {}, "undefined", {"2"}},
        {{R(1)}, "push", {R(2), R(3)}, "3", {"1", "2", "3"}},
        {{R(1), R(2), R(3)}, "shift", {}, "1", {"2", "3"}},
        {{}, "shift", {}, "undefined", {}},
        {{R(1), R(2), R(3)}, "reverse", {}, "array", {"3", "2", "1"}},
        {{R(1), Hole(), R(3), R(4)}, "reverse", {}, "array", {"4", "3", "undefined", "1"}},
        {{R(0), R(1), R(2)}, "unshift", {String("a"), String("b")}, "5", {"\"a\"", "\"b\"", "0", "1", "2"}},
        {{R(3), R(1), R(2)}, "sort", {}, "array", {"1", "2", "3"}},
        {{R(10), R(9), R(1)}, "sort", {}, "array", {"1", "10", "9"}},
        {{DynValue_Undefined(), R(2), R(1)}, "sort", {}, "array", {"1", "2", "undefined"}},
        {{R(1), R(2), R(1)}, "indexOf", {R(1), R(1)}, "2", {"1", "2", "1"}},
        {{R(1), R(2)}, "indexOf", {R(1), R(-1)}, "-1", {"1", "2"}},
        {{R(1), R(2), R(1)}, "lastIndexOf", {R(1)}, "2", {"1", "2", "1"}},
        {{R(1), R(2), R(1)}, "lastIndexOf", {R(1), R(10)}, "2", {"1", "2", "1"}},
        {{R(1), R(2), R(1)}, "lastIndexOf", {R(1), R(1)}, "0", {"1", "2", "1"}},
        {{R(1), R(2)}, "lastIndexOf", {R(1), R(-1)}, "-1", {"1", "2"}},
    };
    for (Case& c : cases) {
        ZUObjectBase* array = Array({});
        for (size_t i = 0; i < c.array.size(); ++i) ElementStore_Set(JS_ArrayStore(array), i, &c.array[i]);
        // The first pass gives the store its full length. This one then writes the unset value
        // straight into the slots, so they are holes whatever ElementStore_Set made of them.
        for (size_t i = 0; i < c.array.size(); ++i)
            if (c.array[i].Kind() == VALUE_UNSET) JS_ArrayStore(array)->m_pSlots[i] = JS_Unset();
        std::vector<DynValue> args = c.args;
        DynValue r = DynValue_Undefined();
        Function(g_JSArrayPrototype, c.method);
        JS_Call(array, &r, Function(array, c.method), static_cast<int32_t>(args.size()), args.empty() ? nullptr : args.data());
        // Identity is tested first, because the description of an array is "[object Array]" for a
        // new array too and would not show that the method answered its own array.
        const std::string described = JS_ObjectOf(&r) == array ? "array" : Describe(r);
        EXPECT_EQ(described, c.result) << c.method;
        // The elements are compared for the methods that should change nothing as well, such as
        // join and indexOf.
        EXPECT_EQ(Elements(array), c.after) << c.method;
        DynValue_Free(&r);
        for (DynValue& v : c.args) DynValue_Free(&v);
    }
}

TEST_F(ArrayMethodTest, MethodsThatMakeNewArrays) {
    // The array argument is spread into the result and its hole is dropped, while the plain number
    // 2 arrives as the string "2". The result therefore has four elements: 1, "2", 3, 4.
    ZUObjectBase* inner = Array({R(3), Hole(), R(4)});
    DynValue joined = Invoke(Array({R(1)}), "concat", {R(2), JS_ObjectValue(inner)});
    EXPECT_EQ(Elements(joined.obj), (Texts{"1", "\"2\"", "3", "4"}));

    // All rows start from 0, 1, 2, 3. The end of slice is exclusive, so 1 to 3 gives 1, 2. A
    // negative start counts from the end: slice(-2) begins at 4 - 2 = 2, and splice(-1, 0, "z")
    // removes nothing and puts "z" at index 3, before the last element.
    struct Case {
        const char* method;
        std::vector<DynValue> args;
        Texts result;
        Texts after;
    } cases[] = {
        {"slice", {R(1), R(3)}, {"1", "2"}, {"0", "1", "2", "3"}},
        {"slice", {R(-2)}, {"2", "3"}, {"0", "1", "2", "3"}},
        {"splice", {R(1), R(2)}, {"1", "2"}, {"0", "3"}},
        {"splice", {R(1), R(1), String("a"), String("b")}, {"1"}, {"0", "\"a\"", "\"b\"", "2", "3"}},
        {"splice", {R(-1), R(0), String("z")}, {}, {"0", "1", "2", "\"z\"", "3"}},
    };
    for (Case& c : cases) {
        // A new array for each row, since splice changes the one it works on.
        ZUObjectBase* a = Array({R(0), R(1), R(2), R(3)});
        std::vector<DynValue> args = c.args;
        DynValue r = DynValue_Undefined();
        JS_Call(a, &r, Function(a, c.method), static_cast<int32_t>(args.size()), args.data());
        EXPECT_EQ(Elements(JS_ObjectOf(&r)), c.result) << c.method;
        EXPECT_EQ(Elements(a), c.after) << c.method;
        for (DynValue& v : c.args) DynValue_Free(&v);
    }
}

// Records each call's arguments as text and answers a number the test chooses.
struct Recorder {
    // Static, because Routine is passed as a plain function pointer and has no object to keep
    // state in.
    static inline std::vector<std::string> calls;
    static inline double answer = 0;
    static void Routine(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
        std::string line;
        // Joins the arguments with single spaces; a forEach call on the first element reads "5 0
        // [object Array]".
        for (int32_t i = 0; i < argc; ++i) line += (i ? " " : "") + ModelTest::Describe(args[i]);
        calls.push_back(line);
        DynValue_SetReal(result, answer);
    }
};

TEST_F(ArrayMethodTest, CallbacksSeeTheElementTheIndexAndTheArray) {
    ZUObjectBase* callback = JS_MakeNativeFunction(Recorder::Routine, 1, false);
    // The array is 5, hole, 6, so callbacks run for indexes 0 and 2. An answer of 0 ends every
    // after one call, and 1 ends some. Without a start value reduce takes 5 as the accumulator and
    // makes one call, "5 6 2"; with the start value 1 it makes two, and the 9 answered by the
    // first is the accumulator of the second. reduceRight begins with 6 and visits index 0.
    struct Case {
        const char* method;
        double answer;
        std::vector<DynValue> extra;
        std::string result;
        Texts calls;
    } cases[] = {
        {"forEach", 1, {}, "undefined", {"5 0 [object Array]", "6 2 [object Array]"}},
        {"every", 1, {}, "true", {"5 0 [object Array]", "6 2 [object Array]"}},
        {"every", 0, {}, "false", {"5 0 [object Array]"}},
        {"some", 1, {}, "true", {"5 0 [object Array]"}},
        {"some", 0, {}, "false", {"5 0 [object Array]", "6 2 [object Array]"}},
        {"map", 4, {}, "[object Array]", {"5 0 [object Array]", "6 2 [object Array]"}},
        {"filter", 1, {}, "[object Array]", {"5 0 [object Array]", "6 2 [object Array]"}},
        {"reduce", 9, {}, "9", {"5 6 2 [object Array]"}},
        {"reduce", 9, {R(1)}, "9", {"1 5 0 [object Array]", "9 6 2 [object Array]"}},
        {"reduceRight", 9, {}, "9", {"6 5 0 [object Array]"}},
    };
    for (Case& c : cases) {
        ZUObjectBase* a = Array({R(5), Hole(), R(6)});
        // The log is static and would still hold the calls of the row before.
        Recorder::calls.clear();
        Recorder::answer = c.answer;
        std::vector<DynValue> args = {JS_ObjectValue(callback)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        DynValue r = DynValue_Undefined();
        JS_Call(a, &r, Function(a, c.method), static_cast<int32_t>(args.size()), args.data());
        EXPECT_EQ(Describe(r), c.result) << c.method;
        EXPECT_EQ(Recorder::calls, c.calls) << c.method;
        // The description above says just that the result is an array, so its contents are checked
        // here. map keeps the hole in its place, while filter closes the gap.
        if (std::string(c.method) == "map") {
            EXPECT_EQ(Elements(r.obj), (Texts{"4", "<hole>", "4"}));
        }
        if (std::string(c.method) == "filter") {
            EXPECT_EQ(Elements(r.obj), (Texts{"5", "6"}));
        }
    }
}

TEST_F(ArrayMethodTest, SortComparators) {
    ZUObjectBase* comparator = JS_MakeNativeFunction(Recorder::Routine, 2, false);
    // A comparator's answer is truncated toward zero: 0.4 and -0.9 make a pair equal.
    for (double answer : {0.4, -0.9}) {
        // The pair starts out of order, so a comparator answer that counted as negative or
        // positive could show up as a swap; equal elements keep their order.
        ZUObjectBase* a = Array({Owned("b"), Owned("a")});
        Recorder::answer = answer;
        EXPECT_EQ(Invoke(a, "sort", {JS_ObjectValue(comparator)}).obj, a);
        EXPECT_EQ(Elements(a), (Texts{"\"b\"", "\"a\""})) << answer;
    }
    // Answering -1 for any pair is not a consistent order, so no order is expected, just that the
    // sort ends with all three elements.
    Recorder::answer = -1;
    ZUObjectBase* a = Array({R(1), R(2), R(3)});
    Invoke(a, "sort", {JS_ObjectValue(comparator)});
    EXPECT_EQ(Elements(a).size(), 3u);
    // A hole is compared as undefined, and stays a hole.
    Recorder::answer = 0;
    Recorder::calls.clear();
    ZUObjectBase* holed = Array({R(1), Hole()});
    JS_ArrayStore(holed)->m_pSlots[1] = JS_Unset();
    Invoke(holed, "sort", {JS_ObjectValue(comparator)});
    // One comparison is made for two elements, and the later one comes first in it.
    EXPECT_EQ(Recorder::calls, (Texts{"undefined 1"}));
    EXPECT_EQ(Elements(holed), (Texts{"1", "<hole>"}));
    // An undefined passed explicitly is refused as a comparator, whereas leaving the argument out,
    // as in the table of MethodsOnArrays, selects the text order.
    EXPECT_EQ(Thrown([&] { Invoke(a, "sort", {DynValue_Undefined()}); }),
              "TypeError: Could not call comparison function from Array.prototype.sort");
}

// A comparator that pushes onto the array it sorts (and so moves its elements).
ZUObjectBase* g_Sorted = nullptr;
// Each call adds four elements, so the array's storage can move while the sort is still at work.
void PushingComparator(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    DynValue text = JS_Unset();
    DynValue_InitString(&text, "pushed text");
    ModelTest::Invoke(g_Sorted, "push", {text, R(1), R(2), R(3)});
    DynValue_Free(&text);
    // Anything but two strings compares as equal, which also keeps Text from being used on the
    // numbers pushed here.
    const double d = argc >= 2 && args[0].Kind() == VALUE_STRING && args[1].Kind() == VALUE_STRING
                         ? ModelTest::Text(args[0]).compare(ModelTest::Text(args[1]))
                         : 0;
    DynValue_SetReal(result, d);
}

TEST_F(ArrayMethodTest, AComparatorThatChangesTheArraySortsClean) {
    DynValue values[] = {String("c"), String("a"), String("b")};
    g_Sorted = Array({values[0], values[1], values[2]});
    // The test gives up its own references before sorting, so the strings then depend on the array
    // alone. A sort that lost track of them while the elements moved would have nothing else
    // keeping them alive.
    for (DynValue& v : values) DynValue_Free(&v);
    ZUObjectBase* comparator = JS_MakeNativeFunction(PushingComparator, 2, false);
    DynValue r = Invoke(g_Sorted, "sort", {JS_ObjectValue(comparator)});
    EXPECT_EQ(r.obj, g_Sorted);
    const Texts after = Elements(g_Sorted);
    ASSERT_GT(after.size(), 3u);
    // The array began as "c", "a", "b". Sorted, it would start with "a"; "c" in front shows that
    // the sorted order is not written over an array that changed meanwhile.
    EXPECT_EQ(after[0], "\"c\"") << "a changed array keeps what the comparator left";
}

TEST_F(ArrayMethodTest, MisuseThrows) {
    ZUObjectBase* plain = JS_MakeNativeFunction(Recorder::Routine, 0, false);  // no element store
    ZUObjectBase* callback = JS_MakeNativeFunction(Recorder::Routine, 1, false);
    // Two refusals are told apart. NoMessage is for a self without an element store, and for
    // reduce or reduceRight on an empty array with no start value. The longer text, which names
    // the method, is for a missing or uncallable callback; those rows use a real array so that
    // self cannot be the cause.
    struct Case {
        const char* method;
        ZUObjectBase* self;
        std::vector<DynValue> args;
        std::string thrown;
    } cases[] = {
        {"sort", plain, {}, "TypeError: NoMessage"},
        {"indexOf", plain, {R(1)}, "TypeError: NoMessage"},
        {"unshift", plain, {R(1)}, "TypeError: NoMessage"},
        {"forEach", plain, {JS_ObjectValue(callback)}, "TypeError: NoMessage"},
        {"reduce", Array({}), {JS_ObjectValue(callback)}, "TypeError: NoMessage"},
        {"reduceRight", Array({}), {JS_ObjectValue(callback)}, "TypeError: NoMessage"},
        {"map", Array({}), {R(1)}, "TypeError: Could not call comparison function from Array.prototype.map"},
        {"every", Array({}), {}, "TypeError: Could not call comparison function from Array.prototype.every"},
        {"reduce", Array({}), {}, "TypeError: Could not call comparison function from Array.prototype.reduce"},
        {"reduceRight", Array({}), {}, "TypeError: Could not call comparison function from Array.prototype.reduceRight"},
    };
    for (Case& c : cases) {
        std::vector<DynValue> args = c.args;
        DynValue r = DynValue_Undefined();
        EXPECT_EQ(Thrown([&] {
                      // The method is looked up on the prototype and not on self, so that it can
                      // be run on an object that is not an array.
                      JS_Call(c.self, &r, Function(g_JSArrayPrototype, c.method), static_cast<int32_t>(args.size()),
                              args.empty() ? nullptr : args.data());
                  }),
                  c.thrown)
            << c.method;
    }
    // The generic methods work on any object through "length".
    ZUObjectBase* object = JS_MakeNativeFunction(Recorder::Routine, 0, false);
    // With "length" at 0, push stores "x" under the property "0" and answers the new length, 1.
    object->SetRealProperty("length", 0, 7);
    DynValue pushed = Call(Function(g_JSArrayPrototype, "push"), object, {Owned("x")});
    EXPECT_EQ(pushed.real, 1);
    DynValue first = Get(object, "0");
    EXPECT_EQ(Text(first), "x");
    DynValue_Free(&first);
}

}  // namespace KW_LOCAL
}  // namespace
