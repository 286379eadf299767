// Particles of a physics room without gravity, each kind beside plain water: spinning elastic,
// spring and tensile groups keep their shape while water flies apart, repulsive groups push
// apart, a barrier stops fast particles that pass through a line of wall particles, a solid
// group pushes out a particle inside it, a zombie particle goes, a group that may be empty
// outlives its particles and a group marked to be destroyed goes, leaving its particles.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

// The particle bits and group flags a game passes.
constexpr int kZombie = 1 << 1, kWall = 1 << 2, kSpring = 1 << 3, kElastic = 1 << 4, kTensile = 1 << 7,
              kBarrier = 1 << 10, kRepulsive = 1 << 13;
constexpr int kSolid = 1 << 0, kCanBeEmpty = 1 << 2, kWillBeDestroyed = 1 << 3;

// A group in the variable name: begun with the flags at (x, y) turning (degrees a second),
// then the shape's code, then ended.
std::string Group(const std::string& name, int flags, int groupFlags, double x, double y, double turning,
                  const std::string& shape) {
    return Do("physics_particle_group_begin", {Num(flags), Num(groupFlags), Num(x), Num(y), Num(0), Num(0), Num(0),
                                               Num(turning), Num(0xFFFFFF), Num(1), Num(1), Num(0)}) +
           shape + Set(name, Call("physics_particle_group_end"));
}
std::string BoxShape(double halfWidth, double halfHeight) {
    return Do("physics_particle_group_box", {Num(halfWidth), Num(halfHeight), Num(0)});
}
std::string CircleShape(double radius) { return Do("physics_particle_group_circle", {Num(radius), Num(0)}); }

std::string Inertia(const std::string& group) { return Call("physics_particle_group_get_inertia", {Get(group)}); }
// How many times its inertia at the start the group's inertia is now.
std::string Grown(const std::string& group) { return Op(Inertia(group), "div.v.v", Get(group + "_start")); }
std::string KeepStart(const std::string& group) { return Set(group + "_start", Inertia(group)); }

