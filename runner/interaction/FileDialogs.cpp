// The file dialogs and their four built-ins. A chosen name is also entered in the whitelist of
// its side (open: read, save: write), so the file built-ins may then use that exact path.
#include "interaction/FileDialogs.h"

#include <string>

#include "core/Builtins.h"
#include "interaction/DialogForms.h"
#include "interaction/InteractionHandlers.h"
#include "platform/dialogs/Dialogs.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// The dialogs' name field holds 260 bytes with its terminator: a longer default name is offered
// cut to what fits. A chosen name comes back whole.
constexpr size_t kOfferedNameBytes = 259;

std::string g_ChosenName;

FileDialogRequest Request(const char* filter, const char* defaultName, const char* folder, const char* title) {
    FileDialogRequest request;
    request.filter = filter != nullptr ? filter : "";
    request.defaultName = defaultName != nullptr ? std::string(defaultName).substr(0, kOfferedNameBytes) : "";
    request.folder = folder != nullptr ? folder : "";
    request.title = title != nullptr ? title : "";
    return request;
}

const char* Answer(bool chosen, std::string&& name) {
    if (!chosen || name.empty()) return nullptr;
    g_ChosenName = std::move(name);
    return g_ChosenName.c_str();
}

const char* StringArg(int argc, DynValue* args, int i) { return i < argc ? Arg_GetString(args, i) : nullptr; }

// The built-ins' common part: the dialog, the whitelist entry, the name (or "") as the result,
// and the input cleared.
void RunDialog(DynValue* result, int argc, DynValue* args, bool save, bool extended) {
    const char* filter = StringArg(argc, args, 0);
    const char* name = StringArg(argc, args, 1);
    const char* folder = extended ? StringArg(argc, args, 2) : nullptr;
    const char* title = extended ? StringArg(argc, args, 3) : nullptr;
    ModalDialogScope scope(false);
    const char* chosen = save ? FileDialog_Save(filter, name, folder, title) : FileDialog_Open(filter, name, folder, title);
    if (chosen != nullptr) {
        if (save)
            LoadSave_MarkPickedForSave(chosen);
        else
            LoadSave_MarkPickedForOpen(chosen);
    }
    DynValue_SetString(result, chosen != nullptr ? chosen : "");
    scope.End();
}

}  // namespace KW_LOCAL
}  // namespace

const char* FileDialog_Open(const char* filter, const char* defaultName, const char* folder, const char* title) {
    std::string chosen;
    const bool ok = Dialogs_Get()->OpenFile(KW_LOCAL::Request(filter, defaultName, folder, title), &chosen);
    return KW_LOCAL::Answer(ok, std::move(chosen));
}

const char* FileDialog_Save(const char* filter, const char* defaultName, const char* folder, const char* title) {
    std::string chosen;
    const bool ok = Dialogs_Get()->SaveFile(KW_LOCAL::Request(filter, defaultName, folder, title), &chosen);
    return KW_LOCAL::Answer(ok, std::move(chosen));
}

void F_GetOpenFilename(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::RunDialog(result, argc, args, false, false);
}
void F_GetSaveFilename(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::RunDialog(result, argc, args, true, false);
}
void F_GetOpenFilenameExt(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::RunDialog(result, argc, args, false, true);
}
void F_GetSaveFilenameExt(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::RunDialog(result, argc, args, true, true);
}
