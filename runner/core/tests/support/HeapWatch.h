// The program's heap as the C library's allocation calls see it (operator new, the memory
// manager and the libraries all end there): the bytes in use and the most in use since a mark.
// For tests whose bound is in bytes: mark, run the step, compare the peak with the bytes in use
// at the mark. Linking this in replaces malloc and its family for the whole test program
// (under AddressSanitizer its allocation hooks are used instead).
#pragma once
#include <cstdint>

namespace kwtest {

// Bytes in use now, as the allocator rounds them.
int64_t HeapInUse();
// Starts a new peak at the bytes in use now.
void HeapMarkPeak();
// The most bytes in use since the last mark.
int64_t HeapPeak();

// The most bytes that `step` had in use beyond what was in use before it.
template <typename Step>
int64_t HeapPeakOf(Step&& step) {
    HeapMarkPeak();
    const int64_t before = HeapInUse();
    step();
    return HeapPeak() - before;
}

}  // namespace kwtest
