// File-dialog filters in the runner's '|' form, and the save dialog's extension rule.
#pragma once
#include <string>
#include <vector>

struct DialogFilter {
    std::string description;
    std::vector<std::string> patterns;  // "*.txt", "*.*", split at ';', blanks trimmed
};

// "Text files|*.txt|All|*.*" → {"Text files", {"*.txt"}}, {"All", {"*.*"}}. A description
// without a pattern after it, and a pair whose pattern is empty, are dropped.
std::vector<DialogFilter> DialogFilter_Parse(const std::string& filter);

// The extension a filter stands for: the part after "*." of its first pattern, when that part
// is a plain extension (no wildcard); "" for "*.*", "*" and the like.
std::string DialogFilter_Extension(const DialogFilter& filter);

// The save dialog's default extension: the text after the first '.' that follows the first
// '|', up to the next '|' or the end ("sky editor file(.welk)|*.welk" → "welk"); "" when there
// is no such '.'.
std::string DialogFilter_DefaultExtension(const std::string& filter);

// The name a save dialog returns for a typed name: unchanged when its last path component
// already has an extension (a '.' after its first character), else with "." and the chosen
// filter's extension added, or the default extension when the chosen filter has none. With no
// extension at all the name stays as typed.
std::string DialogFilter_AddExtension(const std::string& name, const std::string& chosenExtension,
                                      const std::string& defaultExtension);

// A glob that matches the pattern in any letter case ("*.txt" → "*.[tT][xX][tT]"), since the
// runner's patterns come from a system whose file names ignore case.
std::string DialogFilter_CaseFoldPattern(const std::string& pattern);
