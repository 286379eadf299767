// OBJT entries with physics and event lists, ROOM entries with their eight
// backgrounds and views, instance and tile records, and time lines.
#include <gtest/gtest.h>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/tests/TestReader.h"

namespace {
namespace KW_LOCAL {

using namespace kwdata;
using kwdata_test::BuildOrFail;
using kwdata_test::TestReader;

// The code index of the first action of an action list.
int32_t FirstActionCode(const TestReader& r, uint32_t actionList) {
  // An action list is a count followed by record offsets, so the first action's code index takes
  // two hops: the list gives the record, and byte 32 of the record holds the index.
  std::vector<uint32_t> actions = r.List(actionList);
  // An event or moment without actions has no record to read. The value -999 stands apart from -1,
  // so a caller can tell "no action" from an action that holds -1.
  if (actions.empty()) return -999;
  return r.I32(actions[0] + 32);
}

// The fields get mostly unlike values, so two neighbouring fields written in the wrong order
// change a result. The fractions are sums of powers of two and therefore exact in a float, which
// lets EXPECT_EQ compare them without a tolerance.
TEST(ObjectChunk, EntryFieldsAndPhysics) {
  DataFileWriter w;
  GameObject o;
  o.name = "oBall";
  o.sprite = 3;
  o.visible = false;
  o.solid = true;
  o.depth = -20;
  o.persistent = true;
  o.parent = 0;
  o.mask = 4;
  o.usesPhysics = true;
  o.sensor = true;
  o.shapeKind = 1;
  o.density = 0.5f;
  o.restitution = 0.25f;
  o.collisionGroup = -2;
  o.linearDamping = 0.125f;
  o.angularDamping = 0.0625f;
  o.friction = 0.75f;
  o.awake = false;
  o.kinematic = true;
  o.points = {{1, 2}, {3, 4}};
  // The empty object takes slot 0, so oBall gets index 1. An empty slot still counts in the list
  // but its offset is 0, and dropping it would shift the indices that other resources use, such as
  // a parent or an instance's object.
  w.AddEmptyObject();
  w.AddObject(o);
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(w, &layout);
  // The reader keeps a reference to the bytes and does not copy them, so the vector has to be a
  // named variable that lives as long as the reader.
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("OBJT"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], 0u);
  const uint32_t e = list[1];
  EXPECT_EQ(layout.Entry("OBJT", 1), e);
  EXPECT_EQ(r.TextAt(e), "oBall");
  EXPECT_EQ(r.I32(e + 4), 3);
  EXPECT_EQ(r.U32(e + 8), 0u);
  EXPECT_EQ(r.U32(e + 12), 1u);
  EXPECT_EQ(r.I32(e + 16), -20);
  EXPECT_EQ(r.U32(e + 20), 1u);
  // Parent 0 is a real object index, here the empty slot, so it must come back as 0 and not be
  // taken for "none".
  EXPECT_EQ(r.I32(e + 24), 0);
  EXPECT_EQ(r.I32(e + 28), 4);
  EXPECT_EQ(r.U32(e + 32), 1u);
  EXPECT_EQ(r.U32(e + 36), 1u);
  EXPECT_EQ(r.I32(e + 40), 1);
  EXPECT_EQ(r.F32(e + 44), 0.5f);
  EXPECT_EQ(r.F32(e + 48), 0.25f);
  EXPECT_EQ(r.I32(e + 52), -2);
  EXPECT_EQ(r.F32(e + 56), 0.125f);
  EXPECT_EQ(r.F32(e + 60), 0.0625f);
  // The point count sits before friction, while the points themselves come after the fixed fields.
  // With two points of 8 bytes they fill e + 80 to e + 95, which puts the event table at 80 + 2 *
  // 8 = 96.
  EXPECT_EQ(r.U32(e + 64), 2u);
  EXPECT_EQ(r.F32(e + 68), 0.75f);
  EXPECT_EQ(r.U32(e + 72), 0u);
  EXPECT_EQ(r.U32(e + 76), 1u);
  EXPECT_EQ(r.F32(e + 80), 1.0f);
  // The y of the second point: 80 + 8 for the first point, + 4 for the second point's x.
  EXPECT_EQ(r.F32(e + 92), 4.0f);
  EXPECT_EQ(r.U32(e + 96), 12u);  // event table count
}

// Reading the table at a wrong offset would most likely give something other than the count 12, so
// that one word shows which fields the version wrote before it.
TEST(ObjectChunk, EventTableDependsOnTheFormatVersion) {
  struct Case {
    uint8_t version;
    uint32_t tableAt;  // with two physics points
  };
  // The versions stand on both sides of the two changes. Version 5 has no physics fields, so the
  // table follows the mask word at 28. Versions 6 to 8 end their fixed part after the point count
  // at 64, and from 9 on three more words (friction, awake, kinematic) move it from 68 to 80. The
  // 16 is two points of 8 bytes.
  const Case cases[] = {{5, 32}, {6, 68 + 16}, {8, 68 + 16}, {9, 80 + 16}, {15, 80 + 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    DataFileWriter w;
    w.Header().formatVersion = c.version;
    GameObject o;
    o.name = "o";
    o.points = {{1, 1}, {2, 2}};
    w.AddObject(o);
    std::vector<uint8_t> file = BuildOrFail(w);
    TestReader r(file);
    const uint32_t e = r.List(r.Body("OBJT"))[0];
    EXPECT_EQ(r.U32(e + c.tableAt), 12u);
    // An object without events still gets twelve lists with count 0. A table slot holding offset 0
    // would make List read the start of the file as a count.
    for (uint32_t t = 0; t < 12; ++t) EXPECT_EQ(r.List(r.U32(e + c.tableAt + 4 + 4 * t)).size(), 0u);
  }
}

// AddEventWithCode creates a code entry and returns its index, which the same event's first action
// must then carry in the file.
TEST(ObjectChunk, EventListsHoldSubtypesAndFirstActionCode) {
  DataFileWriter w;
  int32_t parent = w.AddObject(GameObject{.name = "oParent"});
  int32_t child = w.AddObject(GameObject{.name = "oChild", .parent = parent});
  const int32_t create = w.AddEventWithCode(child, kEventCreate, 0);
  const int32_t alarm3 = w.AddEventWithCode(child, kEventAlarm, 3);
  const int32_t alarm1 = w.AddEventWithCode(child, kEventAlarm, 1);
  const int32_t gui = w.AddEventWithCode(child, kEventDraw, 64);
  // These two events bypass AddEventWithCode. No code entries 77 and 78 exist, yet the build has
  // to succeed and write the numbers as given. The second event has no actions at all, which gives
  // the -999 case below.
  w.Object(child).events.push_back(ObjectEvent{kEventStep, 2, {77, 78}});
  w.Object(child).events.push_back(ObjectEvent{kEventOther, 10, {}});
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t e = r.List(r.Body("OBJT"))[child];
  EXPECT_EQ(r.I32(e + 24), parent);
  const uint32_t table = e + 80;  // no physics points
  ASSERT_EQ(r.U32(table), 12u);
  // The table slot for a type holds the offset of a list of event records. In such a record the
  // subtype comes first and its action list starts at byte 4.
  auto events = [&](uint32_t type) { return r.List(r.U32(table + 4 + 4 * type)); };

  struct Expect {
    uint32_t type;
    std::vector<std::pair<uint32_t, int32_t>> subtypeAndCode;
  };
  const Expect expect[] = {
      {kEventCreate, {{0, create}}},
      {kEventDestroy, {}},
      {kEventAlarm, {{3, alarm3}, {1, alarm1}}},  // in the order given
      {kEventStep, {{2, 77}}},
      {kEventOther, {{10, -999}}},  // no actions
      {kEventDraw, {{64, gui}}},
      {kEventTrigger, {}},
  };
  for (const Expect& x : expect) {
    SCOPED_TRACE(x.type);
    std::vector<uint32_t> list = events(x.type);
    // The sizes must match before the loop runs, since it indexes both sequences with the same i.
    ASSERT_EQ(list.size(), x.subtypeAndCode.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(r.U32(list[i]), x.subtypeAndCode[i].first);
      EXPECT_EQ(FirstActionCode(r, list[i] + 4), x.subtypeAndCode[i].second);
    }
  }
  // The second action is a record of its own.
  std::vector<uint32_t> stepActions = r.List(events(kEventStep)[0] + 4);
  // The two actions of the step event stay in one list, in the order of the codes given, so 77 is
  // the first and 78 the second.
  ASSERT_EQ(stepActions.size(), 2u);
  EXPECT_EQ(r.I32(stepActions[1] + 32), 78);
  // Code entry names follow the compiled application's naming.
  std::vector<uint32_t> code = r.List(r.Body("CODE"));
  // The index returned by AddEventWithCode is also the position in the CODE list, and the entry's
  // name is put together from the object name, the event and the subtype.
  EXPECT_EQ(r.TextAt(code[static_cast<size_t>(create)]), "ksc_Object_oChild_Create_0");
  EXPECT_EQ(r.TextAt(code[static_cast<size_t>(gui)]), "ksc_Object_oChild_Draw_64");
}

// The three refusals cover an empty slot (0), an index just past the end (1) and a negative index.
// The code count staying 0 shows that a refused call leaves no code entry behind.
TEST(ObjectChunk, EventWithCodeNeedsAnObject) {
  DataFileWriter w;
  w.AddEmptyObject();
  EXPECT_EQ(w.AddEventWithCode(0, kEventCreate, 0), -1);
  EXPECT_EQ(w.AddEventWithCode(1, kEventCreate, 0), -1);
  EXPECT_EQ(w.AddEventWithCode(-1, kEventCreate, 0), -1);
  EXPECT_EQ(w.CodeCount(), 0u);
}

// The event table has slots for types 0 to 11, so 12 is the first type with nowhere to go. The
// build must fail and name the type instead of dropping the event.
TEST(ObjectChunk, EventTypeBeyondTheTableIsReported) {
  DataFileWriter w;
  w.AddObject(GameObject{.name = "o", .events = {ObjectEvent{12, 0, {}}}});
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(w.Build(out, &error));
  EXPECT_NE(error.find("type 12"), std::string::npos);
}

TEST(RoomChunk, EntryFields) {
  DataFileWriter w;
  Room room;
  room.name = "rmMain";
  room.caption = "Main room";
  room.width = 800;
  room.height = 600;
  room.speed = 60;
  room.persistent = true;
  room.colour = 0x112233;
  room.showColour = false;
  room.creationCode = 12;
  room.flags = kRoomViewsEnabled | kRoomNoBufferClear;
  room.physics = true;
  room.gravityX = 1.5f;
  room.gravityY = -3.0f;
  room.pixelsToMetres = 0.05f;
  w.AddRoom(room);
  DataFileLayout layout;
  std::vector<uint8_t> file = BuildOrFail(w, &layout);
  TestReader r(file);
  const uint32_t e = r.List(r.Body("ROOM"))[0];
  EXPECT_EQ(layout.Entry("ROOM", 0), e);
  EXPECT_EQ(r.TextAt(e), "rmMain");
  EXPECT_EQ(r.TextAt(e + 4), "Main room");
  EXPECT_EQ(r.I32(e + 8), 800);
  EXPECT_EQ(r.I32(e + 12), 600);
  EXPECT_EQ(r.I32(e + 16), 60);
  EXPECT_EQ(r.I32(e + 20), 1);
  EXPECT_EQ(r.U32(e + 24), 0x112233u);
  EXPECT_EQ(r.I32(e + 28), 0);
  EXPECT_EQ(r.I32(e + 32), 12);
  // The flags are the low half of the word at 36 and the record version the high half, so they are
  // read as 16-bit values. A room that sets no record version writes 0.
  EXPECT_EQ(r.U16(e + 36), 5);
  EXPECT_EQ(r.I16(e + 38), 0);
  // Bytes 40 to 55 are skipped here: they hold the offsets of the background, view, instance and
  // tile lists, which the other room tests follow.
  EXPECT_EQ(r.I32(e + 56), 1);
  // The test sets no rectangle of its own, so the four words from 60 on come out as 0, 0 and the
  // room's width and height, 800 and 600.
  EXPECT_EQ(r.I32(e + 60), 0);
  EXPECT_EQ(r.I32(e + 64), 0);
  EXPECT_EQ(r.I32(e + 68), 800);
  EXPECT_EQ(r.I32(e + 72), 600);
  EXPECT_EQ(r.F32(e + 76), 1.5f);
  EXPECT_EQ(r.F32(e + 80), -3.0f);
  EXPECT_EQ(r.F32(e + 84), 0.05f);
  // The background list follows the 88-byte entry.
  EXPECT_EQ(r.U32(e + 40), e + 88);
}

// One background and two views are given, and the writer has to fill both lists up to eight with
// default records.
TEST(RoomChunk, EightBackgroundsAndViewsAlways) {
  DataFileWriter w;
  Room room;
  room.name = "r";
  room.backgrounds.push_back(RoomBackground{.visible = true, .foreground = true, .background = 2, .x = -4,
                                            .y = 5, .tileX = false, .tileY = true, .speedX = 1, .speedY = -1,
                                            .stretch = true});
  RoomView view;
  view.visible = true;
  view.viewX = 10;
  view.viewWidth = 320;
  view.portHeight = 240;
  view.followObject = 3;
  room.views = {RoomView{}, view};
  w.AddRoom(room);
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t e = r.List(r.Body("ROOM"))[0];
  std::vector<uint32_t> backgrounds = r.List(r.U32(e + 40));
  ASSERT_EQ(backgrounds.size(), 8u);
  // The ten words follow the order of the initialiser above, from visible to stretch, with
  // booleans widened to whole words.
  const int32_t bg0[] = {1, 1, 2, -4, 5, 0, 1, 1, -1, 1};
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(r.I32(backgrounds[0] + 4 * i), bg0[i]) << i;
  // Slot 7 was filled in by the writer. Its background index is -1, meaning none, and both tiling
  // words are 1, so a filler record is not simply all zeros.
  const int32_t bgDefault[] = {0, 0, -1, 0, 0, 1, 1, 0, 0, 0};
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(r.I32(backgrounds[7] + 4 * i), bgDefault[i]) << i;
  // Ten words of 4 bytes give a stride of 40, so the records lie next to each other.
  EXPECT_EQ(backgrounds[1], backgrounds[0] + 40);

  std::vector<uint32_t> views = r.List(r.U32(e + 44));
  ASSERT_EQ(views.size(), 8u);
  // Only five fields of this view were set. The rest, such as 480, 640, the two 32s and the two
  // -1s, come from the defaults of RoomView, so changing a default there breaks this line.
  const int32_t v1[] = {1, 10, 0, 320, 480, 0, 0, 640, 240, 32, 32, -1, -1, 3};
  for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(r.I32(views[1] + 4 * i), v1[i]) << i;
  EXPECT_EQ(views[2], views[1] + 56);

  // Nine views do not fit the fixed count of eight. The build has to report this, since cutting
  // the list short would lose a view silently.
  Room tooMany;
  tooMany.name = "many";
  tooMany.views.resize(9);
  DataFileWriter bad;
  bad.AddRoom(tooMany);
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(bad.Build(out, &error));
  EXPECT_NE(error.find("eight"), std::string::npos);
}

// One instance has id 0, one leaves the id at its default and one brings its own id, 100900. The
// second room shows that the numbering runs on across rooms.
TEST(RoomChunk, InstanceAndTileRecords) {
  DataFileWriter w;
  Room room;
  room.name = "r";
  room.instances = {
      RoomInstance{.x = 10, .y = -20, .object = 1, .id = 0, .creationCode = 5, .scaleX = 2, .scaleY = 0.5f,
                   .colour = 0x80FF0000, .rotation = 90},
      RoomInstance{.x = 1, .y = 2, .object = 0},
      RoomInstance{.object = 2, .id = 100900},
  };
  room.tiles = {RoomTile{.x = 32, .y = 48, .background = 1, .sourceX = 16, .sourceY = 8, .width = 8,
                         .height = 4, .depth = 900, .id = 0, .scaleX = -1, .scaleY = 2, .colour = 0xFF00FF00}};
  w.AddRoom(room);
  Room second;
  second.name = "r2";
  second.instances = {RoomInstance{.object = 4}};
  w.AddRoom(second);
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t e = r.List(r.Body("ROOM"))[0];
  std::vector<uint32_t> inst = r.List(r.U32(e + 48));
  ASSERT_EQ(inst.size(), 3u);
  EXPECT_EQ(inst[1], inst[0] + 36);
  const uint32_t i0 = inst[0];
  EXPECT_EQ(r.I32(i0), 10);
  EXPECT_EQ(r.I32(i0 + 4), -20);
  EXPECT_EQ(r.I32(i0 + 8), 1);
  // Ids left at 0 are numbered after the highest id given.
  EXPECT_EQ(r.I32(i0 + 12), 100901);
  EXPECT_EQ(r.I32(i0 + 16), 5);
  EXPECT_EQ(r.F32(i0 + 20), 2.0f);
  EXPECT_EQ(r.F32(i0 + 24), 0.5f);
  EXPECT_EQ(r.U32(i0 + 28), 0x80FF0000u);
  EXPECT_EQ(r.F32(i0 + 32), 90.0f);
  // In the first room 100900 is the highest given id, so the two open ones become 100901 and
  // 100902 in list order, although the instance that brings 100900 comes last. The highest id
  // therefore has to be known before numbering starts.
  EXPECT_EQ(r.I32(inst[1] + 12), 100902);
  // This instance set only x, y and object, so the next three checks pin the defaults: creation
  // code -1, scale 1 and a colour with all bits set.
  EXPECT_EQ(r.I32(inst[1] + 16), -1);
  EXPECT_EQ(r.F32(inst[1] + 20), 1.0f);
  EXPECT_EQ(r.U32(inst[1] + 28), 0xFFFFFFFFu);
  EXPECT_EQ(r.I32(inst[2] + 12), 100900);
  const uint32_t e2 = r.List(r.Body("ROOM"))[1];
  EXPECT_EQ(r.I32(r.List(r.U32(e2 + 48))[0] + 12), 100903);
  // The header word at 12 holds the last instance id in use, counted over all rooms, so it must
  // agree with the id given to the second room's instance.
  EXPECT_EQ(r.I32(r.Body("GEN8") + 12), 100903);

  std::vector<uint32_t> tiles = r.List(r.U32(e + 52));
  ASSERT_EQ(tiles.size(), 1u);
  // Tiles are numbered apart from instances. With no tile id given the first becomes 10000001,
  // whatever ids the instances have.
  const int32_t t[] = {32, 48, 1, 16, 8, 8, 4, 900, 10000001};
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(r.I32(tiles[0] + 4 * i), t[i]) << i;
  EXPECT_EQ(r.F32(tiles[0] + 36), -1.0f);
  EXPECT_EQ(r.F32(tiles[0] + 40), 2.0f);
  EXPECT_EQ(r.U32(tiles[0] + 44), 0xFF00FF00u);
  EXPECT_EQ(r.List(r.U32(e2 + 52)).size(), 0u);
}

// Version 2 extends the fixed entry from 88 to 92 bytes. Without layers the new word is 0, and the
// background list moves back by 4, so a reader must check the version before it relies on the
// entry's size.
TEST(RoomChunk, RecordVersionTwoAddsTheLayerWord) {
  DataFileWriter w;
  Room room;
  room.name = "r";
  room.recordVersion = 2;
  w.AddRoom(room);
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t e = r.List(r.Body("ROOM"))[0];
  EXPECT_EQ(r.I16(e + 38), 2);
  EXPECT_EQ(r.U32(e + 88), 0u);
  EXPECT_EQ(r.U32(e + 40), e + 92);
}

TEST(RoomChunk, LayerRecords) {
  DataFileWriter w;
  Room room;
  room.name = "r";
  room.recordVersion = 2;
  room.instances = {RoomInstance{.object = 0}};
  RoomLayer background{.id = 5, .type = kLayerBackground, .depth = 100};
  background.background = RoomBackground{.visible = true, .background = 3, .x = 7, .stretch = true};
  background.colour = 0x7F00FF00;
  // The layer lists its instances by id. Both ids are expected back unchanged, and 100777 is not
  // the given id of an instance in this room.
  RoomLayer instances{.id = 6, .type = kLayerInstances, .depth = 0, .instanceIds = {100001, 100777}};
  RoomLayer tiles{.id = 7, .type = kLayerTiles, .depth = -5};
  tiles.tiles = {RoomTile{.x = 3, .background = 2}, RoomTile{.x = 4, .id = 10000050}};
  room.layers = {background, instances, tiles};
  w.AddRoom(room);
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  const uint32_t e = r.List(r.Body("ROOM"))[0];
  std::vector<uint32_t> layers = r.List(r.U32(e + 88));
  ASSERT_EQ(layers.size(), 3u);

  // Id, type and depth come first in the layer records. A background layer goes on with the same
  // ten words as a room background, 3 + 10 = 13 words, and then its colour at byte 52.
  const int32_t bg[] = {5, 1, 100, 1, 0, 3, 7, 0, 1, 1, 0, 0, 1};
  for (uint32_t i = 0; i < 13; ++i) EXPECT_EQ(r.I32(layers[0] + 4 * i), bg[i]) << i;
  EXPECT_EQ(r.U32(layers[0] + 52), 0x7F00FF00u);

  EXPECT_EQ(r.I32(layers[1]), 6);
  EXPECT_EQ(r.I32(layers[1] + 4), 2);
  // Here the ids follow the count directly, as plain values and not as offsets, so they are read
  // with I32 and not through List.
  ASSERT_EQ(r.I32(layers[1] + 12), 2);
  EXPECT_EQ(r.I32(layers[1] + 16), 100001);
  EXPECT_EQ(r.I32(layers[1] + 20), 100777);

  EXPECT_EQ(r.I32(layers[2] + 8), -5);
  // Unlike the ids above, the tiles are separate records: byte 12 holds the offset of a list,
  // which in turn holds the offsets of the tiles.
  std::vector<uint32_t> tileList = r.List(r.U32(layers[2] + 12));
  ASSERT_EQ(tileList.size(), 2u);
  EXPECT_EQ(r.I32(tileList[0]), 3);
  EXPECT_EQ(r.I32(tileList[0] + 8), 2);
  EXPECT_EQ(r.I32(tileList[0] + 32), 10000051);  // numbered after the highest given id
  EXPECT_EQ(r.I32(tileList[1] + 32), 10000050);
  EXPECT_EQ(tileList[1], tileList[0] + 48);

  // A room that leaves the record version at its default has no word for the layer list. Its
  // layers could not be written, so the build must refuse the room.
  DataFileWriter bad;
  Room old;
  old.name = "old";
  old.layers = {instances};
  bad.AddRoom(old);
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(bad.Build(out, &error));
  EXPECT_NE(error.find("record version"), std::string::npos);
}

TEST(TimeLineChunk, MomentsWithActionLists) {
  DataFileWriter w;
  w.AddEmptyTimeLine();
  w.AddTimeLine(TimeLine{"tlIntro", {{0, {4}}, {30, {5, 6}}, {90, {}}}});
  std::vector<uint8_t> file = BuildOrFail(w);
  TestReader r(file);
  std::vector<uint32_t> list = r.List(r.Body("TMLN"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], 0u);
  const uint32_t e = list[1];
  EXPECT_EQ(r.TextAt(e), "tlIntro");
  ASSERT_EQ(r.U32(e + 4), 3u);
  // The moments lie inline after the count, as pairs of the moment's number and the offset of its
  // action list. Moment i starts at e + 8 + 8 * i, so the third is at e + 24.
  EXPECT_EQ(r.I32(e + 8), 0);
  EXPECT_EQ(FirstActionCode(r, r.U32(e + 12)), 4);
  EXPECT_EQ(r.I32(e + 16), 30);
  EXPECT_EQ(FirstActionCode(r, r.U32(e + 20)), 5);
  EXPECT_EQ(r.List(r.U32(e + 20)).size(), 2u);
  EXPECT_EQ(r.I32(e + 24), 90);
  // A moment without actions still points at a list, one with count 0.
  EXPECT_EQ(r.List(r.U32(e + 28)).size(), 0u);
}

}  // namespace KW_LOCAL
}  // namespace
