// The program's operator new and delete, counting allocations (kept in a file of their own so
// that no caller's code is inlined with them).
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
namespace KW_LOCAL {
std::atomic<int64_t> g_Allocations{0};
}  // namespace KW_LOCAL
}

int64_t Bench_AllocationCount() { return KW_LOCAL::g_Allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    KW_LOCAL::g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
