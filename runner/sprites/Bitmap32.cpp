// CBitmap32: construction, copies, resizing, bounds and conversion to a TBitmap.
#include "sprites/Bitmap32.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"

namespace {
namespace KW_LOCAL {

// Holds a rectangle of 32-bit pixels, stored top row first with no gaps between rows, in one
// memory-manager block that the object owns. Constructors start from the empty state set here,
// then fill the pixels from a colour, a gradient, another bitmap, an IBitmap or a block handed
// over by the caller. A source that is refused leaves the object empty and not valid, so callers
// need to check IsValid after construction. The valid flag, size, byte count and pixel pointer
// describe the same block and have to change together. ToTBitmap leads back to a TBitmap.
void InitEmpty(uint8_t& valid, int32_t& width, int32_t& height, int32_t& byteSize, BitmapPixel*& pixels) {
    valid = 0;
    width = 0;
    height = 0;
    byteSize = 0;
    pixels = nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

// Drops the current pixels before checking the new size, so a refused size leaves the bitmap
// empty. ReadTBitmap relies on this and calls it with 0 by 0 to discard a partial result.
bool CBitmap32::Allocate(int64_t width, int64_t height) {
    MEM_FREE(m_pPixels);
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    const int64_t bytes = Bitmap_PixelBytes32(width, height);
    if (bytes < 0) return false;
    m_pPixels = static_cast<BitmapPixel*>(MEM_ALLOC(static_cast<size_t>(bytes)));
    m_Width = static_cast<int32_t>(width);
    m_Height = static_cast<int32_t>(height);
    // Bitmap_PixelBytes32 caps the count below 2^31, so this narrowing loses nothing.
    m_ByteSize = static_cast<int32_t>(bytes);
    m_Valid = 1;
    return true;
}

CBitmap32::CBitmap32(const CBitmap32& other) : m_pPixels(nullptr) {
    // Assign frees the current pixel pointer, so it has to be null before that call.
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    Assign(other);
}

CBitmap32::CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height)
    : m_pPixels(nullptr) {
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    if (!source.IsValid() || x < 0 || y < 0 || width < 1 || height < 1) return;
    // A rectangle reaching past the source is refused, not clipped: x 8 with width 4 on a source
    // 10 wide gives 12 > 10 and an empty bitmap. The sums are made in 64 bits so that large
    // arguments cannot wrap past the test.
    if (static_cast<int64_t>(x) + width > source.m_Width || static_cast<int64_t>(y) + height > source.m_Height) return;
    if (!Allocate(width, height)) return;
    for (int32_t row = 0; row < height; ++row) {
        const BitmapPixel* from = source.m_pPixels + static_cast<int64_t>(y + row) * source.m_Width + x;
        std::memcpy(m_pPixels + static_cast<int64_t>(row) * width, from, static_cast<size_t>(width) * 4);
    }
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour) : m_pPixels(nullptr) {
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    // Sizes below 1 are raised to 1, so only a size that is too large leaves this bitmap empty.
    if (!Allocate(std::max(width, 1), std::max(height, 1))) return;
    std::fill_n(m_pPixels, static_cast<int64_t>(m_Width) * m_Height, Bitmap32_PixelFromColour(colour));
}

CBitmap32::CBitmap32(TBitmapRead read, IBitmap* bitmap, bool removeBackground, bool smooth) : m_pPixels(nullptr) {
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    ReadTBitmap(read, bitmap);
    // This runs even when the read failed, so the steps it calls have to cope with an empty
    // bitmap.
    PostProcess(removeBackground, smooth);
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeBackground, bool smooth) : m_pPixels(nullptr) {
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    ReadAnyTBitmap(bitmap);
    PostProcess(removeBackground, smooth);
}

CBitmap32::CBitmap32(IBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha) : m_pPixels(nullptr) {
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    // Keeping alpha accepts 32-bit sources only; a 24-bit one leaves the bitmap empty on this path
    // but is read as opaque on the other.
    if (keepAlpha)
        ReadTBitmap(TBitmapRead::KeepAlpha, bitmap);
    else
        ReadAnyTBitmap(bitmap);
    PostProcess(removeBackground, smooth);
}

// Takes over the block without copying it: a refused block is freed at once, an accepted one by
// the destructor. It must come from the memory manager and hold width * height * 4 bytes, since no
// length is passed to check against.
CBitmap32::CBitmap32(TBitmapRead read, uint8_t* block, int32_t width, int32_t height, bool removeBackground,
                     bool smooth)
    : m_pPixels(nullptr) {
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    const int64_t bytes = Bitmap_PixelBytes32(width, height);
    if (block == nullptr || bytes < 0) {
        MEM_FREE(block);
        return;
    }
    m_pPixels = reinterpret_cast<BitmapPixel*>(block);
    m_Width = width;
    m_Height = height;
    m_ByteSize = static_cast<int32_t>(bytes);
    m_Valid = 1;
    if (read == TBitmapRead::Opaque) {
        const int64_t count = static_cast<int64_t>(width) * height;
        // Sets alpha to 255 and leaves the colour alone, so 0x00123456 becomes 0xff123456.
        for (int64_t i = 0; i < count; ++i) m_pPixels[i] |= 0xff000000u;
    }
    PostProcess(removeBackground, smooth);
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colourA, uint32_t colourB, GradientKind kind)
    : m_pPixels(nullptr) {
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    if (!Allocate(std::max(width, 1), std::max(height, 1))) return;
    PaintGradient(colourA, colourB, kind);
}

CBitmap32::~CBitmap32() {
    MEM_FREE(m_pPixels);
    m_pPixels = nullptr;
}

// The bitmap keeps ownership, and the pointer is stale after Resize, Assign or destruction. An
// empty bitmap gives null and a byte size of 0.
BitmapPixel* CBitmap32::GetPixels(int32_t* byteSize) const {
    if (byteSize) *byteSize = m_ByteSize;
    return m_pPixels;
}

// Copies row by row through GetScanLine, so the source's stride may be larger than its pixels
// need. A null source or a format not accepted returns before anything here is changed.
void CBitmap32::ReadTBitmap(TBitmapRead read, IBitmap* bitmap) {
    if (!bitmap) return;
    const int32_t format = bitmap->GetFormat();
    const bool accepted = read == TBitmapRead::KeepAlpha
                              ? format == BITMAP_FORMAT_32BIT
                              : (format == BITMAP_FORMAT_24BIT || format == BITMAP_FORMAT_32BIT);
    if (!accepted) return;
    const int32_t width = bitmap->GetWidth();
    const int32_t height = bitmap->GetHeight();
    if (!Allocate(width, height)) return;
    const int32_t bytesPerPixel = format == BITMAP_FORMAT_24BIT ? 3 : 4;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = nullptr;
        int32_t stride = 0;
        bitmap->GetScanLine(y, &row, &stride);
        // A 24-bit row of 10 pixels needs a stride of at least 30; a smaller one would make the
        // copy run into the next row.
        if (!row || stride < static_cast<int64_t>(width) * bytesPerPixel) {
            // The bitmap does not hold the rows its size promises.
            Allocate(0, 0);
            return;
        }
        BitmapPixel* out = m_pPixels + static_cast<int64_t>(y) * width;
        if (read == TBitmapRead::KeepAlpha) {
            std::memcpy(out, row, static_cast<size_t>(width) * 4);
        } else {
            const uint8_t* in = row;
            for (int32_t x = 0; x < width; ++x, in += bytesPerPixel)
                out[x] = 0xff000000u | (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[0];
        }
        bitmap->Unlock(row);
    }
}

void CBitmap32::ReadAnyTBitmap(IBitmap* bitmap) {
    if (!bitmap) return;
    const int32_t format = bitmap->GetFormat();
    if (format == BITMAP_FORMAT_24BIT || format == BITMAP_FORMAT_32BIT) {
        ReadTBitmap(TBitmapRead::Opaque, bitmap);
        return;
    }
    TBitmap copy;
    copy.Assign(bitmap);
    ReadTBitmap(TBitmapRead::Opaque, &copy);
}

void CBitmap32::PostProcess(bool removeBackground, bool smooth) {
    if (!removeBackground) return;
    RemoveBackground();
    // Smoothing happens only after background removal; asking for it alone has no effect.
    if (smooth) SmoothEdges();
}

void CBitmap32::Assign(const CBitmap32& other) {
    if (&other == this) return;
    MEM_FREE(m_pPixels);
    KW_LOCAL::InitEmpty(m_Valid, m_Width, m_Height, m_ByteSize, m_pPixels);
    // The old pixels are already gone, so assigning an empty bitmap empties this one.
    if (!other.IsValid() || !other.m_pPixels) return;
    m_Valid = other.m_Valid;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_ByteSize = other.m_ByteSize;
    m_pPixels = static_cast<BitmapPixel*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(m_ByteSize)));
    std::memcpy(m_pPixels, other.m_pPixels, static_cast<size_t>(m_ByteSize));
}

