/*
 * Wraps the dlfcn calls behind an opaque OSLibrary pointer, which is the dlopen handle itself,
 * cast. Failed opens and lookups record a code and text in two file-wide variables through
 * KeepError; successes and refused null arguments leave them as they were, so they describe the
 * last recorded failure, not the last call.
 */
#include "platform/library/OSLibrary.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

namespace {
namespace KW_LOCAL {

int s_LastCode = 0;
std::string s_LastText;

void KeepError(int code) {
    s_LastCode = code;
    const char* text = dlerror();
    s_LastText = text != nullptr ? text : "";
}

}  // namespace KW_LOCAL
}  // namespace

std::string OSLibrary_SharedName(const char* name) {
    std::string shared = name != nullptr ? name : "";
    const size_t n = shared.size();
    // OR with 0x20 folds letter case, so "Name.DLL" becomes "Name.so".
    if (n >= 4 && shared[n - 4] == '.' && (shared[n - 3] | 0x20) == 'd' && (shared[n - 2] | 0x20) == 'l' &&
        (shared[n - 1] | 0x20) == 'l')
        shared.replace(n - 4, 4, ".so");
    return shared;
}

OSLibrary* OSLibrary_Open(const char* path) {
    if (path == nullptr || *path == '\0') return nullptr;
    errno = 0;
    // Its own symbols stay its own: a library never takes the program's or another library's.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) KW_LOCAL::KeepError(errno);
    return static_cast<OSLibrary*>(handle);
}

void* OSLibrary_Symbol(OSLibrary* library, const char* name) {
    if (library == nullptr || name == nullptr) return nullptr;
    // Clears any earlier message, so the text KeepError fetches belongs to this lookup.
    dlerror();
    void* address = dlsym(library, name);
    if (address == nullptr) KW_LOCAL::KeepError(0);
    return address;
}

void OSLibrary_Close(OSLibrary* library) {
    if (library != nullptr) dlclose(library);
}

int OSLibrary_LastErrorCode() { return KW_LOCAL::s_LastCode; }

std::string OSLibrary_LastErrorText() { return KW_LOCAL::s_LastText; }
