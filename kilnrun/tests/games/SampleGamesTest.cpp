// SampleGames.<subject>: each game is written with the data-file writer, its code in KSC (compiled
// by tools/ksc) or in bytecode assembly, played by kilnrun as a process (in a window unless it draws nothing and ends in
// its first room's start), and its "@ " lines compared with what the game must log.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "PrivateDisplay.h"
#include "ScreenWatch.h"
#include "kilnrun/tests/games/SampleGame.h"
#include "tools/datafile/welkinor/WelkinorArt.h"

namespace games {
namespace {
namespace KW_LOCAL {

// Windowed games need a display: the one the test run gives, else one of our own.
class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') display_ = std::make_unique<PrivateDisplay>();
    }
    void TearDown() override { display_.reset(); }

private:
    std::unique_ptr<PrivateDisplay> display_;
};
const auto* const g_Display = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

// A TCP socket bound to a port of 127.0.0.1 that the system chose, and that port; -1 and 0 when
// none could be had.
int BoundLoopbackSocket(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    *port = 0;
    if (fd >= 0 && (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)) {
        close(fd);
        fd = -1;
    }
    if (fd >= 0) *port = ntohs(address.sin_port);
    return fd;
}

// A port that nothing listens on just now; the server game moves on from it if it is taken by
// the time it listens.
int FreePort() {
    int port = 0;
    const int fd = BoundLoopbackSocket(&port);
    if (fd < 0) return 20000;
    close(fd);
    return port;
}

// The HTTP game's server on 127.0.0.1: one connection at a time, one answer each, then closed.
// GET /sky answers "hello" with the header "X-Sky: dawn"; POST /echo answers the body it got,
// after "form " when it came as a form; anything else is 404.
class WebServer {
public:
    WebServer() {
        int port = 0;
        fd_ = BoundLoopbackSocket(&port);
        if (fd_ < 0 || listen(fd_, 8) != 0) return;
        port_ = port;
        thread_ = std::thread([this] {
            for (int client; (client = accept(fd_, nullptr, nullptr)) >= 0; close(client)) Answer(client);
        });
    }
    ~WebServer() {
        // A listening socket shut down wakes its accept with an error.
        if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    int Port() const { return port_; }

private:
    static void Answer(int client) {
        std::string request;
        char chunk[4096];
        size_t end = std::string::npos, wanted = 0;
        for (ssize_t n; (n = recv(client, chunk, sizeof chunk, 0)) > 0;) {
            request.append(chunk, static_cast<size_t>(n));
            if (end == std::string::npos && (end = request.find("\r\n\r\n")) != std::string::npos) {
                const size_t at = request.find("Content-Length: ");
                wanted = at < end ? std::stoul(request.substr(at + 16)) : 0;
            }
            if (end != std::string::npos && request.size() >= end + 4 + wanted) break;
        }
        if (end == std::string::npos) return;
        const std::string body = request.substr(end + 4, wanted);
        std::string status = "200 OK", text, headers, length;
        if (request.rfind("GET /sky?x=1 ", 0) == 0) {
            text = "hello";
            headers = "X-Sky: dawn\r\n";
        } else if (request.rfind("GET /short ", 0) == 0) {
            // 1,000 bytes announced, 5 sent, then the connection closes.
            text = "hello";
            length = "1000";
        } else if (request.rfind("GET /moved ", 0) == 0) {
            status = "302 Found";
            headers = "Location: /sky?x=1\r\n";
        } else if (request.rfind("GET /loop ", 0) == 0) {
            status = "302 Found";
            headers = "Location: /loop\r\n";
        } else if (request.rfind("POST /echo ", 0) == 0) {
            const size_t form = request.find("Content-Type: application/x-www-form-urlencoded\r\n");
            text = (form < end ? "form " : "") + body;
        } else {
            status = "404 Not Found";
        }
        if (length.empty()) length = std::to_string(text.size());
        const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Length: " + length + "\r\n" + headers +
                                  "Connection: close\r\n\r\n" + text;
        send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int fd_ = -1, port_ = 0;
    std::thread thread_;
};

// "hiscore.dat" holding the entries, then "<nobody>" with 0 up to ten: the magic, the file's
// length, and for each entry its name's length, the name padded with 0xF0 to four bytes and the
// score, all little-endian.
std::string HighScoreFile(const std::vector<std::pair<std::string, int32_t>>& entries) {
    std::string bytes = "HISC....";
    const auto put = [&](uint32_t value) {
        for (int k = 0; k < 4; ++k) bytes += static_cast<char>(value >> (8 * k));
    };
    for (size_t p = 0; p < 10; ++p) {
        const std::string name = p < entries.size() ? entries[p].first : "<nobody>";
        put(static_cast<uint32_t>(name.size()));
        bytes += name + std::string((4 - name.size() % 4) % 4, '\xF0');
        put(static_cast<uint32_t>(p < entries.size() ? entries[p].second : 0));
    }
    for (int k = 0; k < 4; ++k) bytes[4 + k] = static_cast<char>(bytes.size() >> (8 * k));
    return bytes;
}

// An entry of a zip archive: how Python's zipfile stores it ("stored" or "deflated", with "!"
// after it for a CRC that is not the data's), its name and its bytes.
struct ZipEntry {
    std::string method;
    std::string name;
    std::string data;
};

// The archive of the entries as Python's zipfile writes it; empty when Python could not.
std::vector<uint8_t> PythonZip(const std::vector<ZipEntry>& entries) {
    kwtest::TempFolder folder("kw_python_zip_");
    const auto hex = [](const std::string& bytes) {
        static const char kDigits[] = "0123456789abcdef";
        std::string text;
        for (unsigned char c : bytes) text += std::string{kDigits[c >> 4], kDigits[c & 15]};
        return text;
    };
    std::ofstream listing(folder.Path("entries.txt"));
    for (const ZipEntry& e : entries) listing << e.method << ' ' << hex(e.name) << ' ' << hex(e.data) << '\n';
    listing.close();
    std::ofstream(folder.Path("zip.py")) << R"(import struct, sys, zipfile, zlib
out, listing = sys.argv[1], sys.argv[2]
methods = {"stored": zipfile.ZIP_STORED, "deflated": zipfile.ZIP_DEFLATED}
wrong = []
with zipfile.ZipFile(out, "w") as z:
    for line in open(listing).read().splitlines():
        method, name, data = line.split(" ")
        data = bytes.fromhex(data)
        if method.endswith("!"):
            wrong.append(zlib.crc32(data))
        z.writestr(bytes.fromhex(name).decode(), data, compress_type=methods[method.rstrip("!")])
archive = open(out, "rb").read()
for crc in wrong:
    archive = archive.replace(struct.pack("<I", crc), struct.pack("<I", crc ^ 0x10000))
open(out, "wb").write(archive)
)";
    const std::string command =
        "python3 '" + folder.Path("zip.py") + "' '" + folder.Path("out.zip") + "' '" + folder.Path("entries.txt") + "'";
    if (std::system(command.c_str()) != 0) return {};
    const std::string archive = ReadFile(folder.Path("out.zip"));
    return {archive.begin(), archive.end()};
}

// The reliable-burst game's relay on 127.0.0.1, between its sender and its receiver. What the
// sender sends to the relay's port goes on to the receiver's port from a second socket, and
// what comes back there goes back to the sender. Of every 100 datagrams in each direction, by
// a seeded generator, 15 are lost, 5 damaged (a byte after the checksum changed), 10 doubled
// and 15 held back until the next one has gone by (reordered); a held one goes once nothing
// more has come for 20 ms. Reliable datagrams are {checksum, kind (1 data, 2 acknowledgement),
// 3 zero bytes, id, then the payload or the acknowledged ids}.
//
// It watches both ways: once the sender has acknowledged an acknowledgement passed to it whole
// for each of its data ids, it has dropped them all and sends none of them again (its copies
// sent before that came earlier on the same path). The relay then lets go of what it holds
// and tells the receiver with a plain datagram (kind 0, payload 0xFFFFFFFF) that nothing more
// will come.
class LossyRelay {
public:
    LossyRelay(int receiverPort, size_t dataIds, uint32_t seed)
        : receiverPort_(receiverPort), dataIds_(dataIds), toReceiver_(seed), toSender_(seed + 1) {
        fromSender_ = Bound(&port_);
        int unused = 0;
        fromReceiver_ = Bound(&unused);
        if (fromSender_ < 0 || fromReceiver_ < 0 || ::pipe(stop_) != 0) return;
        thread_ = std::thread([this] { Run(); });
    }
    ~LossyRelay() {
        if (thread_.joinable()) {
            EXPECT_EQ(::write(stop_[1], "x", 1), 1);
            thread_.join();
        }
        for (int fd : {fromSender_, fromReceiver_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }
    LossyRelay(const LossyRelay&) = delete;
    LossyRelay& operator=(const LossyRelay&) = delete;

    int Port() const { return port_; }
    // Read once the game has ended.
    bool Told() const { return told_; }
    // Data datagrams the sender sent again after one copy had been passed on whole.
    size_t SentAgainAfterPassedWhole() const { return sentAgain_; }

private:
    struct Way {
        explicit Way(uint32_t seed) : random(seed) {}
        std::mt19937 random;
        std::deque<std::string> held;
    };

    static int Bound(int* port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd >= 0) ::close(fd);
            return -1;
        }
        *port = ntohs(address.sin_port);
        return fd;
    }
    static uint32_t Word(const std::string& d, size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, d.data() + at, 4);
        return v;
    }
    static std::vector<uint32_t> Named(const std::string& d) {
        std::vector<uint32_t> ids;
        for (size_t at = 12; at + 4 <= d.size(); at += 4) ids.push_back(Word(d, at));
        return ids;
    }

