/*
 * Provides the script string built-ins over zero-terminated UTF-8 text. A typical handler takes
 * its arguments through MathArgs, turns a script position counted from 1 into an offset from 0,
 * lets the UTF8 helpers convert characters to byte offsets, and copies the outcome into the
 * result. Text built in memory-manager blocks leaves through SetHeapText, which also frees it.
 * Lower and upper casing run through MapCase and share one locale object, opened on first use and
 * only read after that.
 */
#include "storage/StringFunctions.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

#include <cstring>
#include <mutex>
#include <string>

#include "core/MemoryManager.h"
#include "storage/MathArgs.h"
#include "storage/MathErrorReport.h"
#include "storage/UTF8.h"

namespace {
namespace KW_LOCAL {

// --- case mapping --------------------------------------------------------------------------

locale_t g_CaseLocale = static_cast<locale_t>(0);
std::once_flag g_CaseLocaleOnce;

bool IsUtf8Locale(locale_t locale) {
    const char* codeset = nl_langinfo_l(CODESET, locale);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Tries the locale named by the environment first. If that one is not UTF-8 it is freed before
// C.UTF-8 is opened, so only one object is kept. When both fail, g_CaseLocale is null and the case
// functions fall back to ASCII.
void OpenCaseLocale() {
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user && IsUtf8Locale(user)) {
        g_CaseLocale = user;
        return;
    }
    if (user) freelocale(user);
    g_CaseLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
}

// Read the locale through here and not from g_CaseLocale, which is null until call_once has run
// OpenCaseLocale. Callers must still test for null.
locale_t CaseLocale() {
    std::call_once(g_CaseLocaleOnce, OpenCaseLocale);
    return g_CaseLocale;
}

// --- results -------------------------------------------------------------------------------

void SetText(DynValue* result, const char* text) { DynValue_SetString(result, text ? text : ""); }

// Serves slices from the middle of a longer text: bytes[length] need not be zero, so the copy
// supplies the terminator.
void SetBytes(DynValue* result, const char* bytes, size_t length) {
    std::string copy(bytes, length);
    DynValue_SetString(result, copy.c_str());
}

// Takes over a memory-manager block: the caller must not use or free it afterwards. The result is
// set first because the block is gone after MEM_FREE.
void SetHeapText(DynValue* result, char* text) {
    SetText(result, text);
    MEM_FREE(text);
}

// A 1-based character index as a 0-based one, negative ones as 0 (no overflow at the ends).
int64_t ZeroBasedAtLeastZero(int32_t index) {
    const int64_t i = static_cast<int64_t>(index) - 1;
    return i < 0 ? 0 : i;
}

// Filtering byte by byte works for UTF-8 because the bytes of a multi-byte character are all 0x80
// or above and never match an ASCII range. From "a1é2" the letters are "a" and the digits "12".
template <bool Letters, bool Digits>
void KeepClasses(DynValue* result, int argc, DynValue* args) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    std::string kept;
    if (text) {
        for (const char* p = text; *p; ++p) {
            const char c = *p;
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            const bool digit = c >= '0' && c <= '9';
            if ((Letters && letter) || (Digits && digit)) kept.push_back(c);
        }
    }
    DynValue_SetString(result, kept.c_str());
}

// Decodes, maps and re-encodes one character at a time. A mapped character may take more bytes
// than the original, so the work goes into a new block and not over the argument's text.
template <uint16_t (*Map)(uint16_t)>
void MapCase(DynValue* result, int argc, DynValue* args) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    if (!text) {
        SetText(result, "");
        return;
    }
    const size_t length = std::strlen(text);
    // A 16-bit code takes at most three bytes in UTF-8 and each decoded character uses up at least
    // one, so three bytes per input byte plus the terminator are enough: 4 input bytes get a block
    // of 13.
    char* out = static_cast<char*>(MEM_ALLOC_NOCLEAR(length * 3 + 1));
    char* cursor = out;
    for (const char* p = text; *p;) UTF8_EncodeChar(&cursor, Map(UTF8_DecodeChar(&p)));
    *cursor = '\0';
    SetHeapText(result, out);
}

}  // namespace KW_LOCAL
}  // namespace

