/*
 * Parses media commands and plays MPEG audio by decoding it piece by piece into a few OpenAL
 * buffers. Send splits the text, finds the file by its alias and runs one handler; Play queues the
 * first pieces, and the thread in Run keeps them coming through Service until the file ends or is
 * stopped. Buffers circulate: Fill decodes into an idle one and queues it, TakePlayed brings it
 * back. Commands, the thread and the close listener share the files through one mutex, which
 * State's helpers expect to be held already.
 */
#include "platform/mci/MpegVideoDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <mpg123.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace {
namespace KW_LOCAL {

constexpr int kBuffers = 4;
// At 44100 Hz a buffer lasts about 93 ms, and the four together about 370 ms, which is the time
// the thread has to refill them before the sound breaks off.
constexpr size_t kBufferFrames = 4096;
// How often the thread looks at the files that play: far within what the queued buffers last.
constexpr std::chrono::milliseconds kPace{10};

enum class Mode { Stopped, Playing, Paused };

// A piece of the file queued on the source: the buffer, and where and how long it is in frames.
struct Piece {
    ALuint buffer;
    // In a repeating file start goes back to 0 with each pass, so the pieces in a queue need not
    // have rising starts.
    int64_t start, frames;
};

// Holds raw library handles and has no destructor: State::Release must run before an open file is
// dropped. While a file is open, each of its buffers is either in queued or in idle.
struct MediaFile {
    mpg123_handle* decoder = nullptr;
    long rate = 0;
    int channels = 0;
    int64_t length = 0;  // frames
    ALuint source = 0;
    ALuint buffers[kBuffers] = {};
    // Mirrors the source's own queue in the same order; Position and TakePlayed depend on that.
    std::deque<Piece> queued;
    std::vector<ALuint> idle;
    int64_t decodeAt = 0;   // the frame the decoder gives next
    int64_t stoppedAt = 0;  // the position while stopped
    bool ended = false;     // the decoder gave the last frame and the file does not repeat
    bool loop = false;
    Mode mode = Mode::Stopped;
    int32_t volume = 1000;
};

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 names pass through
// unchanged.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The command's words: blanks part them, and a word in double quotes keeps its blanks.
std::vector<std::string> Words(const std::string& command) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < command.size()) {
        if (command[at] == ' ' || command[at] == '\t') {
            ++at;
            continue;
        }
        // A quote counts only at the start of a word. The command open "my song.mp3" alias m gives
        // four words, the second being my song.mp3. Without a closing quote the word runs to the
        // end of the command.
        if (command[at] == '"') {
            const size_t end = command.find('"', at + 1);
            words.push_back(command.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
            at = end == std::string::npos ? command.size() : end + 1;
            continue;
        }
        size_t end = at;
        while (end < command.size() && command[end] != ' ' && command[end] != '\t') ++end;
        words.push_back(command.substr(at, end - at));
        at = end;
    }
    return words;
}

// A whole number of 0 or more written in decimal digits only.
bool Count(const std::string& text, int64_t* out) {
    // Twelve digits at most keep later arithmetic within 64 bits: 999999999999 ms times a rate of
    // 48000 is about 4.8e16. On failure out is not written.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// The names of media devices: a command addressed to one that is not open finds no device.
bool IsDeviceType(const std::string& name) {
    static const char* const kTypes[] = {"cdaudio", "sequencer", "waveaudio", "videodisc", "vcr", "dat",
                                         "digitalvideo", "overlay", "scanner", "animation", "mpegvideo", "other"};
    for (const char* type : kTypes)
        if (name == type) return true;
    return false;
}

void StartDecoderLibrary() {
    static std::once_flag once;
    // The library is set up once per process, however many devices or files are opened.
    std::call_once(once, [] { mpg123_init(); });
}

const char* ModeName(Mode mode) {
    return mode == Mode::Playing ? "playing" : mode == Mode::Paused ? "paused" : "stopped";
}

// Open refuses anything but one or two channels, so whatever is not mono is stereo.
ALenum Format(const MediaFile& f) { return f.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// Rounds down: 66150 frames at 44100 Hz are 1500 ms. The check on the rate prevents a division by
// zero.
int64_t Milliseconds(const MediaFile& f, int64_t frames) { return f.rate > 0 ? frames * 1000 / f.rate : 0; }

}  // namespace KW_LOCAL
}  // namespace