    void Run() {
        for (;;) {
            pollfd p[3] = {{fromSender_, POLLIN, 0}, {fromReceiver_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            const int ready = ::poll(p, 3, 20);
            if (ready > 0 && (p[2].revents & POLLIN) != 0) return;
            if (ready == 0) {
                LetGo(toReceiver_, true);
                LetGo(toSender_, false);
                continue;
            }
            char bytes[70000];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            if ((p[0].revents & POLLIN) != 0) {
                const ssize_t n =
                    ::recvfrom(fromSender_, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (n > 0) {
                    sender_ = from;
                    haveSender_ = true;
                    FromSender(std::string(bytes, static_cast<size_t>(n)));
                }
            }
            if ((p[1].revents & POLLIN) != 0) {
                const ssize_t n = ::recv(fromReceiver_, bytes, sizeof bytes, 0);
                if (n > 0) Pass(toSender_, std::string(bytes, static_cast<size_t>(n)), false);
            }
        }
    }

    void FromSender(const std::string& d) {
        if (d.size() >= 12 && d[4] == 1) {
            sent_.insert(Word(d, 8));
            if (passedWhole_.count(Word(d, 8)) != 0) ++sentAgain_;
        }
        if (d.size() >= 12 && d[4] == 2) {
            for (uint32_t id : Named(d)) {
                auto acknowledgement = passedToSender_.find(id);
                if (acknowledgement == passedToSender_.end()) continue;
                dropped_.insert(acknowledgement->second.begin(), acknowledgement->second.end());
            }
        }
        Pass(toReceiver_, d, true);
        if (!told_ && sent_.size() == dataIds_ &&
            std::includes(dropped_.begin(), dropped_.end(), sent_.begin(), sent_.end())) {
            LetGo(toReceiver_, true);
            std::string done(12, '\0');
            const uint32_t all = 0xFFFFFFFFu;
            std::memcpy(done.data() + 8, &all, 4);
            const uint32_t crc = ~static_cast<uint32_t>(
                ::crc32(0, reinterpret_cast<const Bytef*>(done.data() + 4), static_cast<uInt>(done.size() - 4)));
            std::memcpy(done.data(), &crc, 4);
            Send(done, true);
            told_ = true;
        }
    }

    // One datagram one way, as the generator decides.
    void Pass(Way& way, std::string d, bool toReceiver) {
        const uint32_t roll = way.random() % 100;
        if (roll < 15) return;
        if (roll < 20) {
            d[d.size() - 1] = static_cast<char>(d[d.size() - 1] ^ 0x5A);
            Send(d, toReceiver);
            return;
        }
        if (roll < 30) {
            Send(d, toReceiver);  // and again below
        } else if (roll < 45) {
            way.held.push_back(std::move(d));
            return;
        }
        Send(d, toReceiver);
        LetGo(way, toReceiver);
    }
    void LetGo(Way& way, bool toReceiver) {
        for (; !way.held.empty(); way.held.pop_front()) Send(way.held.front(), toReceiver);
    }
    // Sends a datagram on; a whole one is noted as passed.
    void Send(const std::string& d, bool toReceiver) {
        const bool whole = d.size() >= 12 &&
                           ~static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(d.data() + 4),
                                                         static_cast<uInt>(d.size() - 4))) == Word(d, 0);
        if (toReceiver) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(static_cast<uint16_t>(receiverPort_));
            ::sendto(fromReceiver_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            if (whole && d[4] == 1) passedWhole_.insert(Word(d, 8));
        } else if (haveSender_) {
            ::sendto(fromSender_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&sender_), sizeof sender_);
            if (whole && d[4] == 2) passedToSender_[Word(d, 8)] = Named(d);
        }
    }

