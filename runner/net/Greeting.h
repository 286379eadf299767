// The engine's own wire protocol: the 12-byte packet header and the greeting a framed server and
// its clients exchange before any data. The remote debugger's link speaks the same greeting.
#pragma once
#include <cstdint>

constexpr uint32_t PACKET_MAGIC = 0xDEADC0DE;      // then 12, then the payload size
constexpr uint32_t PACKET_HEADER_SIZE = 12;
constexpr uint32_t DEBUGGER_MAGIC = 0xBE11C0DE;    // then 44, then the whole packet's size
constexpr uint32_t DEBUGGER_HEADER_WORD = 44;

// Sent by the server with its terminating zero: 18 bytes.
constexpr char GREETING_TEXT[] = "Kilnworks-Connect";
constexpr int32_t GREETING_SIZE = sizeof GREETING_TEXT;
// The client's reply: two identifying words, its length and a zero word.
constexpr uint32_t GREETING_REPLY[4] = {0x4B57C11Eu, 0x52504C59u, 16u, 0u};
constexpr int32_t GREETING_REPLY_SIZE = 16;
// The server's acknowledgement: two other identifying words and its length.
constexpr uint32_t GREETING_ACK[3] = {0x4B57A5E7u, 0x41434B21u, 12u};
constexpr int32_t GREETING_ACK_SIZE = 12;
// What a full server sends a client it refuses (no terminating zero).
constexpr char REFUSAL_TEXT[] = "KW:BYE";
constexpr int32_t REFUSAL_SIZE = 6;

inline uint32_t Wire_Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void Wire_Put32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}
// True when the bytes begin with the words given.
inline bool Wire_StartsWith(const uint8_t* data, int32_t size, const uint32_t* words, int32_t count) {
    if (size < count * 4) return false;
    for (int32_t k = 0; k < count; ++k)
        if (Wire_Get32(data + 4 * k) != words[k]) return false;
    return true;
}
