// Effects: ready-made bursts of particles a script starts with one call. They run on two
// particle systems of their own, one far below everything (depth 100000) and one far above
// (-100000), and on 35 particle types made on the first effect, which each effect sets up anew
// before it makes its particles. Speeds, lives, size increments and gravities are scaled by one
// factor that departs from 1 only when both the room speed and the measured frame rate exceed
// 30. Main thread only.
#pragma once
#include <cstdint>

// The effect kinds (the ef_ constants).
enum EffectKind : int32_t {
    EF_EXPLOSION = 0, EF_RING, EF_ELLIPSE, EF_FIREWORK, EF_SMOKE, EF_SMOKEUP, EF_STAR, EF_SPARK, EF_FLARE,
    EF_CLOUD, EF_RAIN, EF_SNOW,
    EF_KIND_COUNT
};

constexpr float kEffectBelowDepth = 100000.0f;
constexpr float kEffectAboveDepth = -100000.0f;
// Types the effects make on their first use.
constexpr int32_t kEffectTypeCount = 35;

// Makes the systems and types when needed, then the kind's particles at (x, y) on the below or
// the above system. Sizes: 0 small, 2 large, anything else medium. A kind outside 0..11 makes
// nothing.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// Makes either system that does not exist, and the types unless they were made.
void Effect_CreateSystems();
// Makes the 35 types (in the lowest free type ids).
void Effect_CreateTypes();
// Removes the particles of both systems (effect_clear and every room start).
void Effect_Clear();
// The factor F: 1 unless the room speed S and the frames counted over the last second P both
// exceed 30; then 30 / S while S / P < 1.2, else 30 / P.
float Effect_SizeFactor();
float Effect_SizeFactorOf(int32_t roomSpeed, int32_t framesPerSecond);
// The two systems' ids (-1 before the first effect).
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
// Freeing every type or every system takes the effects' with them: they are made again on the
// next effect.
void Effect_ForgetTypes();
void Effect_ForgetSystems();