    int receiverPort_;
    size_t dataIds_;
    int port_ = 0;
    int fromSender_ = -1, fromReceiver_ = -1;
    int stop_[2] = {-1, -1};
    Way toReceiver_, toSender_;
    sockaddr_in sender_{};
    bool haveSender_ = false;
    std::set<uint32_t> sent_, passedWhole_, dropped_;
    std::map<uint32_t, std::vector<uint32_t>> passedToSender_;  // acknowledgement id: the ids it names
    std::atomic<size_t> sentAgain_{0};
    std::atomic<bool> told_{false};
    std::thread thread_;
};

class SampleGames : public ::testing::Test {
protected:
    // Plays the game, written as the data file <file>, and compares its lines.
    void Play(SampleGame game, const std::string& file = "game.win") {
        std::string error;
        ASSERT_TRUE(folder_.Write(game, file, &error)) << error;
        const Played played = folder_.Finish(
            folder_.Start(file, game.headless, game.environment, game.arguments, game.environmentRemoved), file);
        EXPECT_EQ(played.exitCode, game.exitCode) << played.log << played.stdoutText;
        EXPECT_EQ(GameLines(played.log), game.expected) << played.log;
        EXPECT_EQ(played.temporaryLeft, std::vector<std::string>{}) << "the run's temporary folder is left behind";
        for (const std::string& text : game.logged) EXPECT_NE(played.log.find(text), std::string::npos) << text;
        for (const std::string& text : game.notLogged) EXPECT_EQ(played.log.find(text), std::string::npos) << played.log;
    }

    // Whether the game, in the process, has written "ready.txt": it steps and takes what its
    // window gets.
    bool Ready(pid_t pid) { return !folder_.WaitForFile("ready.txt", pid).empty(); }

    // Plays the game by hand on the test's own display: once its window shows, it gets the
    // keyboard's focus (as a window manager gives it to a new window); once `ready` (the
    // process) holds, by default once the game has written "ready.txt", `play` (window, screen,
    // process) acts; it answers whether the game can now end by itself. A game that cannot is
    // ended, and the lines are compared.
    template <typename Play>
    void PlayByHand(const SampleGame& game, Play play, const std::string& file = "game.win",
                    const std::function<bool(pid_t)>& ready = {}) {
        ScreenWatch screen;
        ASSERT_TRUE(screen.Ok());
        SampleGame written = game;
        std::string error;
        ASSERT_TRUE(folder_.Write(written, file, &error)) << error;
        const pid_t pid = folder_.Start(file, false);
        ShownWindow window;
        bool ends = screen.ReadyForInput(pid, [&] { return ready ? ready(pid) : Ready(pid); }, &window);
        EXPECT_TRUE(ends);
        if (ends) ends = play(window, screen, pid);
        // A game left waiting for input that will not come.
        if (!ends && pid > 0) kill(pid, SIGKILL);
        const Played played = folder_.Finish(pid, file);
        EXPECT_EQ(played.exitCode, 0) << played.log << played.stdoutText;
        EXPECT_EQ(GameLines(played.log), game.expected) << played.log;
    }

    // Decodes the PNG of that name the game saved somewhere in its folder.
    void ReadSavedPng(const std::string& name, kwpack::Image* image) {
        std::string file, error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
            if (entry.path().filename() == name) file = entry.path().string();
        ASSERT_FALSE(file.empty()) << name;
        ASSERT_TRUE(kwpack::Image_ReadPng(file, image, &error)) << error;
    }

