// Objects and rooms through the resource family: new objects, parents and their cycles,
// deleting objects, events cleared, stored rooms changed, tiles and instances added to them,
// and the instances told when a sprite they show changes.
#include "game/Room.h"
#include "sprites/tests/resources/ResourceWorld.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using Lines = std::vector<std::string>;

// Each test builds a small data file with DataFileWriter, starts a game from it and drives the
// object and room built-ins by name through Call and CallText. Besides the answers, the tests read
// the engine's own records through ObjectMap_Find, Room_Data and InstanceMap_Find. Reported errors
// collect in a shared list, which TakeMessages empties, so a later check that Messages() is empty
// covers just the calls since then. Objects are numbered in the order of AddObject, and the
// literal indices depend on that order.
class ObjectRoom : public ResourceWorld {};

TEST_F(ObjectRoom, NewObjectsAndTheirProperties) {
    DataFileWriter w;
    w.AddObject(SpriteObject("obj_a", spriteBlock, {}, true));
    StartGame(w, {});
    const double made = Call("object_add", nullptr, {});
    // The data file's only object has index 0, so the first one made at run time gets 1, and its
    // default name carries that number.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(CallText("object_get_name", Reals({made})), "__newobject1");
    EXPECT_EQ(CallText("object_name", Reals({7})), "<undefined>");
    Call("object_set_sprite", nullptr, {made, 99});  // stored unchecked
    Call("object_set_solid", nullptr, {made, 1});
    // 0.4 has to read back as 0 below: a number being non-zero is not enough to set the flag.
    Call("object_set_visible", nullptr, {made, 0.4});
    Call("object_set_depth", nullptr, {made, -20});
    struct Case {
        const char* getter;
        double object, answer;
    };
    // The rows cover the new object, the loaded object 0 and the missing index 7, which answers -1
    // where an index is asked for and 0 where a flag is.
    for (const Case& c : {Case{"object_get_sprite", made, 99}, Case{"object_get_solid", made, 1},
                          Case{"object_get_visible", made, 0}, Case{"object_get_depth", made, -20},
                          Case{"object_get_persistent", made, 0}, Case{"object_get_solid", 0, 1},
                          Case{"object_get_sprite", 7, -1}, Case{"object_get_parent", 7, -1},
                          Case{"object_get_visible", 7, 0}, Case{"object_get_physics", 7, 0}})
        EXPECT_EQ(Call(c.getter, nullptr, {c.object}), c.answer) << c.getter << " " << c.object;
}

