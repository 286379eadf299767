// The input record file behind -record and -playback: no header, one record of the frame tables
// per step.
#pragma once
#include "game/Input.h"

// Opens the file named on the command line (playback wins over recording). A file that cannot
// be opened, and a playback name that is not a regular file, turn the option off with a log
// line naming the file.
void InputRecord_Open();
void InputRecord_Close();
// Appends one record and flushes the file.
void InputRecord_WriteFrame(const FrameInput& frame);
// Reads the next record into the frame tables; false at the end of the file or at a last record
// cut short (the tables then keep what they hold, and playback input has stopped).
bool InputRecord_ReadFrame(FrameInput* frame);
