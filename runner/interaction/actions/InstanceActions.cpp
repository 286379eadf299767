// Actions that create, destroy and change instances.
#include "core/Random.h"
#include "core/RuntimeError.h"
#include "game/GlobalVariables.h"
#include "game/InstanceCommands.h"
#include "interaction/actions/ActionHandlers.h"

namespace {
namespace KW_LOCAL {

// Creates the instance at the position (relative offsets applied), sets its motion first when
// asked, then performs its create event with it as self and other.
void Create(CInstance* self, int32_t object, float x, float y, bool withMotion, float speed, float direction) {
    // Checked before anything is added, so an unknown object leaves the room unchanged and no
    // create event runs.
    if (!Object_Exists(object)) {
        Runtime_NonFatalError("Creating instance for non-existing object: %d", object);
        return;
    }
    CInstance* made = Command_AddInstanceToRoom(Action_RelativeX(self, x), Action_RelativeY(self, y), object);
    if (made == nullptr) return;
    if (withMotion) {
        made->SetSpeed(speed);
        made->SetDirection(direction);
    }
    // Coming last, the create event sees the final position and motion and may still override the
    // speed and direction set above.
    PerformInstanceEvent(made, made, EVENT_CREATE, 0);
}

}  // namespace KW_LOCAL
}  // namespace

KW_ACTION(A_KillObject) { Command_DestroyInstance(self); }

// The two zeros are ignored, because false skips the motion step.
KW_ACTION(A_CreateObject) { KW_LOCAL::Create(self, Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), false, 0, 0); }

KW_ACTION(A_CreateObjectMotion) {
    KW_LOCAL::Create(self, Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), true, Arg_GetFloat(args, 3),
           Arg_GetFloat(args, 4));
}

KW_ACTION(A_CreateObjectRandom) {
    int32_t objects[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        objects[i] = Arg_GetInt32(args, i);
        any = any || Object_Exists(objects[i]);
    }
    // Needed for the loop below to end: with no existing object among the four it would draw
    // forever.
    if (!any) return;
    int32_t chosen;
    // Redraws until an existing object comes up. Repeated entries raise the odds: with 5, 5, 7 and
    // one unknown object, an even draw gives 5 two times in three.
    do {
        chosen = objects[Random_Int(4)];
    } while (!Object_Exists(chosen));
    KW_LOCAL::Create(self, chosen, Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), false, 0, 0);
}

KW_ACTION(A_ChangeObject) { Command_ChangeInstance(self, Arg_GetInt32(args, 0), Arg_GetBool(args, 1)); }

KW_ACTION(A_KillPosition) {
    Command_PositionDestroy(Action_RelativeX(self, Arg_GetFloat(args, 0)), Action_RelativeY(self, Arg_GetFloat(args, 1)));
}
