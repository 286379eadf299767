// The typed argument getters: conversions by kind, their messages and their fallbacks.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "core/tests/builtins/RegistryFixture.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

// Selects the getter a table row exercises. A new value needs a case in both GetterName and Call,
// or it ends up at their fallback returns.
enum class Getter { NumberOrPointer, Bool, Int32, UInt32, Int64, Real, Float };

const char* GetterName(Getter g) {
    switch (g) {
    case Getter::NumberOrPointer: return "NumberOrPointer";
    case Getter::Bool: return "Bool";
    case Getter::Int32: return "Int32";
    case Getter::UInt32: return "UInt32";
    case Getter::Int64: return "Int64";
    case Getter::Real: return "Real";
    case Getter::Float: return "Float";
    }
    return "?";
}

// Widens each getter's result to double so that one expected field serves all of them. The remarks
// on the cases below give what the table expects of each getter.
double Call(Getter g, DynValue* args, int p) {
    switch (g) {
    // A real is truncated toward zero and an int64 keeps its low 32 bits: 4294967301 is 2^32 + 5
    // and gives 5. NaN gives INT32_MIN, and a wrong kind falls back to -1, not 0.
    case Getter::NumberOrPointer: return Arg_GetNumberOrPointer(args, p);
    // Numbers are true only above 0.5, so 0.5 and -1 are both false. A Bool value is true for a
    // nonzero payload, which makes 0.25 and even NaN true.
    case Getter::Bool: return Arg_GetBool(args, p) ? 1.0 : 0.0;
    // NaN and the infinities give 0, while finite values out of range, such as 3e10 or the int64
    // 2^32 + 2, give INT32_MIN. Text is converted too, with unreadable text as 0.
    case Getter::Int32: return Arg_GetInt32(args, p);
    // Wraps modulo 2^32 where the Int32 getter gives INT32_MIN: -1 becomes 4294967295 and
    // 4294967297 becomes 1.
    case Getter::UInt32: return Arg_GetUInt32(args, p);
    // The cast to double is exact up to 2^53, well above the largest value the table expects,
    // 1e15.
    case Getter::Int64: return static_cast<double>(Arg_GetInt64(args, p));
    // A real argument that is NaN or infinite gives 0, but the same values read from text come
    // through: "Infinity" stays infinite and "abc" gives NaN. The text "0xFFFFFFFF" reads as -1.
    case Getter::Real: return Arg_GetReal(args, p);
    // The result is rounded to float before it is widened, so the row for 0.1 expects 0.1f as a
    // double. 16777217 is 2^24 + 1, which a float cannot hold, and gives 16777216. Strings and
    // objects are refused here, unlike in the Real getter.
    case Getter::Float: return Arg_GetFloat(args, p);
    }
    // A value that no row expects, so a getter without a case fails its test.
    return -999;
}

// How a case's argument is made.
enum class Make { Real, Bool, Int32, Int64, Pointer, String, NullString, NullObject, Undefined, Unset };

// One row of the table. MakeArgument reads number for the real, bool, int32, int64 and pointer
// kinds and text for Make::String; the null, undefined and unset kinds use neither.
struct GetterCase {
    Getter getter;
    Make make;
    double number;         // the real, bool, int32 or int64 payload
    const char* text;      // the string payload
    double expected;       // NaN means "expect NaN"
    const char* message;   // the run-time error expected, or null for none
};

const double kNaN = std::nan("");
const double kInf = HUGE_VAL;

void MakeArgument(const GetterCase& c, DynValue* out) {
    switch (c.make) {
    case Make::Real: *out = RealValue(c.number); break;
    // The payload stays a double, which lets the table try bools that are neither 0 nor 1.
    case Make::Bool: *out = BoolValue(c.number); break;
    case Make::Int32: *out = Int32Value(static_cast<int32_t>(c.number)); break;
    case Make::Int64: *out = Int64Value(static_cast<int64_t>(c.number)); break;
    // The number stands in as an address and points at nothing, so the value may be compared but
    // not followed.
    case Make::Pointer: *out = PointerValue(reinterpret_cast<void*>(static_cast<uintptr_t>(c.number))); break;
    case Make::String: DynValue_SetString(out, c.text); break;
    case Make::NullString: *out = MakeKind(VALUE_STRING, 0); break;
    case Make::NullObject: *out = MakeKind(VALUE_OBJECT, 0); break;
    case Make::Undefined: *out = MakeKind(VALUE_UNDEFINED, 0); break;
    case Make::Unset: *out = MakeKind(VALUE_UNSET, 0); break;
    }
}

