#include "audio/MP3Player.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "core/Console.h"
#include "platform/mci/Mci.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

constexpr size_t kTextSize = 1024;
int g_Counter = 0;

// Sends the command; on an error logs `format` with the error text after `subject` (none: the
// error text alone).
bool Send(const std::string& command, char* reply, const char* format, const char* subject) {
    const uint32_t code = Mci_SendString(command.c_str(), reply, reply ? kTextSize : 0);
    if (code == 0) return true;
    char error[kTextSize];
    Mci_GetErrorString(code, error, sizeof(error));
    if (subject != nullptr) g_pMainConsole->Output(format, subject, error);
    else g_pMainConsole->Output(format, error);
    return false;
}

std::string Alias() { return "MediaFile" + std::to_string(g_Counter); }

// The mode of the open file, "" when the status query failed.
std::string Mode() {
    char reply[kTextSize] = {};
    Send("status " + Alias() + " mode", reply, "error getting mp3 status - %s\n", nullptr);
    return reply;
}

bool Active(const std::string& mode) {
    return strcasecmp(mode.c_str(), "playing") == 0 || strcasecmp(mode.c_str(), "paused") == 0;
}

}  // namespace KW_LOCAL
}  // namespace

void MP3_Play(const char* name, bool loop, double volume) {
    using namespace KW_LOCAL;
    if (name == nullptr) return;
    std::string path = name;
    if (name[0] != '\\' && name[0] != '/') path = std::string(GetGameFolder()) + name;
    ++g_Counter;
    const std::string alias = Alias();
    Send("open \"" + path + "\" type mpegvideo alias " + alias, nullptr, "error opening mp3 file %s - %s\n",
         path.c_str());
    Send("set " + alias + " time format milliseconds", nullptr, "error opening set file time format for %s - %s\n",
         path.c_str());
    Send("set " + alias + " seek exactly on", nullptr, "error opening set file seek exactly for %s - %s\n",
         path.c_str());
    Send("play " + alias + (loop ? " repeat" : ""), nullptr, "error playing file for %s - %s\n", path.c_str());
    MP3_SetVolume(volume);
}

void MP3_Stop() {
    using namespace KW_LOCAL;
    // A file that played to its end ("stopped") is still open under its alias and is closed as
    // well: the counter starts again at 1, and a file left open under that alias would make the
    // next open fail and the old file play in the new one's place.
    if (g_Counter == 0) return;
    const std::string mode = Mode();
    if (!Active(mode) && strcasecmp(mode.c_str(), "stopped") != 0) return;
    const std::string alias = Alias();
    Send("seek " + alias + " to start", nullptr, "error stopping mp3 file seeking - %s\n", nullptr);
    Send("stop " + alias, nullptr, "error stopping mp3 - %s\n", nullptr);
    Send("close " + alias, nullptr, "error closing mp3 - %s\n", nullptr);
    g_Counter = 0;
}

void MP3_SetVolume(double volume) {
    using namespace KW_LOCAL;
    if (g_Counter == 0) return;
    const int n = static_cast<int>(volume * 1000.0);
    const std::string command = "setaudio " + Alias() + " volume to " + std::to_string(n);
    const uint32_t code = Mci_SendString(command.c_str(), nullptr, 0);
    if (code == 0) return;
    char error[kTextSize];
    Mci_GetErrorString(code, error, sizeof(error));
    g_pMainConsole->Output("error setting mp3 volume to %g(%d) - %s\n", volume, n, error);
}

bool MP3_IsActive() { return KW_LOCAL::Active(KW_LOCAL::Mode()); }

bool MP3_IsPlaying() { return strcasecmp(KW_LOCAL::Mode().c_str(), "playing") == 0; }

int MP3_Counter() { return KW_LOCAL::g_Counter; }
void MP3_Reset() { KW_LOCAL::g_Counter = 0; }
