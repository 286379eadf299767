// The maths built-ins that work in reals (rounding, powers and logarithms, the degree-radian
// conversions, dot products, the aggregates) against Python's IEEE arithmetic and math module
// over a table of seeded cases (double_precision_cases.py beside this file, run at build time),
// each called by its registered name as a game calls it and compared to the bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/support/ReferenceCases.h"
#include "storage/MathFunctions.h"
#include "storage/tests/maths/MathTestSupport.h"

namespace {
namespace KW_LOCAL {

class DoublePrecisionCheck : public MathReportTest {
protected:
    void SetUp() override {
        MathReportTest::SetUp();
        Function_FreeAll();
        InitMathFunctions();
    }
    void TearDown() override {
        Function_FreeAll();
        MathReportTest::TearDown();
    }
};

TEST_F(DoublePrecisionCheck, MatchesPythonsArithmetic) {
    const std::vector<kwtest::ReferenceCase> cases = kwtest::ReferenceCases_Read(KW_DOUBLE_PRECISION_CASES_FILE);
    ASSERT_FALSE(cases.empty()) << KW_DOUBLE_PRECISION_CASES_FILE;
    for (const kwtest::ReferenceCase& c : cases) {
        if (!kwtest::ReferenceCases_HasFields(c, 2, true)) continue;  // the built-in, its arguments, the answer
        int index = -1;
        ASSERT_TRUE(Code_Function_Find(c.fields[0].c_str(), &index)) << c.line;
        std::vector<DynValue> args;
        for (size_t i = 1; i + 1 < c.fields.size(); ++i) args.push_back(RealArg(kwtest::ReferenceCases_Real(c.fields[i])));
        std::vector<DynValue*> argv;
        for (DynValue& a : args) argv.push_back(&a);
        DynValue result;
        DynValue_SetUndefinedRaw(&result);
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(argv.size()), index, argv.data());
        ASSERT_TRUE(result.Kind() == VALUE_REAL) << c.line;
        const double expected = kwtest::ReferenceCases_Real(c.fields.back());
        EXPECT_TRUE(kwtest::ReferenceCases_SameReal(result.real, expected))
            << c.line << "\n  gave " << result.real << ", expected " << expected;
        DynValue_Free(&result);
    }
}

}  // namespace KW_LOCAL
}  // namespace
