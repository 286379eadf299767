/*
 * Runs one thread that plays a set of Ogg channels. The main thread leaves a command in a channel
 * under the lock; ThreadProc copies and clears the waiting commands under that lock, then Pass
 * carries out the copies without holding it across the decoding calls. Start has to succeed before
 * PlayChannel has any effect, since Channel answers null while the count is 0.
 */
#include "audio/OggStreamThread.h"

#include <AL/al.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "audio/AudioSound.h"
#include "audio/OggThreadControl.h"
#include "core/Console.h"

bool COggStreamThread::Start(int32_t first, int32_t step, int32_t count) {
    first_ = first;
    count_ = count;
    channels_ = std::make_unique<SOggChannel[]>(static_cast<size_t>(count));
    // With first 2 and step 4, channels 0, 1 and 2 get the sources 2, 6 and 10.
    for (int32_t k = 0; k < count; ++k) channels_[k].Init(this, first + k * step);
    commandCopies_ = std::make_unique<uint8_t[]>(static_cast<size_t>(count));
    stopRequest_ = false;
    loggedPrefix_ = false;
    log_.clear();
    if (!thread_.Start(ThreadProc, this)) {
        g_pMainConsole->Output("Error %d creating ogg thread\n", thread_.m_LastError);
        channels_.reset();
        commandCopies_.reset();
        count_ = 0;
        startFailed_ = true;
        return false;
    }
    started_ = true;
    return true;
}

void COggStreamThread::Stop() {
    if (!started_) return;
    // The thread works on the channels and command copies, so they are freed only after the join.
    // Flushing after it also catches the last lines logged.
    OggThread_StopAndJoin(lock, stopRequest_, thread_);
    FlushLog();
    channels_.reset();
    commandCopies_.reset();
    count_ = 0;
    started_ = false;
}

void COggStreamThread::PlayChannel(int32_t index, AudioSound* sound, bool loop, float offsetSeconds) {
    SOggChannel* channel = Channel(index);
    if (channel == nullptr) return;
    std::lock_guard<std::mutex> guard(lock);
    // This overwrites a command the thread has not taken yet, so the last post before a pass wins.
    channel->command = loop ? kOggPlay | kOggLoop : kOggPlay;
    if (offsetSeconds > 0.0f) {
        channel->command |= kOggSeek;
        channel->startOffsetSeconds = offsetSeconds;
    } else {
        channel->startOffsetSeconds = 0.0f;
    }
    channel->commandSound = sound;
    channel->active = true;
    channel->buffersFinished = 0;
}

void COggStreamThread::Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    OggThread_AppendLog(lock, log_, format, args);
    va_end(args);
}

void COggStreamThread::FlushLog() {
    const std::string text = OggThread_TakeLog(lock, log_);
    if (text.empty()) return;
    if (!loggedPrefix_) {
        g_pMainConsole->Output("(%d): ", first_);
        loggedPrefix_ = true;
    }
    g_pMainConsole->Output("%s", text.c_str());
}

int32_t COggStreamThread::ThreadProc(CThread* thread) {
    auto* self = static_cast<COggStreamThread*>(thread->UserData());
    for (;;) {
        const auto begun = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> guard(self->lock);
            // Leaving the block releases the guard, which the clean-up after the loop relies on to
            // lock again.
            if (self->stopRequest_) break;
            for (int32_t k = 0; k < self->count_; ++k) {
                SOggChannel& channel = self->channels_[k];
                const uint8_t command = channel.command;
                // Zeros are copied too; otherwise the command of the previous pass would run a
                // second time.
                self->commandCopies_[k] = command;
                if (command == 0) continue;
                if (command & kOggPlay) channel.sound = channel.commandSound;
                channel.startOffsetMs = static_cast<int32_t>(channel.startOffsetSeconds * 1000.0f);
                channel.command = 0;
            }
        }
        self->Pass(self->commandCopies_.get());
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
        // A pass that took 5 ms sleeps 11; one that took 16 or more goes straight on.
        const int32_t wait = 16 - static_cast<int32_t>(elapsed.count());
        if (wait > 0) Thread_Sleep(wait);
    }
    for (int32_t k = 0; k < self->count_; ++k) {
        SOggChannel& channel = self->channels_[k];
        if (channel.state == kOggIdle) continue;
        channel.Stop();
        std::lock_guard<std::mutex> guard(self->lock);
        channel.active = false;
    }
    return 0;
}

void COggStreamThread::Pass(const uint8_t* commands) {
    for (int32_t k = 0; k < count_; ++k) {
        SOggChannel& channel = channels_[k];
        const uint8_t command = commands[k];
        if (command == 0 && channel.state == kOggIdle) continue;
        // A play on a busy channel ends the old playback first. Stop is compared as a whole value,
        // while play, loop and seek are tested as bits.
        if ((command & kOggPlay || command == kOggStop) && channel.state != kOggIdle) channel.Stop();
        if (command == kOggStop) {
            std::lock_guard<std::mutex> guard(lock);
            // A play posted since the pass began keeps its channel active.
            if (channel.command == 0) channel.active = false;
        }
        // Command 19 (1 + 2 + 16) starts a looping play at the offset; a seek without the play bit
        // moves the channel as it is.
        if (command & kOggPlay) channel.Start(command & kOggSeek ? channel.startOffsetMs : 0, (command & kOggLoop) != 0);
        else if (command & kOggSeek) channel.Seek(channel.startOffsetMs);
        // The state is read again here, so a channel started just above gets its first update in
        // the same pass.
        if (channel.state != kOggIdle) channel.Update(channel.state == kOggLooping);
    }
}
