/*
 * Takes a debugger packet, carries out its command and sends the reply if it has one.
 * ProcessDebugPacket checks the size and refuses to nest, Execute splits commands that act at once
 * from the queries, and Debug_SendReply wraps a query's request and frames its answer.
 * Debug_ReadCommand then picks the handler, both for a single query and for each part of a batch.
 * Handlers read request fields and write reply fields strictly in order, so the two sequences are
 * the protocol.
 */
#include "net/debugger/DebuggerProtocol.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/Code.h"
#include "core/Console.h"
#include "core/DynValue.h"
#include "core/GlobalTables.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/Profiler.h"
#include "game/MainLoop.h"
#include "game/RoomCommands.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"
#include "net/Greeting.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "net/debugger/DebugDataStructures.h"
#include "net/debugger/DebugGameStructure.h"
#include "net/debugger/DebugOutput.h"
#include "net/debugger/DebugReadouts.h"
#include "net/debugger/DebugReferences.h"
#include "net/debugger/DebugRequest.h"
#include "net/debugger/DebugWire.h"
#include "net/debugger/DebuggerLink.h"
#include "net/debugger/DebuggerWatches.h"
#include "script/Breakpoints.h"
#include "script/CodeReference.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {

// Set while a request runs: a request that reaches the link again (a watch's bytecode
// running long) is not served inside it. The keep-alive thread reads it too.
std::atomic<bool> g_CommandRunning{false};
// The buffer-table slot wrapping the request being executed; its pages are not sent.
int32_t g_RequestBuffer = -1;

void WriteHeader(IBuffer* reply, int32_t command) {
    Debug_WriteU32(reply, DEBUGGER_MAGIC);
    // The reply's size is not known yet; SendReply writes it over this 0.
    Debug_WriteU32(reply, 0);
    Debug_WriteU32(reply, static_cast<uint32_t>(command));
}

// Writes the reply's size at byte 4 and sends its bytes.
void SendReply(zuSocket* client, IBuffer* reply) {
    // The position is the length of the reply, so it must stand at the end of the last field when
    // this is called. It is put back there after the size is written.
    const int32_t size = reply->m_Position;
    reply->Seek(0, 4);
    Debug_WriteU32(reply, static_cast<uint32_t>(size));
    reply->Seek(0, size);
    if (client != nullptr) client->Send(reply->GetData(), size);
}

void Debug_ReadStatus(IBuffer* reply, DebugRequest* request) {
    DebuggerState& d = g_DebuggerState;
    const uint32_t tag = request->U32();
    const int32_t flags = request->S32();
    Debug_WriteU32(reply, d.paused ? 1 : 0);
    // The tag goes back unchanged.
    Debug_WriteU32(reply, tag);
    // No frame counted since the last request: a rate of 0 rather than a division by 0.
    int32_t rate = 0;
    // Rates of 60, 60 and 30 over 3 frames give 50.
    if (d.frameCount > 0)
        rate = static_cast<int32_t>(static_cast<double>(d.frameRateSum) /
                                    static_cast<double>(static_cast<float>(d.frameCount)));
    d.frameRateSum = 0;
    d.frameCount = 0;
    Debug_WriteS32(reply, rate);
    Debug_WriteU32(reply, Debug_HeapInUse(reply));
    Debug_WriteU64(reply, 0);
    Debugger_WriteOutput(reply);
    // A request without its flags changes nothing.
    if (!request->shortRead) {
        // Bit 0 turns the profiler on and bit 1 turns frame waiting off, so flags of 3 do both and
        // flags of 0 undo both.
        Profiler_SetRequested((flags & 1) != 0);
        g_FrameTiming.frameWaitingEnabled = (flags & 2) == 0;
    }
    Profiler_SendToDebugger(reply);
}

