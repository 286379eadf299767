// Counts every allocation the program makes through operator new.
#pragma once
#include <cstdint>

int64_t Bench_AllocationCount();
