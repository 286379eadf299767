// Counts the blocks the program takes from malloc, calloc and realloc.
#pragma once
#include <cstdint>

int64_t Bench_MallocCount();
