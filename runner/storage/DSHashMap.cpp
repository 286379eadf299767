#include "storage/DSHashMap.h"

#include <cmath>
#include <cstring>

#include "core/CRC32.h"
#include "core/MemoryManager.h"
#include "storage/DSHandles.h"
#include "storage/DSMapIndex.h"
#include "storage/DSValue.h"

namespace {
namespace KW_LOCAL {

int32_t PageCount(const DSMapHash* hash) { return (hash->mask >> DS_MAP_PAGE_SHIFT) + 1; }

// The position of the first listed bucket whose index is not below the given one.
int32_t ListedPosition(const DSMapHash* hash, int32_t index) {
    int32_t low = 0, high = hash->listedCount;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        if (hash->listed[middle].index < index) low = middle + 1;
        else high = middle;
    }
    return low;
}

// The slots of the listed buckets' table: twice the list's capacity (a power of two).
int32_t ListedSlotCount(const DSMapHash* hash) { return 2 * hash->listedCapacity; }

// Makes the listed buckets' table anew for the list as it stands.
void IndexListed(DSMapHash* hash) {
    const int32_t slots = ListedSlotCount(hash);
    if (slots == 0) return;
    if (hash->listedSlots == nullptr)
        hash->listedSlots = static_cast<int16_t*>(MEM_ALLOC(sizeof(int16_t) * static_cast<size_t>(slots)));
    std::memset(hash->listedSlots, 0xFF, sizeof(int16_t) * static_cast<size_t>(slots));
    for (int32_t at = 0; at < hash->listedCount; ++at) {
        int32_t slot = hash->listed[at].index & (slots - 1);
        while (hash->listedSlots[slot] >= 0) slot = (slot + 1) & (slots - 1);
        hash->listedSlots[slot] = static_cast<int16_t>(at);
    }
}

void FreeListedSlots(DSMapHash* hash) {
    MEM_FREE(hash->listedSlots);
    hash->listedSlots = nullptr;
}

// The listed bucket at the index, found through the table; null when it is not listed.
[[gnu::always_inline]] inline DSMapBucket* ListedBucket(const DSMapHash* hash, int32_t index) {
    if (hash->listedSlots == nullptr) return nullptr;
    const int32_t mask = ListedSlotCount(hash) - 1;
    for (int32_t slot = index & mask;; slot = (slot + 1) & mask) {
        const int32_t at = hash->listedSlots[slot];
        if (at < 0) return nullptr;
        if (hash->listed[at].index == index) return &hash->listed[at].bucket;
    }
}

DSMapBucket* PagedBucket(const DSMapHash* hash, int32_t index) {
    DSMapBucket* page = hash->pages[index >> DS_MAP_PAGE_SHIFT];
    return page != nullptr ? &page[index & (DS_MAP_PAGE_BUCKETS - 1)] : nullptr;
}

// The paged bucket at the index, its page made when it has none.
DSMapBucket* MakePagedBucket(DSMapHash* hash, int32_t index) {
    DSMapBucket*& page = hash->pages[index >> DS_MAP_PAGE_SHIFT];
    if (page == nullptr) page = static_cast<DSMapBucket*>(MEM_ALLOC(sizeof(DSMapBucket) * DS_MAP_PAGE_BUCKETS));
    return &page[index & (DS_MAP_PAGE_BUCKETS - 1)];
}

// The listed buckets move into pages: the list has grown too long to search and insert into.
void PageBuckets(DSMapHash* hash) {
    hash->pages = static_cast<DSMapBucket**>(MEM_ALLOC(sizeof(DSMapBucket*) * static_cast<size_t>(PageCount(hash))));
    for (int32_t i = 0; i < hash->listedCount; ++i)
        *MakePagedBucket(hash, hash->listed[i].index) = hash->listed[i].bucket;
    MEM_FREE(hash->listed);
    hash->listed = nullptr;
    hash->listedCount = hash->listedCapacity = 0;
    FreeListedSlots(hash);
}

// The bucket at the index, its storage made when it has none. A listed bucket's place moves
// when another bucket is listed: the pointer holds until then.
DSMapBucket* MakeBucket(DSMapHash* hash, int32_t index) {
    if (hash->pages == nullptr) {
        const int32_t at = ListedPosition(hash, index);
        if (at < hash->listedCount && hash->listed[at].index == index) return &hash->listed[at].bucket;
        if (hash->listedCount < DS_MAP_LISTED_BUCKETS) {
            if (hash->listedCount == hash->listedCapacity) {
                hash->listedCapacity = hash->listedCapacity == 0 ? 4 : hash->listedCapacity * 2;
                hash->listed = static_cast<DSMapListedBucket*>(
                    MEM_REALLOC(hash->listed, sizeof(DSMapListedBucket) * static_cast<size_t>(hash->listedCapacity)));
                FreeListedSlots(hash);
            }
            std::memmove(&hash->listed[at + 1], &hash->listed[at],
                         sizeof(DSMapListedBucket) * static_cast<size_t>(hash->listedCount - at));
            hash->listed[at] = DSMapListedBucket{index, DSMapBucket{nullptr, nullptr, nullptr}};
            hash->listedCount++;
            IndexListed(hash);
            return &hash->listed[at].bucket;
        }
        PageBuckets(hash);
    }
    return MakePagedBucket(hash, index);
}

// A listed bucket that no longer holds a key leaves the list; a page stays until the map is
// emptied.
void BucketEmptied(DSMapHash* hash, int32_t index) {
    if (hash->pages != nullptr) return;
    const int32_t at = ListedPosition(hash, index);
    if (at >= hash->listedCount || hash->listed[at].index != index) return;
    std::memmove(&hash->listed[at], &hash->listed[at + 1],
                 sizeof(DSMapListedBucket) * static_cast<size_t>(hash->listedCount - at - 1));
    hash->listedCount--;
    IndexListed(hash);
}

void FreeBuckets(DSMapHash* hash) {
    if (hash->pages != nullptr) {
        for (int32_t p = 0; p < PageCount(hash); ++p) MEM_FREE(hash->pages[p]);
        MEM_FREE(hash->pages);
        hash->pages = nullptr;
    }
    MEM_FREE(hash->listed);
    hash->listed = nullptr;
    hash->listedCount = hash->listedCapacity = 0;
    FreeListedSlots(hash);
}

DSMapNode* FirstNodeFrom(const DSMapHash* hash, int32_t bucket) {
    const int32_t b = DSMapHash_NextUsed(hash, bucket);
    return b >= 0 ? DSMapHash_Bucket(hash, b)->first : nullptr;
}

DSMapNode* LastNodeBefore(const DSMapHash* hash, int32_t bucket) {
    const int32_t b = DSMapHash_PreviousUsed(hash, bucket);
    return b >= 0 ? DSMapHash_Bucket(hash, b)->last : nullptr;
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

// The first node of the bucket whose hash is h and whose key equals the given one: through the
// bucket's index when it has one, else along its list.
DSMapNode* FindInBucket(const DSMapBucket* bucket, const DynValue* key, uint32_t h) {
    if (bucket == nullptr) return nullptr;
    if (bucket->index != nullptr) return DSMapIndex_Find(bucket->index, key, h);
    uint64_t examined = 0;
    DSMapNode* n = bucket->first;
    for (; n; n = n->next) {
        ++examined;
        if (n->hash == h && DSMap_KeysEqual(&n->entry->key, key)) break;
    }
    DSMap_NoteKeysExamined(examined);
    return n;
}

// The first node of the bucket whose key matches the given one by the exact rule.
DSMapNode* FindExactInBucket(const DSMapBucket* bucket, const DynValue* key) {
    if (bucket == nullptr) return nullptr;
    if (bucket->index != nullptr) return DSMapIndex_FindExact(bucket->index, key);
    uint64_t examined = 0;
    DSMapNode* n = bucket->first;
    for (; n; n = n->next) {
        ++examined;
        if (DSMap_ExactKeyMatch(&n->entry->key, key)) break;
    }
    DSMap_NoteKeysExamined(examined);
    return n;
}

// The node of the key equal to the given one, found through its hash. +0 and -0 are equal, so
// they are one key, though their bytes hash apart: were both kept, the walk from key to key
// (which matches keys by value) would go round between them.
DSMapNode* FindNode(const DSMapHash* hash, const DynValue* key) {
    auto scan = [&](uint32_t h) { return FindInBucket(DSMapHash_Bucket(hash, BucketOf(hash, h)), key, h); };
    if (DSMapNode* n = scan(DSMap_HashKey(key))) return n;
    if (key->kind == VALUE_REAL && key->real == 0.0) {
        DynValue other = *key;
        other.real = std::signbit(key->real) ? 0.0 : -0.0;
        return scan(DSMap_HashKey(&other));
    }
    return nullptr;
}

// What a slot whose node went holds in place of a text, so that the search goes on past it.
const char g_GoneMark = 0;
inline const SharedText* GoneText() { return reinterpret_cast<const SharedText*>(&g_GoneMark); }

// The slot count for a map of `entries` entries: a power of two, at least four times the
// entries, from 16 to 8192.
int32_t TextSlotCountFor(int32_t entries) {
    int32_t count = 16;
    while (count < 8192 && count < 4 * entries) count *= 2;
    return count;
}

bool IsOddStringKey(const DynValue* key) { return key->Kind() == VALUE_STRING && key->kind != VALUE_STRING; }

}  // namespace KW_LOCAL
}  // namespace

