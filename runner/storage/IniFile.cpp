// Ini files.
#include "storage/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "storage/LoadSave.h"

// The one ini file held open, or null. Ini_Open fills it by parsing a file at once, later reads
// and changes work on the lists in memory, and Ini_CloseCurrent writes changes back and deletes
// it.
IniFile* g_pCurrentIni = nullptr;

namespace {
namespace KW_LOCAL {

// The comment marks count as skippable too, so SkipBlanks stops its outer loop only on real
// content, and ReadKey trims them from the end of a key name.
bool IsSkippable(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#' || c == ';'; }

char* CopyRange(const char* from, int32_t length) {
    // One byte more than the length, so that an empty range still gives a terminated text for the
    // caller to free.
    char* text = static_cast<char*>(MEM_ALLOC(size_t(length) + 1));
    if (length > 0) std::memcpy(text, from, size_t(length));
    text[length] = 0;
    return text;
}

void FreeKeys(IniKey* key) {
    while (key != nullptr) {
        // The link is read before its key is freed. The whole chain from the given key goes, so
        // whoever wants to drop a single key must cut its link first.
        IniKey* next = key->next;
        MEM_FREE(key->name);
        MEM_FREE(key->value);
        MEM_FREE(key);
        key = next;
    }
}

}  // namespace KW_LOCAL
}  // namespace

IniFile::IniFile(const char* name, bool load) {
    m_pName = String_Duplicate(name);
    if (load) {
        // Loading early only serves the log line; Parse finds the text present and does not load
        // it again. If nothing was loaded, Parse tries once more.
        LoadText();
        if (m_pText != nullptr) g_pMainConsole->Output("%s file contents: %s\n", m_pName ? m_pName : "", m_pText);
    }
    Parse();
}

IniFile::~IniFile() { Free(); }

IniFile* IniFile::FromText(const char* text) {
    auto* ini = new IniFile();
    // With a text present, even an empty one, Parse does not turn to LoadText.
    ini->m_pText = String_Duplicate(text != nullptr ? text : "");
    ini->m_Length = static_cast<int32_t>(std::strlen(ini->m_pText));
    ini->Parse();
    return ini;
}

void IniFile::LoadText() {
    if (m_pName == nullptr) return;
    int32_t size = 0;
    // The save area comes first, so an ini file the program has written hides the one shipped in
    // the bundle.
    uint8_t* data = LoadSave_SaveFileExists(m_pName) ? LoadSave_ReadSaveFile(m_pName, &size)
                                                      : LoadSave_ReadBundleFile(m_pName, &size);
    if (data == nullptr) return;
    // A terminated copy, so the text can be logged; parsing goes by the length.
    m_pText = KW_LOCAL::CopyRange(reinterpret_cast<const char*>(data), size);
    m_Length = size;
    MEM_FREE(data);
}

void IniFile::SkipBlanks() {
    using namespace KW_LOCAL;
    while (m_Position < m_Length && IsSkippable(m_pText[m_Position])) {
        const char c = m_pText[m_Position];
        if (c == '#' || c == ';') {
            while (m_Position < m_Length && m_pText[m_Position] != '\r' && m_pText[m_Position] != '\n') ++m_Position;
            if (m_Position < m_Length && m_pText[m_Position] == '\r') {
                ++m_Position;
                // CR LF inside a comment's end counts as two, which is fine because ReadKey asks
                // only whether the count changed, not by how much.
                ++m_LineCount;
                if (m_Position < m_Length && m_pText[m_Position] == '\n') {
                    ++m_Position;
                    ++m_LineCount;
                }
            } else if (m_Position < m_Length && m_pText[m_Position] == '\n') {
                ++m_Position;
                ++m_LineCount;
            }
        } else {
            if (c == '\n' || c == '\r') ++m_LineCount;
            ++m_Position;
        }
    }
}

IniSection* IniFile::ReadSection() {
    // Skipping comments first keeps a "[" inside a leading comment line from being taken for a
    // section. Other text before the first "[" is passed over by the loop below.
    SkipBlanks();
    while (m_Position < m_Length && m_pText[m_Position] != '[') ++m_Position;
    if (m_Position >= m_Length) return nullptr;
    const int32_t start = m_Position + 1;
    int32_t end = start;
    while (end < m_Length && m_pText[end] != ']') ++end;
    if (end >= m_Length) {
        m_Position = m_Length;  // an unterminated "[" ends the parse
        return nullptr;
    }
    m_Position = end + 1;
    // MEM_ALLOC clears the block, so the key list and the link start as null.
    auto* section = static_cast<IniSection*>(MEM_ALLOC(sizeof(IniSection)));
    // The name is taken as it stands between the brackets, blanks included: "[ a ]" gives " a ".
    section->name = KW_LOCAL::CopyRange(m_pText + start, end - start);
    return section;
}

IniFile::KeyRead IniFile::ReadKey(IniKey** out) {
    using namespace KW_LOCAL;
    *out = nullptr;
    SkipBlanks();
    // Both the end of the text and the next section answer None; Parse tells them apart by looking
    // at the position.
    if (m_Position >= m_Length || m_pText[m_Position] == '[') return KeyRead::None;
    const int32_t start = m_Position;
    int32_t equals = start;
    while (equals < m_Length && m_pText[equals] != '=') ++equals;
    // With no "=" left there can be no further key, so the position goes to the end and stops the
    // parse.
    if (equals >= m_Length) {
        m_Position = m_Length;
        return KeyRead::None;
    }
    // Moves back over blanks before the "=", so "speed  =5" gives "speed". It stops at the start,
    // so "=5" gives an empty name.
    int32_t keyEnd = equals;
    while (keyEnd > start && IsSkippable(m_pText[keyEnd - 1])) --keyEnd;

    // SkipBlanks crosses line ends, so a changed count means the value's line was empty or held
    // only a comment. In "a=" followed by "b=2", a is dropped and the position already stands on
    // b. An "a=" that ends the text without a line end is kept with an empty value.
    const int32_t line = m_LineCount;
    m_Position = equals + 1;
    SkipBlanks();
    if (m_LineCount != line) return KeyRead::Dropped;

    char quote = 0;
    if (m_Position < m_Length && (m_pText[m_Position] == '"' || m_pText[m_Position] == '\'')) {
        quote = m_pText[m_Position];
        ++m_Position;
    }
    const int32_t valueStart = m_Position;
    while (m_Position < m_Length) {
        const char c = m_pText[m_Position];
        if (c == '\r' || c == '\n') break;
        // Inside quotes only the same quote ends the value, so "a;b" in quotes stays whole while a
        // bare a;b gives a.
        if (quote != 0 ? c == quote : (c == '#' || c == ';')) break;
        ++m_Position;
    }
    int32_t valueEnd = m_Position;
    while (valueEnd > valueStart && (m_pText[valueEnd - 1] == ' ' || m_pText[valueEnd - 1] == '\t')) --valueEnd;
    // The rest of the line after a closing quote is passed over; otherwise the quote and what
    // follows would be read as the start of the next key.
    if (quote != 0 && m_Position < m_Length && m_pText[m_Position] == quote) {
        while (m_Position < m_Length && m_pText[m_Position] != '\r' && m_pText[m_Position] != '\n') ++m_Position;
    }

    auto* key = static_cast<IniKey*>(MEM_ALLOC(sizeof(IniKey)));
    key->name = CopyRange(m_pText + start, keyEnd - start);
    key->value = CopyRange(m_pText + valueStart, valueEnd - valueStart);
    *out = key;
    return KeyRead::Read;
}

void IniFile::Parse() {
    if (m_pText == nullptr) LoadText();
    if (m_pText != nullptr) {
        // A UTF-8 byte order mark is stepped over. The length is tested first so the comparison
        // stays inside the text.
        m_Position = (m_Length > 2 && std::memcmp(m_pText, "\xEF\xBB\xBF", 3) == 0) ? 3 : 0;
        IniSection* current = ReadSection();
        if (current != nullptr) {
            // Sections and keys go in at the head, so the lists run in reverse file order.
            // FindSection and FindKey take the first match, so of two equal names the later one in
            // the file is found: after a=1 and a=2 in one section, a reads as 2.
            current->next = m_pSections;
            m_pSections = current;
        }
        while (current != nullptr && m_Position < m_Length) {
            const int32_t before = m_Position;
            IniKey* key = nullptr;
            const KeyRead read = ReadKey(&key);
            if (read == KeyRead::Read) {
                key->next = current->keys;
                current->keys = key;
            } else if (m_Position < m_Length && m_pText[m_Position] == '[') {
                IniSection* section = ReadSection();
                if (section == nullptr) break;
                section->next = m_pSections;
                m_pSections = section;
                current = section;
            } else if (read == KeyRead::None || m_Position == before) {
                break;
            }
        }
    }
    // Names and values are copies of their own, so the text is no longer needed.
    MEM_FREE(m_pText);
    m_pText = nullptr;
}

IniSection* IniFile::FindSection(const char* section) {
    if (section == nullptr) return nullptr;
    for (IniSection* s = m_pSections; s != nullptr; s = s->next) {
        // Names are compared byte by byte, so "Player" and "player" are two sections.
        if (std::strcmp(s->name, section) == 0) return s;
    }
    return nullptr;
}

IniKey* IniFile::FindKey(const char* section, const char* key) {
    IniSection* s = FindSection(section);
    if (s == nullptr || key == nullptr) return nullptr;
    for (IniKey* k = s->keys; k != nullptr; k = k->next) {
        if (std::strcmp(k->name, key) == 0) return k;
    }
    return nullptr;
}

int IniFile::ReadInt(const char* section, const char* key, int defaultValue) {
    IniKey* k = FindKey(section, key);
    if (k == nullptr) return defaultValue;
    errno = 0;
    // Reads leading digits and stops: "12abc" gives 12, and a value that is no number gives 0, not
    // the default. "3000000000" is cut to INT_MAX; strtoll itself saturates on longer numbers, so
    // the limits below still hold.
    long long v = std::strtoll(k->value, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

const char* IniFile::ReadString(const char* section, const char* key, const char* defaultValue) {
    IniKey* k = FindKey(section, key);
    // The text still belongs to the key, so it lasts only until that key is written again or
    // deleted, or the ini file is freed.
    return k != nullptr ? k->value : defaultValue;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value) {
    // Raised before the command below is looked at, so a flush makes Serialise write even when
    // nothing else has changed.
    m_Changed = 1;
    // This section name is a command and is never stored as data. The flush wants only the file
    // write, so the returned text is freed at once.
    if (section != nullptr && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key != nullptr && value != nullptr && std::strcmp(key, "INI_FILE_FLUSH") == 0 && std::strcmp(value, "NOW") == 0) {
            MEM_FREE(Serialise());
        }
        return true;
    }
    if (section == nullptr || key == nullptr) return false;
    IniKey* k = FindKey(section, key);
    if (k == nullptr) {
        IniSection* s = FindSection(section);
        if (s == nullptr) {
            s = static_cast<IniSection*>(MEM_ALLOC(sizeof(IniSection)));
            s->name = String_Duplicate(section);
            s->next = m_pSections;
            m_pSections = s;
        }
        // The cleared block leaves the value null, so the same release and assignment below serve
        // new and existing keys.
        k = static_cast<IniKey*>(MEM_ALLOC(sizeof(IniKey)));
        k->name = String_Duplicate(key);
        k->next = s->keys;
        s->keys = k;
    }
    MEM_FREE(k->value);
    k->value = String_Duplicate(value != nullptr ? value : "");
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
    IniSection* s = FindSection(section);
    if (s == nullptr || key == nullptr) return false;
    // link points at the pointer that leads to the entry, so removing the first key and a later
    // one is the same step.
    for (IniKey** link = &s->keys; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->name, key) == 0) {
            IniKey* found = *link;
            *link = found->next;
            // Cuts the key off from its followers; FreeKeys would otherwise free the rest of the
            // list with it.
            found->next = nullptr;
            KW_LOCAL::FreeKeys(found);
            m_Changed = 1;
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section) {
    if (section == nullptr) return false;
    for (IniSection** link = &m_pSections; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->name, section) == 0) {
            IniSection* found = *link;
            *link = found->next;
            // The section is already out of the list here, and its keys go before the section that
            // leads to them.
            KW_LOCAL::FreeKeys(found->keys);
            MEM_FREE(found->name);
            MEM_FREE(found);
            m_Changed = 1;
            return true;
        }
    }
    return false;
}

