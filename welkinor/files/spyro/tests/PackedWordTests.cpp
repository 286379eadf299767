// The packed vertex, index and polygon words, through the scripts that decode them.
#include "welkinor/files/spyro/tests/SpyroGame.h"

namespace {
namespace KW_LOCAL {

using SpyroWords = SpyroTest;

// The bytes form a word, lowest byte first. The vertex scripts take x from the top 11 bits, y from
// the next 11 and z from the low 10; the index scripts skip the low 2 bits and take three fields
// of 10, lowest first. Bytes 1, 4, 32, 0 set bits 0, 10 and 21: that is (1, 1, 1) as a vertex, but
// 256, 512, 0 as indices. Fractions are dropped, so 255.9 and 3.2 read as 255 and 3.
TEST_F(SpyroWords, VertexAndIndexWordsUnpackTheirUnsignedFields) {
    struct Case {
        double b0, b1, b2, b3;
        std::vector<double> xyz, indices;
    };
    const Case cases[] = {
        {0, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
        {255, 255, 255, 255, {2047, 2047, 1023}, {1023, 1023, 1023}},
        {1, 4, 32, 0, {1, 1, 1}, {256, 512, 0}},
        {4, 16, 64, 0, {2, 4, 4}, {1, 1, 1}},
        {3, 0, 0, 0, {0, 0, 3}, {0, 0, 0}},
        {0, 0, 0, 128, {1024, 0, 0}, {0, 0, 512}},
        {0, 252, 31, 0, {0, 2047, 0}, {768, 511, 0}},
        {255.9, 3.2, 0, 0, {0, 0, 1023}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.b0) + " " + std::to_string(c.b1) + " " + std::to_string(c.b2) + " " +
                     std::to_string(c.b3));
        for (CompiledScriptFunction xyz : {ksc_Script_xyz_from_4_bytes_new, ksc_Script_xyz_from_4_bytes_new_new}) {
            EXPECT_EQ(RunArray(xyz, {c.b0, c.b1, c.b2, c.b3}), c.xyz);
        }
        for (CompiledScriptFunction indices : {ksc_Script_indices_from_4_bytes, ksc_Script_indices_from_4_bytes_new}) {
            EXPECT_EQ(RunArray(indices, {c.b0, c.b1, c.b2, c.b3}), c.indices);
        }
    }
}

TEST_F(SpyroWords, PolygonWordGivesColoursStripCountAndTheLastByteAsGiven) {
    // kA = 1, kB = 2, kC = 3, E = 5, vA = 200: w = 200 << 24 | 3 << 17 | 2 << 10 | 1 << 3 | 5.
    const std::array<uint8_t, 4> word = SpyroPack_Polygon(200, 1, 2, 3, 5);
    // The last argument comes back with its fraction, 200.5, so it is passed through and not
    // unpacked.
    EXPECT_EQ(RunArray(ksc_Script_poly_from_4_bytes, {double(word[0]), double(word[1]), double(word[2]), 200.5}),
              (std::vector<double>{1, 2, 3, 5, 200.5}));
    // With the fields at their largest values, a wrong shift or mask would let one spill into its
    // neighbour.
    const std::array<uint8_t, 4> high = SpyroPack_Polygon(255, 127, 127, 127, 7);
    EXPECT_EQ(RunArray(ksc_Script_poly_from_4_bytes, {double(high[0]), double(high[1]), double(high[2]), 255}),
              (std::vector<double>{127, 127, 127, 7, 255}));
}

}  // namespace KW_LOCAL
}  // namespace