void Debug_ReadInstances(IBuffer* reply, DebugRequest* request) {
    // Each id takes 4 bytes. Count refuses a list the request cannot hold, so the loop does not
    // run on ids that would read as 0.
    const int32_t n = request->Count(4);
    Debug_WriteU32(reply, static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const uint32_t id = request->U32();
        // The id is repeated and followed by 1 or 0, so an id without an instance still has its
        // entry.
        Debug_WriteU32(reply, id);
        CInstance* instance = InstanceMap_Find(static_cast<int32_t>(id));
        Debug_WriteU32(reply, instance != nullptr ? 1 : 0);
        if (instance != nullptr) Debug_WriteInstance(reply, instance);
    }
}

void Debug_ReadObjects(IBuffer* reply, DebugRequest* request) {
    const int32_t n = request->Count(8);
    Debug_WriteU32(reply, static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const uint64_t reference = request->U64();
        Debug_WriteU64(reply, reference);
        // Only a reference the table handed out, to an object still alive, is followed.
        ZUObjectBase* object = DebugRef_Object(reference);
        Debug_WriteU32(reply, object != nullptr ? 1 : 0);
        if (object != nullptr) Debug_WriteObjectProperties(reply, object, true);
    }
}

void Debug_ReadVMState(IBuffer* reply, DebugRequest* request) {
    const int32_t flags = request->S32();
    const bool paused = g_DebuggerState.paused;
    // This word also tells which of two layouts follows: the short run state, or heap use and the
    // full state of the interpreter.
    Debug_WriteU32(reply, paused ? 1 : 0);
    if (!paused) {
        Debug_WriteRunState(reply, flags);
        return;
    }
    Debug_WriteU32(reply, Debug_HeapInUse(reply));
    Debug_WriteU64(reply, 0);
    Debug_WriteVMState(reply, flags);
}

constexpr int32_t ARRAY_PAGE_ROWS = 10;

void Debug_ReadArrays(IBuffer* reply, DebugRequest* request) {
    // An entry is an 8-byte reference and a 4-byte start row.
    const int32_t n = request->Count(12);
    Debug_WriteU32(reply, static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const uint64_t reference = request->U64();
        int32_t start = request->S32();
        SharedArray* array = DebugRef_Array(reference);
        // An unknown reference counts as an array of 0 rows, so its entry is still written in
        // full.
        const int32_t rows = array != nullptr && array->rows != nullptr ? std::max(array->rowCount, 0) : 0;
        int32_t sent;
        // A negative start asks for the whole array, which is sent only when it fits one page: 8
        // rows go out, while 25 rows send none but still report 25.
        if (start < 0) {
            start = 0;
            sent = rows <= ARRAY_PAGE_ROWS ? rows : 0;
        } else {
            // With 25 rows, a start of 20 sends 5 and a start of 30 sends 0.
            sent = static_cast<int32_t>(std::clamp<int64_t>(int64_t{rows} - start, 0, ARRAY_PAGE_ROWS));
        }
        Debug_WriteU64(reply, reference);
        Debug_WriteU32(reply, static_cast<uint32_t>(rows));
        Debug_WriteU32(reply, static_cast<uint32_t>(start));
        Debug_WriteU32(reply, static_cast<uint32_t>(sent));
        for (int32_t r = start; r < start + sent; ++r) {
            const ArrayRow& row = array->rows[r];
            const int32_t length = row.items != nullptr ? std::max(row.length, 0) : 0;
            Debug_WriteU32(reply, static_cast<uint32_t>(length));
            for (int32_t i = 0; i < length; ++i) Debug_WriteValue(reply, &row.items[i]);
        }
    }
}

void Debug_ReadDataStructures(IBuffer* reply, DebugRequest* request) {
    const int32_t n = request->Count(12);
    Debug_WriteU32(reply, static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const int32_t kind = request->S32();
        const int32_t handle = request->S32();
        const int32_t start = request->S32();
        Debug_WriteU32(reply, static_cast<uint32_t>(kind));
        Debug_WriteU32(reply, static_cast<uint32_t>(handle));
        // The start sent back is never below 0, while Debug_WriteDsPage gets it as it came.
        Debug_WriteU32(reply, static_cast<uint32_t>(std::max(start, 0)));
        Debug_WriteDsPage(reply, kind, handle, start);
    }
}

