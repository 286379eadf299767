// Variable lists: the properties of a script object and the variables of an instance that
// have no slot, keyed by name, by numeric variable id or by any value, in 64 buckets.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

class IBuffer;

constexpr int32_t VARIABLE_LIST_BUCKETS = 64;
constexpr int32_t VARIABLE_LIST_MASK = VARIABLE_LIST_BUCKETS - 1;

// The real an unset variable reads as when unset reads fail (options flag 0x400000).
constexpr double VARIABLE_UNSET_MARKER = 12345678.9;

struct VariableListEntry {
    VariableListEntry* next;      // bucket link
    VariableListEntry* poolNext;  // link of the entry pool while pooled
    DynValue key;                 // a name (string), a variable id (int32) or any value
    DynValue value;               // its flags word holds the property attributes
    uint32_t hash;                // name: CRC32 of the text; value key: its hash; id: the id

    // Fills a fresh record with copies of key and value; the hash is the key's.
    void InitKeyValue(const DynValue* keyValue, const DynValue* valueToCopy);
};

// Head of the global pool of released entries (never given back while the runner runs).
extern VariableListEntry* g_VariableEntryPool;

VariableListEntry* VariableListEntry_New(VariableListEntry** pool, int32_t id);
VariableListEntry* VariableListEntry_NewNamed(VariableListEntry** pool, const char* name);
VariableListEntry* VariableListEntry_NewKeyed(VariableListEntry** pool, const DynValue* key);
VariableListEntry* VariableListEntry_NewCopy(VariableListEntry** pool, const VariableListEntry* source);
// Frees key and value and pushes the record on the entry pool.
void VariableListEntry_Release(VariableListEntry* entry);
// Frees every pooled record (process end and tests).
void VariableListEntry_FreePool();
int32_t VariableListEntry_PoolSize();

// Where each list's next shape comes from (see CVariableList::m_Shape).
extern uint64_t g_VariableListShapes;

class CVariableList;

// A name's lookup in one list, kept for the next lookup of the same name: it holds while the
// list is the same and has the shape it had.
struct VariableListLookup {
    const CVariableList* list = nullptr;
    uint64_t shape = 0;
    VariableListEntry* entry = nullptr;
};

class CVariableList {
public:
    CVariableList();
    virtual ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    void Insert(VariableListEntry* entry);
    VariableListEntry* FindByName(const char* name) const;
    // The same with the name's CRC32 worked out by the caller (once, for a name it looks up
    // often).
    VariableListEntry* FindByName(const char* name, uint32_t hash) const;
    // The same, answered from `kept` while it was made by this list in its present shape, else
    // looked up and kept there.
    VariableListEntry* FindByName(const char* name, uint32_t hash, VariableListLookup* kept) const {
        if (kept->list == this && kept->shape == m_Shape) return kept->entry;
        VariableListEntry* e = FindByName(name, hash);
        *kept = {this, m_Shape, e};
        return e;
    }
    VariableListEntry* FindById(int32_t id) const;
    bool HasId(int32_t id) const;
    VariableListEntry* FindByKey(const DynValue* key) const;
    // Reads element arrayIndex of the variable. An absent variable reads as the real 0 and
    // succeeds, or (with g_UnsetVariableReadFails) as 12345678.9 and fails.
    bool GetById(int32_t id, int32_t arrayIndex, DynValue* out) const;
    void SetById(int32_t id, int32_t arrayIndex, const DynValue* value);
    // Unlinks the entry, frees its key and value and pools it; an entry that is not in this
    // list is left alone.
    void Remove(VariableListEntry* entry);
    void ReleaseAll();
    void Clear();
    void CopyFrom(const CVariableList* other);
    void Serialise(IBuffer* buffer) const;
    // False when the saved list is cut short or a value in it is damaged.
    bool Deserialise(IBuffer* buffer);

    int32_t Count() const { return m_Count; }
    VariableListEntry* BucketHead(int32_t bucket) const { return m_Buckets[bucket]; }

    VariableListEntry* m_Buckets[VARIABLE_LIST_BUCKETS];
    int32_t m_Count;
    // A number no list has had before, taken anew whenever an entry comes or goes (and when the
    // list is made): a lookup made in a list of the same address and shape still holds.
    uint64_t m_Shape;

private:
    void NewShape() { m_Shape = ++g_VariableListShapes; }
};

// Enumeration: buckets 0 to 63, each from its head (newest entry first).
struct BucketIterator {
    VariableListEntry* current;
    VariableListEntry* const* bucket;
    VariableListEntry* const* end;
};
// Positions the iterator on the list's first entry (current null when the list is empty).
BucketIterator BucketIterator_Begin(const CVariableList* list);
void BucketIterator_Next(BucketIterator* iterator);

// Set from the options chunk (flag 0x400000): reading a variable that was never set fails.
extern bool g_UnsetVariableReadFails;

// The one name table through which the saved form names numeric variable ids, used by the
// writer and the reader alike so that a round trip keeps every variable in its place.
// The variable tables install it; without it ids are written as "<unknown variable>" and
// no saved name is found.
struct VariableNameTable {
    const char* (*nameOf)(int32_t id) = nullptr;  // name of a variable id, or null
    int32_t (*idOf)(const char* name) = nullptr;  // the id of a name, or -1
};
void VariableList_SetNameTable(const VariableNameTable& table);
const VariableNameTable& VariableList_GetNameTable();
