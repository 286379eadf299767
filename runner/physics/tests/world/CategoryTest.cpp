// Collision categories from the objects' collision events: paired objects see each other, an
// object without events collides with nothing, children share a parent's category, and a 33rd
// object is refused.
#include "physics/tests/PhysicsTest.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

class Categories : public PhysicsTest {};

TEST_F(Categories, PairedObjectsGetConsecutiveBitsThatMaskEachOther) {
    CPhysicsWorld* w = MakeWorld();
    for (int32_t o = 0; o < 3; ++o) PhysicsObject(o, 0, Circle(8), 1.0f);
    SetPairs({{0, 1}});
    CInstance* a = Body(0, 100, 100);
    CInstance* b = Body(1, 200, 100);
    CInstance* c = Body(2, 300, 100);
    ASSERT_EQ(a->m_pPhysicsObject->m_Category, 0);
    ASSERT_EQ(b->m_pPhysicsObject->m_Category, 1);
    EXPECT_EQ(c->m_pPhysicsObject->m_Category, -1);
    EXPECT_EQ(w->Category(0).bit, 1u);
    EXPECT_EQ(w->Category(1).bit, 2u);
    EXPECT_EQ(w->Category(0).mask, 2u);
    EXPECT_EQ(w->Category(1).mask, 1u);
    // The mask B added reached A's fixture made before it.
    b2Fixture* fa = a->m_pPhysicsObject->Fixture(0);
    b2Fixture* fb = b->m_pPhysicsObject->Fixture(0);
    b2Fixture* fc = c->m_pPhysicsObject->Fixture(0);
    EXPECT_EQ(PhysicsFilter_Mask(fa), 2u);
    CRunnerContactFilter filter;
    EXPECT_TRUE(filter.ShouldCollide(fa, fb));
    EXPECT_FALSE(filter.ShouldCollide(fa, fc));
    EXPECT_FALSE(filter.ShouldCollide(fb, fc));
}

TEST_F(Categories, AChildWithItsParentsPairingCountSharesItsCategory) {
    CPhysicsWorld* w = MakeWorld();
    PhysicsObject(0, 0, Circle(8), 1.0f);                   // wall
    PhysicsObject(1, 0, Circle(8), 1.0f);                   // parent
    PhysicsObject(2, 0, Circle(8), 1.0f, {}, 1);            // child, one pairing like its parent
    PhysicsObject(3, 0, Circle(8), 1.0f, {}, 1);            // child with two pairings
    for (int32_t o = 0; o < 4; ++o) ObjectMap_Find(o)->m_pParent = ObjectMap_Find(ObjectMap_Find(o)->m_ParentIndex);
    SetPairs({{1, 0}, {2, 0}, {3, 0}, {3, 3}});
    EXPECT_EQ(w->GetCollisionCategory(1), w->GetCollisionCategory(2));
    EXPECT_NE(w->GetCollisionCategory(3), w->GetCollisionCategory(1));
    EXPECT_EQ(w->FindCategoryOwner(2, 1), 1);
    EXPECT_EQ(w->FindCategoryOwner(3, 2), 3);
}

TEST_F(Categories, AThirtyThirdObjectIsRefusedWithTheMessage) {
    CPhysicsWorld* w = MakeWorld();
    for (int32_t o = 0; o < 33; ++o) EXPECT_EQ(w->AssignCollisionCategory(o), o < 32 ? o : -1);
    EXPECT_EQ(w->AssignCollisionCategory(5), 5) << "an object keeps its category";
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message,
              std::string("Unable to assign a collision category for object ") + Object_GetName(32) +
                  ".\nConsider using parenting to reduce collision overheads where possible.");
    EXPECT_FALSE(Reports()[0].fatal);
}

TEST_F(Categories, ParentLoopsEndTheWalk) {
    CPhysicsWorld* w = MakeWorld();
    PhysicsObject(0, 0, Circle(8), 1.0f, {}, 1);
    PhysicsObject(1, 0, Circle(8), 1.0f, {}, 0);
    SetPairs({{0, 0}, {1, 1}});
    const int32_t owner = w->FindCategoryOwner(0, 1);
    EXPECT_TRUE(owner == 0 || owner == 1);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
