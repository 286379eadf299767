// The code records (CODE), the variable (VARI) and function (FUNC) reference chains, and the
// instruction walk over bytecode.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "core/ScriptArguments.h"
#include "core/Variables.h"
#include "game/ApplicationSurfaceNames.h"
#include "game/DataFile.h"
#include "game/DataFileChunks.h"
#include "game/GameHeader.h"

namespace {
namespace KW_LOCAL {

// Old layout: name reference, then bytecode length, with the bytecode itself following directly at
// byte 8.
constexpr uint32_t CODE_RECORD_SIZE_OLD = 8;
// New layout: name reference, length, two 16-bit header values at bytes 8 and 10, the bytecode's
// relative position at 12 and the entry offset at 16.
constexpr uint32_t CODE_RECORD_SIZE_NEW = 20;
// Three counts: globals, instance variables and locals. Only the new format has this head.
constexpr uint32_t VARI_HEAD_SIZE = 12;
// Name reference, occurrence count, first occurrence.
constexpr uint32_t VARI_RECORD_SIZE_OLD = 12;
// Name reference, scope, index, occurrence count, first occurrence.
constexpr uint32_t VARI_RECORD_SIZE_NEW = 20;
constexpr uint32_t FUNC_RECORD_SIZE = 12;
// Indexes below this limit, 134217728, leave bit 27 of the 28-bit field clear.
constexpr int32_t VARIABLE_ID_NEW_LIMIT = 1 << 27;  // ids are patched into 28 bits

const DataFileView& View() { return g_GameData.view; }

// Where a code record's bytecode lies; false when it leaves the file.
bool CodeRecordBytecode(uint32_t record, uint64_t* start, uint32_t* length) {
    const DataFileView& view = View();
    *length = view.U32(record + 4);
    if (g_GameData.newFormat)
        *start = static_cast<uint64_t>(record) + 12 + static_cast<int64_t>(view.I32(record + 12));
    else
        *start = static_cast<uint64_t>(record) + 8;
    // A sum below zero wraps to a huge unsigned start, which the first comparison refuses.
    return *start <= view.size && view.Has(*start, *length);
}

// The index is not checked here; callers keep it between 0 and codeCount. The 64-bit factor keeps
// the offset from wrapping at 32 bits.
uint32_t CodeRecord(int32_t index) { return View().U32(g_GameData.codeList + 4ull * static_cast<uint32_t>(index)); }

// An occurrence (instruction word and the link word after it) must lie in the bytecode of a
// code record: a file without code records has no place for one.
bool OccurrenceInside(uint64_t offset) {
    const std::vector<BytecodeRange>& ranges = g_GameData.bytecode;
    // Finds the last range that starts at or before the offset; this needs the ranges sorted by
    // start. Its furthest value is the largest end among it and the ranges before it, so
    // overlapping ranges are handled: with 100 to 400 and 200 to 240, offset 300 lands on the
    // second range, whose furthest is 400, and 308 fits.
    auto after = std::upper_bound(ranges.begin(), ranges.end(), offset,
                                  [](uint64_t at, const BytecodeRange& r) { return at < r.start; });
    return after != ranges.begin() && std::prev(after)->furthest >= offset + 8;
}

// A chain of occurrences may not be longer than the instructions that could hold it.
bool OccurrenceCountPlausible(uint32_t count) { return count <= View().size / 8; }

// The fatal error for a name that resolves to nothing. With an exit path the game ends and the
// patching goes on with the failed id; otherwise the process ends.
void ReportUnresolved(const char* kind, const char* name) {
    char message[1024];
    std::snprintf(message, sizeof(message), "Error on load\nUnable to find %s %s\n", kind, name);
    // The text goes through a format of its own so that a percent sign in a name is printed and
    // not interpreted.
    g_pMainConsole->Output("%s", message);
    DataFile_ShowError(message, true);
    if (g_GameExitPathSet) {
        RoomChangeCode = -100;
        return;
    }
    Process_Exit(1);
}

// Patches a variable chain: keeps the link word's top 4 bits, writes the id into the low 28,
// and moves on by the old word's low bits read as a signed number. The name is a copy: the
// chain may run through the file's own text of it.
bool PatchVariableChain(const std::string& name, uint32_t count, uint32_t first, int32_t id, int distanceBits) {
    if (!OccurrenceCountPlausible(count)) return DataFile_Fail("variable %s lists %u occurrences", name.c_str(), count);
    const DataFileView& view = View();
    uint64_t offset = first;
    for (uint32_t k = 0; k < count; ++k) {
        // Checked before each read and write, because the offset comes from the file: first from
        // the record, then from the link words.
        if (!OccurrenceInside(offset))
            return DataFile_Fail("occurrence %u of variable %s lies outside the code", k, name.c_str());
        // The old word is kept in a local because the next line overwrites the distance it holds.
        // With 28 distance bits and id 5, the word 0xA0000010 becomes 0xA0000005 and the chain
        // moves on by 16 bytes.
        const uint32_t word = view.U32(offset + 4);
        view.PutU32(offset + 4, (word & 0xF0000000u) | (static_cast<uint32_t>(id) & 0x0FFFFFFFu));
        const uint32_t mask = (1u << distanceBits) - 1;
        int64_t distance = word & mask;
        // Sign extension: with 28 bits, 0x0FFFFFF8 is 268435448, and taking away 268435456 gives
        // -8, a step backwards.
        if (distance & (1ll << (distanceBits - 1))) distance -= (1ll << distanceBits);
        // Distances run from one instruction word to the next. The one in the last occurrence is
        // added too but never followed, since the count ends the loop.
        offset = static_cast<uint64_t>(static_cast<int64_t>(offset) + distance);
    }
    return true;
}

// Unlike a variable's, the whole link word is the distance, a signed 32-bit number, and the whole
// word is replaced by the id. The name is copied here as well, since patching writes into the
// file's bytes.
bool PatchFunctionChain(const std::string& name, uint32_t count, uint32_t first, int32_t id) {
    if (!OccurrenceCountPlausible(count)) return DataFile_Fail("function %s lists %u occurrences", name.c_str(), count);
    const DataFileView& view = View();
    uint64_t offset = first;
    for (uint32_t k = 0; k < count; ++k) {
        if (!OccurrenceInside(offset))
            return DataFile_Fail("occurrence %u of function %s lies outside the code", k, name.c_str());
        // Must be read before the id is written over it, or the rest of the chain is lost.
        const int32_t distance = view.I32(offset + 4);
        view.PutU32(offset + 4, static_cast<uint32_t>(id));
        offset = static_cast<uint64_t>(static_cast<int64_t>(offset) + distance);
    }
    return true;
}

const char* RecordName(uint32_t reference, const char* what, uint32_t index) {
    const char* name = View().Text(reference);
    // The error is recorded here, so on null the callers only have to stop.
    if (!name) DataFile_Fail("the name of %s record %u is not a text of the file", what, index);
    return name;
}

// Zero until CodeChunk_Check has accepted the whole list, because the count is cleared first and
// set last.
int32_t CodeEntryCount() { return g_GameData.codePresent ? g_GameData.codeCount : 0; }

// Fills a code entry from its record. Every refusal is a quiet return that leaves the remaining
// fields as they were, and records no load error.
void BindCode(CCode* code, int32_t index) {
    if (!g_GameData.codePresent || index < 0 || index >= g_GameData.codeCount) return;
    // The two layouts differ in size and fields, so records checked under one must not be read
    // under the other.
    if (g_GameData.codeCheckedNewFormat != g_GameData.newFormat) return;
    const DataFileView& view = View();
    // The function patching of the walk writes inside the code chunk: check the record again.
    const uint32_t record = CodeRecord(index);
    const uint32_t recordSize = g_GameData.newFormat ? CODE_RECORD_SIZE_NEW : CODE_RECORD_SIZE_OLD;
    // Offsets below 8 lie before the first chunk, where no record can be.
    if (record < 8 || !view.Has(record, recordSize)) return;
    // Set before the bytecode is checked, so an entry whose bytecode is refused still carries its
    // name.
    code->m_pName = view.Text(view.U32(record));
    uint64_t start;
    uint32_t length;
    // The buffer's length is a signed 32-bit number, which a larger value would turn negative.
    if (!CodeRecordBytecode(record, &start, &length) || length > 0x7FFFFFFF) return;
    auto* buffer = new VMBuffer();
    // Points into the loaded file without copying, so the file's bytes must outlive the code
    // entry, and later changes to them show through.
    buffer->m_pData = view.base + start;
    buffer->m_Length = static_cast<int32_t>(length);
    if (g_GameData.newFormat) {
        uint16_t h1, h2;
        // Copied bytewise because the record need not be aligned in memory.
        std::memcpy(&h1, view.base + record + 8, 2);
        std::memcpy(&h2, view.base + record + 10, 2);
        buffer->m_Header1 = h1;
        buffer->m_Header2 = h2;
        code->m_HeaderLocals = h1;
        code->m_HeaderArgs = h2;
        code->m_EntryOffset = view.I32(record + 16);
    }
    code->m_pBytecode = buffer;
    // Source text and debug information are optional; an entry without them is still complete
    // enough to bind.
    if (const char* source = DebugFile_SourceText(index)) code->m_pSourceText = source;
    int32_t words = 0;
    if (const uint8_t* info = DebugFile_DebugInfo(index, &words)) {
        auto* debug = new VMBuffer();
        debug->m_pData = info;
        // The debug length comes in words and is stored in bytes, so 10 words become 40.
        debug->m_Length = words * 4;
        code->m_pDebugInfo = debug;
    }
}

}  // namespace KW_LOCAL
}  // namespace

