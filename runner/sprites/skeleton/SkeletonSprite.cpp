// Loading the skeleton data of a sprite, its atlas page textures, and listing its animations,
// skins and slots into data structures.
#include "sprites/skeleton/SkeletonSprite.h"

#include <cstring>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "graphics/Texture.h"
#include "sprites/ImageDecode.h"
#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// A whole file of the save area, else of the bundle area; empty when neither has it.
bool ReadAreaFile(const std::string& path, std::vector<uint8_t>* out) {
    int32_t size = 0;
    uint8_t* data = nullptr;
    // The bundle is asked only when the save area has no such file, so a save file whose read
    // gives null ends in false.
    if (LoadSave_SaveFileExists(path.c_str()))
        data = LoadSave_ReadSaveFile(path.c_str(), &size);
    else if (LoadSave_BundleFileExists(path.c_str()))
        data = LoadSave_ReadBundleFile(path.c_str(), &size);
    if (data == nullptr) return false;
    // A size of zero or less gives an empty vector and still counts as read.
    out->assign(data, data + (size > 0 ? size : 0));
    MEM_FREE(data);
    return true;
}

// A texture from PNG data; -1 when it does not decode. The decoded size is given back.
int32_t TextureFromPNG(const std::vector<uint8_t>& png, int32_t* width, int32_t* height) {
    int32_t w = -1, h = -1;
    uint8_t* pixels = PNG_Decode(png.data(), static_cast<int64_t>(png.size()), &w, &h);
    // On failure the caller's width and height are left untouched.
    if (pixels == nullptr) return -1;
    // Four bytes a pixel: 256 by 128 makes 131072 bytes.
    const int32_t texture = Texture_Create(w, h, pixels, static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4);
    PNG_FreeDecoded(pixels);
    *width = w, *height = h;
    return texture;
}

// The atlas is read first because the skeleton's attachments look up their regions in it. Both end
// up in the one SkeletonShared, which is released on failure when the last pointer to it goes. No
// textures are made here; MakeTextures does that later.
SkeletonSpriteData* Make(const char* json, size_t jsonLength, const char* atlasText, size_t atlasLength,
                         std::shared_ptr<SkeletonShared> shared) {
    std::string error;
    if (!skel::Atlas_Read(atlasText, atlasLength, &shared->atlas, &error) ||
        !skel::SkeletonData_Read(json, jsonLength, shared->atlas, &shared->data, &error)) {
        g_pMainConsole->Output("Error: %s\n", error.c_str());
        return nullptr;
    }
    auto* data = new SkeletonSpriteData();
    data->shared = std::move(shared);
    return data;
}

void AddText(int32_t list, const std::string& text) {
    CDS_List* l = DSList_Get(list);
    // A list that does not exist is passed over silently.
    if (l == nullptr) return;
    DynValue v = DynValue_Undefined();
    DynValue_SetString(&v, text.c_str());
    l->Add(&v);
    DynValue_Free(&v);
}

}  // namespace KW_LOCAL
}  // namespace

// Subtracts a running key from each byte in place, with byte arithmetic that wraps at 256. Seed 1
// gives the keys 1, 20, 11 (20 * 13 + 7 is 267). The key depends on the position alone, so the
// buffer must be passed from its first byte, in one piece and only once.
void Skeleton_Unscramble(uint8_t* bytes, size_t length, uint8_t seed) {
    uint8_t key = seed;
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] - key);
        key = static_cast<uint8_t>(key * 13 + 7);
    }
}

void SkeletonShared::MakeTextures() {
    using namespace KW_LOCAL;
    if (texturesMade) return;
    // Set before the work, so a page that fails is not tried again and keeps texture -1.
    texturesMade = true;
    for (skel::AtlasPage& page : atlas.pages) {
        int32_t w = 0, h = 0;
        // An image given in memory serves every page, and its page size is the one the caller
        // passed, not the decoded one.
        if (!png.empty()) {
            page.texture = TextureFromPNG(png, &w, &h);
            page.width = pageWidth, page.height = pageHeight;
            continue;
        }
        std::vector<uint8_t> file;
        // A missing file skips just this page, which keeps the size from the atlas text.
        if (!ReadAreaFile(folder + page.name, &file)) continue;
        page.texture = TextureFromPNG(file, &w, &h);
        // The decoded size replaces the atlas text's only when there is a texture to go with it.
        if (page.texture >= 0) page.width = w, page.height = h;
    }
}

SkeletonSpriteData* SkeletonSpriteData::LoadFromMemory(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlas,
                                                       uint32_t atlasLength, const uint8_t* png, uint32_t pngSize,
                                                       int32_t pageWidth, int32_t pageHeight) {
    // Copies, because the unscrambling writes in place and the caller's buffers are const. They
    // need to last only until Make returns.
    std::vector<uint8_t> jsonText(json, json + jsonLength), atlasText(atlas, atlas + atlasLength);
    Skeleton_Unscramble(jsonText.data(), jsonText.size(), SKELETON_JSON_SEED);
    Skeleton_Unscramble(atlasText.data(), atlasText.size(), SKELETON_ATLAS_SEED);
    auto shared = std::make_shared<SkeletonShared>();
    // The PNG is kept undecoded for MakeTextures. With a pngSize of 0 it stays empty, and
    // MakeTextures then looks for page files instead.
    shared->png.assign(png, png + pngSize);
    shared->pageWidth = pageWidth, shared->pageHeight = pageHeight;
    return KW_LOCAL::Make(reinterpret_cast<const char*>(jsonText.data()), jsonText.size(),
                reinterpret_cast<const char*>(atlasText.data()), atlasText.size(), std::move(shared));
}

