// The welkinor program itself on a display of its own: it loads its built-in data file, starts
// with the starting dome under "untitled.welk" in a 1024 x 768 window that cannot shrink below
// that, and the window's close asks whether to save and writes the project and nubiform.ini.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/support/TempFolder.h"
#include "core/tests/support/WaitFor.h"
#include "welkinor/controller/tests/EditorRun.h"
#include "welkinor/controller/tests/ProgramProcess.h"

namespace {
namespace KW_LOCAL {

// The top-level window with this name on the display; 0 when there is none.
Window FindWindow(Display* x, Window under, const std::string& name) {
    char* title = nullptr;
    if (XFetchName(x, under, &title) && title) {
        const bool match = name == title;
        XFree(title);
        if (match) return under;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) found = FindWindow(x, children[i], name);
    if (children) XFree(children);
    return found;
}


TEST(WelkinorEditor, StartsUntitledAndSavesOnClose) {
    // A screen larger than the window, so that nothing shrinks it to fit.
    PrivateDisplay display("1280x1024x24");
    if (!display.Ok()) GTEST_SKIP() << "no Xvfb";
    const kwtest::TempFolder folder("welkinor_editor_", kwtest::TempFolder::Keep::WhenAsked);
    const std::string& dir = folder.Path();
    ::mkdir((dir + "/s").c_str(), 0700);
    const std::string log = dir + "/o.log";
    WriteWholeFile(dir + "/answers.txt", "yes\n" + dir + "/s/new.welk\n");

    // Watch the top-level windows the program creates and sizes.
    Display* x = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(x, nullptr);
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);
    kwtest::ChildProcess editor = SpawnWelkinor(
        dir, log, {"KW_DIALOG_SCRIPT=" + dir + "/answers.txt", "KW_DIALOG_TRANSCRIPT=" + dir + "/transcript.txt"});
    ASSERT_TRUE(editor.Started());

    Window window = 0;
    kwtest::WaitFor([&] {
        if (ReadWholeFile(log).find("Entering main loop.") != std::string::npos)
            window = FindWindow(x, DefaultRootWindow(x), "untitled.welk");
        return window != 0;
    });
    EXPECT_NE(window, 0u) << ReadWholeFile(log);
    if (window) {
        XSizeHints hints{};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(x, window, &hints, &supplied));
        EXPECT_TRUE(hints.flags & PMinSize);
        EXPECT_EQ(hints.min_width, 1024);
        EXPECT_EQ(hints.min_height, 768);
        SendWindowManagerClose(x, window);
    }

    const kwtest::ChildProcess::Ended ended = editor.Wait();
    if (!ended.byItself) ADD_FAILURE() << "the editor did not end";
    std::set<std::pair<int, int>> sizes;
    while (XPending(x) > 0) {
        XEvent event;
        XNextEvent(x, &event);
        if (event.type == CreateNotify) sizes.insert({event.xcreatewindow.width, event.xcreatewindow.height});
        if (event.type == ConfigureNotify) sizes.insert({event.xconfigure.width, event.xconfigure.height});
    }
    XCloseDisplay(x);
    std::string seen;
    for (const auto& [w, h] : sizes) seen += " " + std::to_string(w) + "x" + std::to_string(h);
    EXPECT_TRUE(sizes.count({1024, 768})) << "windows:" << seen;
    EXPECT_EQ(ended.exitCode, 0) << ReadWholeFile(log);
    EXPECT_NE(ReadWholeFile(log).find("Preparing 72 objects:"), std::string::npos) << ReadWholeFile(log);
    const std::string shown = ReadWholeFile(dir + "/transcript.txt");
    EXPECT_NE(shown.find("question\tuntitled.welk\tSKY EDITOR:\\rDo you want to save your work before quitting?"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(ReadWholeFile(dir + "/s/new.welk").empty());
    EXPECT_EQ(ReadWholeFile(dir + "/data/Welkinor/nubiform.ini"), "[General]\r\ndirectory=\"" + dir + "/s/\"\r\n");
}

}  // namespace KW_LOCAL
}  // namespace