// Makes the checked records the source from which code entries are counted and bound.
// CodeChunk_Check calls it as its last step, so a refused list is not installed by that call.
void DataFile_InstallCodeSource() {
    g_CodeSourceHooks.entryCount = KW_LOCAL::CodeEntryCount;
    g_CodeSourceHooks.bind = KW_LOCAL::BindCode;
}

// --- instructions ------------------------------------------------------------------------------

int32_t VM_TypeSize(uint8_t type) {
    // Only the low four bits count: 0x52 is looked up as 2 and gives 4 bytes. Values 8 to 15 give
    // 0, which makes the instruction walk step over no operand.
    switch (type & 0x0F) {
    case 0:
    case 3:
        return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:  // a debugger string's index, as the interpreter reads it
        return 4;
    default:
        return 0;
    }
}

namespace {
namespace KW_LOCAL {

template <typename Visit>
bool WalkInstructions(const uint8_t* code, uint32_t length, Visit visit) {
    // Kept in 64 bits so that adding to it cannot wrap when the length is close to the 32-bit
    // limit.
    uint64_t position = 0;
    // One to three bytes left after the last full word are not visited and do not fail the walk.
    while (position + 4 <= length) {
        uint32_t word;
        std::memcpy(&word, code + position, 4);
        // The visitor may rewrite the word in place; the step below still uses the copy read
        // before the visit.
        visit(position, word);
        position += 4;
        // Bit 30 marks an operand after the word, and bits 16 to 19 give its type. Type 2 takes 4
        // bytes, so the next instruction is 8 bytes on; type 0 takes 8, so it is 12 bytes on.
        if (word & 0x40000000u) {
            position += static_cast<uint32_t>(VM_TypeSize(static_cast<uint8_t>(word >> 16)));
            if (position > length) return false;
        }
    }
    return true;
}

// Maps the low five bits from the old numbering to the new: 1 to 16 move up by four, 17 to 22 all
// become 0x15, 23 to 30 move down by one, and 0 and 31 stay. So 3 becomes 7, 18 becomes 21 and 25
// becomes 24.
uint8_t RenumberedOpcode(uint8_t old) {
    const uint8_t low = old & 0x1F;
    if (low == 0) return 0x00;
    if (low <= 16) return static_cast<uint8_t>(low + 4);
    if (low <= 22) return 0x15;
    if (low <= 30) return static_cast<uint8_t>(low - 1);
    return 0x1F;
}

}  // namespace KW_LOCAL
}  // namespace

