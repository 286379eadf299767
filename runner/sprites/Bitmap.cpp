// TBitmap: sizes, formats, scan lines, copies and attached blocks.
#include "sprites/Bitmap.h"

#include <cstring>
#include <limits>
#include <new>

#include "core/MemoryManager.h"
#include "sprites/BitmapBytes.h"

// Keeps one bitmap's size, format and stride beside a single owned block that holds a 52-byte
// header followed by the pixel rows. The setters only record numbers; the block appears later,
// when GetScanLine first needs it, when Assign copies another bitmap's block, or when AttachImage
// adopts a ready-made one. Size and format therefore have to be set before the first GetScanLine.
// Free functions supply the size limit, the stride and the header bytes that these methods share.
// PixelBytesAvailable is the common bound against which rows are checked.
int64_t Bitmap_PixelBytes32(int64_t width, int64_t height) {
    if (width < 1 || height < 1) return -1;
    // Limiting each side first keeps the product below 2^60, so the 64-bit multiplication cannot
    // overflow before the final comparison.
    if (width > BITMAP_MAX_PIXEL_BYTES / 4 || height > BITMAP_MAX_PIXEL_BYTES / 4) return -1;
    int64_t bytes = width * height * 4;
    return bytes > BITMAP_MAX_PIXEL_BYTES ? -1 : bytes;
}

int32_t Bitmap_StrideFor(int32_t format, int32_t width) {
    if (width < 1) return 0;
    int64_t w = width;
    int64_t stride;
    switch (format) {
        case BITMAP_FORMAT_1BIT: stride = w / 8; break;
        case BITMAP_FORMAT_4BIT: stride = w / 2; break;
        case BITMAP_FORMAT_8BIT: stride = w; break;
        case BITMAP_FORMAT_15BIT:
        case BITMAP_FORMAT_16BIT: stride = w * 2; break;
        case BITMAP_FORMAT_24BIT: stride = w * 3; break;
        default: stride = w * 4; break;
    }
    // The arithmetic runs in 64 bits so that a huge width is clamped rather than wrapped:
    // 600000000 pixels of 32 bits would need 2400000000 bytes and yield 2147483647.
    if (stride > std::numeric_limits<int32_t>::max()) stride = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(stride);
}

int32_t Bitmap_FormatFromBits(int32_t bits) {
    switch (bits) {
        case 1: return BITMAP_FORMAT_1BIT;
        case 4: return BITMAP_FORMAT_4BIT;
        case 8: return BITMAP_FORMAT_8BIT;
        case 15: return BITMAP_FORMAT_15BIT;
        case 16: return BITMAP_FORMAT_16BIT;
        case 24: return BITMAP_FORMAT_24BIT;
        default: return BITMAP_FORMAT_32BIT;
    }
}

void Bitmap_WriteBlockHeader(uint8_t* block, size_t blockSize, int32_t width, int32_t height, int32_t bits) {
    if (!block || blockSize < static_cast<size_t>(BITMAP_BLOCK_HEADER_SIZE)) return;
    std::memset(block, 0, BITMAP_BLOCK_HEADER_SIZE);
    // The stored size counts the two signature bytes that the block itself leaves out.
    Bytes_PutLE32(block + BITMAP_HDR_FILE_SIZE, static_cast<uint32_t>(blockSize + 2));
    Bytes_PutLE32(block + BITMAP_HDR_PIXEL_OFFSET, BITMAP_BLOCK_HEADER_SIZE);
    // The info header starts at byte 12, and its 40 bytes end at 52, exactly where the pixels
    // begin.
    Bytes_PutLE32(block + BITMAP_HDR_INFO_SIZE, 40);
    Bytes_PutLE32(block + BITMAP_HDR_WIDTH, static_cast<uint32_t>(width));
    Bytes_PutLE32(block + BITMAP_HDR_HEIGHT, static_cast<uint32_t>(height));
    Bytes_PutLE16(block + BITMAP_HDR_PLANES, 1);
    Bytes_PutLE16(block + BITMAP_HDR_BITS, static_cast<uint16_t>(bits));
}

namespace {
namespace KW_LOCAL {

// Inverse of Bitmap_FormatFromBits for the seven formats; GetScanLine uses it to fill the header's
// bits field.
int32_t BitsForFormat(int32_t format) {
    switch (format) {
        case BITMAP_FORMAT_1BIT: return 1;
        case BITMAP_FORMAT_4BIT: return 4;
        case BITMAP_FORMAT_8BIT: return 8;
        case BITMAP_FORMAT_15BIT: return 15;
        case BITMAP_FORMAT_16BIT: return 16;
        case BITMAP_FORMAT_24BIT: return 24;
        default: return 32;
    }
}

}  // namespace KW_LOCAL
}  // namespace

TBitmap::TBitmap()
    : m_pBlock(nullptr), m_SpareWord(0), m_pPixels(nullptr), m_BlockSize(0), m_Format(BITMAP_FORMAT_32BIT),
      m_Width(0), m_Height(0), m_Stride(0), m_Unused(-1), m_ChangeCount(-1) {}

TBitmap::~TBitmap() {
    MEM_FREE(m_pBlock);
    m_pBlock = nullptr;
    m_pPixels = nullptr;
    Touch();
}

TBitmap* TBitmap_Create() { return new (std::nothrow) TBitmap(); }

