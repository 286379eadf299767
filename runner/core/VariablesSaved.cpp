// The global variables and the instance-variable flag table in the saved-game stream, and the
// reading of a variable's saved value.
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"

// --- saving ------------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

void WriteInt(IBuffer* buffer, int32_t n) {
    DynValue v = DynValue_Real(n);
    buffer->Write(BUFFER_S32, &v);
}

// False when the buffer had nothing more to read.
bool ReadInt(IBuffer* buffer, int32_t* n) {
    DynValue v = DynValue_Real(0);
    const bool ok = buffer->Read(BUFFER_S32, &v) == 0;
    *n = ok ? static_cast<int32_t>(DynValue_ToReal(&v)) : 0;
    DynValue_Free(&v);
    return ok;
}

int32_t GlobalSlotCount() { return g_pGlobalObject && g_pGlobalObject->m_pSlots ? g_pGlobalObject->m_SlotCount : 0; }

}  // namespace KW_LOCAL
}  // namespace

void Global_SaveVariables(IBuffer* buffer) {
    using namespace KW_LOCAL;
    const int32_t count = GlobalSlotCount();
    WriteInt(buffer, count);
    for (int32_t i = 0; i < count; ++i) DynValue_Save(&g_pGlobalObject->m_pSlots[i], buffer);
    const int32_t size = InstanceVariable_FlagTableSize();
    const uint8_t* flags = Variable_FlagTable();
    WriteInt(buffer, size);
    for (int32_t i = 0; i < size; ++i) WriteInt(buffer, flags ? flags[i] : 0);
}

bool Variable_LoadValue(DynValue* variable, IBuffer* buffer) {
    constexpr uint32_t kAttributes = PROP_ENUMERABLE | PROP_CONFIGURABLE | PROP_WRITABLE;
    const bool loaded = DynValue_Load(variable, buffer);
    if (variable->Kind() != VALUE_UNSET) variable->flags |= kAttributes;
    return loaded;
}

void Global_LoadVariables(IBuffer* buffer) {
    using namespace KW_LOCAL;
    int32_t count = 0;
    ReadInt(buffer, &count);
    const int32_t current = GlobalSlotCount();
    if (count != current) Runtime_Error("Save game format has changed");
    if (count < 0) count = 0;

    // Values beyond this game's global slots are read and dropped, so the stream stays in step.
    for (int32_t i = 0; i < count; ++i) {
        DynValue scratch;
        DynValue_SetUndefinedRaw(&scratch);
        DynValue* slot = i < current ? &g_pGlobalObject->m_pSlots[i] : &scratch;
        DynValue_Free(slot);
        DynValue_SetUndefinedRaw(slot);
        Variable_LoadValue(slot, buffer);
        if (slot == &scratch) DynValue_Free(&scratch);
    }

    int32_t size = 0;
    ReadInt(buffer, &size);
    // Each flag takes four bytes: a size the rest of the stream cannot hold is not believed.
    const int64_t remaining = int64_t(buffer->m_UsedSize) - buffer->m_Position;
    if (size < 0 || int64_t(size) * 4 > remaining) {
        Runtime_Error("Save game format has changed");
        return;
    }
    if (size == 0) {
        Variable_ReplaceFlagTable(nullptr, 0);
        return;
    }
    uint8_t* table = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(size)));
    for (int32_t i = 0; i < size; ++i) {
        int32_t flag = 0;
        ReadInt(buffer, &flag);
        table[i] = flag != 0 ? 1 : 0;
    }
    Variable_ReplaceFlagTable(table, size);
}
