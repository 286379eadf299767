// base64 of a text, and MD5 and SHA-1 digests of a text (its UTF-8 bytes or its UTF-16 code
// units) or of a file of the save or bundle area, as lower-case hexadecimal.
#include <cstring>
#include <vector>

#include "core/Base64.h"
#include "core/Builtins.h"
#include "core/MemoryManager.h"
#include "interaction/InteractionHandlers.h"
#include "storage/Digest.h"
#include "storage/LoadSave.h"
#include "storage/UTF8.h"

namespace {
namespace KW_LOCAL {

// The UTF-16 form of a UTF-8 text, little-endian. Characters of four bytes (beyond U+FFFF)
// become a surrogate pair rather than being cut to 16 bits.
std::vector<uint8_t> Utf16Bytes(const char* text) {
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t unit) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    };
    const char* cursor = text;
    while (*cursor != '\0') {
        const auto* u = reinterpret_cast<const uint8_t*>(cursor);
        if ((u[0] & 0xF8) == 0xF0 && (u[1] & 0xC0) == 0x80 && (u[2] & 0xC0) == 0x80 && (u[3] & 0xC0) == 0x80) {
            const uint32_t code = ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
            if (code >= 0x10000 && code <= 0x10FFFF) {
                put(0xD800 + ((code - 0x10000) >> 10));
                put(0xDC00 + ((code - 0x10000) & 0x3FF));
                cursor += 4;
                continue;
            }
        }
        put(UTF8_DecodeChar(&cursor));
    }
    return bytes;
}

void SetMD5(DynValue* result, const uint8_t* bytes, size_t length) {
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, bytes, static_cast<uint32_t>(length));
    MD5_Final(&context);
    char text[MD5_TEXT_SIZE];
    MD5_ToText(&context, text);
    DynValue_SetString(result, text);
}

void SetSHA1(DynValue* result, const uint8_t* bytes, size_t length) {
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, bytes, static_cast<uint32_t>(length));
    if (SHA1_Result(&context) == 0) {
        DynValue_SetString(result, "");
        return;
    }
    char text[SHA1_TEXT_SIZE];
    SHA1_ToText(&context, text);
    DynValue_SetString(result, text);
}

const char* TextArg(DynValue* args) {
    const char* text = Arg_GetString(args, 0);
    return text != nullptr ? text : "";
}

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// The digest of a file of the save area (first) or the bundle area; the empty string when it
// is in neither or cannot be read.
void DigestFile(DynValue* result, DynValue* args, void (*digest)(DynValue*, const uint8_t*, size_t)) {
    DynValue_SetString(result, "");
    const char* name = TextArg(args);
    int32_t size = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes == nullptr) return;
    digest(result, bytes, static_cast<size_t>(size));
    MemoryManager_Free(bytes);
}

}  // namespace KW_LOCAL
}  // namespace

void F_Base64Encode(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    const char* text = KW_LOCAL::TextArg(args);
    const size_t length = std::strlen(text);
    std::vector<char> out(4 * length / 3 + 4, '\0');
    Base64_Encode(KW_LOCAL::Bytes(text), static_cast<int>(length), out.data());
    DynValue_SetString(result, out.data());
}

void F_Base64Decode(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    const char* text = KW_LOCAL::TextArg(args);
    const size_t capacity = std::strlen(text) * 3 / 4 + 4;
    std::vector<uint8_t> out(capacity, 0);
    Base64_Decode(text, static_cast<int>(capacity), out.data(), true);
    DynValue_SetString(result, reinterpret_cast<const char*>(out.data()));
}

void F_MD5StringUnicode(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    using namespace KW_LOCAL;
    const std::vector<uint8_t> bytes = Utf16Bytes(TextArg(args));
    SetMD5(result, bytes.data(), bytes.size());
}

void F_MD5StringUTF8(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    using namespace KW_LOCAL;
    const char* text = TextArg(args);
    SetMD5(result, Bytes(text), std::strlen(text));
}

void F_MD5File(DynValue* result, CInstance*, CInstance*, int, DynValue* args) { KW_LOCAL::DigestFile(result, args, KW_LOCAL::SetMD5); }

void F_SHA1StringUnicode(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    using namespace KW_LOCAL;
    const std::vector<uint8_t> bytes = Utf16Bytes(TextArg(args));
    SetSHA1(result, bytes.data(), bytes.size());
}

void F_SHA1StringUTF8(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    using namespace KW_LOCAL;
    const char* text = TextArg(args);
    SetSHA1(result, Bytes(text), std::strlen(text));
}

void F_SHA1File(DynValue* result, CInstance*, CInstance*, int, DynValue* args) { KW_LOCAL::DigestFile(result, args, KW_LOCAL::SetSHA1); }