// The lock guards files and quit as well as the decoder and source of each file. The methods here
// do not lock for themselves, except Send and Run.
struct MpegVideoDevice::State {
    std::mutex lock;
    std::condition_variable wake;
    std::map<std::string, KW_LOCAL::MediaFile> files;  // by lower-case alias
    std::thread thread;
    bool quit = false;

    // ---- decoding and the source ----------------------------------------------------------
    // Decodes the next piece into the buffer; false when the file has no more to give now.
    bool Fill(KW_LOCAL::MediaFile& f, ALuint buffer) {
        std::vector<int16_t> samples(KW_LOCAL::kBufferFrames * static_cast<size_t>(f.channels));
        // A frame is one sample for each channel: 2 bytes in mono, 4 in stereo. The decoder counts
        // bytes, while positions and lengths count frames.
        const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(f.channels);
        size_t done = 0;
        int result = Read(f, samples, &done);
        // The wrap comes only when a read gives nothing at all. A short last piece is queued as it
        // is, and the next call starts again from frame 0, so the passes follow each other in the
        // same queue.
        if (done == 0 && f.loop && f.length > 0 && result == MPG123_DONE) {
            mpg123_seek(f.decoder, 0, SEEK_SET);
            f.decodeAt = 0;
            Read(f, samples, &done);
        }
        const int64_t frames = static_cast<int64_t>(done / frameBytes);
        // Reached at the end of a file that does not repeat, after a decoding error that gave no
        // samples, or when the second read after a wrap gave nothing. Setting ended stops FillIdle
        // from asking again.
        if (frames == 0) {
            f.ended = true;
            return false;
        }
        alBufferData(buffer, KW_LOCAL::Format(f), samples.data(), static_cast<ALsizei>(frames * static_cast<int64_t>(frameBytes)),
                     static_cast<ALsizei>(f.rate));
        alSourceQueueBuffers(f.source, 1, &buffer);
        // The piece is noted with decodeAt as it was before the read, then decodeAt moves past it:
        // a full piece read at 4096 starts there and leaves decodeAt at 8192.
        f.queued.push_back(KW_LOCAL::Piece{buffer, f.decodeAt, frames});
        f.decodeAt += frames;
        return true;
    }

    // Decodes into the samples; the decoder's result (a read that only announces the output
    // format, which was fixed at the open, is read again).
    static int Read(KW_LOCAL::MediaFile& f, std::vector<int16_t>& samples, size_t* done) {
        int result = MPG123_OK;
        // The number of tries is bounded so that a decoder that keeps announcing formats cannot
        // hold the lock forever.
        for (int tries = 0; tries < 3; ++tries) {
            result = mpg123_read(f.decoder, samples.data(), samples.size() * sizeof(int16_t), done);
            if (result != MPG123_NEW_FORMAT || *done != 0) break;
        }
        return result;
    }

    void FillIdle(KW_LOCAL::MediaFile& f) {
        while (!f.idle.empty() && !f.ended) {
            // The buffer leaves idle only after Fill has queued it, so a failed decode does not
            // lose it.
            if (!Fill(f, f.idle.back())) break;
            f.idle.pop_back();
        }
    }

    // Takes the pieces the source has played off its queue.
    void TakePlayed(KW_LOCAL::MediaFile& f) {
        ALint played = 0;
        alGetSourcei(f.source, AL_BUFFERS_PROCESSED, &played);
        for (; played > 0 && !f.queued.empty(); --played) {
            ALuint buffer = f.queued.front().buffer;
            // OpenAL unqueues the oldest buffer first, the same one that stands at the front of
            // queued.
            alSourceUnqueueBuffers(f.source, 1, &buffer);
            f.queued.pop_front();
            f.idle.push_back(buffer);
        }
    }

    // Empties the source's queue.
    void Detach(KW_LOCAL::MediaFile& f) {
        // The source must be stopped first, because OpenAL refuses to change AL_BUFFER on one that
        // plays or is paused. Setting it to 0 then drops the whole queue, including pieces not yet
        // played, which unqueueing could not take.
        alSourceStop(f.source);
        alSourcei(f.source, AL_BUFFER, 0);
        for (const KW_LOCAL::Piece& p : f.queued) f.idle.push_back(p.buffer);
        f.queued.clear();
    }