    static std::vector<int> Rgba(const kwpack::Image& image, int x, int y) {
        const uint8_t* p = image.At(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    GameFolder folder_;
};

TEST_F(SampleGames, LifeEvents) { Play(LifeEventsGame()); }
TEST_F(SampleGames, ScriptCalls) { Play(ScriptCallsGame()); }
TEST_F(SampleGames, WithBlocks) { Play(WithBlocksGame()); }
TEST_F(SampleGames, WithVisits) { Play(WithVisitsGame()); }
TEST_F(SampleGames, Upheaval) { Play(UpheavalGame()); }
TEST_F(SampleGames, DataStructures) { Play(DataStructuresGame()); }
TEST_F(SampleGames, Strings) { Play(StringsGame()); }
TEST_F(SampleGames, Rooms) { Play(RoomsGame()); }
TEST_F(SampleGames, Drawing) { Play(DrawingGame()); }
TEST_F(SampleGames, PixelPositionShader) { Play(PixelPositionShaderGame()); }
TEST_F(SampleGames, Particles) { Play(ParticlesGame()); }
TEST_F(SampleGames, Audio) { Play(AudioGame()); }
TEST_F(SampleGames, AudioQueue) { Play(AudioQueueGame()); }
TEST_F(SampleGames, Music) { Play(MusicGame()); }
TEST_F(SampleGames, VertexBuffer) { Play(VertexBufferGame()); }
TEST_F(SampleGames, DepthStraightIntoTheWindow) { Play(DepthGame(false)); }
TEST_F(SampleGames, DepthThroughTheApplicationSurface) { Play(DepthGame(true)); }
TEST_F(SampleGames, InstancesMadeBetweenDepthChangesGoBeforeTheFirstGreaterDepth) { Play(DepthOrderGame()); }
TEST_F(SampleGames, Physics) { Play(PhysicsGame()); }
TEST_F(SampleGames, PhysicsParticles) { Play(PhysicsParticlesGame()); }
TEST_F(SampleGames, ScriptObjects) { Play(ScriptObjectsGame()); }
TEST_F(SampleGames, Text) { Play(TextGame()); }
TEST_F(SampleGames, Files) { Play(FilesGame()); }
TEST_F(SampleGames, FileSystem) { Play(FileSystemGame()); }
TEST_F(SampleGames, Motion) { Play(MotionGame()); }
TEST_F(SampleGames, Restart) { Play(RestartGame()); }
TEST_F(SampleGames, Instances) { Play(InstancesGame()); }
TEST_F(SampleGames, SavedGame) { Play(SavedGameGame()); }
TEST_F(SampleGames, SavedRoom) { Play(SavedRoomGame()); }
TEST_F(SampleGames, LoadedVariablesTakeStoresThroughTheObjectForm) { Play(LoadedStoresGame()); }
TEST_F(SampleGames, InstanceSavedAsleepIsFoundByItsId) { Play(AsleepSaveGame()); }

// A sleeper of a persistent room that the game left is reached by its id once the game is back
// there, and woken by its id or with every instance; a save and load in the other room changes
// none of it.
TEST_F(SampleGames, InstanceAsleepInARoomLeftBehindIsFoundByItsIdAfterALoad) {
    struct Case {
        const char* file;
        bool saveAndLoad;
        const char* activation;
    };
    const Case cases[] = {{"played_by_id.win", false, "instance_activate_object(s)"},
                          {"loaded_by_id.win", true, "instance_activate_object(s)"},
                          {"played_all.win", false, "instance_activate_all()"},
                          {"loaded_all.win", true, "instance_activate_all()"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Play(AsleepElsewhereGame(c.saveAndLoad, c.activation), c.file);
    }
}

// A save holding a negative instance id (an active or a deactivated instance's), or a negative
// next instance id, is refused whole: the game goes on as it was, and loading it again or ending
// the game afterwards is safe.
TEST_F(SampleGames, SaveWithANegativeInstanceIdIsRefusedWhole) {
    struct Case {
        const char* file;
        int32_t from, to;
        const char* why;
    };
    const Case cases[] = {{"active.win", 123456, -5, "(instance id -5)"},
                          {"asleep.win", 123457, -7, "(instance id -7)"},
                          {"next.win", 200000, -100, "(next instance id -100)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SampleGame game = PatchedSaveGame(c.from, c.to);
        game.expected = {"refused, keeper 1, phase 2", "refused again, keeper 1, sleeper tag zz"};
        game.logged = {std::string("WARNING: Game load failed, the saved game is damaged ") + c.why};
        Play(game, c.file);
    }
}

// A save whose next instance id is one below the largest 32-bit id loads, and the next instance
// takes that largest id.
TEST_F(SampleGames, SaveWhoseNextInstanceIdIsTheLastButOneLoads) {
    SampleGame game = PatchedSaveGame(200000, 2147483646);
    game.expected = {"loaded, made 2147483647"};
    Play(game);
}

// Every way of making an instance (or an instance record) takes the ids up to 2,147,483,647;
// asking for one more is a fatal error that names the end of the ids, never a wrapped id.
TEST_F(SampleGames, InstanceIdsEndAtTheLargest32BitId) {
    const std::string ranOut =
        "Unable to create an instance: instance ids have run out (the last one given was 2147483647)";
    struct Case {
        const char* file;
        const char* making;
        int32_t lastId;
        std::vector<std::string> expected;
        int exitCode;
    };
    const Case cases[] = {
        {"create.win", "instance_create(0, 0, obj_made)", 2147483646, {"first 2147483647"}, 1},
        {"copy.win", "instance_copy(false)", 2147483646, {"first 2147483647"}, 1},
        {"record.win", "room_instance_add(rm_ids, 0, 0, obj_made)", 2147483646, {"first 2147483647"}, 1},
        {"none_left.win", "instance_create(0, 0, obj_made)", 2147483647, {}, 1},
        {"two_left.win", "instance_create(0, 0, obj_made)", 2147483645,
         {"first 2147483646", "second 2147483647", "room code"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SampleGame game = InstanceIdCeilingGame(c.making, c.lastId);
        game.expected = c.expected;
        game.exitCode = c.exitCode;
        if (c.exitCode != 0) game.logged = {ranOut};
        else game.notLogged = {ranOut};
        Play(game, c.file);
    }
}

// A data file holding a negative instance id is refused at load with a message naming it.
TEST_F(SampleGames, DataFileWithANegativeInstanceIdIsRefused) {
    for (const NegativeIdPlace place : {NegativeIdPlace::HeaderLastId, NegativeIdPlace::RoomRecord}) {
        SCOPED_TRACE(static_cast<int>(place));
        Play(NegativeIdDataFileGame(place), place == NegativeIdPlace::HeaderLastId ? "header.win" : "record.win");
    }
}
// Two instances of a data file's room share an id: deleting either takes out its own entry in
// the instance map, so the id is never found on a deleted instance.
TEST_F(SampleGames, InstancesSharingAnIdAreEachTakenOutOfTheMapWhenDeleted) { Play(SharedIdDataFileGame()); }
TEST_F(SampleGames, PersistentTiles) { Play(PersistentTilesGame()); }
TEST_F(SampleGames, Json) { Play(JsonGame()); }
TEST_F(SampleGames, Collisions) { Play(CollisionsGame()); }
TEST_F(SampleGames, Planning) { Play(PlanningGame()); }
TEST_F(SampleGames, BufferFiles) { Play(BufferFilesGame()); }
TEST_F(SampleGames, Surfaces) { Play(SurfacesGame()); }
TEST_F(SampleGames, Views) { Play(ViewsGame()); }
TEST_F(SampleGames, Paths) { Play(PathsGame()); }
TEST_F(SampleGames, PathShapes) { Play(PathShapesGame()); }
TEST_F(SampleGames, Tiles) { Play(TilesGame()); }
TEST_F(SampleGames, BuiltRoom) { Play(BuiltRoomGame()); }
TEST_F(SampleGames, StepGroups) { Play(StepGroupsGame()); }
TEST_F(SampleGames, TimeLines) { Play(TimeLinesGame()); }
TEST_F(SampleGames, Forces) { Play(ForcesGame()); }
TEST_F(SampleGames, Parents) { Play(ParentsGame()); }
TEST_F(SampleGames, InstanceCommands) { Play(InstanceCommandsGame()); }
TEST_F(SampleGames, Animation) { Play(AnimationGame()); }
TEST_F(SampleGames, SkeletonMeshes) { Play(SkeletonMeshGame()); }
TEST_F(SampleGames, Dates) { Play(DatesGame()); }

TEST_F(SampleGames, Http) {
    WebServer server;
    ASSERT_GT(server.Port(), 0);
    SampleGame game = HttpGame();
    game.environment = {"KW_GAME_PORT=" + std::to_string(server.Port())};
    Play(game);
}

TEST_F(SampleGames, HttpFiles) {
    WebServer server;
    ASSERT_GT(server.Port(), 0);
    SampleGame game = HttpFilesGame();
    game.environment = {"KW_GAME_PORT=" + std::to_string(server.Port())};
    Play(game);
}

TEST_F(SampleGames, UndefinedAnswers) { Play(UndefinedAnswersGame()); }
TEST_F(SampleGames, UnsetInstanceVariable) { Play(UnsetVariableGame(UnsetRead::InstanceVariable)); }
TEST_F(SampleGames, UnsetGlobalVariable) { Play(UnsetVariableGame(UnsetRead::GlobalVariable)); }
TEST_F(SampleGames, ViewCurrent) { Play(ViewCurrentGame()); }
TEST_F(SampleGames, PathEnd) { Play(PathEndGame()); }
TEST_F(SampleGames, ForgottenReset) { Play(ForgottenResetGame()); }
TEST_F(SampleGames, NonFatalReports) { Play(NonFatalReportsGame()); }
TEST_F(SampleGames, WrapCopies) { Play(WrapCopiesGame()); }
TEST_F(SampleGames, TextEdges) { Play(TextEdgesGame()); }
TEST_F(SampleGames, GifScreen) { Play(GifScreenGame()); }
TEST_F(SampleGames, PathEndActions) { Play(PathEndActionsGame()); }

// A font's log lines come before its "@ size" line: a size FreeType sets logs nothing, a size
// it refuses and a negative one log why.
TEST_F(SampleGames, FontFile) {
    SampleGame game = FontFileGame();
    Play(game);
    const std::string log = ReadFile(folder_.Path() + "/game.win.log");
    size_t from = 0;
    for (const FontFileSize& size : FontFileSizes()) {
        const size_t said = log.find("@ size " + size.script + " ", from);
        ASSERT_NE(said, std::string::npos) << size.script << "\n" << log;
        const std::string before = log.substr(from, said - from);
        const std::string expected = FontFileSizeLog(size.pixels);
        if (expected.empty()) {
            EXPECT_EQ(before.find("FreeType ::"), std::string::npos) << size.script << ": " << before;
        } else {
            EXPECT_NE(before.find(expected), std::string::npos) << size.script << ": " << before;
        }
        from = said + 1;
    }
}

// A data file's name and the KSC expression its game makes a date with.
struct DateMaking {
    const char* file;
    const char* making;
};

// Each way of making a date before 1970 ends its game with the conversion's error.
TEST_F(SampleGames, EarlyDatesEndTheGame) {
    const DateMaking kMakings[] = {{"last_day.win", "date_create_datetime(1969, 12, 31, 0, 0, 0)"},
                                   {"last_second.win", "date_create_datetime(1969, 12, 31, 23, 59, 59)"},
                                   {"before_1900.win", "date_create_datetime(1850, 6, 1, 12, 0, 0)"},
                                   {"date_1900.win", "date_create_date(1900, 1, 1)"},
                                   {"day_0.win", "date_create_date(1970, 1, 0)"}};
    for (const DateMaking& c : kMakings) {
        SCOPED_TRACE(c.making);
        Play(EarlyDateGame(c.making), c.file);
    }
}

// Each way of making a date after 3000-12-31 23:59:59 ends its game with the conversion's error.
TEST_F(SampleGames, LateDatesEndTheGame) {
    const DateMaking kMakings[] = {{"first_second.win", "date_create_datetime(3001, 1, 1, 0, 0, 0)"},
                                   {"carried_second.win", "date_create_datetime(3000, 12, 31, 23, 59, 60)"},
                                   {"largest_year.win", "date_create_date(2147483647, 3000, 6392)"}};
    for (const DateMaking& c : kMakings) {
        SCOPED_TRACE(c.making);
        Play(LateDateGame(c.making), c.file);
    }
}

TEST_F(SampleGames, Epsilon) { Play(EpsilonGame()); }

// Archives shipped beside the data file unpack into the save area: every entry with data is
// there byte for byte as Python's zipfile stored it, folders and empty entries give no file; an
// entry whose CRC is wrong is left out.
TEST_F(SampleGames, ShippedArchivesUnzip) {
    std::string bytes, random, pattern;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    uint32_t seed = 2026;
    for (int i = 0; i < 70000; ++i) random += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    for (int i = 0; i < 100000; ++i) pattern += "sky"[i % 3];
    const std::vector<ZipEntry> levels = {
        {"deflated", "readme.txt", "Levels of the sky\r\n"},
        {"deflated", "level1.dat", bytes},
        {"stored", "level2.dat", std::string(bytes.rbegin(), bytes.rend())},
        {"stored", "maps/", ""},
        {"deflated", "maps/north.map", pattern},
        {"stored", "maps/south.map", random},
        {"deflated", "maps/deep/east.map", random.substr(100, 5000)},
        {"stored", "empty.txt", ""},
        {"deflated", "Upper.TXT", "case kept"},
        {"deflated", "scores.ini", "[best]\nscore=10\n"},
        {"deflated", "nested/one/two/three.bin", std::string("\0\0\0\1", 4)},
    };
    const std::vector<ZipEntry> patch = {{"deflated!", "a.txt", std::string(3000, 'x')}, {"stored", "b.txt", "hello"}};
    const std::vector<uint8_t> levelsZip = PythonZip(levels), patchZip = PythonZip(patch);
    ASSERT_FALSE(levelsZip.empty());
    ASSERT_FALSE(patchZip.empty());
    ASSERT_NO_FATAL_FAILURE(Play(ShippedArchivesGame(levelsZip, static_cast<int>(levels.size()), patchZip)));

    const std::string save = folder_.Path() + "/data/shipped archives/";
    for (const ZipEntry& e : levels) {
        SCOPED_TRACE(e.name);
        const bool file = !e.data.empty() && e.name.back() != '/';
        EXPECT_EQ(std::filesystem::is_regular_file(save + "levels/" + e.name), file);
        if (file) {
            EXPECT_EQ(ReadFile(save + "levels/" + e.name), e.data);
        }
    }
    EXPECT_EQ(ReadFile(save + "again/b.txt"), "hello");
    EXPECT_FALSE(std::filesystem::exists(save + "again/a.txt"));
    EXPECT_FALSE(std::filesystem::exists(save + "none"));
}

TEST_F(SampleGames, IntegerCancel) {
    SampleGame game = IntegerCancelGame();
    game.environment = {"KW_DIALOG_SCRIPT=" + folder_.Path() + "/answers.txt"};
    Play(game);
}

// However the run ends, the files a game left open hold what it wrote, the high score it added
// is kept, and the run's temporary folder is gone.
TEST_F(SampleGames, FilesLeftOpenAreWrittenHoweverTheRunEnds) {
    const struct {
        RunEnding ending;
        const char* name;
        int exitCode;
    } kEndings[] = {{RunEnding::GameEnd, "game_end", 0},
                    {RunEnding::HeadlessAfterTheRoomCode, "headless, after the room's creation code", 0},
                    {RunEnding::FatalError, "a run-time error", 1}};
    for (const auto& end : kEndings) {
        SCOPED_TRACE(end.name);
        GameFolder folder;
        SampleGame game = LeftOpenGame(end.ending);
        std::string error;
        ASSERT_TRUE(folder.Write(game, "game.win", &error)) << error;
        const Played played = folder.Finish(folder.Start("game.win", game.headless), "game.win");
        EXPECT_EQ(played.exitCode, end.exitCode) << played.log << played.stdoutText;
        EXPECT_EQ(GameLines(played.log), game.expected) << played.log;
        std::map<std::string, std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path() + "/data"))
            if (entry.is_regular_file()) written[entry.path().filename().string()] = ReadFile(entry.path().string());
        EXPECT_EQ(written, (std::map<std::string, std::string>{
                               {"left.bin", "\x07"},
                               {"left.ini", "[sky]\r\nhue=\"dawn\"\r\n"},
                               {"left.txt", "left open"},
                               {"hiscore.dat", HighScoreFile({{"left", 5}})}}));
        EXPECT_EQ(played.temporaryLeft, std::vector<std::string>{});
    }
}

// The high-score table kept over runs of one game in "hiscore.dat": after the first run the
// file holds the ten entries in the record layout (name length, the name padded with 0xF0 to
// four bytes, the score); a run that only clears the table leaves it as it was.
TEST_F(SampleGames, HighScores) {
    const std::string file = HighScoreFile({{"ann", 100}, {"bobby", 50}, {"cyan", 50}, {"eve", 50}, {"DEFAULT", 30},
                                            {"dee", 20}});
    const std::string saved = folder_.Path() + "/data/high scores/hiscore.dat";
    for (int run = 1; run <= 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(Play(HighScoresGame(run), "run" + std::to_string(run) + ".win"));
        if (run <= 2) {
            EXPECT_EQ(ReadFile(saved), file);
        }
    }
}

// The secure map files of one machine share one header of 80 lower-case hexadecimal digits,
// followed by base64 with no line break; a file whose header has one character changed no longer
// loads, while an untouched one still does.
TEST_F(SampleGames, SecureMaps) {
    ASSERT_NO_FATAL_FAILURE(Play(SecureMapGame(1), "run1.win"));
    const std::string folder = folder_.Path() + "/data/secure maps/";
    std::string sky = ReadFile(folder + "sky.dat");
    const std::string empty = ReadFile(folder + "empty.dat");
    ASSERT_GT(sky.size(), 80u);
    ASSERT_GT(empty.size(), 80u);
    EXPECT_EQ(sky.substr(0, 80).find_first_not_of("0123456789abcdef"), std::string::npos) << sky;
    EXPECT_EQ(sky.substr(0, 80), empty.substr(0, 80));
    EXPECT_EQ(sky.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=", 80),
              std::string::npos)
        << sky;
    sky[40] = sky[40] == '0' ? '1' : '0';
    std::ofstream(folder + "sky.dat", std::ios::binary) << sky;
    Play(SecureMapGame(2), "run2.win");
}

// The saved file itself, read with libpng: its top row first, red where the surface is red.
TEST_F(SampleGames, Images) {
    ASSERT_NO_FATAL_FAILURE(Play(ImagesGame()));
    kwpack::Image image;
    ASSERT_NO_FATAL_FAILURE(ReadSavedPng("shot.png", &image));
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 8);
    EXPECT_EQ(Rgba(image, 1, 1), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(Rgba(image, 6, 1), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Rgba(image, 1, 6), (std::vector<int>{255, 0, 0, 255}));
}

// Each sprite saved back holds the pixels Pillow reads from its file, but that the colour keys of
// the RGB and the grey image leave every pixel opaque; the palette's alpha stays.
TEST_F(SampleGames, ColourKeys) {
    ASSERT_NO_FATAL_FAILURE(Play(ColourKeyGame(KW_COLOUR_KEY_IMAGES_DIR)));
    for (const std::string& name : ColourKeyCases()) {
        SCOPED_TRACE(name);
        int32_t width = 0, height = 0;
        const std::vector<uint8_t> expected =
            ReadRgbaFile(std::string(KW_COLOUR_KEY_IMAGES_DIR) + "/" + name + ".rgba", &width, &height);
        kwpack::Image saved;
        ASSERT_NO_FATAL_FAILURE(ReadSavedPng(name + " saved.png", &saved));
        ASSERT_EQ(saved.width, width);
        ASSERT_EQ(saved.height, height);
        EXPECT_EQ(saved.rgba, expected);
    }
}

// The strip saved from a sprite of three images holds them side by side, as the shipped strip
// they were cut from.
TEST_F(SampleGames, SpriteStrips) {
    ASSERT_NO_FATAL_FAILURE(Play(SpriteStripsGame()));
    kwpack::Image image;
    ASSERT_NO_FATAL_FAILURE(ReadSavedPng("strip saved.png", &image));
    ASSERT_EQ(image.width, 96);
    ASSERT_EQ(image.height, 32);
    EXPECT_EQ(Rgba(image, 0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Rgba(image, 40, 31), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(Rgba(image, 95, 16), (std::vector<int>{0, 0, 255, 255}));
}

// A -headless run where no display is named: its device draws off-screen, and the surface, the
// sprite on it and the shader's drawing read back as the drawing rules put them.
TEST_F(SampleGames, HeadlessRunDrawsWithoutADisplay) {
    SampleGame game = HeadlessDrawingGame();
    game.environmentRemoved = {"DISPLAY", "WAYLAND_DISPLAY"};
    Play(game);
}

// The same run on a display (one of the test's own, which no other program uses): the game reads
// the same pixels back, drawn for a window that was made but never shown. Every top-level window
// the run made is gone once its connection closes, and none was ever mapped.
TEST_F(SampleGames, HeadlessRunOnADisplayNeverShowsItsWindow) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    Display* x = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(x, nullptr);
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);
    Play(HeadlessDrawingGame());
    std::set<Window> made, gone;
    int mapped = 0;
    const auto allMadeAreGone = [&] {
        while (XPending(x) > 0) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == CreateNotify) made.insert(event.xcreatewindow.window);
            if (event.type == DestroyNotify) gone.insert(event.xdestroywindow.window);
            if (event.type == MapNotify) ++mapped;
        }
        return !made.empty() && std::includes(gone.begin(), gone.end(), made.begin(), made.end());
    };
    EXPECT_TRUE(WaitUntil(allMadeAreGone)) << made.size() << " windows made, " << gone.size() << " gone";
    EXPECT_EQ(mapped, 0);
    XCloseDisplay(x);
}

// A copy of a data-file sprite, its image read back from its texture page, saved by a game run
// without and with -compresstextures. Without, it is the page's rectangle exactly. With, the page
// is DXT5 and the copy is the same image within the format's own error: each block keeps its
// colours as end points of 5, 6 and 5 bits (one step is 255 / 31 or 255 / 63) and its alphas as
// end points of 8 bits (this page's blocks have two alphas each, which the end points hold).
TEST_F(SampleGames, CompressedTexturesReadBackTheirImages) {
    const auto savedPicture = [this](const char* run, kwpack::Image* image) {
        ASSERT_NO_FATAL_FAILURE(ReadSavedPng("picture.png", image)) << run;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path()))
            if (entry.path().filename() == "picture.png") std::filesystem::remove(entry.path());
        ASSERT_EQ(image->width, 12) << run;
        ASSERT_EQ(image->height, 8) << run;
    };
    ASSERT_NO_FATAL_FAILURE(Play(CompressedTexturesGame(), "plain.win"));
    kwpack::Image plain;
    ASSERT_NO_FATAL_FAILURE(savedPicture("plain", &plain));
    const int left = CompressedTexturesSpriteLeft();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const std::array<uint8_t, 4> p = CompressedTexturesPagePixel(left + x, y);
            ASSERT_EQ(Rgba(plain, x, y), (std::vector<int>{p[0], p[1], p[2], p[3]})) << x << "," << y;
        }

