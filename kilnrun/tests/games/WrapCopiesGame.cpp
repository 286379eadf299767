// Copies out of a wrap buffer holding "ABCD": the source is read round and round for the whole
// count, and what the destination does at its end decides what stays. The bytes are worked out
// piece by piece, as the copy goes: each piece runs to the end of the source or of the
// destination, whichever comes first, and both go on at their starts. The buffer types and
// value kinds are written as the numbers a compiler puts in their place.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame WrapCopiesGame() {
    SampleGame g("wrap copies");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Script("say", Ksc(R"(show_debug_message("@ " + argument0 + " " + string(argument1)))"));
    // The buffer's bytes as letters.
    b.Script("letters", Ksc(R"(
        var s = ""
        for (var i = 0; i < buffer_get_size(argument0); i += 1) s += chr(buffer_peek(argument0, i, 1 /* buffer_u8 */))
        return s
    )"));
    // A buffer of the type and size filled with dots.
    b.Script("dots", Ksc(R"(
        var d = buffer_create(argument1, argument0, 1)
        buffer_fill(d, 0, 1 /* buffer_u8 */, ord("."), argument1)
        return d
    )"));
    b.Room("rm_copies", {}, Ksc(R"(
        var fixed_type = 0
        var grow_type = 1
        var wrap_type = 2
        var abcd = buffer_create(4, wrap_type, 1)
        buffer_write(abcd, 13 /* buffer_text */, "ABCD")

        var grown = buffer_create(1, grow_type, 1)
        buffer_copy(abcd, 1, 10, grown, 0)
        say("grow", letters(grown))

        var fixed = dots(fixed_type, 7)
        buffer_copy(abcd, 3, 100, fixed, 2)
        say("fixed", letters(fixed))

        var wrapped = dots(wrap_type, 6)
        buffer_copy(abcd, 2, 15, wrapped, 1)
        say("wrap", letters(wrapped))

        var longest = dots(wrap_type, 6)
        buffer_copy(abcd, 0, 2147483647, longest, 0)
        say("longest", letters(longest))

        vertex_format_begin()
        vertex_format_add_position_3d()
        var format = vertex_format_end()
        var vertices = vertex_create_buffer_from_buffer_ext(abcd, format, 1, 2)
        say("vertices", letters(buffer_create_from_vertex_buffer(vertices, fixed_type, 1)))
    )"));
    g.expected = {
        // Offset 1, ten bytes into a grow buffer, which grows to ten: pieces of 3, 4 and 3.
        "grow BCDABCDABC",
        // A fixed destination takes the five bytes it has room for after offset 2.
        "fixed ..DABCD",
        // Fifteen bytes from source offset 2 into six from offset 1 (CDABCDABCDABCDA): the
        // bytes 9 to 14 of that run are the ones left, at offsets 4, 5, 0, 1, 2 and 3.
        "wrap BCDADA",
        // 2^31 - 1 bytes into six from offset 0: byte k (source offset k mod 4) lands on k mod
        // 6, and the last one, k = 2^31 - 2, on offset 0 with source offset 2.
        "longest CBCDAB",
        // Two vertices of three 4-byte reals are 24 bytes, from source offset 1.
        "vertices BCDABCDABCDABCDABCDABCDA",
    };
    return g;
}

}  // namespace games
