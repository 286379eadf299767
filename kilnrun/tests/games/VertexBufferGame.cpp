// A vertex buffer of two textured triangles drawn with a sprite's texture: the square from
// (8, 8) to (24, 24) takes the sprite's red.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

// The create event fills the buffer once, each draw event submits it again, and a later step reads
// the result back from the frame.
SampleGame VertexBufferGame() {
    SampleGame g("vertex buffer");
    GameBuilder& b = g.game;
    const auto [sprite, drawer] = AddRedSpriteDrawer(b, "obj_drawer");
    const std::string buf = Get("buf");
    std::string vertices;
    // Two triangles share the diagonal from (24, 8) to (8, 24). Texture coordinates follow the
    // corner: 8 gives 0 and 24 gives 1, so (24, 8) takes (1, 0).
    for (auto [x, y] : {std::pair{8, 8}, {24, 8}, {8, 24}, {24, 8}, {24, 24}, {8, 24}})
        vertices += Do("vertex_position", {buf, Num(x), Num(y)}) + Do("vertex_colour", {buf, Num(0xFFFFFF), Num(1)}) +
                    Do("vertex_texcoord", {buf, Num(x == 8 ? 0 : 1), Num(y == 8 ? 0 : 1)});
    // The format lists position, colour and texture coordinate in the order each vertex writes
    // them.
    b.Event(drawer, 0, 0,
            StartSteps() + Do("vertex_format_begin") + Do("vertex_format_add_position") +
                Do("vertex_format_add_colour") + Do("vertex_format_add_textcoord") +
                Set("format", Call("vertex_format_end")) + Set("buf", Call("vertex_create_buffer")) +
                Do("vertex_begin", {buf, Get("format")}) + vertices + Do("vertex_end", {buf}));
    // Step 2 is the first with a drawn frame to read; (30, 30) lies outside the square.
    b.Event(drawer, 3, 0,
            CountStep() + AtStep(2, SayFramePixel(16, 16) + SayFramePixel(30, 30) + Do("game_end")));
    // pr_trianglelist is 4.
    b.Event(drawer, 8, 0, Do("vertex_submit", {buf, Num(4), Call("sprite_get_texture", {Num(sprite), Num(0)})}));
    b.Room("rm_vertices", {{0, 0, drawer}});
    g.expected = {"255", "0"};
    return g;
}

}  // namespace games
