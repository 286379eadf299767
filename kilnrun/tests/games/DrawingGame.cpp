// A sprite and a surface drawn through a view that doubles the room (room 32 x 24 into a
// 64 x 48 port); the next step reads the pixels back from the surface and the application
// surface.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame DrawingGame() {
    SampleGame g("drawing");
    GameBuilder& b = g.game;
    const auto [sprite, painter] = AddRedSpriteDrawer(b, "obj_painter");
    const std::string surf = Get("surf");
    b.Event(painter, 0, 0, StartSteps());
    b.Event(painter, 3, 0,
            CountStep() +
                AtStep(1, Set("surf", Call("surface_create", {Num(8), Num(8)})) + Do("surface_set_target", {surf}) +
                              Do("draw_clear", {Num(0xFF0000)}) + Do("surface_reset_target")) +
                AtStep(2, Say(Call("surface_getpixel", {surf, Num(1), Num(1)})) + SayFramePixel(44, 12) +
                              SayFramePixel(22, 6) + SayFramePixel(4, 40) + SayFramePixel(20, 30) + Do("game_end")));
    b.Event(painter, 8, 0, Do("draw_sprite", {Num(sprite), Num(0), Num(20), Num(4)}) +
                               Do("draw_surface", {surf, Num(0), Num(16)}));
    const int32_t room = b.Room("rm_drawing", {{0, 0, painter}});
    b.View(room, 32, 24, 64, 48);
    // Colours as scripts see them (blue in the high byte): the sprite's red at room (20, 4) to
    // (23, 7) fills window (40, 8) to (47, 15); the blue surface at room (0, 16) to (7, 23) fills
    // window (0, 32) to (15, 47); the rest is the room's black.
    g.expected = {"16711680", "255", "0", "16711680", "0"};
    return g;
}

}  // namespace games

namespace games {

// A shader that colours by the pixel's position (red in the upper half of the 64 x 48 room as
// the pixel position counts rows in a surface, green below) draws over the whole room; the
// frame's top and bottom rows are read back. Such a shader would see the rows counted from the
// other end in the window, so its room is drawn through the application surface.
SampleGame PixelPositionShaderGame() {
    SampleGame g("pixel position shader");
    GameBuilder& b = g.game;
    kwdata::Shader shader;
    shader.name = "sh_rows";
    shader.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    shader.glslVertex = "attribute vec3 in_Position;\nattribute vec4 in_Colour;\nuniform mat4 kw_Matrices[5];\n"
                        "void main() { gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0); }\n";
    shader.glslFragment = "precision mediump float;\n"
                          "void main() { gl_FragColor = gl_FragCoord.y < 24.0 ? vec4(1.0, 0.0, 0.0, 1.0)"
                          " : vec4(0.0, 1.0, 0.0, 1.0); }\n";
    b.Writer().AddShader(shader);
    const int32_t painter = b.Object("obj_painter");
    b.Event(painter, 0, 0, StartSteps());
    b.Event(painter, 3, 0, CountStep() + AtStep(2, Do("game_end")));
    b.Event(painter, 8, 0,
            AtStep(1, Do("shader_set", {Num(0)}) +
                          Do("draw_rectangle", {Num(0), Num(0), Num(63), Num(47), Num(0)}) + Do("shader_reset") +
                          SayDrawnPixel(2, 2) + SayDrawnPixel(2, 45)));
    b.Room("rm_rows", {{0, 0, painter}});
    g.expected = {"255", "65280"};
    return g;
}

}  // namespace games
