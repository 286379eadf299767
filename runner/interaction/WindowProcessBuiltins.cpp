// The clipboard, the game window's handles and title, and the main thread's priority.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "core/Builtins.h"
#include "graphics/GraphicsDevice.h"
#include "interaction/ArgText.h"
#include "interaction/InteractionHandlers.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

// The nice value of each priority level 3 (highest) to -3 (idle); other levels are normal.
int NiceOfLevel(int level) {
    switch (level) {
        case 3: return -20;
        case 2: return -10;
        case 1: return -5;
        case -1: return 5;
        case -2: return 10;
        case -3: return 19;
        default: return 0;
    }
}

}  // namespace KW_LOCAL
}  // namespace

void F_WindowHandle(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetPointer(result, OSWindow_GetHandle(), false);
}

void F_WindowDevice(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetPointer(result, g_pGfxDevice, false);
}

// The caption text the dialogs use is left as it was.
void F_SetApplicationTitle(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    if (argc < 1 || args[0].Kind() != VALUE_STRING) return;
    const char* text = DynValue_GetText(&args[0]);
    OSWindow_SetCaption(text != nullptr ? text : "");
}

// Sets the calling (main) thread's nice value; a refused change (raising the priority needs
// the right to) is not reported.
void F_SetProgramPriority(DynValue*, CInstance*, CInstance*, int, DynValue* args) {
    const int level = static_cast<int>(std::nearbyint(Arg_GetReal(args, 0)));
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, thread, KW_LOCAL::NiceOfLevel(level));
}

void F_ClipboardHasText(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, OSClipboard_HasText() ? 1.0 : 0.0);
}

void F_ClipboardGetText(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetString(result, OSClipboard_GetText().c_str());
}

// An empty text only empties the clipboard; an argument that is not a string leaves it alone.
void F_ClipboardSetText(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* text = Arg_TextOrNull(argc, args, 0);
    if (text == nullptr) {
        DynValue_SetReal(result, 0.0);
        return;
    }
    OSClipboard_SetText(text);
}
