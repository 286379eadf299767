/*
 * Drives an audio CD by sending text commands to the device "cdaudio" and reading its text
 * replies. Every reply lands in one shared buffer that the next command overwrites, so it must be
 * read before anything else is sent, the presence check included. Positions are read and set in
 * the device's current time format. Functions that switch to milliseconds go back to tmsf (track,
 * minute, second, frame) before they return.
 */
#include "audio/CDAudio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mci/Mci.h"

namespace {
namespace KW_LOCAL {

// Replies are cut to 19 characters.
constexpr size_t kReplySize = 20;
char g_Reply[kReplySize];

// Whether the command worked is not passed on; callers judge by the reply text alone.
void Send(const char* command) { Mci_SendString(command, g_Reply, kReplySize); }

// The number a text starts with, 0 when none.
int32_t LeadingNumber(const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }

// The number of `length` characters from `start` of the reply (0 when the reply is shorter
// than start + length).
int32_t ReplyField(size_t start, size_t length) {
    if (std::strlen(g_Reply) < start + length) return 0;
    return LeadingNumber(std::string(g_Reply + start, length).c_str());
}

// A query of milliseconds: the time format switched for it and back to tmsf afterwards.
int32_t MillisecondQuery(const char* format, const char* query) {
    Send("open cdaudio");
    Send(format);
    int32_t value = 0;
    // The presence check overwrites the reply, so it has to come before the query, not between the
    // query and reading its number.
    if (CDAudio_Present()) {
        Send(query);
        value = LeadingNumber(g_Reply);
    }
    // Done without a disc too, so the device is not left in milliseconds.
    Send("set cdaudio time format tmsf wait");
    return value;
}

// Opens the device, answers whether a disc is there and, when so, the reply to `query`.
bool QueryWhenPresent(const char* query) {
    Send("open cdaudio");
    // On false the reply holds the presence answer, so callers look at the result before they read
    // the buffer.
    if (!CDAudio_Present()) return false;
    Send(query);
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

bool CDAudio_Present() {
    using namespace KW_LOCAL;
    Send("open cdaudio");
    Send("status cdaudio media present");
    return std::strcmp(g_Reply, "true") == 0;
}

void CDAudio_Init() {
    KW_LOCAL::Send("close cdaudio");
    KW_LOCAL::Send("open cdaudio");
}

int32_t CDAudio_GetTrackCount() {
    using namespace KW_LOCAL;
    return QueryWhenPresent("status cdaudio number of tracks") ? LeadingNumber(g_Reply) : 0;
}

// The && order matters: the reply is compared only after the query has filled it.
bool CDAudio_IsPlaying() { return KW_LOCAL::QueryWhenPresent("status cdaudio mode") && std::strcmp(KW_LOCAL::g_Reply, "playing") == 0; }

bool CDAudio_IsPaused() {
    using namespace KW_LOCAL;
    return QueryWhenPresent("status cdaudio mode") &&
           (std::strcmp(g_Reply, "paused") == 0 || std::strcmp(g_Reply, "stopped") == 0);
}

int32_t CDAudio_GetTrack() {
    using namespace KW_LOCAL;
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    if (!CDAudio_Present()) return 0;
    Send("status cdaudio position");
    // A tmsf position starts with the track: "03:02:15:40" gives 3.
    return LeadingNumber(std::string(g_Reply).substr(0, 2).c_str());
}

int32_t CDAudio_GetLength() {
    return KW_LOCAL::MillisecondQuery("set cdaudio time format ms wait", "status cdaudio length wait");
}

int32_t CDAudio_GetTrackLength(int32_t track) {
    KW_LOCAL::Send("open cdaudio");
    // Without a disc the count is 0, so every track number is turned away here.
    if (track < 1 || track > CDAudio_GetTrackCount()) return 0;
    char query[256];
    std::snprintf(query, sizeof(query), "status cdaudio length track %d", track);
    return KW_LOCAL::MillisecondQuery("set cdaudio time format milliseconds wait", query);
}

int32_t CDAudio_GetPosition() {
    return KW_LOCAL::MillisecondQuery("set cdaudio time format milliseconds wait", "status cdaudio position");
}

int32_t CDAudio_GetTrackPosition() {
    using namespace KW_LOCAL;
    Send("open cdaudio");
    Send("set cdaudio time format tmsf wait");
    if (!CDAudio_Present()) return 0;
    Send("status cdaudio position");
    // tt:mm:ss:ff
    return ReplyField(3, 2) * 60000 + ReplyField(6, 2) * 1000;
}

void CDAudio_Play(int32_t first, int32_t last) {
    if (!CDAudio_Present()) return;
    KW_LOCAL::Send("set cdaudio time format tmsf wait");
    if (last < first) return;
    if (first < 1) first = 1;
    char command[256];
    // In tmsf a bare number is the start of that track, and the end point must lie after the last
    // track wanted: 2 to 4 on a disc of 10 is sent as "from 2 to 5". For the disc's last track no
    // next one exists, so the end is left out.
    if (last < CDAudio_GetTrackCount()) std::snprintf(command, sizeof(command), "play cdaudio from %d to %d", first, last + 1);
    else std::snprintf(command, sizeof(command), "play cdaudio from %d", first);
    KW_LOCAL::Send(command);
}

void CDAudio_Stop() {
    if (CDAudio_Present()) KW_LOCAL::Send("stop cdaudio");
}

void CDAudio_Pause() {
    if (CDAudio_Present()) KW_LOCAL::Send("pause cdaudio");
}

// A play without a start point goes on from the current position.
void CDAudio_Resume() {
    if (CDAudio_Present()) KW_LOCAL::Send("play cdaudio");
}

void CDAudio_SetPosition(int32_t milliseconds) {
    using namespace KW_LOCAL;
    if (!CDAudio_Present()) return;
    Send("set cdaudio time format milliseconds wait");
    char command[256];
    // A playing disc plays on from the new place, while a paused or stopped one is only moved
    // there and stays silent.
    std::snprintf(command, sizeof(command), CDAudio_IsPlaying() ? "play cdaudio from %d" : "seek cdaudio to %d",
                  milliseconds);
    Send(command);
    Send("set cdaudio time format tmsf");
}

void CDAudio_SetTrackPosition(int32_t milliseconds) {
    using namespace KW_LOCAL;
    if (!CDAudio_Present() || CDAudio_GetTrack() <= 0) return;
    const int32_t minutes = milliseconds / 60000;
    // 135500 gives 2 minutes and 15 seconds, so on track 3 the position is "3:2:15"; the half
    // second is lost.
    const int32_t seconds = milliseconds % 60000 / 1000;
    char position[64];
    std::snprintf(position, sizeof(position), "%d:%d:%d", CDAudio_GetTrack(), minutes, seconds);
    Send("set cdaudio time format tmsf wait");
    const std::string command = std::string(CDAudio_IsPlaying() ? "play cdaudio from " : "seek cdaudio to ") + position;
    Send(command.c_str());
    Send("set cdaudio time format tmsf");
}

// No presence check here, since the tray may well be empty.
void CDAudio_OpenDoor() {
    KW_LOCAL::Send("open cdaudio");
    KW_LOCAL::Send("set cdaudio door open");
}

void CDAudio_CloseDoor() {
    KW_LOCAL::Send("open cdaudio");
    KW_LOCAL::Send("set cdaudio door closed");
}
