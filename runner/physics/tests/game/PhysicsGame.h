// The compiled physics game that the physics process test plays: the names of its code
// entries, in the order of its code table.
#pragma once

// Create: joins the first instances of objects 0 and 1 with a revolute joint at (116, 108) and
// logs "joint <id>".
constexpr const char* PHYSICSGAME_JOINER_CREATE = "ksc_Object_obj_joiner_Create_0";
// Step: at step PHYSICSGAME_STEPS logs "rest <ax> <ay> <bx> <by> <speed>" (the two instances'
// positions and the larger speed of their bodies, metres per second) and
// "anchor <x> <y>" (the joint's anchor read back), then ends the game.
constexpr const char* PHYSICSGAME_JOINER_STEP = "ksc_Object_obj_joiner_Step_0";
// A collision event that does nothing (collisions need an event between the two objects).
constexpr const char* PHYSICSGAME_FLOOR_COLLISION = "ksc_Object_obj_floor_Collision_0";
constexpr int PHYSICSGAME_STEPS = 240;

constexpr const char* PHYSICSGAME_CODE_ORDER[] = {PHYSICSGAME_JOINER_CREATE, PHYSICSGAME_JOINER_STEP,
                                                  PHYSICSGAME_FLOOR_COLLISION};
