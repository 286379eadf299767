// Vector data in a sprite: from a SPRT record of the data file or a ".zus" file added at run
// time, its size, box, masks and culling radius taken from the timeline, and the entries the
// sprite code calls through g_SpriteSpecialHooks.
#include <cmath>
#include <cstdint>

#include "core/MemoryManager.h"
#include "game/DataFileView.h"
#include "graphics/GRTexture.h"
#include "sprites/Sprite.h"
#include "sprites/vector/VectorData.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Attaches parsed vector data to a sprite and derives the sprite's fields from it. Both ways in,
// LoadFromFile with a view of the data file and LoadVectorFile with a path, end in
// VectorSprite_LoadFromData, which swaps in the new VectorData only after it has parsed and passed
// the size test. The sprite owns that object through m_pVectorItems, and Free releases its
// textures before deleting it. m_VectorFromDataFile decides which fields the sprite keeps and
// which are overwritten.
VectorData* DataOf(const CSprite* sprite) { return static_cast<VectorData*>(sprite->m_pVectorItems); }

// Bounds are kept within VECTOR_BOUND_LIMIT when read: they convert as they stand.
int32_t Truncated(float v) { return static_cast<int32_t>(v); }

void Free(CSprite* sprite) {
    VectorData* data = DataOf(sprite);
    if (data != nullptr) {
        VectorData_FreeTextures(data);
        delete data;
    }
    sprite->m_pVectorItems = nullptr;
    sprite->m_pVectorTimeline = nullptr;
    sprite->m_VectorItemCount = 0;
}

bool LoadFromFile(const DataFileView& view, uint64_t offset, CSprite* sprite) {
    if (!view.Has(offset, 0)) return false;
    // The record's length is not known here, so the reader gets everything up to the end of the
    // view. The origins are the sprite's own and must be set before this call.
    return VectorSprite_LoadFromData(sprite, view.base + offset, static_cast<size_t>(view.size - offset),
                                     sprite->m_XOrigin, sprite->m_YOrigin);
}

bool Bounds(const CSprite* sprite, int32_t frame, float* left, float* top, float* right, float* bottom) {
    const VectorData* data = DataOf(sprite);
    if (data == nullptr) return false;
    // A negative frame asks for the box of the data as a whole; a frame past the last answers
    // false and leaves the outputs unwritten.
    if (frame < 0) {
        *left = data->left, *top = data->top, *right = data->right, *bottom = data->bottom;
        return true;
    }
    if (frame >= static_cast<int32_t>(data->frames.size())) return false;
    const VectorFrame& f = data->frames[static_cast<size_t>(frame)];
    *left = f.left, *top = f.top, *right = f.right, *bottom = f.bottom;
    return true;
}

bool LoadVectorFile(CSprite* sprite, const char* path, int32_t xorigin, int32_t yorigin) {
    int32_t size = 0;
    uint8_t* file = nullptr;
    if (LoadSave_SaveFileExists(path))
        file = LoadSave_ReadSaveFile(path, &size);
    else if (LoadSave_BundleFileExists(path))
        file = LoadSave_ReadBundleFile(path, &size);
    if (file == nullptr) return false;
    // Cleared only once the file has been read, so a missing file leaves the sprite as it was,
    // while bytes that fail to parse leave it cleared.
    sprite->Clear();
    // Must come before the load, which reads this flag.
    sprite->m_VectorFromDataFile = false;
    const bool loaded = VectorSprite_LoadFromData(sprite, file, static_cast<size_t>(size > 0 ? size : 0), xorigin, yorigin);
    // The block goes as soon as the load ends, so VectorData must not keep pointers into it.
    MEM_FREE(file);
    if (loaded) sprite->m_Kind = SPRITE_KIND_VECTOR;
    return loaded;
}

}  // namespace KW_LOCAL
}  // namespace

bool VectorSprite_LoadFromData(CSprite* sprite, const uint8_t* bytes, size_t size, int32_t xorigin, int32_t yorigin) {
    using namespace KW_LOCAL;
    auto* data = new VectorData();
    if (!VectorData_Read(bytes, size, data) || !VectorData_SizeAllowed(*data, GR_D3D_MaxTextureSize())) {
        delete data;
        return false;
    }
    Free(sprite);
    sprite->m_pVectorItems = data;
    // Both pointers name one object; Free deletes it once, through m_pVectorItems.
    sprite->m_pVectorTimeline = data;
    sprite->m_VectorItemCount = static_cast<int32_t>(data->items.size());

    const bool fromFile = sprite->m_VectorFromDataFile;
    if (!data->masks.empty()) {
        sprite->m_Width = data->width;
        sprite->m_Height = data->height;
        if (!fromFile) sprite->m_Precise = true;
        std::vector<const uint8_t*> runs;
        std::vector<uint32_t> lengths;
        for (const VectorMaskData& m : data->masks) {
            runs.push_back(m.runs.data());
            lengths.push_back(static_cast<uint32_t>(m.runs.size()));
        }
        if (sprite->m_Width > 0 && sprite->m_Height > 0)
            sprite->SetMasksFromRLE(runs.data(), lengths.data(), static_cast<int32_t>(runs.size()));
    } else {
        // Without masks the size is the right and bottom edge, not the extent of the box: edges at
        // 10 and 50 give a width of 50.
        sprite->m_Width = Truncated(data->right);
        sprite->m_Height = Truncated(data->bottom);
        if (!fromFile) sprite->m_Precise = false;
    }
    if (!fromFile) {
        sprite->m_BBoxMode = SPRITE_BBOX_AUTOMATIC;
        sprite->m_Preload = true;
    }
    // A data file sprite that is not precise keeps the box and origin it already has.
    if (!fromFile || sprite->m_Precise) {
        sprite->m_BBoxLeft = Truncated(data->left);
        sprite->m_BBoxRight = Truncated(data->right);
        sprite->m_BBoxTop = Truncated(data->top);
        sprite->m_BBoxBottom = Truncated(data->bottom);
        sprite->m_XOrigin = xorigin;
        sprite->m_YOrigin = yorigin;
    }
    sprite->m_FrameCount = data->frameCount;
    sprite->m_Transparent = true;

    // The farthest corner of the box from the origin (box and origin may lie 2^32 apart).
    float largest = 0.0f;
    for (int64_t x : {sprite->m_BBoxLeft, sprite->m_BBoxRight})
        for (int64_t y : {sprite->m_BBoxTop, sprite->m_BBoxBottom}) {
            // The 64-bit subtraction cannot overflow. A box of 0 to 30 by 0 to 40 with its origin
            // at 0, 0 gives a radius of 50.
            const float dx = static_cast<float>(x - sprite->m_XOrigin), dy = static_cast<float>(y - sprite->m_YOrigin);
            largest = std::fmax(largest, std::sqrt(dx * dx + dy * dy));
        }
    // Converting a float too large for int32_t is undefined, so a distance at the limit or above
    // becomes INT32_MAX.
    sprite->m_CullRadius = largest < VECTOR_BOUND_LIMIT ? static_cast<int32_t>(largest) : INT32_MAX;
    return true;
}

void VectorSprite_InstallHooks() {
    using namespace KW_LOCAL;
    g_SpriteSpecialHooks.loadVector = [](CSprite* sprite, const DataFileView& view, uint64_t offset) {
        return LoadFromFile(view, offset, sprite);
    };
    g_SpriteSpecialHooks.freeVector = Free;
    g_SpriteSpecialHooks.vectorBounds = Bounds;
    g_SpriteSpecialHooks.drawVector = VectorSprite_Draw;
    g_SpriteSpecialHooks.loadVectorFile = LoadVectorFile;
}
