/*
 * Checks the script engine's Date family: the constructor, its static functions, the ISO text of a
 * date and the way the objects are wired together. Most cases call the C++ entry points directly
 * and read the results back from own entries of the objects. Where an expectation can also be
 * written as plain script, it goes to ExpectNodeAgrees with the same values. Failures need another
 * route: a script exception that nothing handles ends in an exit, so ExpectThrows catches the exit
 * and searches the text printed before it.
 */
#include <cmath>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/tests/support/TestExit.h"
#include "script/DateArithmetic.h"
#include "script/DateObjects.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/ObjectModelInit.h"
#include "script/WellKnownObjects.h"
#include "script/tests/FamilyStartupFixture.h"

namespace {
namespace KW_LOCAL {

class DateTest : public FamilyStartupTest<JS_InitDate, &g_JSDatePrototype> {
protected:
    static ZUObjectBase* Constructor() { return JS_ObjectOf(JS_OwnEntry(g_pGlobalObject, "Date")); }
    // Gives null for a name the object does not own, so a test can assert on the result before it
    // reads through it.
    static ZUObjectBase* Member(ZUObjectBase* object, const char* name) {
        const DynValue* entry = JS_OwnEntry(object, name);
        return entry ? JS_ObjectOf(entry) : nullptr;
    }
    // Takes ownership of the arguments: they are freed once the constructor has returned, so a
    // String made inline in the call is not leaked and must not be used afterwards.
    static ZUObjectBase* NewDate(std::vector<DynValue> args) {
        DynValue out = JS_Unset();
        JS_ConstructDate(&out, Constructor(), nullptr, static_cast<int32_t>(args.size()), args.data());
        for (DynValue& a : args) DynValue_Free(&a);
        return JS_ObjectOf(&out);
    }
    // Reads the stored number itself, with no clipping or rounding in between. The entry is not
    // checked, so the object must own a [[PrimitiveValue]]; the Date prototype, for one, does not.
    static double TimeOf(ZUObjectBase* date) { return JS_OwnEntry(date, "[[PrimitiveValue]]")->real; }
    // The text is copied into a std::string before the script value is freed, so the result does
    // not depend on that value's lifetime.
    static std::string ISOText(ZUObjectBase* self) {
        DynValue text = JS_Unset();
        JS_DateToISOString(&text, self, self, 0, nullptr);
        std::string s = Text(text);
        DynValue_Free(&text);
        return s;
    }
    // Runs the action, which must end in an uncaught script exception with this text.
    static void ExpectThrows(const char* what, const std::function<void()>& action, const char* exception) {
        // The guard has to exist before the action runs, because the printed text is read from it
        // afterwards.
        TestExitGuard guard;
        EXPECT_EQ(CatchExit(action), 1) << what;
        // This is a substring search, so the exception given may be just the start of the printed
        // one.
        EXPECT_NE(guard.MainText().find(std::string("Unable to find a handler for exception ") + exception),
                  std::string::npos)
            << what << ": " << guard.MainText();
    }
};

TEST_F(DateTest, UTCReadsTheFieldsOfADate) {
    // Years 0 to 99 count from 1900, after the fraction is dropped: 99.7 becomes 99 and then 1999,
    // while 100 stays the year 100. Fields past their range carry over: hour 24 of 1 January 2020
    // is midnight of 2 January, and month 13 of 2020 is February 2021.
    struct Case {
        std::vector<double> fields;
        double time;
    } cases[] = {
        {{99, 0}, 915148800000.0},
        {{100, 0}, -59011459200000.0},
        {{0, 0}, -2208988800000.0},
        {{2020}, 1577836800000.0},
        {{2020, 0, 2, 3, 4, 5, 6}, 1577934245006.0},
        {{2020, 0, 1, 24}, 1577923200000.0},
        {{2020, 13}, 1612137600000.0},
        {{99.7, 0}, 915148800000.0},
        {{2020, 0, 1, 0, 0, 0, 0, 999}, 1577836800000.0},   // an eighth argument is not read
    };
    const ZUObjectBase* utc = Member(Constructor(), "UTC");
    ASSERT_NE(utc, nullptr);
    for (const Case& c : cases) {
        std::vector<DynValue> args;
        for (double f : c.fields) args.push_back(DynValue_Real(f));
        DynValue result = JS_Unset();
        JS_DateUTC(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        EXPECT_EQ(result.real, c.time) << c.fields[0];
    }
    // Year 300000 is past 275760, the last year of the valid range, so the result is clipped to
    // NaN. NaN equals nothing, itself included, which is why isnan is used here and not EXPECT_EQ.
    DynValue far[] = {DynValue_Real(300000), DynValue_Real(0)};
    DynValue result = JS_Unset();
    JS_DateUTC(&result, nullptr, nullptr, 2, far);
    EXPECT_TRUE(std::isnan(result.real));

    ExpectNodeAgrees("console.log(Date.UTC(99, 0)); console.log(Date.UTC(100, 0)); console.log(Date.UTC(2020, 13));"
                     "console.log(Date.UTC(2020, 0, 2, 3, 4, 5, 6));",
                     {"915148800000", "-59011459200000", "1612137600000", "1577934245006"});
}

TEST_F(DateTest, ParseReadsTheISOFormAsFarAsItMatches) {
    // An offset is subtracted to reach UTC: 03:04:05.006+01:00 is 02:04:05.006Z, 3600000 ms less
    // than the Z form, and -02:30 adds 9000000 ms. Reading stops at the first part that does not
    // match and keeps what came before, so "2020-01-02x03:04" is midnight of 2 January.
    struct Case {
        const char* text;
        double time;
    } cases[] = {
        {"2020-01-02T03:04:05.006+01:00", 1577930645006.0},
        {"2020-01-02T03:04:05.006-02:30", 1577943245006.0},
        {"2020-01-02T03:04:05.006Z", 1577934245006.0},
        {"2020-01-02T03:04:05.006+01", 1577930645006.0},
        {"2020-01-02T03:04", 1577934240000.0},
        {"2020-01", 1577836800000.0},
        {"2020", 1577836800000.0},
        {"2020-1", 1577836800000.0},         // a field cut short is not read
        {"2020-01-02x03:04", 1577923200000.0},
        {"", 0.0},
    };
    // Each text goes through the plain parser and through the script function, which must give the
    // same time.
    for (const Case& c : cases) {
        EXPECT_EQ(JS_DateParseText(c.text), c.time) << c.text;
        DynValue arg = String(c.text);
        DynValue result = JS_Unset();
        JS_DateParse(&result, nullptr, nullptr, 1, &arg);
        EXPECT_EQ(result.real, c.time) << c.text;
        DynValue_Free(&arg);
    }
    // The date-time without an offset is not in this list: ECMAScript reads such a text as local
    // time, so Node's answer would depend on the machine's time zone.
    ExpectNodeAgrees("for (const t of ['2020-01-02T03:04:05.006+01:00', '2020-01-02T03:04:05.006-02:30',"
                     " '2020-01-02T03:04:05.006Z', '2020-01']) console.log(Date.parse(t));",
                     {"1577930645006", "1577943245006", "1577934245006", "1577836800000"});
}

TEST_F(DateTest, ConstructingDates) {
    // Whole seconds, like the time of a new Date, so the lower bound holds even when both fall
    // within the same second.
    const double before = static_cast<double>(std::time(nullptr)) * 1000.0;
    ZUObjectBase* now = NewDate({});
    ASSERT_NE(now, nullptr);
    EXPECT_STREQ(JS_ClassOf(now), "Date");
    EXPECT_EQ(JS_PrototypeOf(now), g_JSDatePrototype);
    EXPECT_EQ(std::fmod(TimeOf(now), 1000.0), 0.0);
    EXPECT_GE(TimeOf(now), before);
    // A minute of slack keeps a slow run from failing while still catching a wrong unit or epoch.
    EXPECT_LE(TimeOf(now), before + 60000);

    DynValue nowResult = JS_Unset();
    JS_DateNow(&nowResult, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(std::fmod(nowResult.real, 1000.0), 0.0);

    EXPECT_EQ(TimeOf(NewDate({String("2020-01")})), 1577836800000.0);
    EXPECT_EQ(TimeOf(NewDate({DynValue_Real(86400000.5)})), 86400000.5);   // one argument: not clipped
    EXPECT_EQ(TimeOf(NewDate({DynValue_Real(1e300)})), 1e300);
    EXPECT_EQ(TimeOf(NewDate({DynValue_Real(2020), DynValue_Real(0), DynValue_Real(2)})), 1577923200000.0);
    // Two or more numbers are calendar fields, and their result is clipped: year 300000 gives NaN,
    // though a single 1e300 above is kept as it is.
    EXPECT_TRUE(std::isnan(TimeOf(NewDate({DynValue_Real(300000), DynValue_Real(0)}))));
    // Only a value whose kind is text is parsed: a number is a time value.
    EXPECT_EQ(TimeOf(NewDate({DynValue_Real(2020)})), 2020.0);
}

TEST_F(DateTest, ISOTextOfTimeValues) {
    // The time of day counts forward from midnight for negative times too: -1 is 86399999 ms into
    // the day before the epoch, hence 23:59:59.999. Day 11016 is 29 February 2000.
    struct Case {
        double time;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {1577930645006.0, "2020-01-02T02:04:05.006Z"},
        {kMsPerDay * 11016 + 1, "2000-02-29T00:00:00.001Z"},
        {-62135596800000.0, "0001-01-01T00:00:00.000Z"},
        {253402300799999.0, "9999-12-31T23:59:59.999Z"},
    };
    std::string nodeProgram;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        DynValue date = JS_Unset();
        JS_MakeDate(&date, c.time);
        EXPECT_EQ(ISOText(JS_ObjectOf(&date)), c.text) << c.time;
        // The cast writes the time as a whole number, -1 and not -1.000000. Program and expected
        // texts grow together, one printed line for each case.
        nodeProgram += "console.log(new Date(" + std::to_string(static_cast<long long>(c.time)) + ").toISOString());";
        expected.push_back(c.text);
    }
    ExpectNodeAgrees(nodeProgram, expected);

    // Any object with its own primitive value prints, a Number object among them.
    ZUObjectBase* number = Ordinary(nullptr, "Number");
    number->SetRealProperty("[[PrimitiveValue]]", 0, 0);
    EXPECT_EQ(ISOText(number), "1970-01-01T00:00:00.000Z");
}

// The one-argument constructor keeps any time value, and the text goes on past the standard's
// range as the calendar does. Worked out with Python's datetime on the same instant moved back
// by whole 400-year cycles of 146097 days (the Gregorian calendar repeats after one).
TEST_F(DateTest, ISOTextPastTheValidRange) {
    // ECMAScript's own Date turns times beyond kMaxTimeValue into NaN, so Node cannot confirm
    // these rows. The year is printed with as many digits as it needs and no plus sign. Near 2^63
    // neighbouring reals are 1024 apart below it, so the last row is 2^63 - 1024.
    struct Case {
        double time;
        const char* text;
    } cases[] = {
        {kMaxTimeValue, "275760-09-13T00:00:00.000Z"},
        {kMaxTimeValue + 1, "275760-09-13T00:00:00.001Z"},
        {kMaxTimeValue + 86399999, "275760-09-13T23:59:59.999Z"},
        {9007199254740992.0, "287396-10-12T08:59:00.992Z"},          // 2^53
        {1e18, "31690708-07-05T01:46:40.000Z"},
        {9223372036854774784.0, "292278994-08-17T07:12:54.784Z"},   // the last real below 2^63
    };
    for (const Case& c : cases) {
        ZUObjectBase* date = NewDate({DynValue_Real(c.time)});
        // Checked before the text, to show that the constructor kept the value and that the text
        // is made from this very time.
        EXPECT_EQ(TimeOf(date), c.time);
        EXPECT_EQ(ISOText(date), c.text) << c.time;
    }
}

TEST_F(DateTest, ISOTextRefusesWhatHasNoValidTime) {
    ZUObjectBase* plain = Ordinary();
    ExpectThrows("an object without a primitive value", [&] { ISOText(plain); }, "RangeError: NoMessage");
    // The two-argument form is used because it clips, which leaves a Date object holding NaN.
    ZUObjectBase* invalid = NewDate({DynValue_Real(300000), DynValue_Real(0)});
    ExpectThrows("a NaN time", [&] { ISOText(invalid); }, "RangeError: NoMessage");
    // Times whose milliseconds 64 bits cannot count.
    const double beyond[] = {9223372036854775808.0, -9223372036854777856.0, 1e300, -1e300, HUGE_VAL, -HUGE_VAL};
    // The first value is 2^63, one past the largest 64-bit integer; the second is -(2^63 + 2048),
    // the next real below -2^63, which itself still fits. These dates come from JS_MakeDate, and
    // their message differs from the one for NaN or a missing value.
    for (double t : beyond) {
        DynValue far = JS_Unset();
        JS_MakeDate(&far, t);
        ExpectThrows(std::to_string(t).c_str(), [&] { ISOText(JS_ObjectOf(&far)); }, "RangeError: Invalid time value");
    }
}

TEST_F(DateTest, TheConstructorAndPrototypeAreWired) {
    ZUObjectBase* date = Constructor();
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(JS_OwnEntry(g_pGlobalObject, "Date")->flags, 0u);
    EXPECT_EQ(JS_OwnPointer(date, "[[Construct]]"), reinterpret_cast<void*>(&JS_ConstructDate));
    EXPECT_EQ(JS_OwnPointer(date, "[[Call_Cpp]]"), reinterpret_cast<void*>(&JS_DateCalled));
    EXPECT_EQ(JS_OwnEntry(date, "length")->real, 7);
    // Slot 0 of the constructor holds the prototype object, the same one that links back through
    // its "constructor" entry below.
    EXPECT_EQ(JS_ObjectOf(&date->m_pSlots[0]), g_JSDatePrototype);
    EXPECT_EQ(date->m_pSlots[0].flags, static_cast<uint32_t>(PROP_WRITABLE | PROP_CONFIGURABLE));

    struct Static {
        const char* name;
        double length;
    } statics[] = {{"now", 0}, {"UTC", 7}, {"parse", 0}};
    for (const Static& s : statics) {
        ZUObjectBase* f = Member(date, s.name);
        ASSERT_NE(f, nullptr) << s.name;
        EXPECT_EQ(JS_OwnEntry(date, s.name)->flags, 0u) << s.name;
        EXPECT_EQ(JS_OwnEntry(f, "length")->real, s.length) << s.name;
    }

    ZUObjectBase* prototype = g_JSDatePrototype;
    EXPECT_STREQ(JS_ClassOf(prototype), "Date");
    EXPECT_EQ(JS_PrototypeOf(prototype), g_JSObjectPrototype);
    // The prototype has the class name Date but no time of its own, so the class alone does not
    // show that a time can be read.
    EXPECT_EQ(JS_OwnEntry(prototype, "[[PrimitiveValue]]"), nullptr);
    EXPECT_EQ(Member(prototype, "constructor"), date);
    EXPECT_EQ(JS_OwnEntry(prototype, "constructor")->flags, 0u);
    EXPECT_EQ(JS_OwnPointer(Member(prototype, "toISOString"), "[[Call_Cpp]]"),
              reinterpret_cast<void*>(&JS_DateToISOString));
}

TEST_F(DateTest, EveryOtherMemberIsUnimplemented) {
    // A name that gains an implementation has to leave this list, since each one is expected to
    // throw when called.
    const char* names[] = {
        "toString", "toDateString", "toTimeString", "toLocaleString", "toLocaleDateString", "toLocaleTimeString",
        "valueOf", "getTime", "getFullYear", "getUTCFullYear", "getMonth", "getUTCMonth", "getDate", "getUTCDate",
        "getDay", "getUTCDay", "getHours", "getUTCHours", "getMinutes", "getUTCMinutes", "getSeconds",
        "getUTCSeconds", "getMilliseconds", "getUTCMilliseconds", "getTimezoneOffset", "setTime",
        "setMilliseconds", "setUTCMilliseconds", "setSeconds", "setUTCSeconds", "setMinutes", "setUTCMinutes",
        "setHours", "setUTCHours", "setDate", "setUTCDate", "setMonth", "setUTCMonth", "setFullYear",
        "setUTCFullYear", "toUTCString", "toJSON",
    };
    ZUObjectBase* date = NewDate({DynValue_Real(0)});
    for (const char* name : names) {
        ZUObjectBase* f = Member(g_JSDatePrototype, name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(JS_OwnEntry(g_JSDatePrototype, name)->flags, static_cast<uint32_t>(PROP_WRITABLE | PROP_CONFIGURABLE));
        EXPECT_EQ(JS_OwnEntry(f, "length")->real, 0) << name;
        // The call goes through JS_Call with a real Date as receiver, so the exception comes from
        // the member and not from an unsuitable object.
        ExpectThrows(name, [&] {
            DynValue result = JS_Unset();
            JS_Call(date, &result, f, 0, nullptr);
        }, "ReferenceError: unimplemented function");
    }
    EXPECT_TRUE(ForInNames(g_JSDatePrototype).empty()) << "members are not enumerable";

    // Date called as a function prints a Date through its toString, which is unimplemented.
    ExpectThrows("Date called", [&] {
        DynValue result = JS_Unset();
        JS_Call(g_pGlobalObject, &result, Constructor(), 0, nullptr);
    }, "ReferenceError: unimplemented function");
}

}  // namespace KW_LOCAL
}  // namespace
