#include "storage/DSHashMap.h"

#include <cmath>
#include <cstring>

#include "core/CRC32.h"
#include "core/MemoryManager.h"
#include "storage/DSHandles.h"
#include "storage/DSValue.h"

namespace {

DSMapNode* FirstNodeFrom(const DSMapHash* hash, int32_t bucket) {
    for (int32_t b = bucket; b <= hash->mask; ++b) {
        if (hash->buckets[b].first) return hash->buckets[b].first;
    }
    return nullptr;
}

DSMapNode* LastNodeBefore(const DSMapHash* hash, int32_t bucket) {
    for (int32_t b = bucket; b >= 0; --b) {
        if (hash->buckets[b].last) return hash->buckets[b].last;
    }
    return nullptr;
}

int32_t BucketOf(const DSMapHash* hash, uint32_t h) { return static_cast<int32_t>(h & static_cast<uint32_t>(hash->mask)); }

DSMapNode* NextInOrder(const DSMapHash* hash, const DSMapNode* node) {
    if (node->next) return node->next;
    return FirstNodeFrom(hash, BucketOf(hash, node->hash) + 1);
}

DSMapNode* PreviousInOrder(const DSMapHash* hash, const DSMapNode* node) {
    if (node->previous) return node->previous;
    return LastNodeBefore(hash, BucketOf(hash, node->hash) - 1);
}

// The exact key rule of find-next and find-previous.
bool ExactKeyMatch(const DynValue* entryKey, const DynValue* key) {
    if (entryKey->Kind() != key->kind) return false;
    switch (key->kind) {
    case VALUE_REAL:
        return entryKey->real == key->real;
    case VALUE_INT64:
        return entryKey->i64 == key->i64;
    case VALUE_STRING:
        return entryKey->str && key->str && entryKey->str->text && key->str->text &&
               std::strcmp(entryKey->str->text, key->str->text) == 0;
    default:
        return false;
    }
}

// The node of the key equal to the given one, found through its hash. +0 and -0 are equal, so
// they are one key, though their bytes hash apart: were both kept, the walk from key to key
// (which matches keys by value) would go round between them.
DSMapNode* FindNode(const DSMapHash* hash, const DynValue* key) {
    auto scan = [&](uint32_t h) -> DSMapNode* {
        for (DSMapNode* n = hash->buckets[BucketOf(hash, h)].first; n; n = n->next) {
            if (n->hash == h && DynValue_Equals(&n->entry->key, key)) return n;
        }
        return nullptr;
    };
    if (DSMapNode* n = scan(DSMap_HashKey(key))) return n;
    if (key->kind == VALUE_REAL && key->real == 0.0) {
        DynValue other = *key;
        other.real = std::signbit(key->real) ? 0.0 : -0.0;
        return scan(DSMap_HashKey(&other));
    }
    return nullptr;
}

bool IsOddStringKey(const DynValue* key) { return key->Kind() == VALUE_STRING && key->kind != VALUE_STRING; }

}  // namespace

uint32_t DSMap_HashKey(const DynValue* key) {
    if (key->kind == VALUE_STRING) return CRC32_String(key->str ? key->str->text : nullptr);
    return CRC32_Buffer(&key->bits, 8);
}

// --- iterator ------------------------------------------------------------------------------

DsMapIterator DsMapIterator_Begin(DSMapHash* hash, MapEntry** first) {
    DsMapIterator it{0, nullptr, hash};
    MapEntry* e = DsMapIterator_SeekBucket(&it);
    if (first) *first = e;
    return it;
}

MapEntry* DsMapIterator_SeekBucket(DsMapIterator* it) {
    if (it->hash && it->bucket >= 0) {
        for (int32_t b = it->bucket; b <= it->hash->mask; ++b) {
            if (it->hash->buckets[b].first) {
                it->bucket = b;
                it->node = it->hash->buckets[b].first;
                return it->node->entry;
            }
        }
    }
    it->bucket = -1;
    it->node = nullptr;
    return nullptr;
}

