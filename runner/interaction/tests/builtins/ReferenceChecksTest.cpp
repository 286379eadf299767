// The date built-ins (in universal time) and the hashing and base64 built-ins against Python's
// calendar, hashlib and base64 over tables of seeded cases (date_cases.py and digest_cases.py
// beside this file, run at build time), each built-in called by its registered name as a game
// calls it.
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BuiltinFixture.h"
#include "core/tests/support/ReferenceCases.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

using kwtest::ReferenceCase;
using kwtest::ReferenceCases_Bytes;
using kwtest::ReferenceCases_HasFields;
using kwtest::ReferenceCases_Real;
using kwtest::ReferenceCases_SameReal;

// Replays tables of generated cases through the built-ins and compares the answers with those
// stored beside the inputs. A test reads its table, refuses an empty one, checks that a case has
// its fields, then turns them into arguments and calls the built-in by name. The line of the case
// is traced, so a failure names its input. At the end no run-time error may have been reported.
class ReferenceChecks : public BuiltinTest {
protected:
    // Takes its arguments as a vector because their number comes from the case. It returns a
    // value, so the lookup uses EXPECT; the ASSERT macros work only in functions returning void.
    static Value CallWith(const std::string& name, const std::vector<Value>& arguments) {
        int index = -1;
        EXPECT_TRUE(Code_Function_Find(name.c_str(), &index)) << name;
        std::vector<DynValue*> argv;
        for (const Value& a : arguments) argv.push_back(const_cast<Value*>(&a));
        Value result;
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(argv.size()), index, argv.data());
        return result;
    }
    // Reads fields first to first + count - 1, so (c, 1, 6) gives fields 1 to 6. The number of
    // fields must have been checked before.
    static std::vector<Value> Numbers(const ReferenceCase& c, size_t first, size_t count) {
        std::vector<Value> values;
        for (size_t i = first; i < first + count; ++i) values.emplace_back(ReferenceCases_Real(c.fields[i]));
        return values;
    }
};

TEST_F(ReferenceChecks, DatesInUniversalTimeMatchPythonsCalendar) {
    const std::vector<ReferenceCase> cases = kwtest::ReferenceCases_Read(KW_DATE_CASES_FILE);
    ASSERT_FALSE(cases.empty()) << KW_DATE_CASES_FILE;
    // The stored answers are in universal time; in local time they would depend on the machine's
    // zone.
    Call("date_set_timezone", {Value(1.0)});
    // The order is part of the file format: answer g of a "get" case stands in field 2 + g. With
    // 15 names, such a case has 17 fields.
    const char* const kGetters[] = {"date_get_year", "date_get_month", "date_get_day", "date_get_hour",
                                    "date_get_minute", "date_get_second", "date_get_weekday", "date_get_week",
                                    "date_get_day_of_year", "date_get_hour_of_year", "date_get_minute_of_year",
                                    "date_get_second_of_year", "date_days_in_month", "date_days_in_year",
                                    "date_leap_year"};
    // The fields each kind of case holds, its kind first.
    const std::map<std::string, size_t> kFields = {
        {"make", 8}, {"makedate", 5}, {"valid", 9}, {"get", 2 + std::size(kGetters)}, {"inc", 5}};
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A case without fields has no kind to look up, so it is treated as unknown.
        const auto known = c.fields.empty() ? kFields.end() : kFields.find(c.fields[0]);
        if (known == kFields.end()) {
            // An unknown kind counts as a failure, so a new kind in the table cannot go unchecked,
            // and the remaining cases still run.
            ADD_FAILURE() << "a case of no known kind";
            continue;
        }
        // Fields are read by index below, so a case without the right number is passed over first.
        if (!ReferenceCases_HasFields(c, known->second)) continue;
        const std::string& kind = c.fields[0];
        if (kind == "make") {
            const Value made = CallWith("date_create_datetime", Numbers(c, 1, 6));
            EXPECT_TRUE(ReferenceCases_SameReal(made.Real(), ReferenceCases_Real(c.fields[7])));
        } else if (kind == "makedate") {
            const Value made = CallWith("date_create_date", Numbers(c, 1, 3));
            EXPECT_TRUE(ReferenceCases_SameReal(made.Real(), ReferenceCases_Real(c.fields[4])));
        } else if (kind == "valid") {
            EXPECT_EQ(CallWith("date_valid_datetime", Numbers(c, 1, 6)).Real(), ReferenceCases_Real(c.fields[7]));
            // The date alone reuses fields 1 to 3 of the same case; its own answer is in field 8.
            EXPECT_EQ(CallWith("date_valid_date", Numbers(c, 1, 3)).Real(), ReferenceCases_Real(c.fields[8]));
        } else if (kind == "get") {
            const Value date(ReferenceCases_Real(c.fields[1]));
            for (size_t g = 0; g < std::size(kGetters); ++g) {
                EXPECT_EQ(CallWith(kGetters[g], {date}).Real(), ReferenceCases_Real(c.fields[2 + g])) << kGetters[g];
            }
        } else if (kind == "inc") {
            // Field 1 completes the name, so "month" would call date_inc_month. Fields 2 and 3 are
            // the arguments and 4 the answer.
            const Value stepped = CallWith("date_inc_" + c.fields[1], Numbers(c, 2, 2));
            EXPECT_TRUE(ReferenceCases_SameReal(stepped.Real(), ReferenceCases_Real(c.fields[4])));
        }
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ReferenceChecks, DigestsAndBase64MatchHashlibAndBase64) {
    const std::vector<ReferenceCase> cases = kwtest::ReferenceCases_Read(KW_DIGEST_CASES_FILE);
    ASSERT_FALSE(cases.empty()) << KW_DIGEST_CASES_FILE;
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.line);
        if (!ReferenceCases_HasFields(c, 3)) continue;  // the built-in, its input and its answer
        const std::string& name = c.fields[0];
        const Value result = CallWith(name, {Value(ReferenceCases_Bytes(c.fields[1]))});
        // Base64 answers may hold bytes that a line of text cannot, so they are stored encoded
        // like the inputs. Digests are plain hex and are compared as they stand.
        const bool textResult = name == "base64_encode" || name == "base64_decode";
        EXPECT_EQ(result.Text(), textResult ? ReferenceCases_Bytes(c.fields[2]) : c.fields[2]);
    }
    EXPECT_TRUE(Reports().empty());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
