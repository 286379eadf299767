// Reliable datagrams between two copies of the engine: a UDP socket whose reliable flag is set
// sends its datagrams with a checksum and an id, keeps each until the receiver acknowledges it,
// sends it again while it stays unacknowledged, and drops damaged and repeated ones on receipt.
// Main thread only.
#pragma once
#include <cstdint>

constexpr uint8_t RELY_PLAIN = 0;
constexpr uint8_t RELY_RELIABLE = 1;
constexpr uint8_t RELY_ACK = 2;
constexpr int32_t RELY_HEADER_SIZE = 12;
constexpr int32_t RELY_RING_SIZE = 255;

// Payload bytes sent, -4 when no more than the header went out, or the send's negative result.
int32_t ReliableUDP_Send(int32_t slot, const char* host, int32_t port, int32_t buffer, int32_t size);
int32_t ReliableUDP_SendBuffer(int32_t slot, const char* host, int32_t port, int32_t buffer, int32_t size);
// Where the payload starts inside the datagram (its size through payloadSize), or null when
// nothing is to be delivered.
const uint8_t* ReliableUDP_Receive(int32_t slot, const uint8_t* datagram, int32_t size, const char* host,
                                   int32_t port, int32_t* payloadSize);
void ReliableUDP_Process();
// The peers and pending datagrams of a slot go with it.
void ReliableUDP_ForgetSlot(int32_t slot);
// Everything forgotten and the ids started again (shutdown and tests).
void ReliableUDP_Reset();
// Counts for tests.
int32_t ReliableUDP_PendingCount();
int32_t ReliableUDP_PeerCount();
// The received ids the peers' records hold, all peers together.
int32_t ReliableUDP_RememberedCount();
