// The object base of script objects, instances and live layers: an array of value slots for
// declared variables, a variable list of further properties and an object kind. Plain
// objects are recycled through a pool; every registered object has an index in the object
// registry, which the collector marks by.
#pragma once
#include <cstdint>
#include "core/DynValue.h"
#include "core/VariableList.h"

enum ObjectKind : int32_t {
    OBJECT_KIND_PLAIN = 0,     // pooled on release (also live layers)
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,  // accessor holders of the object model
};

class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
};

struct ZUObjectBase : CInstanceBase {
    ZUObjectBase(int32_t slotCount, uint32_t slotKind);
    ~ZUObjectBase() override;
    ZUObjectBase(const ZUObjectBase&) = delete;
    ZUObjectBase& operator=(const ZUObjectBase&) = delete;

    bool IsExtensible();
    // The value of a named variable or property, created (the real 0) when absent.
    DynValue* FindProperty(const char* name);

    void SetObjectProperty(const char* name, ZUObjectBase* value, uint32_t attributes);
    void SetBoolProperty(const char* name, bool value, uint32_t attributes);
    void SetIntProperty(const char* name, int32_t value, uint32_t attributes);
    void SetRealProperty(const char* name, double value, uint32_t attributes);
    void SetStringProperty(const char* name, const char* value, uint32_t attributes);
    void AddInternalMethod(const char* name, void* method, uint32_t attributes);
    void SetNullProperty(const char* name, uint32_t attributes);
    void SetValueProperty(const char* name, const DynValue* value, uint32_t attributes);

    // Marks this object and everything it reaches for the current collection pass (through
    // slots, properties and the elements of arrays they hold):
    // marks[registry index] = 1 for each object reached whose index is below length.
    void Mark(uint8_t* marks, int32_t length);

    DynValue* m_pSlots;
    ZUObjectBase* m_pNextInPool;
    void* m_pLink;  // a call environment's outer-scope link (the collection follows it)
    int32_t m_SlotCount;
    int32_t m_SlotCapacity;
    CVariableList* m_pProperties;
    int32_t m_MarkStamp;
    uint32_t m_TextStamp;
    int32_t m_RegistryIndex;
    int32_t m_ObjectKind;
};

// A plain object from the pool (or a new one) with n slots of the given kind, registered.
ZUObjectBase* ZUObjectBase_Alloc(int32_t slotCount, uint32_t slotKind);
// A new pooled script object with n unset slots and a cleared link word.
ZUObjectBase* ZUObjectBase_NewEmpty(int32_t n);
// Makes the value an object holding a new pooled script object with a slot for each
// per-instance variable.
void DynValue_InitNewObject(DynValue* value);
// Unregisters the object; a plain object is emptied and pooled, any other kind deleted.
void ZUObjectBase_Release(ZUObjectBase* object);
// Marks what a value reaches (an object, or the objects in an array's elements) as Mark does.
void ZUObjectBase_MarkValue(const DynValue* value, uint8_t* marks, int32_t length);
// Deletes every pooled object.
void ZUObjectBase_FreePool();
int32_t ZUObjectBase_PoolSize();

// The table of all registered object bases.
struct ObjectRegistry {
    ZUObjectBase** entries;
    int32_t capacity;
    int32_t count;
    int32_t searchPosition;
};
extern ObjectRegistry g_ObjectRegistry;

constexpr int32_t OBJECT_REGISTRY_START_CAPACITY = 128;

// Answers the object's registry index (the object's own field is set by the caller).
int32_t ObjectRegistry_Add(ZUObjectBase* object);
// Empties the entry of that index when it holds the object.
void ObjectRegistry_Remove(ZUObjectBase* object);
// 128 null entries, count 0 (done at start); Free gives the array back.
void ObjectRegistry_Init();
// Deletes every registered object that is not an instance (instances belong to the instance
// map) and the pooled ones: at exit, what the collector has not released goes with the registry.
void ObjectRegistry_DeleteObjects();
void ObjectRegistry_Free();

// Number of the current collection pass; an object's mark stamp is compared with it.
extern int32_t g_ObjectGCPass;
// The header's object-model flag (info bit 0x8000).
extern bool g_ObjectModelEnabled;
// The object that holds the global variables; its names resolve through the global table.
extern ZUObjectBase* g_pGlobalObject;

// What the object base asks of the variable tables and the script object model. The variable
// tables install their slot lookups themselves (none is found before). Without the object
// model there is no prototype chain to ask: an object is extensible unless it says otherwise.
struct ObjectBaseHooks {
    // Slot index of a name in the global / instance variable-name table, -1 when absent.
    int32_t (*findGlobalSlot)(const char* name) = nullptr;
    int32_t (*findInstanceSlot)(const char* name) = nullptr;
    // [[Get]] along the prototype chain; leaves out untouched when no object has the name.
    void (*getProperty)(ZUObjectBase* object, DynValue* out, const char* name) = nullptr;
};
extern ObjectBaseHooks g_ObjectBaseHooks;
