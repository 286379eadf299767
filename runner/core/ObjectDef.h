// The object record as the instance code needs it: flags, sprite, depth, mask, parent,
// physics use and the two instance lists. The object loader fills and extends it.
#pragma once
#include <cstdint>
#include "core/CHash.h"

class CCode;
class CInstance;
class CObjectDef;
struct ObjectInstanceList;

// An event of an object: the code entry of its first action. An event counts as defined only
// when its owner name is set (the loader sets it together with the code). The destructor is
// the only virtual member; loading, preparing and running belong to the object loader.
class CEvent {
public:
    CEvent() = default;
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Binds the event to a code index: a new code entry and the empty owner name when the
    // data file has code or the application is compiled, else nothing.
    void Load(int32_t codeIndex);
    bool Prepare();
    bool Execute(CInstance* self, CInstance* other);
    bool IsDefined() const { return m_pOwnerName != nullptr; }

    CCode* m_pCode = nullptr;
    char* m_pOwnerName = nullptr;
};

constexpr int32_t OBJECT_EVENT_TYPE_COUNT = 12;

// One event type's events of an object, indexed by subtype (a null slot is empty).
struct ObjectEventTable {
    int32_t count = 0;
    CEvent** events = nullptr;
};

struct ObjectShapePoint {
    float x;
    float y;
};

// One entry of an object's instance list. Each instance keeps the chain of its own entries,
// so leaving an object's lists costs nothing per other instance.
struct ObjectInstanceLink {
    ObjectInstanceLink* next;
    ObjectInstanceLink* previous;
    CInstance* instance;
    ObjectInstanceList* list;
    CObjectDef* addedThrough;             // the object whose AddInstance made this entry
    ObjectInstanceLink* nextOfInstance;   // the instance's next entry
    uint64_t order;                       // grows with every entry made: a list's entries ascend
};

// A bit of its own for each of the first 64 lists made, shared beyond.
uint64_t ObjectInstanceList_NewBit();

struct ObjectInstanceList {
    ObjectInstanceLink* first = nullptr;
    ObjectInstanceLink* last = nullptr;
    int32_t count = 0;
    // The list's bit in the collision grid's summary of the lists an instance is in.
    uint64_t bit = ObjectInstanceList_NewBit();
};

constexpr int32_t OBJECT_FLAG_SOLID = 1;
constexpr int32_t OBJECT_FLAG_VISIBLE = 2;
constexpr int32_t OBJECT_FLAG_PERSISTENT = 4;

class CObjectDef {
public:
    explicit CObjectDef(int32_t index);
    ~CObjectDef();
    CObjectDef(const CObjectDef&) = delete;
    CObjectDef& operator=(const CObjectDef&) = delete;

    // Appends the instance to this object's own list, then to the all-instances list of this
    // object and of every ancestor.
    void AddInstance(CInstance* instance);
    // Takes the instance out of every list this object's AddInstance entered it into.
    void RemoveInstance(CInstance* instance);
    bool IsDescendantOf(int32_t index) const;
    // Copies the text.
    void SetName(const char* name);
    // Takes a memory-manager text.
    void SetNameOwned(char* name);
    // Frees the events and the shape points and restores the defaults (name and index stay).
    void Clear();

    // Event lookup (the object loader defines these). GetEvent reports "Invalid event argument"
    // for a type above 11 or a negative subtype.
    CEvent* GetEvent(int32_t type, int32_t subtype);
    CEvent* GetEventRecursive(int32_t type, int32_t subtype);
    bool HasEventRecursive(int32_t type, int32_t subtype);
    // Makes sure the type's table has a slot for the subtype; answers the slot.
    CEvent** EventSlot(int32_t type, int32_t subtype);
    bool Compile();

    int32_t m_Flags = OBJECT_FLAG_VISIBLE;
    int32_t m_SpriteIndex = -1;
    int32_t m_Depth = 0;
    int32_t m_ParentIndex = -1;
    int32_t m_MaskIndex = -1;
    char* m_pName = nullptr;
    int32_t m_Index;
    uint8_t m_UsesPhysics = 0;
    uint8_t m_IsSensor = 0;
    int32_t m_ShapeKind = 0;
    int32_t m_CollisionGroup = 0;
    float m_Density = 0;
    float m_Restitution = 0;
    float m_LinearDamping = 0;
    float m_AngularDamping = 0;
    float m_Friction = 0;
    uint8_t m_Awake = 0;
    uint8_t m_Kinematic = 0;
    int32_t m_PointCount = 0;
    ObjectShapePoint* m_pPoints = nullptr;  // memory-manager block
    CObjectDef* m_pParent = nullptr;  // set when the parents are linked
    ObjectEventTable m_Events[OBJECT_EVENT_TYPE_COUNT];
    ObjectInstanceList m_Instances;     // instances of this object
    ObjectInstanceList m_AllInstances;  // instances of this object and of its descendants
};

// The object map: object index -> record (512 buckets), made when objects are loaded.
extern CHash<CObjectDef>* g_pObjectMap;
CObjectDef* ObjectMap_Find(int32_t index);
