/*
 * Checks the object model's JavaScript conversions (to number, text, 32-bit integers, boolean,
 * primitive and object, plus the type name) by calling the conversion functions directly on
 * hand-made values. Small helpers run one conversion, check its status and hand back a plain
 * double or string. Several tables serve twice: each row is checked here, and rows that follow the
 * standard also add a line to a JavaScript program whose output must match the expected lines in
 * the same order. Objects with chosen native toString and valueOf routines show which method is
 * asked first and what happens when neither gives a primitive. Text values own storage, so the
 * tests free them after use.
 */
#include <cmath>
#include <string>
#include <vector>

#include "core/tests/support/TestExit.h"
#include "script/Conversions.h"
#include "script/tests/ScriptObjectFixture.h"

namespace {
namespace KW_LOCAL {

using ConversionTest = ScriptObjectTest;

// These routines serve as toString and valueOf. They ignore the arguments and answer through
// result, which makes the text "T" and the number 2 show which method was asked.
void ReturnsText(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) { DynValue_SetString(result, "T"); }
void ReturnsTwo(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) { DynValue_SetReal(result, 2); }
void ReturnsSelf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    // The plain assignment below would drop whatever result still holds, so that is released
    // first. Returning the object itself is the way to give a result that is not a primitive.
    DynValue_Free(result);
    *result = JS_ObjectValue(self);
}

// An object whose toString gives "T" and whose valueOf gives 2 (either may be left out).
ZUObjectBase* WithMethods(const char* cls, JSNativeRoutine toString, JSNativeRoutine valueOf) {
    ZUObjectBase* o = ScriptObjectTest::Ordinary(nullptr, cls);
    // A null routine adds no property at all, so the object then lacks the method instead of
    // having one that fails.
    if (toString) o->SetObjectProperty("toString", ScriptObjectTest::NativeFunction(toString), 6);
    if (valueOf) o->SetObjectProperty("valueOf", ScriptObjectTest::NativeFunction(valueOf), 6);
    return o;
}

double Number(const DynValue& v) {
    // Starting from an unset value lets the kind check catch a conversion that reports success but
    // writes nothing.
    DynValue out = JS_Unset();
    EXPECT_EQ(JS_ToNumber(&out, &v), JS_STATUS_DONE);
    EXPECT_EQ(out.Kind(), VALUE_REAL);
    return out.real;
}

std::string TextOf(const DynValue& v) {
    DynValue out = JS_Unset();
    EXPECT_EQ(JS_ToString(&out, &v), JS_STATUS_DONE);
    // The text is copied out before the value that owns it is freed.
    const std::string text = ScriptObjectTest::Text(out);
    DynValue_Free(&out);
    return text;
}

// The number as Node prints it (NaN, Infinity, -0 spelled out).
std::string Printed(double d) {
    // The special values are spelled here because comparing doubles with == cannot serve the
    // tests: NaN would fail against itself and -0 would pass for 0. JS_ToString gives "0" for -0,
    // so zero must be caught before TextOf is reached.
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0) return std::signbit(d) ? "-0" : "0";
    DynValue v = DynValue_Real(d);
    return TextOf(v);
}

struct TextNumberCase {
    const char* text;
    double number;
    bool standard;  // the standard's ToNumber gives the same (checked with Node when present)
};

// The whole text must be a number, so "12abc", "1e" and "0x" give NaN, while an empty or blank
// text gives 0. A sign is accepted before Infinity but not before hexadecimal. 0xFFFFFFFF is
// 4294967295, and less 2^32 that is -1. The literal "\xC2\xA0" "8" is split because a \x escape
// takes every hexadecimal digit that follows and would swallow the 8.
const TextNumberCase kTextNumbers[] = {
    {" 42 ", 42, true},        {"12abc", NAN, true},       {"", 0, true},           {"   ", 0, true},
    {"0x1A", 26, true},        {"0x", NAN, true},          {"-Infinity", -INFINITY, true},
    {"+Infinity", INFINITY, true},                          {"-0x10", NAN, true},    {"1e3", 1000, true},
    {".5", 0.5, true},         {"5.", 5, true},            {"-0", -0.0, true},      {"1e", NAN, true},
    {"\u3000 7\u2028", 7, true},                            {"\xC2\xA0" "8", 8, true},
    {"\uFEFF" "9", 9, true},   {"infinity", NAN, true},    {"1 2", NAN, true},
    // The object model's own rules: hexadecimal wraps to a signed 32-bit integer; spacing marks
    // (Mc) and private-use characters (Co) count as white space.
    {"0xFFFFFFFF", -1, false}, {"0x80000000", -2147483648.0, false},
    {"\u0903" "3", 3, false},  {"4\uE000", 4, false},
};

