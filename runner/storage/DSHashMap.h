// The hash map behind the map built-ins and every map the runner builds for scripts. Keys and
// values are script values; a key is found through the CRC32 of its text (a string key) or of
// its 8 payload bytes (any other key). Iteration walks the buckets in ascending order and each
// bucket from its first node to its last.
#pragma once
#include <cstdint>
#include "core/DynValue.h"
#include "storage/DSValue.h"

struct MapEntry {
    DynValue key;
    DynValue value;
};

struct DSMapNode {
    DSMapNode* previous;
    DSMapNode* next;
    uint32_t hash;
    uint32_t serial;  // the node's place in its bucket: increasing from the first node to the last
    MapEntry* entry;
};

struct DSMapBucketIndex;

struct DSMapBucket {
    DSMapNode* first;
    DSMapNode* last;
    // A long bucket's nodes ordered by key (DSMapIndex.h), so that a key is found without
    // walking the list; null while the bucket is short.
    DSMapBucketIndex* index;
};

// A bucket that holds keys, under its index.
struct DSMapListedBucket {
    int32_t index;
    DSMapBucket bucket;
};

// While at most this many buckets hold keys they are kept as a list sorted by index; past it,
// in pages of DS_MAP_PAGE_BUCKETS buckets.
constexpr int32_t DS_MAP_LISTED_BUCKETS = 256;
constexpr int32_t DS_MAP_PAGE_SHIFT = 6;
constexpr int32_t DS_MAP_PAGE_BUCKETS = 1 << DS_MAP_PAGE_SHIFT;

// The map's hash record: mask (bucket count - 1), entry count and the storage of the buckets.
// Only buckets that hold keys take memory, so a map's memory grows with its entries whatever
// its bucket count: nothing while it is empty; the list of the buckets in use while they are
// few; then a directory of pages, each page made when a key first falls in it.
struct DSMapHash {
    int32_t mask;
    int32_t count;
    DSMapListedBucket* listed;  // sorted by index; null when nothing is listed
    int32_t listedCount;
    int32_t listedCapacity;
    DSMapBucket** pages;  // the directory once paged, else null
    // Where each listed bucket stands in the list, by its index: an open-addressed table of
    // twice the list's capacity, each slot a position in the list or -1, probed from the
    // index's low bits onward. Made again whenever the list changes; null with the list.
    int16_t* listedSlots;
};

// The storage of the bucket at the index, or null when it has none (a paged bucket may have
// storage and be empty).
DSMapBucket* DSMapHash_Bucket(const DSMapHash* hash, int32_t index);
// The first bucket from the index up, and the last from the index down, that holds a key;
// -1 when there is none.
int32_t DSMapHash_NextUsed(const DSMapHash* hash, int32_t from);
int32_t DSMapHash_PreviousUsed(const DSMapHash* hash, int32_t from);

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

// A string key's hash is kept with its text once worked out.
uint32_t DSMap_HashKey(const DynValue* key);

// Stored keys looked at by the key searches of this thread so far (each key compared with the
// searched one, or with another while a bucket's index is kept in order): the measure of the
// searches' work.
uint64_t DSMap_KeysExamined();

// A text key's node found again by the address of the text the map keeps as its key.
struct DSMapTextSlot {
    const SharedText* text;
    DSMapNode* node;
};

// The slot a text's address picks first among mask + 1 (a power of two); the search goes on to
// the next slots up to an empty one. Texts lie at regular distances, so the address is mixed by a
// multiplication.
inline uint32_t DSMap_TextSlotOf(const SharedText* text, uint32_t mask) {
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text) >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(mixed >> 40) & mask;
}

class CDS_HashMap {
public:
    CDS_HashMap() : CDS_HashMap(DS_MAP_DEFAULT_BUCKETS) {}
    // A count below 1 gives the default 4096 buckets; a count above the limit gives the limit.
    explicit CDS_HashMap(int32_t bucketCount);
    ~CDS_HashMap();
    CDS_HashMap(const CDS_HashMap&) = delete;
    CDS_HashMap& operator=(const CDS_HashMap&) = delete;

    MapEntry* Find(const DynValue* key) const {
        if (key->kind == VALUE_STRING && key->str != nullptr) {
            if (DSMapNode* n = RememberedTextNode(key->str)) return n->entry;
        }
        return Search(key);
    }
    bool Exists(const DynValue* key) const { return Find(key) != nullptr; }
    int32_t Size() const { return m_pHash ? m_pHash->count : 0; }
    bool Empty() const { return Size() == 0; }
    bool Add(const DynValue* key, const DynValue* value);
    bool AddPair(const char* keyText, double number, const char* text);
    void Set(const DynValue* key, const DynValue* value, DynValue* out = nullptr);
    // The value of a key found is replaced in place; a key not found is added (the answer false).
    bool Replace(const DynValue* key, const DynValue* value) {
        if (MapEntry* e = Find(key)) [[likely]] {
            DS_Copy(&e->value, value);
            return true;
        }
        Add(key, value);
        return false;
    }
    bool Delete(const DynValue* key);
    // Removes every entry; the maps and lists that marked values own are destroyed.
    void Clear();
    // Clear, then frees the hash record (the clear has freed the buckets).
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
    // The node of a text key found before, by the text's address: the text found last, else its
    // slot; null when the text has none.
    DSMapNode* RememberedTextNode(const SharedText* text) const {
        if (text == m_pLastText) return m_pLastNode;
        if (m_pTextSlots == nullptr || !text->text) return nullptr;
        const uint32_t mask = static_cast<uint32_t>(m_TextSlotCount - 1);
        for (uint32_t at = DSMap_TextSlotOf(text, mask); m_pTextSlots[at].text != nullptr; at = (at + 1) & mask) {
            if (m_pTextSlots[at].text == text) {
                m_pLastText = text;
                m_pLastNode = m_pTextSlots[at].node;
                return m_pLastNode;
            }
        }
        return nullptr;
    }
    // Find after the remembered texts: the search.
    MapEntry* Search(const DynValue* key) const;
    void RemoveAll();
    DSMapNode* FindKeyNode(const DynValue* key) const;
    DSMapNode* SearchTextNode(const DynValue* key) const;
    void ForgetTextSlot(const DSMapNode* node);
    DSMapNode* FindExact(const DynValue* key) const;
    void Unlink(DSMapNode* node);
    void NoteKey(const DynValue* key, int delta);

    DSMapHash* m_pHash = nullptr;
    // String keys that carry extra bits in their kind word: they are hashed by payload, so
    // the exact key search must walk every entry while any exists.
    int32_t m_OddStringKeys = 0;
    // The nodes of text keys found before, by the address of the text: open addressing, each
    // text's slot the first free one from where its address points. A slot holds a node only
    // while the node's key is that very text (which the map's reference keeps alive) and the
    // node is the first in its bucket whose key equals it, as the bucket search answers. Null
    // until a text key is found.
    mutable DSMapTextSlot* m_pTextSlots = nullptr;
    mutable int32_t m_TextSlotCount = 0;
    mutable int32_t m_TextSlotsTaken = 0;  // slots holding a text or marked gone
    // The text key found last and its node, under the same rule as a slot: a script that finds
    // a key and then replaces its value names the same text twice.
    mutable const SharedText* m_pLastText = nullptr;
    mutable DSMapNode* m_pLastNode = nullptr;
};