char* IniFile::Serialise() {
    std::string text;
    for (IniSection* s = m_pSections; s != nullptr; s = s->next) {
        text += "[";
        text += s->name;
        text += "]\r\n";
        for (IniKey* k = s->keys; k != nullptr; k = k->next) {
            text += k->name;
            // The quotes keep "#" and ";" in a value from being read as a comment when the file is
            // parsed again.
            text += "=\"";
            text += k->value;
            text += "\"\r\n";
        }
    }
    if (m_Changed && m_pName != nullptr) {
        // The save area's folders are made for the mapped name by the write itself.
        if (LoadSave_WriteFile(m_pName, text.data(), int64_t(text.size()))) m_Changed = 0;
    }
    return KW_LOCAL::CopyRange(text.data(), static_cast<int32_t>(text.size()));
}

void IniFile::Free() {
    while (m_pSections != nullptr) {
        IniSection* next = m_pSections->next;
        KW_LOCAL::FreeKeys(m_pSections->keys);
        MEM_FREE(m_pSections->name);
        MEM_FREE(m_pSections);
        m_pSections = next;
    }
    MEM_FREE(m_pName);
    // Cleared pointers and an empty list make a second call harmless, as when the destructor runs
    // after an explicit Free.
    m_pName = nullptr;
    MEM_FREE(m_pText);
    m_pText = nullptr;
}

void Ini_CloseCurrent() {
    if (g_pCurrentIni == nullptr) return;
    // Serialise does the saving; deleting alone would lose the changes.
    MEM_FREE(g_pCurrentIni->Serialise());
    delete g_pCurrentIni;
    g_pCurrentIni = nullptr;
}

void Ini_Open(const char* name) {
    if (name == nullptr) return;
    // The old file is saved before the new one is read, so opening the same name again sees the
    // changes just made. A null name leaves the current file open.
    Ini_CloseCurrent();
    g_pCurrentIni = new IniFile(name, false);
}
