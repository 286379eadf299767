/*
 * Counts the heap bytes in use and their peak in two atomics that every thread shares. Allocations
 * go through Taken, which may raise the peak, and frees go through Given. The numbers come from
 * AddressSanitizer's hooks when it is on, and otherwise from replacements for malloc and its
 * family that forward to the C library's own functions.
 */
#include "core/tests/support/HeapWatch.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>

namespace {
namespace KW_LOCAL {

std::atomic<int64_t> g_InUse{0};
std::atomic<int64_t> g_Peak{0};

// With 100 in use and a peak of 120, taking 50 raises the peak to 150, while taking 10 leaves it
// at 120. A failed exchange reloads peak, so the loop ends once another thread has stored a higher
// one.
void Taken(int64_t bytes) {
    const int64_t now = g_InUse.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    int64_t peak = g_Peak.load(std::memory_order_relaxed);
    while (now > peak && !g_Peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
void Given(int64_t bytes) { g_InUse.fetch_sub(bytes, std::memory_order_relaxed); }

}  // namespace KW_LOCAL
}  // namespace

#if defined(__SANITIZE_ADDRESS__)

// AddressSanitizer owns malloc: its hooks report every block made and freed.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*made)(const volatile void*, size_t),
                                                         void (*freed)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace {
namespace KW_LOCAL {

void Made(const volatile void*, size_t size) { Taken(static_cast<int64_t>(size)); }
void Freed(const volatile void* p) { Given(static_cast<int64_t>(__sanitizer_get_allocated_size(p))); }

// Initialising this constant installs the hooks during static initialisation, before the tests
// run.
[[maybe_unused]] const bool g_Hooked = [] {
    __sanitizer_install_malloc_and_free_hooks(Made, Freed);
    return true;
}();

}  // namespace KW_LOCAL
}  // namespace

#else

// The C library's own entry points, under names that stay its own.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
extern "C" void __libc_free(void* p);

namespace {
namespace KW_LOCAL {

// Counts the usable size, not the requested one, because free can ask for the same number again
// and the two cancel out. A failed allocation passes through uncounted.
void* Counted(void* p) {
    if (p != nullptr) Taken(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" void* malloc(size_t size) { return KW_LOCAL::Counted(__libc_malloc(size)); }
extern "C" void* calloc(size_t count, size_t size) { return KW_LOCAL::Counted(__libc_calloc(count, size)); }
extern "C" void free(void* p) {
    if (p == nullptr) return;
    // The size must be read before the block is released.
    KW_LOCAL::Given(static_cast<int64_t>(malloc_usable_size(p)));
    __libc_free(p);
}
extern "C" void* realloc(void* p, size_t size) {
    // Read first, because a successful realloc may already have released the old block.
    const int64_t old = p != nullptr ? static_cast<int64_t>(malloc_usable_size(p)) : 0;
    void* moved = __libc_realloc(p, size);
    // A failed growth keeps the old block; a new size of 0 frees it (the C library's choice).
    if (moved == nullptr && size != 0) return nullptr;
    // The old size goes out before the new one comes in, so growing a lone block from 100 to 200
    // bytes peaks at 200, not 300.
    KW_LOCAL::Given(old);
    return KW_LOCAL::Counted(moved);
}
extern "C" void* memalign(size_t alignment, size_t size) { return KW_LOCAL::Counted(__libc_memalign(alignment, size)); }
extern "C" void* aligned_alloc(size_t alignment, size_t size) { return KW_LOCAL::Counted(__libc_memalign(alignment, size)); }
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
    // The second test finds powers of two: 16 & 15 is 0 and passes, 24 & 23 is 16 and is refused.
    // Errors are returned as codes, with *out left untouched.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    void* p = KW_LOCAL::Counted(__libc_memalign(alignment, size));
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}

#endif

namespace kwtest {

int64_t HeapInUse() { return KW_LOCAL::g_InUse.load(std::memory_order_relaxed); }

// Taken only ever raises the peak, so without this reset an earlier, larger step would hide the
// next one's.
void HeapMarkPeak() { KW_LOCAL::g_Peak.store(HeapInUse(), std::memory_order_relaxed); }

int64_t HeapPeak() { return KW_LOCAL::g_Peak.load(std::memory_order_relaxed); }

}  // namespace kwtest
