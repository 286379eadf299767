// Assets by name: asset_get_index and asset_get_type, and the lookups that let the
// named-constant evaluation find resources of this library and the spine by name.
#include "core/Constants.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Scripts.h"
#include "game/TimeLine.h"
#include "graphics/Font.h"
#include "sprites/Background.h"
#include "sprites/Path.h"
#include "sprites/Sprite.h"
#include "sprites/resources/ResourceFunctions.h"
#include "sprites/resources/ResourceHandlers.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kAssetUnknown = -1;

// Sounds and audio assets live in the audio engine, which installs their finders.
int32_t FindSoundOrAudio(const char* name) {
    for (ConstantResourceKind kind : {CONSTANT_RESOURCE_SOUND, CONSTANT_RESOURCE_AUDIO}) {
        const auto find = g_ConstantHooks.findResource[kind];
        const int32_t index = find != nullptr ? find(name) : -1;
        if (index >= 0) return index;
    }
    return -1;
}

// The asset type codes in the order asset_get_type tries them.
struct AssetKind {
    int32_t code;
    int32_t (*find)(const char* name);
};
const AssetKind kAssetKinds[] = {
    {0, Object_Find}, {1, Sprite_Find}, {2, FindSoundOrAudio}, {4, Background_Find}, {5, Path_Find},
    {7, Font_Find},   {8, TimeLine_Find}, {6, Script_Find},   {3, Room_Find},
};

}  // namespace KW_LOCAL
}  // namespace

// asset_get_index(name): the first resource of that name in the lookup order, else a named
// constant's value, else -1.
KW_RESOURCE_HANDLER(F_AssetGetIndex) { Code_Constant_Evaluate(GameArgs<1>(argc, args).String(0), result); }

// asset_get_type(name): the asset type code of the first kind with a resource of that name.
KW_RESOURCE_HANDLER(F_AssetGetType) {
    using namespace KW_LOCAL;
    const char* name = GameArgs<1>(argc, args).String(0);
    int32_t type = kAssetUnknown;
    for (const AssetKind& kind : kAssetKinds)
        if (name != nullptr && kind.find(name) >= 0) {
            type = kind.code;
            break;
        }
    GameResult(result, type);
}

void Resource_InstallAssetLookups() {
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_OBJECT] = Object_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_SPRITE] = Sprite_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_BACKGROUND] = Background_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_PATH] = Path_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_TIMELINE] = TimeLine_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_SCRIPT] = Script_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_ROOM] = Room_Find;
}
