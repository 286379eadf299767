// The world's particle operations in the room's units: pixels in and out, degrees, script
// colours; the pending group definition and the group table of slots.
#include <algorithm>
#include <cmath>

#include "core/IBuffer.h"
#include "core/RuntimeError.h"
#include "physics/PhysicsCheck.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

// Converts the room's particle requests to library units and passes them to m_Particles, which
// holds the particles in parallel arrays read here by index. A group is built over several calls:
// BeginParticleGroup fills m_PendingGroup, a shape setter replaces m_PendingShape,
// AddParticleGroupPoint gathers corners for a polygon, and EndParticleGroup creates the group.
// Callers know a group by its slot in m_GroupSlots, where null marks a free slot.
constexpr float kDegreesToRadians = PHYSICS_PI / 180.0f;

// Red is the lowest byte of a script colour, so 0x0000FF is pure red. Alpha is cut, not rounded:
// 0.5 gives 127.5 and is stored as 127.
PhysicsParticleColour ColourOf(uint32_t colour, float alpha) {
    PhysicsParticleColour c;
    c.r = static_cast<uint8_t>(colour & 0xFF);
    c.g = static_cast<uint8_t>((colour >> 8) & 0xFF);
    c.b = static_cast<uint8_t>((colour >> 16) & 0xFF);
    const float a = alpha * 255.0f;
    // Converting a float outside the byte's range is undefined, hence the clamp. NaN would pass
    // through the clamp, so it is caught first; an infinite alpha becomes 0 as well, not 255.
    c.a = static_cast<uint8_t>(std::isfinite(a) ? std::clamp(a, 0.0f, 255.0f) : 0.0f);
    return c;
}

bool Finite(std::initializer_list<float> values) {
    bool finite = true;
    for (float v : values) finite = finite && std::isfinite(v);
    return Physics_Check(finite, "b2IsValid(value)");
}

}  // namespace KW_LOCAL
}  // namespace

int32_t CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour,
                                      float alpha, int32_t category) {
    const float s = m_Scale;
    // The products are tested, not the arguments, so a position or speed that overflows when
    // scaled makes no particle.
    if (!KW_LOCAL::Finite({x * s, y * s, vx * s, vy * s})) return -1;
    PhysicsParticleDef def;
    def.flags = flags;
    def.position = {x * s, y * s};
    def.velocity = {vx * s, vy * s};
    def.colour = KW_LOCAL::ColourOf(colour, alpha);
    def.category = category;
    return m_Particles->CreateParticle(def);
}

void CPhysicsWorld::DeleteParticle(int32_t index) { m_Particles->DestroyParticle(index); }

void CPhysicsWorld::DeleteParticlesInCircle(float x, float y, float radius) {
    const float s = m_Scale;
    if (!KW_LOCAL::Finite({x * s, y * s, radius * s})) return;
    b2CircleShape circle;
    circle.m_radius = radius * s;
    // The circle is centred on its own origin and the transform carries it to the room position;
    // the box below does the same.
    m_Particles->DestroyParticlesInShape(circle, b2Transform(b2Vec2(x * s, y * s), b2Rot(0.0f)));
}

void CPhysicsWorld::DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight) {
    const float s = m_Scale;
    if (!KW_LOCAL::Finite({x * s, y * s, halfWidth * s, halfHeight * s})) return;
    b2PolygonShape box;
    // Half sizes may come in negative, and a box made from them would have its corners in the
    // wrong order.
    box.SetAsBox(std::fabs(halfWidth * s), std::fabs(halfHeight * s));
    m_Particles->DestroyParticlesInShape(box, b2Transform(b2Vec2(x * s, y * s), b2Rot(0.0f)));
}

// The points are x, y pairs in room pixels. At most the first 8 pairs are read, the library's
// limit for a polygon, and a count of zero or less reads none.
void CPhysicsWorld::DeleteParticlesInPolygon(const float* points, int32_t count) {
    std::vector<b2Vec2> vertices;
    for (int32_t i = 0; i < std::min(count, 8); ++i)
        vertices.push_back({points[2 * i] * m_Scale, points[2 * i + 1] * m_Scale});
    // Fewer than 3 usable points make no polygon: nothing is deleted.
    bool finite = true;
    for (b2Vec2 v : vertices) finite = finite && Physics_Finite(v);
    if (!finite || !Physics_PolygonAccepted(vertices)) return;
    b2PolygonShape polygon;
    polygon.Set(vertices.data(), static_cast<int32>(vertices.size()));
    // The vertices are already world positions, so the transform leaves them where they are.
    m_Particles->DestroyParticlesInShape(polygon, b2Transform(b2Vec2(0.0f, 0.0f), b2Rot(0.0f)));
}