uint16_t String_LowerCode(uint16_t code) {
    locale_t locale = KW_LOCAL::CaseLocale();
    if (!locale) return (code >= 'A' && code <= 'Z') ? static_cast<uint16_t>(code + 32) : code;
    if (!iswupper_l(code, locale)) return code;
    const wint_t lower = towlower_l(code, locale);
    // A mapping beyond 16 bits cannot be returned, so the code then stays as it was instead of
    // being cut down to another character.
    return lower <= 0xFFFF ? static_cast<uint16_t>(lower) : code;
}

uint16_t String_UpperCode(uint16_t code) {
    locale_t locale = KW_LOCAL::CaseLocale();
    if (!locale) return (code >= 'a' && code <= 'z') ? static_cast<uint16_t>(code - 32) : code;
    if (!iswlower_l(code, locale)) return code;
    const wint_t upper = towupper_l(code, locale);
    return upper <= 0xFFFF ? static_cast<uint16_t>(upper) : code;
}

// --- characters ----------------------------------------------------------------------------

KW_MATH_HANDLER(F_Chr) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const int32_t code = Arg_GetInt32(args, 0);
    char bytes[4] = {0, 0, 0, 0};
    // Negative codes also take this branch and keep their low seven bits, so -1 gives the byte
    // 0x7F. Code 0 gives an empty text.
    if (code <= 127) {
        bytes[0] = static_cast<char>(code & 0x7F);
    } else if (code <= 2047) {
        char* cursor = bytes;
        UTF8_EncodeChar(&cursor, static_cast<uint16_t>(code));
    } else {
        // Always the three-byte form, from the low 16 bits.
        const uint32_t low = static_cast<uint32_t>(code) & 0xFFFFu;
        // Four, six and six bits go into the three bytes: 8364 is 0x20AC and becomes E2 82 AC. The
        // array's fourth byte stays zero and ends the text.
        bytes[0] = static_cast<char>(0xE0 + ((low >> 12) & 0x0F));
        bytes[1] = static_cast<char>(0x80 + ((low >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 + (low & 0x3F));
    }
    DynValue_SetString(result, bytes);
}

KW_MATH_HANDLER(F_AnsiChar) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const char bytes[2] = {static_cast<char>(Arg_GetInt32(args, 0) & 0xFF), 0};
    DynValue_SetString(result, bytes);
}

KW_MATH_HANDLER(F_Ord) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetReal(result, String_FirstCharCode(Arg_GetString(args, 0)));
}

// --- lengths and positions -----------------------------------------------------------------

KW_MATH_HANDLER(F_StringLength) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    DynValue_SetReal(result, UTF8_Length(Arg_GetString(args, 0)));
}

KW_MATH_HANDLER(F_StringByteLength) {
    MathArgs<1> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    DynValue_SetReal(result, text ? static_cast<double>(std::strlen(text)) : 0.0);
}

KW_MATH_HANDLER(F_StringPos) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const char* needle = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    // UTF8_IndexOf counts from 0, so an index of 0 is reported as position 1, and -1 as 0.
    DynValue_SetReal(result, UTF8_IndexOf(needle, text) + 1);
}

KW_MATH_HANDLER(F_StringCount) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const char* needle = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    int32_t count = 0;
    if (needle && text) {
        for (const char* p = text; *p;) {
            // "aa" in "aaa" counts 2: the search matches at 0, resumes at 1 and matches again,
            // then resumes at 2 and finds nothing.
            const char* match = UTF8_Find(p, needle);
            if (!match) break;
            ++count;
            // Matches may overlap: the next search starts at the character after the match's
            // first one. Stepping a single byte would be the same for an ASCII needle but would
            // land inside a character of several bytes, and the search would then step through
            // the text out of step with its characters and miss what follows. An empty needle
            // matches once per byte.
            p = match;
            if (*needle) {
                UTF8_DecodeChar(&p);
            } else {
                ++p;
            }
        }
    }
    DynValue_SetReal(result, count);
}

