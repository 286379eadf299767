// The sprite built-ins that make, refill, copy, merge and delete sprites: from files and URLs,
// from the screen and surfaces, and from other sprites.
#include <cstdio>
#include <memory>

#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "sprites/Bitmap.h"
#include "sprites/SpriteAdd.h"
#include "sprites/resources/ResourceHandlers.h"

namespace {
namespace KW_LOCAL {

// The error texts of sprite_assign and sprite_merge, in the order the tests run.
struct CopyErrors {
    const char* missing;
    const char* destinationVector;
    const char* sourceVector;
    const char* destinationSkeleton;
    const char* sourceSkeleton;
};

const CopyErrors kAssignErrors = {
    "Cannot assign to or from non-existing sprite",
    "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite",
    "sprite_assign: not supported for vector sprites - source sprite is a vector sprite",
    "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
    "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite",
};

const CopyErrors kMergeErrors = {
    "Cannot merge to or from non-existing sprite",
    "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite",
    "sprite_merge: not supported for vector sprites - source sprite is a vector sprite",
    "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
    "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite",
};

struct CopyPair {
    int32_t destination = -1, source = -1;
    CSprite* target = nullptr;
    CSprite* from = nullptr;
};

// The destination and source of sprite_assign or sprite_merge; false (after reporting the
// first failing test) unless both exist and are bitmap sprites.
bool ReadCopyPair(const CopyErrors& errors, int argc, DynValue* args, CopyPair* pair) {
    GameArgs<2> a(argc, args);
    pair->destination = a.Int(0);
    pair->source = a.Int(1);
    pair->target = Sprite_Get(pair->destination);
    pair->from = Sprite_Get(pair->source);
    const char* error = nullptr;
    if (pair->target == nullptr || pair->from == nullptr)
        error = errors.missing;
    else if (pair->target->m_Kind == SPRITE_KIND_VECTOR)
        error = errors.destinationVector;
    else if (pair->from->m_Kind == SPRITE_KIND_VECTOR)
        error = errors.sourceVector;
    else if (pair->target->m_Kind == SPRITE_KIND_SKELETAL)
        error = errors.destinationSkeleton;
    else if (pair->from->m_Kind == SPRITE_KIND_SKELETAL)
        error = errors.sourceSkeleton;
    if (error != nullptr) ResourceError(error);
    return error == nullptr;
}

// A new sprite from a screen or surface rectangle; the sprite stays empty when the rectangle
// cannot be read.
int32_t CreateFromRead(IBitmap* read, const SpriteImageOptions& options) {
    const std::unique_ptr<IBitmap> bitmap(read);
    const int32_t index = Sprite_CreateEmpty();
    if (bitmap) {
        Sprite_Get(index)->CreateFromBitmap(bitmap.get(), options);
        Sprite_BindSlot(index);
    }
    return index;
}

// sprite_add_from_screen and sprite_add_from_surface: the sprite that takes a frame, or null
// (reported when it is not one that can).
CSprite* FrameTaker(const char* builtin, int32_t index) {
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return nullptr;
    char message[160];
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        std::snprintf(message, sizeof message, "%s: not supported with vector sprites", builtin);
        ResourceError(message);
        return nullptr;
    }
    // A frame is added beside the images of the others: a sprite drawn from the data file's
    // pages has none until it is duplicated.
    if (!sprite->HasFrameBitmaps()) {
        std::snprintf(message, sizeof message, "%s: the sprite's frames have no images - duplicate it first", builtin);
        ResourceError(message);
        return nullptr;
    }
    return sprite;
}

void AddFrame(CSprite* sprite, int32_t index, IBitmap* read, bool removeBackground, bool smooth) {
    const std::unique_ptr<IBitmap> bitmap(read);
    if (!bitmap) return;
    SpriteImageOptions options;
    options.transparent = removeBackground;
    options.smooth = smooth;
    options.keepAlpha = !removeBackground;
    sprite->AddFrameFromBitmap(bitmap.get(), options);
    Sprite_InvalidateInstanceBoxes(index);
}

// The long form's flags and origin, from argument `first` on: precise, transparent, smooth,
// preload, xorigin, yorigin.
template <int N>
SpriteImageOptions LongForm(GameArgs<N>& a, int first) {
    int32_t values[6];
    a.Ints(values, first);
    SpriteImageOptions options;
    options.precise = values[0] > 0;
    options.transparent = values[1] > 0;
    options.smooth = values[2] > 0;
    options.preload = values[3] > 0;
    options.xorigin = values[4];
    options.yorigin = values[5];
    return options;
}

// The short form, from argument `first` on: remove background, smooth, xorigin, yorigin; the
// form's own precise and preload.
template <int N>
SpriteImageOptions ShortForm(GameArgs<N>& a, int first, bool precise, bool preload) {
    int32_t values[4];
    a.Ints(values, first);
    SpriteImageOptions options;
    options.precise = precise;
    options.transparent = values[0] > 0;
    options.smooth = values[1] > 0;
    options.preload = preload;
    options.xorigin = values[2];
    options.yorigin = values[3];
    return options;
}

}  // namespace KW_LOCAL
}  // namespace

// sprite_add(name, image count, remove background, smooth, xorigin, yorigin), or with eight
// arguments (name, image count, precise, transparent, smooth, preload, xorigin, yorigin).
KW_RESOURCE_HANDLER(F_SpriteAdd) {
    GameArgs<8> a(argc, args);
    const char* name = a.String(0);
    const int32_t imageCount = a.Int(1);
    SpriteImageOptions options = argc == 6 ? KW_LOCAL::ShortForm(a, 2, false, false) : KW_LOCAL::LongForm(a, 2);
    options.imageCount = imageCount;
    GameResult(result, Sprite_Add(name, options));
}

