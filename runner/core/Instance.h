// Instances: one live instance of an object in the current room, with the built-in instance
// variables as typed fields, its own variables in its object base, and its links into the
// room's instance list and its object's instance lists.
#pragma once
#include <cstdint>
#include <map>
#include <vector>
#include "core/ObjectBase.h"
#include "core/Unbuilt.h"

class CObjectDef;
class CCode;
class CSkeletonInstance;
class CPhysicsObject;
class CGameRoom;
class IBuffer;
struct ObjectInstanceLink;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

class CInstance : public ZUObjectBase {
public:
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool link);
    ~CInstance() override;

    void SetPosition(float x, float y);
    void SetImageXScale(float v);
    void SetImageYScale(float v);
    void SetImageAngle(float v);
    void SetMaskIndex(int32_t v);

    void SetDirection(float d);
    void SetSpeed(float s);
    void SetHSpeed(float v);
    void SetVSpeed(float v);
    void AddMotion(float direction, float speed);
    void ApplyFrictionAndGravity();
    void UpdateDirectionFromSpeeds();
    void UpdateSpeedsFromDirection();

    int32_t GetAlarm(int32_t n) const;
    void SetAlarm(int32_t n, int32_t value);
    void SetPathPosition(float v);
    void SetPathPositionPrevious(float v);
    void SetPathSpeed(float v);

    void SetSpriteIndex(int32_t sprite);
    CSkeletonInstance* GetSkeletonInstance();
    int32_t GetImageNumber();

    void SetObjectIndex(int32_t objectIndex, bool link);
    void ChangeObject(int32_t objectIndex);
    void RelinkObject();
    void RebuildPhysics(CGameRoom* room);

    void CopyFrom(CInstance* source, bool link);

    // The instance record of saved games. Deserialise reads into this instance; isCurrent says
    // whether its room is the running one (only then is an active instance linked into its
    // object's lists). Deserialise answers false when the record is cut short or damaged; it
    // stops at the first value it cannot read.
    void Serialise(IBuffer* buffer);
    bool Deserialise(IBuffer* buffer, bool isCurrent);

    // Recomputes the bounding box when it is marked dirty.
    void EnsureBoundingBox();
    // Marks the bounding box dirty, which also queues the instance for the collision grid.
    void MarkBoundingBoxDirty();

    // The shape tests against a point, a rectangle (any two opposite corners), the ellipse
    // inscribed in a rectangle and a segment: the bounding box first, then, when precise is
    // asked for and the shape is precise, the mask of the current frame. The skeleton form of
    // Collision_Instance for an instance with a skeleton state. Defined by the sprites library
    // (sprites/InstanceCollision.cpp).
    bool CollidesPoint(float px, float py, bool precise);
    bool CollidesRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollidesEllipse(float x1, float y1, float x2, float y2, bool precise);
    bool CollidesLine(float x1, float y1, float x2, float y2, bool precise);
    bool CollidesInstance(CInstance* other, bool precise);

    // Path following (sprites/PathFollow.cpp): a negative path only sets path_index; a missing
    // or empty path sets it to -1. AdvancePath moves the instance one step along its path and
    // answers true when this step reached an end while path_speed was not 0.
    void StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);
    bool AdvancePath();

    uint8_t m_BBoxDirty;
    uint8_t m_Visible;
    uint8_t m_Solid;
    uint8_t m_Persistent;
    uint8_t m_MarkedDestroyed;
    uint8_t m_Deactivated;
    uint8_t m_DestroyEventDone;
    uint8_t m_SkipRoomStart;
    uint64_t m_CreationStamp;
    int32_t m_ID;
    int32_t m_ObjectIndex;
    CObjectDef* m_pObject;
    CPhysicsObject* m_pPhysicsObject;
    CSkeletonInstance* m_pSkeleton;
    int32_t m_SpriteIndex;
    float m_ImageIndex;
    float m_ImageSpeed;
    float m_ImageXScale;
    float m_ImageYScale;
    float m_ImageAngle;
    float m_ImageAlpha;
    uint32_t m_ImageBlend;
    int32_t m_MaskIndex;
    uint8_t m_PreciseCollision;
    float m_X, m_Y;
    // Next to the position and the shape, as a collision query reads them together.
    int32_t m_BBoxLeft, m_BBoxTop, m_BBoxRight, m_BBoxBottom;
    // The instance's place in the collision grid (core/InstanceGrid.cpp): the cells it is
    // filed in, the places of its entries in the first four of them, the box as filed, the lists
    // it is in (the record shared by every instance in the same ones, null: none) and their
    // summary, its slots in the queue and the aside list (-1: none) and how it is filed.
    int32_t m_GridCells[4];
    int32_t m_GridSlots[4];
    int32_t m_GridBox[4];
    const struct InstanceGridSet* m_GridSet;
    uint64_t m_GridLists;
    int32_t m_GridQueueSlot;
    int32_t m_GridAsideSlot;
    uint8_t m_GridFiled;
    float m_XStart, m_YStart;
    float m_XPrevious, m_YPrevious;
    float m_Direction;
    float m_Speed;
    float m_Friction;
    float m_GravityDirection;
    float m_Gravity;
    float m_HSpeed, m_VSpeed;
    int32_t m_Alarm[INSTANCE_ALARM_COUNT];
    int32_t m_PathIndex;
    float m_PathPosition;
    float m_PathPositionPrevious;
    float m_PathSpeed;
    float m_PathScale;
    float m_PathOrientation;
    int32_t m_PathEndAction;
    float m_PathOriginX, m_PathOriginY;
    int32_t m_TimelineIndex;
    float m_TimelinePrevious;
    float m_TimelinePosition;
    float m_TimelineSpeed;
    uint8_t m_TimelineRunning;
    uint8_t m_TimelineLoop;
    uint8_t m_OutsideRoom;
    CCode* m_pCreationCode;
    CObjectDef* m_pPreviousObject;
    int32_t m_MouseHoverFlags;
    int32_t m_LayerID;
    uint8_t m_OnLayer;
    CInstance* m_pNext;
    CInstance* m_pPrevious;
    float m_Depth;
    float m_SortDepth;
    // Where the instance last went into the re-sort list (core/GlobalTables.h), which keeps
    // it there in place of an index.
    int32_t m_ResortPlace;
    // Its place among the members of the room instance list it is in (-1: none).
    int32_t m_MemberSlot;
    // Its place in that list's order as its last re-sort left it (core/Instance.cpp).
    int32_t m_SortedSlot;
    // Where the instance last went into the with-block visit list (core/WithLoop.h), which keeps
    // it there in place of an index.
    int32_t m_VisitPlace;

    // The entries of this instance in its object's instance lists.
    ObjectInstanceLink* m_pObjectLinks;
    // The room instance list the instance is linked into, null when none.
    struct InstanceList* m_pOwnerList;

};

