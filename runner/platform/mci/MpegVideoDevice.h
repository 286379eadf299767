// The media-command device of this system: MPEG audio files (MP3) opened as "mpegvideo" play
// through the OpenAL context in force, decoded by libmpg123 and streamed into a source of their
// own by a thread of the device. Every other device, the CD drive among them, is absent: its
// commands fail as they do with no device at all.
//
// Commands (keywords in any case; "wait" and "notify" are taken and change nothing):
//   open <file> [type mpegvideo] [alias <name>]   (without a type, a file ending in ".mp3")
//   close <name> | close all
//   play <name> [repeat]     from where it stands (the start after the end), over and over
//                            with "repeat"; resumes when paused
//   pause <name>, resume <name>, stop <name> (keeps the position)
//   seek <name> to start | end | <milliseconds>   (stops first)
//   set <name> time format milliseconds | ms,  set <name> seek exactly on | off
//   setaudio <name> volume to <0..1000>
//   status <name> mode | position | length | volume | ready   (mode: "playing", "paused" or
//                            "stopped"; position and length in milliseconds)
#pragma once
#include <memory>
#include <string>

#include "platform/mci/Mci.h"

class MpegVideoDevice : public IMciDevice {
public:
    MpegVideoDevice();
    ~MpegVideoDevice() override;
    uint32_t Send(const std::string& command, std::string* reply) override;

    struct State;

private:
    std::unique_ptr<State> state_;
};
