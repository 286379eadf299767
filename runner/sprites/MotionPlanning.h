// The local motion planners: the linear planner steps straight at a goal and stops where the
// way is blocked; the potential planner tries directions around the straight one within the
// potential settings. The step forms move the instance one step; the path forms walk the steps
// from the instance's place into a path resource and put the instance back.
//
// Obstacles: object -3 means the place test against every instance (only solid ones unless
// checkAll is set); any other value the instances of that object or that instance id.
#pragma once
#include <cstdint>

class CInstance;

struct MotionPotentialSettings {
    float maxRotation = 30.0f;  // degrees the instance may turn in one step
    float rotationStep = 10.0f;  // degrees between the directions tried
    float ahead = 3.0f;          // steps looked ahead
    bool onSpot = true;          // turn on the spot when no direction is free
};
extern MotionPotentialSettings g_MotionPotentialSettings;

constexpr int32_t MOTION_OBSTACLES_ALL = -3;

// Whether the instance could stand at (x, y).
bool Motion_ProbeFree(CInstance* instance, float x, float y, int32_t object, bool checkAll);
// Degrees counter-clockwise on the screen (whose y grows downwards) from the first point to the
// second; 0 for the same point.
float Motion_DirectionTo(float x1, float y1, float x2, float y2);
// True when the goal was within one step (also when the goal itself is blocked).
bool Motion_LinearStep(CInstance* instance, float goalX, float goalY, float stepSize, int32_t object, bool checkAll);
bool Motion_PotentialStep(CInstance* instance, float goalX, float goalY, float stepSize, int32_t object,
                          bool checkAll);
// Moves the instance one step in the direction when the turn is allowed and the places ahead
// are free; answers whether it moved.
bool Motion_TryDirection(float direction, CInstance* instance, float stepSize, int32_t object, bool checkAll);
// Values below 1 become 1.
void Motion_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot);
// True when a path to the goal was found; the path holds the places walked either way (a
// missing path or a step size of 0 or less answers false and changes nothing).
bool Motion_LinearPath(CInstance* instance, int32_t path, float goalX, float goalY, float stepSize, int32_t object,
                       bool checkAll);
// Fails when the walk grows longer than factor × the straight distance, or makes no progress
// for more than 100 steps in a row; a factor below 1 fails at once.
bool Motion_PotentialPath(CInstance* instance, int32_t path, float goalX, float goalY, float stepSize, float factor,
                          int32_t object, bool checkAll);
