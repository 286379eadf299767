// CBitmap32: a run-time image of 32-bit pixels, rows top to bottom without gaps.
// A pixel word is alpha << 24 | red << 16 | green << 8 | blue (in memory: blue, green, red,
// alpha). Every operation does nothing on a bitmap that holds no pixels (not valid).
#pragma once
#include <bit>
#include <cstdint>

#include "sprites/Bitmap.h"

static_assert(std::endian::native == std::endian::little, "pixel words are stored as blue, green, red, alpha bytes");

using BitmapPixel = uint32_t;

enum GradientKind : int32_t {
    GRADIENT_HORIZONTAL = 0,
    GRADIENT_VERTICAL = 1,
    GRADIENT_RECTANGLE = 2,
    GRADIENT_ELLIPSE = 3,
    GRADIENT_DOUBLE_HORIZONTAL = 4,
    GRADIENT_DOUBLE_VERTICAL = 5,
};

// How a TBitmap's pixels are taken: made opaque, or with their alpha kept (32-bit only).
enum class TBitmapRead { Opaque, KeepAlpha };

// A script colour (red in the low byte) as an opaque pixel.
inline BitmapPixel Bitmap32_PixelFromColour(uint32_t colour) {
    return 0xff000000u | ((colour & 0xffu) << 16) | (colour & 0xff00u) | ((colour >> 16) & 0xffu);
}

// Blends the three low bytes of two script colours by t (0 gives a, 1 gives b), each rounded
// to the nearest integer with ties to even; the top byte of the result is 0.
uint32_t Gradient_LerpColour(uint32_t a, uint32_t b, double t);

class CBitmap32 {
public:
    // A copy of another bitmap (invalid when the other is).
    CBitmap32(const CBitmap32& other);
    // A copy of the rectangle (x, y, width, height) of the source; invalid unless the rectangle
    // is not empty and lies inside the source.
    CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height);
    // Every pixel the script colour, opaque; a width or height below 1 counts as 1.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    // From a TBitmap read as asked (Opaque: formats 6 and 7; KeepAlpha: format 7), then the
    // background removal and edge smoothing when asked.
    CBitmap32(TBitmapRead read, IBitmap* bitmap, bool removeBackground, bool smooth);
    // From any TBitmap: formats 6 and 7 opaque, other formats through a copy of the bitmap.
    CBitmap32(IBitmap* bitmap, bool removeBackground, bool smooth);
    // keepAlpha chooses the alpha-keeping form, otherwise the any-TBitmap form.
    CBitmap32(IBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha);
    // Takes a memory-manager block of width × height pixels (a decoder's answer) as its own, and
    // reads them as asked, in place: KeepAlpha leaves them as they are, Opaque sets every alpha
    // to 255; then the background removal and edge smoothing when asked. Invalid, with the block
    // freed, when the block is null or the size is not that of a bitmap.
    CBitmap32(TBitmapRead read, uint8_t* block, int32_t width, int32_t height, bool removeBackground, bool smooth);
    // A gradient from colour a to colour b (script colours), always opaque.
    CBitmap32(int32_t width, int32_t height, uint32_t colourA, uint32_t colourB, GradientKind kind);
    virtual ~CBitmap32();

    CBitmap32& operator=(const CBitmap32&) = delete;

    bool IsValid() const { return m_Valid != 0; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // The pixel block (null when invalid); `byteSize` receives its size in bytes.
    BitmapPixel* GetPixels(int32_t* byteSize = nullptr) const;

    void Assign(const CBitmap32& other);
    // Nearest-neighbour resize; nothing when the size is unchanged, below 1 or too large.
    void Resize(int32_t width, int32_t height);
    // Limits each pixel's alpha by the grey level of the other bitmap's pixel at the same place.
    void SetAlphaFrom(const CBitmap32& other);
    // A new memory-manager record {left, top, right, bottom} of the pixels whose alpha is not
    // 0 (the caller frees it); all zero for an invalid bitmap.
    int32_t* GetOpaqueBounds() const;
    // A new format-7 TBitmap with the bytes red, green, blue, alpha; null when invalid.
    TBitmap* ToTBitmap() const;
    // Pixels of the bottom-left pixel's colour become transparent, then FillClearColours.
    void RemoveBackground();
    // Softens the edges of transparent areas.
    void SmoothEdges();
    // Gives fully transparent pixels the colour of an opaque neighbour.
    void FillClearColours();

private:
    bool Allocate(int64_t width, int64_t height);
    void ReadTBitmap(TBitmapRead read, IBitmap* bitmap);
    void ReadAnyTBitmap(IBitmap* bitmap);
    void PostProcess(bool removeBackground, bool smooth);
    void PaintGradient(uint32_t colourA, uint32_t colourB, GradientKind kind);

    uint8_t m_Valid;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_ByteSize;
    BitmapPixel* m_pPixels;
};
