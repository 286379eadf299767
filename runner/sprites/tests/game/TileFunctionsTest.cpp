// The tile built-ins on the live tiles of a running room: ids and order after deletions,
// missing tiles and backgrounds, layers, the id lists and the containment rule of the finder.
#include <cmath>

#include "game/GameStart.h"
#include "game/Room.h"
#include "sprites/Background.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/tests/game/GameWorld.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using Lines = std::vector<std::string>;

// Gives each test a started game whose room has no tiles yet, and one empty background to cut
// tiles from. The tests count tiles from zero, so they rely on that empty start.
class TileFunctions : public GameWorld {
protected:
    // The backgrounds are emptied before the game starts, so that none left by an earlier test is
    // still there, and the test's own is added once the start is done.
    void SetUp() override {
        GameWorld::SetUp();
        Background_DeleteAll();
        InitGraphicsFunctions();
        DataFileWriter w;
        w.AddObject(Object("a", {}));
        StartGame(w, {});
        background = Background_AddEmpty();
    }
    // Undoes SetUp in reverse: the backgrounds go while the base fixture's world still stands.
    void TearDown() override {
        Background_DeleteAll();
        GameWorld::TearDown();
    }

    // A 16 × 8 tile of the background at (x, y).
    double Add(double x, double y, double depth) {
        // After the background come left and top (0, 0), width and height (16, 8), the position
        // and the depth. The result is the new tile's id.
        return Call("tile_add", nullptr, {double(background), 0, 0, 16, 8, x, y, depth});
    }
    // Calls a built-in that takes just a tile id; it serves tile_exists as well as the getters.
    double Get(const char* name, double id) { return Call(name, nullptr, {id}); }
    // The first row of an array result; {-1} when the result is not an array.
    std::vector<double> Ids(const char* name, std::vector<DynValue> args) {
        int index = -1;
        EXPECT_TRUE(Code_Function_Find(name, &index));
        // The pointers lead into args, which must not grow or shrink until the call is over and
        // its values are freed below.
        std::vector<DynValue*> argv;
        for (DynValue& v : args) argv.push_back(&v);
        DynValue result = DynValue_Undefined();
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(argv.size()), index, argv.data());
        // The -1 stays when no array comes back, so callers can tell that from an array without
        // elements, which gives an empty vector.
        std::vector<double> out{-1};
        if (result.Kind() == VALUE_ARRAY) {
            out.clear();
            const SharedArray* a = result.arr;
            // An array may have no rows at all, so this is checked before rows[0] is read.
            if (a->rows != nullptr && a->rowCount > 0)
                for (int32_t i = 0; i < a->rows[0].length; ++i) out.push_back(a->rows[0].items[i].real);
        }
        // The result is freed once its numbers are copied out; reading a after this would touch
        // released memory.
        DynValue_Free(&result);
        for (DynValue& v : args) DynValue_Free(&v);
        return out;
    }

    int32_t background = -1;
};

// Ids count up by one and stay with their tile, whereas positions close up after a deletion: with
// b gone, c moves from position 2 to position 1 and keeps its id.
TEST_F(TileFunctions, AddingDeletingAndLookingUpById) {
    const double a = Add(0, 0, 10), b = Add(20, 0, 10), c = Add(40, 0, 10);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(Call("tile_get_count", nullptr, {}), 3);
    Call("tile_delete", nullptr, {b});
    EXPECT_EQ(Call("tile_get_count", nullptr, {}), 2);
    EXPECT_EQ(Call("tile_get_id", nullptr, {0}), a);
    EXPECT_EQ(Call("tile_get_id", nullptr, {1}), c);
    // A position past the end or below zero answers -1 and reports nothing, as the empty message
    // list below confirms.
    EXPECT_EQ(Call("tile_get_id", nullptr, {2}), -1);
    EXPECT_EQ(Call("tile_get_id", nullptr, {-1}), -1);
    EXPECT_EQ(Get("tile_exists", b), 0);
    EXPECT_EQ(Get("tile_exists", c), 1);
    EXPECT_TRUE(Messages().empty());

    // A deleted id: reported, 0, and setters change nothing.
    EXPECT_EQ(Get("tile_get_x", b), 0);
    // The getter, this setter and the second delete each add one message, which makes the three
    // expected below. Asking tile_exists about the same id added none.
    Call("tile_set_position", nullptr, {b, 5, 5});
    Call("tile_delete", nullptr, {b});
    EXPECT_EQ(Messages(), (Lines{"Tile does not exist.", "Tile does not exist.", "Tile does not exist."}));
    EXPECT_EQ(Get("tile_get_x", c), 40);
}

// SetUp adds a single background, so five past its index names none. The call answers -1, reports
// it and leaves the tile count at 0.
TEST_F(TileFunctions, AMissingBackgroundAddsNothing) {
    EXPECT_EQ(Call("tile_add", nullptr, {double(background + 5), 0, 0, 16, 8, 0, 0, 0}), -1);
    EXPECT_EQ(Messages(), (Lines{"Background does not exist."}));
    EXPECT_EQ(Call("tile_get_count", nullptr, {}), 0);
}