TEST_F(ConversionTest, ToNumberOfTexts) {
    std::string program;
    std::vector<std::string> expected;
    for (const TextNumberCase& c : kTextNumbers) {
        DynValue text = String(c.text);
        EXPECT_EQ(Printed(Number(text)), Printed(c.number)) << "'" << c.text << "'";
        DynValue_Free(&text);
        // Rows with the object model's own rules have been checked above and must not reach Node,
        // which would answer differently.
        if (!c.standard) continue;
        // The braces give each n its own scope, so the repeated const does not clash. Object.is is
        // needed because String(-0) is "0" in JavaScript.
        program += "{const n = Number(" + JsStringLiteral(c.text) + "); console.log(Object.is(n, -0) ? '-0' : String(n));}\n";
        expected.push_back(Printed(c.number));
    }
    ExpectNodeAgrees(program, expected);
}

TEST_F(ConversionTest, ToNumberOfOtherKinds) {
    DynValue i32 = JS_Unset();
    // Each kind has its own payload field, so the field written must be the one that belongs to
    // the kind set next.
    i32.i32 = -7;
    i32.kind = VALUE_INT32;
    DynValue i64 = JS_Unset();
    // 2^40 does not fit in 32 bits but is exact in a double, so a conversion that passed through
    // int32 would show.
    i64.i64 = int64_t{1} << 40;
    i64.kind = VALUE_INT64;
    EXPECT_EQ(Number(i32), -7);
    EXPECT_EQ(Number(i64), 1099511627776.0);
    EXPECT_EQ(Number(JS_BoolValue(true)), 1);
    DynValue null = JS_Unset();
    null.kind = VALUE_NULL;
    EXPECT_EQ(Number(null), 0);
    EXPECT_TRUE(std::isnan(Number(DynValue_Undefined())));

    // A kind without a number leaves out as it was.
    DynValue out = DynValue_Real(5);
    // The 5 is a marker: the status is still JS_STATUS_DONE, so only the unchanged value shows
    // that nothing was written.
    const DynValue unset = JS_Unset();
    EXPECT_EQ(JS_ToNumber(&out, &unset), JS_STATUS_DONE);
    EXPECT_EQ(out.real, 5);
}

TEST_F(ConversionTest, IntegersWrapToThirtyTwoBits) {
    // The fraction is cut first, then the value is taken modulo 2^32, and the signed result
    // subtracts 2^32 from 2^31 upwards. So -1.5 becomes -1, or 4294967295 unsigned, and 1e15 + 3
    // leaves 2764472323, which is -1530494973 signed. The standard gives 1661992960 for 1e20,
    // hence the false in its row.
    struct Case {
        double in;
        double int32;
        double uint32;
        bool standard;
    } cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0, true}, {-1.5, -1, 4294967295.0, true},
        {4294967297.0, 1, 1, true}, {NAN, 0, 0, true}, {INFINITY, 0, 0, true}, {-INFINITY, 0, 0, true},
        {-1, -1, 4294967295.0, true}, {-0.0, 0, 0, true}, {4294967295.5, -1, 4294967295.0, true},
        {-2147483649.0, 2147483647, 2147483647, true}, {1e15 + 3, -1530494973, 2764472323.0, true},
        // Magnitudes of 2^63 and more give 0.
        {1e20, 0, 0, false},
    };
    std::string program;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        const DynValue v = DynValue_Real(c.in);
        DynValue out = JS_Unset();
        ASSERT_EQ(JS_ToInt32(&out, &v), JS_STATUS_DONE);
        EXPECT_EQ(out.real, c.int32) << c.in;
        ASSERT_EQ(JS_ToUint32(&out, &v), JS_STATUS_DONE);
        EXPECT_EQ(out.real, c.uint32) << c.in;
        if (!c.standard) continue;
        // The parentheses keep a negative input and the operators together, and both results go on
        // one line to match the single expected entry.
        program += "console.log((" + Printed(c.in) + " | 0) + ' ' + (" + Printed(c.in) + " >>> 0));\n";
        expected.push_back(Printed(c.int32) + " " + Printed(c.uint32));
    }
    ExpectNodeAgrees(program, expected);
}

