// The index of a long bucket of the hash map: the bucket's nodes ordered by key beside its
// list, so that finding a key in a bucket of n keys takes about log n key comparisons however
// the keys were chosen. The list keeps the bucket's order (insertion order); the index only
// answers which node holds a key, and among several that would match, the one that comes first
// in the list. Used by DSHashMap.cpp only.
#pragma once
#include <cstdint>

#include "storage/DSHashMap.h"

// A bucket gets an index once its nodes span this many places in its insertion order.
constexpr uint32_t DS_MAP_INDEXED_SPAN = 32;

struct DSMapBucketIndex;

// An index of the bucket's nodes (in its list order, serials increasing).
DSMapBucketIndex* DSMapIndex_Build(const DSMapBucket& bucket);
void DSMapIndex_Free(DSMapBucketIndex* index);
// The node joins or leaves the index; its key and serial must not change while it is indexed.
void DSMapIndex_Insert(DSMapBucketIndex* index, DSMapNode* node);
void DSMapIndex_Remove(DSMapBucketIndex* index, DSMapNode* node);

// The first node (in list order) whose hash is `hash` and whose key matches the key
// (DSMap_KeysEqual).
DSMapNode* DSMapIndex_Find(const DSMapBucketIndex* index, const DynValue* key, uint32_t hash);
// The first node whose key matches the key by the exact rule of the neighbour searches: the
// same kind (the key's whole kind word: a real, an int64 or a string) and the same real,
// integer or text.
DSMapNode* DSMapIndex_FindExact(const DSMapBucketIndex* index, const DynValue* key);

// Whether a stored key matches a key: DynValue_Equals, and besides two reals (or booleans) that
// are the same number, so that an infinity, whose difference from itself is no number, is
// still one key.
bool DSMap_KeysEqual(const DynValue* stored, const DynValue* key);

// The exact key rule of the neighbour searches.
bool DSMap_ExactKeyMatch(const DynValue* entryKey, const DynValue* key);

// Counts stored keys looked at (see DSMap_KeysExamined).
void DSMap_NoteKeysExamined(uint64_t count);
