/*
 * Keeps script-made fixture descriptions by id and turns them into library shapes. A Set method
 * picks the kind and drops earlier points, AddPoint extends polygons and chains, and
 * PhysicsFixture_Bind passes the description to the world's CreateBody for each chosen instance.
 * BuildShape tests the values again against the library's limits, because the library would abort
 * on them. Physics_CreateInstanceFixtures takes the same route for physics objects, with a
 * temporary description it deletes at the end. The map owns the descriptions, so a pointer to one
 * is valid only until its id is deleted.
 */
#include "physics/PhysicsFixture.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "core/RuntimeError.h"
#include "game/ErrorReport.h"
#include "game/Room.h"
#include "physics/PhysicsCheck.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

std::map<int32_t, CPhysicsFixture*>& FixtureMap() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::map<int32_t, CPhysicsFixture*> map;
    return map;
}
int32_t g_NextFixtureId = 1;

const char* ObjectName(const CInstance* instance) {
    return instance && instance->m_pObject && instance->m_pObject->m_pName ? instance->m_pObject->m_pName : "";
}

// True for an empty list, so callers have to test the number of points themselves.
bool AllFinite(const std::vector<b2Vec2>& points) {
    return std::all_of(points.begin(), points.end(), [](b2Vec2 p) { return Physics_Finite(p); });
}

// Twice the signed area of triangle o, a, b: (0,0), (1,0), (0,1) gives 1, swapping the last two
// gives -1, and points on one line give 0.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace KW_LOCAL
}  // namespace

// Repeats the library's own welding and hull steps beforehand, so that a bad polygon can be
// refused here instead of failing inside the library. The hull is built as a lower and an upper
// chain over the sorted points.
bool Physics_PolygonAccepted(const std::vector<b2Vec2>& points) {
    using namespace KW_LOCAL;
    std::vector<b2Vec2> welded;
    const float weld = 0.5f * b2_linearSlop;
    for (b2Vec2 p : points) {
        bool unique = true;
        // Compared with the points kept so far, so the first of a close group survives and the
        // later ones are dropped.
        for (b2Vec2 q : welded) unique = unique && b2DistanceSquared(p, q) >= weld * weld;
        if (unique) welded.push_back(p);
    }
    if (welded.size() < 3) return false;
    // Both hull passes need the points ordered by x, then y.
    std::sort(welded.begin(), welded.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * welded.size());
    size_t k = 0;
    for (size_t i = 0; i < welded.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], welded[i]) <= 0.0f) --k;
        hull[k++] = welded[i];
    }
    // The bound t keeps this pass from removing points of the finished lower chain. It ends by
    // adding the first point again, so a square gives k = 5 and three points on one line give k =
    // 3.
    for (size_t i = welded.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], welded[i - 1]) <= 0.0f) --k;
        hull[k++] = welded[i - 1];
    }
    if (k < 4) return false;  // the first point closes the hull
    float area = 0.0f;
    // Sums triangles fanned from hull[0], leaving out the repeated last point: a unit square gives
    // 0.5 + 0.5 = 1.
    for (size_t i = 1; i + 1 < k - 1; ++i) area += 0.5f * Cross(hull[0], hull[i], hull[i + 1]);
    return area > 4.0f * b2_epsilon;
}

namespace {
namespace KW_LOCAL {

// Neighbouring points must lie more than one linear slop apart. The minimum count also protects
// MakeChain, which reads the second and the second-last point.
bool ChainAccepted(const std::vector<b2Vec2>& points, bool loop) {
    if (points.size() < (loop ? 3u : 2u)) return false;
    for (size_t i = 1; i < points.size(); ++i)
        if (b2DistanceSquared(points[i - 1], points[i]) <= b2_linearSlop * b2_linearSlop) return false;
    return true;
}

std::unique_ptr<b2ChainShape> MakeChain(const std::vector<b2Vec2>& points, bool loop) {
    auto chain = std::make_unique<b2ChainShape>();
    const int32 count = static_cast<int32>(points.size());
    if (loop) {
        chain->CreateLoop(points.data(), count);
    } else {
        // No neighbours: the ghost vertices continue the end edges straight on.
        const b2Vec2 before = 2.0f * points[0] - points[1];
        // An open chain (0,0), (2,0) gets the ghosts (-2,0) and (4,0).
        const b2Vec2 after = 2.0f * points.back() - points[points.size() - 2];
        chain->CreateChain(points.data(), count, before, after);
    }
    return chain;
}

}  // namespace KW_LOCAL
}  // namespace

