// interaction_scenario_game: kilnrun's start-up with a one-event compiled game (see
// ScenarioGame.h). Every scenario ends the game itself; a step limit ends a stuck one.
#include "ScenarioGame.h"
#include "TestValue.h"

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "core/Builtins.h"
#include "core/CompiledCode.h"
#include "core/ProcessExit.h"
#include "game/BuiltinVariables.h"
#include "game/GameStart.h"
#include "game/WindowProc.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Surface.h"
#include "kilnrun/KilnRun.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

constexpr int kStepLimit = 900;

CInstance* g_Self = nullptr;

using interaction_test::Value;

// Calls the built-in registered under the name, as compiled code does through its reference.
Value Call(const char* name, std::initializer_list<Value> arguments = {}) {
    int id = -1;
    if (!Code_Function_Find(name, &id)) Runtime_Error("the scenario calls %s, which is not registered", name);
    return interaction_test::CallBuiltin(name, arguments, g_Self, g_Self);
}

void Log(const std::string& label, const Value& value) { Call("show_debug_message", {Value((label + " " + value.TextForm()).c_str())}); }

std::string Folder() {
    const char* folder = std::getenv(SCENARIO_FOLDER_VARIABLE);
    return folder != nullptr ? folder : "/tmp";
}

// --- scenarios: each takes the step number (from 1) and answers true when it is done ---------

// Message texts, the question and the key that closed it, number entry, a saved file.
bool Dialogs(int step) {
    if (step == 1) {
        Call("show_message", {Value(12.0)});
        Call("show_message", {Value("a#b")});
        Call("show_message", {Value("a\\#b")});
        // Enter goes down now and is seen pressed in the next step.
        Call("keyboard_key_press", {Value(13.0)});
        return false;
    }
    if (step == 2) {
        Log("enter pressed before:", Call("keyboard_check_pressed", {Value(13.0)}));
        Log("question yes:", Call("show_question", {Value("SKY EDITOR:#Save?")}));
        Log("enter pressed after:", Call("keyboard_check_pressed", {Value(13.0)}));
        Log("enter held after:", Call("keyboard_check", {Value(13.0)}));
        Log("no key:", Call("keyboard_check", {Value(0.0)}));
        Log("question no:", Call("show_question", {Value("again?")}));
        for (int i = 0; i < 5; ++i) Log("integer:", Call("get_integer", {Value("number"), Value(0.0)}));
        Call("message_size", {Value(1.0), Value(2.0)});
        const std::string filter = "sky editor file(.welk)|*.welk";
        const Value saved = Call("get_save_filename_ext", {Value(filter.c_str()), Value(""), Value(Folder().c_str()), Value("Save sky")});
        Log("saved as:", saved);
        const Value file = Call("file_text_open_write", {saved});
        Call("file_text_write_string", {file, Value("sky data")});
        Call("file_text_close", {file});
        const Value cancelled = Call("get_save_filename_ext", {Value(filter.c_str()), Value(""), Value(Folder().c_str()), Value("Save sky")});
        Log("cancelled: [" + cancelled.TextForm() + "]", Value(""));
        const Value refused = Call("file_text_open_write", {cancelled});
        Call("file_text_write_string", {refused, Value("text of a refused write")});
        Call("file_text_close", {refused});
        Log("debug real:", Value(2.5));
        Call("show_debug_message", {Value(2.5)});
        return true;
    }
    return false;
}

// The GUI size against the screen, the application surface switched off and on, and the
// pause signal of a lost focus.
bool Display(int step) {
    switch (step) {
        case 1:
            Log("gui width:", Call("display_get_gui_width"));
            Call("display_set_gui_size", {Value(1024.0), Value(768.0)});
            Log("gui width set:", Call("display_get_gui_width"));
            return false;
        case 2: {
            // A frame has been drawn: the surface has its first size.
            Log("surface:", Value(Surface_GetWidth(g_ApplicationSurface) * 10000.0 + Surface_GetHeight(g_ApplicationSurface)));
            Call("application_surface_enable", {Value(0.0)});
            // The window is given a new size: the display applies it over the next frames,
            // then the device is reset to it.
            Call("window_set_size", {Value(320.0), Value(200.0)});
            // The focus goes to another program.
            WindowMessage lost;
            lost.kind = WindowMessageKind::FocusLost;
            OSWindow_PostMessage(lost);
            return false;
        }
        case 3:
            Log("paused:", Call("os_is_paused"));
            return false;
        case 4:
            Log("paused next:", Call("os_is_paused"));
            return false;
        case 20:
            Log("gui width after resize:", Call("display_get_gui_width"));
            Log("back buffer:", Value(g_Display.backBufferWidth * 10000.0 + g_Display.backBufferHeight));
            Call("display_set_gui_size", {Value(-1.0), Value(-1.0)});
            Log("gui width unset:", Call("display_get_gui_width"));
            Call("application_surface_enable", {Value(1.0)});
            return false;
        case 21:
            Log("surface enabled:", Call("application_surface_is_enabled"));
            Log("surface again:",
                Value(Surface_GetWidth(g_ApplicationSurface) * 10000.0 + Surface_GetHeight(g_ApplicationSurface)));
            return true;
        default: return false;
    }
}