using ArgGetters = RegistryTest;

// Runs the one test body below for each row of the table, with a registered function in place so
// that error messages have a name to give.
class ArgGetter : public RegistryTest, public ::testing::WithParamInterface<GetterCase> {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        // The getters are called directly, so the entry needs no handler; its name "f" is what the
        // expected messages begin with. Reading it back as entry 0 relies on the table being empty
        // after RegistryTest::SetUp.
        Function_Add("f", nullptr, -1, 0);
        Function_SetCurrent(Function_GetEntry(0));
        // Errors return to the getter so that its fallback can be seen.
        g_GameExitPathSet = true;
    }
};

TEST_P(ArgGetter, ConvertsOrReportsAndFallsBack) {
    const GetterCase& c = GetParam();
    TestExitGuard guard;
    HeldValue args[2];
    args[0].v = RealValue(111);  // a different first argument: the getter must read position 1
    MakeArgument(c, &args[1].v);
    // The getters index a contiguous array of DynValue, so the values are copied out of their
    // holders. The copies borrow any string, and args has to outlive them.
    DynValue packed[2] = {args[0].v, args[1].v};

    // Positions count from 0 but messages count from 1, so position 1 is reported as "argument 2".
    const double got = Call(c.getter, packed, 1);

    // NaN compares unequal to itself, so EXPECT_EQ could not pass for these rows.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got)) << got;
    } else {
        EXPECT_EQ(got, c.expected);
    }
    if (c.message) {
        // The whole message, up to its line end.
        EXPECT_NE(guard.MainText().find(std::string(c.message) + "\n"), std::string::npos) << guard.MainText();
        // With an exit path set, a reported error is also expected to leave this code behind.
        EXPECT_EQ(RoomChangeCode, -100);
    } else {
        // A conversion must be silent, even where the value falls back, as with NaN or unreadable
        // text.
        EXPECT_EQ(guard.MainText(), "");
    }
}

// Short names that keep each row on one line; they are undefined again at the end of the file.
#define NP Getter::NumberOrPointer
#define GB Getter::Bool
#define I32 Getter::Int32
#define U32 Getter::UInt32
#define I64 Getter::Int64
#define GR Getter::Real
#define GF Getter::Float

