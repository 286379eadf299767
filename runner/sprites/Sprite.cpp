// The sprite record: clearing, the textures and page entries it draws from.
#include "sprites/Sprite.h"

#include <cmath>

#include "core/MemoryManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureBitmap.h"
#include "sprites/Bitmap32.h"

// Keeps what a sprite draws from in step with its frames. Frame bitmaps are turned into textures
// and page entries are then laid over those textures, so CreateTextures has to run before
// BuildTexturePageEntries. Entries that exist but are not owned belong to the data file; such a
// sprite makes no textures, and GetTexture answers with the entry's handle instead of a texture
// index. Clear releases whatever the sprite owns, and both constructor and destructor end in it.
// Vector and skeleton work goes through the hook table defined here.
SpriteSpecialHooks g_SpriteSpecialHooks;

// Clear reads the kind, the skeleton pointer and the ownership flag before it resets them, so they
// need values first. The culling radius gets its start value only here, since Clear leaves it
// alone.
CSprite::CSprite()
    : m_BBoxMode(0),
      m_BBoxLeft(0),
      m_BBoxTop(0),
      m_BBoxRight(0),
      m_BBoxBottom(0),
      m_FrameCount(0),
      m_Width(1),
      m_Height(1),
      m_XOrigin(0),
      m_YOrigin(0),
      m_CullRadius(0),
      m_Precise(true),
      m_HasMasks(false),
      m_Transparent(true),
      m_Smooth(false),
      m_Preload(true),
      m_OwnsPageEntries(false),
      m_HasPageEntries(false),
      m_OwnedPageEntryCount(0),
      m_pSkeleton(nullptr),
      m_pName(nullptr),
      m_Index(0),
      m_Kind(SPRITE_KIND_BITMAP),
      m_VectorFromDataFile(false),
      m_pVectorItems(nullptr),
      m_VectorItemCount(0),
      m_pVectorTimeline(nullptr) {
    Clear();
}

CSprite::~CSprite() { Clear(); }

void CSprite::FreePageEntries() {
    // Entries of the data file are only forgotten, not deleted; the flag must be read before it is
    // reset below.
    if (m_OwnsPageEntries)
        for (TexturePageEntry* entry : m_PageEntries) delete entry;
    m_PageEntries.clear();
    m_HasPageEntries = false;
    m_OwnsPageEntries = false;
    m_OwnedPageEntryCount = 0;
}

void CSprite::FreeBitmaps() {
    for (CBitmap32* bitmap : m_Bitmaps) delete bitmap;
    m_Bitmaps.clear();
}

void CSprite::Clear() {
    // Runs first, while the kind and the vector fields still hold what the hook has to free; the
    // lines below drop those pointers.
    if (m_Kind == SPRITE_KIND_VECTOR && g_SpriteSpecialHooks.freeVector) g_SpriteSpecialHooks.freeVector(this);
    m_pVectorItems = nullptr;
    m_VectorItemCount = 0;
    m_pVectorTimeline = nullptr;
    m_VectorFromDataFile = false;
    if (m_pSkeleton != nullptr && g_SpriteSpecialHooks.deleteSkeleton) g_SpriteSpecialHooks.deleteSkeleton(m_pSkeleton);
    m_pSkeleton = nullptr;
    FreePageEntries();
    FreeBitmaps();
    // The textures must be freed before the array is cleared, or their indices would be lost and
    // the textures would stay allocated.
    FreeTextures();
    m_Textures.clear();
    m_Masks.clear();
    m_HasMasks = false;

    m_BBoxLeft = m_BBoxTop = m_BBoxRight = m_BBoxBottom = 0;
    m_FrameCount = 0;
    m_Width = 1;
    m_Height = 1;
    m_Transparent = true;
    m_Smooth = false;
    m_Preload = true;
    m_BBoxMode = SPRITE_BBOX_AUTOMATIC;
    m_Precise = true;
    m_XOrigin = 0;
    m_YOrigin = 0;
    m_pName = nullptr;
    m_Index = 0;
    m_Kind = SPRITE_KIND_BITMAP;
}

// The radius is the distance from the origin to the farthest corner, rounded up. A 32 by 16 sprite
// with origin (8, 8) has dx 8 or 24 and dy 8 both ways, so the largest is sqrt(576 + 64) = 25.3,
// stored as 26. An origin outside the sprite works too, as the differences are squared.
void CSprite::ComputeCullRadius() {
    const int64_t dxs[2] = {m_XOrigin, static_cast<int64_t>(m_Width) - m_XOrigin};
    const int64_t dys[2] = {m_YOrigin, static_cast<int64_t>(m_Height) - m_YOrigin};
    float largest = 0.0f;
    // Sides and origins are 32-bit: a difference stays below 2^32 and its square below 2^64.
    auto square = [](int64_t d) {
        const uint64_t magnitude = static_cast<uint64_t>(d < 0 ? -d : d);
        return static_cast<float>(magnitude * magnitude);
    };
    for (int64_t dx : dxs)
        for (int64_t dy : dys) {
            const float sum = square(dx) + square(dy);
            const float r = std::ceil(std::sqrt(sum));
            if (r > largest) largest = r;
        }
    // The limit is the largest float below 2^31, so a radius that passes converts without
    // overflow; anything from there up becomes INT32_MAX.
    m_CullRadius = largest < 2147483520.0f ? static_cast<int32_t>(largest) : INT32_MAX;
}

