/*
 * Writes variables and properties as a count followed by entries. The count is reserved before the
 * entries and filled in after them, so returning early leaves the reserved 0 as an empty list.
 * Globals take the same slot walk as locals with an id base of 0, while object properties go out
 * by name.
 */
#include <string>
#include <vector>

#include "core/ObjectBase.h"
#include "core/Variables.h"
#include "net/debugger/DebugReadouts.h"
#include "net/debugger/DebugWire.h"
#include "script/PropertyAccess.h"
#include "script/PropertyIterator.h"

void Debug_WriteVariables(IBuffer* buffer, const DynValue* slots, bool include, int32_t idBase, int32_t slotCount) {
    const DebugCountSlot count = Debug_ReserveCount(buffer);
    if (!include || !slots || slotCount <= 0) return;
    uint32_t written = 0;
    for (int32_t i = 0; i < slotCount; ++i) {
        // Unset slots are left out but keep their number: with an idBase of 100 and slots 0 and 2
        // set, the ids are 100 and 102 under a count of 2.
        if ((slots[i].kind & KIND_MASK) == VALUE_UNSET) continue;
        Debug_WriteS32(buffer, idBase + i);
        Debug_WriteValue(buffer, &slots[i]);
        ++written;
    }
    Debug_FillCount(buffer, count, written);
}

void Debug_WriteGlobals(IBuffer* buffer, bool include) {
    const ZUObjectBase* global = g_pGlobalObject;
    Debug_WriteVariables(buffer, global ? global->m_pSlots : nullptr, include, 0, global ? global->m_SlotCount : 0);
}

void Debug_WriteObjectProperties(IBuffer* buffer, ZUObjectBase* object, bool include) {
    const DebugCountSlot count = Debug_ReserveCount(buffer);
    if (!include || !object) return;
    // The names first: reading a value may run code (an accessor) that changes the object.
    std::vector<std::string> names;
    PropertyIterator it;
    PropertyIterator_Init(&it, object, 0);
    it.internalNames = true;
    DynValue name = DynValue_Undefined();
    while (PropertyIterator_Next(&it, &name)) {
        const char* text = DynValue_GetText(&name);
        // Kept as a string, since name is reused for the next property and freed before the values
        // are read.
        names.emplace_back(text ? text : "");
    }
    DynValue_Free(&name);
    for (const std::string& n : names) {
        DynValue value = DynValue_Undefined();
        // The entry is written whatever the lookup finds, so the count below matches names.size().
        JS_GetOwnProperty(object, &value, n.c_str());
        Debug_WriteText(buffer, n.c_str());
        Debug_WriteValue(buffer, &value);
        DynValue_Free(&value);
    }
    Debug_FillCount(buffer, count, static_cast<uint32_t>(names.size()));
}