// Replaces the particle's flags instead of adding to them; an index outside the present particles
// is ignored.
void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags) {
    if (index >= 0 && index < m_Particles->Count()) m_Particles->m_Flags[static_cast<size_t>(index)] = flags;
}

void CPhysicsWorld::SetParticleCategoryFlags(int32_t category, uint32_t flags) {
    // Category 0 matches every particle, whatever its own category. For example, 3 changes just
    // the particles whose category equals 3, compared as a number and not as bits.
    for (int32_t i = 0; i < m_Particles->Count(); ++i)
        if (category == 0 || m_Particles->m_Categories[static_cast<size_t>(i)] == category)
            m_Particles->m_Flags[static_cast<size_t>(i)] = flags;
}

// --- groups -------------------------------------------------------------------------------------

void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                                       float vy, float angularVelocity, uint32_t colour, float alpha, float strength,
                                       int32_t category) {
    using namespace KW_LOCAL;
    const float s = m_Scale;
    // Nothing is written before this test, so a refused call leaves the pending definition as it
    // was.
    if (!Finite({x * s, y * s, angle * kDegreesToRadians, vx * s, vy * s, angularVelocity * kDegreesToRadians, strength}))
        return;
    PhysicsParticleGroupDef& def = m_PendingGroup;
    def.flags = flags;
    def.groupFlags = groupFlags;
    def.position = {x * s, y * s};
    // The angle changes sign along with its unit: 90 degrees is stored as about -1.571 radians.
    def.angle = -angle * kDegreesToRadians;
    def.linearVelocity = {vx * s, vy * s};
    def.angularVelocity = angularVelocity * kDegreesToRadians;
    def.colour = ColourOf(colour, alpha);
    def.strength = strength;
    def.category = category;
}

void CPhysicsWorld::SetParticleGroupCircle(float radius) {
    if (!KW_LOCAL::Finite({radius * m_Scale})) return;
    // The shape is owned by m_PendingShape, and the move frees the one set before. Dropping the
    // gathered points as well keeps an earlier polygon's corners out of a later one.
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = std::fabs(radius * m_Scale);
    m_PendingShape = std::move(circle);
    m_PendingPoints.clear();
}

void CPhysicsWorld::SetParticleGroupBox(float halfWidth, float halfHeight) {
    // A half size of 0 counts as 1 pixel, so the box never loses its area that way: at a scale of
    // 0.1, a half width of 0 becomes 0.1.
    const float w = m_Scale * (halfWidth == 0.0f ? 1.0f : halfWidth);
    const float h = m_Scale * (halfHeight == 0.0f ? 1.0f : halfHeight);
    if (!KW_LOCAL::Finite({w, h})) return;
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox(std::fabs(w), std::fabs(h));
    m_PendingShape = std::move(box);
    m_PendingPoints.clear();
}

// Starts a polygon with no vertices. The m_count of 0 is the mark by which AddParticleGroupPoint
// accepts points and EndParticleGroup knows it must build the shape from them.
void CPhysicsWorld::SetParticleGroupPolygon() {
    auto polygon = std::make_unique<b2PolygonShape>();
    polygon->m_radius = 0.01f;
    m_PendingShape = std::move(polygon);
    m_PendingPoints.clear();
}

void CPhysicsWorld::AddParticleGroupPoint(float x, float y) {
    // A box is a library polygon too: points go only to a polygon begun empty.
    if (!m_PendingShape || m_PendingShape->GetType() != b2Shape::e_polygon) return;
    // SetAsBox has given a box 4 vertices, so it stops here. A ninth point is dropped, and the
    // polygon keeps its first 8.
    if (static_cast<b2PolygonShape*>(m_PendingShape.get())->m_count != 0 || m_PendingPoints.size() >= 8) return;
    if (!KW_LOCAL::Finite({x * m_Scale, y * m_Scale})) return;
    m_PendingPoints.push_back({x * m_Scale, y * m_Scale});
}