// Rewrites the bytecode in place and must run only once on it: a second pass would turn 3, already
// changed to 7, into 11.
bool Bytecode_RenumberOpcodes(uint8_t* code, uint32_t length) {
    return KW_LOCAL::WalkInstructions(code, length, [code](uint64_t position, uint32_t word) {
        const uint8_t old = static_cast<uint8_t>(word >> 24);
        const uint8_t renumbered = KW_LOCAL::RenumberedOpcode(old);
        // The opcode's top three bits are kept. The operand flag is one of them, so instruction
        // boundaries are the same before and after.
        uint32_t out = (word & 0x00FFFFFFu) | (static_cast<uint32_t>((old & 0xE0) | renumbered) << 24);
        // Six old opcodes share 0x15, so bits 8 to 15 record which one it was. Old 0x12 leaves 2
        // there: the word 0x12000000 becomes 0x15000200.
        if (renumbered == 0x15) out = (out & 0xFFFF00FFu) | (static_cast<uint32_t>(static_cast<uint8_t>(old - 16)) << 8);
        std::memcpy(code + position, &out, 4);
    });
}

// Checks only that the last operand does not run past the end; what the opcodes mean is not looked
// at.
bool Bytecode_Walk(const uint8_t* code, uint32_t length) {
    return KW_LOCAL::WalkInstructions(code, length, [](uint64_t, uint32_t) {});
}