TEST_F(ObjectRoom, ParentsRefuseCyclesAndMissingObjects) {
    DataFileWriter w;
    w.AddObject(Object("a", {}));
    w.AddObject(Object("b", {}));
    w.AddObject(Object("c", {}));
    StartGame(w, {});
    // The child comes first and its new parent second, so the two calls build the chain c (2), b
    // (1), a (0).
    Call("object_set_parent", nullptr, {1, 0});  // a <- b
    Call("object_set_parent", nullptr, {2, 1});  // b <- c
    // The ancestor is found through b, two links up, while an object does not count as its own
    // ancestor.
    EXPECT_EQ(Call("object_is_ancestor", nullptr, {2, 0}), 1);
    EXPECT_EQ(Call("object_is_ancestor", nullptr, {2, 2}), 0);
    EXPECT_EQ(Call("object_is_ancestor", nullptr, {0, 2}), 0);
    Call("object_set_parent", nullptr, {0, 2});  // c would become a's parent and its own ancestor
    Call("object_set_parent", nullptr, {0, 9});
    EXPECT_EQ(TakeMessages(), (Lines{"Creating a cycle in the parent relation.", "Setting a non-existing parent."}));
    // Neither refused call may have touched object 0. The -100 it was loaded with also differs
    // from the -1 that unlinking leaves below.
    EXPECT_EQ(Call("object_get_parent", nullptr, {0}), -100);  // as the data file has it: none
    // A negative parent unlinks the object from its parent altogether.
    Call("object_set_parent", nullptr, {2, -1});
    EXPECT_EQ(Call("object_get_parent", nullptr, {2}), -1);
    EXPECT_EQ(Call("object_is_ancestor", nullptr, {2, 0}), 0);
    EXPECT_EQ(ObjectMap_Find(2)->m_pParent, nullptr);
    // Unlike the longer cycle above, this one is ignored without a message, and b keeps parent 0.
    Call("object_set_parent", nullptr, {1, 1});  // itself: nothing
    EXPECT_EQ(Call("object_get_parent", nullptr, {1}), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ObjectRoom, DeletingObjectsKeepsThoseWithInstances) {
    DataFileWriter w;
    w.AddObject(Object("parent", {}));
    GameObject child = Object("child", {});
    child.parent = 0;
    w.AddObject(child);
    w.AddObject(Object("lonely", {}));
    StartGame(w, {Inst(1, 100001)});
    EXPECT_EQ(Call("object_delete", nullptr, {0}), 0);  // its child's instance is there
    EXPECT_EQ(Call("object_delete", nullptr, {1}), 0);
    EXPECT_EQ(Call("object_delete", nullptr, {7}), 0);
    EXPECT_EQ(TakeMessages(), (Lines{"Trying to delete an object that still has instances.",
                                     "Trying to delete an object that still has instances.",
                                     "Trying to delete non-existing object."}));
    EXPECT_EQ(Call("object_delete", nullptr, {2}), 1);
    EXPECT_EQ(Call("object_exists", nullptr, {2}), 0);
    // Once the instance is gone its objects can go.
    Instance_Destroy_Direct(InstanceMap_Find(100001));
    // The instance is first destroyed and then dropped from the room; the deletes are expected to
    // succeed only after both steps.
    Room_DeleteDestroyedInstances(Run_CurrentRoom());
    EXPECT_EQ(Call("object_delete", nullptr, {1}), 1);
    EXPECT_EQ(Call("object_delete", nullptr, {0}), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ObjectRoom, EventsClearedStayAndBadEventArgumentsAreFatal) {
    DataFileWriter w;
    w.AddObject(Object("a", {{kEventStep, 0}}));
    StartGame(w, {Inst(0, 100001)});
    Call("object_event_clear", nullptr, {0, 3, 0});
    Call("object_event_clear", nullptr, {0, 3, 1});  // no such event
    Call("object_event_add", nullptr, {0, 3, 0, 0});
    EXPECT_TRUE(Messages().empty());
    EXPECT_NE(ObjectMap_Find(0)->GetEvent(3, 0), nullptr);
    // An unknown event type is a fatal error, whereas the absent sub-event 1 above passed
    // silently.
    Call("object_event_clear", nullptr, {0, 12, 0});
    // Asserted rather than expected, because the next lines index the first report.
    ASSERT_EQ(loader_test::Reports().size(), 1u);
    EXPECT_EQ(loader_test::Reports()[0].message, "Invalid event argument");
    EXPECT_TRUE(loader_test::Reports()[0].fatal);
}

TEST_F(ObjectRoom, StoredRoomsTakeTheirChanges) {
    DataFileWriter w;
    StartGame(w, {});
    const double background = Background_AddEmpty();
    const double room = Call("room_add", nullptr, {});
    EXPECT_EQ(CallText("room_get_name", Reals({room})), "__newroom" + std::to_string(int(room)));
    Call("room_set_width", nullptr, {room, 320});
    // A number and a text travel together here, so the arguments are built as DynValues instead of
    // a list of doubles.
    Call("room_set_caption", nullptr, {DynValue_Real(room), Text("Level")});
    Call("room_set_background_colour", nullptr, {room, 0xFF, 1});
    Call("room_set_background", nullptr, {room, 2, 1, 0, background, 5, 6, 1, 0, 1.5, 0, 0.5});
    Call("room_set_view", nullptr, {room, 9, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, -1});  // index outside 0..7
    // Slot 7 is the last valid one. The sizes 300 by 200 and 600 by 400 differ, so reading
    // portWidth shows which of them was stored there.
    Call("room_set_view", nullptr, {room, 7, 1, 10, 20, 300, 200, 0, 0, 600, 400, 8, 8, 2, 2, -1});
    // The pointer is fetched once and kept: the later tile and instance calls must change this
    // same stored room.
    CGameRoom* stored = Room_Data(static_cast<int32_t>(room));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_Width, 320);
    EXPECT_STREQ(stored->m_pCaption, "Level");
    EXPECT_EQ(stored->m_Colour, 0xFF);
    const ::RoomBackground& b = *stored->m_pBackgrounds[2];
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(b.index, background);
    EXPECT_FALSE(b.tileY);
    EXPECT_FLOAT_EQ(b.speedX, 1.5f);
    EXPECT_FLOAT_EQ(b.alpha, 0.5f);
    EXPECT_EQ(stored->m_pViews[7]->portWidth, 600);
    EXPECT_FLOAT_EQ(stored->m_pViews[7]->viewY, 20);

    // Tiles: the alpha is clamped and becomes the blend word's top byte.
    struct Case {
        double alpha;
        uint32_t blend;
    };
    // An alpha of 2 is clamped to 1 and gives 0xFF, -1 is clamped to 0 and gives 0x00, and 0.5 *
    // 255 = 127.5 is cut to 127, or 0x7F. The lower three bytes stay white.
    for (const Case& c : {Case{2, 0xFFFFFFFFu}, Case{0.5, 0x7FFFFFFFu}, Case{-1, 0x00FFFFFFu}}) {
        const double id = Call("room_tile_add_ext", nullptr, {room, background, 0, 0, 16, 16, 32, 48, 100, 2, 1, c.alpha});
        // New tiles go to the end of the list, so the last record is the one just added.
        const RoomTileRecord* tile = stored->TileRecord(stored->m_TileRecords.count - 1);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->id, id);
        EXPECT_EQ(tile->colour, c.blend) << c.alpha;
        EXPECT_FLOAT_EQ(tile->scaleX, 2);
    }
    EXPECT_EQ(Call("room_tile_add", nullptr, {room, background, 0, 0, 16, 16, 0, 0, 0}) > 0, true);
    // The plain form takes no alpha, so its tile must come out opaque white.
    EXPECT_EQ(stored->TileRecord(stored->m_TileRecords.count - 1)->colour, 0xFFFFFFFFu);
    EXPECT_EQ(Call("room_tile_add", nullptr, {room, background + 3, 0, 0, 16, 16, 0, 0, 0}), -1);
    // A missing room answers -1 silently; the single message expected next belongs to the missing
    // background.
    EXPECT_EQ(Call("room_tile_add", nullptr, {room + 9, background, 0, 0, 16, 16, 0, 0, 0}), -1);
    EXPECT_EQ(TakeMessages(), Lines{"Background does not exist."});
    Call("room_tile_clear", nullptr, {room});
    EXPECT_EQ(stored->m_TileRecords.count, 0);

    EXPECT_GT(Call("room_instance_add", nullptr, {room, 10.7, 20, 0}), 100000);
    // The stored position is whole, with the fraction cut off: 10.7 becomes 10, not 11.
    EXPECT_EQ(stored->InstanceRecord(0)->x, 10);
    EXPECT_EQ(Call("room_instance_add", nullptr, {room + 9, 0, 0, 0}), -1);
    EXPECT_EQ(Call("room_duplicate", nullptr, {room + 9}), -1);
    Call("room_assign", nullptr, {room + 9, room});
    // Exactly one message is expected, so adding an instance to a missing room and duplicating one
    // must both have been silent.
    EXPECT_EQ(TakeMessages(), Lines{"Error assigning a room."});
}

