/*
 * Keeps the table of particle types and the setters that fill their fields. Particles hold a
 * type's id and not a copy of it, and the step looks the type up each time, so a change to
 * increments, wiggle, gravity, spawning or alpha also reaches particles already alive. The setters
 * share one path: find the record by id, store the values unchecked, or do nothing when the id
 * names no type.
 */
#include "physics/ParticleType.h"

#include <initializer_list>

#include "physics/ParticleEffect.h"
#include "physics/ParticleSlotTable.h"

namespace {
namespace KW_LOCAL {

ParticleSlotTable<ParticleType> s_Types;

}  // namespace KW_LOCAL
}  // namespace

// The defaults are needed on top of the zero-filled record, which would otherwise have zero size,
// life and alpha.
int32_t ParticleType_Create() {
    const int32_t id = KW_LOCAL::s_Types.Add();
    ParticleType_Clear(id);
    return id;
}

// Living particles of the type keep its id. While the slot is empty they still age and die, but
// neither move nor spawn. Should a new type take the slot, they follow that one.
void ParticleType_Destroy(int32_t id) {
    if (!KW_LOCAL::s_Types.Exists(id)) return;
    ParticleType_Clear(id);
    KW_LOCAL::s_Types.Remove(id);
}

void ParticleType_Clear(int32_t id) {
    KW_LOCAL::s_Types.With(id, [](ParticleType& t) {
        t.sprite = -1;
        t.animate = 1;
        t.stretch = 0;
        t.randomFrame = 0;
        t.shape = PT_SHAPE_PIXEL;
        t.sizeMin = t.sizeMax = 1.0f;
        t.sizeIncrement = t.sizeWiggle = 0.0f;
        t.xScale = t.yScale = 1.0f;
        t.lifeMin = t.lifeMax = 100;
        // Type 0 can be a real type; it is the number 0 that turns the death and step spawns off.
        t.deathType = t.deathNumber = 0;
        t.stepType = t.stepNumber = 0;
        t.speedMin = t.speedMax = t.speedIncrement = t.speedWiggle = 0.0f;
        t.directionMin = t.directionMax = t.directionIncrement = t.directionWiggle = 0.0f;
        t.gravityAmount = 0.0f;
        // 270 degrees points down the screen, but has no effect until an amount is set.
        t.gravityDirection = 270.0f;
        t.orientationMin = t.orientationMax = t.orientationIncrement = t.orientationWiggle = 0.0f;
        t.orientationRelative = 0;
        t.colourMode = 0;
        t.colour[0] = t.colour[1] = t.colour[2] = 0xFFFFFFu;
        t.alphaStart = t.alphaMiddle = t.alphaEnd = 1.0f;
        t.additive = 0;
    });
}

bool ParticleType_Exists(int32_t id) { return KW_LOCAL::s_Types.Exists(id); }

ParticleType* ParticleType_Get(int32_t id) { return KW_LOCAL::s_Types.Get(id); }

// Removing the records is enough, as a type owns no other memory. The effects must forget their
// ids, which new types could otherwise take over.
void ParticleType_FreeAll() {
    using namespace KW_LOCAL;
    for (int32_t id = 0; id < s_Types.length; ++id) {
        if (s_Types.slots[id] != nullptr) s_Types.Remove(id);
    }
    s_Types.FreeTable();
    Effect_ForgetTypes();
}

// Dropping the sprite is what makes the shape show. ParticleType_SetSprite leaves the shape
// stored, so setting sprite -1 there brings it back.
void ParticleType_SetShape(int32_t id, int32_t shape) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) {
        t.shape = shape;
        t.sprite = -1;
    });
}

void ParticleType_SetSprite(int32_t id, int32_t sprite, bool animate, bool stretch, bool randomFrame) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) {
        t.sprite = sprite;
        t.animate = animate;
        t.stretch = stretch;
        t.randomFrame = randomFrame;
    });
}

void ParticleType_SetSize(int32_t id, float minimum, float maximum, float increment, float wiggle) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) {
        t.sizeMin = minimum, t.sizeMax = maximum, t.sizeIncrement = increment, t.sizeWiggle = wiggle;
    });
}

void ParticleType_SetScale(int32_t id, float x, float y) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) { t.xScale = x, t.yScale = y; });
}

// The step raises the age before comparing it with the life, so a particle with a life of 1 or
// less dies in its first step.
void ParticleType_SetLife(int32_t id, int32_t minimum, int32_t maximum) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) { t.lifeMin = minimum, t.lifeMax = maximum; });
}

// A negative number is a chance: -4 spawns one particle in about one step out of four. Naming the
// type itself is accepted here, but the step reports an error instead of spawning.
void ParticleType_SetStep(int32_t id, int32_t number, int32_t type) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) { t.stepNumber = number, t.stepType = type; });
}