// --- CODE ----------------------------------------------------------------------------------------

bool CodeChunk_Check(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    g_GameData.codePresent = true;
    // Stays zero until every record has passed, so after a failure no entry can be bound from a
    // half-checked list.
    g_GameData.codeCount = 0;
    uint32_t count;
    if (!ChunkListCount(view, chunk, &count))
        return DataFile_Fail("the code list of %u entries runs past its chunk", count);
    // The count is stored as a signed 32-bit number.
    if (count > 0x7FFFFFFF) return DataFile_Fail("the code list holds %u entries", count);
    const uint32_t recordSize = g_GameData.newFormat ? CODE_RECORD_SIZE_NEW : CODE_RECORD_SIZE_OLD;
    // The record offsets start after the list's four-byte count.
    g_GameData.codeList = chunk.offset + 4;
    // The check runs in the header pass and again at load, so ranges from the earlier run have to
    // go first.
    g_GameData.bytecode.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = view.U32(chunk.offset + 4 + 4ull * i);
        // Comes before any field of the record is read, since the offset is taken straight from
        // the file.
        if (!view.Has(record, recordSize) || record < 8)
            return DataFile_Fail("code record %u lies outside the file", i);
        if (!view.Text(view.U32(record))) return DataFile_Fail("the name of code record %u is not a text of the file", i);
        uint64_t start;
        uint32_t length;
        if (!CodeRecordBytecode(record, &start, &length))
            return DataFile_Fail("the bytecode of code record %u lies outside the file", i);
        if (!Bytecode_Walk(view.base + start, length))
            return DataFile_Fail("the bytecode of code record %u ends inside an instruction", i);
        const int32_t entry = g_GameData.newFormat ? view.I32(record + 16) : 0;
        // The sign is tested before the cast, which would turn a negative offset into a large one.
        // Instructions start on 4-byte steps, and an offset equal to the length is accepted: for
        // 40 bytes, 36 and 40 pass while 6 and 44 fail.
        if (entry < 0 || static_cast<uint32_t>(entry) > length || entry % 4 != 0)
            return DataFile_Fail("the entry offset %d of code record %u lies outside its bytecode", entry, i);
        // The furthest end is left at zero here, as it can only be worked out once the ranges are
        // sorted.
        g_GameData.bytecode.push_back({start, start + length, 0});
    }
    std::vector<BytecodeRange>& ranges = g_GameData.bytecode;
    // The list order need not follow the order in the file, and OccurrenceInside searches by
    // start.
    std::sort(ranges.begin(), ranges.end(), [](const BytecodeRange& a, const BytecodeRange& b) { return a.start < b.start; });
    uint64_t furthest = 0;
    // A running maximum: ranges ending at 400, 240 and 500 get 400, 400 and 500.
    for (BytecodeRange& r : ranges) r.furthest = furthest = std::max(furthest, r.end);
    g_GameData.codeCount = static_cast<int32_t>(count);
    // Remembers which layout the records were checked in; BindCode compares it before reading one.
    g_GameData.codeCheckedNewFormat = g_GameData.newFormat;
    DataFile_InstallCodeSource();
    return true;
}

