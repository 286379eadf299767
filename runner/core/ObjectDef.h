// The object record as the instance code needs it: flags, sprite, depth, mask, parent,
// physics use and the two instance lists. The object loader fills and extends it.
#pragma once
#include <cstdint>
#include "core/CHash.h"

class CInstance;
class CObjectDef;
struct ObjectInstanceList;

// One entry of an object's instance list. Each instance keeps the chain of its own entries,
// so leaving an object's lists costs nothing per other instance.
struct ObjectInstanceLink {
    ObjectInstanceLink* next;
    ObjectInstanceLink* previous;
    CInstance* instance;
    ObjectInstanceList* list;
    CObjectDef* addedThrough;             // the object whose AddInstance made this entry
    ObjectInstanceLink* nextOfInstance;   // the instance's next entry
};

struct ObjectInstanceList {
    ObjectInstanceLink* first = nullptr;
    ObjectInstanceLink* last = nullptr;
    int32_t count = 0;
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

    int32_t m_Flags = OBJECT_FLAG_VISIBLE;
    int32_t m_SpriteIndex = -1;
    int32_t m_Depth = 0;
    int32_t m_ParentIndex = -1;
    int32_t m_MaskIndex = -1;
    char* m_pName = nullptr;
    int32_t m_Index;
    uint8_t m_UsesPhysics = 0;
    uint8_t m_IsSensor = 0;
    CObjectDef* m_pParent = nullptr;  // set when the parents are linked
    ObjectInstanceList m_Instances;     // instances of this object
    ObjectInstanceList m_AllInstances;  // instances of this object and of its descendants
};

// The object map: object index -> record (512 buckets), made when objects are loaded.
extern CHash<CObjectDef>* g_pObjectMap;
CObjectDef* ObjectMap_Find(int32_t index);
