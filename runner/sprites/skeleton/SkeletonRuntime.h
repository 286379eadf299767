// The skeletal-animation runtime: texture atlases (regions plain or turned), skeleton data read
// from JSON (bones, slots and draw order, skins with region, mesh, skinned-mesh and
// bounding-box attachments, events, animations of bone rotation, translation and scale, of slot
// attachment and colour, of the draw order and of mesh vertices, with linear, stepped and bezier
// keys, and event keys), posed skeletons with world transforms, flips and the y-down mode,
// animation states with tracks, looping and mixing, inverse-kinematics constraints that turn a
// chain of one or two bones towards a target bone (their mix and bend direction keyed by
// animations too), and the bounding polygons of a pose with their point and segment tests.
// Every index read from the data is checked when it is read, and skeletons larger than the
// limits below are refused. Event keys are read, but the animation state has no listener for
// them. Main thread only.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/WholeNumber.h"

namespace skel {

// What a skeleton may hold; no animation needs more. Posing costs a placement per bone and, for
// each IK constraint, one per bone it moves (its first bone and everything below it).
constexpr size_t kMaxBones = 4096;
constexpr size_t kMaxSlots = 4096;
constexpr size_t kMaxIkConstraints = 1024;
constexpr size_t kMaxIkPlacements = size_t(1) << 20;    // bones all IK constraints move in a pose
constexpr size_t kMaxDrawOrderSlots = size_t(1) << 22;  // slots the draw-order keys of an animation hold
constexpr float kMaxKeyTime = 100000.0f;                // seconds; keys lie from 0 to this

// A number as an int32: truncated toward zero, NaN as 0, and beyond the range its nearer end.
using ::WholeNumber;

// An angle in degrees brought into -180..180 (a huge one too, at once).
inline float Wrap180(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) return degrees - 360.0f;
    if (degrees < -180.0f) return degrees + 360.0f;
    return degrees;
}

// ---- Atlas --------------------------------------------------------------------------------
struct AtlasPage {
    std::string name;
    int32_t width = 0, height = 0;
    int32_t texture = -1;  // texture index, -1 until made
};

struct AtlasRegion {
    std::string name;
    int32_t page = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    bool rotate = false;  // stored in the page turned a quarter counter-clockwise
};

struct Atlas {
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    const AtlasRegion* FindRegion(const std::string& name) const;
};

// Reads atlas text; false with `error` set when it is not an atlas. The pages' sizes come from
// their "size:" lines; textures are made later by the caller.
bool Atlas_Read(const char* text, size_t length, Atlas* out, std::string* error);

// ---- Skeleton data --------------------------------------------------------------------------
struct BoneData {
    std::string name;
    int32_t parent = -1;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    bool inheritScale = true, inheritRotation = true;
};

// A chain of one bone, or of a bone and one of its descendants, turned so that its end points at
// the target bone: one bone aims along its x axis; two bones bend between them, to the side the
// bend direction gives (1: the child turns counter-clockwise from the parent in the y-up frame),
// so that the child's origin plus its length reaches the target. The mix (0..1) blends the
// bones' own rotations with the constrained ones. Constraints apply in their order, each after
// the bones it reads and before the bones it moves and their descendants are placed.
struct IkConstraintData {
    std::string name;
    std::vector<int32_t> bones;  // parent first
    int32_t target = 0;
    int32_t bendDirection = 1;   // 1 or -1
    float mix = 1;
    int32_t order = 0;
};

struct SlotData {
    std::string name;
    int32_t bone = 0;
    float r = 1, g = 1, b = 1, a = 1;
    std::string attachment;  // setup attachment, empty for none
};

enum class AttachmentType { Region = 0, BoundingBox = 1, Mesh = 2, SkinnedMesh = 3 };

