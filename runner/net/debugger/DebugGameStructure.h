// The structure of the running game for the debugger, as one packet: the code objects with
// their bytecode, the objects with their events, the scripts, the names of built-in functions,
// built-in variables and the game's variables, the data file's strings, the rooms with their
// creation codes, and the time lines. Code references in it (code index + 1) × 2^32 let the
// debugger place breakpoints at code reference + byte offset.
#pragma once
#include <cstdint>

class IBuffer;

// Writes the whole packet from the buffer's position 0 with its size at byte 4, logs
// "Debug_SendGameStructure: packet size %d\n" and answers the size. The debugger link sends
// the buffer's first size bytes.
int32_t Debug_WriteGameStructure(IBuffer* buffer);

// The sections, each at the buffer's position.
void Debug_WriteCode(IBuffer* buffer);
void Debug_WriteObjects(IBuffer* buffer);
void Debug_WriteScripts(IBuffer* buffer);
void Debug_WriteFunctionNames(IBuffer* buffer);
void Debug_WriteRooms(IBuffer* buffer);
void Debug_WriteTimeLines(IBuffer* buffer);
