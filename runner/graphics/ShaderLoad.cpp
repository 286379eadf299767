// The SHDR chunk: a count and the offsets of the shader entries (0: no entry), each entry a
// run of 32-bit words: name, type (bit 31: an extension block follows the attributes), the
// offsets of the GLSL ES, GLSL, HLSL 9 and HLSL 11 vertex and fragment sources, the attribute
// count and the attributes' names, then, with the extension block, its version, four
// precompiled blobs {offset, size} (version 1 on) and two further data offsets (version 2 on,
// each followed by a word that is not read).
#include <cstdio>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/DynValue.h"
#include "graphics/Shader.h"

namespace {
namespace KW_LOCAL {

std::string s_LoadError;

constexpr uint32_t kExtensionBit = 0x80000000u;
constexpr int kWordAttributeCount = 10;

bool Fail(uint32_t entry, const char* what) {
    char text[160];
    std::snprintf(text, sizeof(text), "shader entry at offset %u: %s", entry, what);
    s_LoadError = text;
    return false;
}

// A text reference of the entry (0: none).
bool ReadText(const DataFileView& view, uint32_t reference, const char** out) {
    *out = nullptr;
    if (reference == 0) return true;
    *out = view.Text(reference);
    return *out != nullptr;
}

struct ParsedEntry {
    ShaderSources sources;
    std::vector<const char*> attributes;
};

bool ParseEntry(const DataFileView& view, uint32_t at, ParsedEntry* parsed) {
    ShaderSources& s = parsed->sources;
    if (!view.Has(at, 4 * (kWordAttributeCount + 1))) return Fail(at, "the entry lies outside the file");
    auto word = [&](uint64_t i) { return view.U32(at + 4 * i); };
    if (!ReadText(view, word(0), &s.name) || s.name == nullptr) return Fail(at, "its name lies outside the file");
    const uint32_t type = word(1);
    s.type = static_cast<int32_t>(type & ~kExtensionBit);
    for (int i = 0; i < 8; ++i) {
        if (!ReadText(view, word(2 + i), &s.texts[i])) return Fail(at, "a source lies outside the file");
    }
    const uint64_t n = word(kWordAttributeCount);
    if (!view.Has(at + 4 * (kWordAttributeCount + 1), 4 * n)) return Fail(at, "its attribute list runs past the file");
    parsed->attributes.resize(n);
    for (uint64_t i = 0; i < n; ++i) {
        if (!ReadText(view, word(kWordAttributeCount + 1 + i), &parsed->attributes[i])) {
            return Fail(at, "an attribute name lies outside the file");
        }
    }
    s.attributeCount = static_cast<int32_t>(n);
    if ((type & kExtensionBit) == 0) return true;

    const uint64_t base = kWordAttributeCount + 1 + n;  // the extension version
    if (!view.Has(at + 4 * base, 4)) return Fail(at, "its extension block runs past the file");
    const uint32_t version = word(base);
    if (version >= 1) {
        if (!view.Has(at + 4 * (base + 1), 4 * 8)) return Fail(at, "its blobs run past the file");
        for (uint64_t b = 0; b < 4; ++b) {
            const uint32_t offset = word(base + 1 + 2 * b), size = word(base + 2 + 2 * b);
            s.blobs[b].size = static_cast<int32_t>(size);
            if (offset == 0) continue;
            if (!view.Has(offset, size)) return Fail(at, "a blob lies outside the file");
            s.blobs[b].data = view.base + offset;
        }
    }
    if (version >= 2) {
        if (!view.Has(at + 4 * (base + 9), 4 * 3)) return Fail(at, "its data blocks run past the file");
        for (uint64_t d = 0; d < 2; ++d) {
            const uint32_t offset = word(base + 9 + 2 * d);
            if (offset == 0) continue;
            if (!view.Has(offset, 1)) return Fail(at, "a data block lies outside the file");
            s.extraData[d] = view.base + offset;
        }
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

const char* Shader_LoadError() { return KW_LOCAL::s_LoadError.c_str(); }

bool Shader_Load(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    s_LoadError.clear();
    uint32_t count = 0;
    if (!ChunkListCount(view, chunk, &count)) {
        s_LoadError = "the shader list runs past its chunk";
        return false;
    }
    std::vector<ParsedEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = view.U32(chunk.offset + 4 + 4 * static_cast<uint64_t>(i));
        if (at == 0) continue;
        ParsedEntry parsed;
        if (!ParseEntry(view, at, &parsed)) return false;
        entries.push_back(std::move(parsed));
    }

    Shader_FreeAll();
    for (ParsedEntry& e : entries) {
        e.sources.attributes = e.attributes.data();
        ShaderRecord* record = Shader_Add(e.sources);
        if (!Shader_Create(record) && record->compileError == nullptr) {
            g_pMainConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                   record->name);
            record->compileError = String_Duplicate("Invalid shader");
        }
    }
    return true;
}