    SampleGame compressed = CompressedTexturesGame();
    compressed.arguments = {"-compresstextures"};
    ASSERT_NO_FATAL_FAILURE(Play(compressed, "compressed.win"));
    kwpack::Image read;
    ASSERT_NO_FATAL_FAILURE(savedPicture("compressed", &read));
    // One step of 5 bits for red and blue, of 6 bits for green; the alphas exact.
    const int tolerance[4] = {255 / 31, 255 / 63, 255 / 31, 0};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(read.At(x, y)[c], plain.At(x, y)[c], tolerance[c]) << x << "," << y << " channel " << c;
}

// A player at the keyboard and the mouse, on a display of the test's own so that the input
// reaches this game alone. The keyboard repeats a held key there, as a player's does (a private
// display is made without repeat); A is held until 90 steps have passed since the game saw it
// pressed, longer than the server waits before it repeats (660 ms).
TEST_F(SampleGames, Input) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    Display* settings = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(settings, nullptr);
    XAutoRepeatOn(settings);
    XSync(settings, False);
    PlayByHand(InputGame(), [&](const ShownWindow& window, ScreenWatch&, pid_t pid) {
        // The pointer rests inside the button.
        const std::string x = std::to_string(window.x + 30), y = std::to_string(window.y + 20);
        EXPECT_TRUE(display.Xdotool({"mousemove", "--sync", x, y}));
        EXPECT_TRUE(display.HoldKey("a", true));
        EXPECT_FALSE(folder_.WaitForFile("held.txt", pid).empty());
        EXPECT_TRUE(display.HoldKey("a", false));
        EXPECT_TRUE(display.Xdotool({"mousedown", "1"}));
        EXPECT_FALSE(folder_.WaitForFile("clicked.txt", pid).empty());
        EXPECT_TRUE(display.Xdotool({"mouseup", "1"}));
        return true;
    });
    XCloseDisplay(settings);
}

