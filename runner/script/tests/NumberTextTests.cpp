/*
 * Checks that DoubleToText writes the shortest decimal digits that read back as the same double,
 * in the fixed or exponential layout expected. Small tables cover the layout edges and the buffer
 * size. A larger run compares 100000 random doubles with Python's repr: both texts are reduced to
 * digits and a point position, and the expected text is then rebuilt from Python's digits. That
 * run is skipped when no Python is found.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "script/NumberText.h"

namespace {
namespace KW_LOCAL {

std::string Text(double d) {
    char buffer[256];
    // EXPECT is used because gtest's fatal assertions return without a value and cannot stand in a
    // function that returns a string.
    EXPECT_NE(DoubleToText(buffer, d, sizeof buffer), nullptr);
    return buffer;
}

TEST(DoubleToText, LaysOutFixedAndExponentialForms) {
    // The switch to an exponent depends on the digit count as well as on the size: 1e21 has one
    // digit and gets an exponent, while 1.5e21 has two and is written out.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123.456, "123.456"},
        {100, "100"},
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {1.2345678901234568e20, "123456789012345680000"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {-2.5, "-2.5"},
        {-1e-10, "-1e-10"},
        {0.0, "0"},
        {-0.0, "-0"},
        {NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.value), c.text) << c.text;
}

TEST(DoubleToText, AnswersNullWhenTheBufferIsTooSmall) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // Nine digits and the terminator need ten bytes, so a size of 9 is one short. The '#' still in
    // place shows that the first character was not written before the refusal.
    EXPECT_EQ(DoubleToText(buffer, 123456789.0, 9), nullptr);
    EXPECT_EQ(buffer[0], '#');
    // Seven digits and the terminator fill the eight bytes exactly, and the returned pointer
    // stands on the terminator.
    char* end = DoubleToText(buffer, 1234567.0, 8);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end, buffer + 7);
    EXPECT_STREQ(buffer, "1234567");
}

// Digits without the point and the point position n (the value is 0.digits × 10^n) of a
// text in either notation.
void Decompose(const std::string& text, std::string* digits, int* n) {
    std::string mantissa = text;
    int exponent = 0;
    const size_t e = text.find('e');
    if (e != std::string::npos) {
        mantissa = text.substr(0, e);
        // atoi takes a plus sign and leading zeros, so Python's e-07 and the e-7 printed here give
        // the same exponent.
        exponent = std::atoi(text.c_str() + e + 1);
    }
    if (!mantissa.empty() && mantissa[0] == '-') mantissa.erase(0, 1);
    const size_t point = mantissa.find('.');
    int integerDigits = static_cast<int>(point == std::string::npos ? mantissa.size() : point);
    std::string all = mantissa;
    if (point != std::string::npos) all.erase(point, 1);
    // Each leading zero dropped moves the point position down by one: "0.05" becomes 005 with one
    // integer digit, then 5 with n = -1. One digit is kept even when all are zero.
    size_t lead = 0;
    while (lead + 1 < all.size() && all[lead] == '0') ++lead;
    all.erase(0, lead);
    integerDigits -= static_cast<int>(lead);
    while (all.size() > 1 && all.back() == '0') all.pop_back();
    *digits = all;
    *n = integerDigits + exponent;
}

// The layout of digits and point position as the object model prints numbers.
std::string Layout(bool negative, const std::string& d, int n) {
    const int k = static_cast<int>(d.size());
    std::string s = negative ? "-" : "";
    // n is one more than the decimal exponent. 1e-7 has n = -6 and gets an exponent, 0.000001 has
    // n = -5 and stays fixed. 1e21 has k = 1 and n = 22, above 21; 1.5e21 has k = 2, and 22 is not
    // above 22.
    if (n <= -6 || n > k + 20) {
        s += d.substr(0, 1);
        if (k > 1) s += "." + d.substr(1);
        s += n - 1 < 0 ? "e-" + std::to_string(1 - n) : "e+" + std::to_string(n - 1);
    } else if (n >= 1) {
        // With more digits than integer places the point goes inside them; otherwise zeros fill up
        // to it, so digit 1 with n = 3 gives 100.
        s += k > n ? d.substr(0, n) + "." + d.substr(n) : d + std::string(n - k, '0');
    } else {
        s += "0." + std::string(-n, '0') + d;
    }
    return s;
}

TEST(DoubleToText, RandomDoublesHavePythonsShortestDigitsAndReadBackExactly) {
    const std::string& python = TestSupport_Python("struct");
    if (python.empty()) GTEST_SKIP() << "no python3";
    // The fixed seed makes every run draw the same values, so a failure can be repeated.
    std::mt19937_64 random(20261213);
    std::vector<double> values;
    while (values.size() < 100000) {
        // In the narrowed draws the exponent field runs from 0x3A0 to 0x45F, that is 2^-95 to
        // 2^96, while the sign and mantissa bits stay random.
        uint64_t bits = random();
        // Every fourth value is drawn from a narrower exponent range around 1, where the
        // fixed layout and its edges are.
        if (values.size() % 4 == 0) bits = (bits & 0x800FFFFFFFFFFFFFull) | ((0x3A0ull + (bits >> 52) % 0x0C0) << 52);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Zero is left out because Decompose gives it n = 0, which Layout would write as 0.0 and
        // not as 0.
        if (std::isfinite(d) && d != 0) values.push_back(d);
    }
    const kwtest::TempFolder dir("kw_number_text_");
    const std::string input = dir.Path("values.bin"), output = dir.Path("repr.txt");
    {
        // The inner scope closes the stream, so the values are all on disk before Python opens the
        // file.
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
    }
    // The '<d' format reads little-endian doubles while the file holds the raw bytes of this
    // machine, so the comparison relies on a little-endian host.
    const std::string script =
        "import struct,sys\n"
        "data=open(sys.argv[1],'rb').read()\n"
        "out=open(sys.argv[2],'w')\n"
        "for (v,) in struct.iter_unpack('<d',data): out.write(repr(v)+'\\n')\n";
    const std::string command = "'" + python + "' -c \"" + script + "\" '" + input + "' '" + output + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(output);
    std::string repr;
    // Stops after ten mismatches so that a broken layout does not flood the log.
    int failures = 0;
    for (size_t i = 0; i < values.size() && failures < 10; ++i) {
        ASSERT_TRUE(std::getline(in, repr)) << i;
        const std::string ours = Text(values[i]);
        std::string theirDigits, ourDigits;
        int theirN, ourN;
        Decompose(repr, &theirDigits, &theirN);
        Decompose(ours, &ourDigits, &ourN);
        // Equal digits and point position show the shortest form, Layout checks the exact
        // spelling, and strtod confirms that the text reads back to the same double.
        const bool ok = ourDigits == theirDigits && ourN == theirN && ours == Layout(values[i] < 0, theirDigits, theirN) &&
                        std::strtod(ours.c_str(), nullptr) == values[i];
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "value " << repr << " printed " << ours;
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
