// The background table: backgrounds and their names by index. Slots only grow (an add that
// fails takes its slot back); a deleted background leaves its slot empty.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "game/DataFileView.h"
#include "graphics/Texture.h"
#include "sprites/Background.h"
#include "sprites/ResourceSources.h"

// Owns the backgrounds and their names in two parallel vectors that must keep the same length, and
// hands out indices that stay valid as the table grows. Background_Load replaces the whole table
// from the data file; Background_CheckPageEntries then tests the page entries, and
// Background_InitTextures builds the textures. Later additions take a new slot at the end and load
// a file at once, or start a URL request that Background_ImageArrived completes by index. A
// deleted slot is null in both vectors, and its index is not given to a new background unless a
// caller names it in Background_Replace or Background_Assign.
BackgroundHttpHooks g_BackgroundHttpHooks;

namespace {
namespace KW_LOCAL {

std::vector<BackgroundResource*> s_Backgrounds;
std::vector<char*> s_Names;
std::string s_LoadError;

const char kUndefined[] = "<undefined>";
constexpr int kPathCapacity = 1024;

// The copy includes the terminating zero and comes from the memory manager, because FreeName
// returns it there. The name must not be null.
char* CopyName(const char* name) {
    const size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}

void FreeName(size_t slot) {
    if (s_Names[slot] != nullptr) MEM_FREE(s_Names[slot]);
    s_Names[slot] = nullptr;
}

// Frees what a failed load has made so far; entries not yet reached are null, which delete
// accepts. It always answers false so that callers can return it directly.
bool LoadFailed(std::vector<BackgroundResource*>& made, const std::string& why) {
    for (BackgroundResource* background : made) delete background;
    s_LoadError = why;
    g_pMainConsole->Output("Background chunk damaged: %s\n", why.c_str());
    return false;
}

// Appends a slot with a new empty background named "__newbackground<n>".
int32_t AddSlot() {
    // The size before the push is the new index, so the fifth slot is 4 and is named
    // "__newbackground4".
    const int32_t index = static_cast<int32_t>(s_Backgrounds.size());
    char name[256];
    std::snprintf(name, sizeof name, "__newbackground%d", index);
    s_Backgrounds.push_back(new BackgroundResource());
    s_Names.push_back(CopyName(name));
    return index;
}

// Undoes the latest AddSlot, so it may only be called while that slot is still the last and the
// table is not empty. The name is freed before the pops because FreeName looks it up by slot.
void RemoveLastSlot() {
    const size_t slot = s_Backgrounds.size() - 1;
    delete s_Backgrounds[slot];
    FreeName(slot);
    s_Backgrounds.pop_back();
    s_Names.pop_back();
}

int32_t RequestFlags(bool removeBackground, bool smooth, bool preload) {
    // Packs the choices for the time until the data arrives: remove and preload without smooth
    // give 1 | 4 = 5.
    return (removeBackground ? BACKGROUND_REQUEST_REMOVE : 0) | (smooth ? BACKGROUND_REQUEST_SMOOTH : 0) |
           (preload ? BACKGROUND_REQUEST_PRELOAD : 0);
}

bool StartGet(const char* url, int32_t index, int32_t flags) {
    if (g_BackgroundHttpHooks.get == nullptr) {
        g_pMainConsole->Output("Background %s not requested: HTTP is not available\n", url);
        return false;
    }
    // The request carries an index, not a pointer, so a background deleted while the load runs is
    // noticed on arrival instead of being written to.
    return g_BackgroundHttpHooks.get(url, BackgroundRequest{index, flags});
}

}  // namespace KW_LOCAL
}  // namespace

void Background_DeleteAll() {
    using namespace KW_LOCAL;
    for (size_t i = 0; i < s_Backgrounds.size(); ++i) {
        delete s_Backgrounds[i];
        FreeName(i);
    }
    s_Backgrounds.clear();
    s_Names.clear();
}

