// The byte-buffer interface every subsystem writes through, in slot order. Declared here so the
// execution core can write values into buffers: its destructor and the text members the core's
// saved forms use are the core's own (IBufferBase.cpp), so the interface's virtual table and type
// live with the core; the buffers themselves (Buffer_Standard, Buffer_Fast), their constructors
// and block operations are the storage library's.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

enum BufferType : int32_t {
    BUFFER_FIXED = 0,
    BUFFER_GROW = 1,
    BUFFER_WRAP = 2,
    BUFFER_FAST = 3,
    BUFFER_VBUFFER = 4,
};

enum BufferValueType : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11,
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,
};

class IBuffer {
public:
    IBuffer();
    IBuffer(int32_t size, int32_t type, int32_t alignment);
    IBuffer(void* block, int32_t size, int32_t type, int32_t alignment, bool owns);
    virtual ~IBuffer();

    virtual int Write(int32_t valueType, const DynValue* value) = 0;
    virtual int Read(int32_t valueType, DynValue* result) = 0;
    virtual int32_t Seek(int32_t mode, int32_t offset) = 0;
    virtual void Peek(int32_t offset, int32_t valueType, DynValue* result) = 0;
    virtual void Poke(int32_t offset, int32_t valueType, const DynValue* value) = 0;
    virtual bool Save(const char* fileName, int32_t offset, int32_t size) = 0;
    virtual bool Load(const char* fileName, int32_t sourceOffset, int32_t size, int32_t destOffset) = 0;
    virtual char* Base64Encode(int32_t offset, int32_t size) = 0;
    virtual bool Base64Decode(const char* text, int32_t offset, int32_t size) = 0;
    virtual char* MD5(int32_t offset, int32_t size) = 0;
    virtual char* SHA1(int32_t offset, int32_t size) = 0;
    virtual int32_t Resize(int32_t newSize) = 0;
    virtual void Copy(int32_t sourceOffset, int32_t size, IBuffer* dest, int32_t destOffset) = 0;
    virtual void Fill(int32_t offset, int32_t valueType, const DynValue* value, int32_t size, bool ignoreAlignment) = 0;
    virtual bool GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t modulo) = 0;
    virtual bool SetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t modulo) = 0;

    int32_t WriteBlock(const void* bytes, int32_t elementSize, int32_t count);
    int32_t ReadBlock(void* dest, int32_t elementSize, int32_t count);
    // Text value (type 11); a null text is written as the one-byte text 0x04, keeping what
    // follows in step.
    int WriteString(const char* text);
    // A new memory-manager copy of the next text value, or null when none was read.
    char* ReadString();
    uint8_t* GetData() const { return m_pData; }

    uint8_t* m_pRawBlock = nullptr;
    int32_t m_RawSize = 0;
    uint8_t* m_pData = nullptr;
    int32_t m_Size = 0;
    int32_t m_Alignment = 1;
    int32_t m_Type = BUFFER_GROW;
    int32_t m_Position = 0;
    int32_t m_UsedSize = 0;
    int32_t m_WrapPhase = 0;
    int32_t m_InUseCount = 0;
    DynValue m_Scratch;
    bool m_Owns = true;
};
