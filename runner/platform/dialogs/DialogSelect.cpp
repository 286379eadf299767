/*
 * Picks the dialog implementation on first use and keeps it for later calls, until Dialogs_Set
 * replaces it or clears it for a new choice.
 */
#include <cstdlib>
#include <string>

#include "core/Console.h"
#include "core/ProcessExit.h"
#include "platform/dialogs/Dialogs.h"

namespace {
namespace KW_LOCAL {

std::unique_ptr<IDialogs>& Current() {
    static std::unique_ptr<IDialogs> current;
    return current;
}

std::unique_ptr<IDialogs> Choose() {
    const char* script = std::getenv(kDialogScriptVariable);
    // Being set is enough: an empty value still selects the scripted answerer.
    if (script != nullptr) {
        const char* transcript = std::getenv(kDialogTranscriptVariable);
        return Dialogs_CreateScripted(script, transcript != nullptr ? transcript : "");
    }
    if (g_RunHeadless) return Dialogs_CreateHeadless();
    // A null result means GTK has no display, so control falls through to the headless answers.
    if (std::unique_ptr<IDialogs> gtk = Dialogs_CreateGtk()) return gtk;
    g_pMainConsole->Output("No display for dialogs; they answer by themselves\n");
    return Dialogs_CreateHeadless();
}

}  // namespace KW_LOCAL
}  // namespace

IDialogs* Dialogs_Get() {
    std::unique_ptr<IDialogs>& current = KW_LOCAL::Current();
    if (!current) current = KW_LOCAL::Choose();
    return current.get();
}

void Dialogs_Set(std::unique_ptr<IDialogs> dialogs) { KW_LOCAL::Current() = std::move(dialogs); }

const char* Dialog_ChooseGameFile() {
    // Static so that the returned pointer outlives the call; the next successful choice overwrites
    // it.
    static std::string chosen;
    FileDialogRequest request;
    request.filter = "All Files (*.*)|*.*";
    if (!Dialogs_Get()->OpenFile(request, &chosen)) return nullptr;
    return chosen.c_str();
}