MapEntry* DsMapIterator_Next(DsMapIterator* it) {
    if (it->bucket < 0 || !it->node) return nullptr;
    if (it->node->next) {
        it->node = it->node->next;
        return it->node->entry;
    }
    it->bucket += 1;
    if (it->bucket > it->hash->mask) {
        it->bucket = -1;
        it->node = nullptr;
        return nullptr;
    }
    return DsMapIterator_SeekBucket(it);
}

// --- map -----------------------------------------------------------------------------------

CDS_HashMap::CDS_HashMap(int32_t bucketCount) {
    if (bucketCount < 1) bucketCount = DS_MAP_DEFAULT_BUCKETS;
    if (bucketCount > DS_MAP_MAX_BUCKETS) bucketCount = DS_MAP_MAX_BUCKETS;
    m_pHash = static_cast<DSMapHash*>(MEM_ALLOC(sizeof(DSMapHash)));
    m_pHash->buckets = static_cast<DSMapBucket*>(MEM_ALLOC(sizeof(DSMapBucket) * static_cast<size_t>(bucketCount)));
    m_pHash->mask = bucketCount - 1;
    m_pHash->count = 0;
}

CDS_HashMap::~CDS_HashMap() { Destroy(); }

void CDS_HashMap::NoteKey(const DynValue* key, int delta) {
    if (IsOddStringKey(key)) m_OddStringKeys += delta;
}

MapEntry* CDS_HashMap::Find(const DynValue* key) const {
    DSMapNode* n = m_pHash ? FindNode(m_pHash, key) : nullptr;
    return n ? n->entry : nullptr;
}

void CDS_HashMap::AppendOwned(const DynValue* key, const DynValue* value) {
    auto* entry = new MapEntry;
    entry->key = *key;
    entry->value = *value;
    auto* node = static_cast<DSMapNode*>(MEM_ALLOC(sizeof(DSMapNode)));
    node->hash = DSMap_HashKey(&entry->key);
    node->entry = entry;
    DSMapBucket& bucket = m_pHash->buckets[BucketOf(m_pHash, node->hash)];
    node->previous = bucket.last;
    node->next = nullptr;
    if (bucket.last) bucket.last->next = node;
    else bucket.first = node;
    bucket.last = node;
    m_pHash->count++;
    NoteKey(&entry->key, 1);
}

bool CDS_HashMap::Add(const DynValue* key, const DynValue* value) {
    if (!m_pHash || Find(key)) return false;
    DynValue k, v;
    DS_CopyIntoRaw(&k, key);
    DS_CopyIntoRaw(&v, value);
    AppendOwned(&k, &v);
    return true;
}

bool CDS_HashMap::AddPair(const char* keyText, double number, const char* text) {
    DynValue key, value;
    DynValue_InitString(&key, keyText);
    if (text) DynValue_InitString(&value, text);
    else value = DynValue_Real(number);
    bool added = Add(&key, &value);
    DS_Release(&key);
    DS_Release(&value);
    return added;
}

void CDS_HashMap::Set(const DynValue* key, const DynValue* value, DynValue* out) {
    if (!m_pHash) return;
    MapEntry* e = Find(key);
    if (e) {
        if (out) DS_Copy(out, &e->value);
        NoteKey(&e->key, -1);
        DS_Copy(&e->key, key);
        NoteKey(&e->key, 1);
        DS_Copy(&e->value, value);
        return;
    }
    if (out) DS_Copy(out, value);
    Add(key, value);
}

bool CDS_HashMap::Replace(const DynValue* key, const DynValue* value) {
    MapEntry* e = Find(key);
    if (e) {
        DS_Copy(&e->value, value);
        return true;
    }
    Add(key, value);
    return false;
}

void CDS_HashMap::Unlink(DSMapNode* node) {
    DSMapBucket& bucket = m_pHash->buckets[BucketOf(m_pHash, node->hash)];
    if (node->previous) node->previous->next = node->next;
    else bucket.first = node->next;
    if (node->next) node->next->previous = node->previous;
    else bucket.last = node->previous;
    MapEntry* e = node->entry;
    NoteKey(&e->key, -1);
    DS_Release(&e->key);
    DS_Release(&e->value);
    delete e;
    MEM_FREE(node);
    m_pHash->count--;
}

bool CDS_HashMap::Delete(const DynValue* key) {
    DSMapNode* n = m_pHash ? FindNode(m_pHash, key) : nullptr;
    if (n) Unlink(n);
    return n != nullptr;
}

