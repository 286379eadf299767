// The TMLN chunk: a list of time-line entries, each a name and its moments, each moment a time
// and an action list in the form of an object event's.
#include "core/Builtins.h"
#include "core/CompiledCode.h"
#include "core/ObjectDef.h"
#include "game/DataFile.h"
#include "game/TimeLine.h"

namespace {
namespace KW_LOCAL {

bool HasCode() { return g_GameData.codePresent || g_CodeIsCompiled; }
int32_t CodeEntryLimit() { return g_CodeIsCompiled ? Compiled_GetLink().codeEntryCount : g_GameData.codeCount; }

// The code index of the first action of the list at the offset; none when the list is empty
// (or the offset is 0). False (with the load error pending) when the list is damaged.
bool ReadActionList(const DataFileView& view, uint32_t list, bool* hasAction, int32_t* codeIndex) {
    *hasAction = false;
    *codeIndex = -1;
    if (list == 0) return true;
    if (!view.Has(list, 4)) return DataFile_Fail("a time-line action list lies outside the file");
    const uint32_t count = view.U32(list);
    if (count == 0) return true;
    if (!view.Has(list + 4ull, 4)) return DataFile_Fail("a time-line action list runs past the file");
    const uint32_t action = view.U32(list + 4ull);
    if (!view.Has(action, 4ull * (TIMELINE_ACTION_CODE_WORD + 1)))
        return DataFile_Fail("a time-line action lies outside the file");
    *codeIndex = view.I32(action + 4ull * TIMELINE_ACTION_CODE_WORD);
    if (HasCode() && (*codeIndex < 0 || *codeIndex >= CodeEntryLimit()))
        return DataFile_Fail("a time-line moment names the code entry %d", *codeIndex);
    *hasAction = true;
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

bool CTimeLine::Load(const DataFileView& view, uint32_t entry) {
    Clear();
    if (!view.Has(entry, TIMELINE_ENTRY_HEADER)) return DataFile_Fail("a time line lies outside the file");
    const uint32_t count = view.U32(entry + 4ull);
    if (count > (view.size - entry - TIMELINE_ENTRY_HEADER) / 8)
        return DataFile_Fail("the %u moments of a time line run past the file", count);
    Reserve(static_cast<int32_t>(count));
    for (uint32_t m = 0; m < count; ++m) {
        const uint64_t at = entry + TIMELINE_ENTRY_HEADER + 8ull * m;
        const int32_t time = view.I32(at);
        bool hasAction;
        int32_t codeIndex;
        if (!KW_LOCAL::ReadActionList(view, view.U32(at + 4), &hasAction, &codeIndex)) {
            Clear();
            return false;
        }
        CEvent* event = new CEvent();
        if (hasAction) event->Load(codeIndex);
        InsertAt(m_Count, time, TimeLineAction::Event(event));
    }
    return true;
}

bool TimeLine_Load(const DataFileView& view, const DataChunk& chunk) {
    uint32_t count;
    if (!ChunkListCount(view, chunk, &count))
        return DataFile_Fail("the time-line list of %u entries runs past its chunk", count);
    timeline_detail::Resize(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = view.U32(chunk.offset + 4ull + 4ull * i);
        if (entry == 0) {
            timeline_detail::Set(static_cast<int32_t>(i), nullptr, nullptr);
            continue;
        }
        if (!view.Has(entry, TIMELINE_ENTRY_HEADER)) return DataFile_Fail("time line %u lies outside the file", i);
        const char* name = view.Text(view.U32(entry));
        if (!name) return DataFile_Fail("the name of time line %u lies outside the file", i);
        CTimeLine* timeLine = new CTimeLine();
        if (!timeLine->Load(view, entry)) {
            delete timeLine;
            return false;
        }
        timeline_detail::Set(static_cast<int32_t>(i), timeLine, name);
    }
    return true;
}