// A player types "sky dawn", takes "dawn" back with four backspaces, types "été" and presses
// Enter, on a display of the test's own. Before that, while the game starts, the player types an
// "x", which the game's first step drops.
TEST_F(SampleGames, Typing) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    // The keyboard has a key for é, as a French one does: xdotool would otherwise lend a key the
    // character for each press and take it back, and a game reading the press after that (on a
    // busy machine) would find no character on it.
    Display* keyboard = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(keyboard, nullptr);
    int first = 0, last = 0, perKey = 0;
    XDisplayKeycodes(keyboard, &first, &last);
    KeySym* map = XGetKeyboardMapping(keyboard, static_cast<KeyCode>(first), last - first + 1, &perKey);
    int spare = 0;
    for (int code = last; code >= first && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < perKey; ++i) empty = empty && map[(code - first) * perKey + i] == NoSymbol;
        if (empty) spare = code;
    }
    XFree(map);
    ASSERT_NE(spare, 0) << "no free key code";
    KeySym eacute[2] = {XK_eacute, XK_Eacute};
    XChangeKeyboardMapping(keyboard, spare, 2, eacute, 1);
    XSync(keyboard, False);
    XCloseDisplay(keyboard);
    PlayByHand(TypingGame(), [&](const ShownWindow&, ScreenWatch&, pid_t) {
        EXPECT_TRUE(display.Xdotool({"type", "--delay", "40", "sky dawn"}));
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(display.Xdotool({"key", "--delay", "40", "BackSpace"}));
        EXPECT_TRUE(display.Xdotool({"type", "--delay", "40", "\xC3\xA9t\xC3\xA9"}));
        EXPECT_TRUE(display.Xdotool({"key", "Return"}));
        return true;
    }, "game.win", [&](pid_t pid) {
        return !folder_.WaitForFile("starting.txt", pid).empty() && display.Xdotool({"type", "x"}) && Ready(pid);
    });
}

