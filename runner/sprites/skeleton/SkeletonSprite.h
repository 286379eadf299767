// Skeleton sprites: the skeleton data of a sprite (from its SPRT record or from ".json" and
// ".atlas" files) and the per-instance state that poses, draws and collides it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sprites/Sprite.h"
#include "sprites/skeleton/SkeletonRuntime.h"

class CInstance;

// What instances share with the sprite: the atlas (its page textures made at the first
// drawing) and the skeleton data.
struct SkeletonShared {
    skel::Atlas atlas;
    skel::SkeletonData data;
    // Loaded from the data file: the atlas page's PNG and its size; else the folder the page
    // images are read from.
    std::vector<uint8_t> png;
    int32_t pageWidth = 0, pageHeight = 0;
    std::string folder;
    bool texturesMade = false;
    void MakeTextures();
};

// The texts of a SPRT record are stored scrambled: each byte has a running key added to it,
// the key starting at a seed of its own for each text and stepping after every byte.
constexpr uint8_t SKELETON_JSON_SEED = 0x37;
constexpr uint8_t SKELETON_ATLAS_SEED = 0x5B;
void Skeleton_Unscramble(uint8_t* bytes, size_t length, uint8_t seed);

class SkeletonSpriteData {
public:
    std::shared_ptr<SkeletonShared> shared;

    // From the record's pieces: the scrambled texts, the PNG after them and the page size.
    // Null (the error logged) when the texts do not load.
    static SkeletonSpriteData* LoadFromMemory(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlas,
                                              uint32_t atlasLength, const uint8_t* png, uint32_t pngSize,
                                              int32_t pageWidth, int32_t pageHeight);
    // From "<folder><name>.json" and "<folder><name>.atlas" of a mapped path ending in ".json".
    static SkeletonSpriteData* LoadFromPath(const char* path);

    const skel::SkeletonData& Data() const { return shared->data; }
    void ListAnimations(int32_t list) const;
    void ListSkins(int32_t list) const;
    void ListSlots(int32_t list) const;

    // Drawing (each switches the y-down mode on). Empty names stand for the first animation and
    // the default skin.
    void Draw(const std::string& animation, const std::string& skin, int32_t frame, float x, float y, float xscale,
              float yscale, float angle, uint32_t colour, float alpha, CInstance* instance);
    void DrawTime(const std::string& animation, const std::string& skin, float time, float x, float y, float xscale,
                  float yscale, float angle, uint32_t colour, float alpha);
    void DrawCollision(const std::string& animation, int32_t frame, float x, float y, float xscale, float yscale,
                       float angle);
    void DrawInstance(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                      float alpha);
};

// The skeleton data of a sprite; null for a sprite of another kind or without data.
SkeletonSpriteData* Skeleton_OfSprite(int64_t sprite);

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(std::shared_ptr<SkeletonShared> shared);
    // A copy of another state: animation, skin, attachments, mixes and pose.
    static CSkeletonInstance* Copy(const CSkeletonInstance& other);

    void SetAnimation(const std::string& name);
    // False when no animation has the name.
    bool SetAnimationTrack(const std::string& name, int32_t track);
    void ClearTrack(int32_t track);
    void SetMix(const std::string& from, const std::string& to, float seconds);
    void SetSkin(const std::string& name);
    void SetAttachment(const std::string& slot, const std::string& attachment, bool clear);
    std::string GetSkinName() const;
    std::string GetAnimationName(int32_t track) const;
    std::string GetAttachmentName(const std::string& slot) const;
    // Seconds; 0 with the warning logged when no animation has the name.
    float GetAnimationDuration(const std::string& name) const;
    bool GetBoneData(const std::string& bone, int32_t map) const;
    bool GetBoneDataForMap(const std::string& bone, int32_t map) { return GetBoneData(bone, map); }
    bool SetBoneData(const std::string& bone, int32_t map);
    bool GetBoneState(const std::string& bone, int32_t map) const;
    bool GetBoneStateForMap(const std::string& bone, int32_t map) { return GetBoneState(bone, map); }
    bool SetBoneState(const std::string& bone, int32_t map);
    // A region attachment of a sprite frame; false (logged) for a sprite without page entries.
    bool CreateAttachmentFromSprite(const std::string& name, const CSprite* sprite, int32_t frame, float x, float y,
                                    float xscale, float yscale, float rotation);
    // Sub-images of the current animation at the room speed.
    int32_t ImageNumber() const;

    void UpdatePose(int32_t frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance);
    bool GetBoundingBox(SpriteRect* box, int32_t frame, float x, float y, float xscale, float yscale, float angle);
    void DrawSlots(uint32_t colour, float alpha) const;
    void DrawBounds() const;

    std::shared_ptr<SkeletonShared> shared;
    std::unique_ptr<skel::Skeleton> skeleton;
    skel::AnimationState state;
    skel::Bounds bounds;
    const skel::Animation* current = nullptr;
    int32_t lastFrame = 0;
    bool drawCollision = false;
    float baseScaleX = 1, baseScaleY = 1;
    std::vector<std::unique_ptr<skel::Atlas>> runtimeAtlases;
    std::vector<std::unique_ptr<skel::Attachment>> runtimeAttachments;
};

// The room speed the poses count frames at (30 without a room).
float Skeleton_RoomSpeed();

// Installs the sprite, instance and collision entries of skeleton sprites.
void SkeletonSprite_InstallHooks();
