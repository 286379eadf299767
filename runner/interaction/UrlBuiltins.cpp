// Opening a web address, or a file of the save or bundle area, in the user's browser through
// xdg-open: the address is one argument of a program started without a shell.
#include <cstring>
#include <string>

#include "core/Builtins.h"
#include "core/Console.h"
#include "core/RuntimeError.h"
#include "interaction/ArgChecks.h"
#include "interaction/InteractionHandlers.h"
#include "platform/dialogs/OSProcess.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Addresses longer than this are refused rather than cut.
constexpr size_t kMaxUrlBytes = 4095;

bool StartsNoCase(const std::string& text, const char* prefix) {
    return text.size() >= std::strlen(prefix) && strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Slashes only: every "\" becomes "/", and runs of slashes shrink to one except the two right
// after a scheme's ':'.
std::string TidySlashes(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    size_t at = 0;
    while ((at = text.find("//", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] != ':')
            text.erase(at, 1);
        else
            ++at;
    }
    return text;
}

// The absolute path with every byte outside the unreserved set and "/" as %XX.
std::string PercentEncoded(const char* path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p != 0; ++p) {
        const unsigned char c = *p;
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Hands the address to the browser; 0 when it was started, 1 (with the error) when not. Only
// web, ftp and mail addresses go out, and local files named by the runner itself.
int OpenURL(const std::string& text, bool localFile) {
    const std::string url = TidySlashes(text);
    const bool allowed = localFile ? StartsNoCase(url, "file:")
                                   : StartsNoCase(url, "http:") || StartsNoCase(url, "https:") ||
                                         StartsNoCase(url, "ftp:") || StartsNoCase(url, "mailto:");
    if (!allowed || url.size() > kMaxUrlBytes || !OSProcess_OpenURL(url)) {
        if (!allowed) g_pMainConsole->Output("OpenURL: Refused an address of another scheme.\n");
        ReportRuntimeError("Could not launch openUrl", false);
        return 1;
    }
    return 0;
}

void OpenWithCount(DynValue* result, int argc, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    if (!Args_CountIs(argc, 1)) return;
    if (args[0].Kind() != VALUE_STRING) {
        ReportRuntimeError("Illegal argument type", false);
        return;
    }
    const char* raw = DynValue_GetText(&args[0]);
    const std::string text = raw != nullptr ? raw : "";
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 1) {
        char path[1024] = "";
        if (LoadSave_SaveFileExists(text.c_str())) {
            LoadSave_SavePath(path, sizeof(path), text.c_str());
        } else if (LoadSave_BundleFileExists(text.c_str())) {
            LoadSave_BundlePath(path, sizeof(path), text.c_str());
        } else {
            ReportRuntimeError(
                "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included "
                "file.",
                false);
            return;
        }
        if (path[0] != '\0') {
            DynValue_SetReal(result, OpenURL("file:" + PercentEncoded(path), true));
            return;
        }
    }
    if (StartsNoCase(text, "file:/")) {
        ReportRuntimeError("file URI protocol not support.", false);
        return;
    }
    DynValue_SetReal(result, OpenURL(text, false));
}

}  // namespace KW_LOCAL
}  // namespace

void F_UrlOpen(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::OpenWithCount(result, argc, args); }

// The target and options are ignored: only the address counts.
void F_UrlOpenExt(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::OpenWithCount(result, argc >= 1 ? 1 : 0, args);
}

void F_UrlGetDomain(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetString(result, "localhost"); }
