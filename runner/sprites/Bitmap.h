// Plain in-memory bitmaps laid out like a BMP image (TBitmap), and the loader that wraps
// decoded 32-bit pixels and hands out bitmaps of them (BitmapLoader).
//
// An image block is a BMP file without its "BM" signature: little-endian header fields from
// the file size on, then the pixel rows. Every block made here keeps its rows top to bottom,
// 52 bytes in (the pixel offset field holds 52), with the bitmap's stride.
#pragma once
#include <cstddef>
#include <cstdint>

// Pixel formats a bitmap can hold.
constexpr int32_t BITMAP_FORMAT_1BIT = 1;
constexpr int32_t BITMAP_FORMAT_4BIT = 2;
constexpr int32_t BITMAP_FORMAT_8BIT = 3;
constexpr int32_t BITMAP_FORMAT_15BIT = 4;
constexpr int32_t BITMAP_FORMAT_16BIT = 5;
constexpr int32_t BITMAP_FORMAT_24BIT = 6;
constexpr int32_t BITMAP_FORMAT_32BIT = 7;  // bytes blue, green, red, alpha

// Bytes in front of the pixels of a block made by the runner.
constexpr int32_t BITMAP_BLOCK_HEADER_SIZE = 52;

// Field offsets inside an image block.
constexpr size_t BITMAP_HDR_FILE_SIZE = 0;
constexpr size_t BITMAP_HDR_PIXEL_OFFSET = 8;
constexpr size_t BITMAP_HDR_INFO_SIZE = 12;
constexpr size_t BITMAP_HDR_WIDTH = 16;
constexpr size_t BITMAP_HDR_HEIGHT = 20;
constexpr size_t BITMAP_HDR_PLANES = 24;
constexpr size_t BITMAP_HDR_BITS = 26;
constexpr size_t BITMAP_HDR_COMPRESSION = 28;
constexpr size_t BITMAP_HDR_COLOURS_USED = 44;

// Largest pixel block any bitmap or decoded image may have, so that sizes, byte counts and
// whole blocks (with their header) fit in signed 32 bits.
constexpr int64_t BITMAP_MAX_PIXEL_BYTES = 0x7fffff00;
// Bytes of width × height 32-bit pixels; -1 when either is below 1 or the block is too large.
int64_t Bitmap_PixelBytes32(int64_t width, int64_t height);

// Row stride in bytes of a bitmap of the given format and width (0 for a width below 1).
int32_t Bitmap_StrideFor(int32_t format, int32_t width);
// The format of a BMP header's bits per pixel: 1, 4, 8, 15, 16, 24; anything else is 32 bits.
int32_t Bitmap_FormatFromBits(int32_t bits);
// Fills the 52-byte header of a block made by the runner.
void Bitmap_WriteBlockHeader(uint8_t* block, size_t blockSize, int32_t width, int32_t height, int32_t bits);

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() const = 0;
    virtual uint8_t* GetScanLine(int32_t row, uint8_t** rowAddress, int32_t* stride) = 0;
    virtual void Unlock(uint8_t* token) = 0;
    virtual void Assign(IBitmap* other) = 0;
    virtual void FreePixels() = 0;
    virtual int32_t GetSpareWord() const = 0;
    virtual bool AttachImage(uint8_t* block, size_t size) = 0;
};

class TBitmap : public IBitmap {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Reads a BMP file held in memory. Reading looks at the two bytes at `position`: when they
    // are "BM" the whole of the data is read as a BMP file; at the end of the data, with any
    // other signature, or with a file that is damaged or of a kind not read here, the bitmap
    // is left without pixels. Answers whether pixels were read.
    bool LoadFromBytes(const uint8_t* data, size_t size, size_t position);

    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return m_Width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return m_Height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() const override { return m_Format; }
    // Makes a zeroed block on first use. Answers the first row; `rowAddress` receives the
    // address of `row` (counted from the top; null when the row lies outside the block) and
    // `stride` the distance between rows.
    uint8_t* GetScanLine(int32_t row, uint8_t** rowAddress, int32_t* stride) override;
    void Unlock(uint8_t* token) override {}
    void Assign(IBitmap* other) override;
    void FreePixels() override;
    int32_t GetSpareWord() const override { return m_SpareWord; }
    // Takes ownership of a memory-manager block made by the runner. A block whose header does
    // not describe pixels that fit inside it is freed and the bitmap stays empty (false).
    bool AttachImage(uint8_t* block, size_t size) override;

    int32_t GetStride() const { return m_Stride; }
    int32_t GetChangeCount() const { return m_ChangeCount; }
    const uint8_t* GetBlock() const { return m_pBlock; }
    size_t GetBlockSize() const { return m_BlockSize; }
    const uint8_t* GetPixelAddress() const { return m_pPixels; }
    // Bytes of the block from the first pixel row to its end (0 without a block).
    size_t PixelBytesAvailable() const;
    // True when the block holds stride × height bytes of rows for the current size.
    bool HasRowsForSize() const;

private:
    void Touch() { ++m_ChangeCount; }
    void UpdateStride() { m_Stride = Bitmap_StrideFor(m_Format, m_Width); }

    uint8_t* m_pBlock;
    int32_t m_SpareWord;
    uint8_t* m_pPixels;
    size_t m_BlockSize;
    int32_t m_Format;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Stride;
    int32_t m_Unused;
    int32_t m_ChangeCount;
};

TBitmap* TBitmap_Create();

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsAnimated() const = 0;
    virtual int32_t GetCount() const = 0;
    virtual TBitmap* CreateBitmap(int32_t index) = 0;
};

class BitmapLoader : public IBitmapLoader {
public:
    BitmapLoader(uint8_t* block, size_t blockSize);
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool IsAnimated() const override { return false; }
    int32_t GetCount() const override { return m_Count; }
    // A new bitmap holding a copy of image `index`; null past the count or when memory fails.
    TBitmap* CreateBitmap(int32_t index) override;
    int32_t GetFlags() const { return m_Flags; }

private:
    uint8_t* m_pBlock;
    size_t m_BlockSize;
    int32_t m_Count;
    int32_t m_Flags;
};

// A loader over a copy of width × height 32-bit pixels (bytes blue, green, red, alpha).
// Null for a width or height below 1, a null pixel pointer, or an image too large to hold.
BitmapLoader* BitmapLoader_Create(const void* pixels, int32_t width, int32_t height);
