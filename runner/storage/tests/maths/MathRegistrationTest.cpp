// The maths family registers its built-ins in the fixed order compiled code indexes by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/MathFunctions.h"
#include "storage/StringFunctions.h"
#include "storage/TypeFunctions.h"

namespace {
namespace KW_LOCAL {

// Checks the table that InitMathFunctions fills, entry by entry, against a list written out by
// hand. The position in this list is the index under test: "is_bool" must sit at 0, "abs" at 30
// and "angle_difference" at 107. The first test walks all the indexes, and the second looks up
// chosen names to compare their handlers and argument counts. Both start from a table emptied by
// the fixture, because the indexes and the total hold only when nothing was registered before.
const std::vector<std::string> kOrder = {
    "is_bool", "is_real", "is_string", "is_array", "is_undefined", "is_int32", "is_int64", "is_ptr",
    "is_vec3", "is_vec4", "is_matrix", "array_length_1d", "array_length_2d", "array_height_2d",
    "array_get", "array_set", "array_set_pre", "array_set_post", "array_get_2D", "array_set_2D",
    "array_set_2D_pre", "array_set_2D_post", "random", "random_range", "irandom", "irandom_range",
    "random_use_old_version", "random_set_seed", "random_get_seed", "randomize", "abs", "round",
    "floor", "ceil", "sign", "frac", "sqrt", "sqr", "exp", "ln", "log2", "log10", "sin", "cos", "tan",
    "arcsin", "arccos", "arctan", "arctan2", "dsin", "dcos", "dtan", "darcsin", "darccos", "darctan",
    "darctan2", "degtorad", "radtodeg", "power", "logn", "min", "max", "min3", "max3", "mean",
    "median", "choose", "clamp", "lerp", "real", "string", "int64", "ptr", "string_format", "chr",
    "ansi_char", "ord", "string_length", "string_pos", "string_copy", "string_char_at",
    "string_ord_at", "string_byte_length", "string_byte_at", "string_set_byte_at", "string_delete",
    "string_insert", "string_lower", "string_upper", "string_repeat", "string_letters",
    "string_digits", "string_lettersdigits", "string_replace", "string_replace_all", "string_count",
    "point_distance", "point_direction", "lengthdir_x", "lengthdir_y", "point_distance_3d",
    "dot_product", "dot_product_normalised", "dot_product_3d", "dot_product_3d_normalised",
    "math_set_epsilon", "math_get_epsilon", "angle_difference",
};

class MathRegistration : public ::testing::Test {
protected:
    // The function table outlives a single test, so it is emptied on both sides: before, so that
    // this family starts at index 0, and after, so that later tests don't find its entries.
    void SetUp() override { Function_FreeAll(); }
    void TearDown() override { Function_FreeAll(); }

    // Scans from index 0 and gives the first exact match, or -1 when the name is not registered.
    // Entries without a name are skipped, since a std::string can't be built from null.
    int IndexOf(const char* name) {
        for (int i = 0; i < Function_Count(); ++i) {
            const char* n = nullptr;
            BuiltinHandler h = nullptr;
            int argc = 0, flag = 0;
            Function_GetInfo(i, &n, &h, &argc, &flag);
            if (n && std::string(n) == name) return i;
        }
        return -1;
    }
};

TEST_F(MathRegistration, RegistersTheFamilyInOrder) {
    InitMathFunctions();
    // Both sizes are asserted before the loop, so neither kOrder nor the table is read past its
    // end.
    ASSERT_EQ(kOrder.size(), 108u);
    ASSERT_EQ(Function_Count(), 108);
    for (int i = 0; i < 108; ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        // Starts at -1 so that the expected 0 can only come from Function_GetInfo.
        int argc = 0, flag = -1;
        Function_GetInfo(i, &name, &handler, &argc, &flag);
        EXPECT_EQ(std::string(name), kOrder[static_cast<size_t>(i)]) << "index " << i;
        EXPECT_NE(handler, nullptr);
        EXPECT_EQ(flag, 0);
    }
}

TEST_F(MathRegistration, RecordsArgumentCountsAndHandlers) {
    InitMathFunctions();
    struct Expect {
        const char* name;
        BuiltinHandler handler;
        int argc;
    };
    // "min" and "min3" share the handler F_Min and differ only in the recorded count, -1 against
    // 3, so name, handler and count are checked together.
    const Expect cases[] = {
        {"sqrt", F_Sqrt, 1},           {"min", F_Min, -1},
        {"min3", F_Min, 3},            {"choose", F_Choose, -1},
        {"random_get_seed", F_RandomGetSeed, 0},
        {"array_set_2D_post", F_ArraySet2DPost, 4},
        {"string_format", F_StringFormat, 3},
        {"string_insert", F_StringInsert, 3},
        {"point_distance_3d", F_PointDistance3D, 6},
        {"angle_difference", F_AngleDifference, 2},
    };
    for (const Expect& e : cases) {
        const int i = IndexOf(e.name);
        // Stops at a missing name, because -1 must not go on to Function_GetInfo as an index.
        ASSERT_GE(i, 0) << e.name;
        const char* n = nullptr;
        BuiltinHandler h = nullptr;
        int argc = 0, flag = 0;
        Function_GetInfo(i, &n, &h, &argc, &flag);
        EXPECT_EQ(h, e.handler) << e.name;
        EXPECT_EQ(argc, e.argc) << e.name;
    }
}

}  // namespace KW_LOCAL
}  // namespace
