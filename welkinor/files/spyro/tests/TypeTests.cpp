// spyro_sky_get_type on files made from the container's layout, sound and damaged.
#include <functional>

#include "welkinor/files/spyro/tests/SpyroGame.h"

namespace {
namespace KW_LOCAL {

using SpyroType = SpyroTest;

// A Spyro 1 sky of n empty sectors (no vertices, colours or polygons).
SpyroFileBytes EmptySectors(int n) {
    // Each sector is just its 24 fixed bytes. Ten of them start at 52, 76, 100 and so on, and the
    // file ends at 292.
    Spyro1Sky sky;
    sky.sectors.resize(static_cast<size_t>(n));
    return SpyroSky_Bytes(sky);
}

// A Spyro 2/3 sky of ten sectors, each with one vertex whose word is given.
SpyroFileBytes Spyro2WithFirstVertex(int x, int y, int z) {
    Spyro2Sky sky;
    sky.sectors.resize(10);
    // The vertex word falls on byte 20 of its sector, where the Spyro 1 marker would be. With all
    // fields at their largest (2047, 2047, 1023) it is 0xFFFFFFFF, and the expected type becomes
    // 1.
    for (Spyro2Sector& s : sky.sectors) s.vertices = {{x, y, z}};
    return SpyroSky_Bytes(sky);
}

TEST_F(SpyroType, TellsTheGameFromTheHeaderAndTheFirstSectorAlone) {
    struct Case {
        const char* what;
        std::function<SpyroFileBytes()> file;
        double type;
    };
    // Expected types are 0 for no sky, 1 for Spyro 1 and 2 for Spyro 2/3. The sector counts 9, 10,
    // 300 and 301 pin both ends of the accepted range.
    const Case cases[] = {
        {"Spyro 1, ten sectors", [] { return EmptySectors(10); }, 1},
        {"Spyro 1, 300 sectors", [] { return EmptySectors(300); }, 1},
        {"nine sectors", [] { return EmptySectors(9); }, 0},
        {"301 sectors", [] { return EmptySectors(301); }, 0},
        {"header word 0",
         [] {
             SpyroFileBytes f = EmptySectors(10);
             SpyroPoke32(&f, 0, 0);
             return f;
         },
         0},
        {"byte 7 not 0",
         [] {
             // Byte 7 is the spare byte after the background's red, green and blue.
             SpyroFileBytes f = EmptySectors(10);
             SpyroPoke8(&f, 7, 1);
             return f;
         },
         0},
        {"an offset below the one before",
         [] {
             // Entry 5 is 52 + 5 * 24 = 172, so entry 6 becomes 171 and the offsets fall by the
             // smallest step.
             SpyroFileBytes f = EmptySectors(10);
             SpyroPoke32(&f, 12 + 4 * 6, SpyroSky_SectorOffset(f, 5) - 1);
             return f;
         },
         0},
        {"two equal neighbouring offsets",
         [] {
             // Equal offsets are accepted; with the case above this fixes the rule as "not below
             // the one before".
             SpyroFileBytes f = EmptySectors(10);
             SpyroPoke32(&f, 12 + 4 * 6, SpyroSky_SectorOffset(f, 5));
             return f;
         },
         1},
        {"marker 0xFFFFFFFE",
         [] {
             SpyroFileBytes f = EmptySectors(10);
             // The value differs from the marker in its lowest bit alone, so all 32 bits must be
             // compared.
             SpyroPoke32(&f, SpyroSky_SectorOffset(f, 0) + 20, 0xFFFFFFFEu);
             return f;
         },
         2},
        {"only the first sector's marker decides",
         [] {
             SpyroFileBytes f = EmptySectors(10);
             for (int s = 1; s < 10; ++s) SpyroPoke32(&f, SpyroSky_SectorOffset(f, s) + 20, 0);
             return f;
         },
         1},
        {"first sector past the end",
         [] {
             SpyroFileBytes f = EmptySectors(10);
             // All ten entries get the same offset, which keeps the table in order and leaves only
             // the unreadable marker, far beyond byte 292, to decide. The expected answer is then
             // 2, not 0.
             for (int s = 0; s < 10; ++s) SpyroPoke32(&f, 12 + 4 * s, 100000);
             return f;
         },
         2},
        {"Spyro 2/3", [] { return Spyro2WithFirstVertex(1, 2, 3); }, 2},
        {"Spyro 2/3 whose first vertex word reads 0xFFFFFFFF", [] { return Spyro2WithFirstVertex(2047, 2047, 1023); }, 1},
        {"a file of three bytes", [] { return SpyroFileBytes{1, 2, 3}; }, 0},
        {"ends before the sector count",
         [] {
             const SpyroFileBytes f = EmptySectors(10);
             // Nine bytes hold the header word, the colour and only the first byte of the sector
             // count.
             return SpyroFileBytes(f.begin(), f.begin() + 9);
         },
         0},
        {"ends inside the table after nonzero offsets",
         [] {
             const SpyroFileBytes f = EmptySectors(10);
             // The count still says ten, but just five of the entries remain.
             return SpyroFileBytes(f.begin(), f.begin() + 12 + 4 * 5);
         },
         0},
        {"empty", [] { return SpyroFileBytes{}; }, 0},
    };
    // Taken before the first call, to show at the end that asking for the type leaves the mesh as
    // it was.
    const SkyMeshState before = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = PutFile("type.sky", c.file());
        EXPECT_EQ(RunText(ksc_Script_spyro_sky_get_type, name), c.type);
    }
    // A file that doesn't exist gives 0 as well, and the checks below show that it brings up no
    // message.
    EXPECT_EQ(RunText(ksc_Script_spyro_sky_get_type, "missing.sky"), 0);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Background(), 0);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{});
}

}  // namespace KW_LOCAL
}  // namespace