// Rows are grouped by getter, and each gives getter, kind, number, text, expected result and
// message. The number in parentheses in a message is the argument's kind, such as 1 for a string
// or 3 for a pointer. The Int64 getter's message carries no such number, so its row differs in
// form from the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgGetter,
    ::testing::Values(
        // Number or pointer
        GetterCase{NP, Make::Real, 3.9, nullptr, 3, nullptr},
        GetterCase{NP, Make::Real, -3.9, nullptr, -3, nullptr},
        GetterCase{NP, Make::Real, kNaN, nullptr, INT32_MIN, nullptr},
        GetterCase{NP, Make::Int32, 7, nullptr, 7, nullptr},
        GetterCase{NP, Make::Int64, 4294967301.0, nullptr, 5, nullptr},
        GetterCase{NP, Make::Pointer, 0x1234, nullptr, 0x1234, nullptr},
        GetterCase{NP, Make::Bool, 1, nullptr, -1, "f argument 2 incorrect type (13) expecting a Number or Pointer"},
        GetterCase{NP, Make::String, 0, "5", -1, "f argument 2 incorrect type (1) expecting a Number or Pointer"},
        GetterCase{NP, Make::Undefined, 0, nullptr, -1, "f argument 2 incorrect type (5) expecting a Number or Pointer"},
        // Bool
        GetterCase{GB, Make::Real, 0.5, nullptr, 0, nullptr},
        GetterCase{GB, Make::Real, 0.5000001, nullptr, 1, nullptr},
        GetterCase{GB, Make::Real, kNaN, nullptr, 0, nullptr},
        GetterCase{GB, Make::Bool, 0, nullptr, 0, nullptr},
        GetterCase{GB, Make::Bool, 0.25, nullptr, 1, nullptr},
        GetterCase{GB, Make::Bool, kNaN, nullptr, 1, nullptr},
        GetterCase{GB, Make::Int32, 1, nullptr, 1, nullptr},
        GetterCase{GB, Make::Int32, -1, nullptr, 0, nullptr},
        GetterCase{GB, Make::Int64, 2, nullptr, 1, nullptr},
        GetterCase{GB, Make::Int64, 0, nullptr, 0, nullptr},
        GetterCase{GB, Make::String, 0, "1", 0, "f argument 2 incorrect type (1) expecting a Number (ZUGB)"},
        GetterCase{GB, Make::Pointer, 8, nullptr, 0, "f argument 2 incorrect type (3) expecting a Number (ZUGB)"},
        GetterCase{GB, Make::NullObject, 0, nullptr, 0, "f argument 2 incorrect type (6) expecting a Number (ZUGB)"},
        // Int32
        GetterCase{I32, Make::Real, 2.9, nullptr, 2, nullptr},
        GetterCase{I32, Make::Real, -2.9, nullptr, -2, nullptr},
        GetterCase{I32, Make::Real, kNaN, nullptr, 0, nullptr},
        GetterCase{I32, Make::Real, kInf, nullptr, 0, nullptr},
        GetterCase{I32, Make::Real, -kInf, nullptr, 0, nullptr},
        GetterCase{I32, Make::Real, 3e10, nullptr, INT32_MIN, nullptr},
        GetterCase{I32, Make::Bool, 1, nullptr, 1, nullptr},
        GetterCase{I32, Make::String, 0, "12", 12, nullptr},
        GetterCase{I32, Make::String, 0, " 0x1F ", 31, nullptr},
        GetterCase{I32, Make::String, 0, "abc", 0, nullptr},
        GetterCase{I32, Make::String, 0, "-Infinity", 0, nullptr},
        GetterCase{I32, Make::NullString, 0, nullptr, 0, nullptr},
        GetterCase{I32, Make::NullObject, 0, nullptr, 0, nullptr},
        GetterCase{I32, Make::Int32, -77, nullptr, -77, nullptr},
        // An int64 outside the 32-bit range gives the lowest int32, as a real outside it does.
        GetterCase{I32, Make::Int64, 4294967298.0, nullptr, INT32_MIN, nullptr},
        GetterCase{I32, Make::Int64, -2147483649.0, nullptr, INT32_MIN, nullptr},
        GetterCase{I32, Make::Int64, -2147483648.0, nullptr, INT32_MIN, nullptr},
        GetterCase{I32, Make::Int64, 2147483647.0, nullptr, 2147483647, nullptr},
        GetterCase{I32, Make::Pointer, 8, nullptr, 0, "f argument 2 incorrect type (3) expecting a Number (ZUGI32)"},
        GetterCase{I32, Make::Undefined, 0, nullptr, 0, "f argument 2 incorrect type (5) expecting a Number (ZUGI32)"},
        GetterCase{I32, Make::Unset, 0, nullptr, 0,
                   "f argument 2 incorrect type (16777215) expecting a Number (ZUGI32)"},
        // UInt32
        GetterCase{U32, Make::Real, -1, nullptr, 4294967295.0, nullptr},
        GetterCase{U32, Make::Real, 4294967297.0, nullptr, 1, nullptr},
        GetterCase{U32, Make::Real, kNaN, nullptr, 0, nullptr},
        GetterCase{U32, Make::String, 0, "-1", 4294967295.0, nullptr},
        GetterCase{U32, Make::Int32, -1, nullptr, 4294967295.0, nullptr},
        GetterCase{U32, Make::Int64, 4294967296.0 + 9, nullptr, 9, nullptr},
        GetterCase{U32, Make::Pointer, 8, nullptr, 0, "f argument 2 incorrect type (3) expecting a Number (ZUGU32)"},
        // Int64
        GetterCase{I64, Make::Real, 1e15 + 0.5, nullptr, 1e15, nullptr},
        GetterCase{I64, Make::Real, kInf, nullptr, 0, nullptr},
        GetterCase{I64, Make::Int32, -5, nullptr, -5, nullptr},
        GetterCase{I64, Make::Int64, 1099511627776.0, nullptr, 1099511627776.0, nullptr},
        GetterCase{I64, Make::String, 0, "123", 123, nullptr},
        GetterCase{I64, Make::Pointer, 8, nullptr, 0, "f argument 2 incorrect type expecting a Number"},
        // Real
        GetterCase{GR, Make::Real, 2.5, nullptr, 2.5, nullptr},
        GetterCase{GR, Make::Real, kInf, nullptr, 0, nullptr},
        GetterCase{GR, Make::Real, kNaN, nullptr, 0, nullptr},
        GetterCase{GR, Make::Bool, 1, nullptr, 1, nullptr},
        GetterCase{GR, Make::String, 0, "abc", kNaN, nullptr},
        GetterCase{GR, Make::String, 0, "Infinity", kInf, nullptr},
        GetterCase{GR, Make::String, 0, "1e3", 1000, nullptr},
        GetterCase{GR, Make::String, 0, "0xFFFFFFFF", -1, nullptr},
        GetterCase{GR, Make::String, 0, "\u3000 7\u2028", 7, nullptr},
        GetterCase{GR, Make::NullObject, 0, nullptr, kNaN, nullptr},
        GetterCase{GR, Make::Int32, -3, nullptr, -3, nullptr},
        GetterCase{GR, Make::Int64, 1099511627776.0, nullptr, 1099511627776.0, nullptr},
        GetterCase{GR, Make::Pointer, 8, nullptr, 0, "f argument 2 incorrect type (3) expecting a Number (ZUGR)"},
        GetterCase{GR, Make::Undefined, 0, nullptr, 0, "f argument 2 incorrect type (5) expecting a Number (ZUGR)"},
        // Float
        GetterCase{GF, Make::Real, 0.1, nullptr, static_cast<double>(0.1f), nullptr},
        GetterCase{GF, Make::Real, -kInf, nullptr, 0, nullptr},
        GetterCase{GF, Make::Real, kNaN, nullptr, 0, nullptr},
        GetterCase{GF, Make::Int32, 3, nullptr, 3, nullptr},
        GetterCase{GF, Make::Int64, 16777217.0, nullptr, 16777216.0, nullptr},
        GetterCase{GF, Make::String, 0, "1", 0, "f argument 2 incorrect type (1) expecting a Number (ZUGF)"},
        GetterCase{GF, Make::NullObject, 0, nullptr, 0, "f argument 2 incorrect type (6) expecting a Number (ZUGF)"}),
    [](const ::testing::TestParamInfo<GetterCase>& info) {
        // GoogleTest wants unique names made of letters, digits and underscores; the index makes
        // them unique, as in NumberOrPointer_0 and Bool_9. Inserting a row therefore renames the
        // ones after it.
        return std::string(GetterName(info.param.getter)) + "_" + std::to_string(info.index);
    });

