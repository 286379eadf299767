#include "core/Instance.h"
#include "core/ObjectBase.h"
#include "core/Unbuilt.h"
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

constexpr uint32_t RENDER_STATE_WORDS = 35;

// The instance a frame's self or other is, when it is one.
CInstance* AsInstance(void* object) {
    auto* base = static_cast<ZUObjectBase*>(object);
    return base && base->m_ObjectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(base) : nullptr;
}

uint32_t IdOf(void* object) {
    const CInstance* instance = AsInstance(object);
    return instance ? static_cast<uint32_t>(instance->m_ID) : 0;
}

void WriteSurfaceList(IBuffer* buffer, bool include) {
    if (!include) {
        Debug_WriteU32(buffer, 0);
        return;
    }
    Debug_WriteS32(buffer, g_TextureCount);
    if (g_TextureCount < 1) return;
    Debug_WriteS32(buffer, g_ApplicationSurface);
    const std::vector<int32_t> ids = Surface_Ids();
    Debug_WriteU32(buffer, static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids) Debug_WriteU32(buffer, static_cast<uint32_t>(id));
}

void WriteFrame(IBuffer* buffer, VMFrame* frame, int32_t flags) {
    if (!frame) {
        Debug_WriteU64(buffer, ~uint64_t{0});
        return;
    }
    Debug_WriteU64(buffer, VM_CodeReferenceOfBytecode(frame->code));
    Debug_WriteU32(buffer, static_cast<uint32_t>(frame->pc));
    Debug_WriteU32(buffer, IdOf(frame->self));
    Debug_WriteU32(buffer, IdOf(frame->other));
    const ZUObjectBase* locals = frame->locals;
    Debug_WriteVariables(buffer, locals ? locals->m_pSlots : nullptr, (flags & DEBUG_STATE_LOCALS) != 0,
                         DEBUG_LOCAL_VARIABLE_BASE, locals ? locals->m_SlotCount : 0);
    CInstance* self = AsInstance(frame->self);
    if ((flags & DEBUG_STATE_SELF) && self) {
        Debug_WriteU32(buffer, 1);
        Debug_WriteInstance(buffer, self);
    } else {
        Debug_WriteU32(buffer, 0);
    }
    Debug_WriteCallStack(buffer, frame, (flags & DEBUG_STATE_CALL_STACK) != 0);
}

}  // namespace

void Debug_WriteDsCounts(IBuffer* buffer) {
    for (DSKind kind : {DS_KIND_LIST, DS_KIND_STACK, DS_KIND_MAP, DS_KIND_QUEUE, DS_KIND_PRIORITY, DS_KIND_GRID})
        Debug_WriteU32(buffer, static_cast<uint32_t>(DS_TableCount(kind)));
}

void Debug_WriteRenderState(IBuffer* buffer, bool include) {
    if (!include) {
        Debug_WriteU32(buffer, 0);
        return;
    }
    Debug_WriteU32(buffer, RENDER_STATE_WORDS);
    RenderStateCache::WriteStates(buffer);
    Debug_WriteU32(buffer, g_DrawColour.colour);
    Debug_WriteU32(buffer, g_DrawColour.alpha);
    Debug_WriteU32(buffer, g_DrawState.mode3D ? 1 : 0);
}

void Debug_WriteCallStack(IBuffer* buffer, VMFrame* frame, bool include) {
    // The call levels' records and the current script's arguments are kept by the
    // interpreter's call instruction; until it keeps them they cannot be listed, and the block
    // is sent as it is with the flag clear.
    (void)frame;
    if (include) Unbuilt_Raise("Debug_WriteCallStack");
    Debug_WriteU32(buffer, 0xFFFFFFFFu);
}

void Debug_WriteRunState(IBuffer* buffer, int32_t flags) {
    Debug_WriteGlobals(buffer, (flags & DEBUG_STATE_GLOBALS) != 0);
    Debug_WriteDsCounts(buffer);
    Debug_WriteInstanceList(buffer, (flags & DEBUG_STATE_INSTANCES) != 0);
}

void Debug_WriteVMState(IBuffer* buffer, int32_t flags) {
    WriteFrame(buffer, g_pVMCurrentFrame, flags);
    Debug_WriteGlobals(buffer, (flags & DEBUG_STATE_GLOBALS) != 0);
    Debugger_WriteOutput(buffer);
    Debug_WriteDsCounts(buffer);
    Debug_WriteInstanceList(buffer, (flags & DEBUG_STATE_INSTANCES) != 0);
    Debug_WriteRenderState(buffer, (flags & DEBUG_STATE_RENDER) != 0);
    WriteSurfaceList(buffer, (flags & DEBUG_STATE_SURFACES) != 0);
    Debugger_WriteErrorText(buffer);
}
