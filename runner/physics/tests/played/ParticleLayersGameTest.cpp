// A particle system at an instance's depth is drawn over it even when another system lies
// 0.005 deeper, and every system is drawn once a frame: read back from the frame a game drew.
#include <gtest/gtest.h>

#include "PlayedGame.h"

namespace physics_played {
namespace {
namespace KW_LOCAL {

using games::Ksc;

TEST(ParticleLayersGame, SystemsWithinAHundredthOfAnInstancesDepthDrawOverItOnce) {
    games::SampleGame g("particle layers");
    games::GameBuilder& b = g.game;
    // Blue squares of 16 x 16 at depth 10 from (8, 8) and (40, 8).
    kwdata::GameObject box;
    box.name = "obj_box";
    box.sprite = b.Sprite("spr_blue", 16, 16, 0xFF0000FF);
    box.depth = 10;
    const int32_t boxes = b.Object(box);
    const int32_t painter = b.Object("obj_painter");
    // Squares of 8 x 8: red at depth 10 over the first box, green at depth 10.005 over the
    // second, and red at half alpha at depth 10.005 over the black room.
    b.Event(painter, 0, 0, Ksc(R"(
        steps = 0
        var level = part_system_create()
        part_system_depth(level, 10)
        var deeper = part_system_create()
        part_system_depth(deeper, 10.005)
        var red = part_type_create()
        part_type_shape(red, pt_shape_square)
        part_type_size(red, 0.125, 0.125, 0, 0)
        part_type_life(red, 1000, 1000)
        part_type_color1(red, c_red)
        var green = part_type_create()
        part_type_shape(green, pt_shape_square)
        part_type_size(green, 0.125, 0.125, 0, 0)
        part_type_life(green, 1000, 1000)
        part_type_color1(green, c_lime)
        var faint = part_type_create()
        part_type_shape(faint, pt_shape_square)
        part_type_size(faint, 0.125, 0.125, 0, 0)
        part_type_life(faint, 1000, 1000)
        part_type_color1(faint, c_red)
        part_type_alpha1(faint, 0.5)
        part_particles_create(level, 16, 16, red, 1)
        part_particles_create(deeper, 48, 16, green, 1)
        part_particles_create(deeper, 16, 40, faint, 1)
    )"));
    b.Event(painter, 3, 0, Ksc(R"(
        steps += 1
        if (steps == 3) {
            show_debug_message("@ pixels " + string(surface_getpixel(application_surface, 16, 16))
                               + " " + string(surface_getpixel(application_surface, 48, 16))
                               + " " + string(surface_getpixel(application_surface, 16, 40))
                               + " " + string(surface_getpixel(application_surface, 9, 9)))
            game_end()
        }
    )"));
    b.Room("rm_layers", {{8, 8, boxes}, {40, 8, boxes}, {0, 0, painter}});

    const Played played = PlayHeadless(g);
    ASSERT_EQ(played.exitCode, 0) << played.log;
    // Colours as scripts see them (0xBBGGRR): red 255 over the first box, green 65280 over the
    // second, the faint red drawn once over black 127 (255 x 127 / 255), and the first box's
    // own blue 16711680 beside its particle.
    EXPECT_EQ(played.lines, (std::vector<std::string>{"pixels 255 65280 127 16711680"})) << played.log;
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_played
