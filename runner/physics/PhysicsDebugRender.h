// Draws what the library's debug drawing asks for with the 2-D primitives, in room pixels: the
// library works in metres, each coordinate is multiplied by the world's pixels per metre.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

class CPhysicsDebugRender final : public b2Draw {
public:
    explicit CPhysicsDebugRender(CPhysicsWorld* world) : m_pWorld(world) {}

    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    // A filled square of the size (pixels) about the point.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

private:
    float Reciprocal() const;
    CPhysicsWorld* m_pWorld;
};

// The draw colour of a library colour: each component × 256, truncated, its low 8 bits.
uint32_t PhysicsDebug_Colour(const b2Color& colour);
// The library's draw flags for the phy_debug_render_* bits (the low 8 bits count).
uint32_t PhysicsDebug_LibraryFlags(int32_t flags);
// Pixels per metre of a scale: the reciprocal in double precision, rounded to single.
inline float PhysicsDebug_Reciprocal(float scale) { return static_cast<float>(1.0 / scale); }
