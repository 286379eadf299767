// Performing events by hand and the alarms of the running instance.
#include "core/Builtins.h"
#include "core/Instance.h"
#include "game/Objects.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {
constexpr int32_t kUserEventBase = 10;  // user event n is other-event 10 + n
}  // namespace KW_LOCAL
}  // namespace

void F_EventPerform(DynValue*, CInstance* self, CInstance* other, int argc, DynValue* args) {
    if (argc < 2) return;
    PerformInstanceEvent(self, other, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_EventUser(DynValue*, CInstance* self, CInstance* other, int argc, DynValue* args) {
    if (argc < 1) return;
    PerformInstanceEvent(self, other, EVENT_OTHER, Arg_GetInt32(args, 0) + KW_LOCAL::kUserEventBase);
}

void F_EventPerformObject(DynValue*, CInstance* self, CInstance* other, int argc, DynValue* args) {
    if (argc < 3) return;
    PerformEventObject(self, other, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

// The running event, looked up again from the parent of the object it was found in.
void F_EventInherited(DynValue*, CInstance* self, CInstance* other, int, DynValue*) {
    const int32_t current = g_EventContext.object;
    if (!Object_Exists(current)) return;
    const int32_t parent = Object_Data(current)->m_ParentIndex;
    if (!Object_Exists(parent)) return;
    PerformEventObject(self, other, parent, g_EventContext.type, g_EventContext.number);
}

void F_AlarmSet(DynValue*, CInstance* self, CInstance*, int argc, DynValue* args) {
    if (self == nullptr || argc < 2) return;
    self->SetAlarm(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_AlarmGet(DynValue* result, CInstance* self, CInstance*, int argc, DynValue* args) {
    const int32_t index = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    DynValue_SetReal(result, self != nullptr ? self->GetAlarm(index) : -1);
}
