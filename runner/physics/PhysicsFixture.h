// A reusable fixture description that scripts build step by step and bind to instances; each
// bind makes one library fixture on an instance's body. Fixtures are known by an id, kept in
// one global map across rooms.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;

enum class PhysicsShapeKind { None, Circle, Box, Edge, Polygon, Chain };

class CPhysicsFixture {
public:
    explicit CPhysicsFixture(int32_t id) : m_Id(id) {}

    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    // Polygon: up to 8 points, each checked; chain: any number; other shapes: false.
    bool AddPoint(float x, float y);
    // Every point on the clockwise (on screen) side of every edge; else the concave message.
    bool CheckPolygon();
    // A fresh library shape from the description for one bind, null when there is none or the
    // library would refuse it (then reported as its failed checks are; too few polygon points
    // is the fatal error naming the instance's object).
    std::unique_ptr<b2Shape> BuildShape(CInstance* instance);
    // The chain of BuildShape wound the other way (null for any other shape): a library chain
    // holds bodies on one side only, so a chain that holds them on both is made of the two.
    std::unique_ptr<b2Shape> BuildReversedChain() const;

    int32_t Id() const { return m_Id; }
    PhysicsShapeKind Kind() const { return m_Kind; }
    int32_t PointCount() const { return static_cast<int32_t>(m_Points.size()); }
    int32_t PointCapacity() const { return m_PointCapacity; }

    float m_LinearDamping = 0;
    float m_AngularDamping = 0;
    bool m_Awake = true;
    bool m_Kinematic = false;
    float m_Friction = 0.2f;
    float m_Restitution = 0;
    float m_Density = 0;
    bool m_Sensor = false;
    uint32_t m_Category = 1;
    uint32_t m_Mask = 0xffff;
    int16_t m_Group = 0;

private:
    void ClearShape(PhysicsShapeKind kind);

    int32_t m_Id;
    PhysicsShapeKind m_Kind = PhysicsShapeKind::None;
    float m_Radius = 0;
    float m_HalfWidth = 0, m_HalfHeight = 0;
    bool m_Loop = false;
    std::vector<b2Vec2> m_Points;
    int32_t m_PointCapacity = 0;
};

// The global map (ids from 1, never reused).
CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
// Empties the map (process end).
void PhysicsFixture_DeleteAll();
// Binds to self (-1), every active instance (-3), an instance id (above 99999) or an object's
// instances; the fixture index on the last body, -1 when none was made.
int32_t PhysicsFixture_Bind(int32_t id, int32_t target, float offsetX, float offsetY, CInstance* self);

// The automatic body of an instance of a physics object.
void Physics_CreateInstanceFixtures(CInstance* instance, class CGameRoom* room);
