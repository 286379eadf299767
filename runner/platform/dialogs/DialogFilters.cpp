/*
 * Turns the runner's '|' filter strings into description and pattern lists, and works out which
 * extension a saved name should get. DialogFilter_Parse splits the string into pairs, and
 * DialogFilter_Extension reads the extension of one parsed filter. DialogFilter_DefaultExtension
 * scans the raw string instead, without parsing pairs. DialogFilter_AddExtension combines a typed
 * name with both results. The functions keep no state and report "nothing found" as an empty
 * string or list.
 */
#include "platform/dialogs/DialogFilters.h"

#include <cctype>

namespace {
namespace KW_LOCAL {

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(begin, end - begin);
}

// Keeps empty parts, so that descriptions and patterns stay in step: "a||b" gives "a", "" and "b".
// Empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return parts;
}

bool HasWildcard(const std::string& text) {
    return text.find_first_of("*?[") != std::string::npos;
}

}  // namespace KW_LOCAL
}  // namespace

std::vector<DialogFilter> DialogFilter_Parse(const std::string& filter) {
    using namespace KW_LOCAL;
    std::vector<DialogFilter> filters;
    if (filter.empty()) return filters;
    std::vector<std::string> parts = Split(filter, '|');
    // Requiring i + 1 to exist drops a last description that has no pattern.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        DialogFilter f;
        f.description = parts[i];
        for (const std::string& p : Split(parts[i + 1], ';')) {
            std::string pattern = Trim(p);
            if (!pattern.empty()) f.patterns.push_back(pattern);
        }
        if (!f.patterns.empty()) filters.push_back(std::move(f));
    }
    return filters;
}

std::string DialogFilter_Extension(const DialogFilter& filter) {
    if (filter.patterns.empty()) return std::string();
    const std::string& pattern = filter.patterns.front();
    // The shortest pattern accepted is "*." plus one character.
    if (pattern.size() < 3 || pattern[0] != '*' || pattern[1] != '.') return std::string();
    std::string extension = pattern.substr(2);
    // A second dot also disqualifies it: "*.tar.gz" yields "", not "tar.gz" or "gz".
    if (KW_LOCAL::HasWildcard(extension) || extension.find('.') != std::string::npos) return std::string();
    return extension;
}

std::string DialogFilter_DefaultExtension(const std::string& filter) {
    size_t bar = filter.find('|');
    if (bar == std::string::npos) return std::string();
    // The search isn't limited to the first pair: "All|*|Text|*.txt" has no dot in its first
    // pattern and gives "txt".
    size_t dot = filter.find('.', bar + 1);
    if (dot == std::string::npos) return std::string();
    // A ';' ends the extension as well, so "Images|*.jpg;*.png" gives "jpg".
    size_t end = filter.find_first_of("|;", dot + 1);
    std::string extension = filter.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
    extension = KW_LOCAL::Trim(extension);
    // "*.*" stands for every file, not for an extension.
    if (KW_LOCAL::HasWildcard(extension)) return std::string();
    return extension;
}

std::string DialogFilter_AddExtension(const std::string& name, const std::string& chosenExtension,
                                      const std::string& defaultExtension) {
    if (name.empty()) return name;
    size_t slash = name.find_last_of('/');
    // Only the last component counts, so the dot in "v1.2/save" isn't taken for an extension.
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.empty()) return name;
    size_t dot = last.rfind('.');
    // A leading dot marks no extension, so ".profile" becomes ".profile.txt" with the extension
    // txt. A trailing dot is handled below: "save." becomes "save.txt".
    if (dot != std::string::npos && dot > 0 && dot + 1 < last.size()) return name;
    const std::string& extension = !chosenExtension.empty() ? chosenExtension : defaultExtension;
    if (extension.empty()) return name;
    // A name typed with a trailing dot keeps it as the separator.
    if (dot != std::string::npos && dot > 0 && dot + 1 == last.size()) return name + extension;
    return name + "." + extension;
}

std::string DialogFilter_CaseFoldPattern(const std::string& pattern) {
    std::string folded;
    bool inBracket = false;
    for (char c : pattern) {
        // The character functions need a non-negative value, and char may be signed.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '[') inBracket = true;
        if (c == ']') inBracket = false;
        // Letters inside an existing bracket are copied as they are, since a nested '[' would
        // break the set: "[ab]c" becomes "[ab][cC]". Bytes of 128 and up pass unchanged, which
        // keeps UTF-8 sequences whole.
        if (!inBracket && std::isalpha(u) && u < 128) {
            folded += '[';
            folded += static_cast<char>(std::tolower(u));
            folded += static_cast<char>(std::toupper(u));
            folded += ']';
        } else {
            folded += c;
        }
    }
    return folded;
}
