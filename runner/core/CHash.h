// The runner's integer-keyed hash map: a fixed power-of-two number of buckets, the low bits
// of the key choose the bucket, and each bucket is a doubly linked chain with new nodes at
// its tail. Keys are not unique: inserting a key twice makes two nodes, and lookups find the
// one nearer the bucket's first node.
#pragma once
#include <cstdint>
#include "core/MemoryManager.h"

// How a value is disposed of when its node is removed or cleared.
enum HashDisposal : int32_t {
    HASH_KEEP_VALUE = 0,        // leave the value alone
    HASH_DELETE_VALUE = 1,      // delete it through its virtual deleting destructor
    HASH_FREE_VALUE = 2,        // free it as a memory-manager block
    HASH_DESTRUCT_AND_FREE = 3, // run its destructor without freeing, then free the block
};

template <typename T>
struct CHashNode {
    CHashNode* previous;
    CHashNode* next;
    int32_t key;
    T* value;
};

template <typename T>
struct CHashBucket {
    CHashNode<T>* first;
    CHashNode<T>* last;
};

template <typename T>
class CHash {
public:
    using Node = CHashNode<T>;
    using Bucket = CHashBucket<T>;

    CHash() = default;
    // bucketCount is rounded up to a power of two (at least 1).
    explicit CHash(int32_t bucketCount) { Init(bucketCount); }
    ~CHash() { Free(); }
    CHash(const CHash&) = delete;
    CHash& operator=(const CHash&) = delete;

    // Gives the map a zeroed bucket array; any earlier nodes must have been cleared.
    void Init(int32_t bucketCount) {
        Free();
        int32_t n = 1;
        while (n < bucketCount && n < (1 << 30)) n <<= 1;
        m_pBuckets = static_cast<Bucket*>(MEM_ALLOC(sizeof(Bucket) * static_cast<size_t>(n)));
        m_Mask = n - 1;
        m_Count = 0;
    }

    // Clears every node (leaving the values alone) and frees the bucket array.
    void Free() {
        if (m_pBuckets) {
            Clear(HASH_KEEP_VALUE);
            MEM_FREE(m_pBuckets);
        }
        m_pBuckets = nullptr;
        m_Mask = 0;
        m_Count = 0;
    }

    bool IsReady() const { return m_pBuckets != nullptr; }
    int32_t Mask() const { return m_Mask; }
    int32_t Count() const { return m_Count; }
    int32_t BucketCount() const { return m_pBuckets ? m_Mask + 1 : 0; }
    const Bucket* BucketAt(int32_t index) const { return &m_pBuckets[index]; }

    Node* FindNode(int32_t key) const {
        if (!m_pBuckets) return nullptr;
        for (Node* n = m_pBuckets[key & m_Mask].first; n; n = n->next)
            if (n->key == key) return n;
        return nullptr;
    }

    T* Find(int32_t key) const {
        Node* n = FindNode(key);
        return n ? n->value : nullptr;
    }

    // Appends a node at the tail of the key's bucket; never looks for an existing key.
    Node* Insert(int32_t key, T* value) {
        if (!m_pBuckets) Init(1);
        Bucket& b = m_pBuckets[key & m_Mask];
        Node* n = static_cast<Node*>(MEM_ALLOC(sizeof(Node)));
        n->previous = b.last;
        n->next = nullptr;
        n->key = key;
        n->value = value;
        if (b.last)
            b.last->next = n;
        else
            b.first = n;
        b.last = n;
        ++m_Count;
        return n;
    }

    // Unlinks the first node of the key, disposes of its value by mode and frees the node.
    bool Remove(int32_t key, int32_t mode) {
        Node* n = FindNode(key);
        if (!n) return false;
        T* value = n->value;
        Unlink(n);
        Dispose(value, mode);
        return true;
    }

    // Unlinks the first node of the key without touching its value.
    bool Delete(int32_t key) { return Remove(key, HASH_KEEP_VALUE); }

    // Unlinks this node of the map, disposes of its value by mode and frees the node.
    void RemoveNode(Node* n, int32_t mode) {
        T* value = n->value;
        Unlink(n);
        Dispose(value, mode);
    }

    // Unlinks the node of the key that holds this very value, without touching the value; with
    // keys not unique, it may be a later node than the one Find answers.
    bool DeleteValue(int32_t key, const T* value) {
        if (!m_pBuckets) return false;
        for (Node* n = m_pBuckets[key & m_Mask].first; n; n = n->next) {
            if (n->key == key && n->value == value) {
                Unlink(n);
                return true;
            }
        }
        return false;
    }

    // Empties every bucket, from the last down to the first, disposing of each value by mode.
    void Clear(int32_t mode) {
        if (!m_pBuckets) return;
        for (int32_t i = m_Mask; i >= 0; --i) {
            Node* n = m_pBuckets[i].first;
            m_pBuckets[i].first = nullptr;
            m_pBuckets[i].last = nullptr;
            while (n) {
                Node* next = n->next;
                T* value = n->value;
                MEM_FREE(n);
                --m_Count;
                Dispose(value, mode);
                n = next;
            }
        }
    }

    static void Dispose(T* value, int32_t mode) {
        if (!value) return;
        switch (mode) {
        case HASH_DELETE_VALUE:
            delete value;
            break;
        case HASH_FREE_VALUE:
            MEM_FREE(value);
            break;
        case HASH_DESTRUCT_AND_FREE:
            value->~T();
            MEM_FREE(value);
            break;
        default:
            break;
        }
    }

private:
    void Unlink(Node* n) {
        Bucket& b = m_pBuckets[n->key & m_Mask];
        if (n->previous)
            n->previous->next = n->next;
        else
            b.first = n->next;
        if (n->next)
            n->next->previous = n->previous;
        else
            b.last = n->previous;
        MEM_FREE(n);
        --m_Count;
    }

    Bucket* m_pBuckets = nullptr;
    int32_t m_Mask = 0;
    int32_t m_Count = 0;
};

// Walks a map bucket by bucket, each bucket from its first node.
template <typename T>
struct CHashIterator {
    int32_t bucket = 0;
    CHashNode<T>* node = nullptr;
    const CHash<T>* map = nullptr;

    // Moves from the current bucket index to the first non-empty bucket and answers the value
    // of its first node; without one the bucket index becomes -1 and the answer null.
    T* SeekBucket() {
        node = nullptr;
        if (map && map->IsReady() && bucket >= 0) {
            for (; bucket <= map->Mask(); ++bucket) {
                CHashNode<T>* n = map->BucketAt(bucket)->first;
                if (n) {
                    node = n;
                    return n->value;
                }
            }
        }
        bucket = -1;
        return nullptr;
    }

    // Follows the current node's next link; at a bucket's end seeks from the next bucket.
    T* Next() {
        if (!node) return nullptr;
        if (node->next) {
            node = node->next;
            return node->value;
        }
        ++bucket;
        return SeekBucket();
    }

    T* Current() const { return node ? node->value : nullptr; }
};

template <typename T>
CHashIterator<T> CHash_Begin(const CHash<T>* map) {
    CHashIterator<T> it;
    it.map = map;
    it.bucket = 0;
    it.SeekBucket();
    return it;
}
