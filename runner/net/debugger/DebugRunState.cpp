/*
 * Writes the state of the game into a reply as consecutive sections. Debug_WriteVMState starts
 * with the current frame and its call stack and goes on through globals, log output, structure
 * counts, instances, render state, surfaces and error text, while Debug_WriteRunState is a short
 * form without a frame. No section lengths are written here, so the order of the calls is the
 * format. A section the flags leave out still puts down a marker, so that what follows can be
 * found.
 */
#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/ScriptArguments.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "net/debugger/DebugOutput.h"
#include "net/debugger/DebugReadouts.h"
#include "net/debugger/DebugWire.h"
#include "script/CodeReference.h"
#include "script/Interpreter.h"
#include "script/VMFrame.h"
#include "storage/DSHandles.h"

namespace {
namespace KW_LOCAL {

// Sent as the count ahead of the render state. Its last three words are written by hand in
// Debug_WriteRenderState, so adding or dropping one there means changing this number too.
constexpr uint32_t RENDER_STATE_WORDS = 35;

// The instance a frame's self or other is, when it is one.
CInstance* AsInstance(void* object) {
    auto* base = static_cast<ZUObjectBase*>(object);
    // The kind is checked before the downcast, as self and other may be objects that are not
    // instances; null stays null.
    return base && base->m_ObjectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(base) : nullptr;
}

uint32_t IdOf(void* object) {
    const CInstance* instance = AsInstance(object);
    return instance ? static_cast<uint32_t>(instance->m_ID) : 0;
}

// The values that lie count 16-byte entries from the distance given from the end of the
// frame's stack block; null when they do not lie whole inside it (a -1 distance is none).
const DynValue* StackValues(const VMFrame* frame, int32_t distance, int32_t count) {
    // Distances count back from the end of the block. With a stackSize of 4096, a distance of 64
    // and a count of 4, the values need 64 bytes, just fit, and start at stack + 4032. The product
    // is taken in 64 bits so that a large count cannot overflow.
    if (distance < 0 || count < 0 || distance > frame->stackSize ||
        static_cast<int64_t>(count) * 16 > distance)
        return nullptr;
    return reinterpret_cast<const DynValue*>(frame->stack + frame->stackSize - distance);
}

// u32 count, then each argument as a value (a count of 0 when the arguments are not there).
void WriteArguments(IBuffer* buffer, int32_t count, const DynValue* arguments) {
    if (!arguments || count < 0) count = 0;
    Debug_WriteU32(buffer, static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) Debug_WriteValue(buffer, &arguments[i]);
}

void WriteSurfaceList(IBuffer* buffer, bool include) {
    if (!include) {
        Debug_WriteU32(buffer, 0);
        return;
    }
    Debug_WriteS32(buffer, g_TextureCount);
    // With a texture count below 1 the section ends here, so the application surface and the ids
    // follow only a count of 1 or more.
    if (g_TextureCount < 1) return;
    Debug_WriteS32(buffer, g_ApplicationSurface);
    const std::vector<int32_t> ids = Surface_Ids();
    Debug_WriteU32(buffer, static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids) Debug_WriteU32(buffer, static_cast<uint32_t>(id));
}

void WriteFrame(IBuffer* buffer, VMFrame* frame, int32_t flags) {
    if (!frame) {
        // All ones in the place of the code reference stand for no frame, and the rest of the
        // frame section is left out.
        Debug_WriteU64(buffer, ~uint64_t{0});
        return;
    }
    Debug_WriteU64(buffer, VM_CodeReferenceOfBytecode(frame->code));
    Debug_WriteU32(buffer, static_cast<uint32_t>(frame->pc));
    Debug_WriteU32(buffer, IdOf(frame->self));
    Debug_WriteU32(buffer, IdOf(frame->other));
    const ZUObjectBase* locals = VM_FrameLocals(frame);
    // Called even without locals or without the flag, because it then leaves a count of 0 that
    // keeps the fields after it in place.
    Debug_WriteVariables(buffer, locals ? locals->m_pSlots : nullptr, (flags & DEBUG_STATE_LOCALS) != 0,
                         DEBUG_LOCAL_VARIABLE_BASE, locals ? locals->m_SlotCount : 0);
    CInstance* self = AsInstance(frame->self);
    // The word says whether an instance follows. It is 0 as well when the flag is set but self is
    // no instance.
    if ((flags & DEBUG_STATE_SELF) && self) {
        Debug_WriteU32(buffer, 1);
        Debug_WriteInstance(buffer, self);
    } else {
        Debug_WriteU32(buffer, 0);
    }
    Debug_WriteCallStack(buffer, frame, (flags & DEBUG_STATE_CALL_STACK) != 0);
}

}  // namespace KW_LOCAL
}  // namespace

