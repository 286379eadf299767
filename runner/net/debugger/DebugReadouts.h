// The runner's state as the debugger reads it, written at a reply buffer's position: variable
// blocks, script-object properties, instances, the room's instance list, the data-structure
// counts, the render state, the surfaces, the interpreter's state and the run state.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

class IBuffer;
class CInstance;
struct ZUObjectBase;
struct VMFrame;

// Id bases of variable blocks.
constexpr int32_t DEBUG_INSTANCE_VARIABLE_BASE = 100000;
constexpr int32_t DEBUG_LOCAL_VARIABLE_BASE = 200000;

// u32 count, then (s32 id base + slot, value) for each slot whose value is set; just a count
// of 0 when the flag is clear or there are no slots.
void Debug_WriteVariables(IBuffer* buffer, const DynValue* slots, bool include, int32_t idBase, int32_t slotCount);
// The global object's slots, ids from 0.
void Debug_WriteGlobals(IBuffer* buffer, bool include);
// u32 count, then (name, [[GetOwnProperty]] value) for every property the enumerator yields,
// internal names included; a count of 0 for no object or a clear flag.
void Debug_WriteObjectProperties(IBuffer* buffer, ZUObjectBase* object, bool include);
// The 80 fields of an instance, ending with its variables.
void Debug_WriteInstance(IBuffer* buffer, CInstance* instance);
// u32 count, then (id, object index) for each instance of the current room's active list.
void Debug_WriteInstanceList(IBuffer* buffer, bool include);
// Six u32: the lengths of the handle tables of lists, stacks, maps, queues, priority queues
// and grids.
void Debug_WriteDsCounts(IBuffer* buffer);
// u32 0 with the flag clear; else u32 35, the 32 wanted render states, the device draw
// colour, the draw alpha 0-255 and 1 when 3-D mode is on.
void Debug_WriteRenderState(IBuffer* buffer, bool include);
// u32 0xFFFFFFFF with the flag clear; else the current script's arguments (u32 count, values),
// then u32 count and, for each call level of the frame from the innermost outward, its caller
// as it made the call: code reference, u32 offset of the call instruction, u32 self id, u32
// other id, its arguments (u32 count, values) and its locals' variable block.
void Debug_WriteCallStack(IBuffer* buffer, VMFrame* frame, bool include);

// Bits of the flag word of the interpreter-state and run-state blocks.
enum DebugStateBits : int32_t {
    DEBUG_STATE_INSTANCES = 1 << 0,
    DEBUG_STATE_RENDER = 1 << 1,
    DEBUG_STATE_SURFACES = 1 << 2,
    DEBUG_STATE_GLOBALS = 1 << 3,
    DEBUG_STATE_LOCALS = 1 << 4,
    DEBUG_STATE_SELF = 1 << 5,
    DEBUG_STATE_CALL_STACK = 1 << 6,
};

// While the game runs: the globals (bit 3), the data-structure counts, the instance list
// (bit 0).
void Debug_WriteRunState(IBuffer* buffer, int32_t flags);
// While stopped in bytecode (or not): the current frame's place, locals, self and call stack,
// the globals, the buffered log text, the data-structure counts, the instance list, the
// render state, the surfaces and the pending error text, as the flag word chooses.
void Debug_WriteVMState(IBuffer* buffer, int32_t flags);
