// The CTimeLine record with its moment operations, and the time-line table.
#include "game/TimeLine.h"

#include <cstdio>
#include <cstring>

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "core/ObjectDef.h"
#include "game/Objects.h"

// --- CTimeLine -----------------------------------------------------------------------------------

CTimeLine::CTimeLine() : m_pSelf(this) {}

CTimeLine::~CTimeLine() {
    Clear();
}

// Only an EVENT action owns something to delete. Resetting the slot to NONE afterwards makes a
// second Drop harmless.
void CTimeLine::Drop(TimeLineAction* action) {
    if (action->kind == TimeLineAction::EVENT) delete action->event;
    *action = TimeLineAction{};
}

// Capacity must return to zero together with the pointers, or the next Reserve would see enough
// room and leave the arrays null. The time line can be filled again afterwards.
void CTimeLine::Clear() {
    for (int32_t i = 0; i < m_Count; ++i) Drop(&m_pActions[i]);
    if (m_pActions) MEM_FREE(m_pActions);
    if (m_pTimes) MEM_FREE(m_pTimes);
    m_pActions = nullptr;
    m_pTimes = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

// Grows both arrays in step, doubling from 4: a request for 9 with a capacity of 4 goes through 8
// to 16. A request for 0 on an empty time line allocates nothing.
void CTimeLine::Reserve(int32_t n) {
    if (n <= m_Capacity) return;
    int32_t capacity = m_Capacity > 0 ? m_Capacity : 4;
    while (capacity < n) capacity *= 2;
    m_pActions = static_cast<TimeLineAction*>(MEM_REALLOC(m_pActions, sizeof(TimeLineAction) * static_cast<size_t>(capacity)));
    m_pTimes = static_cast<int32_t*>(MEM_REALLOC(m_pTimes, sizeof(int32_t) * static_cast<size_t>(capacity)));
    // The reallocated tail is raw memory, so its actions are set to NONE. The new times stay unset
    // and are meaningful only below m_Count.
    for (int32_t i = m_Capacity; i < capacity; ++i) m_pActions[i] = TimeLineAction{};
    m_Capacity = capacity;
}

// Takes over the action's event, if it has one. The position must lie in 0 ... m_Count and is not
// checked; keeping the times ascending is the caller's part.
void CTimeLine::InsertAt(int32_t position, int32_t time, TimeLineAction action) {
    Reserve(m_Count + 1);
    // Moves from the end downwards so that no moment is overwritten before it is copied: with 3
    // moments and position 1, slot 2 goes to 3, then 1 to 2.
    for (int32_t i = m_Count; i > position; --i) {
        m_pActions[i] = m_pActions[i - 1];
        m_pTimes[i] = m_pTimes[i - 1];
    }
    m_pActions[position] = action;
    m_pTimes[position] = time;
    ++m_Count;
}

// Stops at the first event that fails, leaving the context number at that moment's time. The
// context's object is set beforehand by TimeLine_Prepare.
bool CTimeLine::Prepare() {
    g_EventContext.type = EVENT_TIMELINE_MOMENT;
    for (int32_t i = 0; i < m_Count; ++i) {
        g_EventContext.number = m_pTimes[i];
        if (m_pActions[i].kind == TimeLineAction::EVENT && m_pActions[i].event && !m_pActions[i].event->Prepare())
            return false;
    }
    return true;
}

// The copy still points at an event owned by the time line, so it must not be deleted or kept past
// the moment's removal.
TimeLineAction CTimeLine::GetMomentEvent(int32_t i) const {
    if (i < 0 || i >= m_Count) return TimeLineAction{};
    return m_pActions[i];
}

int32_t CTimeLine::GetMomentTime(int32_t i) const {
    if (i < 0 || i >= m_Count) return 0;
    return m_pTimes[i];
}

int32_t CTimeLine::FindMoment(int32_t time) const {
    for (int32_t i = 0; i < m_Count; ++i)
        if (m_pTimes[i] == time) return i;
    return -1;
}

// Relies on ascending times. With 10, 20, 30, an x of 20.5 gives 2 and an x of 31 gives 3, which
// is no valid index.
int32_t CTimeLine::FindMomentAtOrAfter(double x) const {
    if (m_Count == 0) return 0;
    for (int32_t i = 0; i < m_Count; ++i)
        if (static_cast<double>(m_pTimes[i]) >= x) return i;
    return m_Count;
}

// Scans from the end, so among equal times the last one wins. With 10, 20, 30, an x of 20.5 gives
// 1.
int32_t CTimeLine::FindMomentAtOrBefore(double x) const {
    if (m_Count == 0) return -1;
    for (int32_t i = m_Count - 1; i >= 0; --i)
        if (static_cast<double>(m_pTimes[i]) <= x) return i;
    return -1;
}

void CTimeLine::AddMomentScript(int32_t time, int32_t script) {
    int32_t position = 0;
    // A time before the first moment, or an empty time line, inserts at 0. Otherwise the search
    // below finds at least index 0; with 10, 20, 30, a time of 25 finds 1 and inserts at 2.
    if (m_Count > 0 && time >= m_pTimes[0]) {
        const int32_t before = FindMomentAtOrBefore(time);
        if (m_pTimes[before] == time) return;
        position = before + 1;
    }
    InsertAt(position, time, TimeLineAction::Script(script));
}

void CTimeLine::SetMomentScript(int32_t time, int32_t script) {
    const int32_t i = FindMoment(time);
    if (i < 0) return;
    // The old event must go before the overwrite, which would lose the only owning pointer to it.
    Drop(&m_pActions[i]);
    m_pActions[i] = TimeLineAction::Script(script);
}

void CTimeLine::DeleteMoment(int32_t time) {
    if (m_Count == 0) return;
    int32_t i = FindMomentAtOrAfter(time);
    // A time past the last moment gives the count as index; the clamp keeps the comparison below
    // inside the array, where it then fails. With 10, 20, 30 and a time of 40, index 3 becomes 2,
    // and 30 differs from 40.
    if (i >= m_Count) i = m_Count - 1;
    if (m_pTimes[i] != time) return;
    Drop(&m_pActions[i]);
    for (int32_t k = i; k + 1 < m_Count; ++k) {
        m_pActions[k] = m_pActions[k + 1];
        m_pTimes[k] = m_pTimes[k + 1];
    }
    --m_Count;
    // The vacated slot still holds a copy of the action that moved down. It is reset without Drop,
    // which would delete an event still in use.
    m_pActions[m_Count] = TimeLineAction{};
}

// --- the table -----------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

struct TimeLineSlot {
    CTimeLine* timeLine;
    const char* name;  // in the data file, or a memory-manager copy when owned
    bool ownsName;
};

TimeLineSlot* g_Slots = nullptr;
int32_t g_Length = 0;

// Names from the data file are left alone; only copies made by TimeLine_Add are freed. The slot
// ends up empty, so freeing it again does nothing.
void FreeSlot(TimeLineSlot* slot) {
    delete slot->timeLine;
    if (slot->ownsName && slot->name) MEM_FREE(const_cast<char*>(slot->name));
    *slot = TimeLineSlot{nullptr, nullptr, false};
}

}  // namespace KW_LOCAL
}  // namespace