// Radius, half sizes and the loop flag may keep old values; BuildShape reads them only for the
// kind whose Set method writes them.
void CPhysicsFixture::ClearShape(PhysicsShapeKind kind) {
    m_Kind = kind;
    m_Points.clear();
    m_PointCapacity = 0;
}

void CPhysicsFixture::SetCircleShape(float radius) {
    ClearShape(PhysicsShapeKind::Circle);
    m_Radius = radius;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
    ClearShape(PhysicsShapeKind::Box);
    m_HalfWidth = halfWidth;
    m_HalfHeight = halfHeight;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    ClearShape(PhysicsShapeKind::Edge);
    m_Points = {{x1, y1}, {x2, y2}};
    m_PointCapacity = 2;
}

void CPhysicsFixture::SetPolygonShape() {
    ClearShape(PhysicsShapeKind::Polygon);
    m_PointCapacity = 8;
}

void CPhysicsFixture::SetChainShape(bool loop) {
    ClearShape(PhysicsShapeKind::Chain);
    m_Loop = loop;
    m_PointCapacity = 8;
}

// A ninth polygon point is refused and not stored, but a point that fails CheckPolygon stays in
// the list although the answer is false.
bool CPhysicsFixture::AddPoint(float x, float y) {
    if (m_Kind == PhysicsShapeKind::Polygon) {
        if (m_Points.size() >= 8) return false;
        m_Points.push_back({x, y});
        return CheckPolygon();
    }
    if (m_Kind == PhysicsShapeKind::Chain) {
        // This is just the figure PointCapacity reports, as the vector manages its own memory: it
        // goes from 8 to 12 when the ninth point arrives, then to 18.
        if (PointCount() >= m_PointCapacity) m_PointCapacity = PointCount() * 3 / 2;
        m_Points.push_back({x, y});
        return true;
    }
    return false;
}

bool CPhysicsFixture::CheckPolygon() {
    const size_t n = m_Points.size();
    // One or two points have no winding yet, so the test starts with the third.
    if (n <= 2) return true;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2 a = m_Points[i];
        const b2Vec2 b = m_Points[(i + 1) % n];
        for (size_t j = 0; j < n; ++j) {
            // The edge's own ends lie on it and would give 0, which counts as a failure.
            if (j == i || j == (i + 1) % n) continue;
            const b2Vec2 p = m_Points[j];
            const float cross = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
            // Written as a negation so that NaN fails too, along with points in line with the
            // edge. For (0,0), (1,0), (1,1) the first edge gives 1 and passes; in the opposite
            // order the results are negative.
            if (!(cross > 0.0f)) {
                char text[256];
                std::snprintf(text, sizeof text, "ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", m_Id);
                ReportRuntimeError(text, false);
                return false;
            }
        }
    }
    return true;
}