struct Attachment {
    AttachmentType type = AttachmentType::Region;
    std::string name;
    // Region.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float offset[8] = {};  // the four corners in the bone's space: bottom left, top left, top right, bottom right
    float uvs[8] = {};
    // Meshes and bounding boxes: vertices (x, y pairs; for a skinned mesh, per vertex a bone
    // count and then bone index, x, y, weight for each), texture coordinates, triangles.
    std::vector<float> vertices;
    std::vector<int32_t> bones;     // skinned: count, then indexes, per vertex
    std::vector<float> weights;     // skinned: x, y, weight per bone entry
    std::vector<float> regionUVs;   // u, v per vertex within the region (0..1)
    std::vector<float> meshUVs;     // in the page
    std::vector<uint16_t> triangles;
    int32_t vertexCount = 0;
    // The page its region lies on (-1 for bounding boxes); an atlas of its own for attachments
    // made at run time.
    const Atlas* atlas = nullptr;
    int32_t page = -1;

    void UpdateOffset();
    // The values deform keys move: a plain mesh's vertex positions, a skinned mesh's x, y per
    // bone weight; none for other attachments.
    size_t DeformLength() const;
};

struct Skin {
    std::string name;
    // (slot index, attachment name) → attachment.
    std::map<std::pair<int32_t, std::string>, std::shared_ptr<Attachment>> attachments;
    Attachment* Find(int32_t slot, const std::string& name) const;
};

enum class TimelineType { Rotate, Translate, Scale, Attachment, Colour, DrawOrder, IkConstraint, Deform, Event };

// How a key's values go over to the next key's: in a straight line, held until the next key,
// or along a cubic bezier from (0, 0) to (1, 1) that maps the fraction of the time between the
// keys to the fraction of the change.
enum class CurveType : uint8_t { Linear, Stepped, Bezier };

struct Timeline {
    TimelineType type = TimelineType::Rotate;
    int32_t index = -1;  // bone, slot or IK constraint (-1 for draw order and events)
    std::vector<float> times;
    // Per key: 1 (rotate), 2 (translate, scale; IK constraint: mix and bend direction), 3
    // (event: the event's index, its whole number and its real) or 4 (colour) values.
    std::vector<float> values;
    std::vector<std::string> names;  // attachment keys; the texts of event keys
    std::vector<CurveType> curves;   // per key
    std::vector<float> bezier;       // per key: cx1, cy1, cx2, cy2 (used by bezier keys)
    std::vector<std::vector<int32_t>> drawOrders;  // draw-order keys: every slot index, first drawn first
    // Deform keys: the mesh they move, and per key the offsets from its setup values (the
    // vertices of a plain mesh, none for a skinned one's weights) starting at value `deformStarts`
    // of it; the values outside them have no offset.
    const Attachment* attachment = nullptr;
    std::vector<int32_t> deformStarts;
    std::vector<std::vector<float>> deforms;
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
};

struct EventData {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkeletonData {
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    int32_t defaultSkin = -1;
    std::vector<Animation> animations;
    std::vector<IkConstraintData> ikConstraints;  // in the order they apply
    std::vector<EventData> events;
    // The bones ordered so that each is followed by the bones below it (parents before their
    // children), with each bone's place in that order and the count of it and the bones below.
    std::vector<int32_t> boneOrder;
    std::vector<int32_t> orderPlace, subtreeSize;