// Picks the nearest source pixel by rounding down, without blending: going from 2 to 4 columns
// reads 0, 0, 1, 1, and from 4 to 2 reads 0, 2. An invalid bitmap or a size that cannot be held
// leaves everything unchanged.
void CBitmap32::Resize(int32_t width, int32_t height) {
    if (!IsValid() || (width == m_Width && height == m_Height)) return;
    const int64_t bytes = Bitmap_PixelBytes32(width, height);
    if (bytes < 0) return;
    auto* pixels = static_cast<BitmapPixel*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(bytes)));
    for (int32_t y = 0; y < height; ++y) {
        const int64_t sy = static_cast<int64_t>(y) * m_Height / height;
        const BitmapPixel* from = m_pPixels + sy * m_Width;
        BitmapPixel* to = pixels + static_cast<int64_t>(y) * width;
        // x is at most width - 1, so the index stays below m_Width; the 64-bit product keeps wide
        // images from overflowing.
        for (int32_t x = 0; x < width; ++x) to[x] = from[static_cast<int64_t>(x) * m_Width / width];
    }
    // The old pixels are the source of the loop above and can be freed only now.
    MEM_FREE(m_pPixels);
    m_pPixels = pixels;
    m_Width = width;
    m_Height = height;
    m_ByteSize = static_cast<int32_t>(bytes);
}

