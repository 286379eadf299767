// Sprites made from other sprites: copies, frame images read back from the data file's
// texture pages, merged frames, alpha taken from another sprite, and a frame's image for
// saving.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "graphics/ReadBack.h"
#include "graphics/Texture.h"
#include "sprites/Bitmap32.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// The image of a page entry's frame: the full frame size, transparent black where the page
// holds no pixels (the crop margins); null when the page cannot be read.
CBitmap32* FrameFromPage(const TexturePageEntry* entry) {
    // Sizes below 1 are refused before anything is allocated, so these early exits have nothing to
    // free.
    if (entry == nullptr || entry->fullWidth < 1 || entry->fullHeight < 1) return nullptr;
    GRTexture* page = Texture_GetRecord(entry->texture);
    if (page == nullptr || entry->width < 1 || entry->height < 1) return nullptr;
    // The pixels come back as a separate buffer that this function must release with MEM_FREE on
    // both the failing and the normal path.
    void* read = GR_TextureReadPixels(page, entry->x, entry->y, entry->width, entry->height);
    auto* pixels = static_cast<BitmapPixel*>(read);
    if (pixels == nullptr) return nullptr;
    auto* frame = new CBitmap32(entry->fullWidth, entry->fullHeight, 0);
    BitmapPixel* out = frame->GetPixels();
    if (out == nullptr) {
        MEM_FREE(pixels);
        delete frame;
        return nullptr;
    }
    const int32_t fullWidth = frame->GetWidth(), fullHeight = frame->GetHeight();
    std::fill_n(out, static_cast<size_t>(fullWidth) * static_cast<size_t>(fullHeight), BitmapPixel{0});
    // The copy stays inside the frame whatever the entry's offsets say.
    const int32_t left = std::max<int32_t>(entry->xOffset, 0), top = std::max<int32_t>(entry->yOffset, 0);
    // Clips the row on the right: a full width of 32, an offset of 5 and an entry width of 30
    // leave 27 columns. An offset past the edge gives zero or less, and the loop's test on columns
    // stops that from becoming a huge memcpy size. Source rows still advance by the whole entry
    // width.
    const int32_t columns = std::min<int32_t>(entry->width, fullWidth - left);
    for (int32_t row = 0; row < entry->height && top + row < fullHeight && columns > 0; ++row)
        std::memcpy(out + static_cast<size_t>(top + row) * static_cast<size_t>(fullWidth) + static_cast<size_t>(left),
                    pixels + static_cast<size_t>(row) * static_cast<size_t>(entry->width),
                    static_cast<size_t>(columns) * sizeof(BitmapPixel));
    MEM_FREE(pixels);
    return frame;
}

}  // namespace KW_LOCAL
}  // namespace

// Copies the plain fields, shares page entries but clones bitmaps, then makes textures and masks
// for the copy.
void CSprite::CopyFrom(const CSprite& source) {
    // Copying onto itself would clear the source before it was read. A vector or skeleton source
    // leaves this sprite untouched.
    if (&source == this || source.m_Kind != SPRITE_KIND_BITMAP) return;
    Clear();
    m_Width = source.m_Width;
    m_Height = source.m_Height;
    m_BBoxLeft = source.m_BBoxLeft;
    m_BBoxTop = source.m_BBoxTop;
    m_BBoxRight = source.m_BBoxRight;
    m_BBoxBottom = source.m_BBoxBottom;
    m_Transparent = source.m_Transparent;
    m_Smooth = source.m_Smooth;
    m_Preload = source.m_Preload;
    m_BBoxMode = source.m_BBoxMode;
    m_Precise = source.m_Precise;
    m_XOrigin = source.m_XOrigin;
    m_YOrigin = source.m_YOrigin;
    m_FrameCount = source.m_FrameCount;
    m_CullRadius = source.m_CullRadius;
    if (source.DrawsFromDataFile()) {
        // Only the pointers are copied, so the copy must not be marked as their owner.
        m_PageEntries = source.m_PageEntries;
        m_HasPageEntries = true;
        m_OwnsPageEntries = false;
    }
    // Null images stay null in the copy, so frame numbers still match.
    for (const CBitmap32* bitmap : source.m_Bitmaps)
        m_Bitmaps.push_back(bitmap != nullptr ? new CBitmap32(*bitmap) : nullptr);
    CreateTextures();
    // Entries are built only when the copy is not already drawing through shared ones.
    if (!DrawsFromDataFile()) BuildTexturePageEntries();
    BuildMasksFromBitmaps();
}

