// Reading BMP files held in memory into a TBitmap.
#include <cstdlib>
#include <cstring>

#include "core/MemoryManager.h"
#include "sprites/Bitmap.h"
#include "sprites/BitmapBytes.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t BMP_COMPRESSION_NONE = 0;
constexpr uint32_t BMP_COMPRESSION_BITFIELDS = 3;

// Bits each stored pixel takes in a file row for a bitmap format.
int64_t StoredBitsForFormat(int32_t format) {
    // 15-bit and 16-bit pixels both take two whole bytes in the file. A format not listed is sized
    // as 32 bits.
    switch (format) {
        case BITMAP_FORMAT_1BIT: return 1;
        case BITMAP_FORMAT_4BIT: return 4;
        case BITMAP_FORMAT_8BIT: return 8;
        case BITMAP_FORMAT_15BIT:
        case BITMAP_FORMAT_16BIT: return 16;
        case BITMAP_FORMAT_24BIT: return 24;
        default: return 32;
    }
}

}  // namespace KW_LOCAL
}  // namespace

bool TBitmap::LoadFromBytes(const uint8_t* data, size_t size, size_t position) {
    using namespace KW_LOCAL;
    // Runs before any check, so it happens even when the data is then refused.
    FreePixels();
    if (!data || position >= size) return false;
    if (size - position < 2 || data[position] != 'B' || data[position + 1] != 'M') return false;

    // The image block is the file without its two signature bytes.
    const uint8_t* file = data + 2;
    // The signature test has already shown that size is at least 2, so this cannot wrap around.
    const size_t fileSize = size - 2;
    if (fileSize < static_cast<size_t>(BITMAP_BLOCK_HEADER_SIZE)) return false;

    const uint32_t pixelOffset = Bytes_LE32(file + BITMAP_HDR_PIXEL_OFFSET);
    const uint32_t infoSize = Bytes_LE32(file + BITMAP_HDR_INFO_SIZE);
    const int32_t width = static_cast<int32_t>(Bytes_LE32(file + BITMAP_HDR_WIDTH));
    const int32_t storedHeight = static_cast<int32_t>(Bytes_LE32(file + BITMAP_HDR_HEIGHT));
    const int32_t bits = Bytes_LE16(file + BITMAP_HDR_BITS);
    const uint32_t compression = Bytes_LE32(file + BITMAP_HDR_COMPRESSION);

    // An info header below 40 bytes is an older layout whose fields sit elsewhere. INT32_MIN is
    // refused because its absolute value does not fit in an int32_t.
    if (infoSize < 40 || width < 1 || storedHeight == 0 || storedHeight == INT32_MIN) return false;
    // Compressed pixel data is not read here; bit-field files keep their pixels as stored.
    if (compression != BMP_COMPRESSION_NONE && !(compression == BMP_COMPRESSION_BITFIELDS && (bits == 16 || bits == 32)))
        return false;

    // A negative height marks rows stored top to bottom; otherwise they are stored bottom up.
    const bool topDown = storedHeight < 0;
    const int32_t height = std::abs(storedHeight);
    const int32_t format = Bitmap_FormatFromBits(bits);

    // File rows are padded to whole 32-bit words.
    const int64_t fileRow = ((static_cast<int64_t>(width) * StoredBitsForFormat(format) + 31) / 32) * 4;
    if (pixelOffset < 2) return false;
    // The header counts this offset from the start of the file, signature included, while `file`
    // starts two bytes later. The check above keeps the subtraction from wrapping.
    const size_t pixelStart = pixelOffset - 2;
    if (pixelStart > fileSize) return false;
    // The row size is limited before it is multiplied by the height. Comparing the product with
    // the bytes left after pixelStart guarantees that each row handed out by fileRowAt lies wholly
    // inside the file.
    if (fileRow > BITMAP_MAX_PIXEL_BYTES || fileRow * height > static_cast<int64_t>(fileSize - pixelStart)) return false;
    const uint8_t* filePixels = file + pixelStart;
    // Turns a top-down row number into its place in the file, so both copy loops below write top
    // to bottom. In a bottom-up file of height 3, row 0 is read from stored row 2.
    auto fileRowAt = [&](int32_t y) {
        int32_t stored = topDown ? y : height - 1 - y;
        return filePixels + static_cast<int64_t>(stored) * fileRow;
    };

    if (format == BITMAP_FORMAT_8BIT) {
        // Palette images become 32-bit pixels through the colour table after the info header.
        const int64_t bytes = Bitmap_PixelBytes32(width, height);
        if (bytes < 0) return false;
        // The BMP file header is 14 bytes, 12 without the signature, and the info header follows
        // it; the colour table begins after both.
        const size_t tableStart = 12 + static_cast<size_t>(infoSize);
        size_t entries = 0;
        // The table can hold as many 4-byte entries as fit before the pixels. With infoSize 40 and
        // a file pixel offset of 1078, pixelStart is 1076 and tableStart 52, giving 256 entries.
        // If the pixels start at or before the table, entries stays 0 and the table is not read.
        if (tableStart < pixelStart) entries = (pixelStart - tableStart) / 4;
        uint32_t used = Bytes_LE32(file + BITMAP_HDR_COLOURS_USED);
        // A stored count of 0 means the full table, so it leaves the limit alone; a larger count
        // than there is room for is ignored too.
        if (used != 0 && used < entries) entries = used;
        if (entries > 256) entries = 256;
        const uint8_t* table = file + tableStart;

        const size_t blockSize = static_cast<size_t>(bytes) + BITMAP_BLOCK_HEADER_SIZE;
        auto* block = static_cast<uint8_t*>(MEM_ALLOC(blockSize));
        Bitmap_WriteBlockHeader(block, blockSize, width, height, 32);
        uint8_t* out = block + BITMAP_BLOCK_HEADER_SIZE;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* in = fileRowAt(y);
            // `out` is not reset for each row, because 32-bit rows follow each other without
            // padding; only the input rows are looked up anew.
            for (int32_t x = 0; x < width; ++x, out += 4) {
                size_t index = in[x];
                if (index < entries) {
                    out[0] = table[index * 4 + 0];
                    out[1] = table[index * 4 + 1];
                    out[2] = table[index * 4 + 2];
                } else {
                    // An index past the end of the table becomes opaque black rather than reading
                    // pixel data as colours.
                    out[0] = out[1] = out[2] = 0;
                }
                // The fourth byte of a table entry is reserved in BMP and is not alpha, so it is
                // not copied.
                out[3] = 255;
            }
        }
        m_pBlock = block;
        m_BlockSize = blockSize;
        m_pPixels = block + BITMAP_BLOCK_HEADER_SIZE;
        m_Width = width;
        m_Height = height;
        // The file had 8 bits per pixel, but the block was expanded, so the format recorded must
        // match the 32 written in its header.
        m_Format = BITMAP_FORMAT_32BIT;
        UpdateStride();
        Touch();
        return true;
    }

    const int32_t stride = Bitmap_StrideFor(format, width);
    const int64_t rowBytes = static_cast<int64_t>(stride) * height;
    if (rowBytes > BITMAP_MAX_PIXEL_BYTES) return false;
    const size_t blockSize = static_cast<size_t>(rowBytes) + BITMAP_BLOCK_HEADER_SIZE;
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(blockSize));
    Bitmap_WriteBlockHeader(block, blockSize, width, height, bits);
    uint8_t* out = block + BITMAP_BLOCK_HEADER_SIZE;
    // The file's row and the bitmap's row may be padded differently. Copying the shorter of the
    // two neither reads past a file row nor writes past a bitmap row.
    const size_t copy = static_cast<size_t>(stride < fileRow ? stride : fileRow);
    for (int32_t y = 0; y < height; ++y) std::memcpy(out + static_cast<int64_t>(y) * stride, fileRowAt(y), copy);

    m_pBlock = block;
    m_BlockSize = blockSize;
    m_pPixels = out;
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_Stride = stride;
    Touch();
    return true;
}
