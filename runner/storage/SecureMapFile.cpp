// The secure map file: a map's JSON text in base64 behind an 80-character header derived from
// this machine's identity, so that a file saved here loads only here. The content is not
// enciphered; the header binds the file to the machine.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/Base64.h"
#include "core/Builtins.h"
#include "core/MemoryManager.h"
#include "storage/DSFunctions.h"
#include "storage/Digest.h"
#include "storage/JSON.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

constexpr size_t kHeaderLength = 80;
// The derivation's fixed values: the character that picks the mixing position, and the
// mixing constants of odd and even positions.
constexpr size_t kPickIndex = 7;
constexpr int kOddMix = 0x4B;
constexpr int kEvenMix = 0x96;

// The machine's identity: the first line of /etc/machine-id, or "NOT SUPPORTED".
std::string MachineIdentity() {
    std::ifstream in("/etc/machine-id");
    std::string line;
    if (in && std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) return line;
    }
    return "NOT SUPPORTED";
}

void Digest(const std::string& text, SHA1Context* context) {
    SHA1_Reset(context);
    // The terminating zero byte is part of the digested text.
    SHA1_Input(context, reinterpret_cast<const uint8_t*>(text.c_str()), static_cast<uint32_t>(text.size() + 1));
    SHA1_Result(context);
}

std::string BuildHeader() {
    const std::string id = MachineIdentity();
    const size_t length = id.size();
    const auto pick = static_cast<signed char>(id[kPickIndex % length]);
    const size_t position = static_cast<size_t>(pick < 0 ? -pick : pick) % length;
    const int mixed = static_cast<signed char>(id[position]) ^ (position % 2 == 1 ? kOddMix : kEvenMix);
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%03d", mixed);
    const std::string salted = id.substr(0, position) + digits + id.substr(position);
    SHA1Context a, b;
    Digest(salted, &a);
    Digest(digits, &b);
    std::string header;
    char word[9];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(word, sizeof(word), "%08x", a.hash[i]);
        header += word;
        std::snprintf(word, sizeof(word), "%08x", b.hash[i]);
        header += word;
    }
    return header;
}

}  // namespace KW_LOCAL
}  // namespace

// Result 0 always. A handle naming no map stores "{ }".
void F_DsMapSecureSave(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    const int32_t handle = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    if (name == nullptr) return;
    char* json = nullptr;
    JSON_MapToText(handle, &json);
    const std::string text = json != nullptr ? json : "{ }";
    if (json != nullptr) MemoryManager_Free(json);
    // The text is encoded with its terminating zero byte.
    const int length = static_cast<int>(text.size() + 1);
    std::vector<char> encoded(4 * static_cast<size_t>(length) / 3 + 4, '\0');
    Base64_Encode(reinterpret_cast<const uint8_t*>(text.c_str()), length, encoded.data());
    const std::string file = KW_LOCAL::BuildHeader() + encoded.data();
    // A failed write is logged with the file's name by the writer.
    LoadSave_WriteFile(name, file.data(), static_cast<int64_t>(file.size()));
}

// A new map's handle, or -1 when the file is missing, was not saved on this machine, or does
// not hold a map.
void F_DsMapSecureLoad(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    using namespace KW_LOCAL;
    DynValue_SetReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    if (name == nullptr) return;
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(name, &size);
    if (bytes == nullptr) return;
    const std::string file(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    MemoryManager_Free(bytes);
    if (file.size() < kHeaderLength || file.compare(0, kHeaderLength, BuildHeader()) != 0) return;
    const std::string body = file.substr(kHeaderLength);
    const size_t capacity = (body.size() + 1) * 3 / 4 + 4;
    std::vector<uint8_t> decoded(capacity, 0);
    Base64_Decode(body.c_str(), static_cast<int>(capacity), decoded.data(), true);
    DynValue_SetReal(result, JSON_TextToMap(reinterpret_cast<const char*>(decoded.data()), -1));
}
