// libFuzzer target: the physics particle system's behaviours. The input describes a world (the
// particles' radius, density and damping, gravity and its scale, the time step, a maximum count,
// a floor and a falling box) and a list of things a game does to its particles: groups of any
// flags and group flags in circles, boxes and convex polygons (now and then far out or huge),
// single particles and rows of them, joins, deletions, flag changes and steps. After each step
// every position and velocity must be a finite number, and a run may not take time out of
// proportion to the particles it steps (and the pairs of them that touch: a step's work).
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/fuzz/FuzzSupport.h"
#include "physics/PhysicsParticleSystem.h"

namespace {
namespace KW_LOCAL {

// The most particles a run makes, and the most steps it takes.
constexpr int32_t kMaxParticles = 4000;
constexpr int32_t kMaxSteps = 240;
// What a run may cost: a fixed part and a part for each particle made, and each particle and
// pair of touching particles a step handles. Natively a particle costs tens of microseconds at
// the most; the sanitizers slow that many times over and the machine may be busy, so only
// costs a hundred times what they should be are caught.
constexpr double kBaseSeconds = 5.0;
constexpr double kSecondsPerItem = 3e-3;

// Reads the input from its front; past its end every value is 0.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_At >= m_Size; }
    uint8_t U8() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    // Little-endian; the low part is read first.
    uint16_t U16() {
        const uint16_t low = U8();
        return static_cast<uint16_t>(low | (U8() << 8));
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | (static_cast<uint32_t>(U16()) << 16);
    }
    // A value from lo to hi in 256 steps.
    float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(U8()) / 255.0f; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// Writes an input the reader reads back.
class Writer {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v)), U8(static_cast<uint8_t>(v >> 8)); }
    void U32(uint32_t v) { U16(static_cast<uint16_t>(v)), U16(static_cast<uint16_t>(v >> 16)); }
    // The step of Reader::Range nearest to value.
    void Range(float lo, float hi, float value) {
        U8(static_cast<uint8_t>(std::lround(std::fmin(std::fmax((value - lo) / (hi - lo), 0.0f), 1.0f) * 255.0f)));
    }
    std::vector<uint8_t> bytes;
};

enum Op : uint8_t { kGroup, kParticle, kRow, kJoin, kDeleteGroup, kDeleteInCircle, kSetFlags, kStep, kOpCount };
enum ShapeKind : uint8_t { kCircle, kBox, kPolygon, kFarPolygon, kHugeCircle, kShapeCount };

// The world's settings, in the order the input gives them.
struct Settings {
    float radius, density, damping, gravityScale, gravityY, stepsPerSecond;
    uint16_t maxCount;
    uint8_t bodies;  // bit 0: a static floor; bit 1: a dynamic box above it
};

Settings ReadSettings(Reader& in) {
    Settings s;
    s.radius = in.Range(0.05f, 1.0f);
    s.density = in.Range(0.1f, 5.0f);
    s.damping = in.Range(0.0f, 2.0f);
    s.gravityScale = in.Range(-2.0f, 2.0f);
    s.gravityY = in.Range(-20.0f, 20.0f);
    s.stepsPerSecond = in.Range(15.0f, 240.0f);
    s.maxCount = in.U16();
    s.bodies = in.U8();
    return s;
}

void WriteSettings(Writer& out, const Settings& s) {
    out.Range(0.05f, 1.0f, s.radius);
    out.Range(0.1f, 5.0f, s.density);
    out.Range(0.0f, 2.0f, s.damping);
    out.Range(-2.0f, 2.0f, s.gravityScale);
    out.Range(-20.0f, 20.0f, s.gravityY);
    out.Range(15.0f, 240.0f, s.stepsPerSecond);
    out.U16(s.maxCount);
    out.U8(s.bodies);
}

// A group as the input gives it: flags, group flags, place (metres), angle (radians), velocity,
// turning, strength, and the shape: its kind, two sizes, polygon corners and a stretch.
struct GroupMade {
    uint32_t flags;
    uint8_t groupFlags;
    float x, y, angle, vx, vy, turning, strength;
    uint8_t kind;
    float a, b;
    uint8_t corners;
};

