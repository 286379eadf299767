// A background resource: its image (page entry or bitmap and texture), how it is made from
// pixels, files and colours, and how it is drawn.
#include "sprites/Background.h"

#include <cstring>
#include <memory>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "game/DataFileView.h"
#include "graphics/DrawTPE.h"
#include "graphics/GRTexture.h"
#include "graphics/ReadBack.h"
#include "graphics/Texture.h"
#include "graphics/TextureBitmap.h"
#include "sprites/Bitmap.h"
#include "sprites/ImageDecode.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Keeps one background image in either of two forms, a texture-page entry inside the loaded data
// file or a bitmap with a texture built from it, and draws whichever is present. Paths that make a
// new image first drop the old one, then set the size and flags, then build the bitmap, and end in
// RebuildTexture, which turns the bitmap into the texture. File data goes from LoadFromFile to
// Decode to CreateFromPixels, and the pixel block changes owner on the way. The draw methods test
// the page entry first, so a background that gets its own bitmap must clear that entry or the new
// image would never show.
constexpr float kPi = 3.1415927410125732f;

// The TPE_ and Texture_ calls get radians while the methods here take degrees: 90 becomes 90 * kPi
// / 180, about 1.5708.
float Radians(float degrees) { return degrees * kPi / 180.0f; }

// The length test comes first so that memcmp never reads past data shorter than the magic.
bool StartsWith(const uint8_t* data, size_t length, const uint8_t* magic, size_t magicLength) {
    return length >= magicLength && std::memcmp(data, magic, magicLength) == 0;
}

}  // namespace KW_LOCAL
}  // namespace

BackgroundResource::~BackgroundResource() { FreeImage(); }

// Drops the bitmap and texture but leaves the page entry, size and flags alone, so callers must
// set those themselves. The bitmap pointer is nulled because Assign and StartImage may leave
// without making a new one.
void BackgroundResource::FreeImage() {
    delete m_pBitmap;
    m_pBitmap = nullptr;
    Texture_ReleaseIndex(&m_Texture);
}

bool BackgroundResource::LoadFromChunk(const DataFileView& view, uint64_t offset) {
    // A record is five 32-bit fields: the name offset, read by Background_Load, then three flags
    // at 4, 8 and 12 and the page entry offset at 16. Both range checks come before FreeImage, so
    // a refused record leaves the old image intact.
    if (!view.Has(offset, 20)) return false;
    const uint32_t entryOffset = view.U32(offset + 16);
    if (entryOffset != 0 && !view.Has(entryOffset, sizeof(TexturePageEntry))) return false;
    FreeImage();
    m_Transparent = view.U32(offset + 4) != 0;
    m_Smooth = view.U32(offset + 8) != 0;
    m_Preload = view.U32(offset + 12) != 0;
    // The entry is used in place, not copied, so the file's memory must outlive this background
    // and the entry is never freed here. An offset of 0 means no image, which gives a size of 0 by
    // 0.
    m_pPageEntry = entryOffset != 0 ? reinterpret_cast<TexturePageEntry*>(view.base + entryOffset) : nullptr;
    m_Width = m_pPageEntry != nullptr ? m_pPageEntry->fullWidth : 0;
    m_Height = m_pPageEntry != nullptr ? m_pPageEntry->fullHeight : 0;
    return true;
}

void BackgroundResource::RebuildTexture() {
    // The old texture is given up first, since the next line overwrites the only index that refers
    // to it.
    Texture_ReleaseIndex(&m_Texture);
    m_Texture = Texture_FromBitmap(m_pBitmap);
    // A negative index stands for no texture, so there is nothing to preload. m_Preload is read
    // here, which is why callers set the flags before they rebuild.
    if (m_Preload && m_Texture >= 0) Texture_Preload(m_Texture);
}