void CBitmap32::SetAlphaFrom(const CBitmap32& other) {
    if (!IsValid() || !other.IsValid()) return;
    // Only the overlap from the top left corner is changed; pixels beyond the other bitmap keep
    // their alpha.
    const int32_t width = std::min(m_Width, other.m_Width);
    const int32_t height = std::min(m_Height, other.m_Height);
    for (int32_t y = 0; y < height; ++y) {
        BitmapPixel* own = m_pPixels + static_cast<int64_t>(y) * m_Width;
        const BitmapPixel* mask = other.m_pPixels + static_cast<int64_t>(y) * other.m_Width;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t m = mask[x];
            const uint32_t grey = (((m >> 16) & 0xff) + ((m >> 8) & 0xff) + (m & 0xff)) / 3;
            // Taking the smaller value means the mask can lower alpha but never raise it. With
            // alpha 200, a pure 0x00ff0000 mask pixel has grey 255 / 3 = 85 and gives 85, while a
            // white one leaves 200.
            const uint32_t alpha = std::min(own[x] >> 24, grey);
            own[x] = (own[x] & 0x00ffffffu) | (alpha << 24);
        }
    }
}

// Returns left, top, right and bottom, with right and bottom inclusive, in a new memory-manager
// block that the caller has to free. For an invalid bitmap the values stay as MEM_ALLOC delivered
// them.
int32_t* CBitmap32::GetOpaqueBounds() const {
    auto* bounds = static_cast<int32_t*>(MEM_ALLOC(4 * sizeof(int32_t)));
    if (!IsValid() || m_Width < 1 || m_Height < 1) return bounds;
    // Starting from the opposite edges lets the first visible pixel set all four. If no pixel is
    // visible the values stay reversed: a 10 by 8 bitmap gives 9, 7, 0, 0.
    int32_t left = m_Width - 1, top = m_Height - 1, right = 0, bottom = 0;
    for (int32_t y = 0; y < m_Height; ++y) {
        const BitmapPixel* row = m_pPixels + static_cast<int64_t>(y) * m_Width;
        for (int32_t x = 0; x < m_Width; ++x) {
            // Any alpha above 0 counts as visible, even 1.
            if ((row[x] >> 24) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    bounds[0] = left;
    bounds[1] = top;
    bounds[2] = right;
    bounds[3] = bottom;
    return bounds;
}

// The caller owns the result and must delete it. Null means that this bitmap is not valid or that
// the new one could not be created or filled.
TBitmap* CBitmap32::ToTBitmap() const {
    if (!IsValid()) return nullptr;
    TBitmap* bitmap = TBitmap_Create();
    if (!bitmap) return nullptr;
    // Size and format come first because the first GetScanLine sizes the block from them.
    bitmap->SetWidth(m_Width);
    bitmap->SetHeight(m_Height);
    bitmap->SetFormat(BITMAP_FORMAT_32BIT);
    for (int32_t y = 0; y < m_Height; ++y) {
        uint8_t* row = nullptr;
        bitmap->GetScanLine(y, &row, nullptr);
        // A missing row abandons the whole conversion, so a half-filled bitmap is never returned.
        if (!row) {
            delete bitmap;
            return nullptr;
        }
        const BitmapPixel* from = m_pPixels + static_cast<int64_t>(y) * m_Width;
        uint8_t* out = row;
        for (int32_t x = 0; x < m_Width; ++x, out += 4) {
            const uint32_t p = from[x];
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out[3] = static_cast<uint8_t>(p >> 24);
        }
        bitmap->Unlock(row);
    }
    return bitmap;
}
