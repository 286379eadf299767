/*
 * Serialises the loaded game into one debugger packet: Debug_WriteGameStructure writes a header,
 * then calls the section writers in a fixed order, each behind its tag. The writers append at the
 * buffer's current position and share no state but that buffer, so the order of the calls is the
 * layout of the packet. Where the number of entries is known only after a walk, a count slot is
 * reserved first and filled at the end. Objects, scripts, rooms and time lines go through NameOf
 * for one rule on missing code, but differ in which of its fields they send.
 */
#include "net/debugger/DebugGameStructure.h"

#include "core/Builtins.h"
#include "core/CHash.h"
#include "core/Code.h"
#include "core/Console.h"
#include "core/IBuffer.h"
#include "core/ObjectDef.h"
#include "core/Variables.h"
#include "game/DataFileStrings.h"
#include "game/GameHeader.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Scripts.h"
#include "game/TimeLine.h"
#include "net/debugger/DebugWire.h"
#include "script/CodeReference.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t PACKET_MAGIC = 0xBE11C0DEu;
constexpr uint32_t COMMAND_GAME_STRUCTURE = 2;
// A tag packs its four letters from the highest byte down: 0x56 is V, 0x45 E, 0x52 R and 0x5F the
// underscore.
constexpr uint32_t TAG_VERSION = 0x5645525Fu;  // "VER_"
constexpr uint32_t TAG_CODE = 0x434F4445u;     // "CODE"
constexpr uint32_t TAG_OBJECTS = 0x4F424A5Fu;  // "OBJ_"
constexpr uint32_t TAG_SCRIPTS = 0x53435254u;  // "SCRT"
constexpr uint32_t TAG_NAMES = 0x46554E43u;    // "FUNC"
constexpr uint32_t TAG_ROOMS = 0x43434F44u;    // "CCOD"
constexpr uint32_t TAG_TIMELINES = 0x544D4C4Eu;  // "TMLN"
constexpr uint32_t NO_CODE = 0xFFFFFFFFu;
// Event types sent: create to key release (the trigger table is not).
constexpr int32_t SENT_EVENT_TYPES = 11;

// A code object as the sections name it: its index, reference and name; an entry without a
// code object (or with one outside the code table) is index -1, reference 0, "<null>".
struct CodeName {
    int32_t index = -1;
    uint64_t reference = 0;
    const char* name = nullptr;
};

// A negative index counts as no code at all, so callers need to test only the index of the result,
// never the pointer they passed.
CodeName NameOf(const CCode* code) {
    CodeName n;
    if (!code || code->m_Index < 0) return n;
    n.index = code->m_Index;
    // With references of (index + 1) × 2^32, code 0 gives 4294967296, which leaves 0 free to mean
    // no code.
    n.reference = VM_CodeReference(code);
    n.name = code->m_pName;
    return n;
}

// All three fields are written even without code, so the entry has the same fields either way. The
// script and room sections drop the reference in that case and cannot use this.
void WriteCodeEntry(IBuffer* buffer, const CCode* code) {
    const CodeName n = NameOf(code);
    Debug_WriteS32(buffer, n.index);
    Debug_WriteU64(buffer, n.reference);
    Debug_WriteText(buffer, n.name);
}

}  // namespace KW_LOCAL
}  // namespace

void Debug_WriteCode(IBuffer* buffer) {
    const DebugCountSlot count = Debug_ReserveCount(buffer);
    uint32_t written = 0;
    // Entries follow the linked list, so the index written with each one, not its place in the
    // packet, identifies the code.
    for (const CCode* code = Code_ListHead(); code; code = code->m_pNext) {
        Debug_WriteS32(buffer, code->m_Index);
        Debug_WriteText(buffer, code->m_pName);
        const VMBuffer* bytes = code->m_pBytecode;
        // A code object without bytecode still gets a byte block, of length 0, which keeps its
        // entry complete and the count right.
        Debug_WriteBytes(buffer, bytes ? bytes->m_pData : nullptr, bytes ? bytes->m_Length : 0);
        ++written;
    }
    Debug_FillCount(buffer, count, written);
}