void Compute_BoundingBox(CInstance* instance);

// --- room instance lists --------------------------------------------------------------------

// A group of consecutive list entries that share one sort depth.
struct InstanceDepthGroup {
    CInstance* last;
    int32_t count;
};

// The room's active (or deactivated) instances, doubly linked in ascending sort depth.
// An index of the depth groups keeps insertion by depth cheap however long the list is.
struct InstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;

    // While the list is sorted by number (no not-a-number depth, nothing appended out of
    // order), the last entry of each distinct sort depth; otherwise the list is walked.
    std::map<float, InstanceDepthGroup> groups;
    bool indexed = true;
    // Sorted by number, the index not made: a re-sort of many leaves no index, so that a room
    // re-sorting every step makes none. Insertions then find their places in `sorted`.
    bool sortedUnindexed = false;
    // While sortedUnindexed: the entries in order as the last re-sort of many linked them, with
    // nulls where entries have left since and the entries inserted since at the end only (the
    // others are not in it); each entry knows its place (m_SortedSlot). An insertion searches it
    // by halves, then walks past the entries inserted since.
    std::vector<CInstance*> sorted;
    int32_t sortedGaps = 0;

    // The entries in the order the last walk or re-sort met them, so that a walk can fetch
    // entries a few places ahead of the one it reads; entries since taken out or moved only
    // cost a wasted fetch. Never read for anything else.
    std::vector<CInstance*> lastWalk;

    // The entries in the order they joined the list, with nulls where entries have left (squeezed
    // out, the others keeping their order, once they are half): what a walk whose order nothing
    // can tell reads, as it follows the instances' memory however the list is sorted. Moving
    // entries within the list (a re-sort) leaves them in place.
    std::vector<CInstance*> members;
    int32_t memberGaps = 0;

    InstanceList() = default;
    ~InstanceList();
    InstanceList(const InstanceList&) = delete;
    InstanceList& operator=(const InstanceList&) = delete;
};

