// A game that makes thousands of instances, destroys every third in a later step and makes more
// (code compiled from KSC, stepped in process): each id it kept answers instance_exists and the
// instance's own variable as the instances it made and destroyed say, however many instances
// the room holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Variables.h"
#include "game/GameStart.h"
#include "game/Step.h"
#include "kilnrun/tests/games/InProcessStart.h"
#include "kilnrun/tests/stepped/SteppedGlobals.h"

namespace {
namespace KW_LOCAL {

using stepped_test::Global;

// The controller's creation code: 3,000 items, each told its place in the list of their ids.
const char* const kMake = R"(
global.ids = ds_list_create()
global.bad = 0
global.checked = 0
steps = 0
var i = 0
while (i < 3000) {
    var n = instance_create(0, 0, obj_item)
    n.tag = i
    ds_list_add(global.ids, n)
    i += 1
}
)";

// Step 1 destroys every third item; step 2 makes 3,000 more (their ids kept after the others) and
// checks every id kept: one destroyed no longer exists, any other exists and holds its place.
const char* const kStep = R"(
steps += 1
var i = 0
var count = ds_list_size(global.ids)
if (steps == 1) {
    while (i < count) {
        if (i mod 3 == 0) with (ds_list_find_value(global.ids, i)) instance_destroy()
        i += 1
    }
}
if (steps == 2) {
    var k = count
    while (k < count + 3000) {
        var n = instance_create(0, 0, obj_item)
        n.tag = k
        ds_list_add(global.ids, n)
        k += 1
    }
    count = ds_list_size(global.ids)
    while (i < count) {
        var id2 = ds_list_find_value(global.ids, i)
        var gone = i < 3000 && i mod 3 == 0
        if (instance_exists(id2) == gone) global.bad += 1
        else if (!gone && id2.tag != i) global.bad += 1
        i += 1
    }
    global.checked = count
    global.items = instance_number(obj_item)
}
)";

class InstanceIdsGameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        games::GameBuilder b("instance_ids", games::GameSettings{});
        b.Object("obj_item");
        const int32_t control = b.Object("obj_control");
        b.Event(control, 0, 0, games::Ksc(kMake));
        b.Event(control, 3, 0, games::Ksc(kStep));
        b.Room("rm_start", {});
        s_Room = b.Room("rm_items", {{0, 0, control}});
        s_Started = InProcessGame_Start(b, "instance_ids", s_Bytes);
    }

    static void TearDownTestSuite() {
        if (s_Started) InProcessGame_End();
    }

    static inline std::vector<uint8_t> s_Bytes;
    static inline int32_t s_Room = -1;
    static inline bool s_Started = false;
};

TEST_F(InstanceIdsGameTest, IdsKeptAnswerAsTheInstancesMadeAndDestroyedSay) {
    ASSERT_TRUE(s_Started);
    Room_Goto(s_Room);
    DoAStep();
    DoAStep();
    EXPECT_EQ(Global("checked"), 6000);
    EXPECT_EQ(Global("bad"), 0);
    // 3,000 made, 1,000 of them destroyed, 3,000 more.
    EXPECT_EQ(Global("items"), 5000);
}

}  // namespace KW_LOCAL
}  // namespace
