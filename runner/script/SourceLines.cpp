/*
 * Maps a code offset to a source position, and that position to a line number or to the text of
 * its line. Debug_FindLineEntry runs first, and its optional result feeds the other two, which
 * each have an answer for an empty one. The line number comes from walking backwards and counting
 * newlines up to a #line directive or the text's start.
 */
#include "script/SourceLines.h"

#include <cstring>

#include "core/Code.h"
#include "core/MemoryManager.h"
#include "script/Bytecode.h"
#include "storage/UTF8.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t LINE_ENTRY_SIZE = 8;
constexpr size_t SOURCE_LINE_CAPACITY = 256;
const char kDirective[] = "#line ";
constexpr size_t DIRECTIVE_LENGTH = sizeof(kDirective) - 1;

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads "<name> <number>" just after "#line ". The name ends at the first white space (or
// the text's end); the number is decimal with an optional sign and stops at the first
// character that is no digit.
int32_t ReadDirective(const char* p, char** name) {
    const char* nameStart = p;
    while (*p && !IsWhiteSpace(*p)) ++p;
    const size_t nameLength = static_cast<size_t>(p - nameStart);
    while (*p && IsWhiteSpace(*p)) ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        // Clamping after each digit keeps the 64-bit product from overflowing however long the
        // number is: 99999999999 ends as 2147483647.
        if (number > INT32_MAX) number = INT32_MAX;
    }
    if (name) {
        // The name goes into fresh memory whose only pointer is handed to the caller.
        char* copy = static_cast<char*>(MEM_ALLOC(nameLength + 1));
        std::memcpy(copy, nameStart, nameLength);
        copy[nameLength] = 0;
        *name = copy;
    }
    return static_cast<int32_t>(negative ? -number : number);
}

}  // namespace KW_LOCAL
}  // namespace

std::optional<LineEntry> Debug_FindLineEntry(const VMBuffer* lineTable, int32_t offset) {
    using namespace KW_LOCAL;
    if (!lineTable || !lineTable->m_pData || lineTable->m_Length < LINE_ENTRY_SIZE) return std::nullopt;
    const int32_t count = lineTable->m_Length / LINE_ENTRY_SIZE;
    std::optional<LineEntry> found;
    // Entries must ascend by offset, since the scan stops at the first one past the target: with
    // offsets 0, 8 and 20, a target of 12 gives the entry at 8. A target below the first offset
    // gives none.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t at = VM_ReadWord(lineTable->m_pData, i * LINE_ENTRY_SIZE);
        if (static_cast<int64_t>(at) > offset) break;
        found = LineEntry{at, VM_ReadWord(lineTable->m_pData, i * LINE_ENTRY_SIZE + 4)};
    }
    return found;
}

int32_t Debug_MapLineDirective(std::optional<LineEntry> entry, const char* sourceText, char** name) {
    using namespace KW_LOCAL;
    if (!entry || !sourceText) return -1;
    const int64_t length = static_cast<int64_t>(std::strlen(sourceText));
    int64_t p = entry->sourcePosition;
    if (p > length) p = length - 1;
    if (p < 0) return -1;
    int32_t count = 0;
    for (;;) {
        if (p == 0) return count + 1;
        if (sourceText[p] == '\n') {
            if (std::strncmp(sourceText + p + 1, kDirective, DIRECTIVE_LENGTH) == 0) {
                // For a position on the line just after "#line f 10", the newline ending the
                // directive has made count 1, so the result is 10 + 1 - 1 = 10.
                const int64_t line = int64_t{ReadDirective(sourceText + p + 1 + DIRECTIVE_LENGTH, name)} + count - 1;
                return static_cast<int32_t>(line < INT32_MIN ? INT32_MIN : line > INT32_MAX ? INT32_MAX : line);
            }
            ++count;
        }
        // Back over one character: its continuation bytes, then its first byte.
        --p;
        while (p > 0 && (static_cast<uint8_t>(sourceText[p]) & 0xC0) == 0x80) --p;
    }
}

const char* Debug_GetSourceLine(std::optional<LineEntry> entry, const char* sourceText) {
    // Calls share this buffer, so a returned line lasts only until the next call that has an
    // entry.
    static char line[KW_LOCAL::SOURCE_LINE_CAPACITY];
    if (!entry) return "<unknown source line>";
    line[0] = 0;
    if (!sourceText) return line;
    const int64_t characters = UTF8_Length(sourceText);
    int64_t k = entry->sourcePosition;
    if (k > characters) k = characters - 1;
    const char* cursor = sourceText;
    const char* lineStart = sourceText;
    for (int64_t i = 0; i < k && *cursor; ++i) {
        if (UTF8_DecodeChar(&cursor) == '\n') lineStart = cursor;
    }
    size_t used = 0;
    cursor = lineStart;
    while (*cursor && *cursor != '\r' && *cursor != '\n') {
        const char* next = cursor;
        const uint16_t code = UTF8_DecodeChar(&next);
        // One byte stays free for the terminator, and a character that would not fit whole ends
        // the line instead of being split.
        if (used + static_cast<size_t>(UTF8_EncodedSize(code)) > KW_LOCAL::SOURCE_LINE_CAPACITY - 1) break;
        char* out = line + used;
        UTF8_EncodeChar(&out, code);
        used = static_cast<size_t>(out - line);
        cursor = next;
    }
    line[used] = 0;
    return line;
}
