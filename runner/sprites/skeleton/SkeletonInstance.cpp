// The skeleton state of an instance: its animations, skin and attachments, bone data through
// maps, attachments made from sprite frames, and the pose update that advances the animation
// by the frames the instance's image index moved.
#include <cmath>

#include "core/Console.h"
#include "core/DynValue.h"
#include "game/GameStart.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "graphics/Texture.h"
#include "sprites/skeleton/SkeletonSprite.h"
#include "storage/DSHashMap.h"
#include "storage/DSHandles.h"
#include "storage/DSFunctions.h"

namespace {
namespace KW_LOCAL {

// Keeps one instance's pose of a skeleton whose data it shares with the sprite's other instances.
// The set methods choose animations, skin and attachments, and UpdatePose turns them into bone
// positions and collision bounds. It applies the animation first, then places the root, then runs
// the pose event named by this number, and last recomputes the world transforms and the bounds, so
// scripts can adjust bones between animation and result. Attachments made at run time are owned by
// the state together with their atlases, and slots point into them. Bone values pass to and from
// scripts through maps under fixed keys.
constexpr int32_t kPoseEvent = 58;  // the other event scripts adjust bones in

// The map's value of the key as a real; false when the map has no such key.
bool MapReal(CDS_HashMap* map, const char* key, float* out) {
    DynValue k = DynValue_Undefined();
    DynValue_SetString(&k, key);
    const MapEntry* e = map->Find(&k);
    // The key is only needed for the search. The entry found belongs to the map and not to this
    // key, so it can still be read afterwards.
    DynValue_Free(&k);
    // The output keeps its old value when the key is missing, and ReadPlace depends on that.
    if (e == nullptr) return false;
    *out = static_cast<float>(DynValue_ToReal(&e->value));
    return true;
}

// The five keys a bone's place is read and written under.
void WritePlace(int32_t map, float x, float y, float angle, float xscale, float yscale) {
    DSMap_AddDouble(map, "x", x);
    DSMap_AddDouble(map, "y", y);
    DSMap_AddDouble(map, "angle", angle);
    DSMap_AddDouble(map, "xscale", xscale);
    DSMap_AddDouble(map, "yscale", yscale);
}

// The answers of MapReal are ignored on purpose: each missing key leaves its field alone, so a map
// that holds only "angle" turns the bone and keeps its position and scale.
void ReadPlace(CDS_HashMap* map, float* x, float* y, float* angle, float* xscale, float* yscale) {
    MapReal(map, "x", x);
    MapReal(map, "y", y);
    MapReal(map, "angle", angle);
    MapReal(map, "xscale", xscale);
    MapReal(map, "yscale", yscale);
}

}  // namespace KW_LOCAL
}  // namespace

// Frame counts of animations are derived from this speed, so the image number of an instance can
// change with the room. Without a current room it is taken as 30.
float Skeleton_RoomSpeed() {
    const CGameRoom* room = Run_CurrentRoom();
    return room != nullptr ? static_cast<float>(room->m_Speed) : 30.0f;
}

// Builds a state that is ready for use, with bounds, before the first UpdatePose. The data must
// not be null and must have at least one bone, since the first one is read as the root.
CSkeletonInstance::CSkeletonInstance(std::shared_ptr<SkeletonShared> s) : shared(std::move(s)) {
    const skel::SkeletonData& data = shared->data;
    skeleton = std::make_unique<skel::Skeleton>(&data);
    // Kept apart because UpdatePose overwrites the root's scale with the instance's; without these
    // two the setup scale would be lost after the first pose.
    baseScaleX = data.bones.front().scaleX;
    baseScaleY = data.bones.front().scaleY;
    if (!data.animations.empty()) {
        current = &data.animations.front();
        state.SetAnimation(0, current, true);
    }
    if (data.defaultSkin >= 0) skeleton->SetSkin(data.skins[static_cast<size_t>(data.defaultSkin)].name);
    skeleton->SetSlotsToSetupPose();
    // The bounds are computed from the bones' world positions, so the transform must come first.
    skeleton->UpdateWorldTransform();
    bounds.Update(*skeleton);
}

