/*
 * Runs an Xvfb server as a child process, turns this process's DISPLAY to it and sends it keys,
 * screen modes and close requests. The constructor learns the display number through a pipe, so it
 * has to finish before a test opens a window. After that, the key functions and the close request
 * for an SDL window connect to whatever DISPLAY names, while the mode functions use the stored
 * name. Up to two connections stay open as long as the object lives; the destructor closes them,
 * stops the server and then restores the environment.
 */
#include "PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include "platform/dialogs/OSProcess.h"

// POSIX leaves it to the program to declare this. The server is started with a copy of our
// environment.
extern char** environ;

PrivateDisplay::PrivateDisplay(const char* screen) {
    int fds[2];
    // On this and the other early returns Ok() is false, as the process id or the name is still
    // unset.
    if (pipe(fds) != 0) return;
    // The child inherits the write end under the same number, so the number can be passed as text.
    std::string fdText = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen,
                          "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end has to go. With it open, the pipe would never report its end if
    // Xvfb died, and the loop below would wait out its whole time.
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        return;
    }
    // Stored before the number is read, so the destructor stops the server even if no number ever
    // comes.
    m_Pid = pid;
    std::string number;
    // Xvfb writes its display number once it listens; a loaded machine may take a while.
    pollfd p{fds[0], POLLIN, 0};
    // The time limit holds for each byte, not for the whole number. The loop ends at a newline,
    // the end of the pipe, an error or the limit; "99\n" gives the name ":99".
    while (poll(&p, 1, 5 * 60 * 1000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    m_Name = ":" + number;
    // A variable that was not set is saved as nullopt, apart from an empty one, so that the
    // destructor removes it again instead of setting it to nothing.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        m_SavedEnvironment.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    setenv("DISPLAY", m_Name.c_str(), 1);
    // A toolkit that finds a Wayland display may prefer it, and its window would then not appear
    // on this server.
    unsetenv("WAYLAND_DISPLAY");
    // A held key does not repeat: a test holds a key for as long as a busy machine takes between
    // its steps, and a repeat would type it again. The server puts the setting back when its last
    // client goes, so this connection stays open as long as the server runs.
    m_Connection = XOpenDisplay(m_Name.c_str());
    if (m_Connection != nullptr) {
        XAutoRepeatOff(m_Connection);
        XSync(m_Connection, False);
    }
}

PrivateDisplay::~PrivateDisplay() {
    // The connections go first: Xlib ends the whole process when it finds that the server behind a
    // connection has gone.
    if (m_ModeOwner != nullptr) XCloseDisplay(static_cast<Display*>(m_ModeOwner));
    if (m_Connection != nullptr) XCloseDisplay(m_Connection);
    if (m_Pid > 0) {
        kill(m_Pid, SIGTERM);
        int status;
        // Waits until the server has really ended, which also keeps it from staying behind as a
        // zombie.
        waitpid(m_Pid, &status, 0);
    }
    // The tests after this one see the display they had before.
    for (const auto& [name, value] : m_SavedEnvironment) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

bool PrivateDisplay::Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    OSProcessResult result;
    return OSProcess_Spawn(argv, true, &result) && result.exited && result.exitCode == 0;
}

// The message goes to the client that made the window, since no event mask is given. A true result
// means the event was sent, not that the window closed: the program may ask the user first or
// refuse.
bool SendWindowManagerClose(_XDisplay* display, unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    // Xlib buffers requests, and a caller that makes no further call on this connection would
    // otherwise leave the event unsent.
    XFlush(display);
    return sent != 0;
}

bool SendWindowManagerClose(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it has to be filled in before
    // the call.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // A connection of its own, opened through DISPLAY, which must therefore still name the server
    // that shows the window.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const bool sent = SendWindowManagerClose(display, info.info.x11.window);
    XCloseDisplay(display);
    return sent;
}

bool SyncWithXServer(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // Done on SDL's own connection, because events are queued per connection. False keeps the
    // events that are already waiting.
    XSync(info.info.x11.display, False);
    return true;
}

namespace {
namespace KW_LOCAL {

// Goes from name to keysym to the key code on the current keyboard map. A name that X does not
// know, or a keysym that no key carries, gives code 0: nothing is sent and the result is false.
bool SendKey(const char* keysymName, bool press, bool release) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    KeySym keysym = XStringToKeysym(keysymName);
    KeyCode code = keysym != NoSymbol ? XKeysymToKeycode(display, keysym) : 0;
    if (code != 0) {
        if (press) XTestFakeKeyEvent(display, code, True, CurrentTime);
        if (release) XTestFakeKeyEvent(display, code, False, CurrentTime);
        // The server has handled the events before the connection closes.
        XSync(display, False);
    }
    XCloseDisplay(display);
    return code != 0;
}

}  // namespace KW_LOCAL
}  // namespace

bool PrivateDisplay::TapKey(const char* keysymName) const { return KW_LOCAL::SendKey(keysymName, true, true); }

// Sends one half of a stroke, so each call with `down` true needs a later one with false to let
// the key go.
bool PrivateDisplay::HoldKey(const char* keysymName, bool down) const {
    return KW_LOCAL::SendKey(keysymName, down, !down);
}


bool PrivateDisplay::AddModes(const std::vector<std::pair<int, int>>& sizes) {
    // The modes belong to this connection, kept open while the display lives: they go with it,
    // and the server resets when its last connection closes.
    if (m_ModeOwner == nullptr) m_ModeOwner = XOpenDisplay(m_Name.c_str());
    auto* x = static_cast<Display*>(m_ModeOwner);
    if (x == nullptr) return false;
    const Window root = DefaultRootWindow(x);
    XRRScreenResources* resources = XRRGetScreenResources(x, root);
    const bool ok = resources != nullptr && resources->noutput > 0;
    for (size_t i = 0; ok && i < sizes.size(); ++i) {
        std::string name = std::to_string(sizes[i].first) + "x" + std::to_string(sizes[i].second);
        XRRModeInfo mode{};
        mode.width = static_cast<unsigned>(sizes[i].first);
        mode.height = static_cast<unsigned>(sizes[i].second);
        // The refresh rate is the dot clock divided by the two totals, so the clock is built from
        // them. For 800x600 the totals are 960 and 645, and the clock is 960 * 645 * 60 =
        // 37152000.
        mode.hTotal = mode.width + 160;
        mode.vTotal = mode.height + 45;
        mode.dotClock = static_cast<unsigned long>(mode.hTotal) * mode.vTotal * 60;
        // The struct only points at the text, so `name` has to live until XRRCreateMode has used
        // it.
        mode.name = name.data();
        mode.nameLength = static_cast<unsigned>(name.size());
        XRRAddOutputMode(x, resources->outputs[0], XRRCreateMode(x, root, &mode));
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    XSync(x, False);
    return ok;
}

// Asks the server over a fresh connection, so it shows the server's state and not what a window
// believes. Failures come back as texts that cannot equal a size, which makes a failed comparison
// readable.
std::string PrivateDisplay::ShownMode() const {
    Display* x = XOpenDisplay(m_Name.c_str());
    if (x == nullptr) return "no display";
    std::string shown = "no mode";
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
    XRRCrtcInfo* crtc =
        resources != nullptr && resources->ncrtc > 0 ? XRRGetCrtcInfo(x, resources, resources->crtcs[0]) : nullptr;
    if (crtc != nullptr) {
        shown = std::to_string(crtc->width) + "x" + std::to_string(crtc->height);
        XRRFreeCrtcInfo(crtc);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    XCloseDisplay(x);
    return shown;
}
