#include "script/HandlerEntry.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "script/Breakpoints.h"
#include "script/Bytecode.h"
#include "script/CallLevels.h"
#include "script/BlockAnalysis.h"
#include "script/CodeAnalysis.h"
#include "script/Exceptions.h"
#include "script/Interpreter.h"
#include "script/StackEntries.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace {
namespace KW_LOCAL {

// What the handler frame does when it takes the exception: the entries to release (the top
// first) and the try's depth, as a distance from the block's end.
struct HandlerPlan {
    std::vector<VMStackEntry> released;
    int32_t tryFromEnd = 0;
};

// The typed entries of a shape (classes other than plain), by their nominal ranges, from the
// bottom up to `depth`.
struct Range {
    int32_t low, high;
    VMEntryClass cls;
    bool operator==(const Range&) const = default;
};
std::vector<Range> TypedRanges(const VMCodeAnalysis& analysis, int32_t shape, int32_t depth) {
    std::vector<Range> ranges;
    for (; shape > 0; shape = analysis.Node(shape).parent) {
        const VMShapeNode& n = analysis.Node(shape);
        if (n.depth <= depth && n.cls != VMEntryClass::Plain) ranges.push_back({n.depth - n.size, n.depth, n.cls});
    }
    return {ranges.rbegin(), ranges.rend()};
}

// Where a level of a frame stands at a throw: the level's call record, its code, the
// instruction it is executing, and where the entries beneath that instruction's operands begin
// (null: at the frame's stack pointer, before the instruction took them).
struct Level {
    CallRecord* record;
    VMBuffer* code;
    int32_t at;
    uint8_t* baseTop;
};

// The entries on the level's stack beneath the operands of the instruction it executes, the
// top first, as they lie; with `operands`, the operands too (the instruction has not run, and
// the frame's stack pointer lies above them; at the code's end, all the level holds there).
// False when the stack does not stand as the analysis has it.
bool LevelEntries(VMFrame* frame, const Level& level, const VMCodeAnalysis& analysis, std::vector<VMLevelEntry>* out,
                  bool operands = false) {
    out->clear();
    if (operands && level.at >= analysis.Length()) {
        const int32_t end = analysis.EndShape();
        return end != VMCodeAnalysis::kNotReached &&
               VM_ShapeEntries(frame, analysis, end, frame->sp, reinterpret_cast<uint8_t*>(level.record), out);
    }
    if (!analysis.Reached(level.at)) return false;
    if (operands)
        return VM_ShapeEntries(frame, analysis, analysis.ShapeAt(level.at), frame->sp,
                               reinterpret_cast<uint8_t*>(level.record), out);
    const int32_t base = analysis.BaseAt(level.at);
    uint8_t* at = level.baseTop;
    if (!at) at = frame->sp + (analysis.Node(analysis.ShapeAt(level.at)).depth - analysis.Node(base).depth);
    return VM_ShapeEntries(frame, analysis, base, at, reinterpret_cast<uint8_t*>(level.record), out);
}

// Works out what taking the exception at the try means for the level: false when the try cannot
// take it (its code cannot be followed, its handler's entry is not sound, or the stack does not
// stand where the try left it).
bool PlanHandler(VMFrame* frame, const Level& level, const TryHandlerRecord& tryRecord, int32_t target,
                 HandlerPlan* plan) {
    VMCodeAnalysis* analysis = level.code ? VM_AnalysisOf(level.code) : nullptr;
    if (!analysis || !analysis->Reached(tryRecord.hookPosition) || !analysis->IsStart(target)) return false;
    // The try's depth: beneath the operands of the instruction that ran the hook.
    const int32_t hookBase = analysis->BaseAt(tryRecord.hookPosition);
    const int32_t tryDepth = analysis->Node(hookBase).depth;
    plan->tryFromEnd = tryRecord.hookStack - (analysis->Node(analysis->ShapeAt(tryRecord.hookPosition)).depth - tryDepth);
    // The handler starts with the thrown value there.
    std::string error;
    const int32_t entry = analysis->Push(hookBase, VMEntryClass::Variable, 16);
    if (entry == VMCodeAnalysis::kNotReached || !analysis->AddEntry(target, entry, &error)) return false;
    // What the try's block left above its depth goes.
    std::vector<VMLevelEntry> entries;
    if (!LevelEntries(frame, level, *analysis, &entries)) return false;
    plan->released.clear();
    // Where the try's depth lies: on top when nothing is above it, else beneath the last entry
    // released.
    int32_t tryFromEnd = -1;
    if (tryDepth == analysis->Node(analysis->BaseAt(level.at)).depth)
        tryFromEnd = entries.empty() ? VM_FromEnd(frame, level.record) : entries.front().entry.fromEnd;
    for (const VMLevelEntry& e : entries) {
        if (e.depthBeneath < tryDepth) break;
        plan->released.push_back(e.entry);
        if (e.depthBeneath == tryDepth) tryFromEnd = e.entry.fromEnd - e.entry.size;
    }
    if (tryFromEnd != plan->tryFromEnd) return false;
    // What lies beneath the try is what the handler was followed with: each value, string and
    // with block's record the handler may take lies there.
    const std::vector<Range> expected = TypedRanges(*analysis, hookBase, tryDepth);
    const std::vector<Range> found = TypedRanges(*analysis, analysis->BaseAt(level.at), tryDepth);
    size_t k = 0;
    for (const Range& range : expected) {
        while (k < found.size() && found[k].low < range.low) {
            if (found[k].cls == VMEntryClass::With) return false;
            ++k;
        }
        if (k == found.size() || !(found[k] == range)) return false;
        ++k;
    }
    for (; k < found.size(); ++k)
        if (found[k].cls == VMEntryClass::With) return false;
    return true;
}

// The level of the frame that runs now: its own record, code and instruction.
Level CurrentLevel(VMFrame* frame) { return Level{frame->callRecord, frame->code, frame->currentInstruction, nullptr}; }

// The level that called the level given; false for the run's own level.
bool CallerLevel(VMFrame* frame, Level* level) {
    const CallRecord* record = level->record;
    if (!record->code || record->stackTop < 0) return false;
    // The caller executes the call; the call's operands ended where the callee's arguments end.
    *level = Level{reinterpret_cast<CallRecord*>(VM_StackEnd(frame) - record->stackTop), record->code,
                   record->callPosition,
                   reinterpret_cast<uint8_t*>(const_cast<CallRecord*>(record) + 1) + record->argumentShift +
                       static_cast<ptrdiff_t>(record->calleeArgumentCount) * static_cast<ptrdiff_t>(sizeof(DynValue))};
    return true;
}

// The innermost level of the frame that has a try, and how many levels lie above it; false
// when none has.
bool LevelWithTry(VMFrame* frame, Level* level, int32_t* above) {
    *level = CurrentLevel(frame);
    for (*above = 0; !level->record->tryRecord; ++*above)
        if (!CallerLevel(frame, level)) return false;
    return true;
}

// A level the exception leaves, or a run an error stopped: what its stack holds goes, the
// operands of its instruction with `operands` (a level whose stack cannot be told keeps it).
void ReleaseLevel(VMFrame* frame, const Level& level, bool operands = false) {
    VMCodeAnalysis* analysis = level.code ? VM_AnalysisOf(level.code) : nullptr;
    std::vector<VMLevelEntry> entries;
    if (!analysis || !LevelEntries(frame, level, *analysis, &entries, operands)) return;
    std::vector<VMStackEntry> released;
    for (const VMLevelEntry& e : entries) released.push_back(e.entry);
    VM_ReleaseStackEntries(frame, released);
}

// Releases the stacks of the levels above the given number of the frame's levels (all: -1).
void ReleaseLevelsAbove(VMFrame* frame, int32_t levels) {
    Level level = CurrentLevel(frame);
    for (int32_t k = 0; k != levels; ++k) {
        ReleaseLevel(frame, level);
        if (!CallerLevel(frame, &level)) return;
    }
}

}  // namespace KW_LOCAL
}  // namespace

