// The particle built-ins: the family's names in order, how arguments of each kind are read and
// rounded, and the built-ins reaching the engine (types, systems, emitters, effects).
#include <set>
#include <string>
#include <vector>

#include "ParticleTestSupport.h"
#include "core/Builtins.h"
#include "physics/ParticleEffect.h"
#include "physics/ParticleEmitter.h"
#include "physics/ParticleFunctions.h"
#include "sprites/tests/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

// Calls the particle built-ins by name, as a script would, and checks the effect on the engine's
// own tables. The function table is shared by the whole program, so the set-up empties it and
// registers the particle family alone, which makes a function's index its place in the family. The
// tear-down empties the table again. Arguments go in as reals unless a test builds the values
// itself, and results come back as doubles, ids included.
class ParticleFunctions : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        Function_FreeAll();
        InitParticleFunctions();
    }
    void TearDown() override {
        Function_FreeAll();
        ParticleTest::TearDown();
    }
    static double Call(const char* name, std::initializer_list<double> numbers = {}) {
        return CallBuiltin(name, nullptr, numbers);
    }
};

// Finds the index by name and then asks the table for the entry. An unknown name gives null.
BuiltinHandler HandlerOf(const char* name) {
    int index = -1;
    if (!Code_Function_Find(name, &index)) return nullptr;
    const char* found = nullptr;
    BuiltinHandler handler = nullptr;
    int argc = 0, flag = 0;
    Function_GetInfo(index, &found, &handler, &argc, &flag);
    return handler;
}

TEST_F(ParticleFunctions, TheFamilyAddsItsNamesInOrderEachWithTheFlag) {
    // Asserted, because the loop further down asks for the entries 0 to 60.
    ASSERT_EQ(Function_Count(), 61);
    struct Entry {
        int index;
        const char* name;
        int argc;
    };
    // A sample of positions spread over the types, systems, particles, emitters and effects. A
    // name added or dropped in between would shift the ones after it.
    const Entry entries[] = {
        {0, "part_type_create", 0},         {5, "part_type_sprite", 5},          {13, "part_type_orientation", 6},
        {20, "part_type_color3", 4},        {21, "part_type_color", 4},          {22, "part_type_colour_mix", 3},
        {28, "part_type_colour", 4},        {29, "part_type_alpha1", 2},         {33, "part_type_blend", 2},
        {34, "part_system_create", 0},      {44, "part_system_drawit", 1},       {47, "part_particles_create_colour", 6},
        {49, "part_particles_count", 1},    {50, "part_emitter_create", 1},      {55, "part_emitter_region", 8},
        {57, "part_emitter_stream", 4},     {58, "effect_create_below", 5},      {60, "effect_clear", 0},
    };
    for (const Entry& e : entries) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        // Starting values that no entry expects, so that a field the lookup left unwritten shows
        // up.
        int argc = -2, flag = -1;
        Function_GetInfo(e.index, &name, &handler, &argc, &flag);
        EXPECT_STREQ(name, e.name) << e.index;
        EXPECT_EQ(argc, e.argc) << e.name;
    }
    std::set<BuiltinHandler> handlers;
    for (int i = 0; i < 61; ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int argc = 0, flag = 0;
        Function_GetInfo(i, &name, &handler, &argc, &flag);
        EXPECT_EQ(flag, 1) << name;
        handlers.insert(handler);
    }
    // 61 names run on 51 handlers, because a name that only differs in spelling points to the
    // function of its twin.
    EXPECT_EQ(handlers.size(), 51u);
    // The twins share their handler.
    const char* twins[][2] = {{"part_type_color", "part_type_color3"},     {"part_type_colour3", "part_type_color3"},
                              {"part_type_colour", "part_type_color3"},    {"part_type_alpha", "part_type_alpha3"},
                              {"part_type_colour_rgb", "part_type_color_rgb"},
                              {"part_particles_create_colour", "part_particles_create_color"}};
    for (const auto& twin : twins) EXPECT_EQ(HandlerOf(twin[0]), HandlerOf(twin[1])) << twin[0];
}

