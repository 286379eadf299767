// Reads and stores of 2-D arrays `g[i, j]` held in locals, the indexes constants, locals holding
// whole numbers, fractions (truncated) and truth values, and instance variables: an array grows
// to the row and the column stored, and a read gives what was stored there.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame TwoDimensionalArraysGame() {
    using games::Ksc;
    games::SampleGame g = GameWithSay("ksc 2-d arrays");
    games::GameBuilder& b = g.game;
    b.Room("rm_arrays", {}, Ksc(R"(
        var g
        g[0, 0] = 1
        g[2, 3] = 5
        g[2, 3] += 2
        g[1, 0] = g[2, 3] * 2
        say("grown", string(g[0, 0]) + " " + string(g[2, 3]) + " " + string(g[1, 0]) + " "
            + string(array_height_2d(g)) + " " + string(array_length_2d(g, 2)) + " " + string(array_length_2d(g, 1)))
        var i, j
        for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) g[i, j] = i * 10 + j
        var s = 0
        for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) s += g[i, j]
        for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) g[i, j] = g[i, j] + 1
        var u = 0
        for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) u += g[i, j]
        for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) g[i, j] = g[i, j] - 0.5
        var w = 0
        for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) w += g[i, j]
        for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) g[i, j] = g[i, j] + 0.5
        say("loops", string(s) + " " + string(u) + " " + string(w))
        var fi = 1.7
        var fj = 2.2
        var t = 3 > 2
        ii = 2
        jj = 3
        say("indexes", string(g[fi, fj]) + " " + string(g[t, t]) + " " + string(g[ii, jj]) + " " + string(g[t, fj]))
        var h
        var k
        for (k = 0; k < 5; k++) h[k, k] = k
        say("diagonal", string(array_height_2d(h)) + " " + string(array_length_2d(h, 4)) + " " + string(h[3, 3])
            + " " + string(h[4, 0]))
        var m
        for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) m[i, j] = i * 10 + j
        for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) m[i, j] = m[j, i] + 1
        var ms = 0
        for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) ms += m[i, j]
        say("transposed", string(m[0, 1]) + " " + string(m[1, 0]) + " " + string(m[2, 1]) + " " + string(m[2, 2])
            + " " + string(ms))
        say("done", 1)
    )"));
    g.expected = {
        // three rows; row 2 four long, row 1 one long
        "grown 1 7 14 3 4 1",
        // the sum of 10 i + j over three rows of four: 4 * 30 + 3 * 6; then each one more; then
        // each a half less
        "loops 138 150 144",
        // g[1, 2] and g[1, 1] and g[2, 3] and g[1, 2], each one more than 10 i + j
        "indexes 13 12 24 13",
        // the rows below k filled with 0 up to the diagonal
        "diagonal 5 5 3 0",
        // m[i, j] = m[j, i] + 1 in row order, each cell reading its mirror as it stands then:
        // rows 1 11 21, 12 12 22, 22 23 23
        "transposed 11 12 23 23 147",
        "done 1",
    };
    return g;
}

}  // namespace kscgames