TEST_F(ConversionTest, ToStringOfPrimitives) {
    DynValue null = JS_Unset();
    null.kind = VALUE_NULL;
    DynValue i32 = JS_Unset();
    i32.i32 = -12;
    i32.kind = VALUE_INT32;
    // The text and the JavaScript source differ where printing changes the form: -0 prints as "0",
    // and 1e21 gains a plus sign, being the first power of ten written with an exponent.
    struct Case {
        DynValue value;
        const char* text;
        const char* js;  // the same value in JavaScript, for Node
    } cases[] = {
        {DynValue_Real(-0.0), "0", "-0"},           {DynValue_Real(1e21), "1e+21", "1e21"},
        {DynValue_Real(0.1), "0.1", "0.1"},         {DynValue_Real(123456789012), "123456789012", "123456789012"},
        {DynValue_Real(1e-7), "1e-7", "1e-7"},      {DynValue_Real(NAN), "NaN", "NaN"},
        {DynValue_Real(-INFINITY), "-Infinity", "-Infinity"},                    {i32, "-12", "-12"},
        {JS_BoolValue(true), "true", "true"},       {null, "null", "null"},
        {DynValue_Undefined(), "undefined", "undefined"},
    };
    std::string program;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(c.value), c.text) << c.js;
        program += std::string("console.log(String(") + c.js + "));\n";
        expected.push_back(c.text);
    }
    // An unset value has no JavaScript counterpart, so it is checked here and left out of the
    // program.
    const DynValue unset = JS_Unset();
    EXPECT_EQ(TextOf(unset), "[[unknown]]");
    ExpectNodeAgrees(program, expected);
}

TEST_F(ConversionTest, ToBoolean) {
    DynValue i64 = JS_Unset();
    i64.i64 = 0;
    i64.kind = VALUE_INT64;
    DynValue null = JS_Unset();
    null.kind = VALUE_NULL;
    DynValue empty = String("");
    DynValue zeroText = String("0");
    const DynValue object = JS_ObjectValue(Ordinary());
    // The text "0" is true although it reads as the number 0, since only the length of a text
    // counts. An object is true whatever it holds.
    struct Case {
        const DynValue* value;
        bool expected;
    } cases[] = {{&empty, false}, {&zeroText, true}, {&object, true}, {&i64, false}, {&null, false}};
    for (const auto& c : cases) EXPECT_EQ(JS_ToBoolean(c.value), c.expected);
    DynValue_Free(&empty);
    DynValue_Free(&zeroText);
    // Taking the value by copy gives it an address, which the temporaries passed below do not
    // offer to JS_ToBoolean.
    auto boolean = [](DynValue v) { return JS_ToBoolean(&v); };
    EXPECT_FALSE(boolean(DynValue_Real(NAN)));
    EXPECT_FALSE(boolean(DynValue_Real(-0.0)));
    EXPECT_TRUE(boolean(DynValue_Real(0.5)));
    EXPECT_FALSE(boolean(DynValue_Undefined()));

    TestExitGuard guard;
    const DynValue unset = JS_Unset();
    // An unset value has no truth: the call ends the program with code 1, which CatchExit turns
    // into a result. 16777215 is 0xFFFFFF, the kind reported for it.
    EXPECT_EQ(CatchExit([&] { JS_ToBoolean(&unset); }), 1);
    EXPECT_NE(guard.MainText().find("unhandled type (16777215) for JS_ToBoolean"), std::string::npos);
}

