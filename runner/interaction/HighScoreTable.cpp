/*
 * Keeps a fixed array of score entries in memory and turns it into a block of bytes and back. A
 * new score is put in by shifting the lower entries down, and that insertion alone marks the table
 * as changed. Saving encodes and writes only while the mark is set, then drops it. Decoding drops
 * it too, so a table just loaded is not written back. Clearing the table or setting one entry
 * leaves the mark as it was.
 */
#include "interaction/HighScoreTable.h"

#include <cstring>

#include "core/MemoryManager.h"
#include "storage/LoadSave.h"

HighScoreStyle g_HighScoreStyle;

namespace {
namespace KW_LOCAL {

HighScoreEntry g_Entries[HIGHSCORE_POSITIONS];
bool g_Changed = false;

void Put32(std::vector<uint8_t>* out, uint32_t value) {
    // Lowest byte first whatever the machine's own byte order, matching Get32.
    for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(value >> (8 * k)));
}

uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// The name's bytes the file holds: at most 256, never half a character.
size_t StoredLength(const std::string& name) {
    if (name.size() <= static_cast<size_t>(HIGHSCORE_NAME_LIMIT)) return name.size();
    // name[cut] is the first byte left out; while it is a UTF-8 continuation byte the cut moves
    // back. A three-byte character at bytes 255-257 gives a cut of 255, dropping it whole.
    size_t cut = HIGHSCORE_NAME_LIMIT;
    while (cut > 0 && (static_cast<uint8_t>(name[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
size_t Padded(size_t length) { return (length + 3) & ~static_cast<size_t>(3); }

}  // namespace KW_LOCAL
}  // namespace

void HighScore_Clear() {
    for (HighScoreEntry& e : KW_LOCAL::g_Entries) {
        e.name = g_HighScoreStyle.nobody;
        e.score = 0;
    }
}

void HighScore_SetEntry(int32_t position, const char* name, int32_t score) {
    if (position < 1 || position > HIGHSCORE_POSITIONS) return;
    KW_LOCAL::g_Entries[position - 1].name = std::string(name != nullptr ? name : "");
    KW_LOCAL::g_Entries[position - 1].score = score;
}

void HighScore_Add(const char* name, int32_t score) {
    using namespace KW_LOCAL;
    // The walk relies on the entries running from best to worst. An equal score stays ahead:
    // adding 70 to 90, 70, 50 puts it third.
    int32_t p = 0;
    while (p < HIGHSCORE_POSITIONS && g_Entries[p].score >= score) ++p;
    if (p == HIGHSCORE_POSITIONS) return;
    // Runs from the bottom up, so each entry is copied down before it is overwritten.
    for (int32_t i = HIGHSCORE_POSITIONS - 1; i > p; --i) g_Entries[i] = g_Entries[i - 1];
    g_Entries[p].name = name != nullptr ? std::optional<std::string>(name) : std::nullopt;
    g_Entries[p].score = score;
    g_Changed = true;
}

const HighScoreEntry* HighScore_Entry(int32_t position) {
    using namespace KW_LOCAL;
    if (position < 1 || position > HIGHSCORE_POSITIONS) return nullptr;
    return &g_Entries[position - 1];
}

bool HighScore_Changed() { return KW_LOCAL::g_Changed; }

std::vector<uint8_t> HighScore_Encode() {
    using namespace KW_LOCAL;
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C'};
    // Holds the place of the total length, which is known only once the entries are written.
    Put32(&out, 0);
    for (const HighScoreEntry& e : g_Entries) {
        if (!e.name) {
            Put32(&out, 0);
            Put32(&out, 0);
            continue;
        }
        const size_t length = StoredLength(*e.name);
        Put32(&out, static_cast<uint32_t>(length));
        out.insert(out.end(), e.name->begin(), e.name->begin() + static_cast<std::ptrdiff_t>(length));
        out.resize(out.size() + Padded(length) - length, 0xF0);
        Put32(&out, static_cast<uint32_t>(e.score));
    }
    const uint32_t total = static_cast<uint32_t>(out.size());
    for (int k = 0; k < 4; ++k) out[4 + k] = static_cast<uint8_t>(total >> (8 * k));
    return out;
}

void HighScore_Decode(const uint8_t* bytes, int32_t size) {
    using namespace KW_LOCAL;
    g_Changed = false;
    if (bytes == nullptr || size < 8 || std::memcmp(bytes, "HISC", 4) != 0) return;
    const size_t available = static_cast<size_t>(size);
    if (Get32(bytes + 4) > available) return;
    size_t at = 8;
    for (HighScoreEntry& e : g_Entries) {
        // The subtraction cannot wrap: at never passes available, because each round checks that
        // its score fits.
        if (available - at < 4) return;
        const uint32_t length = Get32(bytes + at);
        if (length > static_cast<uint32_t>(HIGHSCORE_NAME_LIMIT)) return;
        const size_t nameAt = at + 4;
        const size_t scoreAt = nameAt + Padded(length);
        if (scoreAt > available || available - scoreAt < 4) return;
        // The entry is touched only after its name and score are known to fit. Length 0 gives no
        // name, so an empty name does not survive a save and a load.
        if (length > 0)
            e.name = std::string(reinterpret_cast<const char*>(bytes + nameAt), length);
        else
            e.name.reset();
        e.score = static_cast<int32_t>(Get32(bytes + scoreAt));
        at = scoreAt + 4;
    }
}

void HighScore_Init() {
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(HIGHSCORE_FILE, &size);
    // Decoding runs even without a file, as it also clears the changed flag.
    HighScore_Decode(bytes, bytes != nullptr ? size : 0);
    if (bytes != nullptr) MEM_FREE(bytes);
}

void HighScore_SaveIfChanged() {
    if (!KW_LOCAL::g_Changed) return;
    const std::vector<uint8_t> bytes = HighScore_Encode();
    // The write replaces the file whole and logs a failure with the file's name.
    LoadSave_WriteFile(HIGHSCORE_FILE, bytes.data(), static_cast<int64_t>(bytes.size()));
    KW_LOCAL::g_Changed = false;
}
