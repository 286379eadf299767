// Text layout: a script's UTF-8 text turned into lines. "#" breaks a line and "\#" stands for
// a "#"; without wrapping CR, LF and their pairs break lines; with a wrap width the lines break
// at spaces (CR the only forced break) and a word longer than the width is cut.
#pragma once
#include <cstdint>

#include "graphics/TextHash.h"

class CFontKW;

// The lines of one text: they share one 16-bit buffer that the list owns, each line ended by
// a 0 written into it. Lines are kept as positions in the buffer, so they stay valid when the
// buffer grows.
class TStringList {
public:
    TStringList() = default;
    ~TStringList() { Clear(); }
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    // Frees the lines and the buffer.
    void Clear();
    int32_t Count() const { return m_Count; }
    const uint16_t* Line(int32_t i) const { return m_Buffer + m_Starts[i]; }

    // Used by the splitting.
    void TakeBuffer(uint16_t* buffer, int32_t length);
    void Append(int32_t start);
    // Puts a line end (0) before each of the positions (ascending, within the text) in one
    // pass: the text grows by count characters.
    void InsertLineEnds(const int32_t* positions, int32_t count);
    uint16_t* Buffer() { return m_Buffer; }
    int32_t Length() const { return m_Length; }

private:
    uint16_t* m_Buffer = nullptr;
    int32_t m_Length = 0;  // characters before the final terminator
    int32_t* m_Starts = nullptr;
    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
};

// Fills the list with the lines of a copy of the text; width < 0: no wrapping. The font gives
// the advances for wrapping.
void Text_SplitLines(const char* text, int32_t width, TStringList* list, CFontKW* font);
// Characters before the terminating 0 (0 for null).
int32_t Text_WideLength(const uint16_t* text);