// Makes a separate state on the same shared data, owned by the caller. Choices are carried over by
// name through the set methods, so that the copy's slots end up pointing at its own attachments
// and not at the source's.
CSkeletonInstance* CSkeletonInstance::Copy(const CSkeletonInstance& other) {
    auto* copy = new CSkeletonInstance(other.shared);
    if (const skel::Animation* a = other.state.Current(0)) copy->SetAnimationTrack(a->name, 0);
    if (other.skeleton->skin != nullptr) copy->SetSkin(other.skeleton->skin->name);
    for (const auto& a : other.runtimeAttachments) copy->runtimeAttachments.push_back(std::make_unique<skel::Attachment>(*a));
    for (const auto& a : other.runtimeAtlases) copy->runtimeAtlases.push_back(std::make_unique<skel::Atlas>(*a));
    // A copied attachment still points at the source's atlas, which goes away with the source. The
    // two lists are filled in pairs, so the same index finds the matching copy.
    for (size_t i = 0; i < copy->runtimeAttachments.size() && i < copy->runtimeAtlases.size(); ++i)
        copy->runtimeAttachments[i]->atlas = copy->runtimeAtlases[i].get();
    // Must follow both the skin, which resets the slots, and the copied attachments, among which
    // SetAttachment searches by name.
    for (size_t s = 0; s < other.skeleton->slots.size(); ++s) {
        const skel::Attachment* a = other.skeleton->slots[s].attachment;
        if (a != nullptr) copy->SetAttachment(other.skeleton->slots[s].data->name, a->name, false);
    }
    copy->state.mixes = other.state.mixes;
    copy->drawCollision = other.drawCollision;
    // UpdatePose does nothing when its arguments equal the stored pose. A source at x 120 leaves
    // -120 here, so the call below sees a move and really applies the animation.
    copy->skeleton->x = -other.skeleton->x;
    const skel::Bone& root = other.skeleton->bones.front();
    copy->UpdatePose(other.lastFrame, other.skeleton->x, other.skeleton->y, root.scaleX, root.scaleY, root.rotation, nullptr);
    return copy;
}

// Changes track 0 only. The empty name stands for the skeleton's first animation, and an unknown
// name leaves the running animation untouched.
void CSkeletonInstance::SetAnimation(const std::string& name) {
    const skel::SkeletonData& data = shared->data;
    const skel::Animation* a = name.empty() ? (data.animations.empty() ? nullptr : &data.animations.front())
                                            : data.FindAnimation(name);
    if (a == nullptr) return;
    current = a;
    // The next UpdatePose measures how far to advance from this frame, so a new animation must not
    // inherit the old one's position.
    lastFrame = 0;
    state.SetAnimation(0, a, true);
}

// The empty name means the first animation on track 0 but nothing on the other tracks, where it
// returns false. Unknown names and negative tracks are refused in the same way, before anything
// changes.
bool CSkeletonInstance::SetAnimationTrack(const std::string& name, int32_t track) {
    const skel::SkeletonData& data = shared->data;
    const skel::Animation* a = nullptr;
    if (name.empty())
        a = track == 0 && !data.animations.empty() ? &data.animations.front() : nullptr;
    else
        a = data.FindAnimation(name);
    if (a == nullptr || track < 0) return false;
    // Only track 0 decides the current animation, and so the frame count and the steps that
    // UpdatePose takes; the other tracks leave both alone.
    if (track == 0) current = a, lastFrame = 0;
    state.SetAnimation(track, a, true);
    return true;
}

// The current animation is left set even when track 0 is cleared, so ImageNumber goes on answering
// with its frame count.
void CSkeletonInstance::ClearTrack(int32_t track) { state.ClearTrack(track); }

// Both names must exist or nothing is stored. The pair is ordered, so a time from "walk" to "run"
// says nothing about "run" to "walk", and a second call for the same pair replaces the first.
void CSkeletonInstance::SetMix(const std::string& from, const std::string& to, float seconds) {
    if (shared->data.FindAnimation(from) == nullptr || shared->data.FindAnimation(to) == nullptr) return;
    state.mixes[{from, to}] = seconds;
}

