// The links from the dispatch loop's calls to the levels they start: where a called script's
// level starts (CalleeStart), and what a call of a script (ScriptCallSite) and a method call
// `o.m(...)` (MethodCallSite) remember of their last callee, with when it still holds.
#pragma once
#include <cstdint>

#include "core/Code.h"
#include "core/DebuggerLink.h"
#include "core/ObjectBase.h"
#include "core/VariableList.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/FunctionCalls.h"
#include "script/ObjectScopeInstructions.h"
#include "script/QuickObjectSteps.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace exec_loop {

struct FusedSteps;

// Where a called script's level starts: its bytecode block and entry offset, its table of fused
// steps when current, and the place in it of a fused step at the entry offset (0 for none).
struct CalleeStart {
    VMBuffer* buffer = nullptr;
    int32_t entry = 0;
    const FusedSteps* steps = nullptr;
    uint16_t entryPlace = 0;

    // Finds them for the code, which has bytecode to run. The table is made now when the block
    // has none, but a stale one is left for the callee's level to make again (it may be the
    // table the asking site lies in).
    void Find(CCode* code);
};

// What a "call" of a script remembers of the script table's answer for its index: the callee's
// code with the bytecode block, entry offset and table of fused steps it had then, or no code
// (the call then asks the table again and answers as a call of a missing script or one without
// code). Good while nothing that code runs from changed (g_CodeChanges) and the table's hooks
// are the same.
struct ScriptCallSite {
    int32_t index = 0;  // the script's index in the script table
    uint32_t changes = 0;  // g_CodeChanges when filled
    decltype(JSScriptTableHooks::record) record = nullptr;  // null until filled
    decltype(JSScriptTableHooks::code) codeOf = nullptr;
    CCode* code = nullptr;
    CalleeStart start;

    bool Current() const {
        return changes == g_CodeChanges && record == g_JSScriptTableHooks.record &&
               codeOf == g_JSScriptTableHooks.code;
    }
    void Fill();
};

// The words of a method call `o.m(...)` after the push of o: "dup.v 0", "push.v $m$ [-9]" (its
// operand word follows) and "call.v n".
constexpr uint32_t kDupTop = static_cast<uint32_t>(VM_OP_DUP) << 24 | static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16;
constexpr uint32_t kPushPropertyMask = 0xFF0FFFFFu;
constexpr uint32_t kPushProperty = static_cast<uint32_t>(VM_OP_PUSH) << 24 |
                                   static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16 |
                                   static_cast<uint16_t>(VM_SCOPE_PROPERTY);
constexpr uint32_t kCallValueMask = 0xFF0F0000u;
constexpr uint32_t kCallValue = static_cast<uint32_t>(VM_OP_CALLV) << 24 | static_cast<uint32_t>(VM_TYPE_VARIABLE) << 16;
// The bytes from the "dup.v 0" to the instruction after the "call.v".
constexpr int32_t kMethodCallBytes = 16;
static_assert(VM_EXTRA_OPERAND_BIT & kPushProperty, "the property's push carries its operand");

// What a method call site (by its "dup.v 0") remembers of its last call: the property's lookup
// in the struct's property list, the function's script body, and the script's code with where
// its level starts. The lookup holds while the struct's list is the same in the same shape and
// the name tables stay as they were; the body while the function's list is the same in the same
// shape and holds the same script; the code while nothing code runs from changed
// (g_CodeChanges) and the script table's hooks are the same.
struct MethodCallSite {
    const uint8_t* at = nullptr;  // the "dup.v 0" served
    uint32_t ref = 0;             // the property's operand
    const CVariableList* list = nullptr;
    uint64_t shape = 0;
    uint32_t nameChanges = 0;
    bool declared = false;
    const VariableListEntry* entry = nullptr;
    const CVariableList* bodyList = nullptr;  // null until the rest is filled
    uint64_t bodyShape = 0;
    const DynValue* body = nullptr;
    void* script = nullptr;
    uint32_t changes = 0;
    decltype(JSScriptTableHooks::code) codeOf = nullptr;
    CCode* code = nullptr;
    CalleeStart start;

    // The code a call of the property the struct holds would run as a plain script call does (see
    // VM_PlainMethodCode), or null when the property is no such function.
    [[gnu::always_inline]] CCode* Callee(const ZUObjectBase* object, VMFrame* frame) {
        const CVariableList* properties = object->m_pProperties;
        if (properties && (properties != list || properties->m_Shape != shape || nameChanges != g_VariableNameChanges ||
                           declared != g_VariablesDeclared)) [[unlikely]]
            return Fill(object, frame);
        const DynValue* value = VM_OwnPropertyValue(object, properties ? entry : nullptr, VariableRef{ref}.Id());
        if (!value || value->Kind() != VALUE_OBJECT || !value->obj) return nullptr;
        const ZUObjectBase* function = value->obj;
        const CVariableList* functionList = function->m_pProperties;
        if (functionList != bodyList || !functionList || functionList->m_Shape != bodyShape ||
            body->Kind() != VALUE_PTR || body->ptr != script || changes != g_CodeChanges ||
            codeOf != g_JSScriptTableHooks.code || g_DebuggerStep.socketPresent) [[unlikely]]
            return Fill(object, frame);
        return code;
    }
    CCode* Fill(const ZUObjectBase* object, VMFrame* frame);
};

// What a read of a named property of the object on top ("push.v" of scope -9, no array index)
// remembers of its last lookup (by the address of its "push.v"), as a method call site does.
struct PropertyReadSite : PropertyLookupSite {

    // The read as VM_QuickPushProperty makes it: the property's value in place of the object
    // when the object holds it itself as a number or an object that is no accessor; null, with
    // nothing done, otherwise.
    [[gnu::always_inline]] uint8_t* Push(uint32_t word, uint8_t* sp, const uint8_t* here, const uint8_t* top,
                                         VMFrame* frame) {
        if (!VM_HasExtraOperand(word)) return nullptr;
        const uint32_t operand = VM_ReadWord(here, 4);
        if ((operand & 0xE0000000u) != 0xA0000000u || top - sp < static_cast<ptrdiff_t>(sizeof(DynValue)))
            return nullptr;
        const DynValue objectValue = VM_LoadEntry(sp);
        if (objectValue.Kind() != VALUE_OBJECT || !objectValue.obj) return nullptr;
        const ZUObjectBase* object = objectValue.obj;
        const int32_t id = VariableRef{operand}.Id();
        const CVariableList* properties = object->m_pProperties;
        if (properties && !Holds(here, operand, properties)) [[unlikely]]
            Fill(here, operand, properties, frame);
        const DynValue* value = VM_OwnPropertyValue(object, properties ? entry : nullptr, id);
        if (!value || !VM_QuickPropertyValue(*value)) return nullptr;
        ArrayBoundsError.failed = false;
        VM_StoreEntry(sp, *value);
        return sp;
    }
};

}  // namespace exec_loop
