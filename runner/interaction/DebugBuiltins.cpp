// show_debug_message and show_debug_overlay.
#include "core/Builtins.h"
#include "core/Console.h"
#include "game/GameHeader.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {
constexpr int32_t kOverlayFrameTime = 2;  // the overlay's frame-time display
}  // namespace KW_LOCAL
}  // namespace

// The value's text and a line feed through the output console (standard output, a connected
// debugger and the file -output names).
void F_ShowDebugMessage(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    if (argc < 1) {
        g_pOutputConsole->Output("\n");
        return;
    }
    if (args[0].Kind() == VALUE_STRING) {
        const char* text = DynValue_GetText(&args[0]);
        g_pOutputConsole->Output("%s\n", text != nullptr ? text : "");
        return;
    }
    TextBuffer buffer;
    TextBuffer_Init(&buffer, 256);
    DynValue_AppendText(&buffer, &args[0]);
    g_pOutputConsole->Output("%s\n", buffer.start);
    TextBuffer_Free(&buffer);
}

void F_ShowDebugOverlay(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    if (argc < 1) return;
    if (Arg_GetBool(args, 0))
        g_RunnerSettings.debugOverlayFlags |= KW_LOCAL::kOverlayFrameTime;
    else
        g_RunnerSettings.debugOverlayFlags &= ~KW_LOCAL::kOverlayFrameTime;
}
