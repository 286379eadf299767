// From a bytecode offset to the source: the line-table entry that covers the offset, the line
// number (honouring "#line " directives) and the text of the line. Stepping, the step check
// and the error report's line use these.
//
// A line table is a byte block of 8-byte entries {u32 bytecode offset, u32 position in the
// source text}, little-endian, in increasing bytecode offset; a code object may have none.
#pragma once
#include <cstdint>
#include <optional>

class VMBuffer;

struct LineEntry {
    uint32_t bytecodeOffset;
    uint32_t sourcePosition;
};

// The last entry whose bytecode offset is not greater than the offset; none without a table
// or when the first entry already lies beyond the offset. A partial entry at the table's end
// is not read.
std::optional<LineEntry> Debug_FindLineEntry(const VMBuffer* lineTable, int32_t offset);

// The line number of the entry's source position (taken as a byte index), counting from the
// nearest "#line <name> <number>" directive above it (the line after the directive has its
// number), else from 1 at the text's start; -1 without an entry or a text, or for an empty
// text. When name is given and a directive was found, *name receives a new memory-manager
// copy of the directive's name (the caller frees it with MEM_FREE); else it is left alone.
int32_t Debug_MapLineDirective(std::optional<LineEntry> entry, const char* sourceText, char** name);

// The text of the line holding the entry's source position (taken as a character index),
// without its line end and cut to 255 bytes of whole characters; "<unknown source line>"
// without an entry. The answer lives in one shared buffer, valid until the next call.
const char* Debug_GetSourceLine(std::optional<LineEntry> entry, const char* sourceText);
