// What the prefetch built-ins of sprites and backgrounds share: making a texture value's
// device texture ahead of use, and walking an array of indexes.
#include "sprites/resources/ResourcePrefetch.h"

#include "core/Builtins.h"
#include "core/Console.h"
#include "graphics/GRTexture.h"
#include "graphics/Texture.h"

void Resource_PrefetchTexture(int64_t texture) {
    const TextureValue value = Texture_ResolveValue(static_cast<double>(texture));
    // Only these two kinds go on to the record lookup; any other value returns with nothing made
    // and nothing logged.
    if (value.kind != TextureValueKind::Index && value.kind != TextureValueKind::Entry) return;
    GRTexture* record = Texture_GetRecord(value.index);
    if (record != nullptr) GR_D3D_PrefetchTexture(record);
}

PrefetchWalk Resource_PrefetchEach(const char* builtin, const char* noun, int argc, DynValue* args,
                                   bool (*each)(int32_t index)) {
    // A missing argument becomes null here, so it gets the same message and refusal as one that is
    // not an array.
    const DynValue* value = argc >= 1 && args != nullptr ? &args[0] : nullptr;
    if (value == nullptr || value->Kind() != VALUE_ARRAY) {
        g_pMainConsole->Output("%s: parameter should be array of %s indices\n", builtin, noun);
        return PrefetchWalk::Refused;
    }
    const SharedArray* array = value->arr;
    // The order matters: the null test guards the field reads, and the rows test guards the
    // rows[0] access below.
    if (array == nullptr || array->rowCount != 1 || array->rows == nullptr) {
        g_pMainConsole->Output("%s: array parameter invalid\n", builtin);
        return PrefetchWalk::Refused;
    }
    const ArrayRow& row = array->rows[0];
    for (int32_t i = 0; i < row.length; ++i) {
        // A wrong entry does not change the outcome: for [3, "a", 5], `each` gets 3 and 5, entry 1
        // is logged, and the walk ends Done.
        if (row.items[i].Kind() != VALUE_REAL) {
            g_pMainConsole->Output("%s: array entry %d has wrong type\n", builtin, i);
            continue;
        }
        // Entries before the refused one have already been handed to `each`, and nothing here
        // undoes them.
        if (!each(Arg_GetInt32(row.items, i))) return PrefetchWalk::Refused;
    }
    // An empty row also ends here, without `each` being called.
    return PrefetchWalk::Done;
}
