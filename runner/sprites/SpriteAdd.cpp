// The sprite table's additions at run time: slots appended or refilled from files and URLs,
// empty slots, duplicates and assignments, and the end of a URL load.
#include "sprites/SpriteAdd.h"

#include <strings.h>

#include <cstring>

#include "core/Console.h"
#include "core/Instance.h"
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "sprites/ImageDecode.h"
#include "sprites/ResourceSources.h"

// Fills slots of the sprite table at run time along two paths. A file is mapped and loaded at
// once, and a failed addition gives its slot back. A URL gets its slot first, and the request
// carries a context with the slot index and options; when the reply arrives, Sprite_OnHttpImage
// unpacks that context, decodes the data into the slot and makes the event's map. Loading and
// copying can disturb a sprite's name and index, so Sprite_BindSlot follows each successful fill.
SpriteHttpHooks g_SpriteHttpHooks;

namespace {
namespace KW_LOCAL {

constexpr int kPathCapacity = 1024;

// keepAlpha has no flag of its own; Sprite_OnHttpImage derives it again as the opposite of
// transparent.
int32_t HttpFlags(const SpriteImageOptions& options) {
    return (options.precise ? SPRITE_HTTP_PRECISE : 0) | (options.transparent ? SPRITE_HTTP_TRANSPARENT : 0) |
           (options.smooth ? SPRITE_HTTP_SMOOTH : 0) | (options.preload ? SPRITE_HTTP_PRELOAD : 0);
}

void StartGet(const char* url, int32_t index, const SpriteImageOptions& options) {
    if (g_SpriteHttpHooks.get == nullptr) {
        Runtime_Error("SpriteHttpHooks::get is not installed");
        return;
    }
    g_SpriteHttpHooks.get(url, SpriteHttpContext{index, options.imageCount, options.xorigin, options.yorigin,
                                                 HttpFlags(options)});
}

// The extension of the path's last component, dot included, is ".zus" in any case.
bool IsVectorFile(const char* path) {
    // Searching from the last dot and refusing a later slash keeps folder names out:
    // "art/Ship.ZUS" is a vector file, "a.zus/ship" is not, because its last dot lies in the
    // folder.
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr || std::strchr(dot, '/') != nullptr) return false;
    return strcasecmp(dot, ".zus") == 0;
}

bool LoadVectorFile(CSprite* sprite, const char* path, const SpriteImageOptions& options) {
    if (g_SpriteSpecialHooks.loadVectorFile == nullptr) {
        Runtime_Error("SpriteSpecialHooks::loadVectorFile is not installed");
        return false;
    }
    return g_SpriteSpecialHooks.loadVectorFile(sprite, path, options.xorigin, options.yorigin);
}

// A new slot filled from a mapped file; its index, or -1 with the slot taken back.
int32_t AddFromFile(const char* path, const SpriteImageOptions& options, bool vectorFiles) {
    // The slot is made before loading, since the loaders fill an existing sprite.
    // Sprite_RemoveLast takes back the right one only while this slot is still the last, so
    // nothing may append in between.
    const int32_t index = Sprite_AppendNew();
    CSprite* sprite = Sprite_Get(index);
    const bool loaded = vectorFiles && IsVectorFile(path) ? LoadVectorFile(sprite, path, options)
                                                          : sprite->LoadFromFile(path, options);
    if (!loaded) {
        Sprite_RemoveLast();
        return -1;
    }
    Sprite_BindSlot(index);
    return index;
}

bool ReplaceFromFile(int64_t index, const char* name, const SpriteImageOptions& options) {
    char mapped[kPathCapacity];
    // The name is mapped before the slot is touched, so a missing file leaves the old sprite as it
    // was.
    if (!Resource_MapFileName(name, mapped, kPathCapacity)) return false;
    // The result is used without a null check, so callers must have passed the index through
    // InTable.
    const bool loaded = Sprite_GetOrCreate(index)->LoadFromFile(mapped, options);
    // Bound even when loading failed, because a load may already have cleared the name and index.
    Sprite_BindSlot(index);
    return loaded;
}

SpriteImageOptions AlphaOptions(int32_t imageCount, bool precise, bool preload, int32_t xorigin, int32_t yorigin) {
    SpriteImageOptions options;
    options.imageCount = imageCount;
    options.precise = precise;
    options.transparent = true;
    options.smooth = false;
    options.preload = preload;
    options.xorigin = xorigin;
    options.yorigin = yorigin;
    options.keepAlpha = true;
    return options;
}

// Only the range is tested: an empty slot passes, and Sprite_GetOrCreate then gives it a sprite.
bool InTable(int64_t index) { return index >= 0 && index < Sprite_Count(); }

}  // namespace KW_LOCAL
}  // namespace

int32_t Sprite_Add(const char* name, const SpriteImageOptions& options) {
    using namespace KW_LOCAL;
    if (name == nullptr) return -1;
    SpriteImageOptions loading = options;
    // The caller's keepAlpha is overridden: the image's own alpha is kept exactly when no
    // background colour is to be removed.
    loading.keepAlpha = !options.transparent;
    if (Resource_IsUrl(name)) {
        const int32_t index = Sprite_AppendNew();
        StartGet(name, index, loading);
        // The index is returned while the request is still open, so the sprite has no frames until
        // the reply has been decoded.
        return index;
    }
    char mapped[kPathCapacity];
    if (!Resource_MapFileName(name, mapped, kPathCapacity)) return -1;
    return AddFromFile(mapped, loading, true);
}

