// The sprite table: sprites and their names by index. Slots only grow (an addition whose load
// fails takes its slot back); a deleted sprite leaves its slot empty so indexes stay stable.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "game/DataFileView.h"
#include "graphics/Texture.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Keeps sprites and names in two parallel vectors addressed by the same index, so both must grow,
// shrink and clear together. The table owns the sprites and the name strings, while each placed
// sprite borrows its string through m_pName. Sprite_Load replaces the whole content from a
// data-file chunk, and Sprite_CheckPageEntries can then verify the page entries of the loaded
// sprites. Sprites made later are added at the end or created in an empty slot. Lookups by index
// answer null for an index out of range as well as for an empty slot.
std::vector<CSprite*> s_Sprites;
std::vector<char*> s_Names;
std::string s_LoadError;

const char kUndefined[] = "<undefined>";

char* CopyName(const char* name) {
    const size_t length = std::strlen(name);
    // Allocated with MEM_ALLOC because the table releases names with MEM_FREE; the extra byte
    // holds the terminator.
    auto* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}

void FreeNames() {
    for (char*& name : s_Names) {
        if (name != nullptr) MEM_FREE(name);
        // Clearing the pointer lets a later pass over the same vector skip it instead of freeing
        // it twice.
        name = nullptr;
    }
}

// Takes over both the sprite and the name. The slot's old name is freed but an old sprite is not,
// so the slot must hold no sprite when this is called.
void Place(size_t slot, CSprite* sprite, char* name) {
    if (s_Names[slot] != nullptr) MEM_FREE(s_Names[slot]);
    s_Names[slot] = name;
    s_Sprites[slot] = sprite;
    if (sprite != nullptr) {
        sprite->m_Index = static_cast<int32_t>(slot);
        sprite->m_pName = name;
    }
}

bool LoadFailed(std::vector<CSprite*>& made, const std::string& why) {
    // The list may still hold nulls for entries not reached or skipped; deleting null does
    // nothing.
    for (CSprite* sprite : made) delete sprite;
    s_LoadError = why;
    g_pMainConsole->Output("Sprite chunk damaged: %s\n", why.c_str());
    return false;
}

// Copies the values out, so the caller holds no sprite pointer; for a missing sprite the output is
// left untouched.
bool GetShape(int32_t index, SpriteShapeInfo* out) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    out->bboxLeft = sprite->m_BBoxLeft;
    out->bboxTop = sprite->m_BBoxTop;
    out->bboxRight = sprite->m_BBoxRight;
    out->bboxBottom = sprite->m_BBoxBottom;
    out->originX = sprite->m_XOrigin;
    out->originY = sprite->m_YOrigin;
    out->frameCount = sprite->m_FrameCount;
    out->precise = sprite->m_Precise ? 1 : 0;
    out->kind = sprite->m_Kind;
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

void Sprite_DeleteAll() {
    using namespace KW_LOCAL;
    // Sprites go before the names they point to.
    for (CSprite*& sprite : s_Sprites) {
        delete sprite;
        sprite = nullptr;
    }
    FreeNames();
    s_Sprites.clear();
    s_Names.clear();
}

bool Sprite_Load(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    s_LoadError.clear();
    uint32_t count = 0;
    // This has to pass before the count is used to size the vectors below.
    if (!view.Has(chunk.offset, chunk.length) || !ChunkListCount(view, chunk, &count)) {
        std::vector<CSprite*> none;
        return LoadFailed(none, "the sprite list runs past its chunk");
    }
    // Everything is read first; the table changes only when the whole chunk is sound.
    std::vector<CSprite*> made(count, nullptr);
    std::vector<const char*> names(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        // The offsets follow a 4-byte count, so entry 2 is read 12 bytes into the chunk. The
        // 64-bit factor keeps the sum from wrapping at 32 bits.
        const uint32_t offset = view.U32(chunk.offset + 4 + 4 * static_cast<uint64_t>(i));
        // A zero offset leaves an empty slot, so the sprites after it keep their indexes.
        if (offset == 0) continue;
        if (!view.Has(offset, 4)) return LoadFailed(made, "sprite " + std::to_string(i) + " lies outside the file");
        names[i] = view.Text(view.U32(offset));
        if (names[i] == nullptr)
            return LoadFailed(made, "the name of sprite " + std::to_string(i) + " lies outside the file");
        // Stored in the list before loading, so LoadFailed also deletes a sprite whose own load
        // fails.
        made[i] = new CSprite();
        if (!made[i]->LoadFromChunk(view, offset))
            return LoadFailed(made, "sprite " + std::to_string(i) + " (" + names[i] +
                                        "): its fields, page entries, masks or special data lie outside the file or out of range");
    }
    Sprite_DeleteAll();
    s_Sprites.assign(count, nullptr);
    s_Names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i)
        if (made[i] != nullptr) Place(i, made[i], CopyName(names[i]));
    Sprite_InstallInstanceHooks();
    return true;
}

const char* Sprite_LoadError() { return KW_LOCAL::s_LoadError.c_str(); }