void Debug_WriteObjects(IBuffer* buffer) {
    const DebugCountSlot count = Debug_ReserveCount(buffer);
    if (!g_pObjectMap) return;
    uint32_t written = 0;
    for (CHashIterator<CObjectDef> it = CHash_Begin(g_pObjectMap); it.Current(); it.Next()) {
        const CObjectDef* object = it.Current();
        Debug_WriteS32(buffer, object->m_Index);
        Debug_WriteS32(buffer, object->m_Flags);
        Debug_WriteS32(buffer, object->m_SpriteIndex);
        Debug_WriteS32(buffer, object->m_MaskIndex);
        Debug_WriteS32(buffer, object->m_Depth);
        Debug_WriteS32(buffer, object->m_ParentIndex);
        Debug_WriteText(buffer, object->m_pName);
        for (int32_t type = 0; type < KW_LOCAL::SENT_EVENT_TYPES; ++type) {
            const ObjectEventTable& table = object->m_Events[type];
            // A table without an event array counts as empty whatever its count field says; both
            // loops below rely on this before they index it.
            const int32_t slots = table.events ? table.count : 0;
            uint32_t defined = 0;
            // Counted in a pass of its own because the number goes out before the entries. With
            // slots 0 and 3 filled out of 5, the packet holds 2, then 0 and its code, then 3 and
            // its code.
            for (int32_t n = 0; n < slots; ++n) defined += table.events[n] != nullptr;
            Debug_WriteU32(buffer, defined);
            for (int32_t n = 0; n < slots; ++n) {
                if (!table.events[n]) continue;
                Debug_WriteS32(buffer, n);
                // An event without code was counted above, so it must still produce an entry, with
                // index -1.
                KW_LOCAL::WriteCodeEntry(buffer, table.events[n]->m_pCode);
            }
        }
        ++written;
    }
    Debug_FillCount(buffer, count, written);
}

void Debug_WriteScripts(IBuffer* buffer) {
    const int32_t count = Script_Number();
    Debug_WriteS32(buffer, count);
    // Every script index gives an entry, even one with no script behind it, because the receiver
    // learns a script's number only from its position.
    for (int32_t i = 0; i < count; ++i) {
        const CScript* script = Script_Data(i);
        const KW_LOCAL::CodeName n = KW_LOCAL::NameOf(script ? script->GetCode() : nullptr);
        Debug_WriteS32(buffer, n.index);
        // The reference is present only after an index of 0 or more; a reader has to look at the
        // index before it knows whether 8 more bytes follow.
        if (n.index >= 0) Debug_WriteU64(buffer, n.reference);
        Debug_WriteText(buffer, script ? script->m_pName : nullptr);
    }
}

void Debug_WriteFunctionNames(IBuffer* buffer) {
    const int32_t functions = Function_Count();
    Debug_WriteS32(buffer, functions);
    for (int32_t i = 0; i < functions; ++i) {
        const BuiltinFunctionEntry* entry = Function_GetEntry(i);
        // A missing entry still writes a text, so that a name's position stays equal to the
        // function's index.
        Debug_WriteText(buffer, entry ? entry->name : nullptr);
    }

    const int32_t builtins = Variable_BuiltIn_Count();
    int32_t named = 0;
    for (int32_t i = 0; i < builtins; ++i) named += Variable_BuiltIn_GetName(i) != nullptr;
    Debug_WriteS32(buffer, named);
    for (int32_t i = 0; i < named; ++i) Debug_WriteText(buffer, Variable_BuiltIn_GetName(i));

    const int32_t globals = Code_Variable_GlobalCount();
    Debug_WriteS32(buffer, globals);
    for (int32_t i = 0; i < globals; ++i) {
        // Globals are sent with ids from 0, as Debug_WriteGlobals numbers them, although the name
        // lookup needs VARIABLE_ID_BASE added. Instance variables below are sent with the base
        // included.
        Debug_WriteS32(buffer, i);
        Debug_WriteText(buffer, Code_Variable_NameOf(nullptr, VARIABLE_SCOPE_GLOBAL, VARIABLE_ID_BASE + i));
    }
    const int32_t instances = Code_Variable_InstanceCount();
    Debug_WriteS32(buffer, instances);
    for (int32_t i = 0; i < instances; ++i) {
        Debug_WriteS32(buffer, VARIABLE_ID_BASE + i);
        Debug_WriteText(buffer, Code_Variable_NameOf(nullptr, VARIABLE_SCOPE_INSTANCE, VARIABLE_ID_BASE + i));
    }
    // No table of local variable names is kept.
    Debug_WriteU32(buffer, 0);

    // The string list's reference: the list is no record the debugger can ask about.
    Debug_WriteU64(buffer, 0);
    const int32_t strings = DataFile_StringCount();
    Debug_WriteS32(buffer, strings);
    for (int32_t i = 0; i < strings; ++i) Debug_WriteText(buffer, DataFile_String(i));
}

