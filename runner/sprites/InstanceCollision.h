// The collision tests of instances (the CInstance::Collides... methods and Collision_Instance),
// the seam to the skeletal-animation code they call for instances with a skeleton state, and
// their installation as the instance commands' shape tests.
#pragma once
#include <cstdint>

#include "sprites/Sprite.h"

class CInstance;
class CSkeletonInstance;

// Whether the two instances' shapes meet: never an instance with itself or a destroyed one
// (deactivation is the callers' business); bounding boxes first, then the masks when precise is
// asked for and either mask sprite is precise.
bool Collision_Instance(CInstance* a, CInstance* b, bool precise);

// The sprite an instance collides with: its mask when it has one, else its sprite; null when
// that sprite does not exist.
CSprite* Collision_MaskSprite(const CInstance* instance);

// Nearest integer (halves to even), clamped to the 32-bit range; not-a-number gives 0.
int32_t Collision_Round(double value);

// What the tests need of a skeleton state (angles in degrees). Each entry reports, until the
// skeletal-animation code installs its own, that it is not available and answers false.
struct SkeletonCollisionHooks {
    // The bounds of the posed skeleton; false when it has none.
    bool (*getBoundingBox)(CSkeletonInstance* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                           float angle, SpriteRect* box);
    bool (*collidePoint)(CSkeletonInstance* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                         float angle, float px, float py);
    bool (*collideRectangle)(CSkeletonInstance* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                             float angle, float x1, float y1, float x2, float y2);
    bool (*collideEllipse)(CSkeletonInstance* skeleton, int32_t frame, int32_t x, int32_t y, float xscale, float yscale,
                           float angle, const SpriteRect& rect);
    bool (*collideLine)(CSkeletonInstance* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                        float angle, float x1, float y1, float x2, float y2);
    bool (*collideSkeleton)(CSkeletonInstance* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                            float angle, CSkeletonInstance* other, int32_t otherFrame, float otherX, float otherY,
                            float otherXScale, float otherYScale, float otherAngle);
    bool (*collideSpriteMask)(CSkeletonInstance* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                              float angle, const CSprite* mask, const SpriteRect& maskBox, int32_t maskFrame,
                              float maskX, float maskY, float maskXScale, float maskYScale, float maskAngle);
};
extern SkeletonCollisionHooks g_SkeletonCollisionHooks;
// Puts the entries that report themselves back.
void Collision_ResetSkeletonHooks();
// True when the skeleton code has put its own entries in place.
bool Collision_SkeletonHooksInstalled();

// Makes these tests the instance commands' shape tests (g_CollisionHooks).
void Collision_InstallCommandHooks();
