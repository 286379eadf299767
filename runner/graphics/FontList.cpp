// The font list: fonts and their resource names by index, read from the FONT chunk or added
// by scripts; the character table of the chunk; the built-in default font.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "game/DataFileView.h"
#include "graphics/DebugFont.h"
#include "graphics/DebugOverlay.h"
#include "graphics/Font.h"
#include "graphics/FontSprites.h"

namespace {
namespace KW_LOCAL {

// Holds the program's fonts in two parallel arrays, s_Fonts and s_Names, that share one index.
// Font_Load checks the whole FONT chunk before it replaces the list, and Font_CheckPageEntries
// compares the fonts' page entries with the known ones and empties the list on a mismatch. The add
// functions append, the replace functions swap the font behind an index, and Font_Delete leaves a
// hole, so the other indices stay put until Font_InitAndClear drops the list. The list owns its
// fonts and names; the default font is kept apart from it.
constexpr uint64_t kRecordHead = 44;       // fixed fields up to the glyph list
constexpr uint64_t kCharacterTableBytes = 512;
constexpr int32_t kCapacityStep = 5;

CFontKW** s_Fonts = nullptr;
char** s_Names = nullptr;
int32_t s_Count = 0;
int32_t s_Capacity = 0;
// Points into the loaded file, so it is not freed here and is valid only as long as that data is.
const uint8_t* s_CharacterTable = nullptr;
CFontKW* s_Default = nullptr;
int32_t s_DefaultTexture = -1;
std::string s_LoadError;

const char kUndefined[] = "<undefined>";

bool InRange(int64_t index) { return index >= 0 && index < s_Count; }

bool LoadFailed(const std::string& why) {
    s_LoadError = why;
    g_pMainConsole->Output("Font chunk damaged: %s\n", why.c_str());
    return false;
}

// Checks one record and everything it points at; an empty text when it is sound.
std::string CheckRecord(const DataFileView& view, uint32_t offset) {
    // The fixed head must be known to lie in the file before its fields are read, and the glyph
    // list before its offsets are. Three glyphs need 44 + 12 = 56 bytes.
    if (!view.Has(offset, kRecordHead)) return "its record lies outside the file";
    if (view.Text(view.U32(offset)) == nullptr) return "its name lies outside the file";
    if (view.Text(view.U32(offset + 4)) == nullptr) return "its face name lies outside the file";
    const uint32_t entry = view.U32(offset + 28);
    if (entry != 0 && !view.Has(entry, sizeof(TexturePageEntry))) return "its texture-page entry lies outside the file";
    const uint32_t glyphs = view.U32(offset + 40);
    if (!view.Has(offset + kRecordHead, 4 * static_cast<uint64_t>(glyphs))) return "its glyph list runs past the file";
    for (uint32_t g = 0; g < glyphs; ++g) {
        const uint32_t at = view.U32(offset + kRecordHead + 4 * static_cast<uint64_t>(g));
        if (at != 0 && !view.Has(at, sizeof(FontGlyph))) return "glyph " + std::to_string(g) + " lies outside the file";
    }
    return {};
}

void Grow() {
    if (s_Count < s_Capacity) return;
    // A load sets the capacity to the exact count, so the first add after it grows both arrays: 3
    // fonts then have room for 8.
    s_Capacity += kCapacityStep;
    s_Fonts = static_cast<CFontKW**>(MEM_REALLOC(s_Fonts, sizeof(CFontKW*) * static_cast<size_t>(s_Capacity)));
    s_Names = static_cast<char**>(MEM_REALLOC(s_Names, sizeof(char*) * static_cast<size_t>(s_Capacity)));
}

int32_t Append(CFontKW* font) {
    Grow();
    const int32_t index = s_Count++;
    char name[256];
    // The name comes from the index, and Font_Delete does not give an index back, so added fonts
    // in one list get different numbers.
    std::snprintf(name, sizeof(name), "__newfont%d", index);
    s_Fonts[index] = font;
    s_Names[index] = String_Duplicate(name);
    return index;
}

void Place(int64_t index, CFontKW* font) {
    // The slot's name stays as it was. Deleting a null pointer does nothing, so a slot emptied by
    // Font_Delete can be filled too.
    delete s_Fonts[index];
    s_Fonts[index] = font;
}

CFontKW* SpriteFont(int32_t sprite, const std::vector<uint16_t>& characters, bool proportional, int32_t separation) {
    auto* font = new CFontKW();
    font->InitFromSpriteCharacters(sprite, characters.data(), static_cast<int32_t>(characters.size()), proportional,
                                   separation);
    return font;
}

// One character per frame of the sprite: first + i itself, or through the character table.
std::vector<uint16_t> FrameCharacters(int32_t sprite, int32_t first, bool throughTable) {
    std::vector<uint16_t> characters;
    if (!Font_SpriteServices().exists(sprite)) return characters;
    const int32_t frames = Font_SpriteServices().frameCount(sprite);
    for (int32_t i = 0; i < frames; ++i) {
        // The sum is made in 64 bits so that it cannot overflow; the cast then keeps the low 16.
        // Code 65 through the table reads its bytes 130 and 131, while a code outside 0 to 255
        // skips the table.
        const int64_t code = static_cast<int64_t>(first) + i;
        uint16_t character = static_cast<uint16_t>(code);
        if (throughTable && s_CharacterTable != nullptr && code >= 0 && code < 256)
            std::memcpy(&character, s_CharacterTable + 2 * code, 2);
        characters.push_back(character);
    }
    return characters;
}

}  // namespace KW_LOCAL
}  // namespace