namespace {
namespace KW_LOCAL {

// Hands each code record's bytecode to the visitor (index, record, bytes, length); false at
// the first record the visitor refuses or whose bytecode lies outside the file.
template <typename Visit>
bool EachRecordBytecode(Visit visit) {
    const DataFileView& view = View();
    for (int32_t i = 0; i < g_GameData.codeCount; ++i) {
        // Relies on a successful CodeChunk_Check, which sets the list position and the count.
        const uint32_t record = CodeRecord(i);
        uint64_t start;
        uint32_t length;
        if (!CodeRecordBytecode(record, &start, &length))
            return DataFile_Fail("the bytecode of code record %d lies outside the file", i);
        // The visitor records its own error before refusing, so nothing is added here.
        if (!visit(i, record, view.base + start, length)) return false;
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

bool CodeChunk_Load(const DataChunk& chunk) {
    // Checked again: the header pass's variable patching writes inside this chunk, so the
    // records the header pass checked may have changed since.
    if (!CodeChunk_Check(KW_LOCAL::View(), chunk)) return false;
    // Only old bytecode needs new opcode numbers; the new format is used as it stands.
    if (g_GameData.newFormat) return true;
    return KW_LOCAL::EachRecordBytecode([](int32_t i, uint32_t, uint8_t* code, uint32_t length) {
        return Bytecode_RenumberOpcodes(code, length) ||
               DataFile_Fail("the bytecode of code record %d ends inside an instruction", i);
    });
}

// --- VARI ----------------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

// Notes a name the code refers to.
void NoteName(const char* name) {
    // Set but never cleared here, so one matching variable or function name is enough for the
    // whole load.
    if (CodeName_ReachesApplicationSurface(name)) g_GameData.codeReachesApplicationSurface = true;
}

}  // namespace KW_LOCAL
}  // namespace

bool VARI_Load(const DataChunk& chunk) {
    using namespace KW_LOCAL;
    // The old chunk has no head and shorter records, so nothing below applies to it.
    if (!g_GameData.newFormat) return VARI_LoadOld(chunk);
    const DataFileView& view = View();
    // Also keeps the subtraction in the record count further down from wrapping below zero.
    if (chunk.length < VARI_HEAD_SIZE) return DataFile_Fail("the variable chunk is shorter than its head");
    uint32_t globals = view.U32(chunk.offset);
    uint32_t instances = view.U32(chunk.offset + 4);
    const uint32_t locals = view.U32(chunk.offset + 8);
    // Done before the limit test; the extra 2 in that limit lets this default pass however small
    // the file is.
    if (instances == 0) instances = 2;
    // A table larger than the file could name is damage, not a game.
    const uint64_t limit = view.size / 4 + 2;
    if (globals > limit || instances > limit || locals > limit)
        return DataFile_Fail("the variable counts %u, %u, %u are beyond the file", globals, instances, locals);
    Code_Variable_Init(static_cast<int32_t>(globals), static_cast<int32_t>(instances));
    g_GameData.loadedGlobalCount = static_cast<int32_t>(globals);
    g_GameData.loadedInstanceCount = static_cast<int32_t>(instances);
    g_JSLocalVariableCount = static_cast<int32_t>(locals);
    g_pMainConsole->Output("got %d global variables\n", static_cast<int>(globals));
    g_pMainConsole->Output("got %d instance variables\n", static_cast<int>(instances));
    g_pMainConsole->Output("got %d local variables\n", static_cast<int>(locals));
    // The chunk stores no record count, so it follows from the length: 72 bytes give (72 - 12) /
    // 20 = 3 records. A remainder shorter than a record is ignored.
    const uint32_t records = (chunk.length - VARI_HEAD_SIZE) / VARI_RECORD_SIZE_NEW;
    for (uint32_t r = 0; r < records; ++r) {
        const uint64_t at = chunk.offset + VARI_HEAD_SIZE + static_cast<uint64_t>(r) * VARI_RECORD_SIZE_NEW;
        const char* name = RecordName(view.U32(at), "variable", r);
        if (!name) return false;
        NoteName(name);
        const int32_t scope = view.I32(at + 4);
        const int32_t index = view.I32(at + 8);
        int32_t id;
        // A built-in is recognised by its index field, not its scope, and that marker is no table
        // position, so the bounds check is left out.
        if (index == VARIABLE_SCOPE_BUILTIN) {
            id = Code_Variable_Add(name, VARIABLE_SCOPE_BUILTIN, index);
        } else {
            const bool global = scope == VARIABLE_SCOPE_GLOBAL;
            const bool instance = scope == VARIABLE_SCOPE_INSTANCE;
            // The scope chooses the bound: with 10 globals the indexes 0 to 9 are accepted. Scopes
            // other than global and instance have no count here and are held only to the limit for
            // ids.
            const int64_t bound = global ? globals : instance ? instances : VARIABLE_ID_NEW_LIMIT;
            if (index < 0 || index >= bound)
                return DataFile_Fail("variable %s has the index %d outside its table", name, index);
            id = Code_Variable_Add(name, scope, index);
        }
        // When this returns, the game is ending by its exit path, and the chain is still patched
        // with the low 28 bits of the failed id.
        if (id < 0) ReportUnresolved("variable", name);
        if (!PatchVariableChain(name, view.U32(at + 12), view.U32(at + 16), id, 28)) return false;
    }
    return true;
}

// Old records carry neither scope nor index, so the id comes from the name alone, and they start
// at the first byte of the chunk.
bool VARI_LoadOld(const DataChunk& chunk) {
    using namespace KW_LOCAL;
    const DataFileView& view = View();
    const uint32_t records = chunk.length / VARI_RECORD_SIZE_OLD;
    for (uint32_t r = 0; r < records; ++r) {
        const uint64_t at = chunk.offset + static_cast<uint64_t>(r) * VARI_RECORD_SIZE_OLD;
        const char* name = RecordName(view.U32(at), "variable", r);
        if (!name) return false;
        NoteName(name);
        const int32_t id = VariableName_FindOrAdd(name);
        if (id < 0) ReportUnresolved("variable", name);
        // Old distances are 29 bits wide. Their sign is bit 28, which is also one of the four bits
        // the patch keeps.
        if (!PatchVariableChain(name, view.U32(at + 4), view.U32(at + 8), id, 29)) return false;
    }
    return true;
}

// --- FUNC ----------------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

bool ResolveFunctionRecord(uint64_t at, uint32_t r) {
    const DataFileView& view = View();
    const char* name = RecordName(view.U32(at), "function", r);
    if (!name) return false;
    NoteName(name);
    int id = -1;
    // A name counts as unresolved when the lookup fails or when it answers with a negative id.
    if (!Code_Function_Find(name, &id) || id < 0) {
        // Gives both cases the same id, so the chain's link words become 0xFFFFFFFF if loading
        // goes on.
        id = -1;
        ReportUnresolved("function", name);
    }
    return PatchFunctionChain(name, view.U32(at + 4), view.U32(at + 8), id);
}

// The local-variable name tables after the function records: u32 table count, then per code
// entry {u32 local count, code-name reference, count x {u32 index, name reference}}.
bool LoadLocalTables(const DataChunk& chunk, uint64_t at) {
    const DataFileView& view = View();
    const uint64_t end = static_cast<uint64_t>(chunk.offset) + chunk.length;
    // A chunk that ends with its function records is valid and simply has no local names.
    if (at == end) return true;
    if (at + 4 > end) return DataFile_Fail("the local-variable tables run past the function chunk");
    const uint32_t tables = view.U32(at);
    at += 4;
    // A table takes at least eight bytes, so this bounds the allocation below by the chunk's size:
    // 80 bytes left allow at most 10 tables.
    if (tables > (end - at) / 8) return DataFile_Fail("the function chunk lists %u local-variable tables", tables);
    // Room for at least one record, so the request is never for zero bytes.
    auto* records = static_cast<CodeLocalsRecord*>(MEM_ALLOC(sizeof(CodeLocalsRecord) * (tables ? tables : 1)));
    bool ok = true;
    uint32_t made = 0;
    for (; made < tables; ++made) {
        // Needed for each table although the number was checked above, because the names of
        // earlier tables use up space too.
        if (at + 8 > end) {
            ok = DataFile_Fail("local-variable table %u runs past the function chunk", made);
            break;
        }
        const uint32_t count = view.U32(at);
        const char* codeName = view.Text(view.U32(at + 4));
        at += 8;
        if (!codeName) {
            ok = DataFile_Fail("the code name of local-variable table %u is not a text of the file", made);
            break;
        }
        // Each name entry also takes eight bytes, so the division bounds both the allocation and
        // the reads of the inner loop.
        if (count > (end - at) / 8) {
            ok = DataFile_Fail("local-variable table %u of %s lists %u names", made, codeName, count);
            break;
        }
        auto** names = static_cast<const char**>(MEM_ALLOC(sizeof(char*) * (count ? count : 1)));
        // Indexes may repeat, which leaves others without a name. With three entries indexed 0, 2
        // and 2, slot 1 keeps the empty text and slot 2 gets the later name.
        for (uint32_t k = 0; k < count; ++k) names[k] = "";
        // Stored before the entries are read, so the cleanup at the end can find the array if one
        // of them is damaged.
        records[made] = CodeLocalsRecord{codeName, static_cast<int32_t>(count), names};
        for (uint32_t k = 0; k < count && ok; ++k, at += 8) {
            const uint32_t index = view.U32(at);
            const char* name = view.Text(view.U32(at + 4));
            // The index chooses the slot written below, so it must be inside the array.
            if (!name || index >= count) {
                ok = DataFile_Fail("local variable %u of %s is damaged", k, codeName);
                break;
            }
            names[index] = name;
        }
        if (!ok) {
            // This table already has its name array, so it must be counted for the cleanup. The
            // earlier breaks happen before the allocation and leave the count alone.
            ++made;
            break;
        }
    }
    // Called only when every table was read, so a damaged chunk hands over no names at all.
    if (ok) Code_Variable_LoadLocals(records, static_cast<int32_t>(tables));
    // The arrays go as soon as the call returns, so its receiver must not keep pointers to them.
    // The texts are not freed, as they belong to the file or are literals.
    for (uint32_t i = 0; i < made; ++i) MEM_FREE(const_cast<const char**>(records[i].names));
    MEM_FREE(records);
    return ok;
}

}  // namespace KW_LOCAL
}  // namespace

