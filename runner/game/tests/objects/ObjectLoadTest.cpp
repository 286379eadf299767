// The OBJT chunk and the object table.
#include "game/tests/LoaderFixture.h"


namespace {
namespace KW_LOCAL {
using namespace kwdata;
using loader_test::LoaderTest;


class ObjectLoad : public LoaderTest {};

// The other fields keep the writer's defaults. Names need not be unique, which TableLookups relies
// on.
GameObject Named(const std::string& name) {
    GameObject o;
    o.name = name;
    return o;
}

TEST_F(ObjectLoad, FieldsOfTheCurrentFormat) {
    DataFileWriter w;
    GameObject o = Named("obj_ship");
    o.sprite = 4;
    o.visible = false;
    o.solid = true;
    o.persistent = true;
    o.depth = -20;
    // The parent is entry 1, stored after this one, so the parent pointer can be resolved only
    // when both objects exist.
    o.parent = 1;
    o.mask = 2;
    o.usesPhysics = true;
    o.sensor = true;
    o.shapeKind = 1;
    o.density = 0.5f;
    o.restitution = 0.25f;
    o.collisionGroup = -3;
    o.linearDamping = 0.125f;
    o.angularDamping = 0.75f;
    o.friction = 0.3f;
    o.awake = false;
    o.kinematic = true;
    // Six different numbers, so that a swapped or shifted coordinate would show in the check of
    // the last point.
    o.points = {{1, 2}, {3, 4}, {5, 6}};
    w.AddObject(o);
    w.AddObject(Named("obj_base"));
    ASSERT_TRUE(Load(Build(w)));
    CObjectDef* ship = Object_Data(0);
    ASSERT_NE(ship, nullptr);
    EXPECT_STREQ(ship->m_pName, "obj_ship");
    EXPECT_EQ(ship->m_SpriteIndex, 4);
    // Compares the whole flag word: the object is stored as not visible, so no bit besides these
    // two may be set. The physics switches live in fields of their own.
    EXPECT_EQ(ship->m_Flags, OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT);
    EXPECT_EQ(ship->m_Depth, -20);
    EXPECT_EQ(ship->m_ParentIndex, 1);
    EXPECT_EQ(ship->m_pParent, Object_Data(1));
    EXPECT_EQ(ship->m_MaskIndex, 2);
    EXPECT_TRUE(ship->m_UsesPhysics);
    EXPECT_TRUE(ship->m_IsSensor);
    EXPECT_EQ(ship->m_ShapeKind, 1);
    EXPECT_FLOAT_EQ(ship->m_Density, 0.5f);
    EXPECT_FLOAT_EQ(ship->m_Restitution, 0.25f);
    EXPECT_EQ(ship->m_CollisionGroup, -3);
    EXPECT_FLOAT_EQ(ship->m_LinearDamping, 0.125f);
    EXPECT_FLOAT_EQ(ship->m_AngularDamping, 0.75f);
    EXPECT_FLOAT_EQ(ship->m_Friction, 0.3f);
    EXPECT_FALSE(ship->m_Awake);
    EXPECT_TRUE(ship->m_Kinematic);
    ASSERT_EQ(ship->m_PointCount, 3);
    EXPECT_FLOAT_EQ(ship->m_pPoints[2].x, 5);
    EXPECT_FLOAT_EQ(ship->m_pPoints[2].y, 6);
    EXPECT_EQ(Object_Data(1)->m_pParent, nullptr);
}

// The same object is written in three formats. Format 5 loads no physics: friction 0 and no
// points. Format 8 has physics but gives friction 0.2 in place of the 0.3 set here. Format 9
// brings the 0.3 back.
TEST_F(ObjectLoad, OlderFormats) {
    struct Case {
        uint8_t format;
        bool physics;
        float friction;
    } cases[] = {{5, false, 0.0f}, {8, true, 0.2f}, {9, true, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        DataFileWriter w;
        w.Header().formatVersion = c.format;
        GameObject o = Named("o");
        o.usesPhysics = true;
        o.friction = 0.3f;
        o.awake = false;
        o.points = {{1, 1}};
        // The event is written in each format, so finding it afterwards shows that the loader
        // located the event data despite the differing fields before it.
        o.events.push_back(ObjectEvent{kEventStep, 2, {0}});
        w.AddCode("ksc_Object_o_Step_2");
        w.AddObject(o);
        ASSERT_TRUE(Load(Build(w)));
        CObjectDef* object = Object_Data(0);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_UsesPhysics != 0, c.physics);
        EXPECT_FLOAT_EQ(object->m_Friction, c.friction);
        EXPECT_EQ(object->m_PointCount, c.physics ? 1 : 0);
        // True for format 8 alone, although the object asks for false: format 9 honours the false,
        // and format 5 leaves the field at 0.
        EXPECT_EQ(object->m_Awake != 0, c.format == 8);
        EXPECT_NE(object->GetEvent(EVENT_STEP, 2), nullptr);
        // Drops the loaded game, so the next format is loaded into an empty run time.
        ResetRunTime();
    }
}

// The top bit counts as a marker when the bit below it is clear: 0x80000005 gives sprite 5 and
// sets the marker. With both top bits set the word is an ordinary negative number, so 0xFFFFFFFF
// stays -1 and 0xC0000001 is kept whole.
TEST_F(ObjectLoad, SpriteWordMarker) {
    struct Case {
        uint32_t word;
        int32_t sprite;
        bool marker;
    } cases[] = {
        {0x80000005u, 5, true}, {5, 5, false}, {0xFFFFFFFFu, -1, false}, {0xC0000001u, static_cast<int32_t>(0xC0000001u), false},
    };
    for (const Case& c : cases) {
        // Starts each case from false, so that a true can come only from this case's load.
        g_ObjectSpriteMarker = false;
        DataFileWriter w;
        GameObject o = Named("o");
        o.sprite = static_cast<int32_t>(c.word);
        w.AddObject(o);
        ASSERT_TRUE(Load(Build(w)));
        EXPECT_EQ(Object_Data(0)->m_SpriteIndex, c.sprite) << std::hex << c.word;
        EXPECT_EQ(g_ObjectSpriteMarker, c.marker) << std::hex << c.word;
        ResetRunTime();
    }
}

// The empty entry keeps its index, so "b" is found at 2 and the count is 4. The name search
// respects case and returns the lowest index among equal names.
TEST_F(ObjectLoad, TableLookups) {
    DataFileWriter w;
    w.AddObject(Named("a"));
    w.AddEmptyObject();
    w.AddObject(Named("b"));
    w.AddObject(Named("b"));
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_EQ(Object_Count(), 4);
    EXPECT_TRUE(Object_Exists(0));
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    EXPECT_STREQ(Object_GetName(-5), "<undefined>");
    EXPECT_EQ(Object_Find("b"), 2);
    EXPECT_EQ(Object_Find("B"), -1);
    // Deleting empties the slot without moving the others: the search now reaches the second "b"
    // at 3, and the count stays 4.
    Object_Delete(2);
    EXPECT_FALSE(Object_Exists(2));
    EXPECT_EQ(Object_Find("b"), 3);
    EXPECT_EQ(Object_Count(), 4);
}

// Indexes 0 to 71 are loaded, so the added objects get 72 and 73, and the default name is built
// from the index.
TEST_F(ObjectLoad, ObjectAddTakesTheNextIndex) {
    DataFileWriter w;
    for (int i = 0; i < 72; ++i) w.AddObject(Named("o" + std::to_string(i)));
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_EQ(Object_Add(), 72);
    EXPECT_STREQ(Object_GetName(72), "__newobject72");
    EXPECT_EQ(Object_Add(), 73);
    EXPECT_EQ(Object_Count(), 74);
}

TEST_F(ObjectLoad, PrepareLogsEveryObject) {
    DataFileWriter w;
    w.AddObject(Named("first"));
    w.AddEmptyObject();
    w.AddObject(Named("third"));
    ASSERT_TRUE(Load(Build(w)));
    // Drops the text logged by the load, so that the search below sees what Object_Prepare writes.
    guard_.ClearText();
    EXPECT_TRUE(Object_Prepare());
    // The heading counts slots, 3, while the lines name just the two objects that exist, with
    // their real indexes 0 and 2.
    EXPECT_NE(Log().find("Preparing 3 objects:\n\tObjects 0: first\n\tObjects 2: third\n"), std::string::npos) << Log();
}

// The object still stores a step event, but the file has no CODE chunk to supply its code. The
// load succeeds and the event reads as not defined.
TEST_F(ObjectLoad, EventsWithoutCodeAreNotDefined) {
    DataFileWriter w;
    GameObject o = Named("o");
    o.events.push_back(ObjectEvent{kEventStep, 0, {0}});
    w.AddObject(o);
    w.OmitChunk("CODE");
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_EQ(Object_Data(0)->GetEvent(EVENT_STEP, 0), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
