// Running time-line moments and the step's advance of every instance's time line.
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Scripts.h"
#include "game/TimeLine.h"

void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timeLine, int32_t moment) {
    if (RoomChangeCode != -1) return;
    CTimeLine* line = TimeLine_Data(timeLine);
    if (!line) return;
    const TimeLineAction action = line->GetMomentEvent(moment);
    if (action.IsNone()) return;
    if (action.kind == TimeLineAction::EVENT && !action.event->IsDefined()) return;

    const EventContext saved = g_EventContext;
    g_EventContext.type = EVENT_TIMELINE_MOMENT;
    g_EventContext.number = line->GetMomentTime(moment);
    g_EventContext.object = timeLine;
    if (action.kind == TimeLineAction::SCRIPT) {
        DynValue result = DynValue_Undefined();
        Script_Perform(action.script, self, other, 0, &result, nullptr);
        DynValue_Free(&result);
    } else {
        action.event->Execute(self, other);
    }
    g_EventContext.type = saved.type;
    g_EventContext.number = saved.number;
    g_EventContext.object = saved.object;
}

namespace {
namespace KW_LOCAL {

// Runs the moments from index `from` towards `to` (not included). A moment may delete or
// replace the time line itself; the run stops then rather than read what was freed.
void RunMoments(CInstance* instance, int32_t index, CTimeLine* line, int32_t from, int32_t to, int32_t direction) {
    for (int32_t k = from; direction > 0 ? k < to : k > to; k += direction) {
        if (TimeLine_Data(index) != line) return;
        PerformTimelineMoment(instance, instance, index, k);
    }
}

void Advance(CInstance* instance) {
    const int32_t index = instance->m_TimelineIndex;
    CTimeLine* line = TimeLine_Data(index);
    if (!line || line->GetMomentCount() == 0) return;

    const float p = instance->m_TimelinePosition;
    const float s = instance->m_TimelineSpeed;
    const float q = instance->m_TimelinePrevious;
    const float n = p + s;
    if (s > 0.0f) {
        RunMoments(instance, index, line, line->FindMomentAtOrAfter(p), line->FindMomentAtOrAfter(n), 1);
    } else if (s < 0.0f) {
        RunMoments(instance, index, line, line->FindMomentAtOrBefore(p), line->FindMomentAtOrBefore(n), -1);
    } else {
        // Moments that a script's change of the position skipped forward since the last step.
        RunMoments(instance, index, line, line->FindMomentAtOrAfter(q), line->FindMomentAtOrAfter(n), 1);
    }

    if (instance->m_TimelinePosition == p) instance->m_TimelinePosition = n;
    instance->m_TimelinePrevious = p;

    if (instance->m_TimelineLoop) {
        // The moments may have changed the time line; the last time is read afresh.
        CTimeLine* now = TimeLine_Data(instance->m_TimelineIndex);
        if (!now || now->GetMomentCount() == 0) return;
        const int32_t last = now->GetMomentTime(now->GetMomentCount() - 1);
        if (s >= 0.0f) {
            if (instance->m_TimelinePosition > static_cast<float>(last)) instance->m_TimelinePosition = 0.0f;
        } else if (instance->m_TimelinePosition < 0.0f) {
            instance->m_TimelinePosition = static_cast<float>(last);
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace

void HandleTimeLines() {
    const uint64_t stamp = EventPassCounter++;
    CGameRoom* room = Run_CurrentRoom();
    if (!room) return;
    for (CInstance* instance = room->m_Active.first; instance;) {
        CInstance* next = instance->m_pNext;
        const bool skipped = instance->m_MarkedDestroyed || instance->m_Deactivated ||
                             instance->m_CreationStamp > stamp || !instance->m_TimelineRunning ||
                             instance->m_TimelineIndex < 0;
        if (!skipped) KW_LOCAL::Advance(instance);
        instance = next;
    }
}
