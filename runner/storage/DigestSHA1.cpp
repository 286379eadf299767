// SHA-1 as published in FIPS 180-1 (RFC 3174).
#include "storage/Digest.h"

#include <cstdio>
#include <cstring>

namespace {
namespace KW_LOCAL {

// n must lie between 1 and 31, since a shift by 32 would be undefined.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void ProcessBlock(SHA1Context* context) {
    static const uint32_t kConstants[4] = {0x5a827999, 0x6ed9eba1, 0x8f1bbcdc, 0xca62c1d6};
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        // Words are big-endian, so they are built from bytes instead of copied.
        w[t] = (uint32_t(context->block[t * 4]) << 24) | (uint32_t(context->block[t * 4 + 1]) << 16) |
               (uint32_t(context->block[t * 4 + 2]) << 8) | uint32_t(context->block[t * 4 + 3]);
    }
    for (int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = context->hash[0], b = context->hash[1], c = context->hash[2], d = context->hash[3],
             e = context->hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20) {
            f = (b & c) | (~b & d);
        } else if (t < 40) {
            f = b ^ c ^ d;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
        } else {
            f = b ^ c ^ d;
        }
        // t / 20 picks one constant for each group of 20 rounds; sums wrap at 32 bits as the
        // algorithm requires.
        uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + kConstants[t / 20];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    context->hash[0] += a;
    context->hash[1] += b;
    context->hash[2] += c;
    context->hash[3] += d;
    context->hash[4] += e;
    // SHA1_Input and PadMessage both rely on this to start the next block at its first byte.
    context->blockIndex = 0;
}

void PadMessage(SHA1Context* context) {
    // The 0x80 byte and the 8 length bytes need 9 places. With 55 bytes waiting they just fit;
    // with 56 the length moves to an extra block.
    if (context->blockIndex > 55) {
        context->block[context->blockIndex++] = 0x80;
        while (context->blockIndex < 64) context->block[context->blockIndex++] = 0;
        ProcessBlock(context);
        while (context->blockIndex < 56) context->block[context->blockIndex++] = 0;
    } else {
        context->block[context->blockIndex++] = 0x80;
        while (context->blockIndex < 56) context->block[context->blockIndex++] = 0;
    }
    for (int i = 0; i < 4; ++i) {
        // The bit count is stored high byte first: a 3-byte message has 24 bits, so the block ends
        // in 0x18.
        context->block[56 + i] = uint8_t(context->lengthHigh >> (24 - 8 * i));
        context->block[60 + i] = uint8_t(context->lengthLow >> (24 - 8 * i));
    }
    ProcessBlock(context);
}

}  // namespace KW_LOCAL
}  // namespace

void SHA1_Reset(SHA1Context* context) {
    std::memset(context, 0, sizeof(*context));
    context->hash[0] = 0x67452301;
    context->hash[1] = 0xefcdab89;
    context->hash[2] = 0x98badcfe;
    context->hash[3] = 0x10325476;
    context->hash[4] = 0xc3d2e1f0;
}

void SHA1_Input(SHA1Context* context, const uint8_t* bytes, uint32_t length) {
    // An empty piece is accepted even after the result, without marking the context corrupted.
    if (length == 0) return;
    if (context->computed || context->corrupted || bytes == nullptr) {
        context->corrupted = 1;
        return;
    }
    for (uint32_t i = 0; i < length; ++i) {
        context->block[context->blockIndex++] = bytes[i];
        context->lengthLow += 8;
        // The low word reaches 0 only by wrapping, which carries into the high word; if that wraps
        // too, the length no longer fits 64 bits.
        if (context->lengthLow == 0) {
            context->lengthHigh++;
            if (context->lengthHigh == 0) {
                context->corrupted = 1;
                return;
            }
        }
        if (context->blockIndex == 64) KW_LOCAL::ProcessBlock(context);
    }
}

int SHA1_Result(SHA1Context* context) {
    if (context->corrupted) return 0;
    // Padding must happen once only, as it changes the hash; later calls just answer 1.
    if (!context->computed) {
        KW_LOCAL::PadMessage(context);
        std::memset(context->block, 0, sizeof(context->block));
        context->lengthLow = 0;
        context->lengthHigh = 0;
        context->computed = 1;
    }
    return 1;
}

void SHA1_ToText(const SHA1Context* context, char out[SHA1_TEXT_SIZE]) {
    // Each piece writes 8 digits and a NUL, which the next piece overwrites; the last NUL lands at
    // out[40].
    for (int i = 0; i < 5; ++i) std::snprintf(out + i * 8, 9, "%08x", context->hash[i]);
}