// ---- The FONT chunk ---------------------------------------------------------------------------

bool Font_Load(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    s_LoadError.clear();
    uint32_t count = 0;
    if (!view.Has(chunk.offset, chunk.length) || !ChunkListCount(view, chunk, &count))
        return LoadFailed("the font list runs past its chunk");
    // ChunkListCount has to accept the list first, as this unsigned subtraction would wrap on a
    // shorter chunk. Two fonts need at least 4 + 8 + 512 = 524 bytes.
    if (chunk.length - 4 - 4 * static_cast<uint64_t>(count) < kCharacterTableBytes)
        return LoadFailed("the chunk has no room for its 512-byte character table");
    std::vector<uint32_t> offsets(count);
    for (uint32_t i = 0; i < count; ++i) {
        offsets[i] = view.U32(chunk.offset + 4 + 4 * static_cast<uint64_t>(i));
        if (offsets[i] == 0) continue;
        const std::string why = CheckRecord(view, offsets[i]);
        if (!why.empty()) return LoadFailed("font " + std::to_string(i) + ": " + why);
    }

    // The chunk is sound: the list is made anew from it.
    Font_InitAndClear();
    s_Capacity = s_Count = static_cast<int32_t>(count);
    s_Fonts = static_cast<CFontKW**>(MEM_ALLOC(sizeof(CFontKW*) * std::max<size_t>(count, 1)));
    s_Names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * std::max<size_t>(count, 1)));
    s_CharacterTable = view.base + chunk.offset + chunk.length - kCharacterTableBytes;
    for (uint32_t i = 0; i < count; ++i) {
        // An offset of 0 still uses up its index, so the fonts after it keep the numbers the file
        // gave them.
        if (offsets[i] == 0) continue;
        const uint32_t entry = view.U32(offsets[i] + 28);
        s_Fonts[i] = new CFontKW();
        s_Fonts[i]->LoadFromChunk(view.base, offsets[i],
                                  entry != 0 ? reinterpret_cast<TexturePageEntry*>(view.base + entry) : nullptr);
        s_Names[i] = String_Duplicate(view.Text(view.U32(offsets[i])));
    }
    return true;
}

const char* Font_LoadError() { return KW_LOCAL::s_LoadError.c_str(); }

bool Font_CheckPageEntries(const DataFileView& view) {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < s_Count; ++i) {
        const CFontKW* font = s_Fonts[i];
        if (font == nullptr || font->m_PageEntry == nullptr || font->m_OwnsPageEntry) continue;
        const auto* at = reinterpret_cast<const uint8_t*>(font->m_PageEntry);
        const bool inFile = at >= view.base && at < view.base + view.size;
        // The entry passes when looking up its file offset gives back the very same pointer; an
        // address that merely lies inside the file is not enough.
        if (inFile && TPE_FromFileOffset(static_cast<uint32_t>(at - view.base)) == font->m_PageEntry) continue;
        // The message is built before the list is cleared, as Font_GetName returns the list's own
        // string.
        LoadFailed("font " + std::to_string(i) + " (" + Font_GetName(i) +
                   ") uses a texture-page entry that the TPAG chunk does not list");
        Font_InitAndClear();
        return false;
    }
    return true;
}

// ---- The list ---------------------------------------------------------------------------------

int32_t Font_Count() { return KW_LOCAL::s_Count; }

int32_t Font_Capacity() { return KW_LOCAL::s_Capacity; }

bool Font_Exists(int64_t index) { return KW_LOCAL::InRange(index) && KW_LOCAL::s_Fonts[index] != nullptr; }

const char* Font_GetName(int64_t index) {
    using namespace KW_LOCAL;
    if (!Font_Exists(index) || s_Names[index] == nullptr) return kUndefined;
    return s_Names[index];
}

// Case counts, and of several fonts with one name the lowest index wins.
int32_t Font_Find(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_Fonts[i] != nullptr && s_Names[i] != nullptr && std::strcmp(s_Names[i], name) == 0) return i;
    return -1;
}

