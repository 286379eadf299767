// Ini files parsed into sections and keys, and the one current ini of the ini built-ins.
#pragma once
#include <cstdint>

struct IniKey {
    IniKey* next;
    char* name;
    char* value;
};

struct IniSection {
    IniSection* next;
    IniKey* keys;  // newest first
    char* name;
};

class IniFile {
public:
    // Copies the name and parses the file: its save-area copy when there is one, else the
    // bundle's. With load set the text is also logged.
    IniFile(const char* name, bool load);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // An ini without a name (never written) parsed from a copy of the text.
    static IniFile* FromText(const char* text);

    IniSection* FindSection(const char* section);
    IniKey* FindKey(const char* section, const char* key);
    int ReadInt(const char* section, const char* key, int defaultValue);
    const char* ReadString(const char* section, const char* key, const char* defaultValue);
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // A new memory-manager text of the whole file; a changed ini with a name is written into the
    // save area first (the flag is cleared once it was written).
    char* Serialise();
    void Free();

    char* m_pName = nullptr;
    int32_t m_Length = 0;
    IniSection* m_pSections = nullptr;  // newest first
    int32_t m_Position = 0;
    char* m_pText = nullptr;
    int32_t m_LineCount = 0;
    uint8_t m_Changed = 0;

private:
    IniFile() = default;
    void LoadText();
    void Parse();
    void SkipBlanks();
    IniSection* ReadSection();
    enum class KeyRead { None, Dropped, Read };
    KeyRead ReadKey(IniKey** out);
};

// The ini of the ini built-ins, null when none is open.
extern IniFile* g_pCurrentIni;

// Makes the named ini the current one, writing and freeing the previous one; null does nothing.
void Ini_Open(const char* name);
// Writes the current ini when it changed and frees it; none is current afterwards.
void Ini_CloseCurrent();