namespace timeline_detail {

// The chunk loader's access to the table.
void Resize(int32_t length) {
    using namespace KW_LOCAL;
    // Slots past the new length are freed before the array shrinks, while their pointers can still
    // be reached.
    for (int32_t i = length; i < g_Length; ++i) FreeSlot(&g_Slots[i]);
    if (length <= 0) {
        if (g_Slots) MEM_FREE(g_Slots);
        g_Slots = nullptr;
        g_Length = 0;
        return;
    }
    g_Slots = static_cast<TimeLineSlot*>(MEM_REALLOC(g_Slots, sizeof(TimeLineSlot) * static_cast<size_t>(length)));
    // New slots must start empty because Set frees whatever a slot holds before filling it.
    for (int32_t i = g_Length; i < length; ++i) g_Slots[i] = TimeLineSlot{nullptr, nullptr, false};
    g_Length = length;
}

// The index is not checked, so the table must have been resized to include it. A null time line
// leaves an empty slot that keeps later indices in place.
void Set(int32_t index, CTimeLine* timeLine, const char* name) {
    using namespace KW_LOCAL;
    FreeSlot(&g_Slots[index]);
    g_Slots[index] = TimeLineSlot{timeLine, name, false};
}

}  // namespace timeline_detail

// Goes through Resize, so calling it on a filled table frees the time lines in it.
void TimeLine_Init() {
    timeline_detail::Resize(0);
}

void TimeLine_Finalise() { timeline_detail::Resize(0); }
void TimeLine_FreeAll() { timeline_detail::Resize(0); }

// Counts empty slots too, so an index below this can still fail TimeLine_Exists.
int32_t TimeLine_Count() { return KW_LOCAL::g_Length; }

bool TimeLine_Exists(int32_t index) { return index >= 0 && index < KW_LOCAL::g_Length && KW_LOCAL::g_Slots[index].timeLine != nullptr; }

const char* TimeLine_GetName(int32_t index) {
    if (!TimeLine_Exists(index)) return "<undefined>";
    return KW_LOCAL::g_Slots[index].name ? KW_LOCAL::g_Slots[index].name : "";
}

// The comparison is case-sensitive, and the lowest index wins when names repeat.
int32_t TimeLine_Find(const char* name) {
    using namespace KW_LOCAL;
    if (!name) return -1;
    for (int32_t i = 0; i < g_Length; ++i)
        if (g_Slots[i].timeLine && g_Slots[i].name && std::strcmp(g_Slots[i].name, name) == 0) return i;
    return -1;
}

CTimeLine* TimeLine_Data(int32_t index) {
    if (index < 0 || index >= KW_LOCAL::g_Length) return nullptr;
    return KW_LOCAL::g_Slots[index].timeLine;
}

int32_t TimeLine_Add() {
    using namespace KW_LOCAL;
    const int32_t index = g_Length;
    timeline_detail::Resize(index + 1);
    char name[32];
    // The prefix has 13 characters and an index at most 10 digits, so with the terminator 24 of
    // the 32 bytes suffice.
    std::snprintf(name, sizeof(name), "__newtimeline%d", index);
    // The slot needs its own copy of the name, since the local buffer ends with this call.
    g_Slots[index] = TimeLineSlot{new CTimeLine(), String_Duplicate(name), true};
    return index;
}

bool TimeLine_Delete(int32_t index) {
    using namespace KW_LOCAL;
    if (!TimeLine_Exists(index)) return false;
    FreeSlot(&g_Slots[index]);
    for (int32_t i = index; i + 1 < g_Length; ++i) g_Slots[i] = g_Slots[i + 1];
    // The last slot still duplicates the one moved down, so it is emptied first; otherwise Resize
    // would free a time line that remains in the table.
    g_Slots[g_Length - 1] = TimeLineSlot{nullptr, nullptr, false};
    timeline_detail::Resize(g_Length - 1);
    return true;
}

bool TimeLine_Prepare() {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < g_Length; ++i) {
        if (!g_Slots[i].timeLine) continue;
        // Events are prepared with the time line's index as the context object; CTimeLine::Prepare
        // adds the type and the moment's time.
        g_EventContext.object = i;
        if (!g_Slots[i].timeLine->Prepare()) return false;
    }
    return true;
}