DSMapBucket* DSMapHash_Bucket(const DSMapHash* hash, int32_t index) {
    if (hash->pages != nullptr) return KW_LOCAL::PagedBucket(hash, index);
    return KW_LOCAL::ListedBucket(hash, index);
}

int32_t DSMapHash_NextUsed(const DSMapHash* hash, int32_t from) {
    if (from < 0) from = 0;
    if (hash->pages == nullptr) {
        const int32_t at = KW_LOCAL::ListedPosition(hash, from);
        return at < hash->listedCount ? hash->listed[at].index : -1;
    }
    for (int32_t b = from; b <= hash->mask;) {
        const DSMapBucket* page = hash->pages[b >> DS_MAP_PAGE_SHIFT];
        if (page == nullptr) {
            b = ((b >> DS_MAP_PAGE_SHIFT) + 1) << DS_MAP_PAGE_SHIFT;
            continue;
        }
        if (page[b & (DS_MAP_PAGE_BUCKETS - 1)].first != nullptr) return b;
        ++b;
    }
    return -1;
}

int32_t DSMapHash_PreviousUsed(const DSMapHash* hash, int32_t from) {
    if (from > hash->mask) from = hash->mask;
    if (hash->pages == nullptr) {
        const int32_t at = KW_LOCAL::ListedPosition(hash, from + 1) - 1;
        return at >= 0 && from >= 0 ? hash->listed[at].index : -1;
    }
    for (int32_t b = from; b >= 0;) {
        const DSMapBucket* page = hash->pages[b >> DS_MAP_PAGE_SHIFT];
        if (page == nullptr) {
            b = ((b >> DS_MAP_PAGE_SHIFT) << DS_MAP_PAGE_SHIFT) - 1;
            continue;
        }
        if (page[b & (DS_MAP_PAGE_BUCKETS - 1)].first != nullptr) return b;
        --b;
    }
    return -1;
}