// An existing block is neither resized nor rearranged, so after a change it may be too small for
// the new size. GetScanLine then gives a null address for rows that no longer fit; FreePixels lets
// the next call build a matching block.
void TBitmap::SetWidth(int32_t width) {
    m_Width = width;
    Touch();
    UpdateStride();
}

void TBitmap::SetHeight(int32_t height) {
    m_Height = height;
    Touch();
    UpdateStride();
}

void TBitmap::SetFormat(int32_t format) {
    m_Format = format;
    Touch();
    UpdateStride();
}

// For a block of 172 bytes with pixels at 52 this gives 120.
size_t TBitmap::PixelBytesAvailable() const {
    if (!m_pBlock || !m_pPixels) return 0;
    size_t offset = static_cast<size_t>(m_pPixels - m_pBlock);
    return offset >= m_BlockSize ? 0 : m_BlockSize - offset;
}

bool TBitmap::HasRowsForSize() const {
    if (m_Width < 1 || m_Height < 1 || m_Stride < 1) return false;
    int64_t needed = static_cast<int64_t>(m_Stride) * m_Height;
    return needed <= static_cast<int64_t>(PixelBytesAvailable());
}

uint8_t* TBitmap::GetScanLine(int32_t row, uint8_t** rowAddress, int32_t* stride) {
    if (!m_pBlock) {
        int64_t rowBytes = (m_Width > 0 && m_Height > 0) ? static_cast<int64_t>(m_Stride) * m_Height : 0;
        if (rowBytes <= BITMAP_MAX_PIXEL_BYTES) {
            // A 32-bit bitmap of 10 by 3 has a stride of 40 and gets 120 + 52 = 172 bytes. An
            // empty size still gets a block, holding just the header.
            size_t size = static_cast<size_t>(rowBytes) + BITMAP_BLOCK_HEADER_SIZE;
            m_pBlock = static_cast<uint8_t*>(MEM_ALLOC(size));
            m_BlockSize = size;
            Bitmap_WriteBlockHeader(m_pBlock, size, m_Width, m_Height, KW_LOCAL::BitsForFormat(m_Format));
            m_pPixels = m_pBlock + BITMAP_BLOCK_HEADER_SIZE;
        }
    }
    if (rowAddress) {
        *rowAddress = nullptr;
        if (m_pPixels && row >= 0 && row < m_Height && m_Stride > 0) {
            int64_t start = static_cast<int64_t>(row) * m_Stride;
            // The whole row has to fit, not just its first byte.
            if (start + m_Stride <= static_cast<int64_t>(PixelBytesAvailable())) *rowAddress = m_pPixels + start;
        }
    }
    if (stride) *stride = m_Stride;
    return m_pPixels;
}

// Size, format and stride survive, so a later GetScanLine can build a fresh block from them.
void TBitmap::FreePixels() {
    MEM_FREE(m_pBlock);
    m_pBlock = nullptr;
    m_pPixels = nullptr;
    m_BlockSize = 0;
    Touch();
}

void TBitmap::Assign(IBitmap* other) {
    // Assigning to itself has to stop here, because FreePixels would destroy the source before it
    // is copied.
    if (!other || other == this) return;
    FreePixels();
    m_Width = other->GetWidth();
    m_Height = other->GetHeight();
    auto* source = dynamic_cast<TBitmap*>(other);
    // Only another TBitmap exposes its block. For other kinds, or a source without a block, just
    // the size is taken over and this bitmap keeps its own format.
    if (source && source->m_pBlock && source->m_BlockSize > 0) {
        // The copy keeps the source's layout: the same pixel position, format and stride.
        m_pBlock = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(source->m_BlockSize));
        std::memcpy(m_pBlock, source->m_pBlock, source->m_BlockSize);
        m_BlockSize = source->m_BlockSize;
        // The source pointer is turned into an offset and applied to the new block, so the copy
        // never points into the source's memory.
        m_pPixels = m_pBlock + (source->m_pPixels - source->m_pBlock);
        m_Format = source->m_Format;
        m_Stride = source->m_Stride;
    } else {
        UpdateStride();
    }
    Touch();
}

bool TBitmap::AttachImage(uint8_t* block, size_t size) {
    FreePixels();
    if (!block) return false;
    bool fits = false;
    uint32_t offset = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (size >= static_cast<size_t>(BITMAP_BLOCK_HEADER_SIZE)) {
        offset = Bytes_LE32(block + BITMAP_HDR_PIXEL_OFFSET);
        width = static_cast<int32_t>(Bytes_LE32(block + BITMAP_HDR_WIDTH));
        height = static_cast<int32_t>(Bytes_LE32(block + BITMAP_HDR_HEIGHT));
        int64_t bytes = Bitmap_PixelBytes32(width, height);
        // Testing offset against size first keeps the unsigned subtraction from wrapping. A 2 by 2
        // image at offset 52 needs 16 bytes, so the block must have at least 68.
        fits = bytes > 0 && offset <= size && static_cast<uint64_t>(bytes) <= size - offset;
    }
    if (!fits) {
        // Ownership passed to this call, so a rejected block is freed here and the caller must not
        // free it again.
        MEM_FREE(block);
        return false;
    }
    m_pBlock = block;
    m_BlockSize = size;
    m_pPixels = block + offset;
    m_Width = width;
    m_Height = height;
    // The fit check counted four bytes per pixel, so format and stride are set to match; the same
    // check keeps width * 4 within 32 bits.
    m_Format = BITMAP_FORMAT_32BIT;
    m_Stride = width * 4;
    Touch();
    return true;
}
