// Time lines: lists of moments, each a step number with an action that runs for an instance
// when its time-line position passes it. The TMLN chunk defines the game's time lines; scripts
// add time lines and script moments and delete moments at run time.
#pragma once
#include <cstdint>

#include "game/DataFileView.h"

class CEvent;
class CInstance;

// A moment's action: an event loaded from the data file (owned by the time line), a script
// added at run time (owning nothing), or nothing.
struct TimeLineAction {
    enum Kind : uint8_t { NONE, EVENT, SCRIPT };
    Kind kind = NONE;
    CEvent* event = nullptr;
    int32_t script = -1;

    static TimeLineAction Event(CEvent* e) { return TimeLineAction{EVENT, e, -1}; }
    static TimeLineAction Script(int32_t s) { return TimeLineAction{SCRIPT, nullptr, s}; }
    bool IsNone() const { return kind == NONE || (kind == EVENT && event == nullptr); }
};

class CTimeLine {
public:
    CTimeLine();
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Replaces the moments with those of the entry at the offset; false (with the load error
    // pending) when any part of it lies outside the file.
    bool Load(const DataFileView& view, uint32_t entry);
    // Sets the event context (type 100000, number = each moment's time) and prepares each
    // moment's event.
    bool Prepare();

    int32_t GetMomentCount() const { return m_Count; }
    // Action i; none outside 0 ... count - 1.
    TimeLineAction GetMomentEvent(int32_t i) const;
    // Time i; 0 outside 0 ... count - 1.
    int32_t GetMomentTime(int32_t i) const;
    // The first moment with that time, -1 when none.
    int32_t FindMoment(int32_t time) const;
    // 0 without moments; the count when x is above the last time; else the first index whose
    // time is at least x.
    int32_t FindMomentAtOrAfter(double x) const;
    // -1 without moments or when x is below the first time; else the last index whose time is
    // at most x.
    int32_t FindMomentAtOrBefore(double x) const;
    // Inserts a script moment in time order; nothing when a moment has that time already.
    void AddMomentScript(int32_t time, int32_t script);
    // The existing moment with that time takes the script as its action (its event is deleted).
    void SetMomentScript(int32_t time, int32_t script);
    // Removes the moment with that time; nothing when none has it.
    void DeleteMoment(int32_t time);
    // Removes every moment.
    void Clear();

    CTimeLine* m_pSelf;

private:
    void Reserve(int32_t n);
    void InsertAt(int32_t position, int32_t time, TimeLineAction action);
    static void Drop(TimeLineAction* action);

    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
    TimeLineAction* m_pActions = nullptr;
    int32_t* m_pTimes = nullptr;
};

// --- the table ---
void TimeLine_Init();
// The TMLN chunk; false (with the load error pending) when it is damaged.
bool TimeLine_Load(const DataFileView& view, const DataChunk& chunk);
// Prepares every time line (PrepareGame); false when one fails.
bool TimeLine_Prepare();
int32_t TimeLine_Count();
bool TimeLine_Exists(int32_t index);
// The slot's name; "<undefined>" for an invalid index or an empty slot.
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_Find(const char* name);
CTimeLine* TimeLine_Data(int32_t index);
// A new empty time line at the end, named "__newtimeline<index>".
int32_t TimeLine_Add();
// Deletes the time line; later ones move down one index. False for an invalid index or an
// empty slot.
bool TimeLine_Delete(int32_t index);
void TimeLine_Finalise();
void TimeLine_FreeAll();

// The chunk loader's access to the table: its length (the slots beyond it are freed, the new
// ones empty), and a slot's time line, which the slot owns, and name, which stays in the data
// file (what the slot held before is freed).
namespace timeline_detail {
void Resize(int32_t length);
void Set(int32_t index, CTimeLine* timeLine, const char* name);
}  // namespace timeline_detail

// --- running ---
// Runs one moment for the instance with the time-line event context in force.
void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timeLine, int32_t moment);
// The step's advance of every active instance's time line.
void HandleTimeLines();

constexpr int32_t TIMELINE_ENTRY_HEADER = 8;
constexpr int32_t TIMELINE_ACTION_CODE_WORD = 8;
