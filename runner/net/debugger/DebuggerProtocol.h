// The remote debugger's requests as the runner serves them: each complete packet of a
// logged-in debugger is one command; most commands answer with one reply packet built in the
// client's reply buffer. Requests come from outside: every count, text and offset is checked
// against the bytes the packet holds before it is used.
#pragma once
#include <cstdint>

class IBuffer;
class zuSocket;
struct DebugRequest;

enum DebuggerCommand : int32_t {
    DEBUG_COMMAND_STATUS = 1,
    DEBUG_COMMAND_GAME_STRUCTURE = 2,
    DEBUG_COMMAND_PAUSE = 3,
    DEBUG_COMMAND_RESUME = 4,
    DEBUG_COMMAND_STEP = 6,
    DEBUG_COMMAND_INSTANCES = 7,
    DEBUG_COMMAND_OBJECTS = 8,
    DEBUG_COMMAND_BREAKPOINTS = 9,
    DEBUG_COMMAND_WATCHES = 10,
    DEBUG_COMMAND_VM_STATE = 11,
    DEBUG_COMMAND_ARRAYS = 12,
    DEBUG_COMMAND_DATA_STRUCTURES = 13,
    DEBUG_COMMAND_RESTART = 14,
    DEBUG_COMMAND_PICKED = 15,
    DEBUG_COMMAND_BUFFERS = 16,
    DEBUG_COMMAND_SET_DS_VALUE = 17,
    DEBUG_COMMAND_SURFACES = 18,
    DEBUG_COMMAND_BATCH = 19,
};

// The request header: magic, 44, total size, command.
constexpr int32_t DEBUG_REQUEST_HEADER = 16;

// Executes one request of a debugger client; the reply buffer has been rewound. A packet
// shorter than its header is ignored.
void ProcessDebugPacket(zuSocket* client, IBuffer* reply, const uint8_t* packet, int32_t size);
// Reads the fields of one command that can stand in a batch and writes its reply fields;
// false, after the log line, for a command it does not know.
bool Debug_ReadCommand(int32_t command, IBuffer* reply, DebugRequest* request);
// True while a request is being executed: the link then serves no further request until it
// ends (bytecode run by a watch may reach the link's tick or pause loop).
bool Debugger_CommandRunning();
// Memory in use as the status reports it: the allocator's bytes in use less the link's own
// blocks (the server's receive block, the reply buffer, the output buffer).
uint32_t Debug_HeapInUse(const IBuffer* reply);
