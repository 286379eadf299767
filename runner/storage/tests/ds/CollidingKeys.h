// Map texts whose string keys all fall in one bucket of a map of 4096 buckets: keys whose hashes
// share their low 12 bits. The hash is worked out here from its rule (the CRC32 register of
// the text's bytes, reflected polynomial 0xEDB88320, started at 0xFFFFFFFF, no final
// inversion), not taken from the runner. Shared by the map tests and the map benchmark.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ds_test {

inline const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// One step of the register without a byte: linear in the register.
inline uint32_t CrcStep(uint32_t r) { return (r >> 8) ^ CrcTable()[r & 0xFF]; }

inline uint32_t KeyHash(const std::string& text) {
    if (text.empty()) return 0xFFFFFFFFu;
    uint32_t r = 0xFFFFFFFFu;
    for (unsigned char b : text) r = CrcStep(r ^ b);
    return r;
}

// `count` distinct keys, "k", seven digits and three letters each, whose hashes have `low` in
// their low 12 bits. The register is linear in the bytes, so the three letters that bring a
// prefix's register to the wanted bits are looked up in a table of what each triple adds.
inline std::vector<std::string> CollidingKeys(size_t count, uint32_t low = 0) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr int kLetterCount = 52;
    std::array<int32_t, 4096> tripleFor;
    tripleFor.fill(-1);
    for (int a = 0; a < kLetterCount; ++a)
        for (int b = 0; b < kLetterCount; ++b)
            for (int c = 0; c < kLetterCount; ++c) {
                const uint32_t adds = CrcStep(CrcStep(CrcStep(static_cast<uint8_t>(kLetters[a])))) ^
                                      CrcStep(CrcStep(static_cast<uint8_t>(kLetters[b]))) ^
                                      CrcStep(static_cast<uint8_t>(kLetters[c]));
                int32_t& slot = tripleFor[adds & 0xFFF];
                if (slot < 0) slot = (a * kLetterCount + b) * kLetterCount + c;
            }
    std::vector<std::string> keys;
    keys.reserve(count);
    for (uint32_t i = 0; keys.size() < count; ++i) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "k%07u", i);
        uint32_t r = 0xFFFFFFFFu;
        for (const char* p = prefix; *p; ++p) r = CrcStep(r ^ static_cast<uint8_t>(*p));
        const int32_t triple = tripleFor[(CrcStep(CrcStep(CrcStep(r))) ^ low) & 0xFFF];
        if (triple < 0) continue;
        std::string key = prefix;
        key += kLetters[triple / (kLetterCount * kLetterCount)];
        key += kLetters[triple / kLetterCount % kLetterCount];
        key += kLetters[triple % kLetterCount];
        keys.push_back(key);
    }
    return keys;
}

// The hash of a real key: the register of its 8 payload bytes in memory order.
inline uint32_t RealKeyHash(double value) {
    uint8_t bytes[8];
    std::memcpy(bytes, &value, 8);
    uint32_t r = 0xFFFFFFFFu;
    for (uint8_t b : bytes) r = CrcStep(r ^ b);
    return r;
}

// `count` distinct positive reals below 2^-48, so within any epsilon of 1e-10 of each other,
// whose hashes have `low` in their low 12 bits: the two lowest bytes of each are chosen, as
// above, from a table of what each pair adds to the register.
inline std::vector<double> CollidingTinyReals(size_t count, uint32_t low = 0) {
    std::array<int32_t, 4096> pairFor;
    pairFor.fill(-1);
    for (uint32_t b0 = 0; b0 < 256; ++b0)
        for (uint32_t b1 = 0; b1 < 256; ++b1) {
            uint32_t adds0 = b0, adds1 = b1;
            for (int k = 0; k < 8; ++k) adds0 = CrcStep(adds0);
            for (int k = 0; k < 7; ++k) adds1 = CrcStep(adds1);
            int32_t& slot = pairFor[(adds0 ^ adds1) & 0xFFF];
            if (slot < 0) slot = static_cast<int32_t>(b0 | (b1 << 8));
        }
    std::vector<double> reals;
    reals.reserve(count);
    for (uint32_t i = 1; reals.size() < count; ++i) {
        // Memory order: the lowest byte first; the top byte 0x3C keeps the exponent below -48.
        uint8_t bytes[8] = {0, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                            static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 24), 0, 0x3C};
        uint32_t r = 0xFFFFFFFFu;
        for (uint8_t b : bytes) r = CrcStep(r ^ b);
        const int32_t pair = pairFor[(r ^ low) & 0xFFF];
        if (pair < 0) continue;
        bytes[0] = static_cast<uint8_t>(pair & 0xFF);
        bytes[1] = static_cast<uint8_t>(pair >> 8);
        double value;
        std::memcpy(&value, bytes, 8);
        reals.push_back(value);
    }
    return reals;
}

// The map text of real keys in order, each with the real value of its place counted from 1.
inline std::string MapTextOfReals(const std::vector<double>& keys) {
    static const char kHex[] = "0123456789ABCDEF";
    auto put = [&](std::string& text, double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        for (int shift = 60; shift >= 0; shift -= 4) text += kHex[(bits >> shift) & 15];
    };
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!text.empty()) text += ',';
        text += "0:";
        put(text, keys[i]);
        text += ':';
        put(text, static_cast<double>(i + 1));
    }
    return text;
}

// The map text of the keys in order, each with the real value of its place counted from 1:
// entries "1:<key bytes in hex>:<the real's 8 bytes in hex, most significant first>" joined
// by commas.
inline std::string MapText(const std::vector<std::string>& keys) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!text.empty()) text += ',';
        text += "1:";
        for (unsigned char b : keys[i]) {
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
        text += ':';
        const double value = static_cast<double>(i + 1);
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        for (int shift = 60; shift >= 0; shift -= 4) text += kHex[(bits >> shift) & 15];
    }
    return text;
}

}  // namespace ds_test
