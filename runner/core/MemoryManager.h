// The tracked allocator: every block carries a 16-byte header (size and two guard words),
// the bytes in use are counted, blocks never shrink and growth clears the new tail. The manager
// keeps the set of its live blocks: any pointer can be tested or freed without reading memory
// in front of it.
#pragma once
#include <cstddef>
#include <cstdint>

struct MemoryBlockHeader {
    uint32_t size;        // bytes requested
    uint32_t guard1;      // 0xdeadc0de
    uint32_t guard2;      // 0xbaadb00b
    int32_t alignWord;    // 0 for a block made here; negative for an aligned sub-block
};
static_assert(sizeof(MemoryBlockHeader) == 16);

// Whether owners keep the fixed-size records they let go of to make again (the text records do)
// instead of deleting each at once. Not under AddressSanitizer: it must see every record freed,
// and keep it from use for a while, to catch a late use. The memory manager itself keeps nothing:
// each of its blocks is one heap request, given back when freed.
#if defined(__SANITIZE_ADDRESS__)
#define KW_KEEP_FREED_RECORDS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KW_KEEP_FREED_RECORDS 0
#endif
#endif
#ifndef KW_KEEP_FREED_RECORDS
#define KW_KEEP_FREED_RECORDS 1
#endif
constexpr bool MEMORY_OWNERS_KEEP_RECORDS = KW_KEEP_FREED_RECORDS != 0;

constexpr uint32_t MEMORY_GUARD1 = 0xdeadc0deu;
constexpr uint32_t MEMORY_GUARD2 = 0xbaadb00bu;

void* MemoryManager_Alloc(size_t size, const char* file, int line, bool clear);
void MemoryManager_Free(void* p);
bool MemoryManager_IsAllocated(const void* p);
void* MemoryManager_ReAlloc(void* p, size_t size, const char* file, int line);
void* MemoryManager_ReAllocPtr(void** pp, size_t size, const char* file, int line);
// Bytes in use by live blocks (atomic: worker threads allocate too).
int64_t MemoryManager_Total();
void MemoryManager_DumpTotal();
void MemoryManager_Init();
void MemoryManager_Term();
void MemoryManager_NoOp();

// Called when the heap is exhausted: shows "Out of Memory!" (unless headless), logs the size,
// and ends the process with -1. Never returns.
[[noreturn]] void MemoryManager_OutOfMemory(uint64_t requested);
// The dialog layer installs the message box shown before the process ends.
void MemoryManager_SetOutOfMemoryNotifier(void (*notifier)());
bool MemoryManager_HasOutOfMemoryNotifier();

#define MEM_ALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define MEM_ALLOC_NOCLEAR(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define MEM_REALLOC(p, size) MemoryManager_ReAlloc((p), (size), __FILE__, __LINE__)
#define MEM_FREE(p) MemoryManager_Free(p)