TEST_F(ConversionTest, ObjectsConvertThroughTheirMethodsInTheHintsOrder) {
    const DynValue both = JS_ObjectValue(WithMethods("Object", ReturnsText, ReturnsTwo));
    EXPECT_EQ(Number(both), 2);         // valueOf first
    EXPECT_EQ(TextOf(both), "T");       // toString first
    DynValue out = JS_Unset();
    // Without a hint a plain object behaves as with the number hint, so valueOf answers with 2.
    ASSERT_EQ(F_JS_ToPrimitive(&out, &both, JS_HINT_NONE), JS_STATUS_DONE);
    EXPECT_EQ(out.real, 2);

    // A Date without a hint takes toString first.
    const DynValue date = JS_ObjectValue(WithMethods("Date", ReturnsText, ReturnsTwo));
    ASSERT_EQ(F_JS_ToPrimitive(&out, &date, JS_HINT_NONE), JS_STATUS_DONE);
    EXPECT_EQ(Text(out), "T");

    // A method that gives an object is passed over; the other one decides.
    const DynValue selfValueOf = JS_ObjectValue(WithMethods("Object", ReturnsText, ReturnsSelf));
    EXPECT_TRUE(std::isnan(Number(selfValueOf)));  // "T" read as a number
    ASSERT_EQ(F_JS_ToPrimitive(&out, &selfValueOf, JS_HINT_NUMBER), JS_STATUS_DONE);
    EXPECT_EQ(Text(out), "T");

    // Neither gives a primitive: status 1, no exception; likewise without any method.
    const DynValue neither = JS_ObjectValue(WithMethods("Object", ReturnsSelf, ReturnsSelf));
    const DynValue bare = JS_ObjectValue(Ordinary());
    // Two routes lead to the same failure: methods that exist but give only objects, and no
    // methods at all. The status has to be looked at, because no exception tells the caller.
    for (const DynValue* v : {&neither, &bare}) {
        DynValue number = JS_Unset();
        EXPECT_EQ(JS_ToNumber(&number, v), JS_STATUS_CANNOT);
        DynValue text = JS_Unset();
        EXPECT_EQ(JS_ToString(&text, v), JS_STATUS_CANNOT);
        EXPECT_EQ(JS_Object_DefaultValue(v->obj, &out, JS_HINT_STRING), JS_STATUS_CANNOT);
        // ToInteger, isNaN and isFinite take a failed conversion as NaN.
        EXPECT_EQ(JS_ToInteger(v), 0);
        DynValue result = JS_Unset();
        JS_GlobalIsNaN(&result, nullptr, nullptr, 1, const_cast<DynValue*>(v));
        EXPECT_EQ(result.Kind(), VALUE_BOOL);
        // A bool result is read from the real field, where true is 1.
        EXPECT_EQ(result.real, 1);
        JS_GlobalIsFinite(&result, nullptr, nullptr, 1, const_cast<DynValue*>(v));
        EXPECT_EQ(result.real, 0);
    }
    DynValue_Free(&out);
}