constexpr int32_t BUFFER_PAGE = 1024;

void Debug_ReadBuffers(IBuffer* reply, DebugRequest* request) {
    const int32_t n = request->Count(8);
    Debug_WriteU32(reply, static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const int32_t index = request->S32();
        const uint32_t page = request->U32();
        Debug_WriteU32(reply, static_cast<uint32_t>(index));
        // The request itself sits in the buffer table while a query runs. Its slot is answered
        // like a missing buffer, and so is the reply, which would otherwise be copied into itself.
        IBuffer* buffer = index != g_RequestBuffer ? Buffer_Get(index) : nullptr;
        if (buffer == nullptr || buffer == reply) {
            // All ones in the place of the size end the entry.
            Debug_WriteU32(reply, 0xFFFFFFFFu);
            continue;
        }
        const int32_t size = std::max(buffer->m_Size, 0);
        // The page can be any 32-bit number, so the product is taken in 64 bits.
        int64_t offset = int64_t{page} * BUFFER_PAGE;
        // A page past the end becomes the last one. For 2500 bytes, page 7 gives 7168, which falls
        // back to 2499 / 1024 = 2, so offset 2048 with 452 bytes. Taking size - 1 keeps a buffer
        // of exactly 2048 bytes from ending in an empty page.
        if (offset >= size) offset = size > 0 ? int64_t{(size - 1) / BUFFER_PAGE} * BUFFER_PAGE : 0;
        const int32_t length = static_cast<int32_t>(std::clamp<int64_t>(size - offset, 0, BUFFER_PAGE));
        Debug_WriteU32(reply, static_cast<uint32_t>(size));
        Debug_WriteU32(reply, static_cast<uint32_t>(buffer->m_Type));
        Debug_WriteU32(reply, static_cast<uint32_t>(buffer->m_Alignment));
        Debug_WriteU32(reply, static_cast<uint32_t>(buffer->m_Position));
        Debug_WriteU32(reply, static_cast<uint32_t>(offset));
        Debug_WriteU32(reply, static_cast<uint32_t>(length));
        if (length > 0) reply->WriteBlock(buffer->GetData() + offset, 1, length);
    }
}

void Debug_SetDataStructureValue(IBuffer* reply, DebugRequest* request) {
    const int32_t kind = request->S32();
    const int32_t handle = request->S32();
    const int32_t index = request->S32();
    const int32_t row = request->S32();
    const uint32_t valueKind = request->U32();
    DynValue value = DynValue_Undefined();
    // Kind 1 is followed by a text and any other kind by an f64. A text that ends early leaves the
    // value undefined and the request short.
    if (valueKind == 1) {
        if (char* text = request->Text()) {
            DynValue_SetString(&value, text);
            MEM_FREE(text);
        }
    } else {
        value = DynValue_Real(request->F64());
    }
    // The short mark is tested first, so a request cut off midway does not store a value at an
    // index read as 0.
    const bool set = !request->shortRead && Debug_SetDsValue(kind, handle, index, row, &value);
    DynValue_Free(&value);
    Debug_WriteU32(reply, set ? 1 : 0);
}