void CSkeletonInstance::SetSkin(const std::string& name) {
    const skel::SkeletonData& data = shared->data;
    // The empty name falls back to the default skin, and stays empty when the skeleton has none.
    const std::string wanted = !name.empty() ? name : (data.defaultSkin >= 0 ? data.skins[size_t(data.defaultSkin)].name : "");
    // An unknown skin returns before the slots are reset, so a mistyped name changes nothing. With
    // no name and no default skin the present skin is kept and only the slots are reset.
    if (!wanted.empty() && !skeleton->SetSkin(wanted)) return;
    skeleton->SetSlotsToSetupPose();
}

// Puts a named attachment into a slot, or empties the slot when clear is set, in which case the
// name is ignored. An unknown slot, or a name found nowhere, changes nothing.
void CSkeletonInstance::SetAttachment(const std::string& slotName, const std::string& name, bool clear) {
    const int32_t slot = shared->data.FindSlot(slotName);
    if (slot < 0) return;
    skel::Slot& s = skeleton->slots[static_cast<size_t>(slot)];
    if (clear) {
        s.SetAttachment(nullptr);
        return;
    }
    // All skins are searched and not just the one in use, so an attachment can be borrowed from
    // another skin. They come before the run-time attachments, so a skin's attachment for this
    // slot hides a run-time one of the same name.
    for (const skel::Skin& skin : shared->data.skins)
        if (skel::Attachment* a = skin.Find(slot, name)) {
            s.SetAttachment(a);
            return;
        }
    // Searched from the oldest on: of two made under one name, the first is found.
    for (const auto& a : runtimeAttachments)
        if (a->name == name) {
            s.SetAttachment(a.get());
            return;
        }
}

std::string CSkeletonInstance::GetSkinName() const { return skeleton->skin != nullptr ? skeleton->skin->name : ""; }

std::string CSkeletonInstance::GetAnimationName(int32_t track) const {
    const skel::Animation* a = state.Current(track);
    return a != nullptr ? a->name : "";
}

std::string CSkeletonInstance::GetAttachmentName(const std::string& slotName) const {
    const int32_t slot = shared->data.FindSlot(slotName);
    if (slot < 0) return "";
    const skel::Attachment* a = skeleton->slots[static_cast<size_t>(slot)].attachment;
    return a != nullptr ? a->name : "";
}

// The empty name has no special meaning here, unlike in SetAnimation; it is looked up as it
// stands.
float CSkeletonInstance::GetAnimationDuration(const std::string& name) const {
    const skel::Animation* a = shared->data.FindAnimation(name);
    if (a == nullptr) {
        g_pMainConsole->Output("WARNING: Could not find animation \"%s\"\n", name.c_str());
        return 0.0f;
    }
    return a->duration;
}

// Writes the bone's setup values, not its present pose, which GetBoneState gives. The bone and the
// map are both checked before the first key is written, so a failed call leaves the map alone.
bool CSkeletonInstance::GetBoneData(const std::string& name, int32_t map) const {
    const int32_t index = shared->data.FindBone(name);
    if (index < 0 || DSMap_Get(map) == nullptr) return false;
    const skel::BoneData& b = shared->data.bones[static_cast<size_t>(index)];
    DSMap_AddDouble(map, "length", b.length);
    KW_LOCAL::WritePlace(map, b.x, b.y, b.rotation, b.scaleX, b.scaleY);
    // The root has no parent, and its map gets no such key; a key left from an earlier bone would
    // stay, so a reused map should be cleared first.
    if (b.parent >= 0) DSMap_AddString(map, "parent", shared->data.bones[static_cast<size_t>(b.parent)].name.c_str());
    return true;
}

// Changes the setup values for the keys the map holds. The root's base scale was copied when each
// state was made, so a new root scale does not reach the base scale of states that already exist.
bool CSkeletonInstance::SetBoneData(const std::string& name, int32_t map) {
    const int32_t index = shared->data.FindBone(name);
    CDS_HashMap* m = DSMap_Get(map);
    if (index < 0 || m == nullptr) return false;
    // The setup data is shared by every instance of the sprite.
    auto& b = const_cast<skel::BoneData&>(shared->data.bones[static_cast<size_t>(index)]);
    KW_LOCAL::MapReal(m, "length", &b.length);
    KW_LOCAL::ReadPlace(m, &b.x, &b.y, &b.rotation, &b.scaleX, &b.scaleY);
    return true;
}

