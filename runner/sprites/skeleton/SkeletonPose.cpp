// Posed skeletons: setup poses, skins, world transforms (flips and the y-down mode applied at
// the root, then the IK constraints), the world vertices of attachments (meshes as their deform
// keys left them) and the bounding polygons of a pose.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "sprites/skeleton/SkeletonRuntime.h"

namespace skel {

namespace {
namespace KW_LOCAL {

// Turns the local values of bones into world matrices, and those into points and polygons. A
// Skeleton starts from copies of the setup values; once its local values are changed,
// UpdateWorldTransform has to run before WorldVertices or Bounds::Update, which read only the
// matrices it left. Bones, slots and constraints keep raw pointers into the SkeletonData, so that
// data must outlive the Skeleton and its vectors must not grow. The y-down switch is shared by all
// skeletons and takes effect at each one's next UpdateWorldTransform.
bool s_YDown = false;
constexpr float kRadians = 3.1415927f / 180.0f;

}  // namespace KW_LOCAL
}  // namespace

void Skeleton_SetYDown(bool on) { KW_LOCAL::s_YDown = on; }
bool Skeleton_YDown() { return KW_LOCAL::s_YDown; }

// Scales about the centre, then rotates, then shifts. With width 10, height 4, scale 1, rotation
// 90 and x 3, y 0, the corner (-5, -2) becomes (5, -5). WorldVertices reads only the stored
// corners, so a change to the size, scale, rotation or position shows after another call.
void Attachment::UpdateOffset() {
    using namespace KW_LOCAL;
    const float x2 = width / 2 * scaleX, y2 = height / 2 * scaleY;
    const float c = std::cos(rotation * kRadians), s = std::sin(rotation * kRadians);
    const float corners[8] = {-x2, -y2, -x2, y2, x2, y2, x2, -y2};
    for (int i = 0; i < 4; ++i) {
        const float cx = corners[i * 2], cy = corners[i * 2 + 1];
        offset[i * 2] = cx * c - cy * s + x;
        offset[i * 2 + 1] = cx * s + cy * c + y;
    }
}

size_t Attachment::DeformLength() const {
    if (type == AttachmentType::Mesh) return vertices.size();
    // Weights come in threes (x, y, weight) but only x and y can be moved: 12 floats are 4 entries
    // and give 8 deform values.
    if (type == AttachmentType::SkinnedMesh) return weights.size() / 3 * 2;
    return 0;
}

void Slot::SetAttachment(Attachment* a) {
    // Deform values fit one mesh's layout, so they go when another attachment comes; setting the
    // same one again keeps them.
    if (a != attachment) deform.clear(), deformed = nullptr;
    attachment = a;
}

Skeleton::Skeleton(const SkeletonData* d) : data(d) {
    for (const BoneData& b : d->bones) bones.push_back(Bone{&b, b.x, b.y, b.rotation, b.scaleX, b.scaleY});
    for (size_t i = 0; i < d->slots.size(); ++i) {
        const SlotData& s = d->slots[i];
        slots.push_back(Slot{&s, s.r, s.g, s.b, s.a, nullptr, {}, nullptr});
        // The draw order gets its full length here, because SetSlotsToSetupPose writes it by
        // index.
        drawOrder.push_back(static_cast<int32_t>(i));
    }
    for (const IkConstraintData& c : d->ikConstraints)
        ikConstraints.push_back(IkConstraint{&c, c.mix, c.bendDirection});
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Touches local values only; the world matrices stay as they were until UpdateWorldTransform.
void Skeleton::SetBonesToSetupPose() {
    for (Bone& b : bones) {
        b.x = b.data->x, b.y = b.data->y, b.rotation = b.data->rotation;
        b.scaleX = b.data->scaleX, b.scaleY = b.data->scaleY;
    }
    for (IkConstraint& c : ikConstraints) c.mix = c.data->mix, c.bendDirection = c.data->bendDirection;
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        s.r = s.data->r, s.g = s.data->g, s.b = s.data->b, s.a = s.data->a;
        // Cleared here as well, because SetAttachment keeps the deform when the setup attachment
        // is already showing.
        s.deform.clear(), s.deformed = nullptr;
        // The name is looked up through the current skin, so this follows SetSkin; a name found in
        // neither skin leaves the slot empty.
        s.SetAttachment(s.data->attachment.empty() ? nullptr : GetAttachment(static_cast<int32_t>(i), s.data->attachment));
        drawOrder[i] = static_cast<int32_t>(i);
    }
}

bool Skeleton::SetSkin(const std::string& name) {
    if (name.empty()) {
        // Dropping the skin leaves the slots showing what they showed; only later lookups go to
        // the default skin alone.
        skin = nullptr;
        return true;
    }
    const int32_t index = data->FindSkin(name);
    // An unknown name changes neither the skin nor any slot.
    if (index < 0) return false;
    const Skin* next = &data->skins[static_cast<size_t>(index)];
    // Slots showing an attachment of the old skin (or, without one, their setup attachment)
    // take the new skin's attachment of that name.
    for (size_t i = 0; i < slots.size(); ++i) {
        const std::string& setup = slots[i].data->attachment;
        const std::string current = slots[i].attachment != nullptr ? slots[i].attachment->name : setup;
        if (skin == nullptr && current.empty()) continue;
        // Only the new skin is searched, not the default one; a slot whose name it lacks keeps its
        // attachment.
        if (Attachment* a = next->Find(static_cast<int32_t>(i), current)) slots[i].SetAttachment(a);
    }
    skin = next;
    return true;
}

Attachment* Skeleton::GetAttachment(int32_t slot, const std::string& name) const {
    if (skin != nullptr)
        if (Attachment* a = skin->Find(slot, name)) return a;
    if (data->defaultSkin >= 0) return data->skins[static_cast<size_t>(data->defaultSkin)].Find(slot, name);
    return nullptr;
}

namespace {
namespace KW_LOCAL {

// The bone's world transform from its parent's (placed before it) and its applied rotation.
void PlaceBone(std::vector<Bone>& bones, Bone& b, bool flipX, bool flipDown) {
    if (b.data->parent >= 0) {
        const Bone& p = bones[static_cast<size_t>(b.data->parent)];
        // The parent's matrix already holds the flips, so a child's position is mirrored through
        // it and only a root negates its own.
        b.worldX = b.x * p.m00 + b.y * p.m01 + p.worldX;
        b.worldY = b.x * p.m10 + b.y * p.m11 + p.worldY;
        b.worldScaleX = b.data->inheritScale ? p.worldScaleX * b.scaleX : b.scaleX;
        b.worldScaleY = b.data->inheritScale ? p.worldScaleY * b.scaleY : b.scaleY;
        // Angles are summed unflipped; the mirroring goes into the matrix alone, further down.
        b.worldRotation = b.data->inheritRotation ? p.worldRotation + b.appliedRotation : b.appliedRotation;
    } else {
        b.worldX = flipX ? -b.x : b.x;
        b.worldY = flipDown ? -b.y : b.y;
        b.worldScaleX = b.scaleX, b.worldScaleY = b.scaleY;
        b.worldRotation = b.appliedRotation;
    }
    const float c = std::cos(b.worldRotation * kRadians), s = std::sin(b.worldRotation * kRadians);
    // The first column is where the bone's x axis goes, the second its y axis. Rotation 90 with
    // scales 2 and 1 gives m00 0, m10 2, m01 -1, m11 0.
    b.m00 = c * b.worldScaleX;
    b.m10 = s * b.worldScaleX;
    b.m01 = -s * b.worldScaleY;
    b.m11 = c * b.worldScaleY;
    // A horizontal flip negates the row that yields world x, a vertical one the row that yields
    // world y. Every bone does this itself, since its matrix is built afresh from unflipped angles
    // and scales.
    if (flipX) b.m00 = -b.m00, b.m01 = -b.m01;
    if (flipDown) b.m10 = -b.m10, b.m11 = -b.m11;
}

}  // namespace KW_LOCAL
}  // namespace

void Skeleton::UpdateWorldTransform() {
    using namespace KW_LOCAL;
    // The two cancel out: flipY in y-down mode leaves the y axis unflipped.
    const bool flipDown = flipY != s_YDown;
    // Parents come before their children in the data, so one pass in order places every bone.
    for (Bone& b : bones) {
        // Starts again from the bone's own rotation; otherwise the turn the constraints gave in
        // the last update would carry over into this one.
        b.appliedRotation = b.rotation;
        PlaceBone(bones, b, flipX, flipDown);
    }
    work += bones.size();
    for (const IkConstraint& constraint : ikConstraints) {
        IkConstraint_Apply(this, constraint);
        // The bones below the first one follow it in the data's bone order.
        const size_t first = static_cast<size_t>(constraint.data->bones.front());
        // A bone and all below it are one unbroken run of boneOrder: place 3 with a subtree of 4
        // covers places 3 to 6. The chain's parent is first in its list, so the run takes in the
        // second bone too.
        const size_t from = static_cast<size_t>(data->orderPlace[first]);
        const size_t to = from + static_cast<size_t>(data->subtreeSize[first]);
        // PlaceBone reads appliedRotation without resetting it, so turns made by earlier
        // constraints survive, and the next constraint sees current positions.
        for (size_t k = from; k < to; ++k) PlaceBone(bones, bones[static_cast<size_t>(data->boneOrder[k])], flipX, flipDown);
        work += to - from;
    }
}

void Skeleton::WorldVertices(const Slot& slot, const Attachment& a, std::vector<float>* out) const {
    out->clear();
    const Bone& bone = bones[static_cast<size_t>(slot.data->bone)];
    auto put = [&](const Bone& b, float vx, float vy, float weight) {
        out->push_back((vx * b.m00 + vy * b.m01 + b.worldX) * weight);
        out->push_back((vx * b.m10 + vy * b.m11 + b.worldY) * weight);
    };
    // The deform keys' values, when they were keyed for this attachment.
    const float* deform = slot.deformed == &a && slot.deform.size() == a.DeformLength() ? slot.deform.data() : nullptr;
    if (a.type == AttachmentType::Region) {
        for (int i = 0; i < 4; ++i) put(bone, a.offset[i * 2], a.offset[i * 2 + 1], 1.0f);
    } else if (a.type == AttachmentType::SkinnedMesh) {
        // b walks the counts and bone indexes, w the weight triples. With bones 2, 0, 5, 1, 3 the
        // first vertex blends bones 0 and 5 from weights 0 to 5, and the second follows bone 3
        // with weights 6 to 8.
        size_t b = 0, w = 0;
        for (int32_t v = 0; v < a.vertexCount; ++v) {
            float x = 0, y = 0;
            const int32_t count = a.bones[b++];
            for (int32_t k = 0; k < count; ++k, w += 3) {
                const Bone& weighted = bones[static_cast<size_t>(a.bones[b++])];
                // An offset lies in the weight's bone's space, as the weight's position does.
                const float dx = deform != nullptr ? deform[w / 3 * 2] : 0.0f;
                const float dy = deform != nullptr ? deform[w / 3 * 2 + 1] : 0.0f;
                const float vx = a.weights[w] + dx, vy = a.weights[w + 1] + dy, weight = a.weights[w + 2];
                x += (vx * weighted.m00 + vy * weighted.m01 + weighted.worldX) * weight;
                y += (vx * weighted.m10 + vy * weighted.m11 + weighted.worldY) * weight;
            }
            out->push_back(x), out->push_back(y);
        }
    } else {
        // Here the deform values are whole positions that replace the vertices, while for a
        // skinned mesh they are offsets added to them. Bounding boxes take this branch as well.
        const float* v = deform != nullptr ? deform : a.vertices.data();
        for (size_t i = 0; i + 1 < a.vertices.size(); i += 2) put(bone, v[i], v[i + 1], 1.0f);
    }
    // The skeleton's position is added last, so flips mirror about its origin without moving it,
    // and a blended vertex gets it once rather than per weight.
    for (size_t i = 0; i + 1 < out->size(); i += 2) (*out)[i] += x, (*out)[i + 1] += y;
}

void Bounds::Update(const Skeleton& skeleton) {
    polygons.clear();
    // Inverted extremes let the first point set all four sides.
    minX = minY = FLT_MAX;
    maxX = maxY = -FLT_MAX;
    for (const Slot& s : skeleton.slots) {
        if (s.attachment == nullptr || s.attachment->type != AttachmentType::BoundingBox) continue;
        std::vector<float> polygon;
        skeleton.WorldVertices(s, *s.attachment, &polygon);
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            minX = std::min(minX, polygon[i]), maxX = std::max(maxX, polygon[i]);
            minY = std::min(minY, polygon[i + 1]), maxY = std::max(maxY, polygon[i + 1]);
        }
        polygons.push_back(std::move(polygon));
    }
    // Without a polygon the inverted extremes would remain, so the box collapses to zero.
    if (polygons.empty()) minX = minY = maxX = maxY = 0;
}

