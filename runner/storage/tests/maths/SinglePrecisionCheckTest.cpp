// The single-precision built-ins against results computed independently by a Python script
// with numpy float32 (single_precision_expect.py beside this file).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/support/TestExit.h"
#include "storage/MathFunctions.h"
#include "storage/tests/maths/MathTestSupport.h"

namespace {
namespace KW_LOCAL {

// Output of the script under an interpreter that has numpy; empty when none does.
std::string RunExpectationScript() {
    const char* source = std::getenv("KW_SOURCE_DIR");
    const std::string& python = TestSupport_Python("numpy");
    // Without the source directory the script can't be located, so a missing variable ends in the
    // same empty result as a missing interpreter.
    if (!source || python.empty()) return {};
    const std::string script = std::string(source) + "/runner/storage/tests/maths/single_precision_expect.py";
    // The quotes keep paths with spaces in one piece, and the redirection keeps the script's error
    // messages out of the test log.
    const std::string command = "'" + python + "' '" + script + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), pipe)) > 0) out.append(block, n);
    // pclose waits for the script and gives its exit status. After a failure the text read so far
    // is dropped, so a half-written table is never checked.
    if (pclose(pipe) != 0) return {};
    return out;
}

TEST(MathSinglePrecision, MatchesNumpyFloat32Steps) {
    const std::string expectations = RunExpectationScript();
    // A machine without numpy skips the test instead of failing it; a script that ends with an
    // error lands here too.
    if (expectations.empty()) GTEST_SKIP() << "python3 with numpy is not available";

    // The keys must match the first word of the script's lines. A name missing here fails the test
    // below, so a function added to the script needs an entry as well.
    const std::map<std::string, BuiltinHandler> handlers = {
        {"sin", F_Sin}, {"cos", F_Cos}, {"tan", F_Tan}, {"arctan", F_ArcTan}, {"arcsin", F_ArcSin},
        {"arccos", F_ArcCos}, {"arctan2", F_ArcTan2}, {"dsin", F_DSin}, {"dcos", F_DCos}, {"dtan", F_DTan},
        {"darcsin", F_DArcSin}, {"darccos", F_DArcCos}, {"darctan", F_DArcTan}, {"darctan2", F_DArcTan2},
        {"point_distance", F_PointDistance}, {"point_distance_3d", F_PointDistance3D},
        {"point_direction", F_PointDirection}, {"lengthdir_x", F_LengthDirX}, {"lengthdir_y", F_LengthDirY},
        {"angle_difference", F_AngleDifference}, {"dot_product_normalised", F_DotProductNormalised},
    };
    std::istringstream lines(expectations);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        // Each line holds a name, the arguments and, last, the expected result: "point_distance 0
        // 0 3 4 5" would call the handler with 0, 0, 3, 4 and expect 5.
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        std::vector<double> numbers;
        std::string field;
        while (fields >> field) numbers.push_back(std::strtod(field.c_str(), nullptr));
        ASSERT_FALSE(numbers.empty()) << line;
        const auto it = handlers.find(name);
        ASSERT_NE(it, handlers.end()) << line;
        const double expected = numbers.back();
        numbers.pop_back();
        std::vector<DynValue> args;
        for (double d : numbers) args.push_back(RealArg(d));
        HandlerCall call(it->second, args);
        // Compared without a tolerance: a handler that does a step in double precision and rounds
        // later can miss by one last bit, and that has to show.
        EXPECT_EQ(call.Real(), expected) << line;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace KW_LOCAL
}  // namespace
