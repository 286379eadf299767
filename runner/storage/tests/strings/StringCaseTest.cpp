// string_lower and string_upper: Unicode case mapping that never touches the process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "storage/StringFunctions.h"
#include "storage/tests/maths/MathTestSupport.h"

namespace {
namespace KW_LOCAL {

// Goes through the built-in's handler as a script call would, and reads the result back as text.
std::string Lower(const char* s) {
    HandlerCall c(F_StringLower, {StringArg(s)});
    return c.Text();
}
std::string Upper(const char* s) {
    HandlerCall c(F_StringUpper, {StringArg(s)});
    return c.Text();
}

TEST(StringCase, MapsAsciiAndAccentedLetters) {
    EXPECT_EQ(Lower("Hello World 123"), "hello world 123");
    EXPECT_EQ(Upper("Hello World 123"), "HELLO WORLD 123");
    EXPECT_EQ(Lower("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");  // ÉTÉ
    EXPECT_EQ(Upper("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
    EXPECT_EQ(Upper("\xD0\xB4"), "\xD0\x94");  // Cyrillic д
    EXPECT_EQ(Lower(""), "");
}

// The result can't be sized from the input's byte count or written over it character by character:
// a mapped letter may need fewer bytes than the original.
TEST(StringCase, TheByteLengthMayChange) {
    EXPECT_EQ(Lower("\xE2\x84\xAA"), "k");     // Kelvin sign, three bytes, becomes one
    EXPECT_EQ(Upper("\xC4\xB1"), "I");         // dotless i, two bytes, becomes one
    EXPECT_EQ(Upper("a\xE2\x82\xAC"), "A\xE2\x82\xAC");  // no case: unchanged
}

TEST(StringCase, EntryPointsMapSingleCodes) {
    EXPECT_EQ(String_LowerCode('Q'), 'q');
    EXPECT_EQ(String_UpperCode(0xE9), 0xC9);
    EXPECT_EQ(String_UpperCode('1'), '1');
}

TEST(StringCase, ProcessLocaleStaysCAndNumbersKeepTheirPoint) {
    // With a null locale setlocale only asks. The answer is copied because a later call may
    // overwrite the returned text.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::vector<std::thread> workers;
    // Four threads map letters while this one formats numbers. If the mapping switched the process
    // locale even briefly, "1.50" could come out with another decimal sign.
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < 200; ++i) EXPECT_EQ(Upper("\xC3\xA9"), "\xC3\x89");
        });
    }
    for (int i = 0; i < 200; ++i) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", 1.5);
        EXPECT_STREQ(text, "1.50");
    }
    // The workers are joined before the last check, so it sees the locale after all their calls.
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
}

}  // namespace KW_LOCAL
}  // namespace
