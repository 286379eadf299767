// The game family of built-ins: moving and placing the calling instance, motion planning and
// its grids, collision queries, finding, creating, copying, changing, destroying, deactivating
// and activating instances, room and game control, and the geometric tests; with the typed
// entries compiled scripts call directly.
//
// Object arguments: -1 self, -2 other, -3 every instance of the room, -4 noone, 0..99999 an
// object (with the instances of its descendants), 100000 and above an instance id. A live
// instance is neither destroyed nor deactivated.
#pragma once
#include <cstdint>

#include "core/Variables.h"  // the target values TARGET_SELF ... TARGET_INSTANCE_ID_BASE

class CInstance;

// Registers the family's 91 built-ins in their fixed order. Registering twice adds nothing.
void InitGameFunctions();

// ---- Typed entries ----------------------------------------------------------------------------
// The new instance's id (its create event has run), or -1 when the object does not exist (after
// "Creating instance for non-existing object: <index>").
int32_t Instance_Create_Direct(float x, float y, int32_t object);
// Performs the destroy event (unless the destruction is under way) and marks it destroyed.
void Instance_Destroy_Direct(CInstance* instance);
// Ends the game after the step.
void Game_End_Direct();
// Whether the target names a live instance (for an object, also one that was activated during
// this step and is not yet back in the object's lists).
bool Instance_Exists(CInstance* self, CInstance* other, int32_t target);

// ---- Geometric tests (single precision) --------------------------------------------------------
// Corners are not reordered: with x1 > x2 or y1 > y2 no point is inside.
bool Geometry_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2);
bool Geometry_PointInCircle(float px, float py, float cx, float cy, float r);
// Barycentric: points on the two sides that meet at the first corner count as inside, points on
// the third side as outside, and a triangle without area contains no point.
bool Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
// 0 apart, 1 the source inside the destination, 2 overlapping.
int32_t Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                      float dy2);
// By the source's corners only: 1 all inside, 2 some, 0 none.
int32_t Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                     float x3, float y3);
int32_t Geometry_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r);