// --- extraction ----------------------------------------------------------------------------

KW_MATH_HANDLER(F_StringCopy) {
    MathArgs<3> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    const int32_t index = Arg_GetInt32(args, 1);
    const int32_t count = Arg_GetInt32(args, 2);
    if (!text) {
        KW_LOCAL::SetText(result, "");
        return;
    }
    // Clamping before the subtraction keeps the lowest index from overflowing. Positions of 0 and
    // below start at the first character, and the count is not shortened for them.
    const int32_t skip = (index < 1 ? 1 : index) - 1;
    const int32_t start = UTF8_ByteOffset(text, skip);
    // This offset is measured from the start just found, so it is the slice's length in bytes. In
    // "aéb", index 2 and count 1 skip one byte and take two.
    const int32_t span = UTF8_ByteOffset(text + start, count < 0 ? 0 : count);
    KW_LOCAL::SetBytes(result, text + start, static_cast<size_t>(span));
}

KW_MATH_HANDLER(F_StringCharAt) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    const int64_t i = KW_LOCAL::ZeroBasedAtLeastZero(Arg_GetInt32(args, 1));
    // The bound is tested in 64 bits, before i is narrowed for UTF8_ByteOffset.
    if (!text || i >= UTF8_Length(text)) {
        KW_LOCAL::SetText(result, "");
        return;
    }
    const char* p = text + UTF8_ByteOffset(text, static_cast<int32_t>(i));
    char bytes[4] = {0, 0, 0, 0};
    char* cursor = bytes;
    UTF8_EncodeChar(&cursor, UTF8_DecodeChar(&p));
    DynValue_SetString(result, bytes);
}

KW_MATH_HANDLER(F_StringOrdAt) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    const int64_t i = KW_LOCAL::ZeroBasedAtLeastZero(Arg_GetInt32(args, 1));
    if (!text || i >= UTF8_Length(text)) {
        DynValue_SetReal(result, -1.0);
        return;
    }
    const char* p = text + UTF8_ByteOffset(text, static_cast<int32_t>(i));
    DynValue_SetReal(result, UTF8_DecodeChar(&p));
}

KW_MATH_HANDLER(F_StringByteAt) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    const int64_t i = KW_LOCAL::ZeroBasedAtLeastZero(Arg_GetInt32(args, 1));
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0) {
        DynValue_SetReal(result, 0.0);
        return;
    }
    // A position past the end reads the last byte: with 3 bytes, position 10 reads index 2. The
    // empty text has to be handled earlier, or length - 1 would wrap around.
    const size_t at = static_cast<size_t>(i) < length ? static_cast<size_t>(i) : length - 1;
    // The byte is read as signed, so values from 0x80 up come out negative: 0xC3 is reported as
    // -61.
    DynValue_SetReal(result, static_cast<int8_t>(text[at]));
}

