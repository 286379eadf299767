/*
 * Finds a code point's record; the range check keeps the first-stage index below 0x1100.
 */
#include "script/UnicodeTable.h"

const UnicodeCharRecord& Unicode_GetCharRecord(uint32_t codePoint) {
    if (codePoint > 0x10FFFF) return kUnicodeRecords[0];
    return kUnicodeRecords[kUnicodeSecondStage[kUnicodeFirstStage[codePoint >> 8] + (codePoint & 0xFF)]];
}