// The words carry neither a count nor their kinds, so the order of this list is part of the
// format.
void Debug_WriteDsCounts(IBuffer* buffer) {
    for (DSKind kind : {DS_KIND_LIST, DS_KIND_STACK, DS_KIND_MAP, DS_KIND_QUEUE, DS_KIND_PRIORITY, DS_KIND_GRID})
        Debug_WriteU32(buffer, static_cast<uint32_t>(DS_TableCount(kind)));
}

void Debug_WriteRenderState(IBuffer* buffer, bool include) {
    if (!include) {
        Debug_WriteU32(buffer, 0);
        return;
    }
    Debug_WriteU32(buffer, KW_LOCAL::RENDER_STATE_WORDS);
    RenderStateCache::WriteStates(buffer);
    Debug_WriteU32(buffer, g_DrawColour.colour);
    Debug_WriteU32(buffer, g_DrawColour.alpha);
    Debug_WriteU32(buffer, g_DrawState.mode3D ? 1 : 0);
}

void Debug_WriteCallStack(IBuffer* buffer, VMFrame* frame, bool include) {
    using namespace KW_LOCAL;
    if (!include) {
        // An included section starts with an argument count, which may be 0, so all ones mark the
        // section that was not asked for.
        Debug_WriteU32(buffer, 0xFFFFFFFFu);
        return;
    }
    // The running level's arguments come from the interpreter's globals; those of the callers come
    // from their records below.
    WriteArguments(buffer, g_ScriptArgumentCount, g_pScriptArguments);
    const DebugCountSlot count = Debug_ReserveCount(buffer);
    uint32_t levels = 0;
    const CallRecord* record = frame ? frame->callRecord : nullptr;
    // Walks from the innermost call outward. The call depth bounds the walk, and a missing record
    // or one without code ends it early, which is why the number of levels is filled in
    // afterwards.
    for (int32_t level = 0; frame && level < frame->callDepth && record && record->code; ++level) {
        // The record keeps the caller's state as it was when it made the call.
        Debug_WriteU64(buffer, VM_CodeReferenceOfBytecode(record->code));
        Debug_WriteU32(buffer, static_cast<uint32_t>(record->callPosition));
        Debug_WriteU32(buffer, IdOf(record->self));
        Debug_WriteU32(buffer, IdOf(record->other));
        WriteArguments(buffer, record->argumentCount, StackValues(frame, record->argumentPosition, record->argumentCount));
        const ZUObjectBase* locals = VM_CallRecordLocals(const_cast<CallRecord*>(record));
        Debug_WriteVariables(buffer, locals ? locals->m_pSlots : nullptr, true, DEBUG_LOCAL_VARIABLE_BASE,
                             locals ? locals->m_SlotCount : 0);
        ++levels;
        // The next record outward lies where this caller's stack ended. StackValues takes its size
        // in 16-byte entries and gives null when it does not lie whole inside the block, which
        // ends the loop.
        record = reinterpret_cast<const CallRecord*>(StackValues(frame, record->stackTop, sizeof(CallRecord) / 16));
    }
    Debug_FillCount(buffer, count, levels);
}

void Debug_WriteRunState(IBuffer* buffer, int32_t flags) {
    Debug_WriteGlobals(buffer, (flags & DEBUG_STATE_GLOBALS) != 0);
    Debug_WriteDsCounts(buffer);
    Debug_WriteInstanceList(buffer, (flags & DEBUG_STATE_INSTANCES) != 0);
}

void Debug_WriteVMState(IBuffer* buffer, int32_t flags) {
    // The frame goes first, and its first word already tells whether there is one.
    KW_LOCAL::WriteFrame(buffer, g_pVMCurrentFrame, flags);
    Debug_WriteGlobals(buffer, (flags & DEBUG_STATE_GLOBALS) != 0);
    Debugger_WriteOutput(buffer);
    Debug_WriteDsCounts(buffer);
    Debug_WriteInstanceList(buffer, (flags & DEBUG_STATE_INSTANCES) != 0);
    Debug_WriteRenderState(buffer, (flags & DEBUG_STATE_RENDER) != 0);
    KW_LOCAL::WriteSurfaceList(buffer, (flags & DEBUG_STATE_SURFACES) != 0);
    Debugger_WriteErrorText(buffer);
}
