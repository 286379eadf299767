/*
 * Runs JSON.parse and JSON.stringify the way a script would, as method calls on the global JSON
 * object, so argument conversion and thrown errors are covered as well as results. The JSON object
 * is set up before a test body runs, and the tests stop early if it is missing. Parsed values are
 * read back by property lookup or turned into a number or text, while failures are compared as one
 * string of error class and message.
 */
#include <string>

#include "script/JSONObject.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/tests/BuiltinObjectFixture.h"

namespace {
namespace KW_LOCAL {

class JSONTest : public BuiltinObjectTest {
protected:
    void SetUp() override {
        BuiltinObjectTest::SetUp();
        JS_InitJSON();
        json = Global("JSON");
        ASSERT_NE(json, nullptr);
    }
    DynValue Parse(const std::string& text) { return CallMethod(json, "parse", {String(text.c_str())}); }
    std::string Stringify(const DynValue& value) { return TakeText(CallMethod(json, "stringify", {value})); }
    ZUObjectBase* json = nullptr;
};

DynValue Member(ZUObjectBase* object, const char* name) {
    // Starts unset, so a name the lookup does not find can be told from a stored undefined.
    DynValue v = JS_Unset();
    JS_GetValue(object, &v, name);
    return v;
}

TEST_F(JSONTest, ParseBuildsObjects) {
    DynValue parsed = Parse(R"({"a":1,"b":{"c":"x"},"d":[1],"e":null,"f":true,"g":-2.5e3})");
    ZUObjectBase* o = JS_ObjectOf(&parsed);
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(JS_ClassOf(o), "Object");
    EXPECT_EQ(TakeReal(Member(o, "a")), 1);
    DynValue b = Member(o, "b");
    ASSERT_NE(JS_ObjectOf(&b), nullptr);
    EXPECT_EQ(TakeText(Member(JS_ObjectOf(&b), "c")), "x");
    // The array and the null both read as the number 0, and true reads as 1.
    EXPECT_EQ(TakeReal(Member(o, "d")), 0);
    EXPECT_EQ(TakeReal(Member(o, "e")), 0);
    EXPECT_EQ(TakeReal(Member(o, "f")), 1);
    EXPECT_EQ(TakeReal(Member(o, "g")), -2500);
    // A parsed member carries the full attribute set, the same flags the stringify test gives a
    // property it expects to see listed.
    EXPECT_EQ(JS_OwnEntry(o, "a")->flags, JS_ATTRIBUTE_BITS);
    DynValue_Free(&parsed);
}

TEST_F(JSONTest, ParseOfTextsThatAreNoObject) {
    EXPECT_EQ(TakeReal(Parse("42")), 42);
    EXPECT_EQ(TakeText(Parse(R"("s")")), "s");
    EXPECT_EQ(TakeReal(Parse("[1, 2]")), 0);
    EXPECT_EQ(TakeReal(Parse("null")), 0);
    // White space may surround the value.
    DynValue spaced = Parse(" {} \n");
    EXPECT_NE(JS_ObjectOf(&spaced), nullptr);
}

TEST_F(JSONTest, ParseErrors) {
    // Positions count from 0 and include skipped white space: the x is at 2 in "{}x" but at 3 in
    // "{} x". Text that ends too early, as "{" or nothing at all, gets the message without a
    // position.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "SyntaxError: JSON.parse - error parsing input data"},
        {"", "SyntaxError: JSON.parse - error parsing input data"},
        {"{]", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 1 of input"},
        {"{}x", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 2 of input"},
        {"{} x", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 3 of input"},
    };
    for (const auto& c : cases) EXPECT_EQ(Thrown([&] { Parse(c.text); }), c.error) << c.text;
    EXPECT_EQ(Thrown([&] { CallMethod(json, "parse", {JS_ObjectValue(Ordinary())}); }),
              "TypeError: Could not convert JSON.parse argument to string before parsing");
}

// Nested(2) gives {"a":{"a":7}}: depth objects around a single number.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "7" + std::string(static_cast<size_t>(depth), '}');
}

TEST_F(JSONTest, DeepNestingParsesWithoutRecursion) {
    const int depth = JS_JSON_NESTING_LIMIT;
    DynValue parsed = Parse(Nested(depth));
    ZUObjectBase* o = JS_ObjectOf(&parsed);
    // Takes depth - 1 steps from the outermost object to the innermost, which holds the 7. The
    // test on o ends the walk at a missing level, so the assertion below reports it instead of a
    // null being followed.
    for (int i = 1; i < depth && o; ++i) {
        DynValue next = Member(o, "a");
        o = JS_ObjectOf(&next);
    }
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(TakeReal(Member(o, "a")), 7);
    DynValue_Free(&parsed);
    // One level more is refused.
    EXPECT_EQ(Thrown([&] { Parse(Nested(depth + 1)); }).rfind("SyntaxError: JSON.parse - ", 0), 0u);
}

TEST_F(JSONTest, StringifyListsOwnEnumerableProperties) {
    ZUObjectBase* prototype = Ordinary();
    // Has the full attribute set, so only its place on the prototype can keep it out of the text.
    prototype->SetRealProperty("inherited", 1, JS_ATTRIBUTE_BITS);
    ZUObjectBase* o = Ordinary(prototype);
    o->SetRealProperty("a", 1, JS_ATTRIBUTE_BITS);
    o->SetStringProperty("b", "x", PROP_ENUMERABLE);
    // Lacks only PROP_ENUMERABLE, while "b" above has nothing else: that one flag decides what is
    // listed.
    o->SetRealProperty("hidden", 2, PROP_WRITABLE | PROP_CONFIGURABLE);
    const std::string text = Stringify(JS_ObjectValue(o));
    // json-c prints every number as a double.
    EXPECT_TRUE(text == R"({ "a": 1.0, "b": "x" })" || text == R"({ "b": "x", "a": 1.0 })") << text;

    EXPECT_EQ(Stringify(DynValue_Real(2.5)), "2.5");
    EXPECT_EQ(Stringify(String("q")), R"("q")");
    EXPECT_EQ(Stringify(Undefined()), "{ }");
}

}  // namespace KW_LOCAL
}  // namespace
