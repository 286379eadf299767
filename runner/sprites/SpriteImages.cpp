// Sprites whose frames are images made at run time: image files and image data cut into a
// strip of frames, and single frames taken from the screen or a surface.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "sprites/Bitmap.h"
#include "sprites/Bitmap32.h"
#include "sprites/ImageDecode.h"
#include "sprites/Sprite.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Page entries hold frame sizes in 16 bits.
constexpr int32_t kLargestFrameSide = INT16_MAX;

// The bitmap a frame, or the strip it is cut from, is made of.
CBitmap32* MakeFrameBitmap(IBitmap* image, const SpriteImageOptions& options) {
    if (options.keepAlpha) return new CBitmap32(TBitmapRead::KeepAlpha, image, false, false);
    return new CBitmap32(image, options.transparent, options.smooth);
}

bool EndsWithIgnoringCase(const char* text, const char* suffix) {
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    if (n < m) return false;
    for (size_t i = 0; i < m; ++i) {
        char c = text[n - m + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// The decoded pixels (a memory-manager block, taken over) cut into a strip of frames. Their
// one block is worked on in place and, for a strip of one frame, becomes that frame: besides the
// frames, no other copy of the image is made. False, with the sprite as it was, when there is no
// image or no frame of at least one pixel that a page entry can hold.
bool LoadStrip(CSprite* sprite, uint8_t* pixels, int32_t width, int32_t height, const SpriteImageOptions& options) {
    if (pixels == nullptr || Bitmap_PixelBytes32(width, height) < 0) {
        MEM_FREE(pixels);
        g_pMainConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return false;
    }
    const int32_t count = std::max(options.imageCount, 1);
    const int32_t frameWidth = width / count;
    if (frameWidth < 1 || frameWidth > kLargestFrameSide || height < 1 || height > kLargestFrameSide) {
        MEM_FREE(pixels);
        return false;
    }
    // With the image's alpha kept, neither background removal nor smoothing applies.
    const bool keep = options.keepAlpha;
    std::unique_ptr<CBitmap32> strip(new CBitmap32(keep ? TBitmapRead::KeepAlpha : TBitmapRead::Opaque, pixels, width,
                                                   height, !keep && options.transparent, !keep && options.smooth));
    if (!strip->IsValid()) return false;
    std::vector<std::unique_ptr<CBitmap32>> frames;
    if (count == 1) {
        frames.push_back(std::move(strip));
    } else {
        frames.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            frames.emplace_back(new CBitmap32(*strip, i * frameWidth, 0, frameWidth, height));
            if (!frames.back()->IsValid()) return false;
        }
        strip.reset();
    }
    sprite->Clear();
    for (auto& frame : frames) sprite->m_Bitmaps.push_back(frame.release());
    sprite->m_Transparent = options.transparent;
    sprite->m_Smooth = options.smooth;
    sprite->m_FrameCount = count;
    sprite->m_Width = frameWidth;
    sprite->m_Height = height;
    return true;
}

using Decoder = uint8_t* (*)(const void* data, int64_t length, int32_t* width, int32_t* height);

// Every decoder answers a memory-manager block, which the sprite takes.
bool CreateDecoded(CSprite* sprite, Decoder decode, const uint8_t* data, size_t size,
                   const SpriteImageOptions& options) {
    int32_t width = -1, height = -1;
    uint8_t* pixels = data != nullptr ? decode(data, static_cast<int64_t>(size), &width, &height) : nullptr;
    if (pixels == nullptr) return false;
    return sprite->CreateFromImage(pixels, width, height, options);
}

}  // namespace KW_LOCAL
}  // namespace

