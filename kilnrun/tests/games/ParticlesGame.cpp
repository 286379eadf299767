// A particle system with three particles of a type that lives two steps and one of a type
// that lives long: the count each step, and the long-lived green square in the frame.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ParticlesGame() {
    SampleGame g("particles");
    GameBuilder& b = g.game;
    const int32_t maker = b.Object("obj_maker");
    const std::string sys = Get("sys"), shortLived = Get("short_lived"), longLived = Get("long_lived");
    const std::string count = Say(Call("part_particles_count", {sys}));
    b.Event(maker, 0, 0,
            StartSteps() + Set("sys", Call("part_system_create")) + Set("short_lived", Call("part_type_create")) +
                Do("part_type_life", {shortLived, Num(2), Num(2)}) + Set("long_lived", Call("part_type_create")) +
                Do("part_type_shape", {longLived, Num(2)}) + Do("part_type_size", {longLived, Num(0.25), Num(0.25), Num(0), Num(0)}) +
                Do("part_type_life", {longLived, Num(1000), Num(1000)}) +
                Do("part_type_color1", {longLived, Num(0x00FF00)}) +
                Do("part_particles_create", {sys, Num(40), Num(24), longLived, Num(1)}) +
                Do("part_particles_create", {sys, Num(10), Num(10), shortLived, Num(3)}) + count);
    b.Event(maker, 3, 0,
            CountStep() + count + AtStep(3, SayFramePixel(40, 24) + SayFramePixel(10, 10) + Do("game_end")));
    b.Room("rm_particles", {{0, 0, maker}});
    // The step events run before the frame's particle update: a particle of life 2 is aged to 1
    // in the first frame and to 2, its end, in the second, before that frame draws.
    g.expected = {"4", "4", "4", "1", "65280", "0"};
    return g;
}

}  // namespace games
