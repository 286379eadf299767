/*
 * Hands out numbers for records and turns them back into pointers, all through one table. Add
 * reuses or appends an entry and answers its index plus 1; Find reverses that and checks the kind,
 * so a number given for a pointer value decodes as neither array nor object. Entries are not
 * removed singly, which keeps the numbers stable until DebugRef_Clear.
 */
#include "net/debugger/DebugReferences.h"

#include <unordered_map>
#include <vector>

#include "core/DynValue.h"
#include "core/ObjectBase.h"

namespace {
namespace KW_LOCAL {

enum class RefKind : uint8_t { Array, Object, Pointer };

struct RefEntry {
    RefKind kind;
    void* record;
    // An array: the value holding the table's counted reference (it owns nothing else).
    DynValue held;
    // An object: where it was registered when handed out.
    int32_t registryIndex;
};

struct RefTable {
    std::vector<RefEntry> entries;
    std::unordered_map<const void*, size_t> byRecord;
};

RefTable& Table() {
    static RefTable table;
    return table;
}

uint64_t Add(RefKind kind, void* record, int32_t registryIndex) {
    if (!record) return 0;
    RefTable& t = Table();
    const auto found = t.byRecord.find(record);
    // The kind must match as well: a record seen under another kind gets a new entry, while the
    // older number keeps working.
    if (found != t.byRecord.end() && t.entries[found->second].kind == kind) {
        RefEntry& e = t.entries[found->second];
        // An object's address can turn up again at another registry place, so the stored place is
        // renewed.
        e.registryIndex = registryIndex;
        return found->second + 1;
    }
    RefEntry entry{kind, record, DynValue_Undefined(), registryIndex};
    if (kind == RefKind::Array) {
        SharedArray* array = static_cast<SharedArray*>(record);
        // Counted once per entry, not per request, since a repeated request returns above.
        // DebugRef_Clear gives it back.
        ++array->refCount;
        entry.held.kind = VALUE_ARRAY;
        entry.held.arr = array;
    }
    t.entries.push_back(entry);
    t.byRecord[record] = t.entries.size() - 1;
    return t.entries.size();
}

// The pointer leads into the vector and may dangle after the next Add.
const RefEntry* Find(uint64_t reference, RefKind kind) {
    const RefTable& t = Table();
    if (reference == 0 || reference > t.entries.size()) return nullptr;
    const RefEntry& e = t.entries[reference - 1];
    return e.kind == kind ? &e : nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

uint64_t DebugRef_OfArray(SharedArray* array) { return KW_LOCAL::Add(KW_LOCAL::RefKind::Array, array, -1); }

uint64_t DebugRef_OfObject(ZUObjectBase* object) {
    return KW_LOCAL::Add(KW_LOCAL::RefKind::Object, object, object ? object->m_RegistryIndex : -1);
}

uint64_t DebugRef_OfPointer(void* pointer) { return KW_LOCAL::Add(KW_LOCAL::RefKind::Pointer, pointer, -1); }

SharedArray* DebugRef_Array(uint64_t reference) {
    using namespace KW_LOCAL;
    const RefEntry* e = Find(reference, RefKind::Array);
    // No liveness check is needed, because the entry's own count keeps the array alive.
    return e ? static_cast<SharedArray*>(e->record) : nullptr;
}

ZUObjectBase* DebugRef_Object(uint64_t reference) {
    using namespace KW_LOCAL;
    const RefEntry* e = Find(reference, RefKind::Object);
    if (!e) return nullptr;
    // Only an object still registered where it was is followed: the registry entry is
    // compared, the record itself is not touched.
    const int32_t i = e->registryIndex;
    if (i < 0 || i >= g_ObjectRegistry.capacity || !g_ObjectRegistry.entries) return nullptr;
    return g_ObjectRegistry.entries[i] == e->record ? static_cast<ZUObjectBase*>(e->record) : nullptr;
}

void DebugRef_Clear() {
    using namespace KW_LOCAL;
    RefTable& t = Table();
    for (RefEntry& e : t.entries) {
        if (e.kind == RefKind::Array) DynValue_Free(&e.held);
    }
    // Numbering starts again at 1, so numbers from before must not be used afterwards.
    t.entries.clear();
    t.byRecord.clear();
}

int32_t DebugRef_Count() { return static_cast<int32_t>(KW_LOCAL::Table().entries.size()); }