void BackgroundResource::Assign(const BackgroundResource& other) {
    // Without this test, assigning a background to itself would delete the bitmap that is about to
    // be copied.
    if (&other == this) return;
    FreeImage();
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Transparent = other.m_Transparent;
    m_Smooth = other.m_Smooth;
    m_Preload = other.m_Preload;
    m_pPageEntry = other.m_pPageEntry;
    // The bitmap is duplicated because each background deletes its own; the page entry above can
    // be shared as it belongs to the file. A source without a bitmap leaves this one null after
    // FreeImage.
    if (other.m_pBitmap != nullptr) m_pBitmap = new CBitmap32(*other.m_pBitmap);
    RebuildTexture();
}

// Reads the entry's rectangle back from its texture page and wraps it in a bitmap, keeping alpha.
// Members change only after the new bitmap proves valid, so each failure on the way leaves the
// background drawing from its page.
bool BackgroundResource::MakeBitmapFromPage() {
    if (m_pBitmap != nullptr || m_pPageEntry == nullptr) return false;
    const TexturePageEntry& entry = *m_pPageEntry;
    GRTexture* page = Texture_GetRecord(entry.texture);
    if (page == nullptr || entry.width < 1 || entry.height < 1) return false;
    void* pixels = GR_TextureReadPixels(page, entry.x, entry.y, entry.width, entry.height);
    if (pixels == nullptr) return false;
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels, entry.width, entry.height));
    MEM_FREE(pixels);
    std::unique_ptr<TBitmap> image(loader ? loader->CreateBitmap(0) : nullptr);
    if (!image) return false;
    auto* bitmap = new CBitmap32(TBitmapRead::KeepAlpha, image.get(), false, false);
    if (!bitmap->IsValid()) {
        delete bitmap;
        return false;
    }
    m_pBitmap = bitmap;
    // Clearing the entry switches the draw methods over to the texture built on the next line. It
    // also makes a second call answer false at the top.
    m_pPageEntry = nullptr;
    RebuildTexture();
    return true;
}

bool BackgroundResource::StartImage(int32_t width, int32_t height, bool removeBackground, bool smooth,
                                    bool preload) {
    FreeImage();
    m_pPageEntry = nullptr;
    m_Transparent = removeBackground;
    m_Smooth = smooth;
    m_Preload = preload;
    m_Width = width;
    m_Height = height;
    // The size is stored before this check, so an image that fits returns with its size set and
    // only the bitmap left for the caller to build.
    const int32_t limit = GR_D3D_MaxTextureSize();
    if (m_Width <= limit && m_Height <= limit) return true;
    g_pMainConsole->Output("Error creating background: image width or height exceeds maximum texture size of %d\n",
                           limit);
    // Each side is clamped by itself: with a limit of 4096, an image of 5000 by 300 gets a
    // placeholder of 4096 by 300. The stored size follows the placeholder, which keeps the scale
    // in DrawStretched right.
    if (m_Width > limit) m_Width = limit;
    if (m_Height > limit) m_Height = limit;
    const CBitmap32 red(m_Width, m_Height, 0xFFFF0000u);
    const std::unique_ptr<TBitmap> placeholder(red.ToTBitmap());
    if (placeholder == nullptr) return false;
    m_pBitmap = new CBitmap32(placeholder.get(), removeBackground, smooth, false);
    RebuildTexture();
    return false;
}

void BackgroundResource::CreateFromTBitmap(IBitmap* bitmap, bool removeBackground, bool smooth, bool preload,
                                           bool keepAlpha) {
    // A null bitmap still goes through StartImage with size 0 by 0, so the old image is dropped
    // and the flags are set before the return below. When StartImage answers false the placeholder
    // is already in place and must not be overwritten.
    const bool ownImage = StartImage(bitmap != nullptr ? bitmap->GetWidth() : 0,
                                     bitmap != nullptr ? bitmap->GetHeight() : 0, removeBackground, smooth, preload);
    if (bitmap == nullptr || !ownImage) return;
    m_pBitmap = new CBitmap32(bitmap, removeBackground, smooth, keepAlpha);
    RebuildTexture();
}

// Unlike StartImage this makes no check against the largest texture size. It leaves no bitmap
// behind, so the caller has to build one and then call RebuildTexture.
void BackgroundResource::ResetForOwnImage(int32_t width, int32_t height, bool preload) {
    FreeImage();
    m_pPageEntry = nullptr;
    m_Transparent = false;
    m_Smooth = false;
    m_Preload = preload;
    m_Width = width;
    m_Height = height;
}

