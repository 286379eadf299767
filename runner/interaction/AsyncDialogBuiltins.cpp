// The asynchronous dialog built-ins: each makes a request and answers its id at once.
#include <string>

#include "core/Builtins.h"
#include "game/Input.h"
#include "game/WindowProc.h"
#include "interaction/AsyncDialogs.h"
#include "interaction/DialogForms.h"
#include "interaction/ArgText.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {

const DynValue* ArgValue(int argc, DynValue* args, int i) { return i < argc ? &args[i] : nullptr; }

// The message and the question show the value's message text under the window caption.
int32_t MessageRequest(int32_t kind, int argc, DynValue* args) {
    const std::string text = Dialog_MessageText(ArgValue(argc, args, 0));
    const int32_t id = DialogRequest_Make(kind, Window_GetCaption(), text.c_str(), nullptr);
    IO_Clear();
    return id;
}

}  // namespace KW_LOCAL
}  // namespace

void F_ShowMessageAsync(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, KW_LOCAL::MessageRequest(DIALOG_MESSAGE, argc, args));
}

void F_ShowQuestionAsync(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, KW_LOCAL::MessageRequest(DIALOG_QUESTION, argc, args));
}

// get_string_async and get_integer_async: the prompt as given, the default as a message text;
// both deliver the entered text and the number it starts with.
void F_GetStringAsync(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const std::string defaultText = Dialog_MessageText(KW_LOCAL::ArgValue(argc, args, 1));
    const int32_t id =
        DialogRequest_Make(DIALOG_TEXT_ENTRY, Window_GetCaption(), Arg_TextOrNull(argc, args, 0), defaultText.c_str());
    DynValue_SetReal(result, id);
}

void F_GetLoginAsync(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const int32_t id = DialogRequest_Make(DIALOG_LOGIN, Arg_TextOrNull(argc, args, 0), Arg_TextOrNull(argc, args, 1), nullptr);
    DynValue_SetReal(result, id);
}