GroupMade ReadGroup(Reader& in) {
    GroupMade g;
    g.flags = in.U32();
    g.groupFlags = in.U8();
    g.x = in.Range(-20.0f, 20.0f);
    g.y = in.Range(-20.0f, 20.0f);
    g.angle = in.Range(-3.2f, 3.2f);
    g.vx = in.Range(-20.0f, 20.0f);
    g.vy = in.Range(-20.0f, 20.0f);
    g.turning = in.Range(-10.0f, 10.0f);
    g.strength = in.Range(0.0f, 2.0f);
    g.kind = static_cast<uint8_t>(in.U8() % kShapeCount);
    g.a = in.Range(0.1f, 8.0f);
    g.b = in.Range(0.1f, 8.0f);
    g.corners = static_cast<uint8_t>(3 + in.U8() % 6);
    return g;
}

void WriteGroup(Writer& out, const GroupMade& g) {
    out.U8(kGroup);
    out.U32(g.flags);
    out.U8(g.groupFlags);
    out.Range(-20.0f, 20.0f, g.x);
    out.Range(-20.0f, 20.0f, g.y);
    out.Range(-3.2f, 3.2f, g.angle);
    out.Range(-20.0f, 20.0f, g.vx);
    out.Range(-20.0f, 20.0f, g.vy);
    out.Range(-10.0f, 10.0f, g.turning);
    out.Range(0.0f, 2.0f, g.strength);
    out.U8(g.kind);
    out.Range(0.1f, 8.0f, g.a);
    out.Range(0.1f, 8.0f, g.b);
    out.U8(static_cast<uint8_t>(g.corners - 3));
}

// A convex polygon of n corners on an ellipse of half axes a and b around (cx, cy); the caller
// keeps the corners far enough apart in floats for the library to keep every one.
b2PolygonShape Polygon(int n, float a, float b, float cx, float cy) {
    b2Vec2 corners[b2_maxPolygonVertices];
    for (int i = 0; i < n; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        corners[i] = b2Vec2(cx + a * std::cos(t), cy + b * std::sin(t));
    }
    b2PolygonShape polygon;
    polygon.Set(corners, n);
    polygon.m_radius = 0.01f;
    return polygon;
}

void MakeGroup(PhysicsParticleSystem& system, std::vector<PhysicsParticleGroup*>& groups, const GroupMade& g) {
    b2CircleShape circle;
    b2PolygonShape polygon;
    PhysicsParticleGroupDef def;
    def.flags = g.flags & 0x3FFFFu;
    def.groupFlags = g.groupFlags & 0xFu;
    def.position = b2Vec2(g.x, g.y);
    def.angle = g.angle;
    def.linearVelocity = b2Vec2(g.vx, g.vy);
    def.angularVelocity = g.turning;
    def.strength = g.strength;
    switch (g.kind) {
    case kCircle:
        circle.m_radius = g.a;
        def.shape = &circle;
        break;
    case kBox:
        polygon.SetAsBox(g.a, g.b);
        def.shape = &polygon;
        break;
    case kPolygon:
        polygon = Polygon(g.corners, g.a, g.b, 0.0f, 0.0f);
        def.shape = &polygon;
        break;
    case kFarPolygon:
        // Where floats are metres apart (the grid's lines move on by the floats there), large
        // enough for its corners to stay apart in floats.
        polygon = Polygon(g.corners, 100.0f + 10.0f * g.a, 100.0f + 10.0f * g.b, 2.0e7f, -1.0e7f);
        def.shape = &polygon;
        break;
    default:
        circle.m_radius = 1.0e30f * g.a;
        def.shape = &circle;
        break;
    }
    if (PhysicsParticleGroup* made = system.CreateGroup(def)) groups.push_back(made);
}

void Check(const PhysicsParticleSystem& system, int step) {
    for (int32_t i = 0; i < system.Count(); ++i) {
        const b2Vec2 p = system.m_Positions[static_cast<size_t>(i)], v = system.m_Velocities[static_cast<size_t>(i)];
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y)) continue;
        std::fprintf(stderr, "particle %d of %d is at (%g, %g) moving (%g, %g) after step %d\n", i, system.Count(),
                     p.x, p.y, v.x, v.y, step);
        __builtin_trap();
    }
}

