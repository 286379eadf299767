// Reading one SPRT record into a sprite. Everything the record points at is checked against
// the file before it is used.
#include "game/DataFileView.h"
#include "graphics/Texture.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Reads the fixed fields first, then lets the frame count choose the layout: -1 means a special
// record whose kind picks the vector or skeleton path, while zero or more means a list of page
// entries followed by packed masks. Once fields have been filled, a rejected record goes through
// Fail, so the caller gets false and a cleared sprite. Page entries stay pointers into the view's
// memory, which must therefore outlive their use by the sprite.
constexpr uint64_t kRecordHead = 60;         // fixed fields up to the frame count
constexpr uint64_t kSpecialHead = 72;        // where vector data starts
// The 72 bytes before it plus five 32-bit words: two text lengths and three values.
constexpr uint64_t kSkeletonHead = 92;       // where the skeleton data starts
// Entries are used in place, so the struct's layout must match the bytes in the file.
constexpr uint64_t kPageEntrySize = sizeof(TexturePageEntry);

bool Fail(CSprite* sprite) {
    sprite->Clear();
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

bool CSprite::LoadFromChunk(const DataFileView& view, uint64_t offset) {
    using namespace KW_LOCAL;
    // Clearing first keeps a reload from mixing old and new data; the next check can then return
    // plainly, as nothing has been set yet.
    Clear();
    if (!view.Has(offset, kRecordHead)) return false;

    m_Width = view.I32(offset + 4);
    m_Height = view.I32(offset + 8);
    // The box is stored as left, right, bottom, top, so the offsets must not be reordered to the
    // usual left, top, right, bottom.
    m_BBoxLeft = view.I32(offset + 12);
    m_BBoxRight = view.I32(offset + 16);
    m_BBoxBottom = view.I32(offset + 20);
    m_BBoxTop = view.I32(offset + 24);
    m_Transparent = view.U32(offset + 28) != 0;
    m_Smooth = view.U32(offset + 32) != 0;
    m_Preload = view.U32(offset + 36) != 0;
    m_BBoxMode = view.I32(offset + 40);
    m_Precise = view.U32(offset + 44) != 0;
    m_XOrigin = view.I32(offset + 48);
    m_YOrigin = view.I32(offset + 52);
    const int32_t frames = view.I32(offset + 56);

    if (frames == -1) {
        if (!view.Has(offset, kSpecialHead)) return Fail(this);
        const int32_t kind = view.I32(offset + 64);
        if (kind < SPRITE_KIND_BITMAP || kind > SPRITE_KIND_SKELETAL) return Fail(this);
        m_Kind = kind;
        m_FrameCount = 0;
        if (kind == SPRITE_KIND_VECTOR) {
            m_VectorFromDataFile = true;
            // With no hook installed the vector sprite is still accepted; only a hook that answers
            // false rejects it.
            if (g_SpriteSpecialHooks.loadVector && !g_SpriteSpecialHooks.loadVector(this, view, offset + kSpecialHead))
                return Fail(this);
        } else if (kind == SPRITE_KIND_SKELETAL) {
            if (!view.Has(offset, kSkeletonHead)) return Fail(this);
            const uint32_t skeletonLength = view.U32(offset + 72);
            const uint32_t atlasLength = view.U32(offset + 76);
            const uint32_t values[3] = {view.U32(offset + 80), view.U32(offset + 84), view.U32(offset + 88)};
            // The sum below is made in 64 bits, because two 32-bit lengths could wrap to a small
            // number and pass the check.
            const uint64_t data = offset + kSkeletonHead;
            // The two texts, then the atlas page's PNG.
            if (!view.Has(data, static_cast<uint64_t>(skeletonLength) + atlasLength + values[0])) return Fail(this);
            if (g_SpriteSpecialHooks.loadSkeleton)
                m_pSkeleton = g_SpriteSpecialHooks.loadSkeleton(this, view.base + data, skeletonLength,
                                                                view.base + data + skeletonLength, atlasLength, values);
            m_FrameCount = SPRITE_SKELETON_FRAMES;
        }
        return true;
    }
    // Other negative counts must stop here, before the casts to unsigned turn them into huge
    // sizes.
    if (frames < 0) return Fail(this);

    // Page entries: used where they lie in the file.
    const uint64_t list = offset + kRecordHead;
    // The extra 4 bytes are the mask count behind the list: 3 frames need 16 bytes.
    if (!view.Has(list, 4 * static_cast<uint64_t>(frames) + 4)) return Fail(this);
    m_PageEntries.assign(static_cast<size_t>(frames), nullptr);
    for (int32_t f = 0; f < frames; ++f) {
        const uint32_t entryOffset = view.U32(list + 4 * static_cast<uint64_t>(f));
        // A zero offset leaves a null entry in place, so later frames keep their numbers.
        if (entryOffset == 0) continue;
        if (!view.Has(entryOffset, kPageEntrySize)) return Fail(this);
        m_PageEntries[static_cast<size_t>(f)] = reinterpret_cast<TexturePageEntry*>(view.base + entryOffset);
    }
    m_HasPageEntries = true;
    m_OwnsPageEntries = false;
    m_FrameCount = frames;

    // Masks: height rows of (width + 7) / 8 bytes, most significant bit first.
    const uint64_t maskCountAt = list + 4 * static_cast<uint64_t>(frames);
    const uint32_t maskCount = view.U32(maskCountAt);
    if (maskCount > 0) {
        if (m_Width <= 0 || m_Height <= 0) return Fail(this);
        // Rows are padded to whole bytes: a width of 10 gives 17 / 8 = 2 bytes.
        const uint64_t rowBytes = (static_cast<uint64_t>(m_Width) + 7) / 8;
        const uint64_t maskBytes = rowBytes * static_cast<uint64_t>(m_Height);
        const uint64_t start = maskCountAt + 4;
        // Both factors are bounded by the file size before they are multiplied, which keeps a huge
        // count from wrapping the product.
        if (maskCount > view.size || maskBytes > view.size || !view.Has(start, maskBytes * maskCount))
            return Fail(this);
        const size_t width = static_cast<size_t>(m_Width), height = static_cast<size_t>(m_Height);
        m_Masks.resize(maskCount);
        for (uint32_t m = 0; m < maskCount; ++m) {
            SpriteMask& mask = m_Masks[m];
            mask.assign(width * height, 0);
            const uint8_t* packed = view.base + start + maskBytes * m;
            for (size_t row = 0; row < height; ++row) {
                const uint8_t* bits = packed + row * rowBytes;
                uint8_t* out = mask.data() + row * width;
                // Unpacks to one byte per pixel: column 10 is read from byte 1, shifted right by
                // 5.
                for (size_t column = 0; column < width; ++column)
                    out[column] = (bits[column >> 3] >> (7 - (column & 7))) & 1;
            }
        }
        m_HasMasks = true;
    }
    ComputeCullRadius();
    return true;
}
