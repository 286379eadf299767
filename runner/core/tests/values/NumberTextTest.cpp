// The text form of numbers: integers by their digits, whole reals as integers, others with two
// decimals. The expected texts follow printf's rules ("%lld" and "%.2f": the real's exact binary
// value rounded to two decimals, a tie to the even digit); the sweeps compare with printf itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/NumberText.h"

namespace {
namespace KW_LOCAL {

// The text the writer gives the number, in a field of that room; the length it answers is the
// text's.
template <int32_t Room, typename Number>
std::string Written(int32_t (*write)(Number, char*), Number value) {
    char field[Room];
    std::memset(field, 'x', sizeof field);
    const int32_t length = write(value, field);
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(field)) << value;
    return field;
}

std::string RealText(double value) { return Written<kNumberTextRoom>(NumberText_Real, value); }
std::string IntegerText(int64_t value) { return Written<kIntegerTextRoom>(NumberText_Integer, value); }

// What the text form gives through printf: NaN, a real equal to its 64-bit truncation as that
// integer, any other real with two decimals.
std::string PrintfReal(double value) {
    char field[kNumberTextRoom];
    if (std::isnan(value)) return "NaN";
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        const long long whole = static_cast<long long>(value);
        if (static_cast<double>(whole) == value) {
            std::snprintf(field, sizeof field, "%lld", whole);
            return field;
        }
    }
    std::snprintf(field, sizeof field, "%.2f", value);
    return field;
}

std::string PrintfInteger(int64_t value) {
    char field[kIntegerTextRoom];
    std::snprintf(field, sizeof field, "%lld", static_cast<long long>(value));
    return field;
}

// 2^1024 - 2^971, the largest finite real, in full.
constexpr const char* kLargestReal =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154045895351438"
    "24642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551339423045832369032229481"
    "65808559332123348274797826204144723168738177180919299881250404026184124858368";

TEST(NumberText, RealsAsTheTextFormWritesThem) {
    struct Case {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},  // truncates to the integer 0
        {3.0, "3"},
        {-7.0, "-7"},
        {10.0, "10"},
        {99.0, "99"},
        {100.0, "100"},
        {-100000.0, "-100000"},
        {1e15, "1000000000000000"},
        {9007199254740992.0, "9007199254740992"},  // 2^53
        {-9223372036854775808.0, "-9223372036854775808"},  // -2^63, the lowest 64-bit integer
        {9223372036854774784.0, "9223372036854774784"},  // the largest real below 2^63
        // 2^63 and beyond are outside the 64-bit integers: two decimals.
        {9223372036854775808.0, "9223372036854775808.00"},
        {-9223372036854777856.0, "-9223372036854777856.00"},
        {1e20, "100000000000000000000.00"},
        {1.5, "1.50"},
        {0.5, "0.50"},
        {-2.25, "-2.25"},
        {0.1, "0.10"},
        {123.456, "123.46"},
        {-0.004, "-0.00"},  // rounds to zero and keeps its sign
        {-1.5e-7, "-0.00"},
        {1e-300, "0.00"},
        // Exact ties go to the even digit; 2.675, 1.005 and 0.015 lie just below their ties.
        {0.125, "0.12"},
        {0.375, "0.38"},
        {2.675, "2.67"},
        {1.005, "1.00"},
        {0.015, "0.01"},
        {1000000000000000.5, "1000000000000000.50"},
        {4503599627370495.5, "4503599627370495.50"},
        {std::nan(""), "NaN"},
        {-std::nan(""), "NaN"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(RealText(c.value), c.text) << c.value;
    EXPECT_EQ(RealText(std::numeric_limits<double>::max()), std::string(kLargestReal) + ".00");
    EXPECT_EQ(RealText(-std::numeric_limits<double>::max()), "-" + std::string(kLargestReal) + ".00");
}

TEST(NumberText, IntegersAsTheirDigits) {
    struct Case {
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {9, "9"},
        {10, "10"},
        {-1, "-1"},
        {-10, "-10"},
        {99, "99"},
        {100, "100"},
        {101, "101"},
        {1000, "1000"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
        {1000000000000000000, "1000000000000000000"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(IntegerText(c.value), c.text) << c.value;
}

// Every integer from -100000 to 100000 as a real and as an integer, each power of ten and its
// neighbours, and random integers of every size.
TEST(NumberText, IntegersAndWholeRealsMatchPrintf) {
    for (int64_t i = -100000; i <= 100000; ++i) {
        ASSERT_EQ(IntegerText(i), PrintfInteger(i));
        ASSERT_EQ(RealText(static_cast<double>(i)), PrintfReal(static_cast<double>(i)));
    }
    int64_t power = 1;
    for (int digits = 1; digits <= 18; ++digits) {
        power *= 10;
        for (int64_t near : {power - 1, power, power + 1, -power - 1, -power, -power + 1}) {
            ASSERT_EQ(IntegerText(near), PrintfInteger(near));
            ASSERT_EQ(RealText(static_cast<double>(near)), PrintfReal(static_cast<double>(near)));
        }
    }
    std::mt19937_64 random(152);
    for (int n = 0; n < 500000; ++n) {
        // A random number of bits (1 to 63), so that short and long integers come alike.
        const int bits = 1 + static_cast<int>(random() % 63);
        const auto magnitude = static_cast<int64_t>(random() >> (64 - bits));
        const int64_t value = (random() & 1) ? -magnitude : magnitude;
        ASSERT_EQ(IntegerText(value), PrintfInteger(value));
        const auto real = static_cast<double>(value);
        ASSERT_EQ(RealText(real), PrintfReal(real)) << value;
    }
}

// Reals with fractions near zero and far from it, and reals of any bit pattern.
TEST(NumberText, RealsWithFractionsMatchPrintf) {
    std::mt19937_64 random(1152);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int n = 0; n < 500000; ++n) {
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 140) - 70);
        const double value = unit(random) * scale;
        ASSERT_EQ(RealText(value), PrintfReal(value)) << value;
        // Hundredths and their halves, where the rounding to two decimals is decided.
        const double hundredths = std::round(unit(random) * 1e6) / 200.0;
        ASSERT_EQ(RealText(hundredths), PrintfReal(hundredths)) << hundredths;
    }
    for (int n = 0; n < 500000; ++n) {
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        ASSERT_EQ(RealText(value), PrintfReal(value)) << bits;
    }
}

}  // namespace KW_LOCAL
}  // namespace