TEST_F(ObjectRoom, SpriteChangesMarkTheBoxesOfInstancesShowingIt) {
    DataFileWriter w;
    w.AddObject(SpriteObject("shown", spriteBlock));
    w.AddObject(SpriteObject("masked", spriteWidget));
    StartGame(w, {Inst(0, 100001), Inst(0, 100002), Inst(1, 100003)});
    CInstance* active = InstanceMap_Find(100001);
    CInstance* sleeping = InstanceMap_Find(100002);
    CInstance* masked = InstanceMap_Find(100003);
    masked->m_MaskIndex = spriteBlock;  // uses the sprite only as its mask
    Call("instance_deactivate_object", nullptr, {100002});
    // The flags are cleared after the mask change and the deactivation, so a flag set afterwards
    // can only come from sprite_set_offset.
    for (CInstance* i : {active, sleeping, masked}) i->m_BBoxDirty = 0;
    Call("sprite_set_offset", nullptr, {double(spriteBlock), 3, 4});
    EXPECT_EQ(Sprite_Get(spriteBlock)->m_XOrigin, 3);
    EXPECT_EQ(active->m_BBoxDirty, 1);
    // A deactivated instance must be marked too, or it would come back with a box worked out from
    // the old origin.
    EXPECT_EQ(sleeping->m_BBoxDirty, 1);
    EXPECT_EQ(masked->m_BBoxDirty, 0);
    // Marking the box must not wake the instance.
    EXPECT_TRUE(sleeping->m_Deactivated);
}

}  // namespace KW_LOCAL
}  // namespace