// Inserts before the first entry whose sort depth is greater than the instance's depth
// (equal depths keep insertion order); the instance's sort depth becomes its depth.
void InstanceList_InsertByDepth(InstanceList* list, CInstance* instance);
// Takes the listed (distinct) instances out of the list, then inserts each again by depth in the
// order given, as InstanceList_Remove of every one and then InstanceList_InsertByDepth of each
// would, except that entries that were in the list keep their places among its members. When
// they are many beside the list, they are sorted and merged into it in one pass.
void InstanceList_ReSort(InstanceList* list, CInstance* const* instances, int32_t n);
// Calls action(instance) for each entry in order, reading the next entry before the action
// (which may take its instance out or delete it), and, while it waits for an entry, has
// fetch(instance, ahead) start fetching `ahead`, the entry the last walk met some places further
// on. That entry may be gone: the fetch reads nothing of it (see Instance_Fetch).
constexpr size_t INSTANCE_WALK_AHEAD = 16;
template <typename Fetch, typename Action>
void InstanceList_Walk(InstanceList* list, Fetch fetch, Action action) {
    std::vector<CInstance*>& seen = list->lastWalk;
    size_t walked = 0;
    for (CInstance* i = list->first; i; ++walked) {
        if (walked + INSTANCE_WALK_AHEAD < seen.size())
            fetch(i, static_cast<const void*>(seen[walked + INSTANCE_WALK_AHEAD]));
        if (walked < seen.size())
            seen[walked] = i;
        else
            seen.push_back(i);
        CInstance* next = i->m_pNext;
        action(i);
        i = next;
    }
    if (walked < seen.size()) seen.resize(walked);
}
// Calls action(instance) for each entry in the order of the list's members, for walks whose order
// no one can see; the action must neither add nor take out entries. fetch(instance, ahead) starts
// fetching `ahead`, a live entry some places further on, while the walk is at instance.
template <typename Fetch, typename Action>
void InstanceList_ForEachMember(InstanceList* list, Fetch fetch, Action action) {
    CInstance* const* members = list->members.data();
    const size_t n = list->members.size();
    for (size_t k = 0; k < n; ++k) {
        CInstance* i = members[k];
        if (!i) continue;
        if (k + INSTANCE_WALK_AHEAD < n && members[k + INSTANCE_WALK_AHEAD])
            fetch(i, static_cast<const void*>(members[k + INSTANCE_WALK_AHEAD]));
        action(i);
    }
}
// Starts fetching into the cache the memory that holds, in the instance at `ahead`, the field
// `field` of the live instance `live`. Only the live instance is read: an address gone stale
// costs nothing but the fetch.
template <typename T>
inline void Instance_Fetch(const CInstance* live, const void* ahead, const T& field) {
    const auto offset = reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(live);
    __builtin_prefetch(static_cast<const char*>(ahead) + offset, 1);
}

// Links the instance at the end whatever its depth (its sort depth is left as it is).
void InstanceList_Append(InstanceList* list, CInstance* instance);
bool InstanceList_Remove(InstanceList* list, CInstance* instance);
// Unlinks every entry (the instances themselves are left alone).
void InstanceList_Reset(InstanceList* list);

// --- neighbouring services ------------------------------------------------------------------

// What the instance code needs of a sprite.
struct SpriteShapeInfo {
    int32_t bboxLeft, bboxTop, bboxRight, bboxBottom;
    int32_t originX, originY;
    int32_t frameCount;
    uint8_t precise;
    int32_t kind;  // 2: skeleton sprite
};
constexpr int32_t SPRITE_KIND_SKELETON = 2;

// Hooks of the sprite, physics, room and object-model code. The program's start-up installs
// the sprite and built-in variable entries; the room entries are the game's own (installed at
// game start; null before: no room). The skeleton, physics and object-model entries raise the
// error naming them until those subsystems are built.
struct InstanceHooks {
    // Sprite_Exists + Sprite_Get: false when the sprite does not exist.
    bool (*getSprite)(int32_t index, SpriteShapeInfo* out) = nullptr;
    // A new skeleton state for a skeleton sprite; a copy of another; deleting one.
    CSkeletonInstance* (*newSkeleton)(int32_t sprite) = Unbuilt<"g_InstanceHooks.newSkeleton">{};
    CSkeletonInstance* (*copySkeleton)(const CSkeletonInstance* source) = Unbuilt<"g_InstanceHooks.copySkeleton">{};
    void (*deleteSkeleton)(CSkeletonInstance* state) = Unbuilt<"g_InstanceHooks.deleteSkeleton">{};
    // Sub-images of a skeleton sprite's current animation (length × room speed + 0.5).
    int32_t (*skeletonImageNumber)(CInstance* instance) = Unbuilt<"g_InstanceHooks.skeletonImageNumber">{};

    // Deletes the physics object (the body wrapper and its fixture map).
    void (*deletePhysicsObject)(CPhysicsObject* object) = Unbuilt<"g_InstanceHooks.deletePhysicsObject">{};
    // The room's physics world destroys the instance's body.
    void (*destroyBody)(CInstance* instance) = Unbuilt<"g_InstanceHooks.destroyBody">{};
    // Creates the body and fixtures of an instance whose object uses physics.
    void (*createFixtures)(CInstance* instance, CGameRoom* room) = Unbuilt<"g_InstanceHooks.createFixtures">{};

    // The current room, and its list of active instances.
    CGameRoom* (*currentRoom)() = nullptr;
    InstanceList* (*activeList)() = nullptr;

    // Built-in variables (registration order) and the object model's accessor holders.
    int32_t (*builtinVariableCount)() = nullptr;
    const char* (*builtinVariableName)(int32_t index) = nullptr;
    ZUObjectBase* (*makeBuiltinAccessor)(int32_t index) = Unbuilt<"g_InstanceHooks.makeBuiltinAccessor">{};
};
extern InstanceHooks g_InstanceHooks;

// Slots of declared instance variables each instance gets.
extern int32_t g_InstanceVariableCount;

// Whether a name is in the fixed table of global built-in names (which never get an
// accessor on instances).
bool GlobalNameTable_Contains(const char* name);
