// The open and save file dialogs of the file-dialog built-ins.
#pragma once

// Each argument is UTF-8 text or null. Answers the chosen name, whole, valid until the next
// dialog; null when the user cancelled or no dialog could be shown. The save dialog adds the
// chosen filter's extension to a typed name and asks before replacing an existing file.
const char* FileDialog_Open(const char* filter, const char* defaultName, const char* folder, const char* title);
const char* FileDialog_Save(const char* filter, const char* defaultName, const char* folder, const char* title);
