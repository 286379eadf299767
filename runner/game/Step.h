// The step: one frame's worth of game logic, run in a fixed order of event groups.
#pragma once
#include <cstdint>

class CInstance;

// Instances were activated or deactivated this step (set by the instance commands).
extern bool g_ActivationChanged;
// Sets or clears the instance's deactivated flag and enters it into the list of instances
// whose activation changed this step (g_ReactivatedList, duplicates ignored); the next
// UpdateActiveLists moves it between the room's lists and empties the list.
void Step_ChangeActivation(CInstance* instance, bool deactivated);
// Microseconds between the last two steps (delta_time) and the previous step's time.
extern int64_t g_DeltaTime;
extern uint64_t g_PreviousStepTime;
// Mouse device 0 in room coordinates this step and the previous one.
extern int32_t g_StepMouseX, g_StepMouseY;
extern int32_t g_StepMousePreviousX, g_StepMousePreviousY;

void DoAStep();
void UpdateActiveLists();

// Step kinds of HandleStep.
constexpr int32_t STEP_NORMAL = 0;
constexpr int32_t STEP_BEGIN = 1;
constexpr int32_t STEP_END = 2;

void HandleStep(int32_t kind);
void HandleAlarm();
void HandleKeyboard();
void HandleMouse();
void HandleOther();
void HandleAsyncEvents();
void HandleCollision();
bool HandleInstanceMovement(bool someInstanceHasPath);

void HandleKeyboard_Down(int32_t key);
void HandleKeyboard_Press(int32_t key);
void HandleKeyboard_Release(int32_t key);
void HandleMouse_GlobalEvent(int32_t subtype);
void HandleMouse_InstanceEvent(int32_t subtype);
void HandleMouse_EnterLeave();
void PerformMouseEventGlobal(int32_t subtype);
// Asynchronous events of subtypes 60-64, 67 and 69-75 on every instance that has one.
void PerformAsyncEvent(int32_t subtype);