// Writes the bone's own values relative to its parent and the world values beside them. The world
// values date from the last transform update, so during the pose event they still show the
// previous pose.
bool CSkeletonInstance::GetBoneState(const std::string& name, int32_t map) const {
    const int32_t index = shared->data.FindBone(name);
    if (index < 0 || DSMap_Get(map) == nullptr) return false;
    const skel::Bone& b = skeleton->bones[static_cast<size_t>(index)];
    KW_LOCAL::WritePlace(map, b.x, b.y, b.rotation, b.scaleX, b.scaleY);
    DSMap_AddDouble(map, "worldX", b.worldX);
    DSMap_AddDouble(map, "worldY", b.worldY);
    DSMap_AddDouble(map, "worldAngle", b.worldRotation);
    DSMap_AddDouble(map, "worldScaleX", b.worldScaleX);
    DSMap_AddDouble(map, "worldScaleY", b.worldScaleY);
    if (b.data->parent >= 0)
        DSMap_AddString(map, "parent", shared->data.bones[static_cast<size_t>(b.data->parent)].name.c_str());
    return true;
}

// Sets only the bone's own values; the world values follow at the next transform update. Inside
// the pose event that comes right after, while a value set elsewhere can be overwritten by the
// animation when the next changed pose is applied. World keys in the map are not read.
bool CSkeletonInstance::SetBoneState(const std::string& name, int32_t map) {
    const int32_t index = shared->data.FindBone(name);
    CDS_HashMap* m = DSMap_Get(map);
    if (index < 0 || m == nullptr) return false;
    skel::Bone& b = skeleton->bones[static_cast<size_t>(index)];
    KW_LOCAL::ReadPlace(m, &b.x, &b.y, &b.rotation, &b.scaleX, &b.scaleY);
    return true;
}

// Builds a region attachment that shows one sprite frame, with an atlas of a single page to carry
// the texture. It returns false, after a console message, when the frame has no page entry or no
// texture slot.
bool CSkeletonInstance::CreateAttachmentFromSprite(const std::string& name, const CSprite* sprite, int32_t frame,
                                                   float x, float y, float xscale, float yscale, float rotation) {
    const TexturePageEntry* entry = nullptr;
    if (sprite->m_HasPageEntries && sprite->m_FrameCount > 0) {
        const int32_t count = sprite->m_FrameCount;
        // Wraps in both directions: with 4 frames, frame 5 becomes 1 and frame -1 becomes 3.
        const size_t f = static_cast<size_t>(((frame % count) + count) % count);
        if (f < sprite->m_PageEntries.size()) entry = sprite->m_PageEntries[f];
    }
    const TextureSlot* slot = entry != nullptr ? Texture_GetSlot(entry->texture) : nullptr;
    if (slot == nullptr) {
        g_pMainConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                               sprite->m_pName != nullptr ? sprite->m_pName : "");
        return false;
    }
    auto atlas = std::make_unique<skel::Atlas>();
    skel::AtlasPage page{sprite->m_pName != nullptr ? sprite->m_pName : "", slot->width, slot->height,
                         entry->texture};
    atlas->pages.push_back(page);
    auto a = std::make_unique<skel::Attachment>();
    a->type = skel::AttachmentType::Region;
    a->name = name;
    a->width = static_cast<float>(sprite->m_Width), a->height = static_cast<float>(sprite->m_Height);
    a->x = x, a->y = y, a->scaleX = xscale, a->scaleY = yscale, a->rotation = rotation;
    // Works from the size, position, scale and rotation above, so it must come after them.
    a->UpdateOffset();
    // Texture coordinates are fractions of the whole page: an entry at pixel 256 on a page 1024
    // wide starts at 0.25.
    const float u = entry->x * slot->reciprocalWidth, v = entry->y * slot->reciprocalHeight;
    const float u2 = (entry->x + entry->width) * slot->reciprocalWidth;
    const float v2 = (entry->y + entry->height) * slot->reciprocalHeight;
    // The corners go around the rectangle: (u, v2), (u, v), (u2, v), (u2, v2).
    const float us[4] = {u, u, u2, u2}, vs[4] = {v2, v, v, v2};
    for (int i = 0; i < 4; ++i) a->uvs[i * 2] = us[i], a->uvs[i * 2 + 1] = vs[i];
    a->atlas = atlas.get();
    a->page = 0;
    // The atlas and its attachment are added together so that equal indices belong together, which
    // Copy needs. Moving the owning pointer does not move the atlas, so the address stored in the
    // attachment stays valid.
    runtimeAtlases.push_back(std::move(atlas));
    runtimeAttachments.push_back(std::move(a));
    return true;
}

