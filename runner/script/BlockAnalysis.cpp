#include "script/BlockAnalysis.h"

#include <memory>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "script/Breakpoints.h"
#include "script/CodeAnalysis.h"
#include "script/VMFrame.h"

namespace {
namespace KW_LOCAL {

// The analysis kept with a code block, and what it was made from.
struct AnalysisTable final : VMBufferTable {
    const uint8_t* data = nullptr;
    int32_t length = 0;
    uint32_t changes = 0;
    bool sound = false;
    std::vector<uint8_t> words;  // the block with its break words read as what they cover
    VMCodeAnalysis analysis;
};

}  // namespace KW_LOCAL
}  // namespace

VMCodeAnalysis* VM_AnalysisOf(VMBuffer* buffer) {
    using namespace KW_LOCAL;
    auto* table = static_cast<AnalysisTable*>(buffer->m_pShapeTable.get());
    if (table && table->data == buffer->m_pData && table->length == buffer->m_Length &&
        table->changes == g_CodeChanges)
        return table->sound ? &table->analysis : nullptr;
    auto made = std::make_unique<AnalysisTable>();
    made->data = buffer->m_pData;
    made->length = buffer->m_Length;
    made->changes = g_CodeChanges;
    std::string error;
    if (buffer->m_pData && buffer->m_Length >= 0) {
        made->words.assign(buffer->m_pData, buffer->m_pData + buffer->m_Length);
        VM_OriginalWords(buffer->m_pData, buffer->m_Length, made->words.data());
        // Where runs of the block start: the entry offsets of the code entries over it.
        std::vector<int32_t> entries;
        for (CCode* code = Code_ListHead(); code; code = code->m_pNext)
            if (code->m_pBytecode == buffer) entries.push_back(VM_EntryOffset(code));
        if (entries.empty()) entries.push_back(0);
        int tryHook = -1;
        if (!Code_Function_Find("@@try_hook@@", &tryHook)) tryHook = -1;
        made->sound = made->analysis.Build(made->words.data(), buffer->m_Length, entries[0], nullptr, tryHook, &error);
        for (size_t k = 1; k < entries.size() && made->sound; ++k)
            if (entries[k] < buffer->m_Length) made->sound = made->analysis.AddEntry(entries[k], 0, &error);
    }
    buffer->m_pShapeTable = std::move(made);
    table = static_cast<AnalysisTable*>(buffer->m_pShapeTable.get());
    return table->sound ? &table->analysis : nullptr;
}
