// What the Ogg decoding threads (the stream thread and each sync group's thread) share with the
// main thread under their lock: the stop request and the text they log, which the main thread
// prints (a decoding thread never writes to the console itself).
#pragma once
#include <cstdarg>
#include <mutex>
#include <string>

class CThread;

// Sets the stop request under the lock and waits for the thread to end.
void OggThread_StopAndJoin(std::mutex& lock, bool& stopRequest, CThread& thread);
// Adds a formatted line (at most 255 bytes) to the log unless it would pass 2048 bytes.
void OggThread_AppendLog(std::mutex& lock, std::string& log, const char* format, va_list args);
// Takes the logged text over, leaving the log empty.
std::string OggThread_TakeLog(std::mutex& lock, std::string& log);
