// The skeleton built-ins: the calling instance's skeleton state (animations, skins,
// attachments, bones through maps) and the skeleton sprites themselves (drawing at a pose,
// listing animations, skins and slots into lists).
#include "core/Instance.h"
#include "core/RuntimeError.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsHandlers.h"
#include "sprites/skeleton/SkeletonSprite.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

// Carries out the skeleton built-ins by reading script arguments and passing them to one of two
// targets. The animation, skin, attachment and bone handlers work on the calling instance's own
// skeleton state, which they get through StateOf; a null state means that the caller is missing or
// has no skeleton. The drawing and list handlers take a sprite index instead and work on that
// sprite's skeleton data, so they need no state on the caller. Handlers write their result on
// every path, including the early returns, and several set a failure answer first and replace it
// only on success.
CSkeletonInstance* StateOf(CInstance* self) { return self != nullptr ? self->GetSkeletonInstance() : nullptr; }

// A name argument: its text, or the empty name for anything that is not a text.
std::string Name(DynValue* args, int argc, int p) {
    // The count is tested before the kind, so an argument that was not passed is never touched. A
    // number is not turned into text: it gives the empty name, which the state's methods treat in
    // their own ways, for example as the first animation or the default skin.
    if (p >= argc || args[p].Kind() != VALUE_STRING) return "";
    const char* text = DynValue_GetText(&args[p]);
    return text != nullptr ? text : "";
}

void AnswerText(DynValue* result, const std::string& text) { DynValue_SetString(result, text.c_str()); }

// The skeleton data of a list built-in's sprite and its list, or null after the report.
SkeletonSpriteData* ListTarget(DynValue* args, const char* name, int32_t* list) {
    // The list index is stored before either check, so the caller's variable is overwritten even
    // when null comes back; only a non-null return makes the index usable.
    SkeletonSpriteData* data = Skeleton_OfSprite(ReadArg<int32_t>(args, 0));
    *list = ReadArg<int32_t>(args, 1);
    if (data == nullptr) {
        ReportRuntimeError((std::string(name) + ": Sprite is not a Skeleton").c_str(), false);
        return nullptr;
    }
    // The sprite is checked before the list, so a call with both wrong reports only the sprite.
    if (!DS_Exists(DS_KIND_LIST, *list)) {
        ReportRuntimeError("Data structure with index does not exist.", false);
        return nullptr;
    }
    return data;
}

using BoneMapOperation = bool (CSkeletonInstance::*)(const std::string&, int32_t);
// The operation is a template argument, so each bone handler below gets its own copy of this body
// with the member function fixed when compiling. The answers have three levels: -1 without a
// skeleton state, 0 when the operation returns false, and 1 when it returns true.
template <BoneMapOperation Operation>
void BoneMap(DynValue* result, CInstance* self, int argc, DynValue* args) {
    const std::string bone = Name(args, argc, 0);
    const int32_t map = ReadArg<int32_t>(args, 1);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr) {
        *result = DynValue_Real(-1);
        return;
    }
    *result = DynValue_Real((state->*Operation)(bone, map) ? 1 : 0);
}