void BackgroundResource::CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload) {
    ResetForOwnImage(width, height, preload);
    m_pBitmap = new CBitmap32(width, height, colour);
    RebuildTexture();
}

void BackgroundResource::CreateGradient(int32_t width, int32_t height, uint32_t colourA, uint32_t colourB,
                                        GradientKind kind, bool preload) {
    ResetForOwnImage(width, height, preload);
    m_pBitmap = new CBitmap32(width, height, colourA, colourB, kind);
    RebuildTexture();
}

void BackgroundResource::SetAlphaFrom(const BackgroundResource& other) {
    // A background drawn from a page has no bitmap until MakeBitmapFromPage gives it one, as
    // Background_Duplicate does.
    if (m_pBitmap == nullptr || other.m_pBitmap == nullptr) {
        g_pMainConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    m_pBitmap->SetAlphaFrom(*other.m_pBitmap);
    // Drawing uses the texture, so a change to the bitmap shows only after a rebuild.
    RebuildTexture();
}

bool BackgroundResource::CreateFromPixels(uint8_t* pixels, int32_t width, int32_t height, bool removeBackground,
                                          bool smooth, bool preload, bool keepAlpha) {
    // Takes over the pixel block in every case: it is freed on both early returns and handed to
    // the bitmap otherwise, so the caller must not touch it afterwards. The size test comes before
    // StartImage, so a refused size keeps the old image.
    if (pixels == nullptr || Bitmap_PixelBytes32(width, height) < 0) {
        MEM_FREE(pixels);
        return false;
    }
    if (!StartImage(width, height, removeBackground, smooth, preload)) {
        MEM_FREE(pixels);
        // True although the pixels are dropped: the placeholder now stands in for the image, and
        // Decode should neither try further nor report a decoding failure.
        return true;
    }
    // The decoded block becomes the image: no copy of it is made.
    m_pBitmap = new CBitmap32(keepAlpha ? TBitmapRead::KeepAlpha : TBitmapRead::Opaque, pixels, width, height,
                              removeBackground, smooth);
    RebuildTexture();
    return true;
}

bool BackgroundResource::Decode(const char* displayName, const uint8_t* data, size_t length, bool removeBackground,
                                bool smooth, bool preload, bool keepAlpha) {
    using namespace KW_LOCAL;
    static const uint8_t kJPEG[] = {0xFF, 0xD8, 0xFF};
    static const uint8_t kGIF[] = {0x47, 0x49, 0x46, 0x38};
    static const uint8_t kPNG[] = {0x89, 0x50, 0x4E, 0x47};
    const int64_t size = static_cast<int64_t>(length);
    int32_t width = -1, height = -1;
    // The format is chosen by the leading bytes, not by the file name. The three signatures differ
    // in their first byte, so at most one decoder runs; when it yields nothing, control falls
    // through to the message at the end.
    if (data != nullptr && StartsWith(data, length, kJPEG, sizeof kJPEG)) {
        if (uint8_t* pixels = JPEG_Decode(data, size, &width, &height)) {
            if (CreateFromPixels(pixels, width, height, removeBackground, smooth, preload, keepAlpha)) return true;
        }
    }
    if (data != nullptr && StartsWith(data, length, kGIF, sizeof kGIF)) {
        if (uint8_t* pixels = GIF_Decode(data, size, &width, &height)) {
            if (CreateFromPixels(pixels, width, height, removeBackground, smooth, preload, keepAlpha)) return true;
        }
    }
    if (data != nullptr && StartsWith(data, length, kPNG, sizeof kPNG)) {
        if (uint8_t* pixels = PNG_Decode(data, size, &width, &height)) {
            if (CreateFromPixels(pixels, width, height, removeBackground, smooth, preload, keepAlpha)) return true;
        }
    }
    g_pMainConsole->Output("Failed to decode background data in %s\n", displayName != nullptr ? displayName : "");
    return false;
}

bool BackgroundResource::LoadFromFile(const char* mappedName, bool removeBackground, bool smooth, bool preload,
                                      bool keepAlpha) {
    if (mappedName == nullptr) return false;
    int32_t size = 0;
    uint8_t* data = nullptr;
    // A save file wins over a bundled file of the same name.
    if (LoadSave_SaveFileExists(mappedName))
        data = LoadSave_ReadSaveFile(mappedName, &size);
    else if (LoadSave_BundleFileExists(mappedName))
        data = LoadSave_ReadBundleFile(mappedName, &size);
    Texture_ReleaseIndex(&m_Texture);
    if (data == nullptr) return false;
    // A size that is not positive becomes 0; cast directly, -1 would turn into a huge size_t.
    // Decode only reads the data, so the block is freed here whatever the result.
    const bool decoded = Decode(mappedName, data, static_cast<size_t>(size > 0 ? size : 0), removeBackground, smooth,
                                preload, keepAlpha);
    MEM_FREE(data);
    return decoded;
}

// ---- Drawing ------------------------------------------------------------------------------------

bool BackgroundResource::Draw(float x, float y) const {
    return m_pPageEntry != nullptr ? TPE_Draw(m_pPageEntry, x, y) : Texture_Draw(m_Texture, x, y);
}

bool BackgroundResource::DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                                 double alpha) const {
    const float radians = KW_LOCAL::Radians(angle);
    return m_pPageEntry != nullptr
               ? TPE_DrawExt(m_pPageEntry, 0.0f, 0.0f, x, y, xscale, yscale, radians, colour, alpha)
               : Texture_DrawExt(m_Texture, 0.0f, 0.0f, x, y, xscale, yscale, radians, colour, alpha);
}

