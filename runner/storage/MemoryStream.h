// A growable block of bytes with one read and write position; integers little-endian, reals as
// the 8 bytes of a double, texts as a 32-bit length and their bytes.
#pragma once
#include <cstdint>

class CMemoryStream {
public:
    explicit CMemoryStream(int64_t size = 0);
    ~CMemoryStream();
    CMemoryStream(const CMemoryStream&) = delete;
    CMemoryStream& operator=(const CMemoryStream&) = delete;

    uint8_t* GetData() const { return m_pData; }
    int64_t GetSize() const { return m_Size; }
    int64_t GetPosition() const { return m_Position; }
    void SetPosition(int64_t position) { m_Position = position; }

    // Origin 0 from the start, 1 from the position, 2 from the size; no clamping.
    int64_t Seek(int64_t offset, int origin);
    int64_t ReadBytes(void* destination, int64_t count);
    int64_t Read(void* destination, int64_t count) { return ReadBytes(destination, count); }
    int64_t WriteBytes(const void* source, int64_t count);
    int32_t ReadInt32();
    double ReadReal();
    // A new memory-manager text, or null for a length of 0.
    void ReadString(char** out);
    void WriteInt32(int32_t value);
    void WriteReal(double value);
    void WriteString(const char* text);
    // The bytes before the position as upper-case hex; a new memory-manager text (null for none).
    int64_t ToHexText(char** out);
    void FromHexText(const char* text);
    int64_t CopyFrom(CMemoryStream* source, int64_t count, bool borrow);
    void FreeData();
    void Delete();
    // Replaces the contents with a file from the save area (else the bundle area) from `offset`.
    void LoadFile(const char* name, int64_t offset);
    // Passes a range through the byte-substitution table made from the key (count below 1: to
    // the end of the data).
    void SubstituteBytes(uint32_t key, int64_t start, int64_t count);

    uint8_t m_Borrowed = 0;
    int64_t m_Size = 0;
    int64_t m_Position = 0;
    uint8_t* m_pData = nullptr;

private:
    bool Grow(int64_t needed);
};

// Inflates the zlib stream that follows a 32-bit little-endian length at the source's position;
// a new stream at position 0, or null on a zlib error.
CMemoryStream* ZDecompressStream(CMemoryStream* source);
