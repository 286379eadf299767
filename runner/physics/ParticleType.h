// Particle types, the templates particles are made from, and the making of one particle:
// the type table and its setters, the random values of the three distributions, and the colour
// rule that creation and the step apply. Main thread only; an id that names no type does
// nothing. Angles are degrees counter-clockwise (screen y grows downward), colours 24-bit with
// red in the low byte.
#pragma once
#include <cstdint>

// The built-in shapes (the pt_shape_ constants), the index of their textures.
enum ParticleShape : int32_t {
    PT_SHAPE_PIXEL = 0, PT_SHAPE_DISK, PT_SHAPE_SQUARE, PT_SHAPE_LINE, PT_SHAPE_STAR, PT_SHAPE_CIRCLE,
    PT_SHAPE_RING, PT_SHAPE_SPHERE, PT_SHAPE_FLARE, PT_SHAPE_SPARK, PT_SHAPE_EXPLOSION, PT_SHAPE_CLOUD,
    PT_SHAPE_SMOKE, PT_SHAPE_SNOW,
    PT_SHAPE_COUNT
};

// The distributions of Particle_RandomValue (ps_distr_linear, _gaussian, _invgaussian).
enum ParticleDistribution : int32_t { PS_DISTR_LINEAR = 0, PS_DISTR_GAUSSIAN = 1, PS_DISTR_INVGAUSSIAN = 2 };

struct ParticleType {
    int32_t sprite;        // -1: the shape is drawn
    uint8_t animate;
    uint8_t stretch;
    uint8_t randomFrame;
    int32_t shape;
    float sizeMin, sizeMax, sizeIncrement, sizeWiggle;
    float xScale, yScale;
    int32_t lifeMin, lifeMax;
    int32_t deathType, deathNumber;
    int32_t stepType, stepNumber;
    float speedMin, speedMax, speedIncrement, speedWiggle;
    float directionMin, directionMax, directionIncrement, directionWiggle;
    float gravityAmount, gravityDirection;
    float orientationMin, orientationMax, orientationIncrement, orientationWiggle;
    uint8_t orientationRelative;
    // 0 one colour, 1 two blended over the life, 2 three, 3 random RGB, 4 random HSV, 5 a
    // random mix of two.
    int32_t colourMode;
    uint32_t colour[6];
    float alphaStart, alphaMiddle, alphaEnd;
    uint8_t additive;
};

struct Particle {
    uint8_t alive;
    int32_t type;
    int32_t age;
    int32_t life;
    float x, y;              // relative to the system's position
    float previousX, previousY;
    float speed, direction, orientation;
    uint32_t colour;
    float alpha;
    float size;
    int32_t frameOffset;
    int32_t wiggleOffset;    // 0..99999: the particle's place in the wiggle cycles
};

// ---- The type table ---------------------------------------------------------------------------
int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t id);
// Every field back to its default (the last three colour parameters stay).
void ParticleType_Clear(int32_t id);
bool ParticleType_Exists(int32_t id);
// The record of an existing type, else null.
ParticleType* ParticleType_Get(int32_t id);
// Frees every type and the table; the effects make their types again on their next use.
void ParticleType_FreeAll();

// ---- Setters: values are stored as given ------------------------------------------------------
void ParticleType_SetShape(int32_t id, int32_t shape);
void ParticleType_SetSprite(int32_t id, int32_t sprite, bool animate, bool stretch, bool randomFrame);
void ParticleType_SetSize(int32_t id, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetScale(int32_t id, float x, float y);
void ParticleType_SetLife(int32_t id, int32_t minimum, int32_t maximum);
void ParticleType_SetStep(int32_t id, int32_t number, int32_t type);
void ParticleType_SetDeath(int32_t id, int32_t number, int32_t type);
void ParticleType_SetSpeed(int32_t id, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetDirection(int32_t id, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetOrientation(int32_t id, float minimum, float maximum, float increment, float wiggle,
                                 bool relative);
void ParticleType_SetGravity(int32_t id, float amount, float direction);
void ParticleType_SetColour1(int32_t id, uint32_t c1);
void ParticleType_SetColour2(int32_t id, uint32_t c1, uint32_t c2);
void ParticleType_SetColour3(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3);
void ParticleType_SetColourRGB(int32_t id, int32_t redMin, int32_t redMax, int32_t greenMin, int32_t greenMax,
                               int32_t blueMin, int32_t blueMax);
void ParticleType_SetColourHSV(int32_t id, int32_t hueMin, int32_t hueMax, int32_t saturationMin,
                               int32_t saturationMax, int32_t valueMin, int32_t valueMax);
void ParticleType_SetColourMix(int32_t id, uint32_t c1, uint32_t c2);
void ParticleType_SetAlpha1(int32_t id, float a);
void ParticleType_SetAlpha2(int32_t id, float a, float b);
void ParticleType_SetAlpha3(int32_t id, float a, float b, float c);
void ParticleType_SetBlend(int32_t id, bool additive);

// ---- Particles ----------------------------------------------------------------------------------
// A value between minimum and maximum in the distribution (0 linear, 1 gaussian, 2 inverse
// gaussian, any other linear); an empty or reversed range answers the minimum and draws nothing.
float Particle_RandomValue(float minimum, float maximum, int32_t kind);
// Fills the record with a new particle of an existing type at (x, y).
void Particle_Create(float x, float y, int32_t typeId, Particle* particle);
// The colour from the type and the age (the type must exist).
void Particle_UpdateColour(Particle* particle);
