// The hash map behind the map built-ins and every map the runner builds for scripts. Keys and
// values are script values; a key is found through the CRC32 of its text (a string key) or of
// its 8 payload bytes (any other key). Iteration walks the buckets in ascending order and each
// bucket from its first node to its last.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct MapEntry {
    DynValue key;
    DynValue value;
};

struct DSMapNode {
    DSMapNode* previous;
    DSMapNode* next;
    uint32_t hash;
    MapEntry* entry;
};

struct DSMapBucket {
    DSMapNode* first;
    DSMapNode* last;
};

// The map's hash record: bucket array, mask (bucket count - 1) and entry count.
struct DSMapHash {
    DSMapBucket* buckets;
    int32_t mask;
    int32_t count;
};

struct DsMapIterator {
    int32_t bucket;  // -1 at the end
    DSMapNode* node;
    DSMapHash* hash;
};
DsMapIterator DsMapIterator_Begin(DSMapHash* hash, MapEntry** first);
MapEntry* DsMapIterator_SeekBucket(DsMapIterator* it);
MapEntry* DsMapIterator_Next(DsMapIterator* it);

constexpr int32_t DS_MAP_DEFAULT_BUCKETS = 4096;
// Bucket counts asked for by scripts are kept within this.
constexpr int32_t DS_MAP_MAX_BUCKETS = 1 << 20;

uint32_t DSMap_HashKey(const DynValue* key);

class CDS_HashMap {
public:
    CDS_HashMap() : CDS_HashMap(DS_MAP_DEFAULT_BUCKETS) {}
    // A count below 1 gives the default 4096 buckets; a count above the limit gives the limit.
    explicit CDS_HashMap(int32_t bucketCount);
    ~CDS_HashMap();
    CDS_HashMap(const CDS_HashMap&) = delete;
    CDS_HashMap& operator=(const CDS_HashMap&) = delete;

    MapEntry* Find(const DynValue* key) const;
    bool Exists(const DynValue* key) const { return Find(key) != nullptr; }
    int32_t Size() const { return m_pHash ? m_pHash->count : 0; }
    bool Empty() const { return Size() == 0; }
    bool Add(const DynValue* key, const DynValue* value);
    bool AddPair(const char* keyText, double number, const char* text);
    void Set(const DynValue* key, const DynValue* value, DynValue* out = nullptr);
    bool Replace(const DynValue* key, const DynValue* value);
    bool Delete(const DynValue* key);
    // Removes every entry; the maps and lists that marked values own are destroyed.
    void Clear();
    // Clear, then frees the bucket array and the hash record.
    void Destroy();
    void Copy(const CDS_HashMap* source);
    MapEntry* FindFirst() const;
    MapEntry* FindLast() const;
    MapEntry* FindNext(const DynValue* key) const;
    MapEntry* FindPrevious(const DynValue* key) const;
    char* WriteText() const;
    bool ReadText(const char* text);

    DSMapHash* Hash() const { return m_pHash; }
    int32_t BucketCount() const { return m_pHash ? m_pHash->mask + 1 : 0; }

    // Appends an entry that takes over the key and value (no check for an equal key).
    void AppendOwned(const DynValue* key, const DynValue* value);

private:
    void RemoveAll();
    DSMapNode* FindExact(const DynValue* key) const;
    void Unlink(DSMapNode* node);
    void NoteKey(const DynValue* key, int delta);

    DSMapHash* m_pHash = nullptr;
    // String keys that carry extra bits in their kind word: they are hashed by payload, so
    // the exact key search must walk every entry while any exists.
    int32_t m_OddStringKeys = 0;
};