bool Sprite_CheckPageEntries(const DataFileView& view) {
    using namespace KW_LOCAL;
    for (size_t i = 0; i < s_Sprites.size(); ++i) {
        const CSprite* sprite = s_Sprites[i];
        if (sprite == nullptr || !sprite->DrawsFromDataFile()) continue;
        for (TexturePageEntry* entry : sprite->m_PageEntries) {
            if (entry == nullptr) continue;
            const auto* at = reinterpret_cast<const uint8_t*>(entry);
            // The range is tested first because the difference below becomes a 32-bit file offset.
            // An entry 256 bytes into the file passes only if looking up offset 256 gives back the
            // same pointer.
            const bool inFile = at >= view.base && at < view.base + view.size;
            if (inFile && TPE_FromFileOffset(static_cast<uint32_t>(at - view.base)) == entry) continue;
            s_LoadError = "sprite " + std::to_string(i) + " (" + Sprite_GetName(static_cast<int64_t>(i)) +
                          ") uses a texture-page entry that the TPAG chunk does not list";
            g_pMainConsole->Output("Sprite chunk damaged: %s\n", s_LoadError.c_str());
            // The message above needed the sprite's name, so the table is emptied only now. That
            // also clears the vectors both loops run over, hence the immediate return.
            Sprite_DeleteAll();
            return false;
        }
    }
    return true;
}

bool Sprite_GetSize(int32_t index, int32_t* width, int32_t* height) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    if (width != nullptr) *width = sprite->m_Width;
    if (height != nullptr) *height = sprite->m_Height;
    return true;
}

void Sprite_InitTextures() {
    for (CSprite* sprite : KW_LOCAL::s_Sprites)
        if (sprite != nullptr) {
            sprite->CreateTextures();
            sprite->BuildTexturePageEntries();
        }
}

int32_t Sprite_Count() { return static_cast<int32_t>(KW_LOCAL::s_Sprites.size()); }

bool Sprite_Exists(int64_t index) {
    using namespace KW_LOCAL;
    // The comparison is made in 64 bits before any narrowing, so a huge index cannot wrap round to
    // a valid slot.
    return index >= 0 && index < static_cast<int64_t>(s_Sprites.size()) && s_Sprites[static_cast<size_t>(index)] != nullptr;
}

const char* Sprite_GetName(int64_t index) {
    using namespace KW_LOCAL;
    if (!Sprite_Exists(index)) return kUndefined;
    const char* name = s_Names[static_cast<size_t>(index)];
    return name != nullptr ? name : kUndefined;
}

int32_t Sprite_Find(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return -1;
    // A linear search with exact case; when names repeat, the lowest index wins.
    for (size_t i = 0; i < s_Sprites.size(); ++i)
        if (s_Sprites[i] != nullptr && s_Names[i] != nullptr && std::strcmp(s_Names[i], name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

CSprite* Sprite_Get(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(KW_LOCAL::s_Sprites.size())) return nullptr;
    return KW_LOCAL::s_Sprites[static_cast<size_t>(index)];
}

bool Sprite_Delete(int64_t index) {
    using namespace KW_LOCAL;
    if (!Sprite_Exists(index)) return false;
    const size_t slot = static_cast<size_t>(index);
    CSprite* sprite = s_Sprites[slot];
    sprite->Clear();
    delete sprite;
    s_Sprites[slot] = nullptr;
    if (s_Names[slot] != nullptr) MEM_FREE(s_Names[slot]);
    s_Names[slot] = nullptr;
    return true;
}

int32_t Sprite_Add(CSprite* sprite, const char* name) {
    using namespace KW_LOCAL;
    s_Sprites.push_back(nullptr);
    s_Names.push_back(nullptr);
    const size_t slot = s_Sprites.size() - 1;
    // Place writes to existing slots, so both vectors were extended first.
    Place(slot, sprite, CopyName(name != nullptr ? name : ""));
    return static_cast<int32_t>(slot);
}

int32_t Sprite_AppendNew() {
    char name[64];
    // The number is the table size before the addition and thus the new sprite's index: with 12
    // slots the name ends in 12.
    std::snprintf(name, sizeof name, "__newsprite%zu", KW_LOCAL::s_Sprites.size());
    return Sprite_Add(new CSprite(), name);
}

// Takes back the most recent addition. It removes whatever is in the last slot, so nothing else
// may be added in between.
void Sprite_RemoveLast() {
    using namespace KW_LOCAL;
    if (s_Sprites.empty()) return;
    const size_t slot = s_Sprites.size() - 1;
    delete s_Sprites[slot];
    if (s_Names[slot] != nullptr) MEM_FREE(s_Names[slot]);
    s_Sprites.pop_back();
    s_Names.pop_back();
}

// Fills an empty slot but never extends the table; an index past the end gives null.
CSprite* Sprite_GetOrCreate(int64_t index) {
    using namespace KW_LOCAL;
    if (index < 0 || index >= static_cast<int64_t>(s_Sprites.size())) return nullptr;
    const size_t slot = static_cast<size_t>(index);
    if (s_Sprites[slot] == nullptr) {
        s_Sprites[slot] = new CSprite();
        Sprite_BindSlot(index);
    }
    return s_Sprites[slot];
}

void Sprite_BindSlot(int64_t index) {
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    sprite->m_Index = static_cast<int32_t>(index);
    // This may be null, since a deleted sprite's slot has no name.
    sprite->m_pName = KW_LOCAL::s_Names[static_cast<size_t>(index)];
}

void Sprite_Shutdown() {
    using namespace KW_LOCAL;
    FreeNames();
    s_Names.clear();
    for (CSprite* sprite : s_Sprites)
        if (sprite != nullptr) {
            sprite->FreeTextures();
            // The strings were freed above, so the pointer is cleared before Sprite_FreeTable
            // deletes the sprite.
            sprite->m_pName = nullptr;
        }
    Sprite_FreeTable();
}

void Sprite_FreeTable() {
    using namespace KW_LOCAL;
    for (CSprite* sprite : s_Sprites) delete sprite;
    FreeNames();
    s_Sprites.clear();
    s_Names.clear();
}

void Sprite_EmptyShutdownHook() {}

void Sprite_InstallInstanceHooks() { g_InstanceHooks.getSprite = KW_LOCAL::GetShape; }