// The pointer moved onto the target and off it again, then the wheel turned up and down, each
// once the game has seen the one before. The pointer rests in the screen's corner while the game
// starts: the window opens in the middle of the screen, where the pointer of a new display is,
// and the target would be under it from the first step.
TEST_F(SampleGames, Pointer) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    ASSERT_TRUE(display.Xdotool({"mousemove", "--sync", "0", "0"}));
    PlayByHand(PointerGame(), [&](const ShownWindow& window, ScreenWatch&, pid_t pid) {
        const auto moveTo = [&](int x, int y) {
            return display.Xdotool({"mousemove", "--sync", std::to_string(window.x + x), std::to_string(window.y + y)});
        };
        EXPECT_TRUE(moveTo(5, 5));
        EXPECT_TRUE(moveTo(28, 28));
        if (folder_.WaitForFile("enter.txt", pid).empty()) return false;
        EXPECT_TRUE(moveTo(50, 28));
        if (folder_.WaitForFile("leave.txt", pid).empty()) return false;
        EXPECT_TRUE(display.Xdotool({"click", "4"}));
        if (folder_.WaitForFile("wheel up.txt", pid).empty()) return false;
        EXPECT_TRUE(display.Xdotool({"click", "5"}));
        return true;
    });
}

// A player's input recorded with -record is what a run with -playback sees, step for step: the
// same events on the same steps, with the pointer's place, though nobody touches the second run.
TEST_F(SampleGames, RecordedInputPlaysBack) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    ScreenWatch screen;
    ASSERT_TRUE(screen.Ok());
    const std::string record = folder_.Path() + "/input.rec";
    SampleGame recorded = RecordedGame(), replayed = RecordedGame();
    std::string error;
    ASSERT_TRUE(folder_.Write(recorded, "recorded.win", &error)) << error;
    ASSERT_TRUE(folder_.Write(replayed, "replayed.win", &error)) << error;

    const pid_t pid = folder_.Start("recorded.win", false, {}, {"-record", record});
    ShownWindow window;
    bool played = screen.ReadyForInput(pid, [&] { return Ready(pid); }, &window);
    EXPECT_TRUE(played);
    if (played) {
        EXPECT_TRUE(display.Xdotool(
            {"mousemove", "--sync", std::to_string(window.x + 20), std::to_string(window.y + 10)}));
        // Each press is held until the game has seen it, and let go until it has seen that.
        const auto press = [&](const std::vector<std::string>& down, const std::vector<std::string>& up,
                               const std::string& seenDown, const std::string& seenUp) {
            EXPECT_TRUE(display.Xdotool(down));
            const bool pressed = !folder_.WaitForFile(seenDown, pid).empty();
            EXPECT_TRUE(display.Xdotool(up));
            return pressed && !folder_.WaitForFile(seenUp, pid).empty();
        };
        played = press({"keydown", "a"}, {"keyup", "a"}, "a down.txt", "a up.txt") &&
                 press({"mousedown", "1"}, {"mouseup", "1"}, "left down.txt", "left up.txt");
        EXPECT_TRUE(played);
        if (played) {
            EXPECT_TRUE(display.Xdotool({"keydown", "q"}));
        }
    }
    if (!played && pid > 0) kill(pid, SIGKILL);
    const Played first = folder_.Finish(pid, "recorded.win");
    if (played) display.Xdotool({"keyup", "q"});
    ASSERT_EQ(first.exitCode, 0) << first.log << first.stdoutText;
    const std::vector<std::string> lines = GameLines(first.log);
    std::vector<std::string> events;
    for (const std::string& line : lines) events.push_back(line.substr(line.find(": ") + 2));
    EXPECT_EQ(events, (std::vector<std::string>{"A pressed", "A released", "left pressed at 20,10", "left released", "Q"}));

    const Played second = folder_.Finish(folder_.Start("replayed.win", false, {}, {"-playback", record}), "replayed.win");
    EXPECT_EQ(second.exitCode, 0) << second.log << second.stdoutText;
    EXPECT_EQ(GameLines(second.log), lines) << second.log;
}