int32_t CSkeletonInstance::ImageNumber() const {
    return current != nullptr ? skel::Animation_FrameCount(Skeleton_RoomSpeed(), current->duration) : 0;
}

// Brings bones and bounds to the given placement, advancing the animation by the frames passed
// since the last call. With a null instance an unchanged placement costs only the comparison; with
// an instance the event and the transforms run every time.
void CSkeletonInstance::UpdatePose(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                   CInstance* instance) {
    // The root gets only the size of the scale, and the sign goes into the flips below: an xscale
    // of -2 on a base of 1 gives a root scale of 2 with flipX set.
    const float sx = std::fabs(xscale * baseScaleX), sy = std::fabs(baseScaleY * yscale);
    skel::Bone& root = skeleton->bones.front();
    const bool changed = frame != lastFrame || x != skeleton->x || y != skeleton->y || sx != root.scaleX ||
                         sy != root.scaleY || angle != root.rotation;
    if (changed) {
        if (current != nullptr) {
            const int32_t frames = ImageNumber();
            // Guards the remainders below against a frame count of 0.
            if (frames > 0) {
                // Within the animation's frames, forward across its end; wide enough for any.
                const int64_t now = frame % frames, before = lastFrame % frames;
                // With 10 frames, going from frame 8 to frame 2 counts as 2 + 10 - 8 = 4 frames
                // forward. Stepping back from 5 to 3 likewise counts as 8 forward, since time only
                // moves ahead.
                const float moved = static_cast<float>(now + (now < before ? frames : 0) - before);
                // Turns frames into time: 4 of 10 frames in an animation of 1.5 seconds advance it
                // by 0.6 seconds.
                state.Update(moved / static_cast<float>(frames) * current->duration);
            }
            // An animation whose keys all lie at time 0 is a still pose: it has no frames to
            // move through but is applied all the same.
            state.Apply(skeleton.get());
        }
        lastFrame = frame;
        skeleton->x = x, skeleton->y = y;
        skeleton->flipX = xscale * baseScaleX < 0.0f;
        skeleton->flipY = baseScaleY * yscale < 0.0f;
        // Set after the animation was applied, so the instance's scale and angle replace what the
        // animation gave the root.
        root.scaleX = sx, root.scaleY = sy, root.rotation = angle;
    }
    if (!changed && instance == nullptr) return;
    // Runs after the animation, which would otherwise overwrite the script's bone changes, and
    // before the transforms, which carry those changes on to the child bones and the bounds.
    if (instance != nullptr) PerformInstanceEvent(instance, instance, EVENT_OTHER, KW_LOCAL::kPoseEvent);
    skeleton->UpdateWorldTransform();
    bounds.Update(*skeleton);
}

bool CSkeletonInstance::GetBoundingBox(SpriteRect* box, int32_t frame, float x, float y, float xscale, float yscale,
                                       float angle) {
    // Without polygons there is no box: the caller gets false and its rectangle is not written.
    if (bounds.polygons.empty()) return false;
    UpdatePose(frame, x, y, xscale, yscale, angle, nullptr);
    box->left = skel::WholeNumber(bounds.minX + 0.5f);
    box->top = skel::WholeNumber(bounds.minY + 0.5f);
    box->right = skel::WholeNumber(bounds.maxX + 0.5f);
    box->bottom = skel::WholeNumber(bounds.maxY + 0.5f);
    return true;
}
