// Fonts: CFontKW is a list of glyphs sorted by character, each a rectangle on a texture with
// its advance and left offset, and the texture they lie on. Fonts come from the FONT chunk
// (glyphs on a texture page, read where they lie in the data file), from font files through
// FreeType (glyphs rendered into an atlas on first use), from sprites (one frame per glyph),
// and the built-in default font "debug". Main thread only.
#pragma once
#include <cstdint>

#include "graphics/GlyphAtlas.h"
#include "graphics/Texture.h"

struct FT_FaceRec_;

// The 16-byte glyph record, used where it lies for FONT chunk fonts (so it may sit at any
// address). For sprite fonts the width field holds the frame index and x, y are 0.
#pragma pack(push, 1)
struct FontGlyph {
    uint16_t character;
    int16_t x;       // on the texture (relative to the page entry's source rectangle when there
    int16_t y;       // is one); -1, -1 for a font-file glyph that is not in the atlas
    int16_t width;
    int16_t height;
    int16_t shift;   // advance of the pen after the glyph
    int16_t offset;  // added to the pen to place the glyph's left edge
    uint16_t kerningCount;
};
#pragma pack(pop)
static_assert(sizeof(FontGlyph) == 16);

// The U+25AF box drawn for a character the font lacks, when the font has it.
constexpr uint16_t kFontFallbackCharacter = 0x25AF;

class CFontKW {
public:
    CFontKW();
    ~CFontKW();
    CFontKW(const CFontKW&) = delete;
    CFontKW& operator=(const CFontKW&) = delete;

    // Frees everything the font owns, then: size 12, not bold or italic, first 32, last 128,
    // margin 0, sprite -1, scale 1 x 1, line height 0, own texture -1.
    void Reset();