void Debug_ReadSurfaces(IBuffer* reply, DebugRequest* request) {
    const int32_t n = request->Count(8);
    Debug_WriteU32(reply, static_cast<uint32_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const int32_t id = request->S32();
        const uint32_t kind = request->U32();
        GRTexture* record = nullptr;
        int32_t texture = -1;
        int32_t surface = -1;
        // Kind 0 names a surface and any other kind a texture, for which the surface field stays
        // -1.
        if (kind == 0) {
            if (Surface_Exists(id)) {
                record = Surface_GetRecord(id);
                texture = Surface_GetTexture(id);
                surface = id;
            }
        } else {
            record = Texture_GetRecord(id);
            texture = id;
        }
        void* pixels = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        if (record != nullptr && g_pGfxDevice != nullptr) {
            // Drawing still held back in a batch has to reach the texture before its pixels are
            // read.
            GraphicsFlush();
            width = record->Width();
            height = record->Height();
            pixels = GR_TextureReadPixels(record, 0, 0, width, height);
        }
        // A missing record, a missing device and a failed read all end here, with -1 in the place
        // of the texture and nothing after it.
        if (pixels == nullptr) {
            Debug_WriteS32(reply, -1);
            continue;
        }
        Debug_WriteS32(reply, texture);
        Debug_WriteS32(reply, surface);
        Debug_WriteU32(reply, static_cast<uint32_t>(width));
        Debug_WriteU32(reply, static_cast<uint32_t>(height));
        // Four bytes a pixel: 64 by 32 gives 8192.
        Debug_WriteU32(reply, static_cast<uint32_t>(width * height * 4));
        reply->WriteBlock(pixels, 4, width * height);
        // The pixels are a block of their own that this function has to free.
        MEM_FREE(pixels);
    }
}

// Which words of the blocks a request names start an instruction, as the interpreter decodes
// each block from its first word; worked out once for each block the request names.
class InstructionStarts {
public:
    bool StartsAt(uint64_t position) {
        const VMBuffer* block = VM_BytecodeOf(position);
        if (block == nullptr) return false;
        auto [entry, added] = blocks_.try_emplace(block);
        if (added) entry->second = VM_InstructionStarts(block->m_pData, block->m_Length);
        // The low 32 bits are a byte offset into the block, so 0x10 is word 4. An offset past the
        // end fails the size test.
        const uint64_t word = (position & 0xFFFFFFFFu) / 4;
        return word < entry->second.size() && entry->second[word];
    }

private:
    // Keyed by address, which holds only while the blocks live, so the object is made anew for
    // each request.
    std::unordered_map<const VMBuffer*, std::vector<bool>> blocks_;
};

void Debugger_SetBreakpoints(DebugRequest* request) {
    // An entry is an 8-byte position and a 4-byte switch. Count has made sure the whole list is
    // there, so the loop needs no test for a short read.
    const int32_t n = request->Count(12);
    InstructionStarts starts;
    for (int32_t k = 0; k < n; ++k) {
        const uint64_t position = request->U64();
        const uint32_t set = request->U32();
        // A position is decoded through the code table: one that names no instruction word of
        // live bytecode is no breakpoint, and nothing is written for it. Nor is an operand
        // word: the instruction it belongs to would run with the break word as its operand.
        auto* word = reinterpret_cast<uint32_t*>(VM_InstructionAt(position));
        if (word == nullptr || !starts.StartsAt(position)) continue;
        if (set != 0) {
            VM_AddBreakpoint(word);
        } else {
            VM_ClearBreakpoint(word);
        }
    }
}

void Debugger_SendPickedInstance(zuSocket* client, IBuffer* reply) {
    WriteHeader(reply, DEBUG_COMMAND_PICKED);
    // Without a pick the -1 goes out as 0xFFFFFFFF.
    Debug_WriteU32(reply, static_cast<uint32_t>(g_DebuggerState.pickedInstance));
    SendReply(client, reply);
}

void Debug_SendGameStructure(zuSocket* client, IBuffer* reply) {
    // The writer fills the reply from its start and gives the number of bytes to send, so neither
    // WriteHeader nor SendReply is used. A result of 0 or less sends nothing.
    const int32_t bytes = Debug_WriteGameStructure(reply);
    if (client != nullptr && bytes > 0) client->Send(reply->GetData(), bytes);
}

