/*
 * Keeps the slots in one vector whose index is the slot number. SoundPlatform_AllocSlot reuses the
 * first free entry or appends one; appending may move the table, which invalidates pointers
 * obtained from SoundPlatform_Slot.
 */
#include "audio/SoundSlots.h"

#include <cstddef>
#include <vector>

namespace {
namespace KW_LOCAL {

std::vector<SoundSlot> g_Slots;

}  // namespace KW_LOCAL
}  // namespace

int32_t SoundPlatform_AllocSlot(int32_t kind) {
    using namespace KW_LOCAL;
    size_t index = 0;
    while (index < g_Slots.size() && g_Slots[index].used) ++index;
    if (index == g_Slots.size()) g_Slots.emplace_back();
    SoundSlot& slot = g_Slots[index];
    // Resetting first drops the kind and sample of an earlier use.
    slot = SoundSlot{};
    slot.used = 1;
    slot.kind = kind == 3 ? 1 : kind;
    return static_cast<int32_t>(index);
}

int32_t SoundPlatform_SlotCount() { return static_cast<int32_t>(KW_LOCAL::g_Slots.size()); }

SoundSlot* SoundPlatform_Slot(int32_t slot) {
    using namespace KW_LOCAL;
    return slot >= 0 && slot < SoundPlatform_SlotCount() ? &g_Slots[static_cast<size_t>(slot)] : nullptr;
}

void SoundPlatform_ClearSlots() { KW_LOCAL::g_Slots.clear(); }
