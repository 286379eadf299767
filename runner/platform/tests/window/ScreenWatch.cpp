/*
 * Looks at the X screen from outside the program under test: it finds the windows of a process,
 * gives them the focus, waits for them to come and go, and reads titles and pixels. WindowsOf is
 * the base; WaitForNewWindow repeats it until an unknown window turns up, and ReadyForInput adds
 * the focus and the caller's own check. Everything goes through one connection opened in the
 * constructor, so DISPLAY has to be right before the object is made.
 */
#include "ScreenWatch.h"

#include "PrivateDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
namespace KW_LOCAL {

// While it lives, X errors of requests about windows are ignored: a window listed a moment ago
// may be gone by the time it is asked about (a dialog closing, a toolkit's passing window), and
// Xlib's own handler would end the test's process.
class IgnoredXErrors {
public:
    // Errors arrive later than the requests that cause them. This round trip brings in those of
    // earlier requests while the former handler is still in place, so they are not swallowed.
    explicit IgnoredXErrors(Display* x) : m_X(x) {
        XSync(m_X, False);
        m_Previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    // The second round trip collects the errors of this scope before the former handler returns.
    // The handler belongs to the whole process, so scopes must end in the reverse order of their
    // start.
    ~IgnoredXErrors() {
        XSync(m_X, False);
        XSetErrorHandler(m_Previous);
    }
    IgnoredXErrors(const IgnoredXErrors&) = delete;
    IgnoredXErrors& operator=(const IgnoredXErrors&) = delete;

private:
    Display* m_X;
    int (*m_Previous)(Display*, XErrorEvent*) = nullptr;
};

}  // namespace KW_LOCAL
}  // namespace

ScreenWatch::ScreenWatch() : m_X(XOpenDisplay(nullptr)) {}

ScreenWatch::~ScreenWatch() {
    if (m_X != nullptr) XCloseDisplay(m_X);
}

// Looks at the direct children of the root window and keeps the visible ones whose _NET_WM_PID is
// `pid`. They come in stacking order, the lowest first.
std::vector<ShownWindow> ScreenWatch::WindowsOf(pid_t pid) {
    std::vector<ShownWindow> shown;
    const KW_LOCAL::IgnoredXErrors ignored(m_X);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_X, DefaultRootWindow(m_X), &root, &parent, &children, &count)) return shown;
    const Atom pidAtom = XInternAtom(m_X, "_NET_WM_PID", False);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_X, children[i], &a) || a.map_state != IsViewable || a.width <= 1) continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Success is also reported for a window without the property, so the item count is checked
        // below. Xlib hands over 32-bit items as longs, which is why the value is read as an
        // unsigned long.
        const bool read = XGetWindowProperty(m_X, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                             &items, &after, &data) == Success;
        const bool ours = read && items == 1 && data != nullptr &&
                          *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
        if (data != nullptr) XFree(data);
        if (ours) shown.push_back({children[i], a.x, a.y, a.width, a.height});
    }
    if (children != nullptr) XFree(children);
    return shown;
}

// Windows are told apart by id, so a known one that moved or changed size is not new. `found` is
// written only on success.
bool ScreenWatch::WaitForNewWindow(pid_t pid, const std::vector<ShownWindow>& known, ShownWindow* found) {
    return WaitUntil([&] {
        for (const ShownWindow& w : WindowsOf(pid)) {
            bool old = false;
            for (const ShownWindow& k : known) old = old || k.id == w.id;
            if (!old) {
                *found = w;
                return true;
            }
        }
        return false;
    });
}

bool ScreenWatch::Focus(const ShownWindow& window) {
    // Asked again until it holds: a window being mapped cannot take the focus yet.
    return WaitUntil([&] {
        // A focus request on a window that is not yet visible raises an X error; here it only
        // leads to another try.
        const KW_LOCAL::IgnoredXErrors ignored(m_X);
        XSetInputFocus(m_X, window.id, RevertToParent, CurrentTime);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(m_X, &focused, &revert);
        return focused == window.id;
    });
}

// The order matters: `takesInput` is asked only when the window is there and has the focus.
bool ScreenWatch::ReadyForInput(pid_t pid, const std::function<bool()>& takesInput, ShownWindow* window) {
    return WaitForNewWindow(pid, {}, window) && Focus(*window) && takesInput();
}

// A window that is merely hidden counts as gone, like one that was destroyed.
bool ScreenWatch::WaitUntilGone(const ShownWindow& window) {
    return WaitUntil([&] {
        XWindowAttributes a;
        const KW_LOCAL::IgnoredXErrors ignored(m_X);
        return !(XGetWindowAttributes(m_X, window.id, &a) && a.map_state == IsViewable);
    });
}

std::string ScreenWatch::Title(const ShownWindow& window) {
    char* name = nullptr;
    std::string title;
    const KW_LOCAL::IgnoredXErrors ignored(m_X);
    if (XFetchName(m_X, window.id, &name) && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
}

// Tries to take the pointer and gives it back at once. The grab fails while another client holds
// the pointer, as an open menu often does.
bool ScreenWatch::PointerFree() {
    const int result = XGrabPointer(m_X, DefaultRootWindow(m_X), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                    None, None, CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(m_X, CurrentTime);
    XSync(m_X, False);
    return result == GrabSuccess;
}

// The mask leaves 24 bits, so the value for a failed read, 0xFFFFFFFF, cannot be mistaken for a
// white pixel, 0x00FFFFFF.
uint32_t ScreenWatch::Pixel(int x, int y) {
    XImage* image = XGetImage(m_X, DefaultRootWindow(m_X), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xFFFFFFFFu;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

bool ScreenWatch::RequestClose(const ShownWindow& window) {
    return m_X != nullptr && SendWindowManagerClose(m_X, window.id);
}