KW_MATH_HANDLER(F_StringSetByteAt) {
    MathArgs<3> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    const int32_t index = Arg_GetInt32(args, 1);
    const int32_t value = Arg_GetInt32(args, 2);
    std::string copy = text ? text : "";
    const int64_t i = static_cast<int64_t>(index) - 1;
    if (i >= 0 && i < static_cast<int64_t>(copy.size())) {
        copy[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
    } else {
        // An index below 1 also ends here, and the text is then returned unchanged.
        Math_ReportError("string_set_byte_at : index beyond end of string");
    }
    DynValue_SetString(result, copy.c_str());
}

// --- editing -------------------------------------------------------------------------------

KW_MATH_HANDLER(F_StringDelete) {
    using namespace KW_LOCAL;
    MathArgs<3> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    const int32_t index = Arg_GetInt32(args, 1);
    const int32_t count = Arg_GetInt32(args, 2);
    if (!text) {
        SetText(result, "");
        return;
    }
    const int64_t i = static_cast<int64_t>(index) - 1;
    const int32_t length = UTF8_Length(text);
    if (i < 0 || i >= length || count <= 0) {
        SetText(result, text);
        return;
    }
    // UTF8_DeleteChars edits in place, so it gets a private copy and not the argument's text. It
    // is given the position still counted from 1, not i.
    char* copy = String_Duplicate(text);
    UTF8_DeleteChars(copy, index, count);
    SetHeapText(result, copy);
}

KW_MATH_HANDLER(F_StringInsert) {
    MathArgs<3> a;
    args = a.Get(args, argc);
    const char* piece = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const int32_t index = Arg_GetInt32(args, 2);
    if (!text) text = "";
    if (!piece) piece = "";
    const int32_t length = UTF8_Length(text);
    // Clamping makes every position usable: with "abc" and the piece "X", position 2 gives "aXbc",
    // 0 gives "Xabc" and 9 gives "abcX".
    int64_t i = static_cast<int64_t>(index) - 1;
    if (i < 0) i = 0;
    if (i > length) i = length;
    const int32_t split = UTF8_ByteOffset(text, static_cast<int32_t>(i));
    std::string joined(text, static_cast<size_t>(split));
    joined += piece;
    joined += text + split;
    DynValue_SetString(result, joined.c_str());
}

KW_MATH_HANDLER(F_StringLower) { KW_LOCAL::MapCase<String_LowerCode>(result, argc, args); }
KW_MATH_HANDLER(F_StringUpper) { KW_LOCAL::MapCase<String_UpperCode>(result, argc, args); }

KW_MATH_HANDLER(F_StringRepeat) {
    MathArgs<2> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    const int32_t count = Arg_GetInt32(args, 1);
    if (!text || count <= 0 || !*text) {
        KW_LOCAL::SetText(result, "");
        return;
    }
    const size_t length = std::strlen(text);
    // The product is formed in size_t because it can exceed 32 bits. "ab" three times needs 6
    // bytes, written at offsets 0, 2 and 4.
    const size_t total = length * static_cast<size_t>(count);
    char* out = static_cast<char*>(MEM_ALLOC_NOCLEAR(total + 1));
    for (int32_t i = 0; i < count; ++i) std::memcpy(out + length * static_cast<size_t>(i), text, length);
    out[total] = '\0';
    KW_LOCAL::SetHeapText(result, out);
}

KW_MATH_HANDLER(F_StringLetters) { KW_LOCAL::KeepClasses<true, false>(result, argc, args); }
KW_MATH_HANDLER(F_StringDigits) { KW_LOCAL::KeepClasses<false, true>(result, argc, args); }
KW_MATH_HANDLER(F_StringLettersDigits) { KW_LOCAL::KeepClasses<true, true>(result, argc, args); }

namespace {
namespace KW_LOCAL {
// String_ReplaceCore hands back its text through out, and SetHeapText then copies and frees it.
// The flag is the only difference between the two replace built-ins.
void Replace(DynValue* result, int argc, DynValue* args, bool all) {
    MathArgs<3> a;
    args = a.Get(args, argc);
    const char* text = Arg_GetString(args, 0);
    const char* needle = Arg_GetString(args, 1);
    const char* replacement = Arg_GetString(args, 2);
    char* out = nullptr;
    String_ReplaceCore(&out, text, needle, replacement, all);
    SetHeapText(result, out);
}
}  // namespace KW_LOCAL
}  // namespace

KW_MATH_HANDLER(F_StringReplace) { KW_LOCAL::Replace(result, argc, args, false); }
KW_MATH_HANDLER(F_StringReplaceAll) { KW_LOCAL::Replace(result, argc, args, true); }