bool CSprite::LoadFromFile(const char* path, const SpriteImageOptions& options) {
    using namespace KW_LOCAL;
    if (path == nullptr) return false;
    if (std::strlen(path) > 4 && EndsWithIgnoringCase(path, ".json")) {
        if (g_SpriteSpecialHooks.loadSkeletonFile == nullptr) {
            Runtime_Error("SpriteSpecialHooks::loadSkeletonFile is not installed");
        } else if (void* skeleton = g_SpriteSpecialHooks.loadSkeletonFile(this, path)) {
            Clear();
            m_pSkeleton = skeleton;
            m_FrameCount = SPRITE_SKELETON_FRAMES;
            m_Kind = SPRITE_KIND_SKELETAL;
            return true;
        }
        // Not skeleton data: the file is read as an image.
    }
    int32_t size = 0;
    uint8_t* data = nullptr;
    if (LoadSave_SaveFileExists(path))
        data = LoadSave_ReadSaveFile(path, &size);
    else if (LoadSave_BundleFileExists(path))
        data = LoadSave_ReadBundleFile(path, &size);
    if (data == nullptr) return false;
    const size_t length = static_cast<size_t>(std::max(size, 0));
    bool loaded = false;
    switch (ImageDecode_Recognise(data, static_cast<int64_t>(length))) {
        case ImageKind::JPEG: loaded = CreateFromJPEG(data, length, options); break;
        case ImageKind::GIF: loaded = CreateFromGIF(data, length, options); break;
        default: break;
    }
    // What is neither, or does not decode as what it begins like, is tried as PNG.
    if (!loaded) loaded = CreateFromPNG(data, length, options);
    MEM_FREE(data);
    return loaded;
}

bool CSprite::CreateFromPNG(const uint8_t* data, size_t size, const SpriteImageOptions& options) {
    return KW_LOCAL::CreateDecoded(this, PNG_Decode, data, size, options);
}

bool CSprite::CreateFromJPEG(const uint8_t* data, size_t size, const SpriteImageOptions& options) {
    return KW_LOCAL::CreateDecoded(this, JPEG_Decode, data, size, options);
}

bool CSprite::CreateFromGIF(const uint8_t* data, size_t size, const SpriteImageOptions& options) {
    return KW_LOCAL::CreateDecoded(this, GIF_Decode, data, size, options);
}

bool CSprite::CreateFromImage(uint8_t* pixels, int32_t width, int32_t height, const SpriteImageOptions& options) {
    if (!KW_LOCAL::LoadStrip(this, pixels, width, height, options)) return false;
    m_XOrigin = options.xorigin;
    m_YOrigin = options.yorigin;
    m_BBoxMode = SPRITE_BBOX_AUTOMATIC;
    m_Preload = true;
    m_Precise = options.precise;
    RebuildFromBitmaps();
    return true;
}

void CSprite::CreateFromBitmap(IBitmap* bitmap, const SpriteImageOptions& options) {
    Clear();
    if (bitmap == nullptr) return;
    auto* frame = KW_LOCAL::MakeFrameBitmap(bitmap, options);
    if (!frame->IsValid()) {
        delete frame;
        return;
    }
    m_Bitmaps.push_back(frame);
    m_FrameCount = 1;
    m_Width = frame->GetWidth();
    m_Height = frame->GetHeight();
    m_Transparent = options.transparent;
    m_Smooth = options.smooth;
    m_Preload = options.preload;
    m_Precise = options.precise;
    m_XOrigin = options.xorigin;
    m_YOrigin = options.yorigin;
    m_BBoxMode = SPRITE_BBOX_AUTOMATIC;
    RebuildFromBitmaps();
}

bool CSprite::HasFrameBitmaps() const {
    if (m_Kind != SPRITE_KIND_BITMAP || DrawsFromDataFile() || m_FrameCount < 0) return false;
    if (m_Bitmaps.size() != static_cast<size_t>(m_FrameCount)) return false;
    return std::all_of(m_Bitmaps.begin(), m_Bitmaps.end(), [](const CBitmap32* b) { return b != nullptr; });
}

bool CSprite::AddFrameFromBitmap(IBitmap* bitmap, const SpriteImageOptions& options) {
    if (!HasFrameBitmaps()) return false;
    if (bitmap == nullptr) return true;
    auto* frame = KW_LOCAL::MakeFrameBitmap(bitmap, options);
    if (!frame->IsValid()) {
        delete frame;
        return true;
    }
    if (m_FrameCount == 0) {
        m_Width = frame->GetWidth();
        m_Height = frame->GetHeight();
    }
    frame->Resize(m_Width, m_Height);
    m_Bitmaps.push_back(frame);
    ++m_FrameCount;
    RebuildFromBitmaps();
    return true;
}

void CSprite::RebuildFromBitmaps() {
    CreateTextures();
    BuildTexturePageEntries();
    UpdateBoundingBox();
    BuildMasksFromBitmaps();
}
