// What the prefetch built-ins of sprites and backgrounds share.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

// Makes the device texture behind a texture value (a texture index, or a page entry's handle
// naming its page) ahead of its first use; nothing for -1 or an empty slot.
void Resource_PrefetchTexture(int64_t texture);

enum class PrefetchWalk { Done, Refused };
// The *_prefetch_multi walk over the first argument, an array of `noun` indexes: an argument
// that is not an array, or not one row, is logged and refused; an entry that is not a real is
// logged and skipped; every other entry goes to `each`, which answers false to stop the walk
// (the walk is then refused).
PrefetchWalk Resource_PrefetchEach(const char* builtin, const char* noun, int argc, DynValue* args,
                                   bool (*each)(int32_t index));
