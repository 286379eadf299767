// The drag-and-drop action family: every action of an event list that is not code is a call of
// one of these built-ins with the action's arguments in order.
#pragma once

// "Action..": the action particle state cleared, then the family's 136 names in their order.
void InitActionFunctions();