    int32_t FindBone(const std::string& name) const;
    int32_t FindSlot(const std::string& name) const;
    int32_t FindIkConstraint(const std::string& name) const;
    int32_t FindSkin(const std::string& name) const;
    int32_t FindEvent(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;
};

// Reads skeleton JSON; the attachments find their regions in the atlas. False with `error` set
// when the text is not JSON, a bone, parent, slot, skin, region, IK constraint, event or keyed
// mesh is missing, an IK chain is not one bone or a bone and its descendant, an index of a mesh
// or a deform key lies outside its vertices, a key's time lies outside 0..kMaxKeyTime, or the
// skeleton exceeds the limits above.
bool SkeletonData_Read(const char* text, size_t length, const Atlas& atlas, SkeletonData* out, std::string* error);

// ---- Posed skeleton -------------------------------------------------------------------------
// The y axis points down when this is on (it is switched on by the first skeleton drawing and
// stays on).
void Skeleton_SetYDown(bool on);
bool Skeleton_YDown();

struct Bone {
    const BoneData* data;
    float x, y, rotation, scaleX, scaleY;
    // The rotation the world transform is built from: the bone's own, turned by the constraints.
    float appliedRotation = 0;
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1, worldX = 0, worldY = 0;
    float worldRotation = 0, worldScaleX = 1, worldScaleY = 1;
};

struct IkConstraint {
    const IkConstraintData* data;
    float mix;
    int32_t bendDirection;
};

struct Slot {
    const SlotData* data;
    float r, g, b, a;
    Attachment* attachment = nullptr;
    // The values of `deformed` as deform keys left them (see Attachment::DeformLength); they hold
    // while the slot shows that attachment.
    std::vector<float> deform;
    const Attachment* deformed = nullptr;
    // Shows the attachment (none for null); another one than before drops the deform.
    void SetAttachment(Attachment* a);
};

class Skeleton {
public:
    explicit Skeleton(const SkeletonData* data);
    const SkeletonData* data;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int32_t> drawOrder;
    std::vector<IkConstraint> ikConstraints;
    const Skin* skin = nullptr;
    float x = 0, y = 0;
    float r = 1, g = 1, b = 1, a = 1;
    bool flipX = false, flipY = false;
    // Bone placements made by the world transforms so far.
    size_t work = 0;

    // Bones and IK constraints (mix, bend direction) to their setup values.
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // The skin by name (empty: none); false when no skin has the name.
    bool SetSkin(const std::string& name);
    // An attachment of the slot by name: the skin first, then the default skin.
    Attachment* GetAttachment(int32_t slot, const std::string& name) const;
    // Places every bone, then applies the IK constraints in order, placing again the bones each
    // one moved: its first bone and everything below it.
    void UpdateWorldTransform();
    // The world positions of an attachment on a slot (x, y pairs), deformed as the slot's deform
    // keys left it.
    void WorldVertices(const Slot& slot, const Attachment& attachment, std::vector<float>* out) const;
};

// Turns the constraint's bones (their applied rotations) from the world transform as it stands:
// the bones and the target must have been placed. The caller places the turned bones again.
void IkConstraint_Apply(Skeleton* skeleton, const IkConstraint& constraint);

// ---- Animation state ------------------------------------------------------------------------
// The frames an animation of `duration` seconds spans at `speed` frames a second: speed ×
// duration + 0.5, truncated (within the int32 range).
int32_t Animation_FrameCount(float speed, float duration);

void Animation_Apply(const Animation& animation, Skeleton* skeleton, float time, bool loop, float alpha);

struct TrackEntry {
    const Animation* animation = nullptr;
    float time = 0;
    bool loop = true;
    const Animation* previous = nullptr;
    float previousTime = 0;
    bool previousLoop = true;
    float mixTime = 0, mixDuration = 0;
};

// Tracks are kept by number, only those that hold an animation: a game may name any track up to
// the largest int32, and memory and the time of a pose follow the tracks it sets, not the
// largest number it names. They are applied from the lowest number up.
class AnimationState {
public:
    std::map<std::pair<std::string, std::string>, float> mixes;  // (from, to) → seconds
    float defaultMix = 0;
    std::map<int32_t, TrackEntry> tracks;  // by track number; a cleared track is removed

    void SetAnimation(int32_t track, const Animation* animation, bool loop);
    void ClearTrack(int32_t track);
    const Animation* Current(int32_t track) const;
    void Update(float delta);
    void Apply(Skeleton* skeleton) const;
};

// ---- Bounds ---------------------------------------------------------------------------------
struct Bounds {
    std::vector<std::vector<float>> polygons;  // world x, y pairs
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    void Update(const Skeleton& skeleton);
    bool ContainsPoint(float x, float y) const;
    bool IntersectsSegment(float x1, float y1, float x2, float y2) const;
};

bool Polygon_ContainsPoint(const std::vector<float>& polygon, float x, float y);
bool Polygon_IntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);

}  // namespace skel