bool VM_DispatchToHandler() {
    using namespace KW_LOCAL;
    for (VMFrame* frame = g_pVMCurrentFrame; frame; frame = frame->previous) {
        Level level;
        int32_t above;
        if (!LevelWithTry(frame, &level, &above)) continue;
        // The innermost try of the level: its catch target, else its finally target. One that
        // cannot take the exception passes it to the frames outside.
        const TryHandlerRecord& tryRecord = *level.record->tryRecord;
        const int32_t target = tryRecord.catchTarget != -1 ? tryRecord.catchTarget : tryRecord.finallyTarget;
        HandlerPlan plan;
        if (target == -1 || !PlanHandler(frame, level, tryRecord, target, &plan)) continue;
        // The frames inside end their levels (their loops leave as the exception passes), and so
        // do the levels above the try's in its own frame; what their stacks hold goes with them.
        for (VMFrame* inner = g_pVMCurrentFrame; inner != frame; inner = inner->previous) {
            ReleaseLevelsAbove(inner, -1);
            while (inner->callDepth > 0) VM_ReturnFromCall(inner);
        }
        ReleaseLevelsAbove(frame, above);
        for (int32_t k = 0; k < above; ++k) VM_ReturnFromCall(frame);
        frame->pc = target;
        g_JSException.handlerFrame = frame;
        g_JSException.handlerStackPosition = plan.tryFromEnd;
        frame->handlerReleases = std::move(plan.released);
        g_JSException.pendingFlag = true;
        return true;
    }
    return false;
}

uint8_t* VM_EnterHandler(VMFrame* frame) {
    // What the try's block left above its depth goes; leaving a with block gives self and other
    // back as the block found them.
    VM_ReleaseStackEntries(frame, frame->handlerReleases);
    frame->handlerReleases.clear();
    // The handler gets its own copy: a finally block that rethrows throws the value again.
    uint8_t* sp = VM_StackEnd(frame) - g_JSException.handlerStackPosition - sizeof(DynValue);
    DynValue thrown = DynValue_Undefined();
    DynValue_Assign(&thrown, &g_JSException.pending);
    VM_StoreEntry(sp, thrown);
    g_JSException.pendingFlag = false;
    g_JSException.handlerFrame = nullptr;
    frame->sp = sp;
    VM_CountBranch();
    return sp;
}

void VM_ReleaseStoppedRun(VMFrame* frame) {
    using namespace KW_LOCAL;
    if (!frame->stopped || frame->stoppedFromEnd < 0) return;
    frame->sp = VM_StackEnd(frame) - frame->stoppedFromEnd;
    // The level that ran the instruction; its operands too when it never ran.
    Level level = CurrentLevel(frame);
    ReleaseLevel(frame, level, frame->stoppedBeforeInstruction);
    while (CallerLevel(frame, &level)) ReleaseLevel(frame, level);
    // The stop left no call depth to count the levels by: their records do.
    while (frame->callRecord->code && frame->callRecord->stackTop >= 0) {
        ++frame->callDepth;
        VM_ReturnFromCall(frame);
    }
}
