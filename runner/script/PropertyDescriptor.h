// Conversion between a property (a value with its attributes, or an accessor value) and a
// descriptor object, and the pending definitions of Object.defineProperties.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// The fields a descriptor object holds (JS_ToPropertyDescriptor's fields).
constexpr uint32_t DESCRIPTOR_VALUE = 1;
constexpr uint32_t DESCRIPTOR_ENUMERABLE = 2;
constexpr uint32_t DESCRIPTOR_CONFIGURABLE = 4;
constexpr uint32_t DESCRIPTOR_WRITABLE = 8;
constexpr uint32_t DESCRIPTOR_ACCESSOR = 16;  // get or set

// out: the property the descriptor object describes (0), or 1 when the value is not an object
// or the descriptor mixes a value with accessors, or an accessor field is neither callable nor
// undefined. Absent boolean fields count as false; fields, when given, receives which fields
// the object holds.
int32_t JS_ToPropertyDescriptor(DynValue* out, const DynValue* descriptor, uint32_t* fields = nullptr);
// A descriptor for redefining the object's own data property of that name: the fields the
// descriptor object did not hold are the property's own (its value and attributes), so that a
// descriptor naming one attribute changes that attribute only. Nothing changes for a name the
// object does not hold, for an accessor property, or for an accessor descriptor.
void JS_CompleteDescriptor(ZUObjectBase* object, const char* name, DynValue* descriptor, uint32_t fields);
// out: a new ordinary object describing the property; undefined for an undefined or unset one.
void JS_FromPropertyDescriptor(DynValue* out, const DynValue* property);

// Descriptors collected before any is defined. Records are 40 bytes from the memory manager.
struct PendingDefinition {
    DynValue name;        // a string value
    DynValue descriptor;
    PendingDefinition* next;
};
static_assert(sizeof(PendingDefinition) == 40, "a pending definition is 40 bytes");

class PendingDefinitionList {
public:
    // What clearing does per record: FORGET leaves the records to whoever took them; the
    // others free the record's memory, FREE_VALUES and FREE_ALL freeing both values first.
    enum ReleaseMode : int32_t { FORGET = 0, FREE_VALUES = 1, FREE_RECORD = 2, FREE_ALL = 3 };

    explicit PendingDefinitionList(ReleaseMode mode) : m_Mode(mode) {}
    ~PendingDefinitionList() { Clear(m_Mode); }
    PendingDefinitionList(const PendingDefinitionList&) = delete;
    PendingDefinitionList& operator=(const PendingDefinitionList&) = delete;

    // Appends a record holding copies of the name (as a string value) and the descriptor.
    void Add(const char* name, const DynValue* descriptor);
    void Clear(ReleaseMode mode);

    PendingDefinition* Head() const { return m_pHead; }
    int32_t Count() const { return m_Count; }

private:
    ReleaseMode m_Mode;
    PendingDefinition* m_pHead = nullptr;
    PendingDefinition* m_pTail = nullptr;
    int32_t m_Count = 0;
};