uint32_t DSMap_HashKey(const DynValue* key) {
    if (key->kind != VALUE_STRING) return CRC32_Buffer(&key->bits, 8);
    SharedText* text = key->str;
    if (!text) return CRC32_String(nullptr);
    if (text->keyHash == 0) text->keyHash = CRC32_String(text->text);
    return text->keyHash;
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
        const int32_t b = DSMapHash_NextUsed(it->hash, it->bucket);
        if (b >= 0) {
            it->bucket = b;
            it->node = DSMapHash_Bucket(it->hash, b)->first;
            return it->node->entry;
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
    m_pHash->mask = bucketCount - 1;
}

CDS_HashMap::~CDS_HashMap() { Destroy(); }

void CDS_HashMap::NoteKey(const DynValue* key, int delta) {
    if (KW_LOCAL::IsOddStringKey(key)) m_OddStringKeys += delta;
}

// A text key not in the slots: the bucket search, whose answer takes a slot when the node's
// key is the very text searched for. Slots once taken stay taken (a node that goes leaves its
// slot marked gone) until three quarters are, when they are made anew, empty, for the map's
// size.
DSMapNode* CDS_HashMap::SearchTextNode(const DynValue* key) const {
    using namespace KW_LOCAL;
    const SharedText* text = key->str;
    DSMapNode* n = KW_LOCAL::FindNode(m_pHash, key);
    if (n == nullptr || n->entry->key.kind != VALUE_STRING || n->entry->key.str != text || !text->text) return n;
    if (4 * (m_TextSlotsTaken + 1) > 3 * m_TextSlotCount) {
        MEM_FREE(m_pTextSlots);
        m_TextSlotCount = TextSlotCountFor(m_pHash->count);
        m_pTextSlots = static_cast<DSMapTextSlot*>(MEM_ALLOC(sizeof(DSMapTextSlot) * static_cast<size_t>(m_TextSlotCount)));
        std::memset(m_pTextSlots, 0, sizeof(DSMapTextSlot) * static_cast<size_t>(m_TextSlotCount));
        m_TextSlotsTaken = 0;
    }
    const uint32_t mask = static_cast<uint32_t>(m_TextSlotCount - 1);
    uint32_t at = DSMap_TextSlotOf(text, mask);
    while (m_pTextSlots[at].text != nullptr) at = (at + 1) & mask;
    m_pTextSlots[at] = DSMapTextSlot{text, n};
    ++m_TextSlotsTaken;
    m_pLastText = text;
    m_pLastNode = n;
    return n;
}

// The node's slot is marked gone when it holds the node: before the node goes or its key
// changes.
void CDS_HashMap::ForgetTextSlot(const DSMapNode* node) {
    if (m_pLastNode == node) m_pLastText = nullptr;
    if (m_pTextSlots == nullptr) return;
    const DynValue& key = node->entry->key;
    if (key.kind != VALUE_STRING || key.str == nullptr) return;
    const uint32_t mask = static_cast<uint32_t>(m_TextSlotCount - 1);
    for (uint32_t at = DSMap_TextSlotOf(key.str, mask); m_pTextSlots[at].text != nullptr; at = (at + 1) & mask) {
        if (m_pTextSlots[at].text == key.str) {
            if (m_pTextSlots[at].node == node) m_pTextSlots[at] = DSMapTextSlot{KW_LOCAL::GoneText(), nullptr};
            return;
        }
    }
}

// A text key's node is looked for among the remembered texts first.
[[gnu::always_inline]] inline DSMapNode* CDS_HashMap::FindKeyNode(const DynValue* key) const {
    if (key->kind != VALUE_STRING || key->str == nullptr) return KW_LOCAL::FindNode(m_pHash, key);
    if (DSMapNode* n = RememberedTextNode(key->str)) return n;
    return SearchTextNode(key);
}

MapEntry* CDS_HashMap::Search(const DynValue* key) const {
    if (!m_pHash) return nullptr;
    DSMapNode* n = key->kind == VALUE_STRING && key->str != nullptr ? SearchTextNode(key) : KW_LOCAL::FindNode(m_pHash, key);
    return n ? n->entry : nullptr;
}

void CDS_HashMap::AppendOwned(const DynValue* key, const DynValue* value) {
    using namespace KW_LOCAL;
    auto* entry = new MapEntry;
    entry->key = *key;
    entry->value = *value;
    auto* node = static_cast<DSMapNode*>(MEM_ALLOC(sizeof(DSMapNode)));
    node->hash = DSMap_HashKey(&entry->key);
    node->entry = entry;
    DSMapBucket& bucket = *MakeBucket(m_pHash, BucketOf(m_pHash, node->hash));
    node->previous = bucket.last;
    node->next = nullptr;
    if (bucket.last) {
        // Places only grow along a bucket; the rare bucket that has used them all is numbered
        // afresh from 0 (in the same order, so its index stays sorted).
        if (bucket.last->serial == UINT32_MAX) {
            uint32_t place = 0;
            for (DSMapNode* n = bucket.first; n; n = n->next) n->serial = place++;
        }
        node->serial = bucket.last->serial + 1;
        bucket.last->next = node;
    } else {
        node->serial = 0;
        bucket.first = node;
    }
    bucket.last = node;
    if (bucket.index != nullptr)
        DSMapIndex_Insert(bucket.index, node);
    else if (node->serial - bucket.first->serial + 1 >= DS_MAP_INDEXED_SPAN)
        bucket.index = DSMapIndex_Build(bucket);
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
    if (DSMapNode* n = FindKeyNode(key)) {
        MapEntry* e = n->entry;
        if (out) DS_Copy(out, &e->value);
        ForgetTextSlot(n);
        // The key taken may differ from the stored one (a real within the epsilon): the index
        // orders the node by its key, so the node leaves it meanwhile.
        DSMapBucketIndex* index = DSMapHash_Bucket(m_pHash, KW_LOCAL::BucketOf(m_pHash, n->hash))->index;
        if (index != nullptr) DSMapIndex_Remove(index, n);
        NoteKey(&e->key, -1);
        DS_Copy(&e->key, key);
        NoteKey(&e->key, 1);
        if (index != nullptr) DSMapIndex_Insert(index, n);
        DS_Copy(&e->value, value);
        return;
    }
    if (out) DS_Copy(out, value);
    Add(key, value);
}

void CDS_HashMap::Unlink(DSMapNode* node) {
    const int32_t index = KW_LOCAL::BucketOf(m_pHash, node->hash);
    DSMapBucket& bucket = *DSMapHash_Bucket(m_pHash, index);
    if (bucket.index != nullptr) DSMapIndex_Remove(bucket.index, node);
    if (node->previous) node->previous->next = node->next;
    else bucket.first = node->next;
    if (node->next) node->next->previous = node->previous;
    else bucket.last = node->previous;
    if (bucket.first == nullptr) {
        DSMapIndex_Free(bucket.index);
        bucket.index = nullptr;
        KW_LOCAL::BucketEmptied(m_pHash, index);
    }
    ForgetTextSlot(node);
    MapEntry* e = node->entry;
    NoteKey(&e->key, -1);
    DS_Release(&e->key);
    DS_Release(&e->value);
    delete e;
    MEM_FREE(node);
    m_pHash->count--;
}

bool CDS_HashMap::Delete(const DynValue* key) {
    DSMapNode* n = m_pHash ? FindKeyNode(key) : nullptr;
    if (n) Unlink(n);
    return n != nullptr;
}

void CDS_HashMap::RemoveAll() {
    if (!m_pHash) return;
    for (int32_t b = DSMapHash_PreviousUsed(m_pHash, m_pHash->mask); b >= 0; b = DSMapHash_PreviousUsed(m_pHash, b - 1)) {
        // Unlinking the last node of a listed bucket takes the bucket off the list.
        for (DSMapBucket* bucket = DSMapHash_Bucket(m_pHash, b); bucket != nullptr && bucket->last != nullptr;
             bucket = DSMapHash_Bucket(m_pHash, b))
            Unlink(bucket->last);
    }
    KW_LOCAL::FreeBuckets(m_pHash);
    m_pHash->count = 0;
    m_OddStringKeys = 0;
    MEM_FREE(m_pTextSlots);
    m_pTextSlots = nullptr;
    m_TextSlotCount = 0;
    m_TextSlotsTaken = 0;
    m_pLastText = nullptr;
}

void CDS_HashMap::Clear() {
    if (!m_pHash) return;
    DSTeardownScope scope(this);
    for (DSMapNode* n = KW_LOCAL::FirstNodeFrom(m_pHash, 0); n; n = KW_LOCAL::NextInOrder(m_pHash, n)) {
        if (DS_IsMarked(&n->entry->value)) DS_DestroyNested(&n->entry->value);
    }
    RemoveAll();
}

void CDS_HashMap::Destroy() {
    if (!m_pHash) return;
    Clear();
    MEM_FREE(m_pHash);
    m_pHash = nullptr;
}

void CDS_HashMap::Copy(const CDS_HashMap* source) {
    if (source == this || !m_pHash) return;
    RemoveAll();
    if (!source || !source->m_pHash) return;
    for (DSMapNode* n = KW_LOCAL::FirstNodeFrom(source->m_pHash, 0); n; n = KW_LOCAL::NextInOrder(source->m_pHash, n)) {
        DynValue k, v;
        DS_CopyIntoRaw(&k, &n->entry->key);
        DS_CopyIntoRaw(&v, &n->entry->value);
        AppendOwned(&k, &v);
    }
}

MapEntry* CDS_HashMap::FindFirst() const {
    if (!m_pHash) return nullptr;
    DSMapNode* n = KW_LOCAL::FirstNodeFrom(m_pHash, 0);
    return n ? n->entry : nullptr;
}

MapEntry* CDS_HashMap::FindLast() const {
    if (!m_pHash) return nullptr;
    DSMapNode* n = KW_LOCAL::LastNodeBefore(m_pHash, m_pHash->mask);
    return n ? n->entry : nullptr;
}

// The first node in iteration order whose key matches exactly. Exactly matching keys share
// their hash (equal reals share their bytes but for the two zeros), so one or two buckets are
// enough unless odd string keys exist.
DSMapNode* CDS_HashMap::FindExact(const DynValue* key) const {
    using namespace KW_LOCAL;
    if (!m_pHash) return nullptr;
    if (key->kind != VALUE_REAL && key->kind != VALUE_INT64 && key->kind != VALUE_STRING) return nullptr;
    if (key->kind == VALUE_STRING && m_OddStringKeys > 0) {
        for (DSMapNode* n = FirstNodeFrom(m_pHash, 0); n; n = NextInOrder(m_pHash, n)) {
            DSMap_NoteKeysExamined(1);
            if (DSMap_ExactKeyMatch(&n->entry->key, key)) return n;
        }
        return nullptr;
    }
    auto scan = [&](uint32_t h) { return FindExactInBucket(DSMapHash_Bucket(m_pHash, BucketOf(m_pHash, h)), key); };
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
    DSMapNode* next = KW_LOCAL::NextInOrder(m_pHash, n);
    return next ? next->entry : nullptr;
}

MapEntry* CDS_HashMap::FindPrevious(const DynValue* key) const {
    DSMapNode* n = FindExact(key);
    if (!n) return nullptr;
    DSMapNode* previous = KW_LOCAL::PreviousInOrder(m_pHash, n);
    return previous ? previous->entry : nullptr;
}
