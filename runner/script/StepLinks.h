// The table of a block's fused steps and calls of scripts by pc, the links it keeps from each
// fused step to the one that follows it, and the run of a chain of fused steps along those
// links.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Code.h"
#include "script/CallSites.h"
#include "script/FusedSteps.h"
#include "script/Interpreter.h"
#include "script/QuickState.h"
#include "script/VMFrame.h"

namespace exec_loop {

// The fused steps of a block at the offsets of one remainder by 4 (every pc of a stretch run
// inline has the same: sizes and branches move by whole words), by pc / 4: 0 for none, else
// the step's place (place 0 is unused); and the block's calls of scripts. Made from the words
// as they were when it was made: stale when the block's data or length changed or anything
// code runs from changed since (g_CodeChanges, which moves too when a table is replaced, so
// that a table remembered with the count it was current at is not used after it is freed).
struct FusedSteps final : VMBufferTable {
    const uint8_t* data;
    int32_t length;
    int32_t remainder;
    uint32_t changes;
    std::vector<uint16_t> byWord;
    std::vector<FusedStep> steps;
    // The same for the calls of scripts: by pc / 4, 0 or the site's place in sites.
    std::vector<uint16_t> siteByWord;
    mutable std::vector<ScriptCallSite> sites;
};

// Makes the block's fused steps at the offsets of pc's remainder.
const FusedSteps* MakeFusedSteps(VMBuffer* buffer, const uint8_t* code, int32_t length, int32_t pc);

// True when the table was made from the block's words as they are now, for pc's remainder.
inline bool Fresh(const FusedSteps* table, const uint8_t* code, int32_t length, int32_t pc) {
    return table->data == code && table->length == length && table->remainder == (pc & 3) &&
           table->changes == g_CodeChanges;
}

// The block's fused steps at the offsets of pc's remainder, made now when missing or stale.
inline const FusedSteps* FusedStepsOf(VMBuffer* buffer, const uint8_t* code, int32_t length, int32_t pc) {
    const auto* table = static_cast<const FusedSteps*>(buffer->m_pStepTable.get());
    if (table && Fresh(table, code, length, pc)) [[likely]]
        return table;
    return MakeFusedSteps(buffer, code, length, pc);
}

// At pc a "push.l" or "push.b" of `value`, which holds a real or a bool, that starts the fused
// step at place n of the table. Runs that step, and the ones each lands on for as long as the next one's value holds a
// real or a bool; answers the pc after the last one run (where one could not run its
// instructions go one by one), or -1 when none ran, and leaves sp where the steps left the
// stack. The branch count is kept in a register meanwhile (the steps call nothing). `table`
// is the block's table as the level looked it up. Inlined into the push steps, which spares a call on every script
// call; each step ends with its own jump, so the chain's registers are its own.
// FromArgument: the first step reads an argument, whose value a later step of the chain reading
// the same argument takes again. `last` is the last step run when what follows it is no step
// (a call or "ret" that follows always is none), else null.
template <bool FromArgument>
[[gnu::always_inline]] inline int32_t RunFusedSteps(const FusedSteps& table, uint32_t n, const DynValue* value,
                                                    uint8_t*& stack, const QuickState& state, const FusedStep*& last) {
    // Copies the stores cannot reach, so they stay in registers.
    const QuickState q = state;
    uint8_t* sp = stack;
    uint32_t branches = g_VMBranchCount;
    int32_t ran = -1;
    last = nullptr;
    // The last argument read and its value: the steps change no argument, so a step reading the
    // same one again takes the value found before.
    // The steps' array in a register: the stores the steps make could otherwise be the vector's.
    const FusedStep* const all = table.steps.data();
    uint32_t argumentRef = FromArgument ? all[n].ref : 0;
    const DynValue* argument = value;
    double left = value->real, argumentReal = left;
    const FusedStep* current = &all[n];
    for (;;) {
        StepLink link;
        const int32_t after = RunFusedStep(*current, left, value, sp, q, branches, n, link);
        if (after < 0) break;
        ran = after;
        // The next step's address from this one's where it can be: the test of the link is
        // foreseen, so the next step starts without waiting for its place to be read.
        if (link == StepLink::Next) {
            ++current;
        } else if (link == StepLink::Previous) {
            --current;
        } else if (n != 0) {
            current = &all[n];
        } else {
            last = current;
            break;
        }
        const FusedStep& step = *current;
        if (FromArgument && step.fromArgument && step.ref == argumentRef) {
            value = argument;
            left = argumentReal;
            continue;
        }
        value = FusedStepValue(step, q);
        if (!value) break;
        left = value->real;
        if (FromArgument && step.fromArgument) {
            argumentRef = step.ref;
            argument = value;
            argumentReal = left;
        }
    }
    g_VMBranchCount = branches;
    stack = sp;
    return ran;
}

}  // namespace exec_loop