bool Background_Load(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    s_LoadError.clear();
    uint32_t count = 0;
    if (!view.Has(chunk.offset, chunk.length) || !ChunkListCount(view, chunk, &count)) {
        std::vector<BackgroundResource*> none;
        return LoadFailed(none, "the background list runs past its chunk");
    }
    std::vector<BackgroundResource*> made(count, nullptr);
    std::vector<const char*> names(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        // The offsets follow a 4-byte count, so the one for background 2 is at chunk.offset + 12.
        // The cast keeps the multiplication in 64 bits.
        const uint32_t offset = view.U32(chunk.offset + 4 + 4 * static_cast<uint64_t>(i));
        // A zero offset leaves an empty slot, so the backgrounds after it keep their indices.
        if (offset == 0) continue;
        if (!view.Has(offset, 20)) return LoadFailed(made, "background " + std::to_string(i) + " lies outside the file");
        names[i] = view.Text(view.U32(offset));
        if (names[i] == nullptr)
            return LoadFailed(made, "the name of background " + std::to_string(i) + " lies outside the file");
        // Stored in the list before it is loaded, so that LoadFailed also deletes the one that
        // fails.
        made[i] = new BackgroundResource();
        if (!made[i]->LoadFromChunk(view, offset))
            return LoadFailed(made, "the page entry of background " + std::to_string(i) + " (" + names[i] +
                                        ") lies outside the file");
    }
    // Reached only when every record has passed; until here the table has not been touched. The
    // pointers in made now belong to the table.
    Background_DeleteAll();
    s_Backgrounds = made;
    s_Names.assign(count, nullptr);
    // The table needs name copies of its own, since FreeName will free them.
    for (uint32_t i = 0; i < count; ++i)
        if (made[i] != nullptr) s_Names[i] = CopyName(names[i]);
    return true;
}

const char* Background_LoadError() { return KW_LOCAL::s_LoadError.c_str(); }

bool Background_CheckPageEntries(const DataFileView& view) {
    using namespace KW_LOCAL;
    for (size_t i = 0; i < s_Backgrounds.size(); ++i) {
        const BackgroundResource* background = s_Backgrounds[i];
        TexturePageEntry* entry = background != nullptr ? background->GetPageEntry() : nullptr;
        if (entry == nullptr) continue;
        // Turns the entry's address back into a file offset and asks the page list for the entry
        // at that offset. Getting the same pointer back proves that it is listed; the range test
        // keeps the subtraction within the file.
        const auto* at = reinterpret_cast<const uint8_t*>(entry);
        const bool inFile = at >= view.base && at < view.base + view.size;
        if (inFile && TPE_FromFileOffset(static_cast<uint32_t>(at - view.base)) == entry) continue;
        // The message is built before the table is emptied, because Background_GetName reads from
        // it.
        s_LoadError = "background " + std::to_string(i) + " (" + Background_GetName(static_cast<int64_t>(i)) +
                      ") uses a texture-page entry that the TPAG chunk does not list";
        g_pMainConsole->Output("Background chunk damaged: %s\n", s_LoadError.c_str());
        Background_DeleteAll();
        return false;
    }
    return true;
}

bool Background_GetSize(int32_t index, int32_t* width, int32_t* height) {
    const BackgroundResource* background = Background_Get(index);
    if (background == nullptr) return false;
    if (width != nullptr) *width = background->GetWidth();
    if (height != nullptr) *height = background->GetHeight();
    return true;
}

void Background_InitTextures() {
    // Repeated calls are fine, as RebuildTexture gives up the previous texture first.
    for (BackgroundResource* background : KW_LOCAL::s_Backgrounds)
        if (background != nullptr) background->RebuildTexture();
}

void Background_Shutdown() { Background_DeleteAll(); }

int32_t Background_Count() { return static_cast<int32_t>(KW_LOCAL::s_Backgrounds.size()); }

// The 64-bit index is compared before it is narrowed, so a large value cannot wrap round to a
// valid slot.
bool Background_Exists(int64_t index) {
    using namespace KW_LOCAL;
    return index >= 0 && index < static_cast<int64_t>(s_Backgrounds.size()) &&
           s_Backgrounds[static_cast<size_t>(index)] != nullptr;
}

BackgroundResource* Background_Get(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(KW_LOCAL::s_Backgrounds.size())) return nullptr;
    return KW_LOCAL::s_Backgrounds[static_cast<size_t>(index)];
}

const char* Background_GetName(int64_t index) {
    using namespace KW_LOCAL;
    if (!Background_Exists(index)) return kUndefined;
    // A used slot can lack a name: Background_Replace and Background_Assign fill a deleted slot
    // without naming it.
    const char* name = s_Names[static_cast<size_t>(index)];
    return name != nullptr ? name : kUndefined;
}