void Debug_ReadBatch(IBuffer* reply, DebugRequest* request) {
    // A sub-request takes at least the 4 bytes of its command number.
    const int32_t n = request->Count(4);
    // A sub-request that ends early ends the batch: the count says how many were answered.
    const DebugCountSlot count = Debug_ReserveCount(reply);
    int32_t answered = 0;
    for (int32_t k = 0; k < n && !request->shortRead; ++k) {
        const int32_t sub = request->S32();
        if (request->shortRead) break;
        Debug_WriteU32(reply, static_cast<uint32_t>(sub));
        // Sub-requests follow each other without lengths, so a handler must take exactly the
        // fields of its command: the next number is read where it stops.
        Debug_ReadCommand(sub, reply, request);
        // A sub-request whose fields ran out is counted too, because its answer has already been
        // written.
        ++answered;
    }
    Debug_FillCount(reply, count, static_cast<uint32_t>(answered));
}

// The common reply: the request wrapped in a buffer of the scripts' table for the command's
// duration, the header, then one command or a batch.
void Debug_SendReply(int32_t command, zuSocket* client, IBuffer* reply, const uint8_t* packet, int32_t size) {
    // The slot number is kept so that Debug_ReadBuffers can leave this buffer out.
    g_RequestBuffer = Buffer_Create(const_cast<uint8_t*>(packet), size, false);
    DebugRequest request{Buffer_Get(g_RequestBuffer)};
    request.buffer->Seek(0, DEBUG_REQUEST_HEADER);
    WriteHeader(reply, command);
    if (command == DEBUG_COMMAND_BATCH) {
        Debug_ReadBatch(reply, &request);
    } else {
        Debug_ReadCommand(command, reply, &request);
    }
    // The wrapper is made over the caller's packet, so it goes before the call returns, and -1
    // again matches no slot.
    Buffer_Delete(g_RequestBuffer);
    g_RequestBuffer = -1;
    SendReply(client, reply);
}

// The fields of a command without a reply, read from the packet in place.
struct PacketFields {
    DebugRequest request;
    Buffer_Standard wrapper;
    PacketFields(const uint8_t* packet, int32_t size)
        : wrapper(const_cast<uint8_t*>(packet), size, BUFFER_FIXED, 1, false) {
        // The request points at this object's own wrapper, so a PacketFields must be used where it
        // was made: a copy would still point at the first one.
        request.buffer = &wrapper;
        wrapper.Seek(0, DEBUG_REQUEST_HEADER);
    }
};

void Execute(zuSocket* client, IBuffer* reply, const uint8_t* packet, int32_t size, int32_t command) {
    switch (command) {
    case DEBUG_COMMAND_GAME_STRUCTURE: Debug_SendGameStructure(client, reply); break;
    case DEBUG_COMMAND_PAUSE: Debugger_SetPaused(true); break;
    case DEBUG_COMMAND_RESUME: Debugger_SetPaused(false); break;
    case DEBUG_COMMAND_STEP: {
        PacketFields fields(packet, size);
        const int32_t mode = fields.request.S32();
        // A missing mode would read as 0, which is a step into, so a short request is left alone.
        if (!fields.request.shortRead) Debugger_SetStepMode(mode);
        break;
    }
    case DEBUG_COMMAND_BREAKPOINTS: {
        PacketFields fields(packet, size);
        Debugger_SetBreakpoints(&fields.request);
        break;
    }
    case DEBUG_COMMAND_RESTART: Command_GameRestart(); break;
    case DEBUG_COMMAND_PICKED: Debugger_SendPickedInstance(client, reply); break;
    // These are the commands Debug_ReadCommand knows, plus the batch; a new query needs its case
    // in both switches.
    case DEBUG_COMMAND_STATUS:
    case DEBUG_COMMAND_INSTANCES:
    case DEBUG_COMMAND_OBJECTS:
    case DEBUG_COMMAND_WATCHES:
    case DEBUG_COMMAND_VM_STATE:
    case DEBUG_COMMAND_ARRAYS:
    case DEBUG_COMMAND_DATA_STRUCTURES:
    case DEBUG_COMMAND_BUFFERS:
    case DEBUG_COMMAND_SET_DS_VALUE:
    case DEBUG_COMMAND_SURFACES:
    case DEBUG_COMMAND_BATCH: Debug_SendReply(command, client, reply, packet, size); break;
    default: g_pMainConsole->Output("ProcessDebugPacket called with unknown command %d\n", command); break;
    }
}

}  // namespace KW_LOCAL
}  // namespace