int32_t CPhysicsWorld::EndParticleGroup() {
    // Works on a copy, since def.shape may point to the local polygon below; stored in the member,
    // that pointer would outlive its shape. The pending definition, shape and points stay in place
    // afterwards.
    PhysicsParticleGroupDef def = m_PendingGroup;
    b2PolygonShape completed;
    def.shape = m_PendingShape.get();
    if (m_PendingShape && m_PendingShape->GetType() == b2Shape::e_polygon &&
        static_cast<b2PolygonShape*>(m_PendingShape.get())->m_count == 0) {
        // A polygon made of points: fewer than 3 usable ones make no group.
        if (!Physics_PolygonAccepted(m_PendingPoints)) return -1;
        completed.Set(m_PendingPoints.data(), static_cast<int32>(m_PendingPoints.size()));
        // Set fills the vertices but not the radius, so the one chosen in SetParticleGroupPolygon
        // is carried over by hand.
        completed.m_radius = m_PendingShape->m_radius;
        def.shape = &completed;
    }
    PhysicsParticleGroup* group = m_Particles->CreateGroup(def);
    if (!group) {
        ReportRuntimeError("physics_particle_group_end() The group's shape is too large to fill with particles", false);
        return -1;
    }
    // Taken after the group exists, so a failed creation uses up no slot.
    const int32_t slot = AllocParticleGroupSlot();
    m_GroupSlots[static_cast<size_t>(slot)] = group;
    return slot;
}

// Answers the lowest free slot and grows the table when there is none: sizes go 0, 1, 3, 6, 10.
// The slot is not reserved, so the caller must store its group there before asking again, or it
// gets the same slot.
int32_t CPhysicsWorld::AllocParticleGroupSlot() {
    for (size_t i = 0; i < m_GroupSlots.size(); ++i)
        if (!m_GroupSlots[i]) return static_cast<int32_t>(i);
    const size_t first = m_GroupSlots.size();
    m_GroupSlots.resize((first * 3 + 3) / 2, nullptr);
    return static_cast<int32_t>(first);
}

// The bounds test for slots that come from callers. Null stands for a slot outside the table as
// well as a free one.
PhysicsParticleGroup* CPhysicsWorld::ParticleGroup(int32_t slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= m_GroupSlots.size()) return nullptr;
    return m_GroupSlots[static_cast<size_t>(slot)];
}

void CPhysicsWorld::JoinParticleGroups(int32_t a, int32_t b) {
    PhysicsParticleGroup* first = ParticleGroup(a);
    PhysicsParticleGroup* second = ParticleGroup(b);
    // Naming the same group twice does nothing, as does a slot without a group.
    if (first && second && first != second) m_Particles->JoinGroups(first, second);
}

void CPhysicsWorld::DeleteParticleGroup(int32_t slot) {
    PhysicsParticleGroup* group = ParticleGroup(slot);
    if (!group) return;
    m_Particles->DestroyGroupParticles(group);
    // Frees the slot for reuse, so a later group can get the same number.
    m_GroupSlots[static_cast<size_t>(slot)] = nullptr;
}

// Writes the particles from first up to but not including end, with the fields chosen by dataFlags
// in a fixed order. With the five low bits set, a particle takes 4 + 8 + 8 + 4 + 4 = 28 bytes of
// values.
void CPhysicsWorld::GetParticleData(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end) {
    const int32_t count = m_Particles->Count();
    // With 10 particles, 8 to 10 writes the last two. A first of 10 is refused even for an empty
    // range, so an empty system writes nothing.
    if (!buffer || first < 0 || first >= count || end < first || end > count) return;
    const int32_t kept = buffer->m_Position;
    const float inverse = 1.0f / m_Scale;
    auto write = [buffer](int32_t type, double value) {
        // Values travel as doubles, which hold any 32-bit integer exactly, so flags and colours
        // arrive unchanged.
        DynValue v = DynValue_Real(value);
        buffer->Write(type, &v);
    };
    for (int32_t i = first; i < end; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (dataFlags & 1) write(BUFFER_U32, m_Particles->m_Flags[k]);
        if (dataFlags & 2) {
            write(BUFFER_F32, m_Particles->m_Positions[k].x * inverse);
            write(BUFFER_F32, m_Particles->m_Positions[k].y * inverse);
        }
        if (dataFlags & 4) {
            write(BUFFER_F32, m_Particles->m_Velocities[k].x * inverse);
            write(BUFFER_F32, m_Particles->m_Velocities[k].y * inverse);
        }
        if (dataFlags & 8) {
            const PhysicsParticleColour& c = m_Particles->m_Colours[k];
            // Packed with alpha on top, then red, green and blue, unlike the order ColourOf reads:
            // opaque red is written as 0xFFFF0000.
            write(BUFFER_U32, (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) |
                                  (static_cast<uint32_t>(c.g) << 8) | c.b);
        }
        if (dataFlags & 16) write(BUFFER_S32, m_Particles->m_Categories[k]);
    }
    // Puts the position back to where it stood before the writing, so the caller can read the data
    // from there.
    buffer->Seek(0, kept);
}