// Counts the edges that cross the height y to the left of x; an odd count means inside. For a
// square from 0 to 4 and the point (1, 2), only the edge at x 0 counts, so the point is inside.
bool Polygon_ContainsPoint(const std::vector<float>& p, float x, float y) {
    const size_t n = p.size() / 2;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = p[i * 2], yi = p[i * 2 + 1], xj = p[j * 2], yj = p[j * 2 + 1];
        // One end must lie strictly below y and the other at or above it. A corner exactly at y is
        // thus not counted twice where the outline passes through it, and level edges drop out, so
        // yj - yi is never zero below.
        if ((yi < y && yj >= y) || (yj < y && yi >= y))
            if (xi + (y - yi) / (yj - yi) * (xj - xi) < x) inside = !inside;
    }
    return inside;
}

// Intersects the two endless lines by determinants, then checks that the point lies on both
// pieces. The segment (0, 2) to (4, 2) and an edge from (2, 0) to (2, 4) give det3 16 and the
// point (2, 2). A segment wholly inside the polygon meets no edge and gives false.
bool Polygon_IntersectsSegment(const std::vector<float>& p, float x1, float y1, float x2, float y2) {
    const size_t n = p.size() / 2;
    const float width12 = x1 - x2, height12 = y1 - y2;
    const float det1 = x1 * y2 - y1 * x2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float x3 = p[j * 2], y3 = p[j * 2 + 1], x4 = p[i * 2], y4 = p[i * 2 + 1];
        const float width34 = x3 - x4, height34 = y3 - y4;
        const float det2 = x3 * y4 - y3 * x4;
        const float det3 = width12 * height34 - height12 * width34;
        // Zero means parallel lines or a piece without length, which have no single meeting point
        // to divide out.
        if (det3 == 0.0f) continue;
        const float x = (det1 * width34 - width12 * det2) / det3;
        const float y = (det1 * height34 - height12 * det2) / det3;
        // Both directions are tested because the ends may come in either order.
        const bool onFirst = ((x >= x1 && x <= x2) || (x >= x2 && x <= x1)) && ((y >= y1 && y <= y2) || (y >= y2 && y <= y1));
        const bool onSecond = ((x >= x3 && x <= x4) || (x >= x4 && x <= x3)) && ((y >= y3 && y <= y4) || (y >= y4 && y <= y3));
        if (onFirst && onSecond) return true;
    }
    return false;
}

// A polygon needs three points (six floats) to enclose anything; shorter ones are passed over.
bool Bounds::ContainsPoint(float x, float y) const {
    for (const std::vector<float>& p : polygons)
        if (p.size() >= 6 && Polygon_ContainsPoint(p, x, y)) return true;
    return false;
}

// Two points (four floats) are enough here, as they already form an edge to cross.
bool Bounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
    for (const std::vector<float>& p : polygons)
        if (p.size() >= 4 && Polygon_IntersectsSegment(p, x1, y1, x2, y2)) return true;
    return false;
}

}  // namespace skel