// The state a sprite drawing uses: the caller's, when it is a state of this sprite's data.
CSkeletonInstance* CallerState(CInstance* self, const SkeletonSpriteData* data) {
    // A matching state holds the same shared data object as the sprite, so the test is by
    // identity: another sprite loaded from equal data does not match.
    CSkeletonInstance* state = StateOf(self);
    return state != nullptr && state->shared == data->shared ? state : nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

// Restarts the caller on a new animation. SetAnimation sets the state's last frame to 0 and the
// image index is set to 0 with it; if only one were reset, the next pose update would see a jump
// and advance the new animation by it. The image index also goes back when the name is not found
// and the animation stays as it was.
KW_GRAPHICS_HANDLER(F_SkeletonAnimationSet) {
    const std::string name = KW_LOCAL::Name(args, argc, 0);
    CSkeletonInstance* state = KW_LOCAL::StateOf(self);
    if (state == nullptr) {
        *result = DynValue_Real(0);
        return;
    }
    state->SetAnimation(name);
    self->m_ImageIndex = 0.0f;
    *result = DynValue_Real(1);
}

// Unlike the plain form this leaves the image index alone, so a new animation on track 0 starts
// from wherever the index then stands. The answer tells only whether the caller has a state, not
// whether the name was found.
KW_GRAPHICS_HANDLER(F_SkeletonAnimationSetExt) {
    const std::string name = KW_LOCAL::Name(args, argc, 0);
    const int32_t track = ReadArg<int32_t>(args, 1);
    CSkeletonInstance* state = KW_LOCAL::StateOf(self);
    if (state != nullptr) state->SetAnimationTrack(name, track);
    *result = DynValue_Real(state != nullptr ? 1 : -1);
}

// Shared by the plain and _ext names: the track is read only when exactly one argument came.
KW_GRAPHICS_HANDLER(F_SkeletonAnimationGet) {
    const int32_t track = argc == 1 ? Arg_GetInt32(args, 0) : 0;
    CSkeletonInstance* state = KW_LOCAL::StateOf(self);
    KW_LOCAL::AnswerText(result, state != nullptr ? state->GetAnimationName(track) : "");
}

// Without a state the answer is 0, the same as for a name that the state does not know; the latter
// also writes a warning to the console.
KW_GRAPHICS_HANDLER(F_SkeletonAnimationGetDuration) {
    const std::string name = KW_LOCAL::Name(args, argc, 0);
    CSkeletonInstance* state = KW_LOCAL::StateOf(self);
    *result = DynValue_Real(state != nullptr ? state->GetAnimationDuration(name) : 0.0);
}

KW_GRAPHICS_HANDLER(F_SkeletonAnimationClear) {
    const int32_t track = ReadArg<int32_t>(args, 0);
    if (CSkeletonInstance* state = KW_LOCAL::StateOf(self)) state->ClearTrack(track);
    *result = DynValue_Real(0);
}

// The time applies to the change from the first animation to the second and not to the way back,
// which needs a call of its own.
KW_GRAPHICS_HANDLER(F_SkeletonAnimationMix) {
    using namespace KW_LOCAL;
    const std::string from = Name(args, argc, 0), to = Name(args, argc, 1);
    const float seconds = ReadArg<float>(args, 2);
    CSkeletonInstance* state = StateOf(self);
    if (state != nullptr) state->SetMix(from, to, seconds);
    *result = DynValue_Real(state != nullptr ? 1 : -1);
}

// An empty or non-text name asks SetSkin for the default skin. Either way a skin that is found
// resets the slots, so attachments must be set after the skin and not before it.
KW_GRAPHICS_HANDLER(F_SkeletonSkinSet) {
    const std::string name = KW_LOCAL::Name(args, argc, 0);
    CSkeletonInstance* state = KW_LOCAL::StateOf(self);
    if (state != nullptr) state->SetSkin(name);
    *result = DynValue_Real(state != nullptr ? 1 : -1);
}

KW_GRAPHICS_HANDLER(F_SkeletonSkinGet) {
    CSkeletonInstance* state = KW_LOCAL::StateOf(self);
    KW_LOCAL::AnswerText(result, state != nullptr ? state->GetSkinName() : "");
}

// Takes the attachment either as text or as a sprite index, told apart by the kind of the second
// argument.
KW_GRAPHICS_HANDLER(F_SkeletonAttachmentSet) {
    using namespace KW_LOCAL;
    const std::string slot = Name(args, argc, 0);
    CSkeletonInstance* state = StateOf(self);
    if (state == nullptr) {
        *result = DynValue_Real(-1);
        return;
    }
    if (argc > 1 && args[1].Kind() == VALUE_STRING) {
        // The clear flag is false here, so a name that matches no attachment leaves the slot as it
        // is instead of emptying it.
        state->SetAttachment(slot, Name(args, argc, 1), false);
    } else {
        // A sprite index: the attachment named after the sprite, none when there is no sprite.
        const int32_t sprite = ReadArg<int32_t>(args, 1);
        const bool exists = Sprite_Exists(sprite);
        // SetAttachment acts on the clear flag before it looks at the name, so the empty name
        // passed for an absent sprite is never searched for.
        state->SetAttachment(slot, exists ? Sprite_GetName(sprite) : "", !exists);
    }
    *result = DynValue_Real(1);
}

KW_GRAPHICS_HANDLER(F_SkeletonAttachmentGet) {
    using namespace KW_LOCAL;
    const std::string slot = Name(args, argc, 0);
    CSkeletonInstance* state = StateOf(self);
    AnswerText(result, state != nullptr ? state->GetAttachmentName(slot) : "");
}

// Makes a named attachment from a sprite frame for later use by F_SkeletonAttachmentSet; no slot
// changes here. The seven values follow the name, so the sprite index is argument 1 and the angle
// argument 7.
KW_GRAPHICS_HANDLER(F_SkeletonAttachmentCreate) {
    const std::string name = KW_LOCAL::Name(args, argc, 0);
    const auto [spriteIndex, subimage, xorigin, yorigin, xscale, yscale, angle] =
        ReadArgs<int32_t, int32_t, float, float, float, float, float>(args, 1);
    CSkeletonInstance* state = KW_LOCAL::StateOf(self);
    const CSprite* sprite = Sprite_Get(spriteIndex);
    *result = DynValue_Real(-1);
    // A negative subimage is refused here, while one past the end is wrapped later: subimage 5 of
    // a sprite with 4 frames uses frame 1.
    if (state == nullptr || sprite == nullptr || subimage < 0) return;
    state->CreateAttachmentFromSprite(name, sprite, subimage, xorigin, yorigin, xscale, yscale, angle);
    *result = DynValue_Real(1);
}

// The flag only takes effect when the instance itself is drawn, where DrawInstance adds the
// collision bounds on top of the slots.
KW_GRAPHICS_HANDLER(F_SkeletonCollisionDrawSet) {
    const bool on = ReadArg<bool>(args, 0);
    CSkeletonInstance* state = KW_LOCAL::StateOf(self);
    if (state != nullptr) state->drawCollision = on;
    *result = DynValue_Real(state != nullptr ? 1 : -1);
}

KW_GRAPHICS_HANDLER(F_SkeletonBoneDataGet) { KW_LOCAL::BoneMap<&CSkeletonInstance::GetBoneDataForMap>(result, self, argc, args); }
KW_GRAPHICS_HANDLER(F_SkeletonBoneDataSet) { KW_LOCAL::BoneMap<&CSkeletonInstance::SetBoneData>(result, self, argc, args); }
KW_GRAPHICS_HANDLER(F_SkeletonBoneStateGet) { KW_LOCAL::BoneMap<&CSkeletonInstance::GetBoneStateForMap>(result, self, argc, args); }
KW_GRAPHICS_HANDLER(F_SkeletonBoneStateSet) { KW_LOCAL::BoneMap<&CSkeletonInstance::SetBoneState>(result, self, argc, args); }

// Draws a skeleton sprite at a given frame without needing an instance of it. The values after the
// two names start at argument 3, so the frame is argument 3, the colour 9 and the alpha 10. The
// result is -1 whether or not something was drawn.
KW_GRAPHICS_HANDLER(F_DrawSkeleton) {
    using namespace KW_LOCAL;
    *result = DynValue_Real(-1);
    SkeletonSpriteData* data = Skeleton_OfSprite(ReadArg<int32_t>(args, 0));
    const std::string animation = Name(args, argc, 1), skin = Name(args, argc, 2);
    const auto [frame, x, y, xscale, yscale, angle, colour, alpha] =
        ReadArgs<int32_t, float, float, float, float, float, uint32_t, float>(args, 3);
    if (data == nullptr) return;
    // The caller is handed on only when its state belongs to this sprite's data; an instance with
    // a different skeleton counts as no instance.
    data->Draw(animation, skin, frame, x, y, xscale, yscale, angle, colour, alpha,
               CallerState(self, data) != nullptr ? self : nullptr);
}

// Takes the same arguments as F_DrawSkeleton except that argument 3 is a fractional time in place
// of a whole frame, and it never hands the caller on.
KW_GRAPHICS_HANDLER(F_DrawSkeletonTime) {
    *result = DynValue_Real(-1);
    SkeletonSpriteData* data = Skeleton_OfSprite(ReadArg<int32_t>(args, 0));
    const std::string animation = KW_LOCAL::Name(args, argc, 1), skin = KW_LOCAL::Name(args, argc, 2);
    const auto [time, x, y, xscale, yscale, angle, colour, alpha] =
        ReadArgs<float, float, float, float, float, float, uint32_t, float>(args, 3);
    if (data == nullptr) return;
    data->DrawTime(animation, skin, time, x, y, xscale, yscale, angle, colour, alpha);
}

// There is no skin argument here, so the numbers start one place earlier than in F_DrawSkeleton:
// the frame is argument 2 and the angle argument 7.
KW_GRAPHICS_HANDLER(F_DrawSkeletonCollision) {
    *result = DynValue_Real(-1);
    SkeletonSpriteData* data = Skeleton_OfSprite(ReadArg<int32_t>(args, 0));
    const std::string animation = KW_LOCAL::Name(args, argc, 1);
    const auto [frame, x, y, xscale, yscale, angle] = ReadArgs<int32_t, float, float, float, float, float>(args, 2);
    if (data == nullptr) return;
    data->DrawCollision(animation, frame, x, y, xscale, yscale, angle);
}

// The result stays -1 even when the list was filled, here and in the two handlers below; the names
// arrive through the list alone. The text given to ListTarget only serves as the start of its
// error message.
KW_GRAPHICS_HANDLER(F_SkeletonAnimationList) {
    *result = DynValue_Real(-1);
    int32_t list = -1;
    if (SkeletonSpriteData* data = KW_LOCAL::ListTarget(args, "skeleton_animation_list", &list)) data->ListAnimations(list);
}

KW_GRAPHICS_HANDLER(F_SkeletonSkinList) {
    *result = DynValue_Real(-1);
    int32_t list = -1;
    if (SkeletonSpriteData* data = KW_LOCAL::ListTarget(args, "skeleton_skin_list", &list)) data->ListSkins(list);
}

KW_GRAPHICS_HANDLER(F_SkeletonSlotData) {
    *result = DynValue_Real(-1);
    int32_t list = -1;
    if (SkeletonSpriteData* data = KW_LOCAL::ListTarget(args, "skeleton_slot_map", &list)) data->ListSlots(list);
}