    // The frame the listener hears now.
    int64_t Position(KW_LOCAL::MediaFile& f) {
        // With nothing queued there is no offset to read: a stopped file answers with its saved
        // position, any other with the frame the decoder has reached.
        if (f.mode == KW_LOCAL::Mode::Stopped || f.queued.empty()) return f.mode == KW_LOCAL::Mode::Stopped ? f.stoppedAt : f.decodeAt;
        ALint offset = 0;
        alGetSourcei(f.source, AL_SAMPLE_OFFSET, &offset);
        // OpenAL counts the offset from the start of the whole queue, played pieces included. With
        // two pieces of 4096 frames starting at 8192 and 12288, an offset of 5000 leaves 904 in
        // the second, so the position is 13192.
        int64_t left = offset;
        for (const KW_LOCAL::Piece& p : f.queued) {
            if (left < p.frames) return p.start + left;
            left -= p.frames;
        }
        return f.queued.back().start + f.queued.back().frames;
    }

    // One look at a playing file: played pieces come off, new ones go on, a source that ran dry
    // before the end starts again, and one that played the last piece leaves the file stopped
    // at its end.
    void Service(KW_LOCAL::MediaFile& f) {
        // Played buffers have to come back first, since FillIdle can only fill what is in idle.
        TakePlayed(f);
        FillIdle(f);
        ALint state = AL_STOPPED;
        alGetSourcei(f.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return;
        // OpenAL stops a source by itself when its queue runs out, and new buffers alone do not
        // start it again.
        if (!f.queued.empty()) {
            alSourcePlay(f.source);
        } else if (f.ended) {
            f.mode = KW_LOCAL::Mode::Stopped;
            f.stoppedAt = f.length;
        }
    }

    // The thread holds the lock except while it waits, so commands get in between two looks. A
    // wake-up without cause does no harm, as quit and the modes are read again on each round.
    void Run() {
        std::unique_lock<std::mutex> hold(lock);
        while (!quit) {
            bool playing = false;
            for (auto& [alias, f] : files) {
                if (f.mode != KW_LOCAL::Mode::Playing) continue;
                Service(f);
                // Asked again after Service, which may just have stopped the file at its end.
                playing = playing || f.mode == KW_LOCAL::Mode::Playing;
            }
            // With nothing playing the thread sleeps without a time limit, until Play or the
            // destructor notifies it.
            if (playing) wake.wait_for(hold, KW_LOCAL::kPace);
            else wake.wait(hold);
        }
    }

    // ---- files ------------------------------------------------------------------------------
    uint32_t Open(const std::string& path, const std::string& alias) {
        if (alcGetCurrentContext() == nullptr) return MCI_ERROR_NO_OUTPUT;
        if (files.count(alias) != 0) return MCI_ERROR_ALIAS_IN_USE;
        KW_LOCAL::StartDecoderLibrary();
        std::string name = path;
        // Backslashes in the path become slashes so that the file system here finds the folders.
        std::replace(name.begin(), name.end(), '\\', '/');
        KW_LOCAL::MediaFile f;
        f.decoder = mpg123_new(nullptr, nullptr);
        if (f.decoder == nullptr) return MCI_ERROR_FILE;
        mpg123_param(f.decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // 16-bit samples at the file's own rate, in its own one or two channels.
        mpg123_format_none(f.decoder);
        const long* rates = nullptr;
        size_t rateCount = 0;
        // Allowing 16-bit output at each rate the library lists, and no other encoding, keeps the
        // samples in the form Fill and Format expect.
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(f.decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        int encoding = 0;
        // The format is read before any sample is decoded, because Fill sizes its buffer by the
        // channel count. On failure only the decoder needs freeing, as no source or buffer exists
        // yet.
        if (mpg123_open(f.decoder, name.c_str()) != MPG123_OK ||
            mpg123_getformat(f.decoder, &f.rate, &f.channels, &encoding) != MPG123_OK || f.rate <= 0 ||
            (f.channels != 1 && f.channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
            mpg123_delete(f.decoder);
            return MCI_ERROR_FILE;
        }
        // Walks through the whole file so that the length is exact; without it the library may
        // only estimate, and the end position and seek limits rest on this number.
        mpg123_scan(f.decoder);
        // The library reports an unknown length as a negative number, which is kept as 0.
        f.length = std::max<int64_t>(0, mpg123_length(f.decoder));
        alGenSources(1, &f.source);
        alGenBuffers(KW_LOCAL::kBuffers, f.buffers);
        if (!alIsSource(f.source) || !alIsBuffer(f.buffers[0])) {
            Release(f);
            return MCI_ERROR_NO_OUTPUT;
        }
        // Placed at the listener and moving with it, so the listener's position does not change
        // how the file sounds.
        alSourcei(f.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(f.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        f.idle.assign(f.buffers, f.buffers + KW_LOCAL::kBuffers);
        // The local copy still holds the same handles after the move, which is harmless because
        // MediaFile frees nothing on its own.
        files.emplace(alias, std::move(f));
        // Started by the first file that opens and kept for later ones. Send still holds the lock
        // here, so Run waits until the command is done.
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
        return 0;
    }

    // Frees what the file owns and resets it, so a second call finds nothing to free. Without a
    // current context the OpenAL calls are skipped and only the decoder is freed.
    void Release(KW_LOCAL::MediaFile& f) {
        if (f.source != 0 && alcGetCurrentContext() != nullptr) {
            // The queue is emptied and the source deleted before the buffers, because OpenAL does
            // not delete a buffer that is still attached to a source.
            Detach(f);
            alDeleteSources(1, &f.source);
            if (alIsBuffer(f.buffers[0])) alDeleteBuffers(KW_LOCAL::kBuffers, f.buffers);
        }
        if (f.decoder != nullptr) mpg123_delete(f.decoder);
        f = KW_LOCAL::MediaFile{};
    }

    void CloseAll() {
        for (auto& [alias, f] : files) Release(f);
        files.clear();
    }

    void Play(KW_LOCAL::MediaFile& f, bool loop) {
        // Set before the mode is looked at, so a plain play during a repeat lets the file finish
        // when the decoder next reaches its end, without a restart.
        f.loop = loop;
        if (f.mode == KW_LOCAL::Mode::Playing) return;
        if (f.mode == KW_LOCAL::Mode::Paused) {
            // The queue was kept during the pause, so the source goes on from the sample where it
            // halted.
            alSourcePlay(f.source);
        } else {
            // A file standing at its end starts over; one stopped at frame 5000 of 90000 goes on
            // from 5000.
            const int64_t from = f.stoppedAt >= f.length ? 0 : f.stoppedAt;
            mpg123_seek(f.decoder, static_cast<off_t>(from), SEEK_SET);
            f.decodeAt = from;
            // Must be cleared before FillIdle, which does nothing while ended is set.
            f.ended = false;
            FillIdle(f);
            alSourcePlay(f.source);
        }
        f.mode = KW_LOCAL::Mode::Playing;
        // The thread may be in its wait without a limit and would not refill the queue until
        // woken.
        wake.notify_all();
    }

    void Stop(KW_LOCAL::MediaFile& f) {
        if (f.mode == KW_LOCAL::Mode::Stopped) return;
        // Read before Detach, which empties the queue the position is worked out from.
        f.stoppedAt = Position(f);
        Detach(f);
        f.mode = KW_LOCAL::Mode::Stopped;
    }

    // ---- commands ---------------------------------------------------------------------------
    uint32_t OpenCommand(const std::vector<std::string>& w) {
        if (w.size() < 2) return MCI_ERROR_BAD_ARGUMENT;
        // Without an alias the file answers to its own name in lower case, exactly as written in
        // the command. The path given to Open keeps its letter case.
        std::string type, alias = KW_LOCAL::Lower(w[1]);
        for (size_t i = 2; i < w.size(); ++i) {
            const std::string word = KW_LOCAL::Lower(w[i]);
            // The word must be followed by a value: a closing "alias" with nothing after it falls
            // through to the bad argument error.
            if ((word == "type" || word == "alias") && i + 1 < w.size()) {
                (word == "type" ? type : alias) = KW_LOCAL::Lower(w[++i]);
            } else if (word != "shareable") {
                return MCI_ERROR_BAD_ARGUMENT;
            }
        }
        const std::string element = KW_LOCAL::Lower(w[1]);
        const bool mp3 = element.size() > 4 && element.compare(element.size() - 4, 4, ".mp3") == 0;
        // "open cdaudio" has no type and no .mp3 ending, so it ends here with no device; any type
        // but mpegvideo does the same, whatever the file is called.
        if (type.empty() ? !mp3 : type != "mpegvideo") return MCI_ERROR_NO_DEVICE;
        return Open(w[1], alias);
    }

    uint32_t StatusCommand(KW_LOCAL::MediaFile& f, const std::vector<std::string>& w, std::string* reply) {
        if (w.size() != 3) return MCI_ERROR_BAD_ARGUMENT;
        const std::string item = KW_LOCAL::Lower(w[2]);
        if (item == "mode") *reply = KW_LOCAL::ModeName(f.mode);
        else if (item == "position") *reply = std::to_string(KW_LOCAL::Milliseconds(f, Position(f)));
        else if (item == "length") *reply = std::to_string(KW_LOCAL::Milliseconds(f, f.length));
        else if (item == "volume") *reply = std::to_string(f.volume);
        else if (item == "ready") *reply = "true";
        else return MCI_ERROR_BAD_ARGUMENT;
        return 0;
    }

    uint32_t SeekCommand(KW_LOCAL::MediaFile& f, const std::vector<std::string>& w) {
        if (w.size() != 4 || KW_LOCAL::Lower(w[2]) != "to") return MCI_ERROR_BAD_ARGUMENT;
        const std::string to = KW_LOCAL::Lower(w[3]);
        int64_t milliseconds = 0;
        int64_t frame = 0;
        // A time is turned into frames and cut to the length: 1500 ms at 44100 Hz is frame 66150.
        // For "start" the frame stays 0.
        if (to == "end") frame = f.length;
        else if (to != "start" && !KW_LOCAL::Count(to, &milliseconds)) return MCI_ERROR_BAD_ARGUMENT;
        else if (to != "start") frame = std::min(f.length, milliseconds * f.rate / 1000);
        // The words are all checked by now, so a faulty seek does not interrupt the sound. Stop
        // saves the old position, which the next line replaces; the decoder itself moves only at
        // the next Play.
        Stop(f);
        f.stoppedAt = frame;
        return 0;
    }

    // Checks the words and changes nothing: positions are in milliseconds whatever is set.
    uint32_t SetCommand(const std::vector<std::string>& w) {
        std::vector<std::string> rest;
        for (size_t i = 2; i < w.size(); ++i) rest.push_back(KW_LOCAL::Lower(w[i]));
        const bool timeFormat = rest.size() == 3 && rest[0] == "time" && rest[1] == "format" &&
                                (rest[2] == "milliseconds" || rest[2] == "ms");
        const bool seekExactly = rest.size() == 3 && rest[0] == "seek" && rest[1] == "exactly" &&
                                 (rest[2] == "on" || rest[2] == "off");
        return timeFormat || seekExactly ? 0 : MCI_ERROR_BAD_ARGUMENT;
    }

    uint32_t SetAudioCommand(KW_LOCAL::MediaFile& f, const std::vector<std::string>& w) {
        int64_t volume = 0;
        if (w.size() != 5 || KW_LOCAL::Lower(w[2]) != "volume" || KW_LOCAL::Lower(w[3]) != "to" || !KW_LOCAL::Count(w[4], &volume))
            return MCI_ERROR_BAD_ARGUMENT;
        // Cut while still 64 bits wide, so a 12-digit number cannot wrap when narrowed. A volume
        // of 500 becomes a gain of 0.5.
        f.volume = static_cast<int32_t>(std::min<int64_t>(volume, 1000));
        alSourcef(f.source, AL_GAIN, static_cast<float>(f.volume) / 1000.0f);
        return 0;
    }

    uint32_t Send(const std::string& command, std::string* reply) {
        std::vector<std::string> w;
        for (const std::string& word : KW_LOCAL::Words(command)) {
            const std::string lower = KW_LOCAL::Lower(word);
            // Dropped wherever they stand, so the handlers can count words without allowing for
            // them.
            if (lower != "wait" && lower != "notify") w.push_back(word);
        }
        if (w.empty()) return MCI_ERROR_UNRECOGNISED;
        const std::string verb = KW_LOCAL::Lower(w[0]);
        // Held until the command is done, so the thread does not touch a file that is being
        // changed or closed.
        std::lock_guard<std::mutex> hold(lock);
        if (verb == "open") return OpenCommand(w);
        if (w.size() < 2) return MCI_ERROR_BAD_ARGUMENT;
        const std::string name = KW_LOCAL::Lower(w[1]);
        // Tested before the lookup, since "all" need not be the alias of an open file.
        if (verb == "close" && name == "all" && w.size() == 2) {
            CloseAll();
            return 0;
        }
        const auto it = files.find(name);
        if (it == files.end()) return KW_LOCAL::IsDeviceType(name) ? MCI_ERROR_NO_DEVICE : MCI_ERROR_NOT_OPEN;
        KW_LOCAL::MediaFile& f = it->second;
        // Up to date before the command: a file that has just played its last piece is stopped.
        if (f.mode == KW_LOCAL::Mode::Playing) Service(f);
        const bool plain = w.size() == 2;
        // These four check their own words and return their own codes; the verbs below take the
        // name alone, apart from play with "repeat".
        if (verb == "status") return StatusCommand(f, w, reply);
        if (verb == "set") return SetCommand(w);
        if (verb == "setaudio") return SetAudioCommand(f, w);
        if (verb == "seek") return SeekCommand(f, w);
        if (verb == "play" && (plain || (w.size() == 3 && KW_LOCAL::Lower(w[2]) == "repeat"))) {
            Play(f, !plain);
        } else if (verb == "stop" && plain) {
            Stop(f);
        } else if (verb == "pause" && plain) {
            // Pausing a file that is not playing succeeds and changes nothing, as does resuming
            // one that is not paused.
            if (f.mode == KW_LOCAL::Mode::Playing) {
                alSourcePause(f.source);
                f.mode = KW_LOCAL::Mode::Paused;
            }
        } else if (verb == "resume" && plain) {
            // Play overwrites the loop flag, so the present one is handed back to keep a repeating
            // file repeating.
            if (f.mode == KW_LOCAL::Mode::Paused) Play(f, f.loop);
        } else if (verb == "close" && plain) {
            // Must come before the erase, which would drop the handles without freeing them.
            Release(f);
            files.erase(it);
        } else {
            // For an open file m, "stop m now" has a word too many, while "rewind m" is no command
            // at all.
            return IsVerb(verb) ? MCI_ERROR_BAD_ARGUMENT : MCI_ERROR_UNRECOGNISED;
        }
        return 0;
    }

    static bool IsVerb(const std::string& verb) {
        for (const char* known : {"play", "stop", "pause", "resume", "close"})
            if (verb == known) return true;
        return false;
    }
};

MpegVideoDevice::MpegVideoDevice() : state_(std::make_unique<State>()) {
    State* state = state_.get();
    // The callback keeps a bare pointer to State and runs outside Send, so it takes the lock
    // itself before closing the files.
    AudioDevice_AddCloseListener(this, [state] {
        std::lock_guard<std::mutex> hold(state->lock);
        state->CloseAll();
    });
}

MpegVideoDevice::~MpegVideoDevice() {
    // Removed first, so that no later call of the listener can reach a State that is going away.
    AudioDevice_RemoveCloseListener(this);
    {
        // Setting quit under the lock keeps Run from missing the notice between its test and its
        // wait. The block ends before the join, because the thread needs the lock to wake up and
        // leave.
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->quit = true;
        state_->wake.notify_all();
    }
    // No thread exists if no file was ever opened. After the join nothing else uses the files, so
    // they are closed without the lock.
    if (state_->thread.joinable()) state_->thread.join();
    // Files still open give their sources back while the output they were made on is there.
    state_->CloseAll();
}

uint32_t MpegVideoDevice::Send(const std::string& command, std::string* reply) {
    // Cleared up front, so the error paths in State::Send need not touch the reply.
    reply->clear();
    return state_->Send(command, reply);
}