TEST_F(ParticleFunctions, ArgumentsAreReadByTheirKindAndRoundedHalvesToEven) {
    for (int i = 0; i < 3; ++i) Call("part_type_create");
    // Types 0 and 2 are left and 1 is a gap. Whether a type exists therefore tells which id an
    // argument was turned into.
    Call("part_type_destroy", {1});
    struct Case {
        const char* what;
        DynValue argument;
        double exists;
    };
    // Halves go to the even neighbour: 1.5 and 2.5 both become 2, and 3.5 becomes 4, which does
    // not exist. 2^32 and 2^32 + 2 would turn into the existing ids 0 and 2 if their upper bits
    // were dropped, so the answer 0 shows that they are not. True reads as 1, the destroyed type.
    const Case cases[] = {
        {"0.4 asks about 0", DynValue_Real(0.4), 1},
        {"-0.5 asks about 0", DynValue_Real(-0.5), 1},
        {"1.5 asks about 2", DynValue_Real(1.5), 1},
        {"0.6 asks about 1 (destroyed)", DynValue_Real(0.6), 0},
        {"2.5 asks about 2", DynValue_Real(2.5), 1},
        {"3.5 asks about 4", DynValue_Real(3.5), 0},
        {"2^32 names no id", DynValue_Real(4294967296.0), 0},
        {"a 32-bit integer", [] { DynValue v; DynValue_SetUndefinedRaw(&v); DynValue_SetInt32(&v, 2); return v; }(), 1},
        {"a 64-bit integer beyond 32 bits",
         [] { DynValue v; DynValue_SetUndefinedRaw(&v); DynValue_SetInt64(&v, (int64_t{1} << 32) + 2); return v; }(), 0},
        {"a bool", [] { DynValue v; DynValue_SetUndefinedRaw(&v); DynValue_SetBool(&v, true); return v; }(), 0},
        {"a string counts as 0", [] { DynValue v; DynValue_SetUndefinedRaw(&v); DynValue_SetString(&v, "2"); return v; }(), 1},
        {"a pointer counts as 0",
         [] { DynValue v; DynValue_SetUndefinedRaw(&v); DynValue_SetPointer(&v, reinterpret_cast<void*>(2), false); return v; }(), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CallBuiltinWith("part_type_exists", nullptr, {c.argument}), c.exists) << c.what;
}

TEST_F(ParticleFunctions, FlagsAreSetFromHalfUpAndTheColourNamesActAsTheirTwins) {
    const double t = Call("part_type_create");
    // Flags have a rule of their own: anything from 0.5 up is set, while an id of 0.5 would round
    // to 0. The values 0.5 and 0.49 sit on either side of the limit.
    Call("part_type_sprite", {t, 3, 0.5, 0.49, 1});
    const ParticleType& type = *ParticleType_Get(static_cast<int32_t>(t));
    EXPECT_EQ(type.sprite, 3);
    EXPECT_EQ(type.animate, 1);
    EXPECT_EQ(type.stretch, 0);
    EXPECT_EQ(type.randomFrame, 1);
    // The reference taken above must show the new values, since a setter changes the type in
    // place. The two flags swap sides, so neither can pass by keeping its old value.
    Call("part_type_sprite", {t, 3, 0.49, 0.5, 0});
    EXPECT_EQ(type.animate, 0);
    EXPECT_EQ(type.stretch, 1);

    for (const char* name : {"part_type_color", "part_type_colour3", "part_type_colour", "part_type_color3"}) {
        const double u = Call("part_type_create");
        Call(name, {u, 0xFF, 0xFF00, 0xFF0000});
        const ParticleType& r = *ParticleType_Get(static_cast<int32_t>(u));
        // Each name takes three colours, which are stored in the order given under mode 2.
        EXPECT_EQ(r.colourMode, 2) << name;
        EXPECT_EQ(r.colour[0], 0xFFu) << name;
        EXPECT_EQ(r.colour[1], 0xFF00u) << name;
        EXPECT_EQ(r.colour[2], 0xFF0000u) << name;
    }
}

TEST_F(ParticleFunctions, SystemsAndParticlesThroughTheBuiltIns) {
    EXPECT_EQ(Call("part_particles_count", {0}), 0);  // no system
    const double s = Call("part_system_create"), t = Call("part_type_create");
    // Depth, position and automatic drawing are all moved off their defaults here, so that the
    // clearing further down has something to undo.
    Call("part_system_depth", {s, 50});
    Call("part_system_position", {s, 10, 10});
    Call("part_system_automatic_draw", {s, 0});
    Call("part_particles_create", {s, 1, 2, t, 3});
    Call("part_particles_create_colour", {s, 1, 2, t, 0xFF, 2});
    EXPECT_EQ(Call("part_particles_count", {s}), 5);
    // The three plain particles take indexes 0 to 2 and the coloured ones 3 and 4, so index 4 must
    // carry the colour.
    EXPECT_EQ(At(static_cast<int32_t>(s), 4).colour, 0xFFu);
    EXPECT_EQ(Call("part_emitter_create", {s}), 0);
    // Clearing goes beyond the particles: it also drops the emitters and returns the settings to
    // those of a new system, but the id stays in use.
    Call("part_system_clear", {s});
    const ParticleSystem& r = *ParticleSystem_Get(static_cast<int32_t>(s));
    EXPECT_EQ(r.depth, 0.0f);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.automaticDraw, 1);
    EXPECT_EQ(Call("part_particles_count", {s}), 0);
    EXPECT_EQ(Call("part_emitter_exists", {s, 0}), 0);

    // Numbers too large for any system stop at the limit.
    for (double n : {2147483647.0, 1e300}) {
        // The system is full after the first number, so without this the second could pass without
        // making anything.
        Call("part_particles_clear", {s});
        Call("part_particles_create", {s, 0, 0, t, n});
        EXPECT_EQ(Call("part_particles_count", {s}), static_cast<double>(kParticleSystemLimit)) << n;
    }
    Call("part_particles_clear", {s});
    Call("part_system_destroy", {s});
    EXPECT_EQ(Call("part_system_exists", {s}), 0);
    EXPECT_EQ(Call("part_emitter_create", {s}), -1);
}