// All or nothing: frames are gathered in a temporary list, and one unreadable page entry returns
// false with the existing bitmaps unchanged. Textures and page entries are not touched here;
// UseOwnTextures replaces those.
bool CSprite::BitmapsFromTexturePages() {
    if (m_Kind != SPRITE_KIND_BITMAP || m_FrameCount < 0 ||
        m_PageEntries.size() < static_cast<size_t>(m_FrameCount))
        return false;
    std::vector<std::unique_ptr<CBitmap32>> frames;
    for (int32_t f = 0; f < m_FrameCount; ++f) {
        frames.emplace_back(KW_LOCAL::FrameFromPage(m_PageEntries[static_cast<size_t>(f)]));
        if (!frames.back()) return false;
    }
    // The old images are deleted only now, when every frame has been read.
    for (CBitmap32* bitmap : m_Bitmaps) delete bitmap;
    m_Bitmaps.clear();
    // m_Bitmaps holds owning raw pointers, so each image is released from its unique_ptr to avoid
    // a second delete.
    for (auto& frame : frames) m_Bitmaps.push_back(frame.release());
    return true;
}

// Drops the current page entries before making textures and entries anew, which moves drawing off
// the data file's pages.
void CSprite::UseOwnTextures() {
    FreePageEntries();
    CreateTextures();
    BuildTexturePageEntries();
}

// Appends copies of the source's frames. Both sprites must hold frame bitmaps; otherwise an error
// is reported and nothing changes.
void CSprite::Merge(const CSprite& source) {
    if (!HasFrameBitmaps()) {
        ReportRuntimeError("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (!source.HasFrameBitmaps()) {
        ReportRuntimeError("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    // An empty destination takes the source's size; otherwise its own size stands and the incoming
    // frames are resized to it.
    if (m_FrameCount == 0) {
        m_Width = source.m_Width;
        m_Height = source.m_Height;
    }
    // The source may be this sprite: its frames are counted before any is appended.
    const size_t count = static_cast<size_t>(source.m_FrameCount);
    for (size_t f = 0; f < count; ++f) {
        auto* frame = new CBitmap32(*source.m_Bitmaps[f]);
        // Resizes the copy, so the source's frames keep their size.
        frame->Resize(m_Width, m_Height);
        m_Bitmaps.push_back(frame);
    }
    // A 3-frame sprite merged into itself ends with 6 frames.
    m_FrameCount += static_cast<int32_t>(count);
    RebuildFromBitmaps();
}

void CSprite::SetAlphaFromSprite(const CSprite& source) {
    // An empty source returns silently, before either duplication error can be reported.
    if (source.m_FrameCount <= 0) return;
    if (DrawsFromDataFile()) {
        ReportRuntimeError("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated",
                           false);
        return;
    }
    if (source.DrawsFromDataFile()) {
        ReportRuntimeError("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    // The smaller of the two counts keeps the index inside the array, and the zero check below
    // protects the modulo.
    const size_t sourceCount = std::min(source.m_Bitmaps.size(), static_cast<size_t>(source.m_FrameCount));
    if (sourceCount == 0) return;
    // A negative frame count is raised to 0 first, since the cast would turn it into a huge limit.
    for (size_t f = 0; f < m_Bitmaps.size() && f < static_cast<size_t>(std::max(m_FrameCount, 0)); ++f) {
        // Source frames repeat when there are fewer of them: 2 over 5 destination frames are used
        // as 0, 1, 0, 1, 0.
        const CBitmap32* alpha = source.m_Bitmaps[f % sourceCount];
        if (m_Bitmaps[f] != nullptr && alpha != nullptr) m_Bitmaps[f]->SetAlphaFrom(*alpha);
    }
    // The pixels have changed, so textures and their entries are made again.
    CreateTextures();
    BuildTexturePageEntries();
}

// Unlike the drawing methods, this does not wrap the frame: one out of range gives null, as does a
// sprite whose images were never read into bitmaps.
TBitmap* CSprite::GetFrameBitmap(int32_t frame) const {
    if (m_Kind != SPRITE_KIND_BITMAP || frame < 0 || frame >= m_FrameCount) return nullptr;
    if (static_cast<size_t>(frame) >= m_Bitmaps.size() || m_Bitmaps[static_cast<size_t>(frame)] == nullptr)
        return nullptr;
    return m_Bitmaps[static_cast<size_t>(frame)]->ToTBitmap();
}
