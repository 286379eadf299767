// What the execution core defines of the buffer interface: its destructor, which gives the core
// the interface's virtual table and type, and the text values every saved form writes and reads
// (the core's saved values, instances and variables among them) through the typed write and read.
#include "core/IBuffer.h"

#include "core/DynValue.h"
#include "core/MemoryManager.h"

IBuffer::~IBuffer() {
    if (m_Owns) MEM_FREE(m_pRawBlock);
    m_pRawBlock = nullptr;
    m_pData = nullptr;
    DynValue_Free(&m_Scratch);
}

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
