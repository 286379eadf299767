// The 3-D family's registration: its order, argument counts, flags and shared handlers.
#include <gtest/gtest.h>

#include "core/Builtins.h"
#include "graphics/D3DFunctions.h"

namespace {
namespace KW_LOCAL {

struct Info {
    int id = -1;
    BuiltinHandler handler = nullptr;
    int argc = -2;
    int flag = -1;
};

// Returns early when the name is not registered, which leaves the handler null and the count and
// flag at -2 and -1. No case in the tests expects those values, so a missing name shows up as a
// failed comparison.
Info Lookup(const char* name) {
    Info info;
    if (!Code_Function_Find(name, &info.id)) return info;
    const char* found = nullptr;
    Function_GetInfo(info.id, &found, &info.handler, &info.argc, &info.flag);
    return info;
}

TEST(D3DBuiltinTable, NamesFollowOneAnotherInOrderWithTheirCountsAndFlags) {
    Init3DFunctions();
    Init3DFunctions();  // a second registration adds nothing
    const Info first = Lookup("d3d_start");
    // Without this stop, a missing d3d_start would give -1 as the base, and the offsets below
    // would be measured from nothing.
    ASSERT_GE(first.id, 0);
    const struct {
        const char* name;
        // Distance from the id of d3d_start, so the test does not depend on how many built-ins
        // were registered before this family. A built-in inserted in the middle shifts the later
        // offsets: d3d_draw_floor, for instance, must sit at first.id + 30.
        int offset;
        int argc;
        int flag;
    } cases[] = {
        {"d3d_start", 0, 0, 1},
        {"d3d_set_zwriteenable", 9, 1, 1},
        {"d3d_vertex_normal_texture_colour", 24, 10, 1},
        {"d3d_draw_floor", 30, 9, 1},
        {"d3d_set_projection_ext", 32, 13, 1},
        {"d3d_transform_stack_discard", 53, 0, 1},
        {"matrix_build", 57, 2, 1},
        {"frustum_test_sphere", 60, 4, 1},
        {"d3d_light_enable", 64, 2, 1},
        {"d3d_model_draw", 70, 5, 1},
        {"d3d_model_floor", 90, 9, 1},
        {"Zuna_EnableAlphaBlend", 91, 1, 0},
        {"draw_enable_alphablend", 92, 1, 0},
        {"draw_flush", 94, 0, 0},
    };
    for (const auto& c : cases) {
        const Info info = Lookup(c.name);
        EXPECT_EQ(info.id, first.id + c.offset) << c.name;
        EXPECT_EQ(info.argc, c.argc) << c.name;
        EXPECT_EQ(info.flag, c.flag) << c.name;
    }
}

TEST(D3DBuiltinTable, BothSpellingsOfColourShareOneHandler) {
    // Registers here too, so that this test also passes when it is run on its own.
    Init3DFunctions();
    const char* pairs[][2] = {
        {"d3d_vertex_color", "d3d_vertex_colour"},
        {"d3d_vertex_normal_texture_color", "d3d_vertex_normal_texture_colour"},
        {"d3d_model_vertex_texture_color", "d3d_model_vertex_texture_colour"},
        {"Zuna_EnableAlphaBlend", "draw_enable_alphablend"},
    };
    for (const auto& p : pairs) {
        const Info a = Lookup(p[0]), b = Lookup(p[1]);
        EXPECT_EQ(b.id, a.id + 1) << p[0];
        // Checked before the comparison, since two null handlers would also compare equal.
        EXPECT_NE(a.handler, nullptr) << p[0];
        EXPECT_EQ(a.handler, b.handler) << p[0];
    }
}

}  // namespace KW_LOCAL
}  // namespace