bool Sprite_Replace(int64_t index, const char* name, const SpriteImageOptions& options) {
    using namespace KW_LOCAL;
    if (!InTable(index) || name == nullptr) return false;
    SpriteImageOptions loading = options;
    loading.keepAlpha = !options.transparent;
    if (Resource_IsUrl(name)) {
        // An empty slot gets its sprite now, because the reply is dropped when it finds none
        // there.
        Sprite_GetOrCreate(index);
        StartGet(name, static_cast<int32_t>(index), loading);
        // False here does not mean failure: nothing has been replaced yet, and the outcome comes
        // with the image-loaded event.
        return false;
    }
    return ReplaceFromFile(index, name, loading);
}

// URLs are not recognised here; such a name is looked up as a file like any other. A null name
// fails in the mapping and gives -1. The ".zus" loader is not used either.
int32_t Sprite_AddAlpha(const char* name, int32_t imageCount, bool precise, bool preload, int32_t xorigin,
                        int32_t yorigin) {
    using namespace KW_LOCAL;
    char mapped[kPathCapacity];
    if (!Resource_MapFileName(name, mapped, kPathCapacity)) return -1;
    return AddFromFile(mapped, AlphaOptions(imageCount, precise, preload, xorigin, yorigin), false);
}

bool Sprite_ReplaceAlpha(int64_t index, const char* name, int32_t imageCount, bool precise, bool preload,
                         int32_t xorigin, int32_t yorigin) {
    using namespace KW_LOCAL;
    if (!InTable(index) || name == nullptr) return false;
    return ReplaceFromFile(index, name, AlphaOptions(imageCount, precise, preload, xorigin, yorigin));
}

int32_t Sprite_CreateEmpty() { return Sprite_AppendNew(); }

int32_t Sprite_Duplicate(int64_t index) {
    const CSprite* source = Sprite_Get(index);
    if (source == nullptr) return -1;
    const int32_t copy = Sprite_AppendNew();
    CSprite* target = Sprite_Get(copy);
    // A data-file source only shares its page entries with the copy. If its pages cannot be read
    // back, the copy goes on sharing them and its index is still returned.
    target->CopyFrom(*source);
    // A copy of a data-file sprite has no images: they are read from its texture pages.
    if (target->m_Bitmaps.empty() && target->m_FrameCount > 0 && target->DrawsFromDataFile() &&
        target->BitmapsFromTexturePages())
        target->UseOwnTextures();
    Sprite_BindSlot(copy);
    return copy;
}

bool Sprite_Assign(int64_t destination, int64_t source) {
    const CSprite* from = Sprite_Get(source);
    // Both ends are checked before Sprite_GetOrCreate, so a refused assignment does not fill an
    // empty destination slot.
    if (from == nullptr || !KW_LOCAL::InTable(destination)) return false;
    Sprite_GetOrCreate(destination)->CopyFrom(*from);
    Sprite_BindSlot(destination);
    return true;
}

int32_t Sprite_OnHttpImage(const char* url, const SpriteHttpContext& context, int32_t httpStatus, const uint8_t* data,
                           size_t length, int32_t* outMap) {
    const bool received = data != nullptr && length > 0;
    // Made before any test, so failed loads are reported to scripts too. "status" tells only
    // whether data arrived: a 404 reply with a body gives status 0 and http_status 404, and the
    // sprite is left alone.
    const int32_t map = Resource_ImageLoadedMap(url, context.index, httpStatus, received);
    if (outMap != nullptr) *outMap = map;
    // Looked up again by index, since the sprite may have been deleted while the request was open.
    CSprite* sprite = Sprite_Get(context.index);
    if (httpStatus != 200 || !received || sprite == nullptr) return IMAGE_LOADED_EVENT;

    SpriteImageOptions options;
    options.imageCount = context.imageCount;
    options.precise = (context.flags & SPRITE_HTTP_PRECISE) != 0;
    options.transparent = (context.flags & SPRITE_HTTP_TRANSPARENT) != 0;
    options.smooth = (context.flags & SPRITE_HTTP_SMOOTH) != 0;
    options.preload = (context.flags & SPRITE_HTTP_PRELOAD) != 0;
    options.xorigin = context.xorigin;
    options.yorigin = context.yorigin;
    options.keepAlpha = !options.transparent;
    bool decoded = false;
    // The format is told from the data, not from the ending of the URL.
    switch (ImageDecode_Recognise(data, static_cast<int64_t>(length))) {
        case ImageKind::JPEG: decoded = sprite->CreateFromJPEG(data, length, options); break;
        case ImageKind::GIF: decoded = sprite->CreateFromGIF(data, length, options); break;
        case ImageKind::PNG: decoded = sprite->CreateFromPNG(data, length, options); break;
        case ImageKind::Unknown: break;
    }
    // A decoding failure is only written to the console; the map keeps status 0 and the event is
    // raised all the same.
    if (decoded)
        Sprite_BindSlot(context.index);
    else
        g_pMainConsole->Output("Failed to decode data in Sprite_Add %s\n", url != nullptr ? url : "");
    return IMAGE_LOADED_EVENT;
}

// Marks the boxes of instances showing this sprite for recomputing after its size, origin or box
// has changed. Deactivated instances are included, so they do not come back with a box from the
// old sprite. Without a current room there is nothing to mark.
void Sprite_InvalidateInstanceBoxes(int32_t sprite) {
    CGameRoom* room = Run_CurrentRoom();
    if (room == nullptr) return;
    for (InstanceList* list : {&room->m_Active, &room->m_Deactivated})
        for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext)
            if (instance->m_SpriteIndex == sprite) instance->MarkBoundingBoxDirty();
}
