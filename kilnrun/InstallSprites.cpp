// The sprites area: the sprite and background tables answer the step (collisions, mouse events,
// paths), the instances' collision commands, the room variables and the constants, draw the sprites of instances without a draw event, and make
// the bitmaps surfaces are read into.
#include "core/Constants.h"
#include "core/Instance.h"
#include "game/GlobalVariables.h"
#include "game/SubsystemHooks.h"
#include "graphics/Surface.h"
#include "kilnrun/KilnRun.h"
#include "sprites/Background.h"
#include "sprites/Bitmap.h"
#include "sprites/InstanceCollision.h"
#include "sprites/Sprite.h"
#include "sprites/resources/ResourceFunctions.h"
#include "sprites/skeleton/SkeletonSprite.h"
#include "sprites/vector/VectorData.h"

namespace {
namespace KW_LOCAL {

class SpriteStepHooks final : public ISpriteHooks {
public:
    bool BackgroundSize(int32_t index, int32_t* width, int32_t* height) override {
        return Background_GetSize(index, width, height);
    }
    bool InstancesCollide(CInstance* a, CInstance* b, bool precise) override { return Collision_Instance(a, b, precise); }
    bool CollidesWithinBoxes() override { return true; }
    bool InstanceContainsPoint(CInstance* instance, float x, float y, bool precise) override {
        return instance->CollidesPoint(x, y, precise);
    }
    bool AdvancePath(CInstance* instance) override { return instance->AdvancePath(); }
};

SpriteStepHooks g_SpriteStepHooks;

}  // namespace KW_LOCAL
}  // namespace

void KilnRun_InstallSprites() {
    using namespace KW_LOCAL;
    Hooks_SetSprites(&g_SpriteStepHooks);
    Collision_InstallCommandHooks();
    Sprite_InstallInstanceHooks();
    Sprite_InstallRoomDrawing();
    g_GameStateHooks.spriteSize = Sprite_GetSize;
    g_GameStateHooks.backgroundSize = Background_GetSize;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_SPRITE] = Sprite_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_BACKGROUND] = Background_Find;
    Surface_Services().newBitmap = []() -> IBitmap* { return new TBitmap(); };
    Resource_InstallAssetLookups();
    VectorSprite_InstallHooks();
    SkeletonSprite_InstallHooks();
}
