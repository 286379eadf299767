/*
 * Pairs of values are put through loose equality, strict equality and the less-than comparison,
 * and the results are checked against a table. Operands makes each value together with a
 * JavaScript expression for it, so the same table also yields a program whose output Node must
 * match. Operands owns the texts behind those values and has to outlive the table that uses them.
 * A second test gives the comparisons an object that cannot become a primitive and checks the
 * error reported when the run ends.
 */
#include <cmath>
#include <string>
#include <vector>

#include "core/tests/support/TestExit.h"
#include "script/Equality.h"
#include "script/Exceptions.h"
#include "script/tests/ScriptObjectFixture.h"

namespace {
namespace KW_LOCAL {

using EqualityTest = ScriptObjectTest;

void ReturnsTwo(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) { DynValue_SetReal(result, 2); }
// Installed as both toString and valueOf, this makes conversion to a primitive fail, since either
// call hands back an object. The old result is released before it is overwritten.
void ReturnsSelf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    DynValue_Free(result);
    *result = JS_ObjectValue(self);
}

// A value with the JavaScript expression that makes the same value, for Node.
struct Operand {
    DynValue value;
    std::string js;
};

class Operands {
public:
    // The caller supplies the spelling because C++ number formatting does not give JavaScript
    // source: NaN would come out as "nan", which is an undeclared name there.
    Operand Real(double d, const char* js) { return {DynValue_Real(d), js}; }
    Operand Int32(int32_t i) {
        DynValue v = JS_Unset();
        v.i32 = i;
        v.kind = VALUE_INT32;
        return {v, std::to_string(i)};
    }
    // The literal is an ordinary JavaScript number, which is exact only up to 2^53; larger values
    // could differ from the 64-bit one.
    Operand Int64(int64_t i) {
        DynValue v = JS_Unset();
        v.i64 = i;
        v.kind = VALUE_INT64;
        return {v, std::to_string(i)};
    }
    Operand Text(const char* t) {
        // The list keeps the text alive and is where it gets freed, so callers must not free the
        // operand they receive.
        m_Texts.push_back(ScriptObjectTest::String(t));
        return {m_Texts.back(), JsStringLiteral(t)};
    }
    Operand Undefined() { return {DynValue_Undefined(), "undefined"}; }
    Operand Null() {
        DynValue v = JS_Unset();
        v.kind = VALUE_NULL;
        return {v, "null"};
    }
    Operand Bool(bool b) { return {JS_BoolValue(b), b ? "true" : "false"}; }
    // An object whose valueOf gives 2 (one object per name, shared by the cases).
    Operand ValueOfTwo() {
        // Built on first use and then reused. The row comparing it with itself expects true for
        // both equalities, which holds only because both sides are the same object.
        if (!m_Two) {
            m_Two = ScriptObjectTest::Ordinary();
            m_Two->SetObjectProperty("valueOf", ScriptObjectTest::NativeFunction(ReturnsTwo), 6);
        }
        // "two" is the constant that the Node program declares in its first line.
        return {JS_ObjectValue(m_Two), "two"};
    }
    ~Operands() {
        for (DynValue& t : m_Texts) DynValue_Free(&t);
    }

private:
    std::vector<DynValue> m_Texts;
    ZUObjectBase* m_Two = nullptr;
};

// The kind has to be tested first: an undefined result carries no truth value, and reading its
// number would make it look like true or false.
const char* Printed(const DynValue& v) {
    if (v.Kind() == VALUE_UNDEFINED) return "undefined";
    return v.real == 1 ? "true" : "false";
}

TEST_F(EqualityTest, EqualsStrictEqualsAndLessThan) {
    Operands o;
    struct Case {
        Operand x, y;
        bool equals, strict;
        // Three outcomes are needed because with NaN neither x < y nor x >= y holds.
        const char* less;  // "true", "false" or "undefined"
        bool standard;     // Node agrees
    } cases[] = {
        {o.Null(), o.Undefined(), true, false, "undefined", true},
        {o.Null(), o.Real(0, "0"), false, false, "false", true},
        {o.Undefined(), o.Undefined(), true, true, "undefined", true},
        {o.Text("1"), o.Real(1, "1"), true, false, "false", true},
        {o.Bool(true), o.Real(1, "1"), true, false, "false", true},
        {o.Text("abc"), o.Real(NAN, "NaN"), false, false, "undefined", true},
        {o.Real(NAN, "NaN"), o.Real(NAN, "NaN"), false, false, "undefined", true},
        {o.ValueOfTwo(), o.Real(2, "2"), true, false, "false", true},
        {o.ValueOfTwo(), o.Text("2"), true, false, "false", true},
        {o.Text("2"), o.ValueOfTwo(), true, false, "false", true},
        {o.ValueOfTwo(), o.ValueOfTwo(), true, true, "false", true},
        {o.Text("ab"), o.Text("abc"), false, false, "true", true},
        {o.Text("abc"), o.Text("ab"), false, false, "false", true},
        {o.Text("a"), o.Text("a"), true, true, "false", true},
        {o.Real(1, "1"), o.Real(NAN, "NaN"), false, false, "undefined", true},
        {o.Real(-0.0, "-0"), o.Real(0, "0"), true, true, "false", true},
        {o.Real(-INFINITY, "-Infinity"), o.Real(-1e308, "-1e308"), false, false, "true", true},
        {o.Bool(false), o.Text(""), true, false, "false", true},
        {o.Text("\xEF\xBD\xA1"), o.Text("\xF0\x9F\x98\x80"), false, false, "true", false},  // code points
        // Integer kinds compare by value, with each other and with reals.
        {o.Int32(3), o.Int32(3), true, true, "false", true},
        {o.Int32(-1), o.Int64(-1), true, true, "false", true},
        {o.Int64(5), o.Real(5, "5"), true, true, "false", true},
        {o.Int32(2), o.Text("2"), true, false, "false", true},
        {o.Int32(1), o.Int64(2), false, false, "true", true},
    };
    // Declared once, ahead of the pairs, so that "two" is the same object wherever it occurs in
    // the program.
    std::string program = "const two = {valueOf() { return 2; }};\n";
    std::vector<std::string> expected;
    for (auto& c : cases) {
        const std::string what = c.x.js + " , " + c.y.js;
        // Starting from -1, which is neither answer, exposes a comparison that reports success
        // without writing its result.
        DynValue out = DynValue_Real(-1);
        ASSERT_EQ(JS_Equals(&out, &c.x.value, &c.y.value), JS_STATUS_DONE) << what;
        EXPECT_EQ(out.real, c.equals ? 1 : 0) << what;
        EXPECT_EQ(JS_StrictEquals(&c.x.value, &c.y.value), c.strict) << what;
        DynValue less = JS_Unset();
        ASSERT_EQ(JS_RelationalCompare(&less, &c.x.value, &c.y.value, true), JS_STATUS_DONE) << what;
        EXPECT_STREQ(Printed(less), c.less) << what;
        // JavaScript orders strings by UTF-16 units, so characters written as surrogates (0xD800
        // to 0xDFFF) sort below the highest single units. The row marked "code points" expects the
        // other order and is therefore checked here only.
        if (!c.standard) continue;
        // Braces give each pair its own scope, so x and y can be declared again. The nested choice
        // recovers the third outcome: for 1 and NaN both tests are false, which gives undefined.
        program += "{const x = " + c.x.js + ", y = " + c.y.js +
                   "; const lt = (x < y) ? true : ((x >= y) ? false : undefined);"
                   " console.log((x == y) + ' ' + (x === y) + ' ' + lt);}\n";
        // One line per pair, in the order the program prints them; a pair skipped above must add
        // to neither.
        expected.push_back(std::string(c.equals ? "true" : "false") + " " + (c.strict ? "true" : "false") + " " +
                           c.less);
    }
    ExpectNodeAgrees(program, expected);
}

TEST_F(EqualityTest, AnUnconvertibleObjectThrowsATypeErrorNamingItsSide) {
    ZUObjectBase* stubborn = Ordinary();
    stubborn->SetObjectProperty("toString", NativeFunction(ReturnsSelf), 6);
    stubborn->SetObjectProperty("valueOf", NativeFunction(ReturnsSelf), 6);
    const DynValue object = JS_ObjectValue(stubborn);
    const DynValue number = DynValue_Real(1);
    // A boolean operand is turned into a number before the object is converted, and the message
    // must still name the object's original side.
    const DynValue flag = JS_BoolValue(true);
    struct Case {
        const DynValue* x;
        const DynValue* y;
        const char* message;
    } cases[] = {
        {&object, &number, "TypeError: Failed to convert left-hand-side of == to a primitive."},
        {&number, &object, "TypeError: Failed to convert right-hand-side of == to a primitive."},
        {&flag, &object, "TypeError: Failed to convert right-hand-side of == to a primitive."},
    };
    TestExitGuard guard;
    for (const auto& c : cases) {
        // Without this, the text of an earlier case could satisfy the search below.
        guard.ClearText();
        DynValue out = JS_Unset();
        // Outside any interpreter frame no handler exists: the report names the error.
        EXPECT_EQ(CatchExit([&] { JS_Equals(&out, c.x, c.y); }), 1);
        EXPECT_NE(guard.MainText().find(std::string("Unable to find a handler for exception ") + c.message),
                  std::string::npos)
            << guard.MainText();
    }
    guard.ClearText();
    DynValue result = JS_Unset();
    // With false as the last argument the operands arrive swapped, as when a > b is evaluated as b
    // < a. The object passed second is thus the left one in the source, which is what the message
    // says.
    EXPECT_EQ(CatchExit([&] { JS_RelationalCompare(&result, &number, &object, false); }), 1);
    EXPECT_NE(guard.MainText().find("TypeError: Comparison failed to convert left argument to primitive value."),
              std::string::npos);
}

}  // namespace KW_LOCAL
}  // namespace
