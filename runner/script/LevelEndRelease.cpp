/*
 * Finds out what a finished call level still holds on the value stack and releases it. Both entry
 * points ask the code's analysis which shape the stack has at the ending instruction, step past
 * the result where there is one, and hand the remaining shape and its top to ReleaseShape, which
 * releases its entries up to the call record. With no code, no analysis or an unreached offset
 * they return with the stack untouched.
 */
#include "script/LevelEndRelease.h"

#include <vector>

#include "core/DynValue.h"
#include "script/BlockAnalysis.h"
#include "script/CodeAnalysis.h"
#include "script/StackEntries.h"
#include "script/VMFrame.h"

namespace {
namespace KW_LOCAL {

// Releases the entries of the shape lying from `top` to the level's call record.
void ReleaseShape(VMFrame* frame, const VMCodeAnalysis& analysis, int32_t shape, uint8_t* top) {
    std::vector<VMLevelEntry> entries;
    if (!VM_ShapeEntries(frame, analysis, shape, top, reinterpret_cast<uint8_t*>(frame->callRecord), &entries)) return;
    std::vector<VMStackEntry> released;
    released.reserve(entries.size());
    for (const VMLevelEntry& e : entries) released.push_back(e.entry);
    VM_ReleaseStackEntries(frame, released);
}

}  // namespace KW_LOCAL
}  // namespace

void VM_ReleaseBeneathReturn(VMFrame* frame, uint8_t* sp) {
    const int32_t at = frame->currentInstruction;
    const VMCodeAnalysis* analysis = frame->code ? VM_AnalysisOf(frame->code) : nullptr;
    if (!analysis || !analysis->Reached(at)) return;
    const int32_t base = analysis->BaseAt(at);
    // The stack grows towards lower addresses, so what lies beneath the returned entry starts
    // higher up: at sp plus the depth the "ret" entry adds over its base shape.
    KW_LOCAL::ReleaseShape(frame, *analysis, base, sp + (analysis->Node(analysis->ShapeAt(at)).depth - analysis->Node(base).depth));
}

void VM_ReleaseLeftAtEnd(VMFrame* frame, uint8_t* sp, int32_t at, bool keepResult) {
    const VMCodeAnalysis* analysis = frame->code ? VM_AnalysisOf(frame->code) : nullptr;
    if (!analysis) return;
    int32_t shape = VMCodeAnalysis::kNotReached;
    if (at >= analysis->Length()) shape = analysis->EndShape();
    else if (analysis->Reached(at)) shape = analysis->ShapeAt(at);
    if (shape == VMCodeAnalysis::kNotReached) return;
    // Shape and sp have to move together: dropping the top node without skipping its DynValue
    // would make ReleaseShape read the result as the entry beneath it.
    if (keepResult && shape > 0 && analysis->Node(shape).cls == VMEntryClass::Variable) {
        shape = analysis->Node(shape).parent;
        sp += sizeof(DynValue);
    }
    KW_LOCAL::ReleaseShape(frame, *analysis, shape, sp);
}
