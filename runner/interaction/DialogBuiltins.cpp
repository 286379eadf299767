// The blocking text dialogs: show_message, show_question, get_string, get_integer, and
// show_error, the run-time error report a script asks for.
#include <string>

#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "game/WindowProc.h"
#include "interaction/DialogForms.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {

const DynValue* ArgValue(int argc, DynValue* args, int i) { return i < argc ? &args[i] : nullptr; }

// get_string and get_integer: the prompt as given, the default as a message text. False after
// Cancel.
bool AskForText(int argc, DynValue* args, std::string* entered) {
    const char* prompt = argc > 0 ? Arg_GetString(args, 0) : nullptr;
    const std::string defaultText = Dialog_MessageText(ArgValue(argc, args, 1));
    ModalDialogScope scope(true);
    const bool ok = InputQuery_ShowModal(Window_GetCaption(), prompt, defaultText.c_str(), entered);
    scope.End();
    return ok;
}

}  // namespace KW_LOCAL
}  // namespace

void F_ShowMessage(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    const std::string text = Dialog_MessageText(KW_LOCAL::ArgValue(argc, args, 0));
    ModalDialogScope scope(true);
    ShowMessageBox(text.c_str());
    scope.End();
}

void F_ShowQuestion(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const std::string text = Dialog_MessageText(KW_LOCAL::ArgValue(argc, args, 0));
    ModalDialogScope scope(true);
    const bool yes = Question_ShowModal(Window_GetCaption(), text.c_str());
    scope.End();
    DynValue_SetReal(result, yes ? 1.0 : 0.0);
}

void F_GetString(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    std::string entered;
    if (!KW_LOCAL::AskForText(argc, args, &entered)) entered.clear();
    DynValue_SetString(result, entered.c_str());
}

// The number the entered text starts with (blanks, sign, digits, a decimal point, an
// exponent; 0 when it starts with none). Cancel answers undefined, which a game tells from an
// entered 0 (a bytecode game's call starts the result at 0, so it is stored, not left).
void F_GetInteger(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    std::string entered;
    if (!KW_LOCAL::AskForText(argc, args, &entered)) {
        DynValue_SetUndefined(result);
        return;
    }
    DynValue_SetReal(result, Text_ParseDecimal(entered.c_str(), nullptr));
}

void F_ShowError(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    const char* text = argc > 0 ? Arg_GetString(args, 0) : nullptr;
    const bool abort = argc > 1 && Arg_GetBool(args, 1);
    ReportRuntimeError(text != nullptr ? text : "", abort);
}
