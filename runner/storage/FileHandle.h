// A file held whole in memory: opening for reading loads it at once, reads, writes and seeks
// work on the copy, and a handle that writes replaces the file in the save area when closed.
#pragma once
#include <cstddef>
#include <cstdint>

class Buffer_Standard;

struct BufferFileHandle {
    Buffer_Standard* buffer;  // grow buffer, alignment 1; its used size is the data size
    uint8_t text;             // the mode had "t"
    char* name;               // where the data goes at close; null when it does not write
    uint8_t write;            // 1 when the data is written at close
    uint8_t endSeen;          // a read has run into the end (the stream end-of-file indicator)
};

// Opens a name (a script's name or one already mapped) with the mode letters r, w, a, +, t
// (others ignored). Null when a reading open finds no file or the mode asks for nothing.
BufferFileHandle* LoadSave_FOpen(const char* name, const char* mode);
// Writes a writing handle's data (replacing the file), then frees the handle. False when the
// data had to be written and could not be (a refused name included). A null handle is true.
bool LoadSave_FClose(BufferFileHandle* handle);
// Origin 0 from the start, 1 from the position, 2 back from the end; the new position.
int64_t LoadSave_FSeek(BufferFileHandle* handle, int64_t offset, int origin);
// The current position.
int64_t LoadSave_FGetSize(BufferFileHandle* handle);
// The data size.
int64_t LoadSave_FDataSize(BufferFileHandle* handle);
size_t LoadSave_FRead(void* destination, size_t elementSize, size_t count, BufferFileHandle* handle);
size_t LoadSave_FWrite(const void* data, size_t elementSize, size_t count, BufferFileHandle* handle);
bool LoadSave_FEof(BufferFileHandle* handle);
// At the end, or on a CR or LF.
bool LoadSave_FEoln(BufferFileHandle* handle);
// The byte at the position (0-255), advancing; at the end 0xFF, the position moving one further.
int LoadSave_FGetChar(BufferFileHandle* handle);
// Skips white space, reads one decimal number (no hex, inf or nan) into *value (0 when none
// stands there) and answers the characters it used; a non-number leaves the position on it.
int LoadSave_FReadReal(BufferFileHandle* handle, double* value);
// Writes a text, every LF not preceded by CR becoming CR LF; answers the bytes written.
int LoadSave_FWriteText(BufferFileHandle* handle, const char* text);
// A handle over a copy of a text, for reading only.
BufferFileHandle* LoadSave_FOpenFromText(const char* text);