// Unlike the step spawn, a type may name itself here; the system's particle limit then bounds the
// chain.
void ParticleType_SetDeath(int32_t id, int32_t number, int32_t type) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) { t.deathNumber = number, t.deathType = type; });
}

// The increment changes the stored speed every step, while the wiggle only sways the distance
// moved, over 20 steps. Speed 5 with wiggle 2 moves between 3 and 7 a step.
void ParticleType_SetSpeed(int32_t id, float minimum, float maximum, float increment, float wiggle) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) {
        t.speedMin = minimum, t.speedMax = maximum, t.speedIncrement = increment, t.speedWiggle = wiggle;
    });
}

// The wiggle swings the heading by up to that many degrees to either side over 24 steps, without
// changing the stored direction.
void ParticleType_SetDirection(int32_t id, float minimum, float maximum, float increment, float wiggle) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) {
        t.directionMin = minimum, t.directionMax = maximum;
        t.directionIncrement = increment, t.directionWiggle = wiggle;
    });
}

void ParticleType_SetOrientation(int32_t id, float minimum, float maximum, float increment, float wiggle,
                                 bool relative) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) {
        t.orientationMin = minimum, t.orientationMax = maximum;
        t.orientationIncrement = increment, t.orientationWiggle = wiggle;
        t.orientationRelative = relative;
    });
}

// The amount is added to the motion as a vector each step. At rest, 0.5 towards 270 gives a speed
// of 0.5 downward after one step, 1 after two. An amount of 0 skips this.
void ParticleType_SetGravity(int32_t id, float amount, float direction) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) { t.gravityAmount = amount, t.gravityDirection = direction; });
}

namespace {
namespace KW_LOCAL {

// A colour mode with its first parameters; the others keep their values.
void SetColours(int32_t id, int32_t mode, std::initializer_list<uint32_t> values) {
    s_Types.With(id, [&](ParticleType& t) {
        t.colourMode = mode;
        int32_t i = 0;
        // There is no bounds check: a caller may pass at most the six values the array holds.
        for (uint32_t v : values) t.colour[i++] = v;
    });
}

}  // namespace KW_LOCAL
}  // namespace

void ParticleType_SetColour1(int32_t id, uint32_t c1) { KW_LOCAL::SetColours(id, 0, {c1}); }
void ParticleType_SetColour2(int32_t id, uint32_t c1, uint32_t c2) { KW_LOCAL::SetColours(id, 1, {c1, c2}); }
void ParticleType_SetColour3(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3) { KW_LOCAL::SetColours(id, 2, {c1, c2, c3}); }

void ParticleType_SetColourRGB(int32_t id, int32_t redMin, int32_t redMax, int32_t greenMin, int32_t greenMax,
                               int32_t blueMin, int32_t blueMax) {
    // In this mode the slots hold plain range ends, minimum before maximum for each channel, not
    // packed colours. The casts are required because a braced list refuses the narrowing from
    // signed to unsigned.
    KW_LOCAL::SetColours(id, 3,
               {static_cast<uint32_t>(redMin), static_cast<uint32_t>(redMax), static_cast<uint32_t>(greenMin),
                static_cast<uint32_t>(greenMax), static_cast<uint32_t>(blueMin), static_cast<uint32_t>(blueMax)});
}

void ParticleType_SetColourHSV(int32_t id, int32_t hueMin, int32_t hueMax, int32_t saturationMin,
                               int32_t saturationMax, int32_t valueMin, int32_t valueMax) {
    KW_LOCAL::SetColours(id, 4,
               {static_cast<uint32_t>(hueMin), static_cast<uint32_t>(hueMax), static_cast<uint32_t>(saturationMin),
                static_cast<uint32_t>(saturationMax), static_cast<uint32_t>(valueMin),
                static_cast<uint32_t>(valueMax)});
}

// Stores the same two slots as ParticleType_SetColour2; only the mode tells a mix from a blend
// over the life.
void ParticleType_SetColourMix(int32_t id, uint32_t c1, uint32_t c2) { KW_LOCAL::SetColours(id, 5, {c1, c2}); }

void ParticleType_SetAlpha1(int32_t id, float a) { ParticleType_SetAlpha3(id, a, a, a); }

// The midpoint makes the two halves of the fade one straight line: from 1 to 0 the middle is 0.5,
// and at age 25 of 100 the alpha is 0.75.
void ParticleType_SetAlpha2(int32_t id, float a, float b) { ParticleType_SetAlpha3(id, a, (a + b) * 0.5f, b); }

// The step blends from a to b over the first half of the life and from b to c over the second, so
// b is reached exactly at half the life.
void ParticleType_SetAlpha3(int32_t id, float a, float b, float c) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) { t.alphaStart = a, t.alphaMiddle = b, t.alphaEnd = c; });
}

void ParticleType_SetBlend(int32_t id, bool additive) {
    KW_LOCAL::s_Types.With(id, [&](ParticleType& t) { t.additive = additive; });
}
