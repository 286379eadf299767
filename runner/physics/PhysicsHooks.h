// What the physics world gives the runner: the room's world (made, copied, destroyed and
// stepped by the step's seam), the instances' bodies and the physics variables.
#pragma once

class CGameRoom;
class CInstance;
class CPhysicsObject;
class IPhysicsHooks;

IPhysicsHooks* Physics_StepHooks();
// The instance's body dies in its own world with its fixtures; the physics object goes too.
void Physics_DeletePhysicsObject(CPhysicsObject* object);
void Physics_DestroyBody(CInstance* instance);
