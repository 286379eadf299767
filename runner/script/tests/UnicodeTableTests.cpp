/*
 * Compares the built-in character table, and the white space test used for reading numbers, with
 * independent expectations over the whole code point range. ReadUnicodeData turns the data file
 * into one expected entry for each code point, using Fields and Mapping for each line, and the
 * full comparison walks both tables side by side. A few named characters are checked separately,
 * without the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/WhiteSpace.h"
#include "script/UnicodeTable.h"

namespace {
namespace KW_LOCAL {

// Indexed by the category's number, so the order must follow the UCAT_ values: "Zs" stands at 23
// and "Co" at 29.
const char* const kCategories[] = {"Cn", "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd",
                                   "Nl", "No", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm",
                                   "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co"};

// The defaults are what a code point absent from the file must have: unassigned, with no mappings.
struct Expected {
    std::string category = "Cn";
    int32_t upper = -1, lower = -1, title = -1;
};

// getline yields no field after a final ';', so a line whose last fields are blank comes out
// short. Padding to 15 keeps the reads of f[12] to f[14] within the vector.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, ';')) fields.push_back(f);
    while (fields.size() < 15) fields.emplace_back();
    return fields;
}

// Mappings are written in hexadecimal; a blank one becomes -1, the table's mark for no mapping.
int32_t Mapping(const std::string& field) { return field.empty() ? -1 : static_cast<int32_t>(std::stoul(field, nullptr, 16)); }

// Every code point's entry as the file gives it (ranges written as First and Last lines).
std::vector<Expected> ReadUnicodeData() {
    std::vector<Expected> table(0x110000);
    std::ifstream in(KW_UNICODE_DATA);
    EXPECT_TRUE(in.good()) << KW_UNICODE_DATA;
    std::string line;
    uint32_t rangeStart = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        const auto cp = static_cast<uint32_t>(std::stoul(f[0], nullptr, 16));
        const Expected e{f[2], Mapping(f[12]), Mapping(f[13]), Mapping(f[14])};
        // A First line only records where its range starts. The Last line that follows fills
        // everything from there through its own code point, while an ordinary line fills just one
        // entry.
        if (f[1].find(", First>") != std::string::npos) {
            rangeStart = cp;
            continue;
        }
        const uint32_t first = f[1].find(", Last>") != std::string::npos ? rangeStart : cp;
        for (uint32_t c = first; c <= cp; ++c) table[c] = e;
    }
    return table;
}

TEST(UnicodeTable, NamedCharactersHaveTheirCategoriesAndMappings) {
    EXPECT_EQ(Unicode_GetCharRecord(0x3000).Category(), UCAT_ZS);
    EXPECT_EQ(UCAT_ZS, 23);
    EXPECT_EQ(Unicode_GetCharRecord(0xE000).Category(), UCAT_CO);
    EXPECT_EQ(UCAT_CO, 29);
    EXPECT_EQ(Unicode_GetCharRecord(0xE9).upper, 0xC9);
    EXPECT_EQ(Unicode_GetCharRecord(0xC9).lower, 0xE9);
    // U+00DF is a lower-case letter with no single-character upper case, so the category alone
    // does not promise a mapping.
    EXPECT_EQ(Unicode_GetCharRecord(0xDF).upper, -1);
    EXPECT_EQ(Unicode_GetCharRecord(0xDF).Category(), UCAT_LL);
    EXPECT_EQ(Unicode_GetCharRecord('7').decimalDigit, 7);
    EXPECT_EQ(Unicode_GetCharRecord(0xBD).numericValue, 0.5);  // one half
    EXPECT_EQ(Unicode_GetCharRecord(0x301).CombiningClass(), 230u);
    // Values past U+10FFFF share record 0, the unassigned one, so a lookup needs no range check by
    // its caller.
    EXPECT_EQ(&Unicode_GetCharRecord(0x110000), &kUnicodeRecords[0]);
    EXPECT_EQ(&Unicode_GetCharRecord(0xFFFFFFFF), &kUnicodeRecords[0]);
    EXPECT_EQ(kUnicodeRecords[0].Category(), UCAT_CN);
    EXPECT_EQ(kUnicodeRecords[0].upper, -1);
}

TEST(UnicodeTable, EveryCodePointMatchesUnicodeData) {
    const std::vector<Expected> table = ReadUnicodeData();
    int32_t mismatches = 0;
    // Stops after ten mismatches, so that a wholly wrong table does not flood the log.
    for (uint32_t cp = 0; cp < 0x110000 && mismatches < 10; ++cp) {
        const UnicodeCharRecord& r = Unicode_GetCharRecord(cp);
        const Expected& e = table[cp];
        // The range test comes first because the category is then used as an index into
        // kCategories.
        const bool same = r.Category() < std::size(kCategories) && e.category == kCategories[r.Category()] &&
                          r.upper == e.upper && r.lower == e.lower && r.title == e.title;
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << std::hex << "U+" << cp << " expected " << e.category << " " << e.upper << " " << e.lower
                          << " " << e.title;
        }
    }
    // The first stage has one entry for each block of 256 code points: 0x110000 / 256 = 4352. The
    // second stage must therefore consist of whole blocks.
    EXPECT_EQ(sizeof(kUnicodeFirstStage) / sizeof(kUnicodeFirstStage[0]), 4352u);
    EXPECT_EQ(kUnicodeSecondStageSize % 256, 0);
}

// The core's white space (number reading) agrees with the character table at every code point.
TEST(UnicodeTable, NumberWhiteSpaceFollowsTheCategories) {
    int32_t mismatches = 0;
    for (uint32_t cp = 0; cp < 0x110000 && mismatches < 10; ++cp) {
        const UnicodeCategory c = Unicode_GetCharRecord(cp).Category();
        // U+00A0 has to be listed, as the category rule starts just above it.
        const bool listed = cp == 0x20 || cp == 0x09 || cp == 0x0A || cp == 0x0D || cp == 0x0B || cp == 0x0C ||
                            cp == 0xA0 || cp == 0x2028;
        // UCAT_ZS to UCAT_CO covers numbers 23 to 29, so more than spaces count: U+3000 (Zs) does,
        // but so does the private use U+E000 (Co).
        const bool byCategory = cp > 0xA0 && (c == UCAT_MC || (c >= UCAT_ZS && c <= UCAT_CO));
        if (JS_IsWhiteSpace(cp) != (listed || byCategory)) {
            ++mismatches;
            ADD_FAILURE() << std::hex << "U+" << cp;
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