bool BackgroundResource::DrawStretched(float x, float y, float width, float height, uint32_t colour,
                                       double alpha) const {
    // Refuses empty or negative targets, so this call cannot mirror, and a background without a
    // size, which would divide by zero below. A 64 wide image drawn 160 wide gets an x scale of
    // 160 / 64 = 2.5.
    if (width <= 0.0f || height <= 0.0f || m_Width < 1 || m_Height < 1) return false;
    return DrawExt(x, y, width / static_cast<float>(m_Width), height / static_cast<float>(m_Height), 0.0f, colour,
                   alpha);
}

bool BackgroundResource::DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                                  float yscale, uint32_t colour, double alpha) const {
    // Here left, top, width and height select the part of the image, and its drawn size follows
    // from the scales. The fixed 0.0f is the angle.
    return m_pPageEntry != nullptr
               ? TPE_DrawPart(m_pPageEntry, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha)
               : Texture_DrawPart(m_Texture, left, top, width, height, x, y, xscale, yscale, 0.0f, colour, alpha);
}

bool BackgroundResource::DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                                     float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                     double alpha) const {
    const float radians = KW_LOCAL::Radians(angle);
    return m_pPageEntry != nullptr ? TPE_DrawGeneral(m_pPageEntry, left, top, width, height, x, y, xscale, yscale,
                                                     radians, c1, c2, c3, c4, alpha)
                                   : Texture_DrawGeneral(m_Texture, left, top, width, height, x, y, xscale, yscale,
                                                         radians, c1, c2, c3, c4, alpha);
}

bool BackgroundResource::DrawTiled(float x, float y, float xscale, float yscale, bool horizontal, bool vertical,
                                   float left, float top, float width, float height, uint32_t colour,
                                   double alpha) const {
    // The two zeros before x and y are a fixed origin, as in DrawExt. The last rectangle is the
    // area to tile, which the drawing built-ins set to the whole room.
    return m_pPageEntry != nullptr ? TPE_DrawTiled(m_pPageEntry, 0.0f, 0.0f, x, y, xscale, yscale, horizontal,
                                                   vertical, left, top, width, height, colour, alpha)
                                   : Texture_DrawTiled(m_Texture, 0.0f, 0.0f, x, y, xscale, yscale, horizontal,
                                                       vertical, left, top, width, height, colour, alpha);
}