    // The built-in default font: glyph i is character first + i at the table's {x, y, width,
    // height}, shift = width, on a page entry over the whole texture.
    void InitFromGlyphTable(const uint8_t (*table)[4], int32_t first, int32_t last, int32_t texture);
    // One FONT chunk record at `offset` of the data file, checked by Font_Load before.
    void LoadFromChunk(uint8_t* base, uint64_t offset, TexturePageEntry* entry);
    // A font-file font (FreeType; glyphs rendered into the atlas when first needed).
    void InitFromFile(const char* name, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
    // A sprite font: frame i is the i-th character of the UTF-8 text (at most one per frame);
    // a space is appended when the text has none.
    void InitFromSprite(int32_t sprite, const char* characters, bool proportional, int32_t separation);
    // The same from 16-bit characters.
    void InitFromSpriteCharacters(int32_t sprite, const uint16_t* characters, int32_t count, bool proportional,
                                  int32_t separation);

    // The glyph of a character, else the U+25AF glyph, else null. A font-file glyph is placed
    // into the atlas when it is not there, and its cell is marked used in this frame.
    FontGlyph* FindGlyph(uint32_t character);
    int32_t GetGlyphAdvance(uint32_t character);
    // Sum of the shifts of the text's glyphs (0-terminated 16-bit text; 0 for null).
    int32_t TextWidth(const uint16_t* text);
    int32_t GetLineHeight(const uint16_t* text) const;

    const char* GetName() const { return m_Name != nullptr ? m_Name : ""; }
    int32_t GetSize() const { return m_Size; }
    bool GetBold() const { return m_Bold; }
    bool GetItalic() const { return m_Italic; }
    int32_t GetFirst() const { return m_First; }
    int32_t GetLast() const { return m_Last; }
    // The texture value: the page entry's handle when there is one, else the own texture index.
    int64_t GetTexture() const;
    // Frees the own texture; a font that is not a sprite font with a name and a filled coverage
    // map gets its own texture from the map.
    void MakeTexture();
    void FreeTexture();

    // ---- Drawing one line (16-bit text; colours are script colours, alpha 0..1) --------------
    void Draw(float x, float y, const uint16_t* text, uint32_t colour, double alpha);
    void DrawTransformed(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                         uint32_t colour, double alpha);
    void DrawColour(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                    double alpha);
    void DrawColourTransformed(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                               uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha);

    // ---- Fields ------------------------------------------------------------------------------
    char* m_Name = nullptr;
    int32_t m_Size = 12;
    bool m_Bold = false;
    bool m_Italic = false;
    int32_t m_Charset = 0;
    int32_t m_Antialias = 0;
    int32_t m_First = 32;
    int32_t m_Last = 128;
    int32_t m_Sprite = -1;
    int32_t m_PageWidth = 0;
    int32_t m_PageHeight = 0;
    int32_t m_LineHeight = 0;
    CoverageMap m_Coverage = {0, nullptr};  // owned when filled (nothing here fills it)
    int32_t m_OwnTexture = -1;
    TexturePageEntry* m_PageEntry = nullptr;
    bool m_OwnsPageEntry = false;
    int32_t m_GlyphCount = 0;
    FontGlyph** m_Glyphs = nullptr;
    // Where the glyph records live: in the data file (FONT chunk fonts; only the pointer array
    // is the font's), in one block after the pointers (sprite and default fonts), or each in
    // its own allocation (font-file fonts).
    enum class GlyphStorage { InFile, InBlock, Separate };
    GlyphStorage m_GlyphStorage = GlyphStorage::InFile;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_Margin = 0.0f;
    uint8_t* m_FileData = nullptr;
    int32_t m_FileSize = 0;
    GlyphAtlas m_Atlas;
    GlyphAtlasCell** m_GlyphCells = nullptr;

private:
    // Binary search of the sorted glyphs; the index or -1.
    int32_t Search(uint32_t character) const;
    // The glyph's index with the U+25AF fallback, without touching the atlas; -1 when none.
    int32_t Lookup(uint32_t character) const;
    void FreeGlyphs();
    bool LoadFontFile();
    // The block of glyph pointers followed by the records (sprite and default fonts).
    void AllocateGlyphBlock(int32_t count);
    void DrawSpriteLine(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                        uint32_t colour, double alpha);
};

// ---- The font list ------------------------------------------------------------------------------
// Reads the FONT chunk: u32 count, count u32 offsets of records (0 = empty slot), the records
// and their glyphs, and as the chunk's last 512 bytes the character table. Every offset, text,
// record and glyph is checked against the file first; a damaged chunk leaves the list as it
// was and answers false (Font_LoadError tells why).
struct DataFileView;
struct DataChunk;
bool Font_Load(const DataFileView& view, const DataChunk& chunk);
const char* Font_LoadError();
// After the TPAG list is known: a font's page entry must be one of the listed entries. False
// (the load error set, the list emptied) when one is not.
bool Font_CheckPageEntries(const DataFileView& view);

int32_t Font_Count();
int32_t Font_Capacity();
bool Font_Exists(int64_t index);
// "<undefined>" when the font does not exist.
const char* Font_GetName(int64_t index);
// The first existing font whose name equals the text exactly; -1 when none.
int32_t Font_Find(const char* name);
// Null only out of range (an empty slot gives null too).
CFontKW* Font_Data(int64_t index);
int32_t Font_Add(const char* face, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation);
bool Font_Replace(int64_t index, const char* face, int32_t size, bool bold, bool italic, int32_t first,
                  int32_t last);
bool Font_ReplaceSprite(int64_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int64_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation);
bool Font_Delete(int64_t index);
void Font_InitTextures();
void Font_FreeTextures();
// Initialises FreeType (once per process) and deletes every font and name.
void Font_InitAndClear();
void Font_Shutdown();
// The built-in default font, made on first need from the debug-font texture record.
void Font_CreateDefault();
CFontKW* Font_Default();
// Deletes the default font; true when it released the texture slot it took of the debug
// overlay's record (which frees the record).
bool Font_DeleteDefault();

// FreeType's library handle: initialised once per process (a failure is logged and leaves
// it null, so font files then fail to open).
struct FT_LibraryRec_;
void Font_InitFreeType();
FT_LibraryRec_* Font_FreeTypeLibrary();
