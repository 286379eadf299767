// MD5 (RFC 1321) and SHA-1 (RFC 3174) message digests on caller-owned contexts: initialise,
// add the data in any number of pieces, finish, then print the text form.
#pragma once
#include <cstdint>

struct MD5Context {
    uint32_t bitCount[2];  // message length in bits, low word first
    uint32_t state[4];     // A, B, C, D
    uint8_t block[64];     // input waiting for a full block
    uint8_t digest[16];    // written by MD5_Final
};

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const uint8_t* bytes, uint32_t length);
void MD5_Final(MD5Context* context);

struct SHA1Context {
    uint32_t hash[5];      // H0..H4; the digest once computed
    uint32_t lengthLow;    // message length in bits
    uint32_t lengthHigh;
    uint8_t block[64];
    int32_t blockIndex;
    int32_t computed;      // the digest has been produced
    int32_t corrupted;     // input after the result, or the length overflowed
};

void SHA1_Reset(SHA1Context* context);
void SHA1_Input(SHA1Context* context, const uint8_t* bytes, uint32_t length);
// 1 when the digest is in hash[0..4]; 0 when the context is corrupted.
int SHA1_Result(SHA1Context* context);

// Text forms: 32 and 40 lower-case hexadecimal digits and a NUL.
constexpr int MD5_TEXT_SIZE = 33;
constexpr int SHA1_TEXT_SIZE = 41;
void MD5_ToText(const MD5Context* context, char out[MD5_TEXT_SIZE]);
void SHA1_ToText(const SHA1Context* context, char out[SHA1_TEXT_SIZE]);
