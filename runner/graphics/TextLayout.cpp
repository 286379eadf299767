#include "graphics/TextLayout.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "graphics/Font.h"
#include "storage/UTF8.h"

namespace {
namespace KW_LOCAL {

constexpr uint16_t kCR = 13;
constexpr uint16_t kLF = 10;
constexpr uint16_t kSpace = 32;

bool PairsWith(uint16_t previous, uint16_t c) { return (previous == kCR && c == kLF) || (previous == kLF && c == kCR); }

void SplitPlain(TStringList* list) {
    uint16_t* buf = list->Buffer();
    const int32_t n = list->Length();
    int32_t s = 0, i = 0;
    uint16_t b = buf[0];
    while (s < n) {
        int32_t k = i;
        while (k < n && buf[k] != kCR && buf[k] != kLF) ++k;
        const uint16_t stop = buf[k];
        if (k == i && PairsWith(b, stop)) {
            // The second half of a CR LF or LF CR pair.
            i = s = k + 1;
            continue;
        }
        b = stop;
        buf[k] = 0;
        list->Append(s);
        i = s = k + 1;
    }
}

// Lines of at most the width. A word longer than the line is cut: a line end goes in before
// the character that did not fit. The cuts are gathered and put into the buffer in one pass at
// the end, so a long word costs in proportion to its length; until then a position of the
// buffer lies as many characters further on in the text as cuts were made before it.
void SplitWrapped(TStringList* list, int32_t width, CFontKW* font) {
    uint16_t* buf = list->Buffer();
    const int32_t n = list->Length();
    std::vector<int32_t> cuts;
    const auto appendLine = [&](int32_t start) { list->Append(start + static_cast<int32_t>(cuts.size())); };
    int32_t s = 0;
    while (s < n) {
        int32_t k = s;
        while (k < n && buf[k] == kSpace) ++k;
        const int32_t firstWord = k;
        int32_t sum = 0;
        while (k < n && sum < width && buf[k] != kCR) {
            sum += font != nullptr ? font->GetGlyphAdvance(buf[k]) : 0;
            ++k;
        }
        if (sum > width) --k;
        if (k < n && buf[k] == kCR) {
            buf[k] = 0;
            appendLine(s);
            s = k + 1;
            continue;
        }
        // Nothing but spaces fits before a character wider than the line: nothing more can be
        // made (cutting there again and again would never get past the character).
        if (k == s || k == firstWord) break;
        int32_t p = k;
        if (k < n && buf[k] != kSpace) {
            p = -1;
            for (int32_t j = k - 1; j > s; --j) {
                if (buf[j] == kSpace) {
                    p = j;
                    break;
                }
            }
            if (p < 0) {
                // A word longer than the line: the line ends where it is cut (the character
                // before the cut is never a space), and the next one starts with the rest.
                appendLine(s);
                cuts.push_back(k);
                s = k;
                continue;
            }
        }
        while (p > s && buf[p - 1] == kSpace) --p;
        if (p == s) {
            s = p + 1;
            continue;
        }
        buf[p] = 0;
        appendLine(s);
        s = p + 1;
    }
    list->InsertLineEnds(cuts.data(), static_cast<int32_t>(cuts.size()));
}

}  // namespace KW_LOCAL
}  // namespace

void TStringList::Clear() {
    if (m_Buffer != nullptr) MEM_FREE(m_Buffer);
    if (m_Starts != nullptr) MEM_FREE(m_Starts);
    m_Buffer = nullptr;
    m_Starts = nullptr;
    m_Length = m_Count = m_Capacity = 0;
}

void TStringList::TakeBuffer(uint16_t* buffer, int32_t length) {
    Clear();
    m_Buffer = buffer;
    m_Length = length;
}

void TStringList::Append(int32_t start) {
    if (m_Count == m_Capacity) {
        m_Capacity = m_Capacity == 0 ? 8 : m_Capacity * 2;
        m_Starts = static_cast<int32_t*>(MEM_REALLOC(m_Starts, sizeof(int32_t) * static_cast<size_t>(m_Capacity)));
    }
    m_Starts[m_Count++] = start;
}

void TStringList::InsertLineEnds(const int32_t* positions, int32_t count) {
    if (count <= 0) return;
    m_Buffer = static_cast<uint16_t*>(
        MEM_REALLOC(m_Buffer, sizeof(uint16_t) * (static_cast<size_t>(m_Length) + static_cast<size_t>(count) + 1)));
    // From the last position back: the text after position i moves up by i + 1, over text that
    // has already moved on.
    int32_t end = m_Length + 1;
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t from = positions[i];
        std::memmove(m_Buffer + from + i + 1, m_Buffer + from, sizeof(uint16_t) * static_cast<size_t>(end - from));
        m_Buffer[from + i] = 0;
        end = from;
    }
    m_Length += count;
}

void Text_SplitLines(const char* text, int32_t width, TStringList* list, CFontKW* font) {
    if (text == nullptr) return;
    list->Clear();
    std::string copy(text);
    const int32_t characters = Text_HashToNewline(copy.data());
    // Decoding stops at the terminator: a damaged or four-byte sequence may decode to fewer
    // characters than the rewrite counted, never more.
    auto* buffer = static_cast<uint16_t*>(MEM_ALLOC(sizeof(uint16_t) * (static_cast<size_t>(characters) + 1)));
    const char* cursor = copy.c_str();
    int32_t n = 0;
    for (uint16_t c = UTF8_DecodeChar(&cursor); c != 0 && n < characters; c = UTF8_DecodeChar(&cursor)) buffer[n++] = c;
    buffer[n] = 0;
    list->TakeBuffer(buffer, n);
    if (width < 0) {
        KW_LOCAL::SplitPlain(list);
    } else {
        KW_LOCAL::SplitWrapped(list, width, font);
    }
}

int32_t Text_WideLength(const uint16_t* text) {
    if (text == nullptr) return 0;
    int32_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}