// The particle's x or y (pixels) through the data buffer: position data, two 32-bit floats.
std::string Coordinate(const std::string& particle, int offset) {
    return Do("physics_particle_get_data_particle", {Get(particle), Get("data"), Num(2)}) +
           Set("coordinate", Call("buffer_peek", {Get("data"), Num(offset), Num(8)}));
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame PhysicsParticlesGame() {
    using namespace KW_LOCAL;
    SampleGame g("physics particles");
    GameBuilder& b = g.game;
    kwdata::GameObject object;
    object.name = "obj_lab";
    const int32_t lab = b.Object(object);
    std::string create = StartSteps() + Set("data", Call("buffer_create", {Num(64), Num(1), Num(1)}));
    // Groups of 9 x 9 particles, 5 in a row and drops of radius 30 turning; water beside each.
    // Each experiment far from the others: water turning flies tens of metres.
    create += Group("elastic", kElastic, 0, 0, 0, 180, BoxShape(30, 30)) +
              Group("elastic_water", 0, 0, 1000, 0, 180, BoxShape(30, 30)) +
              Group("spring", kSpring, 0, 2000, 0, 360, BoxShape(15, 0)) +
              Group("spring_water", 0, 0, 3000, 0, 360, BoxShape(15, 0)) +
              Group("tensile", kTensile, 0, 4000, 0, 90, CircleShape(30)) +
              Group("tensile_water", 0, 0, 5000, 0, 90, CircleShape(30));
    for (const char* group : {"elastic", "elastic_water", "spring", "spring_water", "tensile", "tensile_water"})
        create += KeepStart(group);
    // Pairs of groups side by side, their facing particles at the particles' spacing.
    create += Group("repulsive_left", kRepulsive, 0, 0, 1000, 0, BoxShape(15, 15)) +
              Group("repulsive_right", kRepulsive, 0, 37.5, 1000, 0, BoxShape(15, 15)) +
              Group("water_left", 0, 0, 1000, 1000, 0, BoxShape(15, 15)) +
              Group("water_right", 0, 0, 1037.5, 1000, 0, BoxShape(15, 15));
    // Lines of wall particles across the way of a fast particle aimed between two of theirs.
    create += Group("barrier", kWall | kBarrier, 0, 2000, 1000, 0, BoxShape(30, 0)) +
              Group("wall", kWall, 0, 3000, 1000, 0, BoxShape(30, 0)) +
              Set("at_barrier", Call("physics_particle_create",
                                     {Num(0), Num(2003.75), Num(960), Num(0), Num(600), Num(0xFFFFFF), Num(1), Num(0)})) +
              Set("at_wall", Call("physics_particle_create",
                                  {Num(0), Num(3003.75), Num(960), Num(0), Num(600), Num(0xFFFFFF), Num(1), Num(0)}));
    // A particle near the middle of a solid group.
    create += Group("solid", 0, kSolid, 4000, 1000, 0, BoxShape(30, 30)) +
              Set("in_solid", Call("physics_particle_create",
                                   {Num(0), Num(4002), Num(1001), Num(0), Num(0), Num(0xFFFFFF), Num(1), Num(0)}));
    // Two groups whose particles are all deleted, and one marked to be destroyed.
    create += Group("may_be_empty", 0, kCanBeEmpty, 0, 2000, 0, BoxShape(15, 15)) +
              Group("plain", 0, 0, 100, 2000, 0, BoxShape(15, 15)) +
              Do("physics_particle_delete_region_box", {Num(50), Num(2000), Num(100), Num(40)}) +
              Group("doomed", 0, kWillBeDestroyed, 1000, 2000, 0, BoxShape(15, 15));
    create += Do("physics_particle_create", {Num(kZombie), Num(2000), Num(2000), Num(0), Num(0), Num(0), Num(1), Num(0)}) +
              Set("count", Call("physics_particle_count"));
    b.Event(lab, 0, 0, create);

    const auto gap = [](const std::string& left, const std::string& right) {
        return Op(Call("physics_particle_group_get_centre_x", {Get(right)}), "sub.v.v",
                  Call("physics_particle_group_get_centre_x", {Get(left)}));
    };
    std::string report;
    for (const char* kind : {"elastic", "spring", "tensile"}) {
        const std::string k = kind;
        report += SayAs(k + " keeps its shape ", Compare(Grown(k), "<", Num(1.1))) +
                  SayAs(k + "'s water flies apart ", Compare(Grown(k + "_water"), ">", Num(2)));
    }
    report += SayAs("repulsive groups part ", Compare(gap("repulsive_left", "repulsive_right"), ">", Num(57.5))) +
              SayAs("water groups stay ", Compare(Call("abs", {Op(gap("water_left", "water_right"), "sub.v.v", Num(37.5))}),
                                                  "<", Num(0.5)));
    report += Coordinate("at_barrier", 4) + SayAs("barrier stops ", Compare(Get("coordinate"), "<", Num(1000))) +
              Coordinate("at_wall", 4) + SayAs("wall lets through ", Compare(Get("coordinate"), ">", Num(1000)));
    // How far the particle is from the solid group's centre, along x or y, whichever is more.
    const auto off = [](int offset, const char* centre) {
        return Coordinate("in_solid", offset) +
               Set(std::string("off") + centre,
                   Call("abs", {Op(Get("coordinate"), "sub.v.v",
                                   Call(std::string("physics_particle_group_get_centre_") + centre, {Get("solid")}))}));
    };
    report += off(0, "x") + off(4, "y") +
              SayAs("solid pushes out ", Compare(Call("max", {Get("offx"), Get("offy")}), ">", Num(29)));
    // The deleted particles of two groups of 5 x 5 and the zombie went at the first step;
    // the doomed group's particles stayed.
    report += SayAs("particles gone ", Op(Get("count"), "sub.v.v", Call("physics_particle_count"))) +
              SayAs("may be empty ", Text({Call("physics_particle_get_group_flags", {Get("may_be_empty")}), Str(" "),
                                           Call("physics_particle_group_count", {Get("may_be_empty")})})) +
              SayAs("plain ", Call("physics_particle_get_group_flags", {Get("plain")})) +
              SayAs("doomed ", Call("physics_particle_get_group_flags", {Get("doomed")})) + Do("game_end");
    b.Event(lab, 3, 0, CountStep() + AtStep(180, report));

    const int32_t room = b.Room("rm_particles", {{0, 0, lab}});
    MakePhysicsRoom(b, room, 0);
    g.expected = {"elastic keeps its shape 1",
                  "elastic's water flies apart 1",
                  "spring keeps its shape 1",
                  "spring's water flies apart 1",
                  "tensile keeps its shape 1",
                  "tensile's water flies apart 1",
                  "repulsive groups part 1",
                  "water groups stay 1",
                  "barrier stops 1",
                  "wall lets through 1",
                  "solid pushes out 1",
                  "particles gone 51",
                  "may be empty 4 0",
                  "plain 0",
                  "doomed 0"};
    return g;
}

}  // namespace games