TEST_F(ArgGetters, StringGetterGivesTheTextOrNull) {
    // These tests use RegistryTest directly, without ArgGetter's SetUp, so each registers its own
    // function and decides whether an exit path is set.
    Function_Add("f", nullptr, -1, 0);
    Function_SetCurrent(Function_GetEntry(0));
    g_GameExitPathSet = true;
    TestExitGuard guard;

    HeldValue text;
    DynValue_SetString(&text.v, "hi");
    // The first element borrows the string held by text, which must stay alive while args is used.
    // The last two are a real and an int32, the kinds that must be refused.
    DynValue args[] = {text.v, MakeKind(VALUE_STRING, 0), MakeKind(VALUE_OBJECT, 0), RealValue(0), Int32Value(1)};
    EXPECT_STREQ(Arg_GetString(args, 0), "hi");
    EXPECT_EQ(Arg_GetString(args, 1), nullptr);
    EXPECT_EQ(Arg_GetString(args, 2), nullptr);
    // Checked before the refused kinds are tried, since their messages would fill the same text.
    EXPECT_EQ(guard.MainText(), "") << "no message for a null string or an object";

    EXPECT_EQ(Arg_GetString(args, 3), nullptr);
    EXPECT_NE(guard.MainText().find("f argument 4 incorrect type (0) expecting a String (ZUGS)"), std::string::npos);
    // Empties the captured text so that the next search sees only what the int32 argument reports.
    guard.ClearText();
    EXPECT_EQ(Arg_GetString(args, 4), nullptr);
    EXPECT_NE(guard.MainText().find("f argument 5 incorrect type (7) expecting a String (ZUGS)"), std::string::npos);
}