std::unique_ptr<b2Shape> CPhysicsFixture::BuildShape(CInstance* instance) {
    using namespace KW_LOCAL;
    switch (m_Kind) {
    case PhysicsShapeKind::None:
        return nullptr;
    case PhysicsShapeKind::Circle: {
        // The finite test is needed for infinity, which would pass the comparison with 0.
        if (!Physics_Check(Physics_Finite(m_Radius) && m_Radius > 0.0f, "m_radius > 0.0f")) return nullptr;
        auto circle = std::make_unique<b2CircleShape>();
        circle->m_radius = m_Radius;
        return circle;
    }
    case PhysicsShapeKind::Box: {
        // The product 4 × half width × half height is the box's area. Two negative halves would
        // also give a positive area, so the width's sign is tested separately.
        if (!Physics_Check(Physics_Finite(m_HalfWidth) && Physics_Finite(m_HalfHeight) &&
                               4.0f * m_HalfWidth * m_HalfHeight > 4.0f * b2_epsilon && m_HalfWidth > 0.0f,
                           "area > b2_epsilon"))
            return nullptr;
        auto box = std::make_unique<b2PolygonShape>();
        box->SetAsBox(m_HalfWidth, m_HalfHeight);
        return box;
    }
    case PhysicsShapeKind::Edge: {
        if (!Physics_Check(AllFinite(m_Points), "v.IsValid()")) return nullptr;
        auto edge = std::make_unique<b2EdgeShape>();
        edge->SetTwoSided(m_Points[0], m_Points[1]);
        return edge;
    }
    case PhysicsShapeKind::Polygon: {
        // A polygon without points quietly yields no shape, while one or two points are reported
        // as a fatal error below.
        if (m_Points.empty()) return nullptr;
        if (m_Points.size() < 3) {
            char text[1024];
            std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s", ObjectName(instance));
            ReportRuntimeError(text, true);
            return nullptr;
        }
        // Finiteness comes first, since NaN would break the ordering that the hull's sort relies
        // on.
        if (!Physics_Check(AllFinite(m_Points) && Physics_PolygonAccepted(m_Points), "m >= 3")) return nullptr;
        auto polygon = std::make_unique<b2PolygonShape>();
        polygon->Set(m_Points.data(), PointCount());
        return polygon;
    }
    case PhysicsShapeKind::Chain: {
        if (m_Points.empty()) return nullptr;
        // A fresh chain per bind: the library builds a chain's vertices only once.
        if (!Physics_Check(AllFinite(m_Points) && ChainAccepted(m_Points, m_Loop),
                           "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop"))
            return nullptr;
        return MakeChain(m_Points, m_Loop);
    }
    }
    return nullptr;
}

std::unique_ptr<b2Shape> CPhysicsFixture::BuildReversedChain() const {
    using namespace KW_LOCAL;
    // Returns null without a report, as BuildShape already reports the same failures for the same
    // points.
    if (m_Kind != PhysicsShapeKind::Chain || !AllFinite(m_Points) || !ChainAccepted(m_Points, m_Loop)) return nullptr;
    return MakeChain(std::vector<b2Vec2>(m_Points.rbegin(), m_Points.rend()), m_Loop);
}

// --- the map ----------------------------------------------------------------------------------

CPhysicsFixture* PhysicsFixture_Create() {
    const int32_t id = KW_LOCAL::g_NextFixtureId++;
    CPhysicsFixture* fixture = new CPhysicsFixture(id);
    // The map takes ownership; callers release the fixture through PhysicsFixture_Delete, not with
    // delete.
    KW_LOCAL::FixtureMap()[id] = fixture;
    return fixture;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
    auto found = KW_LOCAL::FixtureMap().find(id);
    return found == KW_LOCAL::FixtureMap().end() ? nullptr : found->second;
}

bool PhysicsFixture_Delete(int32_t id) {
    using namespace KW_LOCAL;
    auto found = FixtureMap().find(id);
    if (found == FixtureMap().end()) return false;
    delete found->second;
    FixtureMap().erase(found);
    return true;
}

void PhysicsFixture_DeleteAll() {
    for (auto& [id, fixture] : KW_LOCAL::FixtureMap()) delete fixture;
    KW_LOCAL::FixtureMap().clear();
}

int32_t PhysicsFixture_Bind(int32_t id, int32_t target, float offsetX, float offsetY, CInstance* self) {
    CPhysicsFixture* fixture = PhysicsFixture_Find(id);
    if (!fixture) {
        ReportRuntimeError("The physics fixture does not exist", false);
        return -1;
    }
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) {
        ReportRuntimeError("Cannot bind a fixture if no physics world exists for the current room", false);
        return -1;
    }
    // Without a self, -1 stays as it is and is looked up as an object index further down.
    if (target == -1 && self) target = self->m_ID;
    int32_t result = -1;
    if (target == -3) {
        InstanceList* list = g_InstanceHooks.activeList ? g_InstanceHooks.activeList() : nullptr;
        // Without the hook or a list the loop does not run and the answer stays -1; otherwise the
        // last body made decides the answer.
        for (CInstance* i = list ? list->first : nullptr; i; i = i->m_pNext)
            if (!i->m_MarkedDestroyed && !i->m_Deactivated) result = world->CreateBody(fixture, i, offsetX, offsetY);
        return result;
    }
    // Larger numbers are instance ids and the rest are object indices: 100000 is an instance,
    // 99999 an object.
    if (target > 99999) {
        CInstance* instance = InstanceMap_Find(target);
        if (!instance) {
            ReportRuntimeError("  is not valid.", false);
            return -1;
        }
        return world->CreateBody(fixture, instance, offsetX, offsetY);
    }
    CObjectDef* object = ObjectMap_Find(target);
    if (!object) return -1;
    for (ObjectInstanceLink* link = object->m_AllInstances.first; link; link = link->next) {
        CInstance* i = link->instance;
        if (!i->m_MarkedDestroyed && !i->m_Deactivated) result = world->CreateBody(fixture, i, offsetX, offsetY);
    }
    return result;
}

