/*
 * Produces ready-made effects by configuring shared particle types and then creating particles of
 * them in one of two systems, one below and one above. Effect_Create makes sure that the systems
 * and types exist, gathers the position, colour, speed factor and size in a Burst, and hands it to
 * the function for the kind. The types are set up again at every effect, so each call uses the
 * current factor, and particles still alive from an earlier effect see the new settings wherever
 * they read their type. The system ids, type ids and made flag are file-wide state that the Forget
 * functions reset.
 */
#include "physics/ParticleEffect.h"

#include <cmath>
#include <cstdint>

#include "core/Random.h"
#include "game/GameStart.h"
#include "game/MainLoop.h"
#include "game/Room.h"
#include "physics/ParticleSystem.h"

namespace {
namespace KW_LOCAL {

// The 35 types, in the order they are made: explosions two per size, then one per size of the
// ring, ellipse, firework, smoke, smoke up, star, spark, flare and cloud, then rain and snow.
struct EffectTypes {
    // Effect_CreateTypes fills this struct as one flat run of ids, so it may hold nothing but
    // int32_t fields, and their order decides which created type each one gets.
    int32_t explosion[3][2];
    int32_t ring[3], ellipse[3], firework[3], smoke[3], smokeUp[3], star[3], spark[3], flare[3], cloud[3];
    int32_t rain, snow;
};
// Catches a field added or removed without a matching change to the count, which would make the
// flat fill miss fields or write past the end.
static_assert(sizeof(EffectTypes) == kEffectTypeCount * sizeof(int32_t));

// Here -1 stands for a system not made yet or forgotten.
int32_t s_Below = -1, s_Above = -1;
bool s_TypesMade = false;
EffectTypes s_Types;

// 0 small, 2 large, any other size medium.
int SizeIndex(int32_t size) { return size == 0 ? 0 : size == 2 ? 2 : 1; }

// A count of steps: the nearest whole number, halves to even, held inside 32 bits.
int32_t Whole(double v) {
    const double r = std::nearbyint(v);
    // The negated test sends NaN to INT32_MIN along with values that are too low.
    if (!(r > -2147483648.0)) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

struct RoomFacts {
    // The zeros stand when there is no current room; the size factor is then 1 and rain and snow
    // get a life of 0.
    int32_t speed = 0, width = 0, height = 0;
};
RoomFacts CurrentRoom() {
    RoomFacts facts;
    if (const CGameRoom* room = Run_CurrentRoom()) facts = {room->m_Speed, room->m_Width, room->m_Height};
    return facts;
}

// What an effect is made with: where, in which system, what colour, and the factor.
struct Burst {
    int32_t system;
    float x, y;
    uint32_t colour;
    // Speeds and growth are multiplied by this factor and lives divided by it, so an effect looks
    // alike at higher step rates. With 0.5, a speed of 2 for 10 steps becomes 1 for 20 steps, the
    // same distance of 20. It must not be 0.
    float f;
    int size;

    // [n / F]
    int32_t Life(float n) const { return Whole(static_cast<double>(n) / f); }
    void Make(int32_t type, int64_t number) const { Make(type, number, colour); }
    void Make(int32_t type, int64_t number, uint32_t c) const {
        ParticleSystem_CreateParticlesColour(system, x, y, type, c, number);
    }
    void MakeAt(int32_t type, float px, float py) const {
        ParticleSystem_CreateParticlesColour(system, px, py, type, colour, 1);
    }
};

// Makes two layers: twenty particles flying out in the effect's colour, then one black particle
// that is given no speed. Each size has its own pair of types, so a small explosion does not alter
// the particles of a large one.
void Explosion(const Burst& b) {
    struct Size {
        float s, i1, v, vi, l1, l2, i2, m;
    };
    // The columns l1 and l2 bound the life of the flying particles, and m is the fixed life of the
    // black one. The growth of the two layers comes from i1 and i2.
    static const Size sizes[3] = {{0.1f, 0.05f, 2, -0.1f, 10, 15, 0.1f, 15},
                                  {0.3f, 0.1f, 4, -0.18f, 12, 17, 0.2f, 17},
                                  {0.4f, 0.2f, 7, -0.2f, 15, 20, 0.4f, 20}};
    const Size& z = sizes[b.size];
    const int32_t first = s_Types.explosion[b.size][0], second = s_Types.explosion[b.size][1];
    ParticleType_SetShape(first, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(first, z.s, z.s, z.i1 * b.f, 0);
    ParticleType_SetOrientation(first, 0, 360, 0, 0, false);
    ParticleType_SetDirection(first, 0, 360, 0, 0);
    ParticleType_SetSpeed(first, z.v * b.f, z.v * b.f, z.vi * b.f, 0);
    ParticleType_SetAlpha2(first, 0.6f, 0.0f);
    ParticleType_SetLife(first, b.Life(z.l1), b.Life(z.l2));
    b.Make(first, 20);
    ParticleType_SetShape(second, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(second, z.s, z.s, z.i2 * b.f, 0);
    ParticleType_SetOrientation(second, 0, 360, 0, 0, false);
    ParticleType_SetAlpha2(second, 0.8f, 0.0f);
    ParticleType_SetLife(second, b.Life(z.m), b.Life(z.m));
    // The explicit 0x000000 replaces the colour passed to the effect.
    b.Make(second, 1, 0x000000);
}

// Both start at size 0 and grow while fading out. The ellipse is the same ring shape drawn at half
// height, with faster growth; since it has its own types, its scale never reaches the rings.
void RingOrEllipse(const Burst& b, bool ellipse) {
    static const float ringGrowth[3] = {0.15f, 0.25f, 0.4f}, ellipseGrowth[3] = {0.2f, 0.35f, 0.6f};
    static const float lives[3][2] = {{10, 12}, {13, 15}, {18, 20}};
    const int32_t t = ellipse ? s_Types.ellipse[b.size] : s_Types.ring[b.size];
    ParticleType_SetShape(t, PT_SHAPE_RING);
    ParticleType_SetAlpha2(t, 1.0f, 0.0f);
    ParticleType_SetSize(t, 0, 0, (ellipse ? ellipseGrowth : ringGrowth)[b.size] * b.f, 0);
    ParticleType_SetLife(t, b.Life(lives[b.size][0]), b.Life(lives[b.size][1]));
    if (ellipse) ParticleType_SetScale(t, 1.0f, 0.5f);
    b.Make(t, 1);
}

void Firework(const Burst& b) {
    struct Size {
        float v, l1, l2, g;
        int32_t n;
    };
    static const Size sizes[3] = {{3, 15, 25, 0.1f, 75}, {6, 20, 30, 0.15f, 150}, {8, 30, 40, 0.17f, 250}};
    const Size& z = sizes[b.size];
    // One type serves every size.
    const int32_t t = s_Types.firework[1];
    // Because the type is shared, a firework of another size changes the settings for particles
    // still in flight.
    ParticleType_SetShape(t, PT_SHAPE_FLARE);
    ParticleType_SetSize(t, 0.1f, 0.2f, 0, 0);
    // Speeds start at 0.5 rather than at the top speed, so the burst fills its inside instead of
    // forming a thin ring.
    ParticleType_SetSpeed(t, 0.5f * b.f, z.v * b.f, 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    ParticleType_SetAlpha2(t, 1.0f, 0.4f);
    ParticleType_SetLife(t, b.Life(z.l1), b.Life(z.l2));
    ParticleType_SetGravity(t, z.g * b.f, 270);
    b.Make(t, z.n);
}

void Smoke(const Burst& b, bool up) {
    struct Size {
        float a, bMax, l, u1, u2;
        int32_t n, h;
    };
    static const Size sizes[3] = {{0.2f, 0.4f, 25, 3, 4, 6, 5}, {0.4f, 0.7f, 30, 5, 6, 11, 15},
                                  {0.4f, 1.0f, 50, 6, 7, 16, 30}};
    const Size& z = sizes[b.size];
    const int32_t t = up ? s_Types.smokeUp[b.size] : s_Types.smoke[b.size];
    ParticleType_SetShape(t, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(t, z.a, z.bMax, -0.01f * b.f, 0);
    ParticleType_SetAlpha2(t, 0.4f, 0.0f);
    ParticleType_SetLife(t, b.Life(z.l), b.Life(z.l));
    // Only rising smoke gets a speed and direction. Plain smoke uses separate types, so these
    // settings cannot set it moving.
    if (up) {
        ParticleType_SetSpeed(t, z.u1 * b.f, z.u2 * b.f, 0, 0);
        ParticleType_SetDirection(t, 90, 90, 0, 0);
    }
    for (int32_t i = 0; i < z.n; ++i) {
        // The vertical offset is drawn before the horizontal one; swapping the lines would change
        // the pattern a given random sequence makes. Subtracting h centres the puffs on the
        // position: for a small effect h is 5, so a draw from Random_Int(10) is moved back by 5.
        const auto ry = static_cast<float>(Random_Int(2 * z.h));
        const auto rx = static_cast<float>(Random_Int(2 * z.h));
        b.MakeAt(t, b.x - static_cast<float>(z.h) + rx, b.y - static_cast<float>(z.h) + ry);
    }
}

// The star, the spark and the flare: one turning particle that shrinks.
void Sparkle(const Burst& b, const int32_t (&types)[3], int32_t shape) {
    // Each size divided by its shrink rate equals its life: 0.4 / 0.02 = 20, 0.75 / 0.03 = 25 and
    // 1.2 / 0.04 = 30. Change one of these and the other two need another look.
    static const float sizes[3] = {0.4f, 0.75f, 1.2f}, growth[3] = {-0.02f, -0.03f, -0.04f}, lives[3] = {20, 25, 30};
    const int32_t t = types[b.size];
    const float s = sizes[b.size];
    // The small star's range is set reversed, which gives every particle its minimum.
    const float sMax = shape == PT_SHAPE_STAR && b.size == 0 ? 0.3f : s;
    ParticleType_SetShape(t, shape);
    ParticleType_SetSize(t, s, sMax, growth[b.size] * b.f, 0);
    ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
    ParticleType_SetLife(t, b.Life(lives[b.size]), b.Life(lives[b.size]));
    b.Make(t, 1);
}

// Makes one wide, flat particle of constant size whose alpha rises from 0 to 0.3 and falls back to
// 0, so it neither pops in nor vanishes abruptly.
void Cloud(const Burst& b) {
    static const float sizes[3] = {2, 4, 8};
    const int32_t t = s_Types.cloud[b.size];
    ParticleType_SetShape(t, PT_SHAPE_EXPLOSION);
    ParticleType_SetSize(t, sizes[b.size], sizes[b.size], 0, 0);
    ParticleType_SetScale(t, 1.0f, 0.5f);
    ParticleType_SetAlpha3(t, 0.0f, 0.3f, 0.0f);
    ParticleType_SetLife(t, b.Life(100), b.Life(100));
    b.Make(t, 1);
}

// Rain and snow fall over the whole room from just above its top edge; the position given is
// not used.
void Weather(const Burst& b, bool snow) {
    static const int32_t rainDrops[3] = {2, 5, 9}, snowFlakes[3] = {1, 3, 7};
    const RoomFacts room = CurrentRoom();
    const int32_t t = snow ? s_Types.snow : s_Types.rain;
    if (snow) {
        ParticleType_SetShape(t, PT_SHAPE_SNOW);
        ParticleType_SetSize(t, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(t, 0.6f);
        ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
        ParticleType_SetSpeed(t, 2.5f * b.f, 3.0f * b.f, 0, 0);
        ParticleType_SetDirection(t, 240, 300, 0, 20);
    } else {
        ParticleType_SetShape(t, PT_SHAPE_LINE);
        ParticleType_SetSize(t, 0.2f, 0.3f, 0, 0);
        ParticleType_SetOrientation(t, 0, 0, 0, 0, true);
        ParticleType_SetSpeed(t, 7.0f * b.f, 7.0f * b.f, 0, 0);
        ParticleType_SetDirection(t, 260, 260, 0, 0);
        ParticleType_SetAlpha1(t, 0.4f);
    }
    // The life follows the room height so that drops can cross it. In a room 480 high with factor
    // 1, rain lives 96 steps at speed 7, a path of 672; snow lives 240 steps at 2.5 or more, at
    // least 600.
    const int32_t life = Whole(room.height * (snow ? 0.5 : 0.2) / b.f);
    ParticleType_SetLife(t, life, life);
    const int32_t n = (snow ? snowFlakes : rainDrops)[b.size];
    for (int32_t i = 0; i < n; ++i) {
        const double r20 = Random_Real(20.0);
        const double r1 = Random_Real(1.0);
        // The start range is wider than the room because the fall is slanted. For a width of 640,
        // rain starts from 0 up to 768 and snow from -60 up to 708.
        const double x = r1 * 1.2 * room.width - (snow ? 60.0 : 0.0);
        // The height lands between -30 and -10, above the top edge, so drops do not appear in view
        // at different heights.
        b.MakeAt(t, static_cast<float>(x), static_cast<float>(r20 - 30.0));
    }
}

}  // namespace KW_LOCAL
}  // namespace

float Effect_SizeFactorOf(int32_t roomSpeed, int32_t framesPerSecond) {
    // Slow rooms, or a low measured rate, keep the factor at 1. Past this line both values exceed
    // 30, so the result lies between 0 and 1 and the divisions by it hold.
    if (roomSpeed <= 30 || framesPerSecond <= 30) return 1.0f;
    const float s = static_cast<float>(roomSpeed), p = static_cast<float>(framesPerSecond);
    // The room speed counts while the measured rate nearly keeps up, otherwise the measured rate
    // does. Speed 60 at 60 frames gives 30 / 60 = 0.5; speed 60 at 40 frames has a ratio of 1.5
    // and gives 30 / 40 = 0.75.
    return s / p < 1.2000000476837158f ? 30.0f / s : 30.0f / p;
}

float Effect_SizeFactor() { return Effect_SizeFactorOf(KW_LOCAL::CurrentRoom().speed, g_FrameTiming.fps); }

// Makes a full new set on every call and overwrites the ids held before, without destroying the
// old types. Effect_CreateSystems therefore calls it only while the flag is clear.
void Effect_CreateTypes() {
    KW_LOCAL::s_TypesMade = true;
    int32_t* ids = &KW_LOCAL::s_Types.explosion[0][0];
    for (int32_t i = 0; i < kEffectTypeCount; ++i) ids[i] = ParticleType_Create();
}

void Effect_CreateSystems() {
    using namespace KW_LOCAL;
    // A system destroyed elsewhere is replaced here at the next effect. The depth is set only on
    // creation, so a depth changed later stays.
    if (!ParticleSystem_Exists(s_Below)) {
        s_Below = ParticleSystem_Create();
        ParticleSystem_SetDepth(s_Below, kEffectBelowDepth);
    }
    if (!ParticleSystem_Exists(s_Above)) {
        s_Above = ParticleSystem_Create();
        ParticleSystem_SetDepth(s_Above, kEffectAboveDepth);
    }
    // Unlike the systems, the types are not looked up; the flag alone tells whether their ids can
    // be used.
    if (!s_TypesMade) Effect_CreateTypes();
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour) {
    using namespace KW_LOCAL;
    // Must come before the Burst is built, which copies the system id: on first use that id would
    // still be -1.
    Effect_CreateSystems();
    const Burst b{below ? s_Below : s_Above, x, y, colour, Effect_SizeFactor(), SizeIndex(size)};
    switch (kind) {
        case EF_EXPLOSION: Explosion(b); break;
        case EF_RING: RingOrEllipse(b, false); break;
        case EF_ELLIPSE: RingOrEllipse(b, true); break;
        case EF_FIREWORK: Firework(b); break;
        case EF_SMOKE: Smoke(b, false); break;
        case EF_SMOKEUP: Smoke(b, true); break;
        case EF_STAR: Sparkle(b, s_Types.star, PT_SHAPE_STAR); break;
        case EF_SPARK: Sparkle(b, s_Types.spark, PT_SHAPE_SPARK); break;
        case EF_FLARE: Sparkle(b, s_Types.flare, PT_SHAPE_FLARE); break;
        case EF_CLOUD: Cloud(b); break;
        case EF_RAIN: Weather(b, false); break;
        case EF_SNOW: Weather(b, true); break;
        // An unknown kind creates no particles, though the systems and types have been made by
        // now.
        default: break;
    }
}

// Keeps both system ids and the types, so later effects go on using them.
void Effect_Clear() {
    ParticleSystem_ClearParticles(KW_LOCAL::s_Below);
    ParticleSystem_ClearParticles(KW_LOCAL::s_Above);
}

int32_t Effect_BelowSystem() { return KW_LOCAL::s_Below; }
int32_t Effect_AboveSystem() { return KW_LOCAL::s_Above; }

// Destroys nothing: the old ids stay in s_Types until the next effect makes a new set over them.
void Effect_ForgetTypes() { KW_LOCAL::s_TypesMade = false; }

// Drops the ids without destroying the systems, so the next effect creates two new ones.
void Effect_ForgetSystems() { KW_LOCAL::s_Below = KW_LOCAL::s_Above = -1; }
