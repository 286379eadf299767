// physics_game: kilnrun's start-up with a small compiled physics game (see PhysicsGame.h).
#include "PhysicsGame.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/Builtins.h"
#include "core/CompiledCode.h"
#include "core/Console.h"
#include "core/GlobalTables.h"
#include "core/Instance.h"
#include "core/ObjectDef.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "kilnrun/KilnRun.h"
#include "kilnrun/tests/CallByName.h"
#include "physics/PhysicsObject.h"

namespace {
namespace KW_LOCAL {

// Runs kilnrun's real start-up on a small game whose events are the functions below. The joiner's
// create event joins two bodies and keeps the joint's id here. Its step event waits for a fixed
// number of steps, prints where the bodies and the joint's anchor ended up, and asks the game to
// end. The printed lines are the result of the run.
double g_Joint = -1;

// A built-in called by name as compiled code calls it; its real result.
double Call(CInstance* self, const char* name, std::initializer_list<double> values) {
    return TestGame_CallReal(self, "the physics game", name, values);
}

// Null when the object does not exist or has no instances, so callers must check.
CInstance* FirstOf(int32_t object) {
    CObjectDef* def = ObjectMap_Find(object);
    return def && def->m_AllInstances.first ? def->m_AllInstances.first->instance : nullptr;
}

void JoinerCreate(CInstance* self, CInstance*) {
    StackTraceEntry trace(PHYSICSGAME_JOINER_CREATE, 1);
    g_Joint = Call(self, "physics_joint_revolute_create", {0, 1, 116, 108, 0, 0, 0, 0, 0, 0, 0});
    g_pOutputConsole->Output("joint %g\n", g_Joint);
}

void JoinerStep(CInstance* self, CInstance*) {
    StackTraceEntry trace(PHYSICSGAME_JOINER_STEP, 1);
    // Counts over the whole process. The first PHYSICSGAME_STEPS - 1 calls return early and the
    // next one prints.
    static int steps = 0;
    if (++steps < PHYSICSGAME_STEPS) return;
    CInstance* a = FirstOf(0);
    CInstance* b = FirstOf(1);
    if (!a || !b || !a->m_pPhysicsObject || !b->m_pPhysicsObject) {
        g_pOutputConsole->Output("no bodies\n");
    } else {
        // The larger of the two speeds, so one small number shows that both bodies are at rest.
        const float speed = std::max(a->m_pPhysicsObject->m_pBody->GetLinearVelocity().Length(),
                                     b->m_pPhysicsObject->m_pBody->GetLinearVelocity().Length());
        g_pOutputConsole->Output("rest %g %g %g %g %g\n", a->m_X, a->m_Y, b->m_X, b->m_Y, speed);
        g_pOutputConsole->Output("anchor %g %g\n", Call(self, "physics_joint_get_value", {g_Joint, 0}),
                                 Call(self, "physics_joint_get_value", {g_Joint, 1}));
    }
    Game_EndRequest();
}

// Does nothing itself, but gives the floor a collision event: objects without events collide with
// nothing.
void FloorCollision(CInstance*, CInstance*) {}

const CompiledCodeEntry kCode[] = {
    Compiled_Event(PHYSICSGAME_JOINER_CREATE, JoinerCreate),
    Compiled_Event(PHYSICSGAME_JOINER_STEP, JoinerStep),
    Compiled_Event(PHYSICSGAME_FLOOR_COLLISION, FloorCollision),
};
// Checks only that the two lists are equally long. Their order must be kept in step by hand.
static_assert(sizeof(kCode) / sizeof(kCode[0]) == sizeof(PHYSICSGAME_CODE_ORDER) / sizeof(PHYSICSGAME_CODE_ORDER[0]));

CompiledNameRef* g_NoRefs[] = {nullptr};

CompiledLinkInfo* Link(CompiledLinkInfo* info) {
    info->codeEntryCount = static_cast<int32_t>(sizeof(kCode) / sizeof(kCode[0]));
    info->codeTable = kCode;
    info->variableRefs = g_NoRefs;
    info->functionRefs = g_NoRefs;
    return info;
}

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
    // The provider must be set before KilnRun_Main, which runs the whole game before it returns.
    Compiled_SetLinkProvider(KW_LOCAL::Link);
    Process_Exit(KilnRun_Main(argc, argv));
}