void Debug_WriteRooms(IBuffer* buffer) {
    using namespace KW_LOCAL;
    const int32_t rooms = Room_Count();
    Debug_WriteS32(buffer, rooms);
    // Instance creation codes take their names from the debug file in packet order.
    int32_t named = 0;
    for (int32_t r = 0; r < rooms; ++r) {
        const CGameRoom* room = Room_Data(r);
        Debug_WriteText(buffer, Room_GetName(r));
        const CodeName creation = NameOf(room ? room->m_pCreationCode : nullptr);
        if (creation.index >= 0) {
            Debug_WriteS32(buffer, creation.index);
            Debug_WriteU64(buffer, creation.reference);
        } else {
            // These are the same 32 bits as index -1. No reference follows, unlike in a time
            // line's moment.
            Debug_WriteU32(buffer, NO_CODE);
        }
        // Reserved before the null test, so a missing room still has its name, creation code and
        // count slot in the packet.
        const DebugCountSlot count = Debug_ReserveCount(buffer);
        if (!room) continue;
        uint32_t written = 0;
        for (int32_t i = 0; i < room->m_InstanceRecords.count; ++i) {
            const RoomInstanceRecord* record = room->InstanceRecord(i);
            if (!record || record->id < 0) continue;
            const CodeName code = NameOf(Code_GetByIndex(record->code));
            // Only instances with creation code are listed. Skipping here, before anything is
            // written and before the name counter moves, keeps both the count and the names in
            // step.
            if (code.index < 0) continue;
            Debug_WriteS32(buffer, code.index);
            Debug_WriteU64(buffer, code.reference);
            // The counter runs on across rooms: if the first room lists 2 instances, the first one
            // listed in the next room takes name 2. Resetting it per room would give later rooms
            // the wrong names.
            Debug_WriteText(buffer, DebugFile_InstanceName(named++));
            Debug_WriteS32(buffer, record->id);
            ++written;
        }
        Debug_FillCount(buffer, count, written);
    }
}

void Debug_WriteTimeLines(IBuffer* buffer) {
    const int32_t count = TimeLine_Count();
    Debug_WriteS32(buffer, count);
    for (int32_t i = 0; i < count; ++i) {
        Debug_WriteText(buffer, TimeLine_GetName(i));
        const CTimeLine* timeLine = TimeLine_Data(i);
        // A missing time line has 0 moments, which also keeps the loop below from using the null
        // pointer.
        const int32_t moments = timeLine ? timeLine->GetMomentCount() : 0;
        Debug_WriteS32(buffer, moments);
        for (int32_t m = 0; m < moments; ++m) {
            const TimeLineAction action = timeLine->GetMomentEvent(m);
            // A moment whose action is of another kind, or has no event, is still sent with its
            // time, as index -1 and reference 0, because the moment count is already written. The
            // code's name is left out here.
            const KW_LOCAL::CodeName n = KW_LOCAL::NameOf(action.kind == TimeLineAction::EVENT && action.event ? action.event->m_pCode : nullptr);
            Debug_WriteS32(buffer, timeLine->GetMomentTime(m));
            Debug_WriteS32(buffer, n.index);
            Debug_WriteU64(buffer, n.reference);
        }
    }
}

int32_t Debug_WriteGameStructure(IBuffer* buffer) {
    using namespace KW_LOCAL;
    // The final position is used as the packet size, which holds only if writing starts at 0.
    buffer->Seek(0, 0);
    Debug_WriteU32(buffer, PACKET_MAGIC);
    const DebugCountSlot size = Debug_ReserveCount(buffer);
    Debug_WriteU32(buffer, COMMAND_GAME_STRUCTURE);
    Debug_WriteU32(buffer, TAG_VERSION);
    Debug_WriteU32(buffer, 4);
    Debug_WriteU32(buffer, 0);
    Debug_WriteU32(buffer, TAG_CODE);
    Debug_WriteCode(buffer);
    Debug_WriteU32(buffer, TAG_OBJECTS);
    Debug_WriteObjects(buffer);
    Debug_WriteU32(buffer, TAG_SCRIPTS);
    Debug_WriteScripts(buffer);
    Debug_WriteU32(buffer, TAG_NAMES);
    Debug_WriteFunctionNames(buffer);
    Debug_WriteU32(buffer, TAG_ROOMS);
    Debug_WriteRooms(buffer);
    Debug_WriteU32(buffer, TAG_TIMELINES);
    Debug_WriteTimeLines(buffer);
    // Read before the size slot is filled, so the result does not depend on where Debug_FillCount
    // leaves the position. The size includes the header itself.
    const int32_t total = buffer->m_Position;
    Debug_FillCount(buffer, size, static_cast<uint32_t>(total));
    g_pOutputConsole->Output("Debug_SendGameStructure: packet size %d\n", total);
    return total;
}