// The real message box, opened by a key held in the game (the test drives the keyboard).
bool RealMessageBox(int step) {
    static int shownAt = 0;
    if (step == 1) Log("s opens the box", Value(""));
    if (shownAt == 0) {
        const Value pressed = Call("keyboard_check_pressed", {Value('S')});
        if (pressed.real != 1.0) return false;
        Log("s pressed:", pressed);
        Call("show_message", {Value("Saved#OK")});
        Log("after the box s held:", Call("keyboard_check", {Value('S')}));
        Log("after the box any key:", Call("keyboard_check", {Value(1.0)}));
        shownAt = step;
        return false;
    }
    Log("next step released:", Call("keyboard_check_released", {Value(1.0)}));
    Log("next step any key:", Call("keyboard_check", {Value(1.0)}));
    Log("next step paused:", Call("os_is_paused"));
    return step >= shownAt + 2;
}

// The real dialogs of the family, each opened by a left press in the game window (the test
// drives the mouse and answers each): the answer, whether the button reads held right after
// the dialog, and whether it does in the next step.
bool DialogsOpenedByTheMouse(int step) {
    static int opened = 0;
    static int answeredAt = -1;
    if (step == 2) Log("a press opens the first", Value(""));
    if (step == answeredAt + 1) Log("next step held:", Call("mouse_check_button", {Value(1.0)}));
    if (Call("mouse_check_button_pressed", {Value(1.0)}).real != 1.0) return opened == 6 && step > answeredAt;
    const std::string filter = "Sky|*.welk";
    switch (opened++) {
        case 0:
            Call("show_message", {Value("Clicked")});
            Log("message answered", Value(""));
            break;
        case 1: Log("question answered:", Call("show_question", {Value("Really?")})); break;
        case 2: Log("string answered:", Call("get_string", {Value("Name?"), Value("dusk")})); break;
        case 3:
            Log("open answered: [" + Call("get_open_filename", {Value(filter.c_str()), Value("")}).TextForm() + "]",
                Value(""));
            break;
        case 4:
            Log("save answered: [" + Call("get_save_filename", {Value(filter.c_str()), Value("")}).TextForm() + "]",
                Value(""));
            break;
        case 5:
            Call("show_error", {Value("Looked at"), Value(0.0)});
            Log("error answered", Value(""));
            break;
        default: break;
    }
    Log("held after:", Call("mouse_check_button", {Value(1.0)}));
    answeredAt = step;
    return false;
}

// A large message box, then a small one in the same step: the game window shows its last frame
// where the large box was while the small one is up.
bool MessageOverMessage(int step) {
    if (step < 3) return false;
    Call("show_message", {Value("A message that is wide and tall enough#to cover much of the window#####"
                                "####################and more")});
    Call("show_message", {Value("Small")});
    return true;
}

// Asynchronous dialogs answered by the scripted answerer: their events come in later steps.
int g_DialogEvents = 0;
bool AsyncDialogs(int step) {
    if (step == 1) {
        Log("integer id:", Call("get_integer_async", {Value("how many?"), Value(3.0)}));
        Log("message id:", Call("show_message_async", {Value("one#two")}));
        Log("login id:", Call("get_login_async", {Value("me"), Value("")}));
    }
    return g_DialogEvents == 3;
}

// The high-score table kept between runs: the first run adds, the second reads it back.
bool HighScores(int) {
    Log("first:", Call("highscore_name", {Value(1.0)}));
    Log("first score:", Call("highscore_value", {Value(1.0)}));
    Call("highscore_add", {Value("ann"), Value(30.0)});
    Call("highscore_add", {Value("bob"), Value(20.0)});
    Log("pads:", Call("gamepad_get_device_count"));
    return true;
}

const std::map<std::string, std::function<bool(int)>> kScenarios = {
    {"async", AsyncDialogs},
    {"highscores", HighScores},
    {"gtk", RealMessageBox},
    {"gtkmouse", DialogsOpenedByTheMouse},
    {"gtkexpose", MessageOverMessage},
    {"dialogs", Dialogs},
    {"display", Display},
};

void DriverStep(CInstance* self, CInstance*) {
    StackTraceEntry trace(SCENARIO_STEP, 1);
    static int step = 0;
    ++step;
    g_Self = self;
    const char* name = std::getenv(SCENARIO_VARIABLE);
    auto scenario = kScenarios.find(name != nullptr ? name : "");
    const bool done = scenario == kScenarios.end() || scenario->second(step);
    if (done || step >= kStepLimit) {
        if (!done) Log("scenario stuck at step", Value(static_cast<double>(step)));
        Game_EndRequest();
    }
}

void DriverDialogEvent(CInstance* self, CInstance*) {
    StackTraceEntry trace(SCENARIO_DIALOG_EVENT, 1);
    g_Self = self;
    ++g_DialogEvents;
    const Value map(static_cast<double>(g_AsyncLoadMap));
    std::string line = "dialog event";
    for (const char* key : {"id", "status", "result", "value", "username", "password"}) {
        const Value v = Call("ds_map_find_value", {map, Value(key)});
        if (!v.IsUndefined()) line += std::string(" ") + key + "=" + v.TextForm();
    }
    Log(line, Value(""));
}

const CompiledCodeEntry kCode[] = {Compiled_Event(SCENARIO_STEP, DriverStep),
                                   Compiled_Event(SCENARIO_DIALOG_EVENT, DriverDialogEvent)};
CompiledNameRef* g_NoRefs[] = {nullptr};

CompiledLinkInfo* Link(CompiledLinkInfo* info) {
    info->codeEntryCount = 2;
    info->codeTable = kCode;
    info->variableRefs = g_NoRefs;
    info->functionRefs = g_NoRefs;
    return info;
}

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
    Compiled_SetLinkProvider(KW_LOCAL::Link);
    Process_Exit(KilnRun_Main(argc, argv));
}
