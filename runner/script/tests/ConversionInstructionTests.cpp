// "conv" and "set" over code blocks assembled by hand: conversions between every pair of data
// types, typed comparisons with the comparison epsilon, the object model's comparisons, and
// their reports.
#include <cmath>
#include <limits>

#include "script/tests/OperatorFixture.h"

namespace {
namespace KW_LOCAL {

// Serves as input only. No expected value in the tables is NaN, because NaN compares unequal even
// to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Case = OperatorTest::Case;

// The operand converted to the type.
Operand Conv(const Operand& from, uint8_t to, int32_t mode = 0) {
    // Works on a copy, so the caller's operand stays usable, and extends its code by one
    // instruction.
    Operand o = from;
    // The mode goes in the upper byte of the last field: mode 1 becomes 0x0100 and sets bit 8,
    // mode 2 becomes 0x0200 and sets bit 9.
    o.code.push_back(Word(VM_OP_CONV, from.type, to, static_cast<uint16_t>(mode << 8)));
    // The operand must carry its new type, since the next instruction built on it takes its source
    // type from here. In Conv(Conv(D(2.75), VM_TYPE_FLOAT), VM_TYPE_DOUBLE) the second word
    // therefore names float as its source, not double.
    o.type = to;
    return o;
}

// Returns the converted operand under the type it was converted to, so that the return matches
// what the conversion left. Integer results reach the tables as VALUE_REAL, bool results as
// VALUE_BOOL.
std::vector<uint32_t> ConvReturning(const Operand& from, uint8_t to, int32_t mode = 0) {
    return Returning(Conv(from, to, mode).code, to);
}

// "set" of the comparison kind, returning the bool.
std::vector<uint32_t> Set(const Operand& left, const Operand& right, int32_t kind) {
    // The kinds as the tables use them: 1 <, 2 <=, 3 ==, 4 !=, 5 >= and 6 >; 7 to 10 are the
    // object model's <, >, <= and >=, 11 is "in", and 12 to 15 are ==, !=, === and !==.
    return Returning(Binary(VM_OP_SET, left, right, kind), VM_TYPE_BOOL);
}

class ConversionTest : public OperatorTest {};

TEST_F(ConversionTest, TypedConversionsBetweenDataTypes) {
    // A typed number becomes true only above 0.5, so 0.5 and int32 -3 give false while 0.51 gives
    // true. A bool is normalised: 3 and 5 both come out as 1. Text is read as a decimal prefix, so
    // " 12.5e1x" skips the space, takes 12.5e1 = 125 and stops at the x. Narrowing depends on the
    // source: int64 2^32 + 9 gives the lowest int32 and not its low word 9, while the text
    // "4294967297", which is 2^32 + 1, keeps its low 32 bits and gives 1.
    const std::vector<Case> cases = {
        {"real 0.5 to bool", ConvReturning(D(0.5), VM_TYPE_BOOL), {VALUE_BOOL, 0}},
        {"real 0.51 to bool", ConvReturning(D(0.51), VM_TYPE_BOOL), {VALUE_BOOL, 1}},
        {"real 2.5 to int32", ConvReturning(D(2.5), VM_TYPE_INT), {VALUE_REAL, 2}},
        {"real -2.5 to int32", ConvReturning(D(-2.5), VM_TYPE_INT), {VALUE_REAL, -2}},
        // NaN and the infinities give 0, as the argument getters' rule gives; a real outside the
        // range gives the lowest int32, the word an array index refuses.
        {"real NaN to int32", ConvReturning(D(kNaN), VM_TYPE_INT), {VALUE_REAL, 0}},
        {"real -infinity to int32", ConvReturning(D(-HUGE_VAL), VM_TYPE_INT), {VALUE_REAL, 0}},
        {"real 2^31 to int32", ConvReturning(D(2147483648.0), VM_TYPE_INT), {VALUE_REAL, -2147483648.0}},
        {"real 1e300 to int64", ConvReturning(D(1e300), VM_TYPE_LONG), {VALUE_REAL, -9223372036854775808.0}},
        {"real to string", ConvReturning(D(1e21), VM_TYPE_STRING), {VALUE_STRING, 0, "1e+21"}},
        {"real to float and back loses the fraction",
         ConvReturning(Conv(D(2.75), VM_TYPE_FLOAT), VM_TYPE_DOUBLE), {VALUE_REAL, 2}},
        {"int32 7 to a variable is a real", ConvReturning(I(7), VM_TYPE_VARIABLE), {VALUE_REAL, 7}},
        {"int32 to int64 sign-extends", ConvReturning(I(-3), VM_TYPE_LONG), {VALUE_REAL, -3}},
        {"int32 to bool", ConvReturning(I(-3), VM_TYPE_BOOL), {VALUE_BOOL, 0}},
        {"int32 to string", ConvReturning(I(-5), VM_TYPE_STRING), {VALUE_STRING, 0, "-5"}},
        {"int64 to int32", ConvReturning(L(-9), VM_TYPE_INT), {VALUE_REAL, -9}},
        {"int64 outside the range to int32", ConvReturning(L((1LL << 32) + 9), VM_TYPE_INT), {VALUE_REAL, -2147483648.0}},
        {"int64 to string", ConvReturning(L(1LL << 40), VM_TYPE_STRING), {VALUE_STRING, 0, "1099511627776"}},
        {"bool to a variable", ConvReturning(B(3), VM_TYPE_VARIABLE), {VALUE_BOOL, 1}},
        {"bool to string", ConvReturning(B(0), VM_TYPE_STRING), {VALUE_STRING, 0, "false"}},
        {"bool to real", ConvReturning(B(5), VM_TYPE_DOUBLE), {VALUE_REAL, 1}},
        {"\"true\" to bool", ConvReturning(S("true"), VM_TYPE_BOOL), {VALUE_BOOL, 1}},
        {"\"True\" to bool", ConvReturning(S("True"), VM_TYPE_BOOL), {VALUE_BOOL, 0}},
        {"a decimal text to real", ConvReturning(S(" 12.5e1x"), VM_TYPE_DOUBLE), {VALUE_REAL, 125}},
        {"a hexadecimal text reads as 0", ConvReturning(S("0x10"), VM_TYPE_DOUBLE), {VALUE_REAL, 0}},
        {"\"inf\" reads as 0", ConvReturning(S("inf"), VM_TYPE_DOUBLE), {VALUE_REAL, 0}},
        {"a text to int64 reads 32 bits", ConvReturning(S("4294967297"), VM_TYPE_LONG), {VALUE_REAL, 1}},
        {"a text to a variable", ConvReturning(S("abc"), VM_TYPE_VARIABLE), {VALUE_STRING, 0, "abc"}},
        {"a string variable \"true\" to bool", ConvReturning(VString("true"), VM_TYPE_BOOL), {VALUE_BOOL, 1}},
        {"a real variable to bool", ConvReturning(V(DynValue_Real(0.7)), VM_TYPE_BOOL), {VALUE_BOOL, 1}},
        {"a real variable to string", ConvReturning(V(DynValue_Real(2)), VM_TYPE_STRING), {VALUE_STRING, 0, "2"}},
        {"a string variable to string", ConvReturning(VString("x"), VM_TYPE_STRING), {VALUE_STRING, 0, "x"}},
        {"an int64 variable to real", ConvReturning(VInt64(1LL << 40), VM_TYPE_DOUBLE), {VALUE_REAL, 1099511627776.0}},
        {"undefined to int32", ConvReturning(VKind(VALUE_UNDEFINED), VM_TYPE_INT), {VALUE_REAL, 0}},
        {"bit 8 gives the value's truth", ConvReturning(VString(""), VM_TYPE_BOOL, 1), {VALUE_BOOL, 0}},
        {"bit 9 gives the value's number", Returning(Conv(VString("12"), VM_TYPE_VARIABLE, 2).code, VM_TYPE_VARIABLE),
         {VALUE_REAL, 12}},
    };
    CheckAll(cases);
}

TEST_F(ConversionTest, Reports) {
    // The switch is global and has to be on before the blocks run; the typed conversions above do
    // not set it.
    g_ObjectModelEnabled = true;
    // The blocks stop at the conversion without a return, as the report comes from that
    // instruction. Rows with 1 are those whose text opens with an exception class; the rest have
    // -1. An unset variable is reported in other words when bit 8 is set. Variable to variable is
    // an error here, without a mode bit, while with bit 9 the same pair of types turns "12" into
    // 12 in the test above.
    const ErrorCase cases[] = {
        {Conv(VArray(), VM_TYPE_DOUBLE).code, -1, "DoConv :1: illegal array use"},
        {Conv(VKind(VALUE_PTR), VM_TYPE_DOUBLE).code, -1, "DoConv :1: illegal pointer use"},
        {Conv(VKind(VALUE_ACCESSOR), VM_TYPE_DOUBLE).code, -1, "DoConv :1: Malformed variable"},
        {Conv(Unset(), VM_TYPE_DOUBLE).code, 1, "ReferenceError: DoConv :1: Could not find variable"},
        {Conv(Unset(), VM_TYPE_BOOL, 1).code, 1, "ReferenceError: could not find lhs variable on conv"},
        {Conv(V(DynValue_Real(1)), VM_TYPE_VARIABLE).code, -1, "DoConv :: Execution Error"},
        {Conv(I(1), VM_TYPE_DEBUG_STRING).code, -1, "DoConv :: Execution Error"},
    };
    ExpectErrors(cases);
}

// Adds operands that need a live value behind them: one array seen through two values, and an
// object held in a variable.
class ComparisonTest : public OperatorTest {
protected:
    // Gives two values over one array, the second through the out pointer. The copy has to come
    // from DynValue_Assign: the table expects this pair to be equal and two separately built
    // arrays to be unequal, so a second array made from the same numbers would turn the result
    // from 1 to 0.
    Operand SameArrayTwice(Operand* second) {
        DynValue array;
        // Gives the local a definite kind before another function is handed it.
        DynValue_SetUndefinedRaw(&array);
        const double values[] = {1, 2};
        DynValue_NewRealArray(&array, 2, values);
        DynValue copy;
        DynValue_SetUndefinedRaw(&copy);
        DynValue_Assign(&copy, &array);
        *second = V(copy);
        return V(array);
    }
    Operand Object(ZUObjectBase* object) { return V(JS_ObjectValue(object)); }
};

TEST_F(ComparisonTest, TypedComparisons) {
    Operand sameArray;
    const Operand array = SameArrayTwice(&sameArray);
    // The sum is computed by the interpreter's own add. In doubles it is 0.30000000000000004,
    // about 5.6e-17 away from 0.3, so == holds only through the epsilon.
    const Operand sum = {Binary(VM_OP_ADD, D(0.1), D(0.2)), VM_TYPE_DOUBLE};
    const Operand object = Object(Ordinary());
    // The extremes rule out comparing by a wrapped difference: int32 minimum - 1 would wrap to
    // 2147483647 and look greater, and int64 minimum - maximum would wrap to 1. In the byte case
    // 0xC3 is 195 and above 'z' at 122, where a signed char would be -61 and below it. The real
    // 0.7 equals the bool 0 because the difference 0.7 truncates to 0. Arrays compare by identity,
    // not by contents.
    const std::vector<Case> cases = {
        {"0.1 + 0.2 == 0.3 within epsilon", Set(sum, D(0.3), 3), {VALUE_BOOL, 1}},
        {"1 == 1.0000001 is not", Set(D(1), D(1.0000001), 3), {VALUE_BOOL, 0}},
        {"1 < 1.0000001", Set(D(1), D(1.0000001), 1), {VALUE_BOOL, 1}},
        {"1 <= 1 + epsilon/2", Set(D(1), D(1 + 5e-11), 2), {VALUE_BOOL, 1}},
        {"2 >= 3 is not", Set(I(2), D(3), 5), {VALUE_BOOL, 0}},
        {"int32 minimum < 1", Set(I(std::numeric_limits<int32_t>::min()), I(1), 1), {VALUE_BOOL, 1}},
        {"int64 minimum < int64 maximum",
         Set(L(std::numeric_limits<int64_t>::min()), L(std::numeric_limits<int64_t>::max()), 1), {VALUE_BOOL, 1}},
        {"int64 > int32", Set(L(1LL << 40), I(-1), 6), {VALUE_BOOL, 1}},
        {"a string != a real", Set(S("a"), D(1), 4), {VALUE_BOOL, 1}},
        {"a string == a real is not", Set(S("a"), D(1), 3), {VALUE_BOOL, 0}},
        {"\"a\" < \"b\"", Set(S("a"), VString("b"), 1), {VALUE_BOOL, 1}},
        {"texts compare as unsigned bytes", Set(S("\xC3\xA9"), S("z"), 6), {VALUE_BOOL, 1}},
        {"equal texts", Set(VString("ab"), S("ab"), 3), {VALUE_BOOL, 1}},
        {"a bool against a string counts the string as 1", Set(B(1), S(""), 3), {VALUE_BOOL, 1}},
        {"a real against a bool compares the truncated difference", Set(D(0.7), B(0), 3), {VALUE_BOOL, 1}},
        {"a bool variable compares as a real", Set(V([] {
                                                       // A bool value keeps its payload in the real field,
                                                       // so a real 1 only needs its kind changed. The case
                                                       // tells the two rules apart: as reals 1 > 0.5 holds,
                                                       // while the truncated difference used for a typed
                                                       // bool would be 0 and make them equal.
                                                       DynValue b = DynValue_Real(1);
                                                       b.kind = VALUE_BOOL;
                                                       return b;
                                                   }()),
                                                   D(0.5), 6),
         {VALUE_BOOL, 1}},
        {"an int32 variable against a real", Set(VInt32(2), D(2.5), 1), {VALUE_BOOL, 1}},
        {"two int32 variables compare by sign", Set(VInt32(-5), VInt32(3), 2), {VALUE_BOOL, 1}},
        {"a real NaN against a bool", Set(D(kNaN), B(0), 1), {VALUE_BOOL, 1}},
        {"one array twice", Set(array, sameArray, 3), {VALUE_BOOL, 1}},
        {"two equal arrays", Set(VArray(), VArray(), 3), {VALUE_BOOL, 0}},
        {"two undefined values", Set(VKind(VALUE_UNDEFINED), VKind(VALUE_UNDEFINED), 3), {VALUE_BOOL, 1}},
        {"undefined != 0", Set(VKind(VALUE_UNDEFINED), I(0), 4), {VALUE_BOOL, 1}},
        {"an object < 5 is not", Set(object, I(5), 1), {VALUE_BOOL, 0}},
        {"an object != 5", Set(object, D(5), 4), {VALUE_BOOL, 1}},
        {"an object == itself", Set(object, object, 3), {VALUE_BOOL, 1}},
    };
    CheckAll(cases);
}

TEST_F(ComparisonTest, ObjectModelComparisons) {
    g_ObjectModelEnabled = true;
    ZUObjectBase* holder = Ordinary();
    // Only "x" is set, so the two "in" cases below differ in nothing but the name looked up.
    holder->SetRealProperty("x", 1, PROP_ENUMERABLE);
    const Operand object = Object(holder);
    // NaN <= 1 has to be false, which rules out computing <= as the negation of >, since NaN > 1
    // is false too. Kinds 12 and 13 convert the text "1" to a number before comparing, whereas 14
    // and 15 find a text and a real different without converting.
    const std::vector<Case> cases = {
        {"7: 1 < 2", Set(I(1), I(2), 7), {VALUE_BOOL, 1}},
        {"8: 3 > 2", Set(D(3), I(2), 8), {VALUE_BOOL, 1}},
        {"9: NaN <= 1 is false", Set(D(kNaN), I(1), 9), {VALUE_BOOL, 0}},
        {"9: 1 <= 1", Set(D(1), I(1), 9), {VALUE_BOOL, 1}},
        {"10: 2 >= 2", Set(I(2), D(2), 10), {VALUE_BOOL, 1}},
        {"10: \"a\" >= \"b\" is false", Set(S("a"), S("b"), 10), {VALUE_BOOL, 0}},
        {"11: a name in the object", Set(VString("x"), object, 11), {VALUE_BOOL, 1}},
        {"11: a name not in it", Set(S("y"), object, 11), {VALUE_BOOL, 0}},
        {"12: \"1\" == 1", Set(VString("1"), I(1), 12), {VALUE_BOOL, 1}},
        {"13: \"1\" != 1 is false", Set(VString("1"), I(1), 13), {VALUE_BOOL, 0}},
        {"14: \"1\" === 1 is false", Set(VString("1"), D(1), 14), {VALUE_BOOL, 0}},
        {"15: \"1\" !== 1", Set(VString("1"), D(1), 15), {VALUE_BOOL, 1}},
    };
    CheckAll(cases);
}

TEST_F(ComparisonTest, Reports) {
    g_ObjectModelEnabled = true;
    // The number after DoSet tells the side: a bad left operand is reported as 2, a bad right one
    // as 1. An unset variable has its own text for each of the kinds tried here, and for kind 14
    // it is the right operand that is missing.
    const ErrorCase cases[] = {
        {Binary(VM_OP_SET, S("x"), I(5), 11), 1, "TypeError: right-hand side of in operator must be an object"},
        {Binary(VM_OP_SET, VKind(VALUE_NULL), I(5), 3), -1, "DoSet :2: Malformed variable"},
        {Binary(VM_OP_SET, I(5), VKind(VALUE_ITERATOR), 3), -1, "DoSet :1: Malformed variable"},
        {Binary(VM_OP_SET, Unset(), I(5), 12), 1, "ReferenceError: could not find variable before comparison"},
        {Binary(VM_OP_SET, I(5), Unset(), 14), 1, "ReferenceError: could not find variable after '==='/'!=='"},
        {Binary(VM_OP_SET, Unset(), I(5), 7), 1, "ReferenceError: could not find lhs variable on assignment"},
    };
    ExpectErrors(cases);
}

}  // namespace KW_LOCAL
}  // namespace
