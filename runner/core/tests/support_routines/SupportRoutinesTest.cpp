/*
 * Checks the random generator, CRC-32, Base64 and wide-to-narrow text conversion against fixed
 * expected values and edge cases. The generator keeps its state between calls, so each random test
 * seeds it before drawing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Base64.h"
#include "core/CRC32.h"
#include "core/MemoryManager.h"
#include "core/Random.h"

// Expected values below were computed independently with Python (zlib.crc32, base64, and a
// direct transcription of WELL512a).

namespace {
namespace KW_LOCAL {

TEST(Random, SeedZeroSequence) {
    Random_Seed(0);
    const uint32_t expected[] = {0x27C5F82D, 0x15B1730F, 0xB48C6B74, 0x6DE81C14, 0xA6E448CD};
    for (uint32_t e : expected) EXPECT_EQ(Random_Next(), e);
    Random_Seed(12345);
    EXPECT_EQ(Random_Next(), 0xD240F5C2u);
    EXPECT_EQ(Random_Next(), 0x6FB53C88u);
    // The seed is reported as it was given, even after two draws have moved the state on.
    EXPECT_EQ(Random_GetSeed(), 12345u);
}

TEST(Random, RangesAndRepeatability) {
    Random_Seed(7);
    std::vector<uint32_t> first;
    for (int i = 0; i < 8; ++i) first.push_back(Random_Next());
    // Seeding again with the same number must restart the whole sequence.
    Random_Seed(7);
    for (uint32_t e : first) EXPECT_EQ(Random_Next(), e);
    for (int i = 0; i < 1000; ++i) {
        double r = Random_Real(10);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 10);
        // A negative range counts by its size, so -6 gives 0 to 5.
        EXPECT_LT(Random_Int(-6), 6u);
    }
    EXPECT_EQ(Random_Int(0), 0u);
}

// The standard CRC-32 of "abc" is 0x352441C2, and its complement is the 0xCADBBE3D expected here.
// Empty text has a standard CRC of 0, hence 0xFFFFFFFF.
TEST(Crc32, MatchesTheComplementOfStandardCrc) {
    struct Case {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {{"abc", 0xCADBBE3Du},
                          {"The quick brown fox jumps over the lazy dog", 0xBEB05CC6u},
                          {"Kilnworks", 0xC4BA70FEu},
                          {"", 0xFFFFFFFFu}};
    for (const Case& c : cases) EXPECT_EQ(CRC32_String(c.text), c.crc) << c.text;
    // Null text and a length of 0 both count as empty input.
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer("abc", 3), 0xCADBBE3Du);
}

TEST(Base64, EncodeTable) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}, {"hello world", "aGVsbG8gd29ybGQ="}};
    for (const Case& c : cases) {
        int n = static_cast<int>(std::strlen(c.bytes));
        // Leaves room for padding and the terminator: one byte gives 4 / 3 + 4 = 5, exactly "YQ=="
        // and its zero.
        std::vector<char> out(4 * n / 3 + 4, 0);
        Base64_Encode(reinterpret_cast<const uint8_t*>(c.bytes), n, out.data());
        EXPECT_STREQ(out.data(), c.text) << c.bytes;
    }
}

TEST(Base64, DecodeStopsAtPaddingOrForeignCharacter) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    // In "YW*I" the two characters before the star carry 12 bits, enough for the one byte "a"; the
    // 4 bits left over are dropped.
    const Case cases[] = {{"YWI=", "ab"}, {"YW*I", "a"}, {"YWJj", "abc"}, {"aGVsbG8gd29ybGQ=", "hello world"}, {"", ""}};
    for (const Case& c : cases) {
        uint8_t out[64];
        // Filled with a non-zero byte, so the zero found at out[n] must have been written by the
        // decoder.
        std::memset(out, 0xEE, sizeof(out));
        int n = Base64_Decode(c.text, sizeof(out), out, true);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << c.text;
        EXPECT_EQ(out[n], 0);
    }
    uint8_t small[3];
    // The size includes the terminator, so 3 leaves room for two of the three decoded bytes.
    EXPECT_EQ(Base64_Decode("YWJj", 3, small, true), 2);  // at most size - 1 bytes
}

// Each 16-bit unit is cut to its low byte, so 0x1234 becomes 0x34. The returned text belongs to
// the caller, who releases it with MEM_FREE.
TEST(Text, WideToNarrowKeepsLowBytes) {
    const uint16_t wide[] = {0x5A, 0xE9, 0x1234, 0};
    char* narrow = String_WideToNarrow(wide);
    EXPECT_EQ(static_cast<uint8_t>(narrow[0]), 0x5A);
    EXPECT_EQ(static_cast<uint8_t>(narrow[1]), 0xE9);
    EXPECT_EQ(static_cast<uint8_t>(narrow[2]), 0x34);
    EXPECT_EQ(narrow[3], 0);
    MEM_FREE(narrow);
}

}  // namespace KW_LOCAL
}  // namespace