// The counterpart of the tests that set g_GameExitPathSet: here it is left alone, so the error
// does not return to the getter and CatchExit answers 1.
TEST_F(ArgGetters, AWrongArgumentEndsTheRunWithoutAnExitPath) {
    Function_Add("f", nullptr, -1, 0);
    Function_SetCurrent(Function_GetEntry(0));
    TestExitGuard guard;
    DynValue args[] = {RealValue(1)};
    EXPECT_EQ(CatchExit([&] { Arg_GetString(args, 0); }), 1);
    EXPECT_NE(guard.MainText().find("f argument 1 incorrect type (0) expecting a String (ZUGS)"), std::string::npos);
}

TEST_F(ArgGetters, MessagesNameTheBuiltinBeingCalled) {
    // C++ allows no function definition inside a function, so a static member of a local struct
    // serves as the handler.
    struct Local {
        static void Handler(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
            Arg_GetString(args, 0);
            *result = RealValue(1);
        }
    };
    Function_Add("first_builtin", Local::Handler, 1, 0);
    // Function_Add answers one more than the new entry's index, hence the - 1. Both entries share
    // a handler, so only the entry being called can account for the name in the message.
    const int index = Function_Add("string_length", Local::Handler, 1, 0) - 1;
    // Lets the handler carry on after the error, so that Function_CallByIndex returns normally.
    g_GameExitPathSet = true;
    TestExitGuard guard;
    DynValue arg = RealValue(4);
    DynValue* args[] = {&arg};
    HeldValue result;
    Function_CallByIndex(nullptr, nullptr, &result.v, 1, index, args);
    EXPECT_NE(guard.MainText().find("string_length argument 1 incorrect type (0) expecting a String (ZUGS)"),
              std::string::npos)
        << guard.MainText();
}

TEST_F(ArgGetters, ObjectsConvertThroughTheObjectModelsHook) {
    Function_Add("f", nullptr, -1, 0);
    Function_SetCurrent(Function_GetEntry(0));
    // The hook ignores its pointer, so an object value with a null payload is enough. Setting it
    // answers the previous hook, and null shows that none was installed.
    EXPECT_EQ(Value_SetObjectToNumberHook([](ZUObjectBase*) { return 42.75; }), nullptr);
    DynValue args[] = {MakeKind(VALUE_OBJECT, 0)};
    // The integer getters truncate the hook's 42.75 to 42, while the Real getter keeps the
    // fraction. The table's null-object rows, run without this hook, expect 0 from Int32 and NaN
    // from Real.
    EXPECT_EQ(Arg_GetInt32(args, 0), 42);
    EXPECT_EQ(Arg_GetUInt32(args, 0), 42u);
    EXPECT_EQ(Arg_GetInt64(args, 0), 42);
    EXPECT_EQ(Arg_GetReal(args, 0), 42.75);
}

}  // namespace KW_LOCAL
}  // namespace

#undef NP
#undef GB
#undef I32
#undef U32
#undef I64
#undef GR
#undef GF
