// Music files played through the media command-string device, one file at a time under the
// alias "MediaFile<n>", n counting the files opened since the last one was closed.
#pragma once

// Opens the file (a name not starting with a slash or backslash is taken from the game's
// folder), sets its time format and seeking, plays it, repeating when looping, and sets its
// volume (the music volume, 0..1). Every command is sent even when an earlier one failed;
// failures are logged.
void MP3_Play(const char* name, bool loop, double volume);
// Seeks to the start, stops and closes the open file while it plays or is paused.
void MP3_Stop();
// Volume 0..1 as 0..1000 for the open file.
void MP3_SetVolume(double volume);
bool MP3_IsActive();
bool MP3_IsPlaying();
// The number of the alias opened last, 0 when none.
int MP3_Counter();
void MP3_Reset();