// tile_add is not given visibility, scale, blend or alpha, so the first loop checks their
// defaults. Fractions such as 3.5 and 4.25 are exact in binary and can be compared with EXPECT_EQ.
TEST_F(TileFunctions, FieldsReadBackAsStoredWithTheirDefaults) {
    const double id = Add(3.5, 4.25, 7);
    struct Field {
        const char* name;
        double value;
    };
    for (const Field& f : {Field{"tile_get_x", 3.5}, Field{"tile_get_y", 4.25}, Field{"tile_get_left", 0},
                           Field{"tile_get_width", 16}, Field{"tile_get_height", 8}, Field{"tile_get_depth", 7},
                           Field{"tile_get_visible", 1}, Field{"tile_get_xscale", 1}, Field{"tile_get_yscale", 1},
                           Field{"tile_get_blend", 0xFFFFFF}, Field{"tile_get_alpha", 1},
                           Field{"tile_get_background", double(background)}})
        EXPECT_EQ(Get(f.name, id), f.value) << f.name;

    // The region is left, top, width and height in that order; four different values would show up
    // any mix-up.
    Call("tile_set_region", nullptr, {id, 1, 2, 3, 4});
    Call("tile_set_scale", nullptr, {id, 2, 0.5});
    // The setters take what they are given: alpha 2 is not limited to 1, and background 99 is kept
    // though tile_add refuses a missing one. Visible is a truth value, and 0.5 counts as false.
    Call("tile_set_alpha", nullptr, {id, 2});
    Call("tile_set_visible", nullptr, {id, 0.5});
    Call("tile_set_blend", nullptr, {id, 255});
    Call("tile_set_background", nullptr, {id, 99});
    Call("tile_set_depth", nullptr, {id, -3});
    for (const Field& f : {Field{"tile_get_left", 1}, Field{"tile_get_top", 2}, Field{"tile_get_width", 3},
                           Field{"tile_get_height", 4}, Field{"tile_get_xscale", 2}, Field{"tile_get_yscale", 0.5},
                           Field{"tile_get_alpha", 2}, Field{"tile_get_visible", 0}, Field{"tile_get_blend", 255},
                           Field{"tile_get_background", 99}, Field{"tile_get_depth", -3}})
        EXPECT_EQ(Get(f.name, id), f.value) << f.name;
    EXPECT_TRUE(Messages().empty());
}

// A layer is the set of tiles with one depth. The tile c at depth 50 overlaps a, so it shows
// whether a call for depth 100 reaches too far.
TEST_F(TileFunctions, LayersActOnTheTilesOfOneDepthOnly) {
    const double a = Add(0, 0, 100), b = Add(10, 0, 100), c = Add(0, 0, 50);
    Call("tile_layer_hide", nullptr, {100});
    EXPECT_EQ(Get("tile_get_visible", a), 0);
    EXPECT_EQ(Get("tile_get_visible", c), 1);
    Call("tile_layer_show", nullptr, {100});
    EXPECT_EQ(Get("tile_get_visible", b), 1);
    // Moves a to x 5 and b to x 15, both to y -2, so the two now cover y from -2 to 6.
    Call("tile_layer_shift", nullptr, {100, 5, -2});
    EXPECT_EQ(Get("tile_get_x", b), 15);
    EXPECT_EQ(Get("tile_get_y", c), 0);

    // After the shift a spans 5..21 and b 15..31: 16 is nearer a's centre (13), 20 nearer b's (23).
    EXPECT_EQ(Call("tile_layer_find", nullptr, {100, 16, 1}), a);
    EXPECT_EQ(Call("tile_layer_find", nullptr, {100, 20, 1}), b);
    EXPECT_EQ(Call("tile_layer_find", nullptr, {50, 8, 1}), c);
    // The right edge of the only tile of depth 50 is outside it.
    EXPECT_EQ(Call("tile_layer_find", nullptr, {50, 16, 0}), -1);
    // The tile c covers 0..16 by 0..8 with its right and bottom edges left out, so a point just
    // short of both is still inside.
    EXPECT_EQ(Call("tile_layer_find", nullptr, {50, 15.99, 7.99}), c);

    // At (10, 1) a covers the point, b starts only at 15, and c covers it too but has another
    // depth, so a alone goes.
    Call("tile_layer_delete_at", nullptr, {100, 10, 1});
    EXPECT_EQ(Get("tile_exists", a), 0);
    EXPECT_EQ(Get("tile_exists", b), 1);
    EXPECT_EQ(Get("tile_exists", c), 1);

    // Moves b into the layer of c, so deleting depth 50 then removes both and the count drops to
    // 0.
    Call("tile_layer_depth", nullptr, {100, 50});
    EXPECT_EQ(Get("tile_get_depth", b), 50);
    Call("tile_layer_delete", nullptr, {50});
    EXPECT_EQ(Call("tile_get_count", nullptr, {}), 0);
    EXPECT_TRUE(Messages().empty());
}

// The lists follow the order in which the tiles were added, not their depth: b with depth 2 stands
// between a and c.
TEST_F(TileFunctions, IdListsInArrayOrder) {
    EXPECT_EQ(Ids("tile_get_ids", {}), std::vector<double>{-1});  // no tiles: no array
    const double a = Add(0, 0, 1), b = Add(0, 0, 2), c = Add(0, 0, 1);
    EXPECT_EQ(Ids("tile_get_ids", {}), (std::vector<double>{a, b, c}));
    EXPECT_EQ(Ids("tile_get_ids_at_depth", {DynValue_Real(1)}), (std::vector<double>{a, c}));
    // A depth without tiles gives an array with no elements, unlike tile_get_ids in an empty room,
    // which gives no array.
    EXPECT_EQ(Ids("tile_get_ids_at_depth", {DynValue_Real(3)}), std::vector<double>{});
    EXPECT_TRUE(Messages().empty());
    // One argument too many is reported and no array comes back, which Ids turns into -1.
    EXPECT_EQ(Ids("tile_get_ids", {DynValue_Real(0)}), std::vector<double>{-1});
    EXPECT_EQ(Messages(), (Lines{"Incorrect argument count"}));
}

}  // namespace KW_LOCAL
}  // namespace