// A window the game doubles shows the room stretched over it, each room pixel 2 x 2 screen
// pixels, whether the room goes straight into the window or through the application surface.
TEST_F(SampleGames, ResizedWindow) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    for (const bool preDraw : {false, true}) {
        SCOPED_TRACE(preDraw ? "through the application surface" : "straight into the window");
        std::filesystem::remove(folder_.Path() + "/seen.txt");
        std::filesystem::remove_all(folder_.Path() + "/data");
        PlayByHand(ResizedWindowGame(preDraw), [&](const ShownWindow&, ScreenWatch& screen, pid_t pid) {
            if (folder_.WaitForFile("resized.txt", pid).empty()) return false;
            const std::vector<ShownWindow> shown = screen.WindowsOf(pid);
            EXPECT_EQ(shown.size(), 1u);
            if (shown.size() != 1) return false;
            const ShownWindow& window = shown[0];
            EXPECT_EQ(window.width, 128);
            EXPECT_EQ(window.height, 96);
            // The frame after the one that logged is on the screen.
            const auto at = [&](int x, int y) { return screen.Pixel(window.x + x, window.y + y); };
            const auto stretched = [&] {
                return at(10, 10) == 0x00FF00u && at(31, 31) == 0x00FF00u && at(32, 32) == 0u &&
                       at(96, 64) == 0xFF0000u && at(127, 95) == 0xFF0000u && at(95, 63) == 0u;
            };
            // Until the display is reset to the new size (some frames after the window's) the
            // frame is stretched over the window as it stands.
            EXPECT_TRUE(WaitUntil(stretched)) << std::hex << at(31, 31) << " " << at(96, 64);
            std::ofstream(folder_.Path() + "/seen.txt") << "seen";
            return true;
        }, preDraw ? "surface.win" : "window.win");
    }
}

// Num Lock, Left, F5, keypad 7 and the left Shift, each pressed once the game has seen the one
// before.
TEST_F(SampleGames, Keys) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    PlayByHand(KeysGame(), [&](const ShownWindow&, ScreenWatch&, pid_t pid) {
        // Each key is held, as a person holds it, until the game has seen it.
        int seen = 0;
        for (const char* key : {"Num_Lock", "Left", "F5", "KP_7", "Shift_L"}) {
            EXPECT_TRUE(display.Xdotool({"keydown", key}));
            const bool pressed = !folder_.WaitForFile(std::to_string(++seen) + ".txt", pid).empty();
            EXPECT_TRUE(display.Xdotool({"keyup", key}));
            if (!pressed) return false;
        }
        return true;
    });
}

// A player answers the asynchronous dialogs in their windows while the game steps on: types a
// number over the default and presses Return, then Return on each message. The second message
// waits for the first to be answered.
TEST_F(SampleGames, Dialogs) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    PlayByHand(DialogsGame(), [&](const ShownWindow& window, ScreenWatch& screen, pid_t pid) {
        ShownWindow number, first, second;
        std::ofstream(folder_.Path() + "/go.txt") << "go";
        if (folder_.WaitForFile("waiting.txt", pid).empty() || !screen.WaitForNewWindow(pid, {window}, &number))
            return false;
        EXPECT_TRUE(display.Xdotool({"windowfocus", "--sync", std::to_string(number.id)}));
        EXPECT_TRUE(display.Xdotool({"key", "ctrl+a"}));
        EXPECT_TRUE(display.Xdotool({"type", "--delay", "20", "12abc"}));
        EXPECT_TRUE(display.Xdotool({"key", "Return"}));
        if (!screen.WaitForNewWindow(pid, {window, number}, &first)) return false;
        EXPECT_EQ(screen.WindowsOf(pid).size(), 2u) << "only one dialog is up at a time";
        EXPECT_TRUE(display.Xdotool({"windowfocus", "--sync", std::to_string(first.id)}));
        EXPECT_TRUE(display.Xdotool({"key", "Return"}));
        if (!screen.WaitForNewWindow(pid, {window, number, first}, &second)) return false;
        EXPECT_TRUE(display.Xdotool({"windowfocus", "--sync", std::to_string(second.id)}));
        EXPECT_TRUE(display.Xdotool({"key", "Return"}));
        return true;
    });
}

TEST_F(SampleGames, Udp) {
    SampleGame game = UdpGame();
    game.environment = {"KW_GAME_PORT=" + std::to_string(FreePort())};
    Play(game);
}

// 600 reliable datagrams sent in one step through a relay that loses, damages, doubles and
// reorders them and the acknowledgements: each arrives once, also those sent again long after
// hundreds of others because their acknowledgement was lost.
TEST_F(SampleGames, ReliableBurst) {
    const int receiverPort = FreePort();
    LossyRelay relay(receiverPort, 600, 135);
    ASSERT_GT(relay.Port(), 0);
    SampleGame game = ReliableBurstGame();
    game.environment = {"KW_GAME_PORT=" + std::to_string(receiverPort),
                        "KW_RELAY_PORT=" + std::to_string(relay.Port())};
    Play(game);
    EXPECT_TRUE(relay.Told());
    EXPECT_GT(relay.SentAgainAfterPassedWhole(), 0u) << "no datagram came again after the receiver had it";
}

// Copied in one game and pasted in another, on a display of the test's own (the clipboard is
// the display's): the reader starts once the owner has set the text, and the owner ends once the
// reader is done.
TEST_F(SampleGames, Clipboard) {
    PrivateDisplay display;
    ASSERT_TRUE(display.Ok());
    SampleGame owner = ClipboardOwnerGame(), reader = ClipboardReaderGame();
    std::string error;
    ASSERT_TRUE(folder_.Write(owner, "owner.win", &error)) << error;
    ASSERT_TRUE(folder_.Write(reader, "reader.win", &error)) << error;
    const pid_t ownerPid = folder_.Start("owner.win", false);
    const bool set = !folder_.WaitForFile("set.txt", ownerPid).empty();
    EXPECT_TRUE(set);
    const Played read = folder_.Finish(set ? folder_.Start("reader.win", false) : -1, "reader.win");
    std::ofstream(folder_.Path() + "/pasted.txt") << "pasted";
    const Played owned = folder_.Finish(ownerPid, "owner.win");
    EXPECT_EQ(read.exitCode, 0) << read.log << read.stdoutText;
    EXPECT_EQ(GameLines(read.log), reader.expected) << read.log;
    EXPECT_EQ(owned.exitCode, 0) << owned.log << owned.stdoutText;
    EXPECT_EQ(GameLines(owned.log), owner.expected) << owned.log;
}

// The server starts first; the client is started once the server has told its port.
TEST_F(SampleGames, Networking) {
    SampleGame server = NetServerGame(), client = NetClientGame();
    std::string error;
    ASSERT_TRUE(folder_.Write(server, "server.win", &error)) << error;
    ASSERT_TRUE(folder_.Write(client, "client.win", &error)) << error;
    const pid_t serverPid = folder_.Start("server.win", false, {"KW_GAME_PORT=" + std::to_string(FreePort())});
    const std::string port = folder_.WaitForFile("port.txt", serverPid);
    EXPECT_FALSE(port.empty());
    const pid_t clientPid = port.empty() ? -1 : folder_.Start("client.win", false, {"KW_GAME_PORT=" + port});
    const Played clientPlayed = folder_.Finish(clientPid, "client.win");
    const Played serverPlayed = folder_.Finish(serverPid, "server.win");
    EXPECT_EQ(clientPlayed.exitCode, 0) << clientPlayed.log << clientPlayed.stdoutText;
    EXPECT_EQ(GameLines(clientPlayed.log), client.expected) << clientPlayed.log;
    EXPECT_EQ(serverPlayed.exitCode, 0) << serverPlayed.log << serverPlayed.stdoutText;
    EXPECT_EQ(GameLines(serverPlayed.log), server.expected) << serverPlayed.log;
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace games