// The path's extension is dropped and replaced: "spr/hero.v2.json" gives the folder "spr/" and the
// name "hero.v2", and so reads "spr/hero.v2.atlas" and "spr/hero.v2.json". Unlike LoadFromMemory,
// it takes both as plain text, without unscrambling.
SkeletonSpriteData* SkeletonSpriteData::LoadFromPath(const char* path) {
    const std::string p = path;
    const size_t slash = p.find_last_of("/\\");
    const size_t dot = p.find_last_of('.');
    const std::string folder = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot counts as the start of an extension only after the name's first character, so
    // "a.b/hero" gives "hero" and ".hero" stays whole.
    const std::string name = p.substr(nameStart, dot != std::string::npos && dot > nameStart ? dot - nameStart : std::string::npos);

    auto shared = std::make_shared<SkeletonShared>();
    // MakeTextures puts this in front of each page's name to find its image.
    shared->folder = folder;
    std::vector<uint8_t> atlasText, json;
    if (!KW_LOCAL::ReadAreaFile(folder + name + ".atlas", &atlasText)) {
        g_pMainConsole->Output("Error: %s\n", ("Unable to read atlas file " + folder + name + ".atlas").c_str());
        return nullptr;
    }
    std::string error;
    if (!skel::Atlas_Read(reinterpret_cast<const char*>(atlasText.data()), atlasText.size(), &shared->atlas, &error)) {
        g_pMainConsole->Output("Error: %s\n", error.c_str());
        return nullptr;
    }
    if (!shared->atlas.regions.empty()) {
        const skel::AtlasRegion& r = shared->atlas.regions.front();
        g_pMainConsole->Output("First region name: %s, x: %d, y: %d\n", r.name.c_str(), r.x, r.y);
    }
    const skel::AtlasPage& page = shared->atlas.pages.front();
    g_pMainConsole->Output("First page name: %s, size: %d, %d\n", page.name.c_str(), page.width, page.height);
    if (!KW_LOCAL::ReadAreaFile(folder + name + ".json", &json) ||
        !skel::SkeletonData_Read(reinterpret_cast<const char*>(json.data()), json.size(), shared->atlas, &shared->data,
                                 &error)) {
        // An error still empty means the file could not be read, since the parser did not run;
        // otherwise the parser's own message is kept.
        if (error.empty()) error = "Unable to read skeleton file " + folder + name + ".json";
        g_pMainConsole->Output("Error: %s\n", error.c_str());
        return nullptr;
    }
    const skel::SkeletonData& d = shared->data;
    g_pMainConsole->Output("Default skin name: %s\n",
                           d.defaultSkin >= 0 ? d.skins[static_cast<size_t>(d.defaultSkin)].name.c_str() : "");
    // Made only after every read has succeeded, so the early returns have nothing to delete; the
    // shared data frees itself.
    auto* data = new SkeletonSpriteData();
    data->shared = std::move(shared);
    return data;
}

// Names are appended in the data's order after whatever the list already holds.
void SkeletonSpriteData::ListAnimations(int32_t list) const {
    for (const skel::Animation& a : Data().animations) KW_LOCAL::AddText(list, a.name);
}

void SkeletonSpriteData::ListSkins(int32_t list) const {
    for (const skel::Skin& s : Data().skins) KW_LOCAL::AddText(list, s.name);
}

// Adds one map per slot with its name, bone and setup attachment. These come from the loaded data,
// so what an instance currently shows does not matter.
void SkeletonSpriteData::ListSlots(int32_t list) const {
    for (const skel::SlotData& s : Data().slots) {
        const int32_t map = DSMap_Create();
        DSMap_AddString(map, "name", s.name.c_str());
        DSMap_AddString(map, "bone", Data().bones[static_cast<size_t>(s.bone)].name.c_str());
        // A slot without a setup attachment is listed as "(none)" rather than as an empty string.
        DSMap_AddString(map, "attachment", s.attachment.empty() ? "(none)" : s.attachment.c_str());
        if (CDS_List* l = DSList_Get(list)) {
            // The list receives the map's id as a real number.
            const DynValue id = DynValue_Real(map);
            l->Add(&id);
        }
    }
}

// Null for a missing sprite or one of another kind, so callers must test the result. The kind is
// checked before the cast because static_cast itself verifies nothing about what m_pSkeleton
// points to.
SkeletonSpriteData* Skeleton_OfSprite(int64_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr || sprite->m_Kind != SPRITE_KIND_SKELETAL) return nullptr;
    return static_cast<SkeletonSpriteData*>(sprite->m_pSkeleton);
}
