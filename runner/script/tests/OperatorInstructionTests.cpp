// The arithmetic, bitwise, shift and unary instructions over code blocks assembled by hand:
// their typed forms, their object-model forms and their reports.
#include <cmath>
#include <limits>

#include "script/tests/OperatorFixture.h"

namespace {
namespace KW_LOCAL {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Passed as the last argument of Binary, after the mode, to make VM_OP_SHR fill with zeros instead
// of the sign. With it int32 -8 shifted by 2 is 4294967288 / 4 = 1073741822; without it -8 shifted
// by 1 is -4.
constexpr uint32_t kUnsigned = 0x8000;

using Case = OperatorTest::Case;

// Builds a real first and then changes only the kind, because a bool keeps its 1 or 0 in the real
// field too. Arithmetic can therefore take it as a number: true plus int32 1 is expected to be the
// real 2.
DynValue BoolValue(bool b) {
    DynValue v = DynValue_Real(b ? 1 : 0);
    v.kind = VALUE_BOOL;
    return v;
}
class ArithmeticTest : public OperatorTest {};

// With no mode argument, the types of the two entries pick the class of a numeric result: int32
// with int64 works in int64, and int32 with a real works in reals. Once an operand is a variable
// the result is a variable, and the kinds held inside decide: int32 2 minus int32 5 stays
// VALUE_INT32, while int32 2 plus real 0.5 becomes VALUE_REAL. A plain int32 or int64 result is
// read back as VALUE_REAL, so a wrapped integer appears in the table as its double.
TEST_F(ArithmeticTest, TypedFormsComputeInTheirClass) {
    // The minimum has no positive counterpart, so its quotient by -1 does not fit the type. A bare
    // C++ division would be undefined there, and on x86 the divide instruction traps. The cases
    // demand that div and rem give the minimum back and that mod gives 0.
    const int32_t min32 = std::numeric_limits<int32_t>::min();
    // This is -2^63, a power of two, so the cast to double in the expected values is exact.
    const int64_t min64 = std::numeric_limits<int64_t>::min();
    // Wrapping keeps the low bits: 0x10001 * 0x10000 is 0x100010000, whose low 32 bits are 65536,
    // and 2^62 * 4 is 2^64, whose low 64 bits are 0. Rem is the quotient of the truncated
    // operands, so 7.9 by 2.5 is 7 / 2 = 3. Mod is the remainder with the sign of the dividend, so
    // -7.5 by 2 is -1.5. A repeat count is truncated as well, 3.9 to 3, and a negative count
    // repeats nothing.
    const std::vector<Case> cases = {
        {"int32 add wraps", Returning(Binary(VM_OP_ADD, I(0x7FFFFFFF), I(1)), VM_TYPE_INT), {VALUE_REAL, -2147483648.0}},
        {"int32 mul wraps", Returning(Binary(VM_OP_MUL, I(0x10001), I(0x10000)), VM_TYPE_INT), {VALUE_REAL, 65536}},
        {"int32 sub wraps", Returning(Binary(VM_OP_SUB, I(min32), I(1)), VM_TYPE_INT), {VALUE_REAL, 2147483647.0}},
        {"int32 + int64 is int64", Returning(Binary(VM_OP_ADD, I(-1), L(1LL << 40)), VM_TYPE_LONG),
         {VALUE_REAL, 1099511627775.0}},
        {"real - int32", Returning(Binary(VM_OP_SUB, D(2.5), I(3)), VM_TYPE_DOUBLE), {VALUE_REAL, -0.5}},
        {"int64 * int32 wraps", Returning(Binary(VM_OP_MUL, L(1LL << 62), I(4)), VM_TYPE_LONG), {VALUE_REAL, 0}},
        {"a variable int32 plus a variable real is a real variable",
         Returning(Binary(VM_OP_ADD, VInt32(2), V(DynValue_Real(0.5))), VM_TYPE_VARIABLE), {VALUE_REAL, 2.5}},
        {"a bool variable adds as a real",
         Returning(Binary(VM_OP_ADD, V(BoolValue(true)), I(1)), VM_TYPE_VARIABLE), {VALUE_REAL, 2}},
        {"two int32 variables give an int32 variable",
         Returning(Binary(VM_OP_SUB, VInt32(2), VInt32(5)), VM_TYPE_VARIABLE), {VALUE_INT32, -3}},
        {"an int64 variable with an int32 entry gives an int64 variable",
         Returning(Binary(VM_OP_MUL, VInt64(3), I(5)), VM_TYPE_VARIABLE), {VALUE_INT64, 15}},
        {"string + string", Returning(Binary(VM_OP_ADD, S("ab"), S("cd")), VM_TYPE_STRING),
         {VALUE_STRING, 0, "abcd"}},
        {"string variable + string entry", Returning(Binary(VM_OP_ADD, VString("x"), S("")), VM_TYPE_VARIABLE),
         {VALUE_STRING, 0, "x"}},
        {"3 * \"ab\" repeats", Returning(Binary(VM_OP_MUL, D(3.9), S("ab")), VM_TYPE_STRING),
         {VALUE_STRING, 0, "ababab"}},
        {"int32 3 * \"ab\" repeats", Returning(Binary(VM_OP_MUL, I(3), S("ab")), VM_TYPE_STRING),
         {VALUE_STRING, 0, "ababab"}},
        {"-1 * \"ab\" is empty", Returning(Binary(VM_OP_MUL, D(-1), S("ab")), VM_TYPE_STRING), {VALUE_STRING, 0, ""}},
        {"real div by 0 is infinite", Returning(Binary(VM_OP_DIV, D(1), D(0)), VM_TYPE_DOUBLE), {VALUE_REAL, kInf}},
        {"real div of -1 by int32 0", Returning(Binary(VM_OP_DIV, D(-1), I(0)), VM_TYPE_DOUBLE), {VALUE_REAL, -kInf}},
        {"real div of 0 by 0", Returning(Binary(VM_OP_DIV, D(0), D(0)), VM_TYPE_DOUBLE), {VALUE_REAL, kNaN}},
        {"int32 div truncates", Returning(Binary(VM_OP_DIV, I(-7), I(2)), VM_TYPE_INT), {VALUE_REAL, -3}},
        {"int32 minimum div -1", Returning(Binary(VM_OP_DIV, I(min32), I(-1)), VM_TYPE_INT), {VALUE_REAL, -2147483648.0}},
        {"int64 minimum div -1", Returning(Binary(VM_OP_DIV, L(min64), I(-1)), VM_TYPE_LONG),
         {VALUE_REAL, static_cast<double>(min64)}},
        {"rem of 7.9 by 2.5", Returning(Binary(VM_OP_REM, D(7.9), D(2.5)), VM_TYPE_DOUBLE), {VALUE_REAL, 3}},
        {"rem of int32 -7 by real 2.9", Returning(Binary(VM_OP_REM, I(-7), D(2.9)), VM_TYPE_DOUBLE), {VALUE_REAL, -3}},
        {"int32 minimum rem -1", Returning(Binary(VM_OP_REM, I(min32), I(-1)), VM_TYPE_INT), {VALUE_REAL, -2147483648.0}},
        {"int64 minimum rem -1", Returning(Binary(VM_OP_REM, L(min64), L(-1)), VM_TYPE_LONG),
         {VALUE_REAL, static_cast<double>(min64)}},
        {"mod of -7 by 3", Returning(Binary(VM_OP_MOD, I(-7), I(3)), VM_TYPE_INT), {VALUE_REAL, -1}},
        {"real mod of -7.5 by 2", Returning(Binary(VM_OP_MOD, D(-7.5), D(2)), VM_TYPE_DOUBLE), {VALUE_REAL, -1.5}},
        {"int32 minimum mod -1", Returning(Binary(VM_OP_MOD, I(min32), I(-1)), VM_TYPE_INT), {VALUE_REAL, 0}},
        {"int64 minimum mod -1", Returning(Binary(VM_OP_MOD, L(min64), I(-1)), VM_TYPE_LONG), {VALUE_REAL, 0}},
    };
    CheckAll(cases);
}

// The fourth argument of Binary is the mode. Mode 1 add concatenates when a string takes part, so
// "a" and 2 give "a2", while mode 2 add converts both sides to numbers first, so "4" and 2 give 6.
// The other operators convert strings to numbers in mode 1: "5" - 7 is -2. Each result comes back
// as a variable, whatever the entry types were.
TEST_F(ArithmeticTest, ObjectModelFormsConvertTheirValues) {
    // The switch is a global and has to be on before the code blocks run. The tests of the typed
    // forms and their reports leave it alone.
    g_ObjectModelEnabled = true;
    // The cases are chosen where the typed forms would differ. Int32 7 by 2 gives 3.5 and not 3,
    // 0x7FFFFFFF + 1 gives 2147483648 and not the minimum, and int32 -1 by 0 gives minus infinity
    // instead of a report. Mod follows floating-point remainder rules: an infinite dividend gives
    // NaN, an infinite divisor leaves the dividend 3 as it is, and an unset divisor counts as NaN.
    const std::vector<Case> cases = {
        {"mode 1 add of a string and a real concatenates",
         Returning(Binary(VM_OP_ADD, VString("a"), V(DynValue_Real(2)), 1), VM_TYPE_VARIABLE), {VALUE_STRING, 0, "a2"}},
        {"mode 1 add of numbers adds", Returning(Binary(VM_OP_ADD, I(2), D(0.5), 1), VM_TYPE_VARIABLE), {VALUE_REAL, 2.5}},
        {"mode 2 add takes numbers", Returning(Binary(VM_OP_ADD, VString("4"), I(2), 2), VM_TYPE_VARIABLE),
         {VALUE_REAL, 6}},
        {"mode 1 sub", Returning(Binary(VM_OP_SUB, VString("5"), I(7), 1), VM_TYPE_VARIABLE), {VALUE_REAL, -2}},
        {"mode 1 mul", Returning(Binary(VM_OP_MUL, D(1.5), I(4), 1), VM_TYPE_VARIABLE), {VALUE_REAL, 6}},
        {"mode 1 div by 0", Returning(Binary(VM_OP_DIV, I(-1), I(0), 1), VM_TYPE_VARIABLE), {VALUE_REAL, -kInf}},
        {"mode 1 mod", Returning(Binary(VM_OP_MOD, D(-5.5), I(2), 1), VM_TYPE_VARIABLE), {VALUE_REAL, -1.5}},
        {"mode 1 mod of an infinite dividend", Returning(Binary(VM_OP_MOD, D(kInf), I(2), 1), VM_TYPE_VARIABLE),
         {VALUE_REAL, kNaN}},
        {"mode 1 mod by an unset value", Returning(Binary(VM_OP_MOD, I(1), Unset(), 1), VM_TYPE_VARIABLE),
         {VALUE_REAL, kNaN}},
        {"mode 1 mod by an infinite divisor", Returning(Binary(VM_OP_MOD, D(3), D(kInf), 1), VM_TYPE_VARIABLE),
         {VALUE_REAL, 3}},
        // Numbers held in variables: every kind converts to its number and the result is a real,
        // never an integer that wraps.
        {"mode 1 add of two int32 variables is a real", Returning(Binary(VM_OP_ADD, VInt32(2), VInt32(5), 1),
         VM_TYPE_VARIABLE), {VALUE_REAL, 7}},
        {"mode 1 add past the int32 range does not wrap",
         Returning(Binary(VM_OP_ADD, VInt32(0x7FFFFFFF), I(1), 1), VM_TYPE_VARIABLE), {VALUE_REAL, 2147483648.0}},
        {"mode 1 mul of int32 variables is the real product",
         Returning(Binary(VM_OP_MUL, VInt32(0x10000), VInt32(0x10000), 1), VM_TYPE_VARIABLE),
         {VALUE_REAL, 4294967296.0}},
        {"mode 1 div of int32 variables is a real quotient",
         Returning(Binary(VM_OP_DIV, VInt32(7), VInt32(2), 1), VM_TYPE_VARIABLE), {VALUE_REAL, 3.5}},
        {"mode 1 sub of a bool variable", Returning(Binary(VM_OP_SUB, V(BoolValue(true)), I(3), 1), VM_TYPE_VARIABLE),
         {VALUE_REAL, -2}},
        {"mode 1 add of two bool variables", Returning(Binary(VM_OP_ADD, V(BoolValue(true)), V(BoolValue(true)), 1),
         VM_TYPE_VARIABLE), {VALUE_REAL, 2}},
        {"mode 1 div of real variables by zero", Returning(Binary(VM_OP_DIV, V(DynValue_Real(-0.0)),
         V(DynValue_Real(0)), 1), VM_TYPE_VARIABLE), {VALUE_REAL, kNaN}},
        {"mode 1 sub of real variables keeps a negative zero",
         Returning(Binary(VM_OP_SUB, V(DynValue_Real(-0.0)), V(DynValue_Real(0)), 1), VM_TYPE_VARIABLE),
         {VALUE_REAL, -0.0}},
        {"mode 1 add of an int64 variable and a real", Returning(Binary(VM_OP_ADD, VInt64(1LL << 40), D(0.5), 1),
         VM_TYPE_VARIABLE), {VALUE_REAL, 1099511627776.5}},
        {"mode 1 mul of a real entry by an int32 entry is a real variable",
         Returning(Binary(VM_OP_MUL, D(0.5), I(3), 1), VM_TYPE_VARIABLE), {VALUE_REAL, 1.5}},
    };
    CheckAll(cases);
}

// The digit between the colons tells which operand was refused when it is a variable: 2 is the
// left one and 1 the right one, as in "DoSub :2:" for an undefined left side and "DoDiv :1:" for a
// string on the right. A string entry that isn't a variable is reported by sub and mod without a
// digit. Mul names neither itself nor the side for a pointer or a null.
TEST_F(ArithmeticTest, ReportsNameTheOperatorAndTheOperand) {
    // Each row holds the code, the number expected with the report and the text. The divisor is
    // tested after conversion: rem truncates 0.5 and -0.9 to 0 and reports both, and mod treats a
    // real divisor as tiny as 1e-11 as zero. Integer division by 0 is reported as well, whereas
    // the typed real division gives an infinity or NaN.
    const ErrorCase cases[] = {
        {Binary(VM_OP_ADD, VString("a"), V(DynValue_Real(2))), -1, "DoAdd :: Execution Error"},
        {Binary(VM_OP_ADD, B(1), I(2)), -1, "DoAdd :: Execution Error"},
        {Binary(VM_OP_ADD, I(1), VArray()), -1, "DoAdd :1: illegal array use"},
        {Binary(VM_OP_SUB, VKind(VALUE_UNDEFINED), I(1)), -1, "DoSub :2: undefined value"},
        {Binary(VM_OP_SUB, VKind(VALUE_NULL), I(1)), -1, "DoSub :2: Malformed variable"},
        {Binary(VM_OP_SUB, S("a"), I(1)), -1, "DoSub :: Execution Engine - Cannot operate on string type"},
        {Binary(VM_OP_MUL, I(1), VKind(VALUE_PTR)), -1, "illegal pointer use"},
        {Binary(VM_OP_MUL, I(1), VKind(VALUE_NULL)), -1, "Variable is malformed"},
        {Binary(VM_OP_DIV, I(1), I(0)), -1, "DoDiv :: Divide by zero"},
        {Binary(VM_OP_DIV, L(1), I(0)), -1, "DoDiv :: Divide by zero"},
        {Binary(VM_OP_DIV, I(1), VString("2")), -1, "DoDiv :1: Execution Engine - Cannot operate on string type"},
        {Binary(VM_OP_REM, D(7.9), D(0.5)), -1, "DoRem :: Divide by zero"},
        {Binary(VM_OP_REM, I(7), D(-0.9)), -1, "DoRem :: Divide by zero"},
        {Binary(VM_OP_MOD, D(-7), D(1e-11)), -1, "DoMod :: Divide by zero"},
        {Binary(VM_OP_MOD, I(7), I(0)), -1, "DoMod :: Divide by zero"},
        {Binary(VM_OP_MOD, S("7"), I(1)), -1, "DoMod :: Execution Engine - Cannot operate on string type"},
    };
    ExpectErrors(cases);
}

// An operand that is unset, and not merely undefined, raises a ReferenceError here, and the number
// expected with it is 1 where the typed reports have -1. Mod is an exception among the operators
// tested: it takes an unset divisor as NaN.
TEST_F(ArithmeticTest, ObjectModelFormsThrowForUnsetValues) {
    g_ObjectModelEnabled = true;
    // The wording depends on the operator, the side and the mode. Mode 1 add ends its text with
    // "operator", mode 2 add stops after the quoted sign, and mul speaks of the lhs, so a shared
    // message would break these rows.
    const ErrorCase cases[] = {
        {Binary(VM_OP_ADD, Unset(), I(1), 1), 1, "ReferenceError: could not find variable before '+' operator"},
        {Binary(VM_OP_ADD, I(1), Unset(), 1), 1, "ReferenceError: could not find variable after '+' operator"},
        {Binary(VM_OP_ADD, I(1), Unset(), 2), 1, "ReferenceError: could not find variable after '+'"},
        {Binary(VM_OP_SUB, I(1), Unset(), 1), 1, "ReferenceError: could not find variable after '-'"},
        {Binary(VM_OP_MUL, Unset(), I(1), 1), 1, "ReferenceError: could not find lhs variable on multiply"},
        {Binary(VM_OP_SUB, Unset(), I(1), 1), 1, "ReferenceError: could not find variable before '-'"},
    };
    ExpectErrors(cases);
}

class BitwiseTest : public OperatorTest {};

// Reals are truncated to 64-bit integers, worked on and turned back into reals: 6.9 and 3.2 become
// 6 & 3 = 2. Integer entries keep their own width, and a bool with an int32 gives an int32. Values
// with no 64-bit counterpart, here NaN, 1e300 and infinity, become the lowest int64, so the not of
// infinity is the highest int64, which as a double rounds to 2^63.
TEST_F(BitwiseTest, TypedFormsWorkOnIntegers) {
    // Shift counts depend on the width. An int32 count is masked, so 33 acts as 1, but an int64
    // shifted by 64 or more has lost all its bits: left gives 0, right gives the sign, -1 for -8,
    // or 0 when unsigned. Int32 1 shifted left by 31.5 uses 31 and sets the sign bit, giving
    // -2147483648. Int32 -8 shifted right by a real 1 is shifted with its sign to 0xFFFFFFFC, and
    // those 32 bits are then read as unsigned, giving 4294967292.
    const std::vector<Case> cases = {
        {"and of reals truncates", Returning(Binary(VM_OP_AND, D(6.9), D(3.2)), VM_TYPE_DOUBLE), {VALUE_REAL, 2}},
        {"or of int32 and int64", Returning(Binary(VM_OP_OR, I(16), L(1LL << 40)), VM_TYPE_LONG),
         {VALUE_REAL, static_cast<double>(16 | (1LL << 40))}},
        {"xor of int32s", Returning(Binary(VM_OP_XOR, I(6), I(3)), VM_TYPE_INT), {VALUE_REAL, 5}},
        {"xor of bools 1 and 1", Returning(Binary(VM_OP_XOR, B(1), B(1)), VM_TYPE_BOOL), {VALUE_BOOL, 0}},
        {"xor of bools 1 and 0", Returning(Binary(VM_OP_XOR, B(1), B(0)), VM_TYPE_BOOL), {VALUE_BOOL, 1}},
        {"and of bools 2 and 1 is logical", Returning(Binary(VM_OP_AND, B(2), B(1)), VM_TYPE_BOOL), {VALUE_BOOL, 0}},
        {"or of a bool and an int32 is an int32", Returning(Binary(VM_OP_OR, B(1), I(4)), VM_TYPE_INT), {VALUE_REAL, 5}},
        {"and of NaN and 1e300 takes the lowest integers",
         Returning(Binary(VM_OP_AND, D(kNaN), D(1e300)), VM_TYPE_DOUBLE), {VALUE_REAL, -9223372036854775808.0}},
        {"and of variables", Returning(Binary(VM_OP_AND, VInt32(12), V(DynValue_Real(10))), VM_TYPE_VARIABLE),
         {VALUE_REAL, 8}},
        {"shl of int32 1 by 33 masks the count", Returning(Binary(VM_OP_SHL, I(1), I(33)), VM_TYPE_INT), {VALUE_REAL, 2}},
        {"shl of int64 1 by 33", Returning(Binary(VM_OP_SHL, L(1), I(33)), VM_TYPE_LONG), {VALUE_REAL, 8589934592.0}},
        {"shl of int64 by 64 or more is 0", Returning(Binary(VM_OP_SHL, L(1), I(64)), VM_TYPE_LONG), {VALUE_REAL, 0}},
        {"shl by a count of NaN", Returning(Binary(VM_OP_SHL, D(3), D(kNaN)), VM_TYPE_DOUBLE), {VALUE_REAL, 3}},
        {"shl of int32 by a real gives a real", Returning(Binary(VM_OP_SHL, I(1), D(31.5)), VM_TYPE_DOUBLE),
         {VALUE_REAL, -2147483648.0}},
        {"shr of int32 -8 by 1", Returning(Binary(VM_OP_SHR, I(-8), I(1)), VM_TYPE_INT), {VALUE_REAL, -4}},
        {"unsigned shr of int32 -8 by 2", Returning(Binary(VM_OP_SHR, I(-8), I(2), 0, kUnsigned), VM_TYPE_INT),
         {VALUE_REAL, 1073741822}},
        {"shr of int32 by a real reads unsigned", Returning(Binary(VM_OP_SHR, I(-8), D(1)), VM_TYPE_DOUBLE),
         {VALUE_REAL, 4294967292.0}},
        {"shr of int64 by 70 fills with the sign", Returning(Binary(VM_OP_SHR, L(-8), I(70)), VM_TYPE_LONG),
         {VALUE_REAL, -1}},
        {"unsigned shr of int64 by 70 is 0", Returning(Binary(VM_OP_SHR, L(-8), I(70), 0, kUnsigned), VM_TYPE_LONG),
         {VALUE_REAL, 0}},
        {"neg of the int32 minimum wraps", Returning(Unary(VM_OP_NEG, I(std::numeric_limits<int32_t>::min())), VM_TYPE_INT),
         {VALUE_REAL, -2147483648.0}},
        {"neg of an int32 variable", Returning(Unary(VM_OP_NEG, VInt32(5)), VM_TYPE_VARIABLE), {VALUE_INT32, -5}},
        {"neg of a bool variable keeps its kind", Returning(Unary(VM_OP_NEG, VKindReal(VALUE_BOOL, 1)), VM_TYPE_VARIABLE),
         {VALUE_BOOL, -1}},
        {"not of bool 2", Returning(Unary(VM_OP_NOT, B(2)), VM_TYPE_BOOL), {VALUE_BOOL, 0}},
        {"not of bool 0", Returning(Unary(VM_OP_NOT, B(0)), VM_TYPE_BOOL), {VALUE_BOOL, 1}},
        {"not of a real", Returning(Unary(VM_OP_NOT, D(5.7)), VM_TYPE_DOUBLE), {VALUE_REAL, -6}},
        {"not of an infinity", Returning(Unary(VM_OP_NOT, D(kInf)), VM_TYPE_DOUBLE), {VALUE_REAL, 9223372036854775807.0}},
        {"not of an int64 variable", Returning(Unary(VM_OP_NOT, VInt64(0)), VM_TYPE_VARIABLE), {VALUE_INT64, -1}},
    };
    CheckAll(cases);
}

// Operands are brought to 32 bits whatever they were: 4294967295 becomes all ones, so and with 5
// leaves 5. Shift counts are masked as for int32, and 33 again acts as 1.
TEST_F(BitwiseTest, ObjectModelFormsWorkOn32Bits) {
    g_ObjectModelEnabled = true;
    // For the unary instructions the mode selects a different operation, not only a conversion.
    // NEG negates in mode 1 but is unary plus in mode 2, so "3" gives -3 or 3. NOT is logical in
    // mode 1 and leaves a bool entry, read with VM_TYPE_BOOL, and is bitwise in mode 2, where -1.5
    // truncates to -1 and ~(-1) is 0.
    const std::vector<Case> cases = {
        {"and", Returning(Binary(VM_OP_AND, D(4294967295.0), I(5), 1), VM_TYPE_VARIABLE), {VALUE_REAL, 5}},
        {"or of a text", Returning(Binary(VM_OP_OR, VString("8"), I(1), 1), VM_TYPE_VARIABLE), {VALUE_REAL, 9}},
        {"xor", Returning(Binary(VM_OP_XOR, I(-1), I(1), 1), VM_TYPE_VARIABLE), {VALUE_REAL, -2}},
        {"shl by 33", Returning(Binary(VM_OP_SHL, I(1), I(33), 1), VM_TYPE_VARIABLE), {VALUE_REAL, 2}},
        {"shr", Returning(Binary(VM_OP_SHR, I(-8), I(1), 1), VM_TYPE_VARIABLE), {VALUE_REAL, -4}},
        {"unsigned shr", Returning(Binary(VM_OP_SHR, I(-1), I(28), 1, kUnsigned), VM_TYPE_VARIABLE), {VALUE_REAL, 15}},
        {"neg of a text", Returning(Unary(VM_OP_NEG, VString("3"), 1), VM_TYPE_VARIABLE), {VALUE_REAL, -3}},
        {"unary plus", Returning(Unary(VM_OP_NEG, VString("3"), 2), VM_TYPE_VARIABLE), {VALUE_REAL, 3}},
        {"logical not", Returning(Unary(VM_OP_NOT, VString(""), 1), VM_TYPE_BOOL), {VALUE_BOOL, 1}},
        {"bitwise not", Returning(Unary(VM_OP_NOT, D(-1.5), 2), VM_TYPE_VARIABLE), {VALUE_REAL, 0}},
    };
    CheckAll(cases);
}

// The object model is on for both runs, so it is the mode argument, and not the global switch,
// that separates the typed negation from the converting one.
TEST_F(BitwiseTest, NegOfNaNFlipsItsSignOnlyInTheTypedForm) {
    g_ObjectModelEnabled = true;
    // Both signs are tried, since a form that always set or always cleared the sign bit would pass
    // with one of them. A NaN compares unequal even to itself, so the checks use isnan and
    // signbit.
    for (const double nan : {kNaN, -kNaN}) {
        const DynValue typed = Run(Returning(Unary(VM_OP_NEG, D(nan)), VM_TYPE_DOUBLE));
        EXPECT_TRUE(std::isnan(typed.real));
        EXPECT_NE(std::signbit(typed.real), std::signbit(nan));
        const DynValue value = Run(Returning(Unary(VM_OP_NEG, D(nan), 1), VM_TYPE_VARIABLE));
        EXPECT_TRUE(std::isnan(value.real));
        EXPECT_EQ(std::signbit(value.real), std::signbit(nan));
    }
}

// The digits follow the binary rule, 2 for left and 1 for right, and the single operand of neg is
// 1. Several texts depart from it: shl gives 2 even for a plain string entry, and not gives no
// digit for a pointer variable.
TEST_F(BitwiseTest, Reports) {
    // A string entry and a string variable can take different paths: xor reports a general
    // execution error for the first and names the string type for the second. Shl refuses a bool
    // entry, although and, or and xor accept one.
    const ErrorCase cases[] = {
        {Binary(VM_OP_AND, S("a"), I(1)), -1, "DoAnd :: Execution Engine - Cannot operate on string type"},
        {Binary(VM_OP_OR, I(1), VString("a")), -1, "DoOr :1: Execution Engine - Cannot operate on string type"},
        {Binary(VM_OP_XOR, S("a"), I(1)), -1, "DoXor :: Execution Error"},
        {Binary(VM_OP_XOR, VString("a"), I(1)), -1, "DoXor :2: Execution Engine - Cannot operate on string type"},
        {Binary(VM_OP_SHL, S("a"), I(1)), -1, "DoShl :2: Execution Engine - Cannot operate on string type"},
        {Binary(VM_OP_SHL, I(1), VKind(VALUE_PTR)), -1, "DoShl :: illegal pointer use"},
        {Binary(VM_OP_SHL, B(1), I(1)), -1, "DoShl :: Execution Error"},
        {Binary(VM_OP_SHR, VArray(), I(1)), -1, "DoShr :2: illegal array use"},
        {Unary(VM_OP_NEG, VString("a")), -1, "DoNeg :1: Execution Engine - Cannot operate on string type"},
        {Unary(VM_OP_NEG, S("a")), -1, "DoNeg :: Execution Engine - Cannot operate on string type"},
        {Unary(VM_OP_NEG, VKind(VALUE_UNDEFINED)), -1, "DoNeg :1: undefined value"},
        {Unary(VM_OP_NOT, VKind(VALUE_PTR)), -1, "DoNot :: Malformed variable"},
    };
    ExpectErrors(cases);
}

}  // namespace KW_LOCAL
}  // namespace
