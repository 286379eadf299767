// libFuzzer target: any text parsed as an ini file, every key read back as text and as a
// number, a key written and one deleted, the file written out and that text parsed again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "game/fuzz/FuzzSupport.h"
#include "storage/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Fuzz_Setup(), true);
    (void)ready;
    const std::string text = Fuzz_Text(data, size);
    IniFile* ini = IniFile::FromText(text.c_str());
    std::vector<std::pair<std::string, std::string>> keys;
    for (IniSection* s = ini->m_pSections; s; s = s->next)
        for (IniKey* k = s->keys; k; k = k->next) keys.emplace_back(s->name, k->name);
    for (const auto& [section, key] : keys) {
        ini->ReadString(section.c_str(), key.c_str(), "");
        ini->ReadInt(section.c_str(), key.c_str(), 0);
    }
    ini->WriteString("fuzz", "key", "value");
    if (!keys.empty()) ini->DeleteKey(keys.front().first.c_str(), keys.front().second.c_str());
    if (ini->m_pSections) ini->DeleteSection(ini->m_pSections->name);
    char* written = ini->Serialise();
    delete ini;
    IniFile* again = IniFile::FromText(written);
    MEM_FREE(written);
    delete again;
    return 0;
}
