// The set of blocks the memory manager made and has not freed yet. A pointer is tested by
// looking its address up here, never by reading memory in front of it (which may belong to
// someone else). Worker threads allocate too: a block's address is one bit in a bitmap of the
// heap's addresses, set, cleared and tested by one atomic operation without a lock.
#pragma once
#include <cstdint>

// Adds a block (its start address, never 0 or 1).
void TrackedBlocks_Add(const void* block);
// Removes a block; false when it was not in the set.
bool TrackedBlocks_Remove(const void* block);
bool TrackedBlocks_Contains(const void* block);
