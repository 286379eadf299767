// The resource chunks of the data file that the game library cannot read itself: the
// texture-page list and the texture pages (graphics), sprites, backgrounds and paths
// (sprites), fonts and shaders.
#include "kilnrun/KilnRun.h"

#include "game/DataFile.h"
#include "game/DataFileChunks.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Texture.h"
#include "sprites/Background.h"
#include "sprites/MotionGrid.h"
#include "sprites/Path.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

bool LoadTexturePageList(const DataFileView& view, const DataChunk& chunk) {
    if (TPE_LoadList(view.base, view.size, static_cast<uint32_t>(chunk.offset), static_cast<uint32_t>(chunk.length)))
        return true;
    return DataFile_Fail("a texture-page entry lies outside the file");
}

bool LoadTextures(const DataFileView& view, const DataChunk& chunk) {
    // Without a device the pages keep their image data, and a device texture is made from it
    // only when one is first needed.
    const bool onDemand = g_CreateTexturesOnDemand;
    if (g_pGfxDevice == nullptr) g_CreateTexturesOnDemand = true;
    const bool ok =
        Texture_LoadPages(view.base, view.size, static_cast<uint32_t>(chunk.offset), static_cast<uint32_t>(chunk.length));
    g_CreateTexturesOnDemand = onDemand;
    return ok || DataFile_Fail("the texture-page list runs past its chunk");
}

bool LoadSprites(const DataFileView& view, const DataChunk& chunk) {
    return Sprite_Load(view, chunk) || DataFile_Fail("%s", Sprite_LoadError());
}

bool LoadBackgrounds(const DataFileView& view, const DataChunk& chunk) {
    return Background_Load(view, chunk) || DataFile_Fail("%s", Background_LoadError());
}

bool LoadPaths(const DataFileView& view, const DataChunk& chunk) {
    return Path_Load(view, chunk) || DataFile_Fail("%s", Path_LoadError());
}

bool CheckPageEntries(const DataFileView& view) {
    if (!Sprite_CheckPageEntries(view)) return DataFile_Fail("%s", Sprite_LoadError());
    if (!Background_CheckPageEntries(view)) return DataFile_Fail("%s", Background_LoadError());
    return true;
}

void FreeResources() {
    Sprite_Shutdown();
    Background_Shutdown();
    for (int32_t page = 0; page < Texture_PageCount(); ++page) {
        int32_t index = Texture_PageIndex(page);
        Texture_ReleaseIndex(&index);
    }
    TPE_ClearTable();
}

void ResetResources() {
    FreeResources();
    Path_FreeAll();
}

void FreeGameResources() {
    FreeResources();
    Path_DeleteAll();
    CGrid_DestroyAll();
}

}  // namespace KW_LOCAL
}  // namespace

void KilnRun_InstallResources() {
    using namespace KW_LOCAL;
    ResourceChunkLoaders loaders;
    loaders.texturePageList = LoadTexturePageList;
    loaders.textures = LoadTextures;
    loaders.sprites = LoadSprites;
    loaders.backgrounds = LoadBackgrounds;
    loaders.paths = LoadPaths;
    loaders.afterWalk = CheckPageEntries;
    loaders.reset = ResetResources;
    loaders.free = FreeGameResources;
    KilnRun_InstallFonts(&loaders);
    KilnRun_InstallShaders(&loaders);
    Chunk_SetResourceLoaders(&loaders);
}
