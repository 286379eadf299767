// The input record file behind -record and -playback: a header (magic, version, record size)
// and then one record of the frame tables per step.
#pragma once
#include "game/Input.h"

// Opens the file named on the command line (playback wins over recording); a file that cannot
// be opened, or a playback file without the header, turns the option off with a log line.
void InputRecord_Open();
void InputRecord_Close();
// Appends one record and flushes the file.
void InputRecord_WriteFrame(const FrameInput& frame);
// Reads the next record into the frame tables; false at the end of the file (the tables then
// keep what they hold).
bool InputRecord_ReadFrame(FrameInput* frame);
