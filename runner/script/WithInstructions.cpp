// With blocks: "pushenv" collects the instances a target names, saves self and other on the
// value stack and makes the first instance self (or jumps to the block's "popenv" when there
// is none); "popenv" makes the next one self and jumps back to the body, or restores self and
// other when they are used up.
//
// The record "pushenv" leaves, in pointer-sized words from the stack pointer upward:
//   inline form: the instances still to visit (none or one), 0, saved other, saved self;
//   array form:  -1, the cursor (one past the next element to visit), the instance array,
//                saved other, saved self.
// Element 0 of the array is null and ends the walk; the others are visited from the last
// collected back to the first.
#include <cstring>
#include <utility>
#include <vector>

#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectDef.h"
#include "core/Variables.h"
#include "core/WithLoop.h"
#include "script/Bytecode.h"
#include "script/OperatorInstructions.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"

namespace {
namespace KW_LOCAL {

using Word = uintptr_t;
constexpr Word kArrayForm = ~static_cast<Word>(0);
// The type byte of "popenv" that leaves the block early ("break" or "exit" out of it).
constexpr uint32_t kLeaveEarly = 0xF0;
// Bit 23 of "pushenv": the target is an object value on the stack.
constexpr uint32_t kObjectTarget = 1u << 23;

Word Read(const uint8_t* sp, int32_t index) {
    Word w;
    std::memcpy(&w, sp + index * sizeof(Word), sizeof w);
    return w;
}

uint8_t* PushWord(uint8_t* sp, Word w) {
    sp -= sizeof w;
    std::memcpy(sp, &w, sizeof w);
    return sp;
}

template <typename T>
Word WordOf(T* p) {
    return reinterpret_cast<Word>(p);
}

// The frame's self as the record keeps it: instances by their object base.
void* SelfOf(CInstance* instance) { return static_cast<ZUObjectBase*>(instance); }

bool Holds(uint8_t* sp, VMFrame* frame, int32_t words) {
    return static_cast<ptrdiff_t>(words * sizeof(Word)) <= reinterpret_cast<uint8_t*>(frame->callRecord) - sp;
}

// Moves the run to the word the branch offset names; an offset that leaves the code stops it.
void Jump(uint32_t word, VMFrame* frame) {
    const int64_t target = static_cast<int64_t>(frame->pc) + 4 * static_cast<int64_t>(VM_BranchOffset(word)) - 4;
    if (target < 0 || target > frame->codeLength) {
        VM_Error(frame, "Branch outside the code in %s", VM_LevelName(frame) ? VM_LevelName(frame) : "<unknown>");
        return;
    }
    frame->pc = static_cast<int32_t>(target);
}

// Saves self (deepest) and other.
uint8_t* SaveSelfAndOther(uint8_t* sp, VMFrame* frame) {
    sp = PushWord(sp, WordOf(frame->self));
    return PushWord(sp, WordOf(frame->other));
}

// Ends the record: restores other and self from the two words at sp and pops them.
uint8_t* Restore(uint8_t* sp, VMFrame* frame) {
    frame->other = reinterpret_cast<void*>(Read(sp, 0));
    frame->self = reinterpret_cast<void*>(Read(sp, 1));
    return sp + 2 * sizeof(Word);
}

// Places n collected instances (collection order) and makes the first to visit self; n = 0
// jumps to the block's end. targets[0] is null and targets[1..n] the instances.
uint8_t* Place(uint32_t word, uint8_t* sp, VMFrame* frame, CInstance** targets, int32_t n, bool* keepTargets) {
    *keepTargets = false;
    if (n >= 3) {
        *keepTargets = true;
        frame->self = SelfOf(targets[n]);
        sp = PushWord(sp, WordOf(targets));
        sp = PushWord(sp, WordOf(targets + n));
        return PushWord(sp, kArrayForm);
    }
    sp = PushWord(sp, 0);
    if (n == 0) {
        Jump(word, frame);
    } else {
        if (n == 2) sp = PushWord(sp, WordOf(SelfOf(targets[2])));
        frame->self = SelfOf(targets[1]);
    }
    return sp;
}

// Collects the live instances of the room's active list in list order.
uint8_t* CollectAll(uint32_t word, uint8_t* sp, VMFrame* frame) {
    std::vector<CInstance*> live;
    InstanceList* list = g_InstanceHooks.activeList ? g_InstanceHooks.activeList() : nullptr;
    for (CInstance* i = list ? list->first : nullptr; i; i = i->m_pNext)
        if (Instance_IsLive(i)) live.push_back(i);
    const int32_t n = static_cast<int32_t>(live.size());
    auto* targets = static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(n + 1)));
    targets[0] = nullptr;
    for (int32_t k = 0; k < n; ++k) targets[k + 1] = live[static_cast<size_t>(k)];
    bool keep = false;
    sp = Place(word, sp, frame, targets, n, &keep);
    if (!keep) MEM_FREE(targets);
    return sp;
}

// Adds the live instances of the list whose object is exactly the index to the visit list.
void AddLiveOfIndex(const PointerList& list, int32_t objectIndex) {
    for (int32_t k = 0; k < list.count; ++k) {
        auto* i = static_cast<CInstance*>(list.items[k]);
        if (i && i->m_ObjectIndex == objectIndex && Instance_IsLive(i)) VisitList_TestAndAdd(i);
    }
}

