#include "core/Instance.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "core/GlobalTables.h"
#include "core/InstanceGrid.h"
#include "core/MemoryManager.h"
#include "core/ObjectDef.h"

InstanceHooks g_InstanceHooks;
int32_t g_InstanceVariableCount = 0;

namespace {
namespace KW_LOCAL {

// The single-precision pi the motion code works with.
constexpr double PI_SINGLE = 3.1415927410125732;
constexpr float SNAP_TOLERANCE = 0.0001f;

// Nearest integer, ties to even, as a 32-bit integer; out of range (or not a number) gives
// the integer-indefinite value the floating-point unit would store.
int32_t RoundToInt(double v) {
    double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

int32_t TruncToInt(double v) {
    double r = std::trunc(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// A value within the tolerance of a whole number becomes it; a snapped zero is +0.
float Snap(float v) {
    float r = std::nearbyint(v);
    if (std::fabs(v - r) >= SNAP_TOLERANCE) return v;
    return r == 0.0f ? 0.0f : r;
}

bool GetSprite(int32_t index, SpriteShapeInfo* info) {
    return g_InstanceHooks.getSprite && g_InstanceHooks.getSprite(index, info);
}

void DeleteSkeleton(CInstance* instance) {
    if (instance->m_pSkeleton && g_InstanceHooks.deleteSkeleton) g_InstanceHooks.deleteSkeleton(instance->m_pSkeleton);
    instance->m_pSkeleton = nullptr;
}

// Leaves every object instance list the instance is in, whichever object entered it there.
void LeaveAllObjectLists(CInstance* instance) {
    while (instance->m_pObjectLinks) {
        ObjectInstanceLink* l = instance->m_pObjectLinks;
        if (l->addedThrough)
            l->addedThrough->RemoveInstance(instance);
        else
            instance->m_pObjectLinks = l->nextOfInstance;
    }
}

void CopyObjectFields(CInstance* instance, CObjectDef* object) {
    instance->m_MaskIndex = object->m_MaskIndex;
    instance->m_Depth = static_cast<float>(object->m_Depth);
    instance->m_Solid = (object->m_Flags & OBJECT_FLAG_SOLID) ? 1 : 0;
    instance->m_Visible = (object->m_Flags & OBJECT_FLAG_VISIBLE) ? 1 : 0;
    instance->m_Persistent = (object->m_Flags & OBJECT_FLAG_PERSISTENT) ? 1 : 0;
    instance->SetSpriteIndex(object->m_SpriteIndex);
}

}  // namespace KW_LOCAL
}  // namespace

// --- construction ---------------------------------------------------------------------------

CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool link)
    : ZUObjectBase(g_InstanceVariableCount, VALUE_UNSET) {
    // Every field after the object base starts cleared.
    m_BBoxDirty = 0;
    m_Visible = m_Solid = m_Persistent = 0;
    m_MarkedDestroyed = m_Deactivated = m_DestroyEventDone = m_SkipRoomStart = 0;
    m_CreationStamp = 0;
    m_ID = 0;
    m_ObjectIndex = 0;
    m_pObject = nullptr;
    m_pPhysicsObject = nullptr;
    m_pSkeleton = nullptr;
    m_SpriteIndex = 0;
    m_ImageIndex = m_ImageSpeed = m_ImageXScale = m_ImageYScale = m_ImageAngle = m_ImageAlpha = 0.0f;
    m_ImageBlend = 0;
    m_MaskIndex = 0;
    m_PreciseCollision = 0;
    m_X = m_Y = m_XStart = m_YStart = m_XPrevious = m_YPrevious = 0.0f;
    m_Direction = m_Speed = m_Friction = m_GravityDirection = m_Gravity = m_HSpeed = m_VSpeed = 0.0f;
    m_BBoxLeft = m_BBoxTop = m_BBoxRight = m_BBoxBottom = 0;
    for (int32_t& a : m_Alarm) a = 0;
    m_PathIndex = 0;
    m_PathPosition = m_PathPositionPrevious = m_PathSpeed = m_PathScale = m_PathOrientation = 0.0f;
    m_PathEndAction = 0;
    m_PathOriginX = m_PathOriginY = 0.0f;
    m_TimelineIndex = 0;
    m_TimelinePrevious = m_TimelinePosition = m_TimelineSpeed = 0.0f;
    m_TimelineRunning = m_TimelineLoop = m_OutsideRoom = 0;
    m_pCreationCode = nullptr;
    m_pPreviousObject = nullptr;
    m_MouseHoverFlags = 0;
    m_LayerID = 0;
    m_OnLayer = 0;
    m_pNext = m_pPrevious = nullptr;
    m_Depth = m_SortDepth = 0.0f;
    m_ResortPlace = -1;
    m_MemberSlot = -1;
    m_SortedSlot = -1;
    m_VisitPlace = -1;
    m_pObjectLinks = nullptr;
    m_pOwnerList = nullptr;
    for (int32_t& c : m_GridCells) c = 0;
    for (int32_t& c : m_GridBox) c = 0;
    for (int32_t& c : m_GridSlots) c = -1;
    m_GridSet = nullptr;
    m_GridLists = 0;
    m_GridQueueSlot = m_GridAsideSlot = -1;
    m_GridFiled = 0;

    SetObjectIndex(objectIndex, link);

    m_X = x;
    m_Y = y;
    m_ID = id;
    m_CreationStamp = EventPassCounter;
    m_ImageIndex = 0.0f;
    m_ImageSpeed = 1.0f;
    m_ImageXScale = 1.0f;
    m_ImageYScale = 1.0f;
    m_ImageAngle = 0.0f;
    m_ImageAlpha = 1.0f;
    m_ImageBlend = 0xffffff;
    m_XStart = m_XPrevious = x;
    m_YStart = m_YPrevious = y;
    m_GravityDirection = 270.0f;
    for (int32_t& a : m_Alarm) a = -1;
    m_PathIndex = -1;
    m_PathScale = 1.0f;
    m_TimelineIndex = -1;
    m_TimelineSpeed = 1.0f;
    m_MouseHoverFlags = 2;
    m_LayerID = -1;
    MarkBoundingBoxDirty();

    m_RegistryIndex = ObjectRegistry_Add(this);

    if (g_ObjectModelEnabled && g_InstanceHooks.builtinVariableCount && g_InstanceHooks.builtinVariableName &&
        g_InstanceHooks.makeBuiltinAccessor) {
        int32_t n = g_InstanceHooks.builtinVariableCount();
        for (int32_t i = 0; i < n; ++i) {
            const char* name = g_InstanceHooks.builtinVariableName(i);
            if (!name || GlobalNameTable_Contains(name)) continue;
            ZUObjectBase* accessor = g_InstanceHooks.makeBuiltinAccessor(i);
            SetObjectProperty(name, accessor, PROP_ENUMERABLE);
        }
    }
    m_ObjectKind = OBJECT_KIND_INSTANCE;
}

CInstance::~CInstance() {
    KW_LOCAL::LeaveAllObjectLists(this);
    if (m_pOwnerList) InstanceList_Remove(m_pOwnerList, this);
    // Pending relinks and re-sorts must not reach a deleted instance.
    g_ChangedObjectList.Remove(this);
    g_ResortList.Remove(this);
    g_ReactivatedList.Remove(this);
    if (m_pPhysicsObject && g_InstanceHooks.deletePhysicsObject) g_InstanceHooks.deletePhysicsObject(m_pPhysicsObject);
    m_pPhysicsObject = nullptr;
    KW_LOCAL::DeleteSkeleton(this);
    InstanceGrid_Forget(this);
    ObjectRegistry_Remove(this);
}

// --- position and image ---------------------------------------------------------------------

void CInstance::SetPosition(float x, float y) {
    if (x != m_X || y != m_Y) {
        m_X = x;
        m_Y = y;
        MarkBoundingBoxDirty();
    }
}

namespace {
namespace KW_LOCAL {
// Sets a field the bounding box depends on, marking the box dirty when the value changes.
template <typename T>
void SetBoxField(CInstance* in, T& field, T v) {
    if (v != field) {
        field = v;
        in->MarkBoundingBoxDirty();
    }
}
}  // namespace KW_LOCAL
}  // namespace

void CInstance::SetImageXScale(float v) { KW_LOCAL::SetBoxField(this, m_ImageXScale, v); }
void CInstance::SetImageYScale(float v) { KW_LOCAL::SetBoxField(this, m_ImageYScale, v); }
void CInstance::SetImageAngle(float v) { KW_LOCAL::SetBoxField(this, m_ImageAngle, v); }
void CInstance::SetMaskIndex(int32_t v) { KW_LOCAL::SetBoxField(this, m_MaskIndex, v); }

// --- motion ---------------------------------------------------------------------------------

void CInstance::UpdateDirectionFromSpeeds() {
    using namespace KW_LOCAL;
    float direction;
    if (m_HSpeed != 0.0f) {
        float a = static_cast<float>(std::atan2(static_cast<double>(m_VSpeed), static_cast<double>(m_HSpeed)) * 180.0 / PI_SINGLE);
        direction = a > 0.0f ? 360.0f - a : -a;
    } else if (m_VSpeed > 0.0f) {
        direction = 270.0f;
    } else if (m_VSpeed < 0.0f) {
        direction = 90.0f;
    } else {
        direction = 0.0f;
    }
    m_Direction = std::fmod(Snap(direction), 360.0f);
    float speed = static_cast<float>(std::sqrt(static_cast<double>(m_HSpeed) * m_HSpeed + static_cast<double>(m_VSpeed) * m_VSpeed));
    m_Speed = Snap(speed);
    MarkBoundingBoxDirty();
}

void CInstance::UpdateSpeedsFromDirection() {
    using namespace KW_LOCAL;
    double r = static_cast<double>(m_Direction) * PI_SINGLE / 180.0;
    m_HSpeed = Snap(static_cast<float>(std::cos(r) * m_Speed));
    m_VSpeed = Snap(static_cast<float>(-std::sin(r) * m_Speed));
    MarkBoundingBoxDirty();
}

// Brought into 0 <= d < 360 in one step: repeated adding or subtracting of 360 gives the same
// value for every angle it can reach, and an infinite angle gives not-a-number instead of
// holding the runner.
void CInstance::SetDirection(float d) {
    // An angle already in 0 <= d < 360 is its own remainder (fmod is exact), as most are.
    if (!(d >= 0.0f && d < 360.0f)) {
        d = std::fmod(d, 360.0f);
        if (d < 0.0f) d += 360.0f;
        d = std::fmod(d, 360.0f);
    }
    m_Direction = d;
    UpdateSpeedsFromDirection();
}

void CInstance::SetSpeed(float s) {
    if (s != m_Speed) {
        m_Speed = s;
        UpdateSpeedsFromDirection();
    }
}

void CInstance::SetHSpeed(float v) {
    if (v != m_HSpeed) {
        m_HSpeed = v;
        UpdateDirectionFromSpeeds();
    }
}

void CInstance::SetVSpeed(float v) {
    if (v != m_VSpeed) {
        m_VSpeed = v;
        UpdateDirectionFromSpeeds();
    }
}

void CInstance::AddMotion(float direction, float speed) {
    double r = static_cast<double>(direction) * KW_LOCAL::PI_SINGLE / 180.0;
    m_HSpeed = static_cast<float>(m_HSpeed + std::cos(r) * speed);
    m_VSpeed = static_cast<float>(m_VSpeed - std::sin(r) * speed);
    UpdateDirectionFromSpeeds();
}

void CInstance::ApplyFrictionAndGravity() {
    if (m_Friction != 0.0f) {
        float speed = m_Speed;
        float next = speed > 0.0f ? speed - m_Friction : speed + m_Friction;
        if ((speed > 0.0f && next < 0.0f) || (speed < 0.0f && next > 0.0f)) {
            m_Speed = 0.0f;
            UpdateSpeedsFromDirection();
        } else if (speed != 0.0f && next != speed) {
            m_Speed = next;
            UpdateSpeedsFromDirection();
        }
    }
    if (m_Gravity != 0.0f) AddMotion(m_GravityDirection, m_Gravity);
}

// --- alarms and paths -----------------------------------------------------------------------

int32_t CInstance::GetAlarm(int32_t n) const {
    return static_cast<uint32_t>(n) < static_cast<uint32_t>(INSTANCE_ALARM_COUNT) ? m_Alarm[n] : -1;
}

void CInstance::SetAlarm(int32_t n, int32_t value) {
    if (static_cast<uint32_t>(n) < static_cast<uint32_t>(INSTANCE_ALARM_COUNT)) m_Alarm[n] = value;
}

void CInstance::SetPathPosition(float v) { m_PathPosition = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void CInstance::SetPathPositionPrevious(float v) { m_PathPositionPrevious = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void CInstance::SetPathSpeed(float v) { m_PathSpeed = v; }

// --- sprite ---------------------------------------------------------------------------------

void CInstance::SetSpriteIndex(int32_t sprite) {
    using namespace KW_LOCAL;
    m_SpriteIndex = sprite;
    SpriteShapeInfo info;
    int32_t frames = 0;
    if (GetSprite(sprite, &info)) {
        frames = info.frameCount;
        DeleteSkeleton(this);
        GetSkeletonInstance();
    }
    MarkBoundingBoxDirty();
    if (TruncToInt(m_ImageIndex) >= frames) m_ImageIndex = 0.0f;
}

CSkeletonInstance* CInstance::GetSkeletonInstance() {
    using namespace KW_LOCAL;
    SpriteShapeInfo info;
    if (!m_pSkeleton && GetSprite(m_SpriteIndex, &info) && info.kind == SPRITE_KIND_SKELETON && g_InstanceHooks.newSkeleton)
        m_pSkeleton = g_InstanceHooks.newSkeleton(m_SpriteIndex);
    return m_pSkeleton;
}

int32_t CInstance::GetImageNumber() {
    SpriteShapeInfo info;
    if (!KW_LOCAL::GetSprite(m_SpriteIndex, &info)) return 0;
    if (info.kind == SPRITE_KIND_SKELETON)
        return g_InstanceHooks.skeletonImageNumber ? g_InstanceHooks.skeletonImageNumber(this) : 0;
    return info.frameCount;
}

// --- bounding box ---------------------------------------------------------------------------

void Compute_BoundingBox(CInstance* instance) {
    using namespace KW_LOCAL;
    CInstance& in = *instance;
    int32_t shape = in.m_MaskIndex >= 0 ? in.m_MaskIndex : in.m_SpriteIndex;
    SpriteShapeInfo s;
    if (!GetSprite(shape, &s)) {
        in.m_BBoxLeft = in.m_BBoxRight = TruncToInt(in.m_X);
        in.m_BBoxTop = in.m_BBoxBottom = TruncToInt(in.m_Y);
        in.m_PreciseCollision = 0;
        in.m_BBoxDirty = 0;
        return;
    }
    const double x = in.m_X, y = in.m_Y;
    const double xscale = in.m_ImageXScale, yscale = in.m_ImageYScale;
    if (in.m_ImageAngle == 0.0f) {
        int32_t left = RoundToInt(x + static_cast<double>(s.bboxLeft - s.originX) * xscale);
        int32_t right = RoundToInt(left + static_cast<double>(s.bboxRight - s.bboxLeft + 1) * xscale);
        if (right < left) std::swap(left, right);
        int32_t top = RoundToInt(y + static_cast<double>(s.bboxTop - s.originY) * yscale);
        int32_t bottom = RoundToInt(top + static_cast<double>(s.bboxBottom - s.bboxTop + 1) * yscale);
        if (bottom < top) std::swap(top, bottom);
        in.m_BBoxLeft = left;
        in.m_BBoxRight = right - 1;
        in.m_BBoxTop = top;
        in.m_BBoxBottom = bottom - 1;
    } else {
        const double xa = std::min(s.bboxLeft, s.bboxRight), xb = std::max(s.bboxLeft, s.bboxRight);
        const double ya = std::min(s.bboxTop, s.bboxBottom), yb = std::max(s.bboxTop, s.bboxBottom);
        const double x0 = (xa - s.originX) * xscale, x1 = (xb - s.originX + 1) * xscale;
        const double y0 = (ya - s.originY) * yscale, y1 = (yb - s.originY + 1) * yscale;
        const double a = in.m_ImageAngle * PI_SINGLE / 180.0;
        const double c = std::cos(a), sn = std::sin(a);
        in.m_BBoxLeft = RoundToInt(x + std::min(c * x0, c * x1) + std::min(sn * y0, sn * y1));
        in.m_BBoxRight = RoundToInt(x + std::max(c * x0, c * x1) + std::max(sn * y0, sn * y1)) - 1;
        in.m_BBoxTop = RoundToInt(y + std::min(c * y0, c * y1) - std::max(sn * x0, sn * x1));
        in.m_BBoxBottom = RoundToInt(y + std::max(c * y0, c * y1) - std::min(sn * x0, sn * x1)) - 1;
    }
    in.m_PreciseCollision = s.precise;
    in.m_BBoxDirty = 0;
}

void CInstance::EnsureBoundingBox() {
    if (m_BBoxDirty) Compute_BoundingBox(this);
}

void CInstance::MarkBoundingBoxDirty() {
    m_BBoxDirty = 1;
    InstanceGrid_Queue(this);
}

// --- object ---------------------------------------------------------------------------------

void CInstance::SetObjectIndex(int32_t objectIndex, bool link) {
    if (m_pObject) m_pObject->RemoveInstance(this);
    m_pObject = nullptr;
    m_ObjectIndex = objectIndex == -1 ? 0 : objectIndex;
    CObjectDef* object = ObjectMap_Find(objectIndex);
    if (!object) return;
    m_pObject = object;
    if (link) object->AddInstance(this);
    KW_LOCAL::CopyObjectFields(this, object);
    MarkBoundingBoxDirty();
}

void CInstance::ChangeObject(int32_t objectIndex) {
    g_ChangedObjectList.AddUnique(this);
    if (!m_pPreviousObject) m_pPreviousObject = m_pObject;
    m_ObjectIndex = objectIndex;
    m_pObject = ObjectMap_Find(objectIndex);
    if (!m_pObject) return;
    KW_LOCAL::CopyObjectFields(this, m_pObject);
    g_ResortList.AddUnique(this);
    if (m_pPhysicsObject) {
        if (g_InstanceHooks.destroyBody) g_InstanceHooks.destroyBody(this);
        m_pPhysicsObject = nullptr;
    }
    if (m_pObject->m_UsesPhysics && g_InstanceHooks.createFixtures)
        g_InstanceHooks.createFixtures(this, g_InstanceHooks.currentRoom ? g_InstanceHooks.currentRoom() : nullptr);
    MarkBoundingBoxDirty();
}

void CInstance::RelinkObject() {
    if (m_pPreviousObject) m_pPreviousObject->RemoveInstance(this);
    m_pPreviousObject = nullptr;
    if (m_pObject) {
        // Never listed twice under the same object.
        m_pObject->RemoveInstance(this);
        m_pObject->AddInstance(this);
    }
    if (!m_Deactivated && g_InstanceHooks.activeList) {
        InstanceList* list = g_InstanceHooks.activeList();
        if (list && InstanceList_Remove(list, this)) InstanceList_InsertByDepth(list, this);
    }
}

void CInstance::RebuildPhysics(CGameRoom* room) {
    if (m_pPhysicsObject) {
        if (g_InstanceHooks.destroyBody) g_InstanceHooks.destroyBody(this);
        m_pPhysicsObject = nullptr;
    }
    if (m_pObject && m_pObject->m_UsesPhysics && g_InstanceHooks.createFixtures) g_InstanceHooks.createFixtures(this, room);
}

// --- copy -----------------------------------------------------------------------------------

void CInstance::CopyFrom(CInstance* source, bool link) {
    if (!source || source == this) return;
    const CInstance& s = *source;
    KW_LOCAL::LeaveAllObjectLists(this);
    m_SkipRoomStart = 0;

    m_ID = s.m_ID;
    m_SpriteIndex = s.m_SpriteIndex;
    m_ImageIndex = s.m_ImageIndex;
    m_ImageSpeed = s.m_ImageSpeed;
    m_ImageXScale = s.m_ImageXScale;
    m_ImageYScale = s.m_ImageYScale;
    m_ImageAngle = s.m_ImageAngle;
    m_ImageAlpha = s.m_ImageAlpha;
    m_ImageBlend = s.m_ImageBlend;
    m_MaskIndex = s.m_MaskIndex;
    m_Depth = s.m_Depth;
    m_PreciseCollision = s.m_PreciseCollision;
    m_X = s.m_X;
    m_Y = s.m_Y;
    m_XStart = s.m_XStart;
    m_YStart = s.m_YStart;
    m_XPrevious = s.m_XPrevious;
    m_YPrevious = s.m_YPrevious;
    m_Direction = s.m_Direction;
    m_Speed = s.m_Speed;
    m_Friction = s.m_Friction;
    m_GravityDirection = s.m_GravityDirection;
    m_Gravity = s.m_Gravity;
    m_HSpeed = s.m_HSpeed;
    m_VSpeed = s.m_VSpeed;
    m_BBoxDirty = s.m_BBoxDirty;
    m_BBoxLeft = s.m_BBoxLeft;
    m_BBoxTop = s.m_BBoxTop;
    m_BBoxRight = s.m_BBoxRight;
    m_BBoxBottom = s.m_BBoxBottom;
    InstanceGrid_Queue(this);
    m_Visible = s.m_Visible;
    m_Solid = s.m_Solid;
    m_Persistent = s.m_Persistent;
    m_ObjectIndex = s.m_ObjectIndex;
    m_pObject = s.m_pObject;
    if (link && m_pObject) m_pObject->AddInstance(this);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) m_Alarm[i] = s.m_Alarm[i];

    m_pProperties->CopyFrom(s.m_pProperties);
    // Both instances have the per-instance slot count; copy what both have.
    int32_t slots = std::min(m_SlotCount, s.m_SlotCount);
    for (int32_t i = 0; i < slots; ++i) {
        DynValue_Free(&m_pSlots[i]);
        DynValue_SetUndefinedRaw(&m_pSlots[i]);
        DynValue_Assign(&m_pSlots[i], &s.m_pSlots[i]);
    }

    m_MarkedDestroyed = s.m_MarkedDestroyed;
    m_Deactivated = s.m_Deactivated;
    m_PathIndex = s.m_PathIndex;
    m_PathPosition = s.m_PathPosition;
    m_PathPositionPrevious = s.m_PathPositionPrevious;
    m_PathSpeed = s.m_PathSpeed;
    m_PathScale = s.m_PathScale;
    m_PathOrientation = s.m_PathOrientation;
    m_PathEndAction = s.m_PathEndAction;
    m_TimelineIndex = s.m_TimelineIndex;
    m_TimelinePrevious = s.m_TimelinePrevious;
    m_TimelinePosition = s.m_TimelinePosition;
    m_TimelineSpeed = s.m_TimelineSpeed;
    m_TimelineRunning = s.m_TimelineRunning;
    m_TimelineLoop = s.m_TimelineLoop;
    m_pCreationCode = s.m_pCreationCode;
    m_OutsideRoom = s.m_OutsideRoom;

    if (s.m_pSkeleton) {
        KW_LOCAL::DeleteSkeleton(this);
        if (g_InstanceHooks.copySkeleton) m_pSkeleton = g_InstanceHooks.copySkeleton(s.m_pSkeleton);
    }
}

// --- room instance lists --------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

void LinkAfter(InstanceList* list, CInstance* after, CInstance* instance) {
    instance->m_pPrevious = after;
    instance->m_pNext = after ? after->m_pNext : list->first;
    if (instance->m_pNext)
        instance->m_pNext->m_pPrevious = instance;
    else
        list->last = instance;
    if (after)
        after->m_pNext = instance;
    else
        list->first = instance;
}

void ForgetSorted(InstanceList* list) {
    list->sorted.clear();
    list->sortedGaps = 0;
}

// Gives up the depth index: from now on the list is walked as a plain list.
void DropIndex(InstanceList* list) {
    list->groups.clear();
    list->indexed = false;
    list->sortedUnindexed = false;
    ForgetSorted(list);
}

// Makes the index of a list sorted by number: one walk, each depth's last entry.
void MakeIndex(InstanceList* list) {
    list->groups.clear();
    for (CInstance* i = list->first; i; i = i->m_pNext) {
        InstanceDepthGroup& group =
            list->groups.emplace_hint(list->groups.end(), i->m_SortDepth, InstanceDepthGroup{nullptr, 0})->second;
        group.last = i;
        ++group.count;
    }
    list->indexed = true;
    list->sortedUnindexed = false;
    ForgetSorted(list);
}

// Squeezes the nulls out of the list's order as last re-sorted, the entries keeping their order.
void CompactSorted(InstanceList* list) {
    size_t to = 0;
    for (CInstance* i : list->sorted) {
        if (!i) continue;
        i->m_SortedSlot = static_cast<int32_t>(to);
        list->sorted[to++] = i;
    }
    list->sorted.resize(to);
    list->sortedGaps = 0;
}

// The line of an instance's list links, fetched ahead of linking it.
void FetchLinks(const CInstance* instance) {
    Instance_Fetch(instance, instance, instance->m_pNext);
    Instance_Fetch(instance, instance, instance->m_pOwnerList);
}

// The instance becomes an entry of the list, the last of its members; linking it is apart.
void Join(InstanceList* list, CInstance* instance) {
    instance->m_pOwnerList = list;
    instance->m_MemberSlot = static_cast<int32_t>(list->members.size());
    list->members.push_back(instance);
    ++list->count;
}

// Squeezes the gaps out of the members, the others keeping their order.
void CompactMembers(InstanceList* list) {
    size_t to = 0;
    for (CInstance* i : list->members) {
        if (!i) continue;
        i->m_MemberSlot = static_cast<int32_t>(to);
        list->members[to++] = i;
    }
    list->members.resize(to);
    list->memberGaps = 0;
}

// The instance, already unlinked, is no longer an entry of the list.
void Leave(InstanceList* list, CInstance* instance) {
    const auto slot = static_cast<size_t>(instance->m_MemberSlot);
    if (slot < list->members.size() && list->members[slot] == instance) {
        list->members[slot] = nullptr;
        ++list->memberGaps;
    }
    instance->m_MemberSlot = -1;
    instance->m_pOwnerList = nullptr;
    --list->count;
    if (list->count == 0) {
        list->members.clear();
        list->memberGaps = 0;
    } else if (list->memberGaps * 2 > static_cast<int32_t>(list->members.size())) {
        CompactMembers(list);
    }
}

// Takes the instance out of the list's links and its depth index; it stays an entry.
void Unlink(InstanceList* list, CInstance* instance) {
    CInstance* previous = instance->m_pPrevious;
    if (previous)
        previous->m_pNext = instance->m_pNext;
    else
        list->first = instance->m_pNext;
    if (instance->m_pNext)
        instance->m_pNext->m_pPrevious = previous;
    else
        list->last = previous;
    instance->m_pNext = instance->m_pPrevious = nullptr;

    if (!list->first) {
        // Nothing linked any more: sorted by definition.
        list->groups.clear();
        list->indexed = true;
        list->sortedUnindexed = false;
        ForgetSorted(list);
    } else if (list->sortedUnindexed) {
        // Still sorted: the entry leaves the order as last re-sorted, which is squeezed once a
        // quarter of it has left.
        const auto slot = static_cast<size_t>(instance->m_SortedSlot);
        if (slot < list->sorted.size() && list->sorted[slot] == instance) {
            list->sorted[slot] = nullptr;
            if (++list->sortedGaps * size_t{4} > list->sorted.size()) CompactSorted(list);
        }
    } else if (list->indexed) {
        const float d = instance->m_SortDepth;
        auto found = list->groups.find(d);
        if (found == list->groups.end()) {
            // The sort depth was changed while listed: the index cannot be trusted.
            DropIndex(list);
        } else if (--found->second.count == 0) {
            list->groups.erase(found);
        } else if (found->second.last == instance) {
            if (previous && previous->m_SortDepth == d)
                found->second.last = previous;
            else
                DropIndex(list);
        }
    }
}

// The walk past entries inserted since the last re-sort beyond which an insertion makes the
// index instead: a run of insertions at one place costs a walk each until then.
constexpr int32_t kSortedWalk = 32;

// In a list sorted as last re-sorted (sortedUnindexed), the entry after which an instance of
// depth d goes: the last entry whose sort depth is d or below, null for none. The order as last
// re-sorted holds the entries' sort depths in ascending order, nulls between: the last of those
// of depth d or below is found by halves, and the entries inserted since, linked after it, are
// walked. False when that walk is longer than kSortedWalk.
bool SortedPlace(InstanceList* list, float d, CInstance** after) {
    CInstance* last = list->last;
    if (!last || !(last->m_SortDepth > d)) {
        *after = last;
        return true;
    }
    const std::vector<CInstance*>& sorted = list->sorted;
    // Every entry left of lo has depth d or below, every one from hi on a greater depth.
    size_t lo = 0, hi = sorted.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        size_t j = mid;
        while (j > lo && !sorted[j]) --j;
        if (!sorted[j] || !(sorted[j]->m_SortDepth > d))
            lo = mid + 1;
        else
            hi = j;
    }
    CInstance* before = nullptr;
    for (size_t j = lo; j > 0 && !before; --j) before = sorted[j - 1];
    CInstance* next = before ? before->m_pNext : list->first;
    for (int32_t walked = 0; next && !(next->m_SortDepth > d); ++walked) {
        if (walked == kSortedWalk) return false;
        before = next;
        next = next->m_pNext;
    }
    *after = before;
    return true;
}

// Links an entry of the list that is not linked before the first linked entry whose sort depth
// is greater than its depth; its sort depth becomes its depth.
void LinkByDepth(InstanceList* list, CInstance* instance) {
    const float d = instance->m_Depth;
    instance->m_SortDepth = d;
    // Not-a-number compares greater than nothing, so the plain walk no longer sorts: drop
    // the index and walk.
    if (std::isnan(d)) DropIndex(list);
    CInstance* after = nullptr;
    if (list->sortedUnindexed && !SortedPlace(list, d, &after)) MakeIndex(list);
    if (list->indexed) {
        // The list is sorted: insert after the last entry of depth d or below.
        auto above = list->groups.upper_bound(d);
        after = above == list->groups.begin() ? nullptr : std::prev(above)->second.last;
    } else if (!list->sortedUnindexed) {
        CInstance* before = list->first;
        while (before && !(before->m_SortDepth > d)) before = before->m_pNext;
        after = before ? before->m_pPrevious : list->last;
    }
    if (list->sortedUnindexed && after == list->last) {
        // Last of all: it joins the order as last re-sorted, which stays in ascending order.
        instance->m_SortedSlot = static_cast<int32_t>(list->sorted.size());
        list->sorted.push_back(instance);
    }
    LinkAfter(list, after, instance);
    if (list->indexed) {
        // The instance follows every entry of its depth, so it is its group's last.
        InstanceDepthGroup& group = list->groups[d];
        group.last = instance;
        ++group.count;
    }
}

// A re-sorted instance, its depth and a key whose unsigned order is the order of the depths.
struct SortEntry {
    uint32_t key;
    float depth;
    CInstance* instance;
};

// The key of a depth that is a number: the sign bit flipped for positive numbers and every bit
// for negative ones, negative zero first made positive, as the two compare equal.
uint32_t OrderKey(float depth) {
    const uint32_t bits = std::bit_cast<uint32_t>(depth + 0.0f);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Sorts by key, equal keys keeping their order: one byte of the key a pass, from the lowest,
// each pass a stable counting sort into the other array; a byte every key shares needs no pass.
// The time grows with the number of entries only.
void SortByKey(std::vector<SortEntry>& entries, std::vector<SortEntry>& spare) {
    const size_t n = entries.size();
    if (n < 2) return;
    uint32_t counts[4][256] = {};
    for (const SortEntry& e : entries)
        for (int b = 0; b < 4; ++b) ++counts[b][(e.key >> (8 * b)) & 0xffu];
    spare.resize(n);
    for (int b = 0; b < 4; ++b) {
        const int shift = 8 * b;
        if (counts[b][(entries[0].key >> shift) & 0xffu] == n) continue;
        size_t offsets[256];
        size_t sum = 0;
        for (int d = 0; d < 256; ++d) {
            offsets[d] = sum;
            sum += counts[b][d];
        }
        for (const SortEntry& e : entries) spare[offsets[(e.key >> shift) & 0xffu]++] = e;
        entries.swap(spare);
    }
}

// Inserts by depth an instance of a re-sort: one of the list's entries (unlinked by then) keeps
// its place among the members.
void LinkResorted(InstanceList* list, CInstance* instance) {
    if (instance->m_pOwnerList == list)
        LinkByDepth(list, instance);
    else
        InstanceList_InsertByDepth(list, instance);
}

}  // namespace KW_LOCAL
}  // namespace

InstanceList::~InstanceList() { InstanceList_Reset(this); }

void InstanceList_InsertByDepth(InstanceList* list, CInstance* instance) {
    using namespace KW_LOCAL;
    // An instance is in one list at a time; within its own list it only moves.
    if (instance->m_pOwnerList == list) {
        Unlink(list, instance);
    } else {
        if (instance->m_pOwnerList) InstanceList_Remove(instance->m_pOwnerList, instance);
        Join(list, instance);
    }
    LinkByDepth(list, instance);
}

void InstanceList_ReSort(InstanceList* list, CInstance* const* instances, int32_t n) {
    using namespace KW_LOCAL;
    // A few among many: each goes in through the index.
    if (static_cast<int64_t>(n) * 8 < list->count) {
        for (int32_t k = 0; k < n; ++k)
            if (instances[k]->m_pOwnerList == list) Unlink(list, instances[k]);
        for (int32_t k = 0; k < n; ++k) LinkResorted(list, instances[k]);
        return;
    }
    // Many: the index would be rebuilt piece by piece, so it goes now, to be made again by the
    // next insertion that needs it; taking entries out of a list without one costs nothing more.
    const bool wasSorted = list->indexed || list->sortedUnindexed;
    list->groups.clear();
    list->indexed = false;
    list->sortedUnindexed = false;
    ForgetSorted(list);
    // One pass reads what the re-sort needs of each instance: whether it is listed here (one
    // of another list leaves that at once), and its depth, copied beside it so that sorting
    // reads no instance.
    static thread_local std::vector<SortEntry> sorted, spare;
    sorted.resize(static_cast<size_t>(n));
    bool numbers = true;
    int32_t listedHere = 0;
    for (int32_t k = 0; k < n; ++k) {
        // However the instances were listed, their memory lies far apart: fetched ahead.
        if (k + static_cast<int32_t>(INSTANCE_WALK_AHEAD) < n) FetchLinks(instances[k + INSTANCE_WALK_AHEAD]);
        CInstance* i = instances[k];
        if (i->m_pOwnerList == list)
            ++listedHere;
        else if (i->m_pOwnerList)
            InstanceList_Remove(i->m_pOwnerList, i);
        const float d = i->m_Depth;
        if (std::isnan(d)) numbers = false;
        sorted[static_cast<size_t>(k)] = {OrderKey(d), d, i};
    }
    if (listedHere == list->count) {
        // Every entry moves: the links empty at once, and linking each sets its links anew.
        list->first = list->last = nullptr;
    } else {
        // The neighbours of each lie anywhere: fetched a few instances ahead.
        constexpr int32_t ahead = static_cast<int32_t>(INSTANCE_WALK_AHEAD);
        for (int32_t k = 0; k < n; ++k) {
            if (k + ahead < n) FetchLinks(instances[k + ahead]);
            if (k + ahead / 2 < n) {
                const CInstance* soon = instances[k + ahead / 2];
                if (soon->m_pPrevious) FetchLinks(soon->m_pPrevious);
                if (soon->m_pNext) FetchLinks(soon->m_pNext);
            }
            if (instances[k]->m_pOwnerList == list) Unlink(list, instances[k]);
        }
    }
    // The entries left in ascending order of number: inserting one instance after another
    // places each behind the entries of its depth or below, those left and those inserted
    // before it, which is a stable merge of the left entries with the instances stably sorted.
    // A list that was sorted stays sorted when entries leave it.
    if (!wasSorted)
        for (CInstance* i = list->first; i && numbers; i = i->m_pNext)
            if (std::isnan(i->m_SortDepth) || (i->m_pNext && i->m_pNext->m_SortDepth < i->m_SortDepth)) numbers = false;
    if (!numbers) {
        for (int32_t k = 0; k < n; ++k) LinkResorted(list, instances[k]);
        return;
    }
    SortByKey(sorted, spare);
    std::vector<CInstance*>& order = list->lastWalk;
    order.clear();
    CInstance* left = list->first;
    CInstance* previous = nullptr;
    list->first = nullptr;
    size_t k = 0;
    auto link = [&](CInstance* i) {
        i->m_pPrevious = previous;
        if (previous)
            previous->m_pNext = i;
        else
            list->first = i;
        previous = i;
        i->m_SortedSlot = static_cast<int32_t>(order.size());
        order.push_back(i);
    };
    while (left || k < sorted.size()) {
        if (left && (k == sorted.size() || !(left->m_SortDepth > sorted[k].depth))) {
            CInstance* next = left->m_pNext;
            link(left);
            left = next;
        } else {
            if (k + INSTANCE_WALK_AHEAD < sorted.size()) FetchLinks(sorted[k + INSTANCE_WALK_AHEAD].instance);
            CInstance* i = sorted[k].instance;
            i->m_SortDepth = sorted[k++].depth;
            if (i->m_pOwnerList != list) Join(list, i);
            link(i);
        }
    }
    if (previous) previous->m_pNext = nullptr;
    list->last = previous;
    list->indexed = list->count == 0;
    list->sortedUnindexed = list->count > 0;
    list->sorted = order;
}

void InstanceList_Append(InstanceList* list, CInstance* instance) {
    if (instance->m_pOwnerList) InstanceList_Remove(instance->m_pOwnerList, instance);
    const float d = instance->m_SortDepth;
    CInstance* last = list->last;
    if ((list->indexed || list->sortedUnindexed) && (std::isnan(d) || (last && d < last->m_SortDepth)))
        KW_LOCAL::DropIndex(list);
    KW_LOCAL::Join(list, instance);
    if (list->sortedUnindexed) {
        instance->m_SortedSlot = static_cast<int32_t>(list->sorted.size());
        list->sorted.push_back(instance);
    }
    KW_LOCAL::LinkAfter(list, last, instance);
    if (list->indexed) {
        InstanceDepthGroup& group = list->groups[d];
        group.last = instance;
        ++group.count;
    }
}

bool InstanceList_Remove(InstanceList* list, CInstance* instance) {
    if (!list || !instance || instance->m_pOwnerList != list) return false;
    KW_LOCAL::Unlink(list, instance);
    KW_LOCAL::Leave(list, instance);
    return true;
}

void InstanceList_Reset(InstanceList* list) {
    CInstance* i = list->first;
    while (i) {
        CInstance* next = i->m_pNext;
        i->m_pNext = i->m_pPrevious = nullptr;
        i->m_pOwnerList = nullptr;
        i->m_MemberSlot = -1;
        i = next;
    }
    list->first = list->last = nullptr;
    list->count = 0;
    list->groups.clear();
    list->indexed = true;
    list->sortedUnindexed = false;
    KW_LOCAL::ForgetSorted(list);
    list->lastWalk.clear();
    list->members.clear();
    list->memberGaps = 0;
}