void CDS_HashMap::RemoveAll() {
    if (!m_pHash) return;
    for (int32_t b = m_pHash->mask; b >= 0; --b) {
        while (m_pHash->buckets[b].last) Unlink(m_pHash->buckets[b].last);
    }
    m_pHash->count = 0;
    m_OddStringKeys = 0;
}

void CDS_HashMap::Clear() {
    if (!m_pHash) return;
    DSTeardownScope scope(this);
    for (DSMapNode* n = FirstNodeFrom(m_pHash, 0); n; n = NextInOrder(m_pHash, n)) {
        if (DS_IsMarked(&n->entry->value)) DS_DestroyNested(&n->entry->value);
    }
    RemoveAll();
}

void CDS_HashMap::Destroy() {
    if (!m_pHash) return;
    Clear();
    MEM_FREE(m_pHash->buckets);
    MEM_FREE(m_pHash);
    m_pHash = nullptr;
}

void CDS_HashMap::Copy(const CDS_HashMap* source) {
    if (source == this || !m_pHash) return;
    RemoveAll();
    if (!source || !source->m_pHash) return;
    for (DSMapNode* n = FirstNodeFrom(source->m_pHash, 0); n; n = NextInOrder(source->m_pHash, n)) {
        DynValue k, v;
        DS_CopyIntoRaw(&k, &n->entry->key);
        DS_CopyIntoRaw(&v, &n->entry->value);
        AppendOwned(&k, &v);
    }
}

MapEntry* CDS_HashMap::FindFirst() const {
    if (!m_pHash) return nullptr;
    DSMapNode* n = FirstNodeFrom(m_pHash, 0);
    return n ? n->entry : nullptr;
}

MapEntry* CDS_HashMap::FindLast() const {
    if (!m_pHash) return nullptr;
    DSMapNode* n = LastNodeBefore(m_pHash, m_pHash->mask);
    return n ? n->entry : nullptr;
}

// The first node in iteration order whose key matches exactly. Exactly matching keys share
// their hash (equal reals share their bytes but for the two zeros), so one or two buckets are
// enough unless odd string keys exist.
DSMapNode* CDS_HashMap::FindExact(const DynValue* key) const {
    if (!m_pHash) return nullptr;
    if (key->kind != VALUE_REAL && key->kind != VALUE_INT64 && key->kind != VALUE_STRING) return nullptr;
    if (key->kind == VALUE_STRING && m_OddStringKeys > 0) {
        for (DSMapNode* n = FirstNodeFrom(m_pHash, 0); n; n = NextInOrder(m_pHash, n)) {
            if (ExactKeyMatch(&n->entry->key, key)) return n;
        }
        return nullptr;
    }
    auto scan = [&](uint32_t h) -> DSMapNode* {
        for (DSMapNode* n = m_pHash->buckets[BucketOf(m_pHash, h)].first; n; n = n->next) {
            if (ExactKeyMatch(&n->entry->key, key)) return n;
        }
        return nullptr;
    };
    uint32_t h = DSMap_HashKey(key);
    if (key->kind == VALUE_REAL && key->real == 0.0) {
        DynValue other = *key;
        other.real = std::signbit(key->real) ? 0.0 : -0.0;
        uint32_t h2 = DSMap_HashKey(&other);
        int32_t b1 = BucketOf(m_pHash, h), b2 = BucketOf(m_pHash, h2);
        if (b1 == b2) return scan(h);
        DSMapNode* first = scan(b1 < b2 ? h : h2);
        return first ? first : scan(b1 < b2 ? h2 : h);
    }
    return scan(h);
}

MapEntry* CDS_HashMap::FindNext(const DynValue* key) const {
    DSMapNode* n = FindExact(key);
    if (!n) return nullptr;
    DSMapNode* next = NextInOrder(m_pHash, n);
    return next ? next->entry : nullptr;
}

MapEntry* CDS_HashMap::FindPrevious(const DynValue* key) const {
    DSMapNode* n = FindExact(key);
    if (!n) return nullptr;
    DSMapNode* previous = PreviousInOrder(m_pHash, n);
    return previous ? previous->entry : nullptr;
}