// Seeds: the scenes of faults once found.
void WriteSeeds(const std::string& folder) {
    const Settings water{0.345f, 2.6f, 1.0f, 1.0f, 10.0f, 30.0f, 0, 1};
    // Barrier springs resting on a floor with water falling on them: the barrier's pushes fed
    // each other until the particles' speeds were no numbers.
    {
        Writer w;
        WriteSettings(w, water);
        WriteGroup(w, {PARTICLE_SPRING | PARTICLE_BARRIER, 0, 2, 14, 2.19f, 0, 0, 0, 0.16f, kBox, 1.7f, 6.2f, 3});
        WriteGroup(w, {0, 0, 7, 0, 2.4f, 0, 0, 0, 1, kBox, 7.3f, 6.5f, 3});
        w.U8(kStep), w.U8(kMaxSteps - 1);
        Fuzz_WriteSeed(folder, "barrier_springs_under_water.bin", w.bytes);
    }
    // Barrier springs thrown with a solid drop and drops of colour: after 17 steps the first
    // position that was no number.
    {
        Writer w;
        WriteSettings(w, {0.345f, 2.64f, 1.64f, 1, 10, 20.8f, 0, 1});
        WriteGroup(w, {0x588, 0, 2.06f, 14.25f, 2.19f, 7.05f, 4.82f, -0.42f, 0.16f, kBox, 1.68f, 6.21f, 3});
        WriteGroup(w, {0xC80, 1, -3.92f, 0.18f, -2.66f, 3.08f, 6.35f, 4.19f, 1.35f, kCircle, 6.14f, 0, 3});
        WriteGroup(w, {0x180, 0, 7.18f, 12.96f, 2.44f, 4.4f, 1.25f, 2.8f, 0.43f, kBox, 7.27f, 6.52f, 3});
        w.U8(kStep), w.U8(120);
        Fuzz_WriteSeed(folder, "barrier_groups_thrown.bin", w.bytes);
    }
    // 400 reactive elastic particles 100 m apart: their first step searched a whole tile for
    // each of them.
    {
        Writer w;
        WriteSettings(w, {0.5f, 1, 1, 1, 0, 60, 0, 0});
        w.U8(kRow), w.U32(PARTICLE_REACTIVE | PARTICLE_ELASTIC), w.U16(400), w.U8(20), w.U16(10000);
        w.U8(kStep), w.U8(2);
        Fuzz_WriteSeed(folder, "reactive_spread.bin", w.bytes);
    }
    // A group 20,000 km out, and a circle of radius 10^30: a fill that never ended, and one
    // that must be refused.
    {
        Writer w;
        WriteSettings(w, {0.5f, 1, 1, 1, 10, 60, 0, 1});
        WriteGroup(w, {0, 0, 0, 0, 0, 0, 0, 0, 1, kFarPolygon, 5, 5, 4});
        WriteGroup(w, {PARTICLE_TENSILE, 0, 0, 0, 0, 0, 0, 0, 1, kHugeCircle, 1, 1, 3});
        WriteGroup(w, {PARTICLE_TENSILE | PARTICLE_ELASTIC, 0, 0, 0, 0.5f, 0, 0, 1, 1, kPolygon, 3, 2, 6});
        w.U8(kStep), w.U8(30);
        Fuzz_WriteSeed(folder, "far_and_huge_groups.bin", w.bytes);
    }
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_Setup();
    Fuzz_WriteSeedsWhenAsked(KW_LOCAL::WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    Reader in(data, size);
    const Settings s = ReadSettings(in);
    b2World world(b2Vec2(0.0f, s.gravityY));
    if (s.bodies & 1) {
        b2BodyDef def;
        def.position = b2Vec2(0.0f, 20.0f);
        b2PolygonShape floor;
        floor.SetAsBox(50.0f, 1.0f);
        world.CreateBody(&def)->CreateFixture(&floor, 0.0f);
    }
    if (s.bodies & 2) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = b2Vec2(1.0f, 5.0f);
        b2PolygonShape box;
        box.SetAsBox(1.5f, 0.5f);
        world.CreateBody(&def)->CreateFixture(&box, 1.0f);
    }
    PhysicsParticleSystem system(&world);
    system.m_Radius = s.radius;
    system.m_Density = s.density;
    system.m_Damping = s.damping;
    system.m_GravityScale = s.gravityScale;
    system.m_MaxCount = s.maxCount == 0 || s.maxCount > kMaxParticles ? kMaxParticles : s.maxCount;
    std::vector<PhysicsParticleGroup*> groups;
    system.onGroupDestroyed = [&groups](PhysicsParticleGroup* gone) {
        for (PhysicsParticleGroup*& g : groups)
            if (g == gone) g = nullptr;
    };
    auto group = [&](uint8_t k) -> PhysicsParticleGroup* { return groups.empty() ? nullptr : groups[k % groups.size()]; };
    const float dt = 1.0f / s.stepsPerSecond;
    const auto start = std::chrono::steady_clock::now();
    double items = 0;
    int steps = 0;
    for (int command = 0; command < 64 && !in.AtEnd(); ++command) {
        const int32_t before = system.Count();
        switch (in.U8() % kOpCount) {
        case kGroup:
            MakeGroup(system, groups, ReadGroup(in));
            break;
        case kParticle: {
            PhysicsParticleDef def;
            def.flags = in.U32() & 0x3FFFFu;
            def.position = b2Vec2(in.Range(-20.0f, 20.0f), in.Range(-20.0f, 20.0f));
            def.velocity = b2Vec2(in.Range(-20.0f, 20.0f), in.Range(-20.0f, 20.0f));
            system.CreateParticle(def);
            break;
        }
        case kRow: {
            // count particles in rows of `across`, `apart` centimetres from each other.
            PhysicsParticleDef def;
            def.flags = in.U32() & 0x3FFFFu;
            const int count = in.U16() % (kMaxParticles + 1), across = 1 + in.U8();
            const float apart = 0.01f * static_cast<float>(in.U16());
            for (int i = 0; i < count; ++i) {
                def.position = b2Vec2(apart * static_cast<float>(i % across), apart * static_cast<float>(i / across));
                system.CreateParticle(def);
            }
            break;
        }
        case kJoin: {
            PhysicsParticleGroup* a = group(in.U8());
            PhysicsParticleGroup* b = group(in.U8());
            if (a && b) system.JoinGroups(a, b);
            break;
        }
        case kDeleteGroup:
            if (PhysicsParticleGroup* g = group(in.U8())) system.DestroyGroupParticles(g);
            break;
        case kDeleteInCircle: {
            b2CircleShape circle;
            circle.m_radius = in.Range(0.0f, 10.0f);
            const b2Vec2 at(in.Range(-20.0f, 20.0f), in.Range(-20.0f, 20.0f));
            system.DestroyParticlesInShape(circle, b2Transform(at, b2Rot(0.0f)));
            break;
        }
        case kSetFlags: {
            // Every k-th particle from the first gets the flags.
            const uint32_t flags = in.U32() & 0x3FFFFu;
            const int32_t every = 1 + in.U8();
            for (int32_t i = in.U8(); i < system.Count(); i += every) system.m_Flags[static_cast<size_t>(i)] = flags;
            break;
        }
        default: {
            const int count = 1 + in.U8();
            for (int i = 0; i < count && steps < kMaxSteps; ++i, ++steps) {
                world.Step(dt, 4, 4);
                system.Step(dt, world.GetGravity());
                items += system.Count() + system.ContactCount();
                Check(system, steps);
            }
            break;
        }
        }
        items += std::max(system.Count() - before, 0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > kBaseSeconds + kSecondsPerItem * items) {
        std::fprintf(stderr, "%.1f s for %.0f particles made and particles and touching pairs stepped\n", seconds, items);
        __builtin_trap();
    }
    return 0;
}