CFontKW* Font_Data(int64_t index) { return KW_LOCAL::InRange(index) ? KW_LOCAL::s_Fonts[index] : nullptr; }

// InitFromFile reports no failure to its caller: a font whose file cannot be used is still added,
// without glyphs, and gets an index like any other.
int32_t Font_Add(const char* face, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    auto* font = new CFontKW();
    font->InitFromFile(face, size, bold, italic, first, last);
    return KW_LOCAL::Append(font);
}

// Frame codes go through the chunk's character table here, whereas Font_ReplaceSprite takes them
// as they are.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    using namespace KW_LOCAL;
    return Append(SpriteFont(sprite, FrameCharacters(sprite, first, true), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation) {
    auto* font = new CFontKW();
    font->InitFromSprite(sprite, characters, proportional, separation);
    return KW_LOCAL::Append(font);
}

// An index in range is enough, even one emptied by Font_Delete. The new font is finished before
// Place deletes the old one.
bool Font_Replace(int64_t index, const char* face, int32_t size, bool bold, bool italic, int32_t first,
                  int32_t last) {
    if (!KW_LOCAL::InRange(index)) return false;
    auto* font = new CFontKW();
    font->InitFromFile(face, size, bold, italic, first, last);
    KW_LOCAL::Place(index, font);
    return true;
}

bool Font_ReplaceSprite(int64_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    using namespace KW_LOCAL;
    if (!InRange(index)) return false;
    Place(index, SpriteFont(sprite, FrameCharacters(sprite, first, false), proportional, separation));
    return true;
}

bool Font_ReplaceSpriteExt(int64_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation) {
    if (!KW_LOCAL::InRange(index)) return false;
    auto* font = new CFontKW();
    font->InitFromSprite(sprite, characters, proportional, separation);
    KW_LOCAL::Place(index, font);
    return true;
}

// The count stays as it is, so the other indices keep their fonts.
bool Font_Delete(int64_t index) {
    using namespace KW_LOCAL;
    if (!Font_Exists(index)) return false;
    delete s_Fonts[index];
    s_Fonts[index] = nullptr;
    if (s_Names[index] != nullptr) MEM_FREE(s_Names[index]);
    s_Names[index] = nullptr;
    return true;
}

void Font_InitTextures() {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_Fonts[i] != nullptr) s_Fonts[i]->MakeTexture();
}

void Font_FreeTextures() {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_Fonts[i] != nullptr) s_Fonts[i]->FreeTexture();
}

// FreeType is started here if it is not yet running, so fonts can be opened from files afterwards.
// The default font and s_LoadError are left untouched, which lets Font_CheckPageEntries clear the
// list and still say why it failed.
void Font_InitAndClear() {
    using namespace KW_LOCAL;
    Font_InitFreeType();
    for (int32_t i = 0; i < s_Count; ++i) {
        delete s_Fonts[i];
        if (s_Names[i] != nullptr) MEM_FREE(s_Names[i]);
    }
    if (s_Fonts != nullptr) MEM_FREE(s_Fonts);
    if (s_Names != nullptr) MEM_FREE(s_Names);
    s_Fonts = nullptr;
    s_Names = nullptr;
    s_Count = s_Capacity = 0;
    s_CharacterTable = nullptr;
}

void Font_Shutdown() {
    Font_FreeTextures();
    Font_InitAndClear();
}

// ---- The default font --------------------------------------------------------------------------

void Font_CreateDefault() {
    using namespace KW_LOCAL;
    if (s_Default != nullptr) return;
    GRTexture* record = DebugOverlay_FontRecord();
    // Without an overlay record the texture is -1, yet the glyph records are still built, so text
    // can be measured.
    s_DefaultTexture = record != nullptr ? Texture_FromRecord(record, kDebugFontWidth, kDebugFontHeight) : -1;
    s_Default = new CFontKW();
    s_Default->InitFromGlyphTable(kDebugFontGlyphs, kDebugFontFirst, kDebugFontLast, s_DefaultTexture);
}

CFontKW* Font_Default() { return KW_LOCAL::s_Default; }

bool Font_DeleteDefault() {
    using namespace KW_LOCAL;
    // The font refers to the texture through its page entry and does not free the slot when it
    // goes, so that is done separately below.
    delete s_Default;
    s_Default = nullptr;
    // The slot holds the debug overlay's record: freeing the slot frees the record.
    const bool freed = s_DefaultTexture >= 0 && DebugOverlay_FontRecord() != nullptr &&
                       Texture_GetRecord(s_DefaultTexture) == DebugOverlay_FontRecord();
    // The slot is freed just when it still holds the overlay's record, and the result tells the
    // caller that this record went with it.
    if (freed) Texture_Free(s_DefaultTexture);
    s_DefaultTexture = -1;
    return freed;
}
