// Path texts as the file areas compare them.
#include "storage/LoadSavePaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

// Brings names to one absolute form with "/" separators and decides whether one lies inside a
// folder. Paths_Normalise asks for the current folder only for relative names, and this function
// passes it only text that starts with "/", so the two cannot call each other endlessly.
// Comparison is on text alone; Paths_RealFormInside resolves links on disk first and then uses the
// same comparison.
std::string Paths_CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
    std::string current = buffer.data();
    if (current.empty() || current[0] != '/') return "/";
    return Paths_Normalise(current.c_str());
}

std::string Paths_Normalise(const char* name) {
    std::string text = name != nullptr ? name : "";
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    // A null or empty name becomes the current folder itself.
    if (text.empty() || text[0] != '/') text = Paths_CurrentDirectory() + "/" + text;

    std::vector<std::string> parts;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('/', i);
        if (j == std::string::npos) j = text.size();
        std::string part = text.substr(i, j - i);
        if (part == "..") {
            // A ".." at the root is dropped: "/../a//./b" becomes "/a/b".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string Paths_Parent(const std::string& fullName) {
    size_t slash = fullName.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return fullName.substr(0, slash);
}

bool Paths_IsWithin(const std::string& name, const std::string& folder, std::string* rest) {
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base.empty()) return false;
    if (base == "/") {
        if (name.empty() || name[0] != '/') return false;
        if (rest) *rest = name.substr(1);
        return true;
    }
    if (name.compare(0, base.size(), base) != 0) return false;
    if (name.size() == base.size()) {
        if (rest) rest->clear();
        return true;
    }
    // The match must end at a whole component: "/a/bc" is not within "/a/b", while "/a/b/c" is,
    // with rest "c".
    if (name[base.size()] != '/') return false;
    if (rest) *rest = name.substr(base.size() + 1);
    return true;
}

namespace {
namespace KW_LOCAL {

// The name with the links of its existing part resolved; false for a dangling link.
bool RealForm(const std::string& name, std::string* out) {
    std::string existing = name;
    std::string rest;
    // realpath needs an existing name, so missing steps move into rest until something exists. If
    // "/s" links to "/d" and "/s/n/x" is not there yet, the result is "/d/n/x".
    for (;;) {
        struct stat st;
        if (lstat(existing.c_str(), &st) == 0) {
            char* real = realpath(existing.c_str(), nullptr);
            // The link itself exists but its target does not, so where it leads cannot be judged.
            if (real == nullptr) return false;
            std::string resolved = real;
            std::free(real);
            // Keeps "/" plus "/x" from becoming "//x".
            if (resolved == "/") resolved.clear();
            *out = resolved + rest;
            if (out->empty()) out->assign(1, '/');
            return true;
        }
        if (existing == "/" || existing.empty()) return false;
        size_t slash = existing.rfind('/');
        if (slash == std::string::npos) return false;
        rest = existing.substr(slash) + rest;
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
}

}  // namespace KW_LOCAL
}  // namespace

bool Paths_RealFormInside(const std::string& name, const std::string& folder) {
    std::string realName;
    std::string realFolder;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // Both sides are resolved, so a folder that is itself reached through a link still matches the
    // names inside it.
    if (!KW_LOCAL::RealForm(name, &realName) || !KW_LOCAL::RealForm(base, &realFolder)) return false;
    return Paths_IsWithin(realName, realFolder, nullptr);
}
