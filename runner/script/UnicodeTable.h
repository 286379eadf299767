// The Unicode character table: per class of code points a record of its properties, found
// through two stages (code point >> 8 picks a 256-entry block of record numbers). The data
// are generated at build time from Debian's UnicodeData.txt; the sizes follow its version.
#pragma once
#include <cstdint>

// General categories (the low 16 bits of a record's first word).
enum UnicodeCategory : uint16_t {
    UCAT_CN, UCAT_LU, UCAT_LL, UCAT_LT, UCAT_LM, UCAT_LO, UCAT_MN, UCAT_MC, UCAT_ME, UCAT_ND,
    UCAT_NL, UCAT_NO, UCAT_PC, UCAT_PD, UCAT_PS, UCAT_PE, UCAT_PI, UCAT_PF, UCAT_PO, UCAT_SM,
    UCAT_SC, UCAT_SK, UCAT_SO, UCAT_ZS, UCAT_ZL, UCAT_ZP, UCAT_CC, UCAT_CF, UCAT_CS, UCAT_CO,
};

constexpr uint32_t UNICODE_FLAG_MIRRORED = 1;
constexpr uint32_t UNICODE_FLAG_NUMERIC = 2;  // numericValue holds the character's value

struct UnicodeCharRecord {
    uint32_t categoryAndCombining;  // category | canonical combining class << 16
    uint32_t bidiAndDecomposition;  // bidirectional class | decomposition type << 16
    int32_t decomposition;          // index into kUnicodeDecompositions ({count, code points}), -1 none
    int32_t upper;                  // simple mappings, -1 when none
    int32_t lower;
    int32_t title;
    int16_t decimalDigit;           // -1 when none
    int16_t digit;
    uint32_t flags;
    double numericValue;

    UnicodeCategory Category() const { return static_cast<UnicodeCategory>(categoryAndCombining & 0xFFFF); }
    uint32_t CombiningClass() const { return categoryAndCombining >> 16; }
};
static_assert(sizeof(UnicodeCharRecord) == 40, "a character record is 40 bytes");

constexpr int32_t UNICODE_FIRST_STAGE_SIZE = 0x110000 >> 8;

extern const uint16_t kUnicodeFirstStage[UNICODE_FIRST_STAGE_SIZE];
extern const uint16_t kUnicodeSecondStage[];
extern const UnicodeCharRecord kUnicodeRecords[];
extern const int32_t kUnicodeDecompositions[];
extern const int32_t kUnicodeSecondStageSize;
extern const int32_t kUnicodeRecordCount;
extern const int32_t kUnicodeDecompositionSize;

// The record of a code point; record 0 (category Cn) above U+10FFFF.
const UnicodeCharRecord& Unicode_GetCharRecord(uint32_t codePoint);
