// The physics area: rooms' worlds through the step's seam, the instances' bodies, the physics
// variables, and the fixture map emptied at shutdown.
#include "core/Instance.h"
#include "game/BuiltinVariables.h"
#include "game/Startup.h"
#include "game/SubsystemHooks.h"
#include "kilnrun/KilnRun.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsVariables.h"

void KilnRun_InstallPhysics() {
    Hooks_SetPhysics(Physics_StepHooks());
    g_InstanceHooks.createFixtures = Physics_CreateInstanceFixtures;
    g_InstanceHooks.destroyBody = Physics_DestroyBody;
    g_InstanceHooks.deletePhysicsObject = Physics_DeletePhysicsObject;
    g_PhysicsVariableHooks.get = Physics_GetVariable;
    g_PhysicsVariableHooks.set = Physics_SetVariable;
    g_StartupHooks.freePhysicsFixtures = PhysicsFixture_DeleteAll;
}
