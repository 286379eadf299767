#include "platform/window/OSControllers.h"

#include <SDL2/SDL.h>

#include "core/Console.h"

namespace {
namespace KW_LOCAL {
int g_Started = -1;  // -1 not tried, 0 failed, 1 running
}  // namespace KW_LOCAL
}

bool OSControllers_Start() {
    using namespace KW_LOCAL;
    if (g_Started < 0) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The pads keep working while another window has the focus, as the runner polls them.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        g_Started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 ? 1 : 0;
        if (g_Started == 0) g_pMainConsole->Output("Unable to start game controllers: %s\n", SDL_GetError());
    }
    return g_Started == 1;
}

bool OSControllers_Started() { return KW_LOCAL::g_Started == 1; }
