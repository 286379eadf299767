// The buffer's text values, which every saved form writes and reads: the execution core's saved
// values, instances and variables among them. They go through the buffer's typed write and read.
#include "core/IBuffer.h"

#include "core/DynValue.h"

int IBuffer::WriteString(const char* text) {
    // A missing text is kept as the one-byte text 0x04 so the values after it stay in step.
    static const char kNoText[2] = {0x04, 0};
    DynValue_SetString(&m_Scratch, text != nullptr ? text : kNoText);
    int rc = Write(BUFFER_STRING, &m_Scratch);
    DynValue_Free(&m_Scratch);
    DynValue_SetUndefinedRaw(&m_Scratch);
    return rc;
}

char* IBuffer::ReadString() {
    Read(BUFFER_STRING, &m_Scratch);
    char* copy = nullptr;
    if (m_Scratch.Kind() == VALUE_STRING) copy = String_Duplicate(DynValue_GetText(&m_Scratch));
    DynValue_Free(&m_Scratch);
    DynValue_SetUndefinedRaw(&m_Scratch);
    return copy;
}
