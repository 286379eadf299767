// Text waiting for the debugger: the log lines copied while a debugger is connected (at most
// 32766 bytes; a line that does not fit is dropped whole, later shorter lines may still fit)
// and the laid-out text of the run-time error being shown to it.
#pragma once
#include <cstdint>

class IBuffer;

// Appends a log line (the core's Debugger_AppendOutput once installed).
void Debugger_BufferOutput(const char* text);
// The buffered text as a debugger text (an empty text when none was ever buffered), then
// empties the buffer.
void Debugger_WriteOutput(IBuffer* buffer);
// Bytes the output buffer holds (0 before its first use); 32768 once it has been allocated.
int32_t Debugger_OutputLength();
int32_t Debugger_OutputCapacity();

// The error text being shown (a copy is kept; null forgets it).
void Debugger_SetErrorText(const char* text);
// The pending error text as a debugger text, or an empty text; the text is then forgotten.
void Debugger_WriteErrorText(IBuffer* buffer);

// Frees the output buffer and the error text (the link's end).
void Debugger_FreeOutput();