bool FUNC_Load(const DataChunk& chunk) {
    using namespace KW_LOCAL;
    if (!g_GameData.newFormat) return FUNC_LoadOld(chunk);
    const DataFileView& view = View();
    if (chunk.length < 4) return DataFile_Fail("the function chunk is shorter than its count");
    const uint32_t count = view.U32(chunk.offset);
    // Dividing the space left avoids the overflow that multiplying a large count could cause; the
    // length test above keeps the subtraction from wrapping.
    if (count > (chunk.length - 4) / FUNC_RECORD_SIZE)
        return DataFile_Fail("the function list of %u records runs past its chunk", count);
    for (uint32_t r = 0; r < count; ++r) {
        if (!ResolveFunctionRecord(chunk.offset + 4 + static_cast<uint64_t>(r) * FUNC_RECORD_SIZE, r)) return false;
    }
    // The tables start right after the last record: with 3 functions, 4 + 36 = 40 bytes into the
    // chunk.
    return LoadLocalTables(chunk, chunk.offset + 4 + static_cast<uint64_t>(count) * FUNC_RECORD_SIZE);
}

bool FUNC_LoadOld(const DataChunk& chunk) {
    using namespace KW_LOCAL;
    // No count is stored in the old format, and no local tables follow: 30 bytes hold 2 records,
    // and the remaining 6 are ignored.
    const uint32_t records = chunk.length / FUNC_RECORD_SIZE;
    for (uint32_t r = 0; r < records; ++r) {
        if (!ResolveFunctionRecord(chunk.offset + static_cast<uint64_t>(r) * FUNC_RECORD_SIZE, r)) return false;
    }
    return true;
}

bool CodeChunk_Verify() {
    using namespace KW_LOCAL;
    // Without an installed verifier, or without a code chunk, there is nothing to check and the
    // answer is true.
    if (!g_GameDataHooks.verifyBytecode || !g_GameData.codePresent) return true;
    return EachRecordBytecode([](int32_t, uint32_t record, uint8_t* code, uint32_t length) {
        // Starts empty so that the message below is well formed even if the verifier writes no
        // reason.
        char error[256] = "";
        const int32_t entry = g_GameData.newFormat ? View().I32(record + 16) : 0;
        // Empty bytecode passes without reaching the verifier. The entry offset is handed over
        // because new-format code may start past its first byte; old code starts at 0.
        if (length == 0 || g_GameDataHooks.verifyBytecode(code, length, entry, error, sizeof error)) return true;
        const char* name = View().Text(View().U32(record));
        return DataFile_Fail("the bytecode of %s is not sound: %s", name ? name : "<unnamed>", error);
    });
}