void CSprite::FreeTextures() {
    // Slots are set to -1 but kept, so a second call frees nothing twice and the array still has
    // one place per frame.
    for (int32_t& texture : m_Textures)
        if (texture >= 0) {
            Texture_Free(texture);
            texture = -1;
        }
}

void CSprite::CreateTextures() {
    FreeTextures();
    if (DrawsFromDataFile()) return;
    // The kind test keeps the frame count of a vector or skeleton sprite from sizing this array;
    // those sprites end with no textures.
    m_Textures.assign(static_cast<size_t>(m_FrameCount > 0 && m_Kind == SPRITE_KIND_BITMAP ? m_FrameCount : 0), -1);
    for (size_t f = 0; f < m_Textures.size(); ++f) {
        const CBitmap32* bitmap = f < m_Bitmaps.size() ? m_Bitmaps[f] : nullptr;
        m_Textures[f] = Texture_FromBitmap(bitmap);
        if (m_Preload && m_Textures[f] >= 0) Texture_Preload(m_Textures[f]);
    }
}

void CSprite::BuildTexturePageEntries() {
    if (m_HasPageEntries) {
        // Entries shared with the data file are left as they are; the sprite's own are thrown away
        // and built anew.
        if (!m_OwnsPageEntries) return;
        FreePageEntries();
    }
    // Without frame images (vector and skeleton sprites) there is nothing to cover.
    if (m_Bitmaps.empty()) return;
    m_PageEntries.assign(m_Bitmaps.size(), nullptr);
    for (size_t f = 0; f < m_Bitmaps.size(); ++f) {
        auto* entry = new TexturePageEntry{};
        const CBitmap32* bitmap = m_Bitmaps[f];
        entry->x = 0;
        entry->y = 0;
        entry->width = static_cast<int16_t>(bitmap != nullptr ? bitmap->GetWidth() : 0);
        entry->height = static_cast<int16_t>(bitmap != nullptr ? bitmap->GetHeight() : 0);
        entry->xOffset = 0;
        entry->yOffset = 0;
        entry->cropWidth = static_cast<int16_t>(m_Width);
        entry->cropHeight = static_cast<int16_t>(m_Height);
        entry->fullWidth = static_cast<int16_t>(m_Width);
        entry->fullHeight = static_cast<int16_t>(m_Height);
        // The entry copies the texture index as it is now. Once the textures are made again, the
        // entries must be rebuilt too, or they would name freed ones.
        entry->texture = static_cast<int16_t>(f < m_Textures.size() ? m_Textures[f] : -1);
        m_PageEntries[f] = entry;
    }
    m_HasPageEntries = true;
    m_OwnsPageEntries = true;
    m_OwnedPageEntryCount = static_cast<int32_t>(m_Bitmaps.size());
}

namespace {
namespace KW_LOCAL {
// frame modulo count, made non-negative.
int32_t WrapFrame(int32_t frame, int32_t count) {
    // The remainder takes the sign of frame: -1 with count 4 gives -1, then 3, the last frame. The
    // count must not be 0.
    int32_t f = frame % count;
    if (f < 0) f += count;
    return f;
}
}  // namespace KW_LOCAL
}  // namespace

int64_t CSprite::GetTexture(int32_t frame) const {
    // This also guards the modulo below against a count of 0.
    if (m_Kind == SPRITE_KIND_VECTOR || m_FrameCount <= 0) return -1;
    const int32_t f = KW_LOCAL::WrapFrame(frame, m_FrameCount);
    if (DrawsFromDataFile()) {
        if (static_cast<size_t>(f) >= m_PageEntries.size()) return -1;
        return TPE_Handle(m_PageEntries[static_cast<size_t>(f)]);
    }
    return static_cast<size_t>(f) < m_Textures.size() ? m_Textures[static_cast<size_t>(f)] : -1;
}

SpriteRect CSprite::GetFrameRect(int32_t frame) const {
    SpriteRect rect;
    // Unlike GetTexture, a frame out of range is not wrapped but gives the zero rectangle.
    if (frame < 0 || frame >= m_FrameCount) return rect;
    if (m_HasPageEntries) {
        const TexturePageEntry* entry =
            static_cast<size_t>(frame) < m_PageEntries.size() ? m_PageEntries[static_cast<size_t>(frame)] : nullptr;
        if (entry == nullptr) return rect;
        rect.left = entry->xOffset;
        rect.top = entry->yOffset;
        rect.right = rect.left + entry->width;
        rect.bottom = rect.top + entry->height;
        return rect;
    }
    if (m_Kind == SPRITE_KIND_VECTOR) {
        float l, t, r, b;
        if (g_SpriteSpecialHooks.vectorBounds && g_SpriteSpecialHooks.vectorBounds(this, frame, &l, &t, &r, &b)) {
            rect.left = static_cast<int32_t>(l);
            rect.top = static_cast<int32_t>(t);
            rect.right = static_cast<int32_t>(r);
            rect.bottom = static_cast<int32_t>(b);
        }
        return rect;
    }
    const CBitmap32* bitmap = static_cast<size_t>(frame) < m_Bitmaps.size() ? m_Bitmaps[static_cast<size_t>(frame)] : nullptr;
    if (bitmap == nullptr) return rect;
    // The array is a memory-manager block that this method must release; null leaves the rectangle
    // at zeros.
    int32_t* bounds = bitmap->GetOpaqueBounds();
    if (bounds != nullptr) {
        rect = {bounds[0], bounds[1], bounds[2], bounds[3]};
        MEM_FREE(bounds);
    }
    return rect;
}