TEST_F(ParticleFunctions, EmittersThroughTheBuiltIns) {
    const double s = Call("part_system_create"), t = Call("part_type_create");
    for (double expected : {0, 1, 2}) EXPECT_EQ(Call("part_emitter_create", {s}), expected);
    Call("part_emitter_destroy", {s, 1});
    EXPECT_EQ(Call("part_emitter_exists", {s, 1}), 0);
    EXPECT_EQ(Call("part_emitter_create", {s}), 1);
    // The region is a line from (0, 0) to (100, 50). No step runs before the places are read, so
    // each particle's y is still half its x.
    Call("part_emitter_region", {s, 1, 0, 100, 0, 50, PS_SHAPE_LINE, PS_DISTR_LINEAR});
    Call("part_emitter_burst", {s, 1, t, 4});
    ASSERT_EQ(Call("part_particles_count", {s}), 4);
    for (int64_t i = 0; i < 4; ++i) EXPECT_NEAR(At(static_cast<int32_t>(s), i).y, At(static_cast<int32_t>(s), i).x / 2, 1e-3);
    Call("part_emitter_stream", {s, 1, t, 2});
    Call("part_system_update", {s});
    // The stream adds its 2 to the 4 from the burst. Clearing the emitter stops the stream, and
    // the next step leaves the count at 6.
    EXPECT_EQ(Call("part_particles_count", {s}), 6);
    Call("part_emitter_clear", {s, 1});
    Call("part_system_update", {s});
    EXPECT_EQ(Call("part_particles_count", {s}), 6);
    Call("part_emitter_destroy_all", {s});
    EXPECT_EQ(Call("part_emitter_exists", {s, 0}), 0);
    ClearLog();
    Call("part_emitter_stream", {s + 1, 0, t, 2});
    EXPECT_EQ(Log(), "part_emitter_stream :: particle system does not exist!");
}

TEST_F(ParticleFunctions, EffectsThroughTheBuiltIns) {
    Call("effect_clear");
    // Clearing before the first effect must not create the effect systems.
    EXPECT_EQ(ParticleSystem_TableLength(), 0);
    Call("effect_create_below", {EF_STAR, 10, 20, 1, 0xFF});
    Call("effect_create_above", {EF_FLARE, 10, 20, 1, 0xFF});
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_BelowSystem()), 1);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 1);
    EXPECT_EQ(ParticleType_Get(At(Effect_AboveSystem(), 0).type)->shape, PT_SHAPE_FLARE);
    EXPECT_EQ(At(Effect_BelowSystem(), 0).colour, 0xFFu);
    Call("effect_clear");
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_BelowSystem()) + ParticleSystem_ParticleCount(Effect_AboveSystem()), 0);
    // The first effect made all the effect types, so a script's next type gets the id right after
    // them.
    EXPECT_EQ(Call("part_type_create"), kEffectTypeCount);
}

}  // namespace KW_LOCAL
}  // namespace
