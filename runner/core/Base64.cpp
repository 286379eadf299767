/*
 * Converts between bytes and Base64 text by regrouping 24 bits as either three bytes or four 6-bit
 * values. The encoder indexes kAlphabet and the decoder reverses that through IndexOf, so the two
 * must agree on the order of characters.
 */
#include "core/Base64.h"

namespace {
namespace KW_LOCAL {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int IndexOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace KW_LOCAL
}  // namespace

void Base64_Encode(const uint8_t* bytes, int length, char* out) {
    using namespace KW_LOCAL;
    int i = 0;
    // "Man" is 0x4D616E, which splits into 19, 22, 5 and 46 and comes out as "TWFu".
    for (; i + 3 <= length; i += 3) {
        uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    int rest = length - i;
    // A length divisible by three ends here without a NUL, so the caller's zero-filled buffer ends
    // the text.
    if (rest <= 0) return;
    uint32_t group = uint32_t(bytes[i]) << 16;
    if (rest == 2) group |= uint32_t(bytes[i + 1]) << 8;
    *out++ = kAlphabet[(group >> 18) & 63];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    *out++ = '=';
    *out = '\0';
}

int Base64_Decode(const char* text, int size, uint8_t* out, bool terminate) {
    int written = 0;
    auto put = [&](int byte) {
        // Once size - 1 bytes are stored, later ones are dropped while the decoding runs on. The
        // cast also discards the bits above the low eight that the shifts leave.
        if (written < size - 1) out[written++] = static_cast<uint8_t>(byte);
    };
    int chars[4];
    int count = 0;
    for (const char* p = text; *p; ++p) {
        int c = KW_LOCAL::IndexOf(*p);
        if (c < 0) break;
        chars[count++] = c;
        if (count == 4) {
            put((chars[0] << 2) + ((chars[1] >> 4) & 3));
            put((chars[1] << 4) ^ ((chars[2] >> 2) & 0x0f));
            put((chars[2] << 6) + chars[3]);
            count = 0;
        }
    }
    // A partial group of n characters holds n - 1 whole bytes: "TWE=" stops with three characters
    // and gives 77 and 97. A single leftover character gives none.
    if (count > 0) {
        for (int k = count; k < 4; ++k) chars[k] = 0;
        int bytes[3] = {(chars[0] << 2) + ((chars[1] >> 4) & 3), (chars[1] << 4) ^ ((chars[2] >> 2) & 0x0f),
                        (chars[2] << 6) + chars[3]};
        for (int k = 0; k < count - 1; ++k) put(bytes[k]);
    }
    if (terminate && written < size - 1) out[written] = 0;
    return written;
}