// The link asks this before serving, pausing or ticking further, so bytecode run by a watch does
// not start another request.
bool Debugger_CommandRunning() { return KW_LOCAL::g_CommandRunning.load(); }

uint32_t Debug_HeapInUse(const IBuffer* reply) {
    const struct mallinfo2 info = mallinfo2();
    // The first figure covers ordinary blocks and the second those mapped on their own, so large
    // allocations count too.
    int64_t used = static_cast<int64_t>(info.uordblks + info.hblkhd);
    // An allocator that keeps no such figures (a sanitizer's): the memory manager's count.
    if (used == 0) used = MemoryManager_Total();
    // Memory that exists only for the debugger is taken off, here the receive buffer and below the
    // reply and the waiting output, so that watching the game does not raise its figure.
    if (g_DebuggerState.server != nullptr) used -= static_cast<int64_t>(g_DebuggerState.server->m_Receive.size());
    // The reply's whole block: a grow buffer's block may hold room past its size.
    if (reply != nullptr) used -= reply->m_RawSize;
    used -= Debugger_OutputCapacity();
    // The subtractions can pass below 0 and the total can pass 32 bits, so both ends are clamped
    // instead of wrapping round.
    return static_cast<uint32_t>(std::clamp<int64_t>(used, 0, UINT32_MAX));
}

bool Debug_ReadCommand(int32_t command, IBuffer* reply, DebugRequest* request) {
    using namespace KW_LOCAL;
    switch (command) {
    case DEBUG_COMMAND_STATUS: Debug_ReadStatus(reply, request); return true;
    case DEBUG_COMMAND_INSTANCES: Debug_ReadInstances(reply, request); return true;
    case DEBUG_COMMAND_OBJECTS: Debug_ReadObjects(reply, request); return true;
    case DEBUG_COMMAND_WATCHES: Debug_EvaluateWatches(reply, request); return true;
    case DEBUG_COMMAND_VM_STATE: Debug_ReadVMState(reply, request); return true;
    case DEBUG_COMMAND_ARRAYS: Debug_ReadArrays(reply, request); return true;
    case DEBUG_COMMAND_DATA_STRUCTURES: Debug_ReadDataStructures(reply, request); return true;
    case DEBUG_COMMAND_BUFFERS: Debug_ReadBuffers(reply, request); return true;
    case DEBUG_COMMAND_SET_DS_VALUE: Debug_SetDataStructureValue(reply, request); return true;
    case DEBUG_COMMAND_SURFACES: Debug_ReadSurfaces(reply, request); return true;
    // The batch has no case here, so a batch inside a batch ends as an unknown command and cannot
    // recurse.
    default: g_pMainConsole->Output("Debug_ReadCommand: unknown command %d\n", command); return false;
    }
}

void ProcessDebugPacket(zuSocket* client, IBuffer* reply, const uint8_t* packet, int32_t size) {
    using namespace KW_LOCAL;
    if (packet == nullptr || reply == nullptr || size < DEBUG_REQUEST_HEADER) return;
    // The size field may claim less than arrived; never more than arrived is read.
    const uint32_t claimed = Wire_Get32(packet + 8);
    // For 100 bytes received, a claim of 80 that covers the header cuts the size to 80, while a
    // claim of 500 or one below the header leaves it at 100.
    if (claimed >= static_cast<uint32_t>(DEBUG_REQUEST_HEADER) && claimed < static_cast<uint32_t>(size))
        size = static_cast<int32_t>(claimed);
    // Testing and setting are one step, so when the main thread and the keep-alive thread arrive
    // together only one runs its command; the other returns without an answer.
    if (g_CommandRunning.exchange(true)) return;
    Execute(client, reply, packet, size, static_cast<int32_t>(Wire_Get32(packet + 12)));
    g_CommandRunning = false;
}
