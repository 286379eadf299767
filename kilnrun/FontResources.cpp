// The fonts' part of the resource chunks: the FONT chunk's loader, the font list emptied
// before a walk and its page entries checked after it, the fonts and the text state freed
// with the game data, sprite fonts bound to the sprite table, and fonts found by name for the
// named-constant lookup. The font steps run after the other resources' own.
#include "kilnrun/KilnRun.h"

#include "core/Constants.h"
#include "game/DataFile.h"
#include "game/DataFileChunks.h"
#include "graphics/Font.h"
#include "graphics/TextDraw.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

ResourceChunkLoaders s_Others;

bool LoadFonts(const DataFileView& view, const DataChunk& chunk) {
    return Font_Load(view, chunk) || DataFile_Fail("%s", Font_LoadError());
}

bool AfterWalk(const DataFileView& view) {
    if (s_Others.afterWalk != nullptr && !s_Others.afterWalk(view)) return false;
    return Font_CheckPageEntries(view) || DataFile_Fail("%s", Font_LoadError());
}

void Reset() {
    if (s_Others.reset != nullptr) s_Others.reset();
    Font_InitAndClear();
}

void Free() {
    if (s_Others.free != nullptr) s_Others.free();
    Font_Shutdown();
    GR_Text_Shutdown();
}

}  // namespace KW_LOCAL
}  // namespace

void KilnRun_InstallFonts(ResourceChunkLoaders* loaders) {
    using namespace KW_LOCAL;
    s_Others = *loaders;
    loaders->fonts = LoadFonts;
    loaders->afterWalk = AfterWalk;
    loaders->reset = Reset;
    loaders->free = Free;
    Sprite_InstallFontServices();
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_FONT] = Font_Find;
}
