// Message boxes through the dialogs layer (the constants, the built-in variable table, the
// memory manager), and the window's message pump while a started program is awaited.
#include "core/Constants.h"
#include "core/MemoryManager.h"
#include "core/Variables.h"
#include "game/GameHeader.h"
#include "game/SubsystemHooks.h"
#include "kilnrun/KilnRun.h"
#include "platform/dialogs/Dialogs.h"
#include "storage/FileFunctions.h"

namespace {
namespace KW_LOCAL {

// A message box captioned with the game's name.
void GameMessage(const char* text) {
    Dialogs_Get()->ShowMessage(g_GameHeader.displayName ? g_GameHeader.displayName : "", text ? text : "");
}

void OutOfMemoryMessage() { Dialogs_Get()->ShowMessage("Fatal Memory Error", "Out of Memory!"); }

}  // namespace KW_LOCAL
}  // namespace

void KilnRun_InstallDialogs() {
    using namespace KW_LOCAL;
    g_ConstantHooks.showMessage = GameMessage;
    Variable_SetMessageBox(GameMessage);
    MemoryManager_SetOutOfMemoryNotifier(OutOfMemoryMessage);
    Support_SetMessagePump([] { Hooks_Input().ProcessMessages(); });
}
