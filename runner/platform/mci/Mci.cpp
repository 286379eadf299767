/*
 * Passes media command strings to the one device installed for the whole program and turns its
 * std::string reply into a caller's fixed buffer. The device lives in a single global pointer that
 * Mci_SetDevice replaces; an empty pointer is filled with the absent device on the next command,
 * so a send has a device to go to. The scripted device at the end needs no audio.
 */
#include "platform/mci/Mci.h"

#include <algorithm>
#include <cstring>

namespace {
namespace KW_LOCAL {

class AbsentMciDevice : public IMciDevice {
public:
    uint32_t Send(const std::string&, std::string* reply) override {
        reply->clear();
        return MCI_ERROR_NO_DEVICE;
    }
};

std::unique_ptr<IMciDevice> g_Device;

// Creates the absent device on first use rather than at startup, so g_Device may be null until a
// command is sent.
IMciDevice& Device() {
    if (!g_Device) g_Device = std::make_unique<AbsentMciDevice>();
    return *g_Device;
}

// Copies at most size - 1 bytes and adds the zero itself: "playing" into a buffer of 4 gives
// "pla". A null or zero-sized buffer is left alone, so callers may ignore the reply.
void CopyCut(const std::string& text, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace KW_LOCAL
}  // namespace

uint32_t Mci_SendString(const char* command, char* reply, size_t replySize) {
    std::string answer;
    // A std::string must not be built from a null pointer, so a null command is sent as an empty
    // one.
    const uint32_t code = KW_LOCAL::Device().Send(command != nullptr ? command : "", &answer);
    if (code != 0) answer.clear();
    KW_LOCAL::CopyCut(answer, reply, replySize);
    return code;
}

void Mci_GetErrorString(uint32_t code, char* text, size_t size) {
    using namespace KW_LOCAL;
    switch (code) {
        case 0: CopyCut("", text, size); break;
        case MCI_ERROR_NO_DEVICE: CopyCut("there is no media device on this system", text, size); break;
        case MCI_ERROR_UNRECOGNISED: CopyCut("the media command is not recognised", text, size); break;
        case MCI_ERROR_NOT_OPEN: CopyCut("no open media file has that name", text, size); break;
        case MCI_ERROR_ALIAS_IN_USE: CopyCut("the alias is already in use", text, size); break;
        case MCI_ERROR_FILE: CopyCut("the file is missing or is not MPEG audio", text, size); break;
        case MCI_ERROR_NO_OUTPUT: CopyCut("there is no audio output", text, size); break;
        case MCI_ERROR_BAD_ARGUMENT:
            CopyCut("the media command has a word the device does not take", text, size);
            break;
        default: CopyCut("the media command failed (" + std::to_string(code) + ")", text, size); break;
    }
}

void Mci_SetDevice(std::unique_ptr<IMciDevice> device) { KW_LOCAL::g_Device = std::move(device); }

// The absent device may already sit in g_Device after a send, so a non-null pointer alone does not
// prove that a real device was installed.
bool Mci_HasDevice() { return KW_LOCAL::g_Device != nullptr && dynamic_cast<KW_LOCAL::AbsentMciDevice*>(KW_LOCAL::g_Device.get()) == nullptr; }

uint32_t ScriptedMciDevice::Send(const std::string& command, std::string* reply) {
    // Recorded before the lookup, so failing commands are in the list too.
    commands.push_back(command);
    reply->clear();
    // Failure wins over an entry in answers. Code 2 has no text of its own, so Mci_GetErrorString
    // gives "the media command failed (2)".
    if (std::find(failing.begin(), failing.end(), command) != failing.end()) return 2;
    auto it = answers.find(command);
    if (it != answers.end()) *reply = it->second;
    return 0;
}