// --- the automatic body -------------------------------------------------------------------------

void Physics_CreateInstanceFixtures(CInstance* instance, CGameRoom* room) {
    CObjectDef* object = instance->m_pObject;
    SpriteShapeInfo sprite{};
    if (!object || !object->m_UsesPhysics || !room || !room->m_pPhysicsWorld) return;
    // The sprite only has to exist; the shape comes from the object's points, not from the sprite
    // data fetched here.
    if (!g_InstanceHooks.getSprite || !g_InstanceHooks.getSprite(instance->m_SpriteIndex, &sprite)) return;
    CPhysicsWorld* world = room->m_pPhysicsWorld;
    const float s = world->Scale();
    const float xs = instance->m_ImageXScale, ys = instance->m_ImageYScale;
    const ObjectShapePoint* p = object->m_pPoints;
    const int32_t count = p ? object->m_PointCount : 0;
    char text[1024];

    // Registered in the global map like a script's fixture, so each automatic body uses up one id.
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    float ox = 0.0f, oy = 0.0f;
    // Point 0 is the circle's centre and the x of point 1 its radius, hence the minimum of two.
    // When that fails no shape is set, and BuildShape returns null for this description.
    if (object->m_ShapeKind == 0) {
        if (count < 2) {
            std::snprintf(text, sizeof text, "Corrupt shape data for %s\n", KW_LOCAL::ObjectName(instance));
            ShowError(text, false);
        } else {
            float k = xs;
            // A circle cannot be stretched, so unequal scales are reported and the circle is made
            // unscaled. A mirror in one axis, such as -1 and 1, counts as unequal.
            if (std::fabs(xs - ys) >= 0.0001f) {
                std::snprintf(text, sizeof text,
                              "Image scale for physics object using circle collision should not vary across axes: %s\n",
                              KW_LOCAL::ObjectName(instance));
                ShowError(text, false);
                k = 1.0f;
            }
            // The offset stays in pixels while the radius is converted to metres: with k = 2 and
            // 0.1 metres per pixel, a centre x of 8 gives an offset of -16 and a radius of 16
            // becomes 3.2.
            ox = -p[0].x * k;
            oy = -p[0].y * k;
            // A mirrored instance (both scales negative) keeps a positive radius.
            fixture->SetCircleShape(p[1].x * s * std::fabs(k));
        }
    } else if (object->m_ShapeKind == 1 || object->m_ShapeKind == 2) {
        fixture->SetPolygonShape();
        // Mirroring one axis reverses the winding, which CheckPolygon would reject, so the points
        // are then read backwards. Two negative scales amount to a half turn and keep the winding.
        const bool mirrored = xs * ys < 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const ObjectShapePoint& q = p[mirrored ? count - 1 - i : i];
            fixture->AddPoint(q.x * s * xs, q.y * s * ys);
        }
    }
    // Category and mask are not copied from the object, so the description keeps its defaults of 1
    // and 0xffff.
    fixture->m_Sensor = object->m_IsSensor != 0;
    fixture->m_Group = static_cast<int16_t>(object->m_CollisionGroup);
    fixture->m_Density = object->m_Density;
    fixture->m_Restitution = object->m_Restitution;
    fixture->m_Friction = object->m_Friction;
    fixture->m_LinearDamping = object->m_LinearDamping;
    fixture->m_AngularDamping = object->m_AngularDamping;
    fixture->m_Awake = object->m_Awake != 0;
    if (object->m_Kinematic) fixture->m_Kinematic = true;
    world->CreateBody(fixture, instance, ox, oy);
    // Has to follow CreateBody, which reads the description, and CreateBody must not hold on to
    // the pointer afterwards.
    PhysicsFixture_Delete(fixture->Id());
}