// sprite_replace(sprite, name, image count, remove background, smooth, xorigin, yorigin), or
// with nine arguments (sprite, name, image count, precise, transparent, smooth, preload,
// xorigin, yorigin).
KW_RESOURCE_HANDLER(F_SpriteReplace) {
    GameArgs<9> a(argc, args);
    const int32_t index = a.Int(0);
    if (!Sprite_Exists(index) || (argc != 7 && argc != 9)) {
        GameResult(result, -1.0);
        return;
    }
    const char* name = a.String(1);
    const int32_t imageCount = a.Int(2);
    SpriteImageOptions options = argc == 7 ? KW_LOCAL::ShortForm(a, 3, true, true) : KW_LOCAL::LongForm(a, 3);
    options.imageCount = imageCount;
    ResourceFlag(result, Sprite_Replace(index, name, options));
    Sprite_InvalidateInstanceBoxes(index);
}

// sprite_create_from_screen(x, y, w, h, remove background, smooth, xorigin, yorigin), or with
// ten arguments (x, y, w, h, precise, transparent, smooth, preload, xorigin, yorigin).
KW_RESOURCE_HANDLER(F_SpriteCreateFromScreen) {
    using namespace KW_LOCAL;
    GameArgs<10> a(argc, args);
    int32_t rect[4];
    a.Ints(rect);
    SpriteImageOptions options = argc == 8 ? ShortForm(a, 4, true, true) : LongForm(a, 4);
    options.keepAlpha = argc == 8 && !options.transparent;
    GameResult(result, CreateFromRead(GR_ScreenToBitmap(rect[0], rect[1], rect[2], rect[3]), options));
}

// sprite_create_from_surface(surface, x, y, w, h, precise, transparent, smooth, preload,
// xorigin, yorigin), or with another count (surface, x, y, w, h, remove background, smooth,
// xorigin, yorigin).
KW_RESOURCE_HANDLER(F_SpriteCreateFromSurface) {
    using namespace KW_LOCAL;
    GameArgs<11> a(argc, args);
    int32_t rect[5];
    a.Ints(rect);
    SpriteImageOptions options = argc == 11 ? LongForm(a, 5) : ShortForm(a, 5, true, false);
    options.keepAlpha = argc == 11 || !options.transparent;
    GameResult(result, CreateFromRead(Surface_ToBitmap(rect[0], rect[1], rect[2], rect[3], rect[4]), options));
}

// sprite_add_from_screen(sprite, x, y, w, h, remove background, smooth).
KW_RESOURCE_HANDLER(F_SpriteAddFromScreen) {
    GameArgs<7> a(argc, args);
    int32_t values[7];
    a.Ints(values);
    CSprite* sprite = KW_LOCAL::FrameTaker("sprite_add_from_screen", values[0]);
    if (sprite == nullptr) return;
    KW_LOCAL::AddFrame(sprite, values[0], GR_ScreenToBitmap(values[1], values[2], values[3], values[4]), values[5] > 0,
             values[6] > 0);
}

// sprite_add_from_surface(sprite, surface, x, y, w, h, remove background, smooth).
KW_RESOURCE_HANDLER(F_SpriteAddFromSurface) {
    GameArgs<8> a(argc, args);
    int32_t values[8];
    a.Ints(values);
    CSprite* sprite = KW_LOCAL::FrameTaker("sprite_add_from_surface", values[0]);
    if (sprite == nullptr) return;
    KW_LOCAL::AddFrame(sprite, values[0], Surface_ToBitmap(values[1], values[2], values[3], values[4], values[5]),
             values[6] > 0, values[7] > 0);
}

KW_RESOURCE_HANDLER(F_SpriteDelete) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    if (!Sprite_Exists(index)) {
        GameResult(result, -1.0);
        return;
    }
    ResourceFlag(result, Sprite_Delete(index));
}

KW_RESOURCE_HANDLER(F_SpriteDuplicate) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        GameResult(result, -1.0);
    } else if (sprite->m_Kind == SPRITE_KIND_VECTOR) {
        ResourceError("sprite_duplicate: not supported for vector sprites");
    } else if (sprite->m_Kind == SPRITE_KIND_SKELETAL) {
        ResourceError("sprite_duplicate: not supported for skeleton based sprites");
    } else {
        GameResult(result, Sprite_Duplicate(index));
    }
}

KW_RESOURCE_HANDLER(F_SpriteAssign) {
    using namespace KW_LOCAL;
    CopyPair pair;
    if (!ReadCopyPair(kAssignErrors, argc, args, &pair)) return;
    if (!Sprite_Assign(pair.destination, pair.source)) {
        ResourceError("Error assigning a sprite.");
        return;
    }
    Sprite_InvalidateInstanceBoxes(pair.destination);
}

KW_RESOURCE_HANDLER(F_SpriteMerge) {
    using namespace KW_LOCAL;
    CopyPair pair;
    if (!ReadCopyPair(kMergeErrors, argc, args, &pair)) return;
    pair.target->Merge(*pair.from);
    Sprite_InvalidateInstanceBoxes(pair.destination);
}

// sprite_set_alpha_from_sprite(sprite, alpha source): nothing when either is missing.
KW_RESOURCE_HANDLER(F_SpriteSetAlphaFromSprite) {
    GameArgs<2> a(argc, args);
    CSprite* sprite = Sprite_Get(a.Int(0));
    const CSprite* source = Sprite_Get(a.Int(1));
    if (sprite == nullptr || source == nullptr) return;
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        ResourceError("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
    } else if (source->m_Kind != SPRITE_KIND_BITMAP) {
        ResourceError(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
            "vector sprite");
    } else {
        sprite->SetAlphaFromSprite(*source);
    }
}
