// Path texts as the file areas compare them: normalised full names and whole-component tests.
#pragma once
#include <string>

// The full form of a name: relative names are taken from the current folder, "\" becomes "/",
// repeated separators and "." steps go, ".." steps remove the step before them (never above
// the root). No trailing separator except for the root itself.
std::string Paths_Normalise(const char* name);
// The process's current folder, normalised.
std::string Paths_CurrentDirectory();
// The folder part of a normalised full name ("/" for a name directly under the root).
std::string Paths_Parent(const std::string& fullName);
// True when the name is the folder itself or lies inside it, comparing whole components (a
// trailing "/" on the folder is ignored). The rest after the folder, without the separator
// that divides them, goes to *rest when given.
bool Paths_IsWithin(const std::string& name, const std::string& folder, std::string* rest);
// True when the name, with every symbolic link in its existing part resolved, still lies inside
// the folder resolved the same way. A dangling link in the way makes it false.
bool Paths_RealFormInside(const std::string& name, const std::string& folder);
