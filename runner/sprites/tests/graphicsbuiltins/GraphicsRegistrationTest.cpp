// The family's registration: its names in their fixed order with the handlers they share, what a
// call with too few arguments meets, and the names whose back ends are not built yet.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GraphicsBuiltinFixture.h"
#include "core/Builtins.h"
#include "sprites/GraphicsFunctions.h"

namespace {
namespace KW_LOCAL {

// Reads the function table that scripts are resolved through and compares positions, handlers and
// argument counts, then makes a few calls to see the error texts and default answers. IndexOf
// turns a name into its table index and At turns an index into a record, so most checks chain the
// two. The lookups need the family to be registered already, which the fixture's set-up sees to
// before each test body runs.
struct Registered {
    std::string name;
    BuiltinHandler handler;
    int argc;
};

// The locals start as null and zero, so an output that is not filled in reads as empty. A null
// name becomes "" because building a std::string from a null pointer is undefined behaviour. The
// flag is fetched only because the call needs somewhere to put it.
Registered At(int index) {
    const char* name = nullptr;
    BuiltinHandler handler = nullptr;
    int argc = 0, flag = 0;
    Function_GetInfo(index, &name, &handler, &argc, &flag);
    return {name != nullptr ? name : "", handler, argc};
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. An unknown name
// therefore fails the test, names itself in the message and lets the caller carry on.
int IndexOf(const char* name) {
    int index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    return index;
}

using GraphicsRegistrationTest = GraphicsBuiltinTest;

TEST_F(GraphicsRegistrationTest, TheFamilyIsOneRunOfNamesInItsOrder) {
    const int first = IndexOf("display_get_width");
    const int last = IndexOf("draw_get_swf_aa_level");
    // Stops the test if the run has another length, since the loop below visits each index from
    // first to last.
    ASSERT_EQ(last - first + 1, 286);
    std::set<BuiltinHandler> handlers;
    // The set keeps a shared handler once, so 286 names with 254 handlers leave 32 names that
    // reuse one.
    for (int i = first; i <= last; ++i) handlers.insert(At(i).handler);
    EXPECT_EQ(handlers.size(), 254u);
    // Neighbours where the groups meet.
    const std::pair<const char*, const char*> neighbours[] = {
        {"display_set_windows_alternate_sync", "window_set_visible"},
        {"window_views_mouse_set", "screen_save"},
        {"draw_get_alpha", "make_color"},
        {"draw_healthbar", "draw_path"},
        {"draw_vertex_texture_colour", "sprite_get_uvs"},
        {"shader_enable_corner_id", "tile_get_x"},
        {"tile_layer_depth", "surface_create"},
        {"surface_copy_part", "skeleton_animation_set"},
        {"skeleton_slot_data", "draw_enable_swf_aa"},
    };
    for (const auto& [before, after] : neighbours) EXPECT_EQ(IndexOf(after), IndexOf(before) + 1) << before;
    // Registering again adds nothing.
    const int count = Function_Count();
    InitGraphicsFunctions();
    EXPECT_EQ(Function_Count(), count);
}

TEST_F(GraphicsRegistrationTest, TwinsShareAHandlerAndCountTheirArguments) {
    const struct {
        const char* a;
        const char* b;
        int argc;
    } twins[] = {
        {"draw_set_color", "draw_set_colour", 1},
        {"make_color", "make_colour_rgb", 3},
        {"make_color_rgb", "make_colour", 3},
        {"make_color_hsv", "make_colour_hsv", 3},
        {"color_get_value", "colour_get_value", 1},
        {"draw_text_ext_transformed_color", "draw_text_ext_transformed_colour", 13},
        {"draw_vertex_texture_color", "draw_vertex_texture_colour", 6},
        {"window_get_color", "window_get_colour", 0},
        {"skeleton_animation_get", "skeleton_animation_get", 0},
    };
    // The last row pairs a name with itself, so its handler check holds by itself; the row is
    // there for its count of 0.
    for (const auto& t : twins) {
        EXPECT_EQ(At(IndexOf(t.a)).handler, At(IndexOf(t.b)).handler) << t.a;
        EXPECT_EQ(At(IndexOf(t.a)).argc, t.argc) << t.a;
    }
    // One handler serves both names although one is registered with no argument and the other with
    // 1, so the count belongs to the name and not to the handler.
    EXPECT_EQ(At(IndexOf("skeleton_animation_get_ext")).handler, At(IndexOf("skeleton_animation_get")).handler);
    EXPECT_EQ(At(IndexOf("skeleton_animation_get_ext")).argc, 1);
    EXPECT_EQ(At(IndexOf("draw_sprite_general")).argc, 16);
    EXPECT_EQ(At(IndexOf("draw_healthbar")).argc, 11);
    // Names with the same behaviour but no shared name keep handlers of their own.
    EXPECT_NE(At(IndexOf("window_set_visible")).handler, At(IndexOf("window_set_showborder")).handler);
    EXPECT_NE(At(IndexOf("tile_get_x")).handler, At(IndexOf("tile_get_y")).handler);
}

// The error text counts arguments from 1, so a call given two reports number 3. The end of the
// text depends on how the handler reads the value, and texture_exists also accepts a pointer.
TEST_F(GraphicsRegistrationTest, MissingArgumentsAreUndefinedNotReadPastTheCall) {
    // draw_rectangle reads five; the third is the first one missing.
    EXPECT_THROW(Call("draw_rectangle", {1, 2}), FatalError);
    EXPECT_EQ(s_LastError, "draw_rectangle argument 3 incorrect type (5) expecting a Number (ZUGF)");
    EXPECT_THROW(Call("make_colour_hsv", {}), FatalError);
    EXPECT_EQ(s_LastError, "make_colour_hsv argument 1 incorrect type (5) expecting a Number (ZUGI32)");
    EXPECT_THROW(Call("texture_exists"), FatalError);
    EXPECT_EQ(s_LastError, "texture_exists argument 1 incorrect type (5) expecting a Number or Pointer");
    // Extra arguments are passed and ignored.
    EXPECT_EQ(Call("draw_get_alpha", {7, 8}).Real(), 1.0);
}

// Call passes a null self unless told otherwise. The answers differ by function: the getters give
// empty text, skeleton_animation_set gives 0, and skeleton_skin_set and draw_skeleton give -1.
TEST_F(GraphicsRegistrationTest, SkeletonNamesWithoutASkeletonAnswerTheirNoStateValues) {
    // No calling instance has a skeleton state here.
    EXPECT_EQ(Call("skeleton_animation_get").Text(), "");
    EXPECT_EQ(Call("skeleton_animation_get_ext", {2}).Text(), "");
    EXPECT_EQ(Call("skeleton_animation_set", {"walk"}).Real(), 0.0);
    EXPECT_EQ(Call("skeleton_skin_set", {"red"}).Real(), -1.0);
    EXPECT_EQ(Call("draw_skeleton", {0, "walk", "", 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1}).Real(), -1.0);
}

}  // namespace KW_LOCAL
}  // namespace