TEST_F(ConversionTest, ToIntegerIsNaNAndIsFinite) {
    // The fraction is cut towards zero, so -2.7 gives -2 and not -3. NaN becomes 0, but an
    // infinity stays as it is. A text is converted first: "12" counts as finite, and "abc" becomes
    // NaN.
    struct Case {
        DynValue value;
        double integer;
        bool nan;
        bool finite;
    } cases[] = {
        {DynValue_Real(-2.7), -2, false, true}, {DynValue_Real(NAN), 0, true, false},
        {DynValue_Real(-INFINITY), -INFINITY, false, false}, {String("12"), 12, false, true},
        {String("abc"), 0, true, false}, {DynValue_Undefined(), 0, true, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(JS_ToInteger(&c.value), c.integer);
        DynValue result = JS_Unset();
        JS_GlobalIsNaN(&result, nullptr, nullptr, 1, &c.value);
        EXPECT_EQ(result.real == 1, c.nan);
        JS_GlobalIsFinite(&result, nullptr, nullptr, 1, &c.value);
        EXPECT_EQ(result.real == 1, c.finite);
        // Some rows own text, so each value is freed once its last check is done.
        DynValue_Free(&c.value);
    }
}

TEST_F(ConversionTest, TypeOf) {
    ZUObjectBase* onlyCpp = ZUObjectBase_NewEmpty(2);
    // This internal method is the only thing added to the object, which shows that it alone is
    // enough for "function"; the ordinary object in the table gives "object".
    onlyCpp->AddInternalMethod("[[Call_Cpp]]", reinterpret_cast<void*>(&ReturnsTwo), 0);
    DynValue null = JS_Unset();
    null.kind = VALUE_NULL;
    DynValue i32 = JS_Unset();
    i32.kind = VALUE_INT32;
    struct Case {
        DynValue value;
        const char* type;
    } cases[] = {
        {DynValue_Real(1), "number"}, {i32, "number"}, {String("s"), "string"}, {DynValue_Undefined(), "undefined"},
        {JS_Unset(), "undefined"}, {JS_ObjectValue(onlyCpp), "function"}, {JS_ObjectValue(Ordinary()), "object"},
        {null, "object"}, {JS_BoolValue(false), "boolean"},
    };
    for (auto& c : cases) {
        DynValue result = JS_Unset();
        JS_TypeOf(&result, nullptr, nullptr, 1, &c.value);
        EXPECT_EQ(Text(result), c.type);
        DynValue_Free(&result);
        DynValue_Free(&c.value);
    }
}

TEST_F(ConversionTest, ToObject) {
    ZUObjectBase* o = Ordinary();
    const DynValue object = JS_ObjectValue(o);
    DynValue out = JS_Unset();
    EXPECT_EQ(JS_ToObject(&out, &object), JS_STATUS_DONE);
    // An object converts to itself: the same pointer comes back, not a wrapper around it.
    EXPECT_EQ(JS_ObjectOf(&out), o);
    EXPECT_EQ(F_JS_ToObject(&out, &object), JS_STATUS_DONE);
    const DynValue undefined = DynValue_Undefined();
    EXPECT_EQ(JS_ToObject(&out, &undefined), JS_STATUS_CANNOT);

    TestExitGuard guard;
    const DynValue number = DynValue_Real(1);
    DynValue text = String("t");
    // F_JS_ToObject refuses primitives with a status and a printed message, one for numbers and
    // another for texts. Both messages are looked for after both calls, and JS_ToObject below
    // accepts the same number.
    EXPECT_EQ(F_JS_ToObject(&out, &number), JS_STATUS_CANNOT);
    EXPECT_EQ(F_JS_ToObject(&out, &text), JS_STATUS_CANNOT);
    DynValue_Free(&text);
    EXPECT_NE(guard.MainText().find("should be converting this to a Boolean or Number but they don't exist yet"),
              std::string::npos);
    EXPECT_NE(guard.MainText().find("should be converting this to a String but they don't exist yet"),
              std::string::npos);
    // JS_ToObject wraps numbers, strings and bools.
    DynValue ab = String("ab");
    const DynValue yes = JS_BoolValue(true);
    const struct {
        const DynValue* value;
        const char* cls;
    } wrapped[] = {{&number, "Number"}, {&ab, "String"}, {&yes, "Boolean"}};
    // The class name tells the wrappers apart, as out holds an object in each case.
    for (const auto& w : wrapped) {
        EXPECT_EQ(JS_ToObject(&out, w.value), JS_STATUS_DONE);
        EXPECT_STREQ(JS_ClassOf(JS_ObjectOf(&out)), w.cls);
    }
    DynValue_Free(&ab);
}

}  // namespace KW_LOCAL
}  // namespace
