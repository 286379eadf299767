/*
 * Turns the analysis's picture of a call level's stack into concrete entries and gives up what
 * they hold. VM_ShapeEntries walks the shape from its top node through the parents, moving one
 * address down the list by each entry's size. VM_ReleaseStackEntries takes such a list in order
 * and leaves the stack pointer alone.
 */
#include "script/StackEntries.h"

#include <cstring>

#include "core/MemoryManager.h"
#include "script/CallLevels.h"
#include "script/Bytecode.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace {
namespace KW_LOCAL {

using Word = uintptr_t;
constexpr Word kArrayForm = ~static_cast<Word>(0);

// Copied bytewise, since 4-byte entries can leave a record off a word boundary.
Word ReadWord(const uint8_t* at) {
    Word w;
    std::memcpy(&w, at, sizeof w);
    return w;
}

// The bytes of the with block's record whose top lies at `at` (the instances still to visit, a 0
// word, other, self; or the array form's five words); 0 when it does not end above `bottom`.
int32_t WithRecordSize(const uint8_t* at, const uint8_t* bottom) {
    const auto holds = [&](size_t words) { return static_cast<size_t>(bottom - at) >= words * sizeof(Word); };
    if (!holds(1)) return 0;
    if (ReadWord(at) == kArrayForm) return holds(5) ? static_cast<int32_t>(5 * sizeof(Word)) : 0;
    size_t words = 0;
    // Two instances with 8-byte words: the 0 is found at words = 2, so the size is (2 + 3) * 8 =
    // 40.
    while (holds(words + 3)) {
        if (ReadWord(at + words * sizeof(Word)) == 0) return static_cast<int32_t>((words + 3) * sizeof(Word));
        ++words;
    }
    return 0;
}

}  // namespace KW_LOCAL
}  // namespace

bool VM_ShapeEntries(VMFrame* frame, const VMCodeAnalysis& analysis, int32_t shape, uint8_t* top, uint8_t* bottom,
                     std::vector<VMLevelEntry>* out) {
    out->clear();
    uint8_t* at = top;
    if (at < frame->stack || at > bottom) return false;
    for (; shape > 0; shape = analysis.Node(shape).parent) {
        const VMShapeNode n = analysis.Node(shape);
        const int32_t size = n.cls == VMEntryClass::With ? KW_LOCAL::WithRecordSize(at, bottom) : n.size;
        if (size <= 0 || bottom - at < size) return false;
        // The depth uses the analysis's own size, not the measured one, so it stays comparable
        // with other analysis depths.
        out->push_back({{VM_FromEnd(frame, at), size, n.cls}, n.depth - n.size});
        at += size;
    }
    // Bytes left over also mean a mismatch; out is then filled but describes nothing reliable.
    return at == bottom;
}

void VM_ReleaseStackEntries(VMFrame* frame, const std::vector<VMStackEntry>& entries) {
    using namespace KW_LOCAL;
    for (const VMStackEntry& entry : entries) {
        uint8_t* at = VM_StackEnd(frame) - entry.fromEnd;
        switch (entry.cls) {
        case VMEntryClass::Variable: {
            DynValue value = VM_LoadEntry(at);
            VM_FreeValue(&value);
            VM_StoreEntry(at, DynValue_Undefined());
            break;
        }
        case VMEntryClass::String: {
            uint32_t handle;
            std::memcpy(&handle, at, 4);
            if (SharedText* record = VM_StringRecord(handle)) SharedText_Release(record);
            VM_ReleaseStringHandle(handle);
            std::memset(at, 0, 4);
            break;
        }
        case VMEntryClass::With:
            if (ReadWord(at) == kArrayForm) MEM_FREE(reinterpret_cast<void*>(ReadWord(at + 2 * sizeof(Word))));
            // Both forms end in other, then self. With nested blocks the outermost record comes
            // last, so its pair is what remains.
            frame->other = reinterpret_cast<void*>(ReadWord(at + entry.size - 2 * sizeof(Word)));
            frame->self = reinterpret_cast<void*>(ReadWord(at + entry.size - sizeof(Word)));
            break;
        case VMEntryClass::Plain:
            break;
        }
    }
}
