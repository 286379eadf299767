#include "graphics/TextHash.h"

namespace {
namespace KW_LOCAL {
// A byte that starts a character (not a UTF-8 continuation byte).
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
}  // namespace KW_LOCAL
}  // namespace

// "#" and "\" never occur inside a multi-byte UTF-8 sequence, so the rewrite works on bytes and
// leaves every other character exactly as it was, whatever its length.
int32_t Text_HashToNewline(char* text) {
    if (text == nullptr) return 0;
    char* write = text;
    int32_t count = 0;
    char previous = 0;
    for (const char* read = text; *read != 0; ++read) {
        const char c = *read;
        if (c == '#' && previous == '\\' && write != text) {
            write[-1] = '#';
        } else {
            *write++ = c == '#' ? '\r' : c;
            if (KW_LOCAL::StartsCharacter(c)) ++count;
        }
        previous = c;
    }
    *write = 0;
    return count;
}
