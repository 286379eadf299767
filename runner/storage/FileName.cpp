// File-name texts.
#include "storage/FileName.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "storage/LoadSavePaths.h"

namespace {
namespace KW_LOCAL {

// The last separator of either kind; UTF-8 continuation bytes are never separators.
const char* LastSeparator(const char* name) {
    // Both kinds are looked up and the later one wins: in "a/b\c" the backslash at index 3 beats
    // the slash at index 1, so the last component is "c". Null means there is no separator at all.
    const char* back = std::strrchr(name, '\\');
    const char* slash = std::strrchr(name, '/');
    if (back == nullptr) return slash;
    if (slash == nullptr) return back;
    return back > slash ? back : slash;
}

// Results pass through here, empty ones included, so a caller frees whatever it gets without
// asking which case it was.
char* Copy(const std::string& text) { return String_Duplicate(text.c_str()); }

}  // namespace KW_LOCAL
}  // namespace

char* FileName_GetDir(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return Copy("");
    const char* sep = LastSeparator(name);
    // "a/b/" gives "a/b", while "/a" gives an empty text because nothing stands before its only
    // separator.
    if (sep == nullptr || sep == name) return Copy("");
    return Copy(std::string(name, size_t(sep - name)));
}

char* FileName_GetName(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return Copy("");
    const char* sep = LastSeparator(name);
    return Copy(sep != nullptr ? sep + 1 : name);
}

char* FileName_GetDrive(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return Copy("");
    const unsigned char c = static_cast<unsigned char>(name[0]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // The letter test comes first, so an empty name never has the byte after its terminator read.
    if (letter && name[1] == ':') return Copy(std::string(name, 2));
    return Copy("");
}

char* FileName_GetExt(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return Copy("");
    const char* sep = LastSeparator(name);
    const char* leaf = sep != nullptr ? sep + 1 : name;
    // Searching only the last component keeps a dot in a folder name out: "v1.2/readme" has no
    // extension, and "a.tar.gz" gives ".gz".
    const char* dot = std::strrchr(leaf, '.');
    return Copy(dot != nullptr ? dot : "");
}

char* FileName_ChangeExt(const char* name, const char* extension) {
    using namespace KW_LOCAL;
    if (name == nullptr) return Copy("");
    const std::string ext = extension != nullptr ? extension : "";
    const char* dot = std::strrchr(name, '.');
    if (dot != nullptr) return Copy(std::string(name, size_t(dot - name)) + ext);
    // Only a name without a dot gets one supplied: "save" becomes "save.ini" with either "ini" or
    // ".ini".
    if (!ext.empty() && ext[0] != '.') return Copy(std::string(name) + "." + ext);
    return Copy(std::string(name) + ext);
}

void FileName_StripTrailingBackslash(char* text) {
    if (text == nullptr) return;
    size_t n = std::strlen(text);
    // The length test keeps a lone "\" whole.
    if (n >= 2 && text[n - 1] == '\\') text[n - 1] = 0;
}

bool Support_FileExists(const char* name) {
    if (name == nullptr || name[0] == 0) return false;
    struct stat st;
    return stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

char* Support_GetCurrentDirectory() { return KW_LOCAL::Copy(Paths_CurrentDirectory()); }
