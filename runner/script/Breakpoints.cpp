/*
 * Keeps a fixed table of code addresses with the words found there, and swaps break words in and
 * out of the bytecode. An address is added first, which saves its word; insertion and removal then
 * only write to the code, and can be repeated because the saved word stays in the slot. Readers of
 * a block use VM_OriginalWords to see it as if no break words were written.
 */
#include "script/Breakpoints.h"

#include <cstring>

#include "core/Code.h"
#include "script/Bytecode.h"

namespace {
namespace KW_LOCAL {

BreakpointSlot g_Breakpoints[VM_BREAKPOINT_SLOTS + 1];

}  // namespace KW_LOCAL
}  // namespace

// Only the table is emptied. Break words already in the code stay there, so VM_RemoveBreakpoints
// has to run before this.
void VM_ClearAllBreakpoints() {
    for (BreakpointSlot& slot : KW_LOCAL::g_Breakpoints) slot = BreakpointSlot{0, nullptr};
}

void VM_AddBreakpoint(uint32_t* address) {
    using namespace KW_LOCAL;
    if (!address) return;
    BreakpointSlot* free = nullptr;
    // The scan goes on past a free slot, since the address may sit further along. With slot 0
    // freed and the address in slot 1, stopping early would store it twice.
    for (int32_t i = 0; i < VM_BREAKPOINT_SLOTS; ++i) {
        if (g_Breakpoints[i].address == address) return;
        if (!free && !g_Breakpoints[i].address) free = &g_Breakpoints[i];
    }
    if (free) *free = BreakpointSlot{*address, address};
}

void VM_ClearBreakpoint(uint32_t* address) {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < VM_BREAKPOINT_SLOTS; ++i) {
        if (address && g_Breakpoints[i].address == address) {
            // The saved word goes with the slot, so a break word still in the code can no longer
            // be taken out by VM_RemoveBreakpoints.
            g_Breakpoints[i] = BreakpointSlot{0, nullptr};
            return;
        }
    }
}

void VM_InsertBreakpoints() {
    using namespace KW_LOCAL;
    // What was worked out from the words before is stale now.
    Code_Changed();
    for (int32_t i = 0; i < VM_BREAKPOINT_SLOTS; ++i)
        if (g_Breakpoints[i].address) *g_Breakpoints[i].address = VM_BREAKPOINT_WORD;
}

void VM_RemoveBreakpoints() {
    using namespace KW_LOCAL;
    // What was worked out from the words before is stale now.
    Code_Changed();
    for (int32_t i = VM_BREAKPOINT_SLOTS - 1; i >= 0; --i)
        if (g_Breakpoints[i].address) *g_Breakpoints[i].address = g_Breakpoints[i].savedWord;
}

int32_t VM_BreakpointCount() {
    int32_t count = 0;
    for (int32_t i = 0; i < VM_BREAKPOINT_SLOTS; ++i) count += KW_LOCAL::g_Breakpoints[i].address != nullptr;
    return count;
}

void VM_OriginalWords(const uint8_t* code, int32_t length, uint8_t* words) {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < VM_BREAKPOINT_SLOTS; ++i) {
        const auto* at = reinterpret_cast<const uint8_t*>(g_Breakpoints[i].address);
        // The whole word must lie in the block, on a 4-byte step from its start. In a block of 12
        // bytes offsets 0, 4 and 8 pass, while 12 fails because 16 exceeds the length.
        if (at && at >= code && at + 4 <= code + length && (at - code) % 4 == 0)
            std::memcpy(words + (at - code), &g_Breakpoints[i].savedWord, 4);
    }
}

std::vector<bool> VM_InstructionStarts(const uint8_t* code, int32_t length) {
    if (!code || length < 4) return {};
    std::vector<uint8_t> words(code, code + length);
    VM_OriginalWords(code, length, words.data());
    std::vector<bool> starts(static_cast<size_t>(length / 4));
    // Sizes come from the original words, as a break word would hide the size of the instruction
    // it covers. An 8-byte instruction at 0 flags word 0, and the next flag is word 2.
    for (int32_t pc = 0; pc <= length - 4; pc += VM_InstructionSize(VM_ReadWord(words.data(), pc)))
        starts[static_cast<size_t>(pc / 4)] = true;
    return starts;
}
