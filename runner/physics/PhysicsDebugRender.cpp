/*
 * Draws physics shapes and joints in two separate ways. For a whole world, DrawDebug lends the
 * renderer to the library, which walks its bodies and calls back the Draw methods with points in
 * metres. For a single body, CPhysicsObject walks its own fixture and joint lists and calls the
 * primitives directly, leaving the current draw colour as it is. Both multiply by pixels per metre
 * just before drawing, so the geometry stays in metres until then.
 */
#include "physics/PhysicsDebugRender.h"

#include <cmath>

#include "graphics/Colour.h"
#include "graphics/Primitives2D.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

uint32_t PhysicsDebug_Colour(const b2Color& colour) {
    // Full intensity (1) is 255: × 256 alone would wrap it to 0 and draw the library's pure
    // reds and greens black.
    auto component = [](float c) {
        // 0.5 gives 128 and 0.9 gives 230 (230.4 truncated). The 64-bit cast is needed because a
        // large negative component times 256 can exceed 32 bits; masking then keeps the result
        // within 0 to 255.
        return c >= 1.0f ? 255 : static_cast<int32_t>(static_cast<int64_t>(c * 256.0f) & 0xFF);
    };
    // A component outside what an integer holds (not finite) gives 0.
    auto safe = [&](float c) { return std::isfinite(c) && std::fabs(c) < 1.0e9f ? component(c) : 0; };
    return Colour_FromRGB(safe(colour.r), safe(colour.g), safe(colour.b));
}

// The bits cannot be passed straight through, as the two sets number them differently: 4 is the
// centre of mass here but the bounding boxes in the library. Bits 16, 32 and 128 have no
// counterpart and are ignored.
uint32_t PhysicsDebug_LibraryFlags(int32_t flags) {
    const int32_t low = flags & 0xFF;
    uint32_t library = 0;
    if (low & 1) library |= b2Draw::e_shapeBit;
    if (low & 2) library |= b2Draw::e_jointBit;
    if (low & 4) library |= b2Draw::e_centerOfMassBit;
    if (low & 8) library |= b2Draw::e_aabbBit;
    if (low & 64) library |= b2Draw::e_pairBit;
    return library;
}