int32_t Background_Find(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return -1;
    // Compares with case, and the lowest index wins when names repeat.
    for (size_t i = 0; i < s_Backgrounds.size(); ++i)
        if (s_Backgrounds[i] != nullptr && s_Names[i] != nullptr && std::strcmp(s_Names[i], name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t Background_AddEmpty() { return KW_LOCAL::AddSlot(); }

int32_t Background_Add(const char* name, bool removeBackground, bool smooth, bool preload) {
    using namespace KW_LOCAL;
    if (name == nullptr) return -1;
    if (Resource_IsUrl(name)) {
        // The index goes back at once with an empty background behind it, which the arriving data
        // fills. The slot stays even if the request could not be started.
        const int32_t index = AddSlot();
        StartGet(name, index, RequestFlags(removeBackground, smooth, preload));
        return index;
    }
    char mapped[kPathCapacity];
    // The name is mapped before a slot is added, so a failure here has nothing to undo.
    if (!Resource_MapFileName(name, mapped, kPathCapacity)) return -1;
    const int32_t index = AddSlot();
    // Alpha from the file is kept only when the background is not to be removed; the same rule
    // holds in Background_Replace and Background_ImageArrived.
    if (!s_Backgrounds[static_cast<size_t>(index)]->LoadFromFile(mapped, removeBackground, smooth, preload,
                                                                 !removeBackground)) {
        RemoveLastSlot();
        return -1;
    }
    return index;
}

bool Background_Replace(int64_t index, const char* name, bool removeBackground, bool smooth, bool preload) {
    using namespace KW_LOCAL;
    if (index < 0 || index >= static_cast<int64_t>(s_Backgrounds.size()) || name == nullptr) return false;
    const size_t slot = static_cast<size_t>(index);
    // A deleted slot gets an empty background before the URL test, since Background_ImageArrived
    // ignores slots that are null.
    if (s_Backgrounds[slot] == nullptr) s_Backgrounds[slot] = new BackgroundResource();
    if (Resource_IsUrl(name)) {
        StartGet(name, static_cast<int32_t>(index), RequestFlags(removeBackground, smooth, preload));
        // False even when the request was started, as nothing has been replaced yet; the old image
        // stays until the data arrives.
        return false;
    }
    char mapped[kPathCapacity];
    if (!Resource_MapFileName(name, mapped, kPathCapacity)) return false;
    return s_Backgrounds[slot]->LoadFromFile(mapped, removeBackground, smooth, preload, !removeBackground);
}

bool Background_Delete(int64_t index) {
    using namespace KW_LOCAL;
    if (!Background_Exists(index)) return false;
    const size_t slot = static_cast<size_t>(index);
    delete s_Backgrounds[slot];
    s_Backgrounds[slot] = nullptr;
    FreeName(slot);
    return true;
}

int32_t Background_Duplicate(int64_t index) {
    using namespace KW_LOCAL;
    if (!Background_Exists(index)) return -1;
    const BackgroundResource* source = s_Backgrounds[static_cast<size_t>(index)];
    const int32_t copy = AddSlot();
    BackgroundResource* target = s_Backgrounds[static_cast<size_t>(copy)];
    // AddSlot may move the vector's storage, but source stays valid because the vector holds
    // pointers, not the backgrounds themselves.
    target->Assign(*source);
    // Gives the copy pixels of its own, which Background_SetAlphaFrom-style changes need. If the
    // page cannot be read, the copy goes on drawing from the entry it shares with the source.
    target->MakeBitmapFromPage();
    return copy;
}

bool Background_Assign(int64_t destination, int64_t source) {
    using namespace KW_LOCAL;
    if (!Background_Exists(source) || destination < 0 || destination >= static_cast<int64_t>(s_Backgrounds.size()))
        return false;
    const size_t slot = static_cast<size_t>(destination);
    if (s_Backgrounds[slot] == nullptr) s_Backgrounds[slot] = new BackgroundResource();
    // With equal indices this changes nothing, as the resource's Assign returns early. The
    // destination keeps its name.
    s_Backgrounds[slot]->Assign(*s_Backgrounds[static_cast<size_t>(source)]);
    return true;
}

int32_t Background_ImageArrived(const char* url, const BackgroundRequest& request, int32_t httpStatus,
                                const uint8_t* data, size_t length) {
    const bool received = data != nullptr && length > 0;
    if (httpStatus == 200 && received && Background_Exists(request.index)) {
        const bool remove = (request.flags & BACKGROUND_REQUEST_REMOVE) != 0;
        KW_LOCAL::s_Backgrounds[static_cast<size_t>(request.index)]->Decode(
            url, data, length, remove, (request.flags & BACKGROUND_REQUEST_SMOOTH) != 0,
            (request.flags & BACKGROUND_REQUEST_PRELOAD) != 0, !remove);
    }
    // Tells only whether data came, not whether it was used: a 404 with a body gives 0 though
    // nothing was decoded, and so does data that fails to decode.
    return received ? 0 : -1;
}

int32_t Background_OnImageLoaded(const char* url, const BackgroundRequest& request, int32_t httpStatus,
                                 const uint8_t* data, size_t length, int32_t* outMap) {
    // Decoding comes before the map is made, so the image is in place by the time the event number
    // is returned.
    const int32_t status = Background_ImageArrived(url, request, httpStatus, data, length);
    const int32_t map = Resource_ImageLoadedMap(url, request.index, httpStatus, status == 0);
    if (outMap != nullptr) *outMap = map;
    return BACKGROUND_IMAGE_LOADED_EVENT;
}
