#include "storage/DSMapIndex.h"

#include <cmath>
#include <cstring>
#include <set>

namespace {
namespace KW_LOCAL {

thread_local uint64_t t_KeysExamined = 0;

template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Reals by value, +0 and -0 together, the NaNs after every number.
int OrderReals(double a, double b) {
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB) return Order(nanA, nanB);
    return Order(a, b);
}

// A string without a record, one whose record has no text, one with a text.
int TextRank(const DynValue* v) { return v->str == nullptr ? 0 : (v->str->text == nullptr ? 1 : 2); }

// A key with the hash it is filed under: a stored node's, or the one searched for.
struct Probe {
    const DynValue* key;
    uint32_t hash;
};

Probe Of(const DSMapNode* n) { return Probe{&n->entry->key, n->hash}; }

// An order of keys in which the keys that can match a key are neighbours: kind first; then for
// the exact kinds what DynValue_Equals compares of that kind; for reals and booleans, which
// match within the maths epsilon, the hash and then the value, so that only keys of the same
// hash lie between two values (and keys of one hash, taken in only when no key of that hash was
// within the epsilon, lie more than the epsilon apart).
int OrderKeys(const Probe& p, const Probe& q) {
    const DynValue *a = p.key, *b = q.key;
    const uint32_t kind = a->Kind();
    if (kind != b->Kind()) return Order(kind, b->Kind());
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL:
        if (p.hash != q.hash) return Order(p.hash, q.hash);
        return OrderReals(a->real, b->real);
    case VALUE_STRING: {
        const int rankA = TextRank(a), rankB = TextRank(b);
        if (rankA != rankB || rankA < 2) return Order(rankA, rankB);
        return Order(std::strcmp(a->str->text, b->str->text), 0);
    }
    case VALUE_ARRAY: {
        // Arrays match when they are one array or share their rows.
        if (a->arr == nullptr || b->arr == nullptr) return Order(a->arr != nullptr, b->arr != nullptr);
        return Order(reinterpret_cast<uintptr_t>(a->arr->rows), reinterpret_cast<uintptr_t>(b->arr->rows));
    }
    case VALUE_PTR:
    case VALUE_OBJECT: return Order(reinterpret_cast<uintptr_t>(a->ptr), reinterpret_cast<uintptr_t>(b->ptr));
    case VALUE_INT32: return Order(a->i32, b->i32);
    case VALUE_INT64: return Order(a->i64, b->i64);
    case VALUE_UNDEFINED: return 0;
    default: return Order(a->bits, b->bits);  // kinds that never match: any fixed order
    }
}

// Nodes by key, then by their place in the bucket; a key alone stands before every node with an
// equal key.
struct NodeOrder {
    using is_transparent = void;
    bool operator()(const DSMapNode* a, const DSMapNode* b) const {
        ++t_KeysExamined;
        const int order = OrderKeys(Of(a), Of(b));
        return order != 0 ? order < 0 : a->serial < b->serial;
    }
    bool operator()(const DSMapNode* a, const Probe& key) const {
        ++t_KeysExamined;
        return OrderKeys(Of(a), key) < 0;
    }
    bool operator()(const Probe& key, const DSMapNode* a) const {
        ++t_KeysExamined;
        return OrderKeys(key, Of(a)) < 0;
    }
};

}  // namespace KW_LOCAL
}  // namespace

struct DSMapBucketIndex {
    std::set<DSMapNode*, KW_LOCAL::NodeOrder> nodes;
};

void DSMap_NoteKeysExamined(uint64_t count) { KW_LOCAL::t_KeysExamined += count; }

uint64_t DSMap_KeysExamined() { return KW_LOCAL::t_KeysExamined; }

bool DSMap_KeysEqual(const DynValue* stored, const DynValue* key) {
    // A text key looked up by the text the map keeps (the key it was given, held unchanged).
    if (stored->kind == VALUE_STRING && key->kind == VALUE_STRING && stored->str == key->str && key->str &&
        key->str->text)
        return true;
    if (DynValue_Equals(stored, key)) return true;
    const uint32_t kind = key->Kind();
    return (kind == VALUE_REAL || kind == VALUE_BOOL) && stored->Kind() == kind && stored->real == key->real;
}