float CPhysicsDebugRender::Reciprocal() const { return PhysicsDebug_Reciprocal(m_pWorld->Scale()); }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    GR_SetColour(PhysicsDebug_Colour(colour));
    const float r = Reciprocal();
    for (int32 i = 0; i < count; ++i) {
        // The modulo joins the last vertex back to the first, closing the outline.
        const b2Vec2 a = vertices[i], b = vertices[(i + 1) % count];
        GR_Draw_Line(a.x * r, a.y * r, b.x * r, b.y * r);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) {
    GR_SetColour(PhysicsDebug_Colour(colour));
    if (count < 3) return;
    const float r = Reciprocal();
    // A fan about vertex 0, which relies on the polygon being convex: four vertices give triangles
    // 0-1-2 and 0-2-3.
    for (int32 i = 1; i + 1 < count; ++i)
        GR_Draw_Triangle(vertices[0].x * r, vertices[0].y * r, vertices[i].x * r, vertices[i].y * r,
                         vertices[i + 1].x * r, vertices[i + 1].y * r, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {
    GR_SetColour(PhysicsDebug_Colour(colour));
    const float r = Reciprocal();
    GR_Draw_Ellipse((centre.x - radius) * r, (centre.y - radius) * r, (centre.x + radius) * r, (centre.y + radius) * r,
                    true);
}

// The axis is ignored, so the body's rotation does not show on a filled circle.
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour) {
    GR_SetColour(PhysicsDebug_Colour(colour));
    const float r = Reciprocal();
    GR_Draw_Ellipse((centre.x - radius) * r, (centre.y - radius) * r, (centre.x + radius) * r, (centre.y + radius) * r,
                    false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    GR_SetColour(PhysicsDebug_Colour(colour));
    const float r = Reciprocal();
    GR_Draw_Line(p1.x * r, p1.y * r, p2.x * r, p2.y * r);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& transform) {
    const float r = Reciprocal();
    const b2Vec2 p = transform.p;
    // Each axis is 0.4 metres long, so its length on screen follows the world scale: at 10 pixels
    // per metre it is 4 pixels.
    const b2Vec2 x = p + 0.4f * b2Vec2(transform.q.c, transform.q.s);
    const b2Vec2 y = p + 0.4f * b2Vec2(-transform.q.s, transform.q.c);
    GR_SetColour(0x0000FF);
    GR_Draw_Line(p.x * r, p.y * r, x.x * r, x.y * r);
    GR_SetColour(0xFF0000);
    GR_Draw_Line(p.x * r, p.y * r, y.x * r, y.y * r);
}

void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour) {
    GR_SetColour(PhysicsDebug_Colour(colour));
    const float r = Reciprocal();
    // The size is already in pixels, so only the centre is scaled and a point looks equally big at
    // any world scale.
    const float half = 0.5f * size;
    GR_Draw_Rectangle(p.x * r - half, p.y * r - half, p.x * r + half, p.y * r + half, false);
}

// --- the world and one body ---------------------------------------------------------------------

void CPhysicsWorld::DrawDebug(int32_t flags) {
    m_DebugRender.SetFlags(PhysicsDebug_LibraryFlags(flags));
    m_World->SetDebugDraw(&m_DebugRender);
    m_World->DebugDraw();
    // With the flags back at 0, this drawer, which stays attached to the world, asks for nothing
    // until the next call sets them again.
    m_DebugRender.SetFlags(0);
}

void CPhysicsObject::DrawDebug(float reciprocal) {
    if (!m_pBody) return;
    DrawFixtures(reciprocal);
    DrawJoints(reciprocal);
}

void CPhysicsObject::DrawFixtures(float r) {
    const b2Vec2 position = m_pBody->GetPosition();
    const b2Rot rotation(m_pBody->GetAngle());
    // Only circles and polygons are drawn; boxes are included, being polygon shapes in the
    // library, while edges and chains are passed over.
    for (b2Fixture* f = m_pBody->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            // Drawn about the body's position, not the circle's own centre.
            const float radius = shape->m_radius;
            GR_Draw_Ellipse((position.x - radius) * r, (position.y - radius) * r, (position.x + radius) * r,
                            (position.y + radius) * r, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int32 n = polygon->m_count;
            for (int32 i = 0; i < n; ++i) {
                // Vertices are local to the body, so they are rotated first and moved to its
                // position afterwards.
                const b2Vec2 a = b2Mul(rotation, polygon->m_vertices[i]) + position;
                const b2Vec2 b = b2Mul(rotation, polygon->m_vertices[(i + 1) % n]) + position;
                GR_Draw_Line(a.x * r, a.y * r, b.x * r, b.y * r);
            }
        }
    }
}

void CPhysicsObject::DrawJoints(float r) {
    for (b2JointEdge* edge = m_pBody->GetJointList(); edge; edge = edge->next) {
        b2Joint* joint = edge->joint;
        const PhysicsJoint* record = PhysicsJoint_FindByJoint(joint);
        // The runner's own record decides the type when there is one. The library's type number is
        // the fallback, and it picks the right case only where the JOINT_ values match the
        // library's numbering.
        const int32_t type = record ? record->m_Type : joint->GetType();
        const b2Vec2 a = joint->GetAnchorA(), b = joint->GetAnchorB();
        switch (type) {
        case JOINT_REVOLUTE:
            // Two crossing diagonals, 4 pixels wide at any scale: an anchor at pixel (100, 50)
            // gives (98, 48)-(102, 52) and (98, 52)-(102, 48).
            GR_Draw_Line(a.x * r - 2.0f, a.y * r - 2.0f, a.x * r + 2.0f, a.y * r + 2.0f);
            GR_Draw_Line(a.x * r - 2.0f, a.y * r + 2.0f, a.x * r + 2.0f, a.y * r - 2.0f);
            break;
        case JOINT_PRISMATIC: {
            const b2Vec2 p = m_pBody->GetPosition();
            GR_Draw_Line(a.x * r, a.y * r, p.x * r, p.y * r);
            break;
        }
        case JOINT_DISTANCE: GR_Draw_Line(a.x * r, a.y * r, b.x * r, b.y * r); break;
        case JOINT_PULLEY: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 groundA = pulley->GetGroundAnchorA(), groundB = pulley->GetGroundAnchorB();
            // Draws just this body's side of the rope; the other side appears when the other body
            // is drawn, and the line between the ground anchors is drawn both times.
            if (joint->GetBodyA() == m_pBody) GR_Draw_Line(a.x * r, a.y * r, groundA.x * r, groundA.y * r);
            else GR_Draw_Line(b.x * r, b.y * r, groundB.x * r, groundB.y * r);
            GR_Draw_Line(groundB.x * r, groundB.y * r, groundA.x * r, groundA.y * r);
            break;
        }
        default: break;
        }
    }
}