// Collects an object's instances (its own list, which holds its descendants' too, then the
// instances changed into it and those reactivated), each once.
uint8_t* CollectObject(uint32_t word, uint8_t* sp, VMFrame* frame, int32_t index) {
    CObjectDef* object = ObjectMap_Find(index);
    if (!object) {
        sp = PushWord(sp, 0);
        Jump(word, frame);
        return sp;
    }
    VisitList_Clear();
    for (ObjectInstanceLink* l = object->m_AllInstances.first; l && l->instance; l = l->next)
        if (Instance_IsLive(l->instance)) VisitList_TestAndAdd(l->instance);
    AddLiveOfIndex(g_ChangedObjectList, index);
    AddLiveOfIndex(g_ReactivatedList, index);
    const int32_t n = VisitList_Count();
    auto* targets = static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(n + 1)));
    CInstance* last = nullptr;
    VisitList_CopyOut(targets, &last);
    VisitList_Clear();
    bool keep = false;
    sp = Place(word, sp, frame, targets, n, &keep);
    if (!keep) MEM_FREE(targets);
    return sp;
}

uint8_t* PushObjectTarget(uint32_t word, uint8_t* sp, VMFrame* frame) {
    if (static_cast<ptrdiff_t>(sizeof(DynValue)) > reinterpret_cast<uint8_t*>(frame->callRecord) - sp)
        return VM_StackUnderflow(sp, frame);
    DynValue value;
    std::memcpy(&value, sp, sizeof value);
    sp += sizeof value;
    if (value.Kind() != VALUE_OBJECT) {
        DynValue_Free(&value);
        VM_Error(frame, "FOo");
        return sp;
    }
    sp = SaveSelfAndOther(sp, frame);
    sp = PushWord(sp, 0);
    frame->other = frame->self;
    frame->self = value.obj;
    return VM_GrowStack(sp, frame);
}

}  // namespace KW_LOCAL
}  // namespace

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    if (word & kObjectTarget) return PushObjectTarget(word, sp, frame);
    if (4 > reinterpret_cast<uint8_t*>(frame->callRecord) - sp) return VM_StackUnderflow(sp, frame);
    int32_t target;
    std::memcpy(&target, sp, 4);
    sp += 4;
    if (target == TARGET_GLOBAL || target == TARGET_LOCAL) {
        VM_Error(frame, "Cannot use %s in with statement", target == TARGET_GLOBAL ? "global" : "local");
        return sp;
    }
    sp = SaveSelfAndOther(sp, frame);
    if (target == TARGET_SELF || target == -6) {
        sp = PushWord(sp, 0);
        frame->other = frame->self;
    } else if (target == TARGET_OTHER) {
        sp = PushWord(sp, 0);
        std::swap(frame->self, frame->other);
    } else if (target == TARGET_ALL) {
        frame->other = frame->self;
        sp = CollectAll(word, sp, frame);
    } else if (target >= TARGET_INSTANCE_ID_BASE) {
        sp = PushWord(sp, 0);
        CInstance* instance = InstanceMap_Find(target);
        if (instance && Instance_IsLive(instance)) {
            frame->other = frame->self;
            frame->self = SelfOf(instance);
        } else {
            Jump(word, frame);
        }
    } else if (target >= 0) {
        frame->other = frame->self;
        sp = CollectObject(word, sp, frame, target);
    } else {
        // Noone and the other negative targets visit nothing.
        sp = PushWord(sp, 0);
        Jump(word, frame);
    }
    return VM_GrowStack(sp, frame);
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    using namespace KW_LOCAL;
    if (!Holds(sp, frame, 3)) return VM_StackUnderflow(sp, frame);
    const bool early = ((word >> 16) & 0xFF) == kLeaveEarly;
    if (Read(sp, 0) == kArrayForm) {
        if (!Holds(sp, frame, 5)) return VM_StackUnderflow(sp, frame);
        auto* targets = reinterpret_cast<CInstance**>(Read(sp, 2));
        auto* cursor = reinterpret_cast<CInstance**>(Read(sp, 1));
        if (!early && cursor > targets) {
            --cursor;
            if (*cursor) {
                frame->self = SelfOf(*cursor);
                const Word w = WordOf(cursor);
                std::memcpy(sp + sizeof(Word), &w, sizeof w);
                Jump(word, frame);
                return sp;
            }
        }
        MEM_FREE(targets);
        return Restore(sp + 3 * sizeof(Word), frame);
    }
    if (early) {
        // Skip the instances not visited, then the 0 word.
        while (Read(sp, 0) != 0) {
            sp += sizeof(Word);
            if (!Holds(sp, frame, 3)) return VM_StackUnderflow(sp, frame);
        }
        return Restore(sp + sizeof(Word), frame);
    }
    const Word next = Read(sp, 0);
    sp += sizeof(Word);
    if (next == 0) return Restore(sp, frame);
    frame->self = reinterpret_cast<void*>(next);
    Jump(word, frame);
    return sp;
}
