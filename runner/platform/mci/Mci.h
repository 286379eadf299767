// The media command-string device: a command such as "open cdaudio" or "status cdaudio mode"
// goes in, an error code (0 for success) and a reply text come back. Until a program installs
// its device (MpegVideoDevice.h) the absent one is in force: it fails every command and replies
// nothing. Tests put a scripted device in its place, which records every command and answers
// from a table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IMciDevice {
public:
    virtual ~IMciDevice() = default;
    // The error code of the command (0: done) and its reply, empty after an error.
    virtual uint32_t Send(const std::string& command, std::string* reply) = 0;
};

// The error codes: the absent device's, and those of a device that is there.
constexpr uint32_t MCI_ERROR_NO_DEVICE = 1;
constexpr uint32_t MCI_ERROR_UNRECOGNISED = 10;  // no such command
constexpr uint32_t MCI_ERROR_NOT_OPEN = 11;      // no open file has the name
constexpr uint32_t MCI_ERROR_ALIAS_IN_USE = 12;
constexpr uint32_t MCI_ERROR_FILE = 13;          // the file is missing or is not one the device plays
constexpr uint32_t MCI_ERROR_NO_OUTPUT = 14;     // no audio output is open
constexpr uint32_t MCI_ERROR_BAD_ARGUMENT = 15;  // a word the command does not take

// Sends a command through the device in force. The reply is copied into `reply` (when not
// null) cut to replySize - 1 characters and ended by a zero; an error leaves it empty.
uint32_t Mci_SendString(const char* command, char* reply, size_t replySize);
// The text of an error code, cut to size - 1 characters.
void Mci_GetErrorString(uint32_t code, char* text, size_t size);

// The device in force; null puts the absent one back.
void Mci_SetDevice(std::unique_ptr<IMciDevice> device);
// True while a device other than the absent one is in force.
bool Mci_HasDevice();

// Answers the commands of its table (the exact command text) with their replies; a command
// outside the table succeeds with an empty reply, unless it is listed as failing.
class ScriptedMciDevice : public IMciDevice {
public:
    uint32_t Send(const std::string& command, std::string* reply) override;
    std::map<std::string, std::string> answers;
    std::vector<std::string> failing;
    std::vector<std::string> commands;  // every command sent, in order
};