bool DSMap_ExactKeyMatch(const DynValue* entryKey, const DynValue* key) {
    if (entryKey->Kind() != key->kind) return false;
    switch (key->kind) {
    case VALUE_REAL: return entryKey->real == key->real;
    case VALUE_INT64: return entryKey->i64 == key->i64;
    case VALUE_STRING:
        return entryKey->str && key->str && entryKey->str->text && key->str->text &&
               std::strcmp(entryKey->str->text, key->str->text) == 0;
    default: return false;
    }
}

DSMapBucketIndex* DSMapIndex_Build(const DSMapBucket& bucket) {
    auto* index = new DSMapBucketIndex;
    for (DSMapNode* n = bucket.first; n; n = n->next) index->nodes.insert(n);
    return index;
}

void DSMapIndex_Free(DSMapBucketIndex* index) { delete index; }

void DSMapIndex_Insert(DSMapBucketIndex* index, DSMapNode* node) { index->nodes.insert(node); }

void DSMapIndex_Remove(DSMapBucketIndex* index, DSMapNode* node) { index->nodes.erase(node); }

DSMapNode* DSMapIndex_Find(const DSMapBucketIndex* index, const DynValue* key, uint32_t hash) {
    using namespace KW_LOCAL;
    const uint32_t kind = key->Kind();
    if (kind != VALUE_REAL && kind != VALUE_BOOL) {
        // Equal keys are neighbours, in bucket order.
        const auto [from, to] = index->nodes.equal_range(Probe{key, hash});
        for (auto it = from; it != to; ++it) {
            DSMapNode* n = *it;
            ++t_KeysExamined;
            if (n->hash == hash && DSMap_KeysEqual(&n->entry->key, key)) return n;
        }
        return nullptr;
    }
    // Reals match within the epsilon (or as the same number): every key of the hash that can
    // lies between these two bounds (the epsilon widened past the rounding of the difference),
    // and the one first in the bucket wins.
    if (std::isnan(key->real)) return nullptr;
    const double eps = g_MathEpsilon >= 0 ? g_MathEpsilon : 0.0;  // else only the same number
    const double reach = eps * (1 + 1e-12);
    DynValue low = *key, high = *key;
    low.real = std::nextafter(key->real - reach, -INFINITY);
    high.real = std::nextafter(key->real + reach, INFINITY);
    if (std::isnan(low.real)) low.real = -INFINITY;  // an infinity and an infinite epsilon
    if (std::isnan(high.real)) high.real = INFINITY;
    DSMapNode* first = nullptr;
    for (auto it = index->nodes.lower_bound(Probe{&low, hash}); it != index->nodes.end(); ++it) {
        DSMapNode* n = *it;
        ++t_KeysExamined;
        if (OrderKeys(Of(n), Probe{&high, hash}) > 0) break;
        if (n->hash == hash && DSMap_KeysEqual(&n->entry->key, key) && (first == nullptr || n->serial < first->serial))
            first = n;
    }
    return first;
}

DSMapNode* DSMapIndex_FindExact(const DSMapBucketIndex* index, const DynValue* key) {
    if (key->kind == VALUE_REAL && std::isnan(key->real)) return nullptr;
    if (key->kind != VALUE_REAL && key->kind != VALUE_INT64 && key->kind != VALUE_STRING) return nullptr;
    // Equal reals share their bytes, and so their hash, but for the two zeros: both are looked
    // at, and the one first in the bucket wins.
    uint32_t hashes[2] = {DSMap_HashKey(key), 0};
    int hashCount = 1;
    if (key->kind == VALUE_REAL && key->real == 0.0) {
        DynValue other = *key;
        other.real = -key->real;
        hashes[hashCount++] = DSMap_HashKey(&other);
    }
    DSMapNode* first = nullptr;
    for (int h = 0; h < hashCount; ++h) {
        const auto [from, to] = index->nodes.equal_range(KW_LOCAL::Probe{key, hashes[h]});
        for (auto it = from; it != to; ++it) {
            ++KW_LOCAL::t_KeysExamined;
            if (DSMap_ExactKeyMatch(&(*it)->entry->key, key) && (first == nullptr || (*it)->serial < first->serial)) {
                first = *it;
                break;  // the rest of this run comes later in the bucket
            }
        }
    }
    return first;
}
