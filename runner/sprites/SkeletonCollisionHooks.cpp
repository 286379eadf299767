// The collision tests' seam to the skeletal-animation code. Until that code installs its
// entries, each one reports that it is not available and answers false.
#include "core/RuntimeError.h"
#include "sprites/InstanceCollision.h"

namespace {
namespace KW_LOCAL {

// Supplies a default for each skeleton collision test, so callers can go through the global table
// without checking for null. Each default ignores its arguments and passes its entry's name to one
// reporter, whose false result reads as no hit. The defaults sit in a constant table; the global
// table starts as a copy of it, and a reset copies it back over whatever was installed.
bool Missing(const char* name) {
    Runtime_NonFatalError("%s is not available: skeletal-animation sprites are not built", name);
    return false;
}

bool MissingBoundingBox(CSkeletonInstance*, int32_t, float, float, float, float, float, SpriteRect*) {
    return Missing("CSkeletonInstance::GetBoundingBox");
}
bool MissingPoint(CSkeletonInstance*, int32_t, float, float, float, float, float, float, float) {
    return Missing("CSkeletonInstance::CollidePoint");
}
bool MissingRectangle(CSkeletonInstance*, int32_t, float, float, float, float, float, float, float, float, float) {
    return Missing("CSkeletonInstance::CollideRectangle");
}
bool MissingEllipse(CSkeletonInstance*, int32_t, int32_t, int32_t, float, float, float, const SpriteRect&) {
    return Missing("CSkeletonInstance::CollideEllipse");
}
bool MissingLine(CSkeletonInstance*, int32_t, float, float, float, float, float, float, float, float, float) {
    return Missing("CSkeletonInstance::CollideLine");
}
bool MissingSkeleton(CSkeletonInstance*, int32_t, float, float, float, float, float, CSkeletonInstance*, int32_t, float,
                     float, float, float, float) {
    return Missing("CSkeletonInstance::CollideSkeleton");
}
bool MissingSpriteMask(CSkeletonInstance*, int32_t, float, float, float, float, float, const CSprite*, const SpriteRect&,
                       int32_t, float, float, float, float, float) {
    return Missing("CSkeletonInstance::CollideSpriteMask");
}

// Positional, so the order must follow the fields of SkeletonCollisionHooks. MissingRectangle and
// MissingLine have the same signature, so swapping them would still compile and report the wrong
// name.
constexpr SkeletonCollisionHooks kMissing{MissingBoundingBox, MissingPoint,    MissingRectangle, MissingEllipse,
                                          MissingLine,        MissingSkeleton, MissingSpriteMask};

}  // namespace KW_LOCAL
}  // namespace

SkeletonCollisionHooks g_SkeletonCollisionHooks = KW_LOCAL::kMissing;

void Collision_ResetSkeletonHooks() { g_SkeletonCollisionHooks = KW_LOCAL::kMissing; }

// Judges by the collidePoint entry alone: a table that replaces other entries but keeps this
// default still counts as not installed.
bool Collision_SkeletonHooksInstalled() { return g_SkeletonCollisionHooks.collidePoint != KW_LOCAL::kMissing.collidePoint; }
