// The sprite built-ins that read and set a sprite's properties, its bounding box and its
// collision masks, and the cache-size built-ins that only answer 0.
#include "core/Console.h"
#include "sprites/resources/ResourceHandlers.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteAdd.h"

namespace {
namespace KW_LOCAL {

// Looks up argument 0 for the property getters. A null from here is what SpriteNumber turns into
// -1, so the getters need no check of their own.
const CSprite* SpriteOf(int argc, DynValue* args) { return Sprite_Get(GameArgs<1>(argc, args).Int(0)); }

// A number of the sprite, or -1 when it does not exist.
template <typename Field>
void SpriteNumber(DynValue* result, int argc, DynValue* args, Field field) {
    // The field callback runs only on a sprite that was found, so the lambdas below may read
    // members without a null test. An origin of -1 set through sprite_set_offset reads back the
    // same as a missing sprite; F_SpriteExists is what tells the two apart.
    const CSprite* sprite = SpriteOf(argc, args);
    GameResult(result, sprite != nullptr ? static_cast<double>(field(*sprite)) : -1.0);
}

}  // namespace KW_LOCAL
}  // namespace

KW_RESOURCE_HANDLER(F_SpriteExists) { ResourceFlag(result, Sprite_Exists(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_SpriteGetName) { ResourceText(result, Sprite_GetName(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_SpriteGetNumber) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_FrameCount; });
}
KW_RESOURCE_HANDLER(F_SpriteGetWidth) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_Width; });
}
KW_RESOURCE_HANDLER(F_SpriteGetHeight) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_Height; });
}
// The flag getters have three answers: 1 for set, 0 for clear and -1 when the sprite does not
// exist.
KW_RESOURCE_HANDLER(F_SpriteGetTransparent) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_Transparent ? 1 : 0; });
}
KW_RESOURCE_HANDLER(F_SpriteGetSmooth) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_Smooth ? 1 : 0; });
}
KW_RESOURCE_HANDLER(F_SpriteGetPreload) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_Preload ? 1 : 0; });
}
KW_RESOURCE_HANDLER(F_SpriteGetXOffset) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_XOrigin; });
}
KW_RESOURCE_HANDLER(F_SpriteGetYOffset) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_YOrigin; });
}
KW_RESOURCE_HANDLER(F_SpriteGetBBoxMode) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_BBoxMode; });
}
KW_RESOURCE_HANDLER(F_SpriteGetBBoxLeft) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_BBoxLeft; });
}
KW_RESOURCE_HANDLER(F_SpriteGetBBoxRight) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_BBoxRight; });
}
KW_RESOURCE_HANDLER(F_SpriteGetBBoxTop) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_BBoxTop; });
}
KW_RESOURCE_HANDLER(F_SpriteGetBBoxBottom) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_BBoxBottom; });
}
KW_RESOURCE_HANDLER(F_SpriteGetPrecise) {
    KW_LOCAL::SpriteNumber(result, argc, args, [](const CSprite& s) { return s.m_Precise ? 1 : 0; });
}

// sprite_set_offset(sprite, xoff, yoff): the culling radius is not recomputed.
KW_RESOURCE_HANDLER(F_SpriteSetOffset) {
    GameArgs<3> a(argc, args);
    const int32_t index = a.Int(0);
    CSprite* sprite = Sprite_Get(index);
    // An unknown sprite makes the setters return quietly: nothing is changed, no message is given
    // and no instance boxes are invalidated.
    if (sprite == nullptr) return;
    sprite->m_XOrigin = a.Int(1);
    sprite->m_YOrigin = a.Int(2);
    // Invalidation follows both writes, so a box worked out after it meets the new origin. It
    // takes the index, not the pointer, which is why the index is kept in a local.
    Sprite_InvalidateInstanceBoxes(index);
}

KW_RESOURCE_HANDLER(F_SpriteSetBBoxMode) {
    GameArgs<2> a(argc, args);
    const int32_t index = a.Int(0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // The mode goes on as the script gave it; this handler checks no range. The instance boxes are
    // invalidated even if the mode is the one the sprite already had.
    sprite->SetBoundingBoxMode(a.Int(1));
    Sprite_InvalidateInstanceBoxes(index);
}

// sprite_set_bbox(sprite, left, top, right, bottom): only a sprite in manual mode takes it.
KW_RESOURCE_HANDLER(F_SpriteSetBBox) {
    GameArgs<5> a(argc, args);
    const int32_t index = a.Int(0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // The script's argument order (left, top, right, bottom) is also the order in which SpriteRect
    // is filled, so the two must change together. The mode is not tested here, and the instance
    // boxes are invalidated whether or not the sprite took the box.
    sprite->SetBoundingBox(SpriteRect{a.Int(1), a.Int(2), a.Int(3), a.Int(4)});
    Sprite_InvalidateInstanceBoxes(index);
}

KW_RESOURCE_HANDLER(F_SpriteSetPrecise) {
    GameArgs<2> a(argc, args);
    const int32_t index = a.Int(0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // Zero and negative values turn precise collision off: 1 and 2 give true, 0 and -1 give false.
    const bool precise = a.Int(1) > 0;
    // Only switching on can be refused, and only for a sprite that is not a bitmap and has no
    // masks. Switching off goes through for each kind. The refusal comes before SetPrecise, so the
    // sprite keeps its earlier setting.
    if (precise && sprite->m_Kind != SPRITE_KIND_BITMAP && !sprite->m_HasMasks) {
        ResourceError("sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated");
        return;
    }
    sprite->SetPrecise(precise);
    Sprite_InvalidateInstanceBoxes(index);
}

// sprite_collision_mask(sprite, separate, bbox mode, left, top, right, bottom, kind, tolerance).
// The box it sets changes the instances' boxes too.
KW_RESOURCE_HANDLER(F_SpriteCollisionMask) {
    GameArgs<9> a(argc, args);
    const int32_t index = a.Int(0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // Tested before anything is written, so a refused sprite keeps its masks, its box and its
    // precise flag. Unlike a missing sprite, which is passed over silently, this one raises an
    // error.
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        ResourceError("sprite_collision_mask: not supported for vector sprites");
        return;
    }
    const bool separate = a.Int(1) > 0;
    const int32_t bboxMode = a.Int(2);
    // Arguments 3 to 6 are left, top, right and bottom. They go to the generator together with the
    // box mode from argument 2.
    const SpriteRect box{a.Int(3), a.Int(4), a.Int(5), a.Int(6)};
    const int32_t shape = a.Int(7);
    const uint32_t tolerance = static_cast<uint32_t>(a.Int(8));
    // The flag is already true when the masks are generated, whatever shape the script asks for. A
    // sprite that sprite_set_precise had switched off is therefore precise again after this call.
    sprite->m_Precise = true;
    sprite->GenerateCollisionMasks(separate, bboxMode, box, shape, tolerance);
    Sprite_InvalidateInstanceBoxes(index);
}

// sprite_get_tpe, sprite_set_cache_size, sprite_set_cache_size_ext, font_set_cache_size: 0.
KW_RESOURCE_HANDLER(F_ResourceCacheSize) { GameResult(result, 0.0); }

// sprite_add_sprite, sprite_replace_sprite, background_add_background,
// background_replace_background.
KW_RESOURCE_HANDLER(F_ResourceUnsupported) {
    // Four built-ins share this handler, so the message names none of them. The arguments are not
    // looked at, and the script gets -1 whatever it passed.
    g_pMainConsole->Output("unsupported function\n");
    GameResult(result, -1.0);
}
