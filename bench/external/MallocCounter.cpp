// Counts every block the program takes from the C library (operator new and the memory
// manager both end here).
#include "MallocCounter.h"

#include <atomic>
#include <cstddef>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);

namespace {
namespace KW_LOCAL {
std::atomic<int64_t> g_Blocks{0};
}  // namespace KW_LOCAL
}

int64_t Bench_MallocCount() { return KW_LOCAL::g_Blocks.load(std::memory_order_relaxed); }

extern "C" void* malloc(size_t size) {
    KW_LOCAL::g_Blocks.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    KW_LOCAL::g_Blocks.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
    KW_LOCAL::g_Blocks.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
