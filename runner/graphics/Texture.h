// The texture array: every image the runner draws is known by a small texture index whose
// slot holds the device texture record, the image's size and the reciprocal size of the
// texture that holds it. Texture-page entries describe images on the shared pages of the
// data file; they are used where they lie in the loaded data. Scripts see textures and
// entries as one texture value: -1 none, a valid index, or an entry handle from the entry
// table (never an address). Main thread only.
#pragma once
#include <cstdint>

struct GRTexture;

struct TextureSlot {
    GRTexture* record;
    int16_t width;
    int16_t height;
    float reciprocalWidth;
    float reciprocalHeight;
    bool inUse;
};

// The 22-byte record of the TPAG chunk, little-endian signed 16-bit fields, read and
// written where it lies in the loaded data (so it may sit at any address).
#pragma pack(push, 1)
struct TexturePageEntry {
    int16_t x;           // source rectangle on the page
    int16_t y;
    int16_t width;
    int16_t height;
    int16_t xOffset;     // the cropped image inside the full frame
    int16_t yOffset;
    int16_t cropWidth;
    int16_t cropHeight;
    int16_t fullWidth;   // the whole frame
    int16_t fullHeight;
    int16_t texture;     // page number in the file; the page's texture index once loaded
};
#pragma pack(pop)
static_assert(sizeof(TexturePageEntry) == 22);

// The array (valid indexes are 0 .. count - 1 whose slot is in use).
extern TextureSlot** g_TextureSlots;
extern int32_t g_TextureCount;
extern int32_t g_TextureAllocated;

// Installs the texture entries of the graphics services (the array at graphics start,
// the white texture).
void Texture_InstallServices();

// ---- Creation (each answers the new texture index) ---------------------------------------
// From 32-bit pixels when size = w * h * 4, else from an image file or "RAW " block.
int32_t Texture_Create(int32_t width, int32_t height, void* data, uint32_t size);
int32_t Texture_CreateFromFile(void* data, uint32_t size, int32_t flags);
int32_t Texture_CreateBlank(int32_t width, int32_t height, bool renderTarget);
int32_t Texture_FromRecord(GRTexture* record, int32_t width, int32_t height);
// Coverage bytes (w * h of them; a map with fewer bytes makes no texture) as white texels
// with the coverage as alpha. -1 when the upload fails.
struct CoverageMap {
    uint32_t size;
    const uint8_t* data;
};
int32_t Texture_FromAlphaMap(int32_t width, int32_t height, const CoverageMap& map);

// ---- Queries and control -------------------------------------------------------------------
bool Texture_IsValid(int64_t index);
TextureSlot* Texture_GetSlot(int64_t index);   // null unless valid
GRTexture* Texture_GetRecord(int64_t index);
float Texture_GetWidthRatio(int64_t index);
float Texture_GetHeightRatio(int64_t index);
void Texture_Preload(int64_t index);
void Texture_SetPriority(int64_t index, double priority);
TextureSlot* Texture_Free(int64_t index);
// Frees the index a resource record holds (when 0 or more) and sets it to -1.
void Texture_ReleaseIndex(int32_t* index);
void Texture_ReleaseDeviceAll();

// ---- The array --------------------------------------------------------------------------------
int32_t Texture_AllocSlot();
void Texture_FreeArray();
void Texture_FreeAll();

// ---- Texture-page entries and texture values ---------------------------------------------------
// Entry handles start here; a texture value of this or more names an entry.
constexpr int64_t kTextureEntryHandleBase = 16385;

// The TPAG chunk: u32 count and count u32 offsets (from the start of the file) of entries.
// Every entry must lie inside the file; the listed entries become the entry table (entry i
// has handle kTextureEntryHandleBase + i). False, with the table unchanged, for a list
// that runs past its chunk or an entry outside the file.
bool TPE_LoadList(uint8_t* fileBase, uint64_t fileSize, uint32_t bodyOffset, uint32_t bodyLength);
// The TXTR chunk: one texture per page, then every listed entry's page number becomes
// that page's texture index ("what!!!!" for a page number out of range). False when the
// chunk's list runs past it; a page that cannot be read still takes its slot.
bool Texture_LoadPages(uint8_t* fileBase, uint64_t fileSize, uint32_t bodyOffset, uint32_t bodyLength);
// The page table of the last TXTR chunk.
int32_t Texture_PageCount();
int32_t Texture_PageIndex(int32_t page);

// The listed entry at a file offset (how resources of the data file name their entries);
// null for an offset that is not one of the list's.
TexturePageEntry* TPE_FromFileOffset(uint32_t offset);
int32_t TPE_ListCount();
TexturePageEntry* TPE_ListEntry(int32_t i);
// The handle of an entry (entries outside the list are added to the table); -1 for null.
int64_t TPE_Handle(TexturePageEntry* entry);
// The entry a handle names; null for anything else.
TexturePageEntry* TPE_FromHandle(int64_t value);
// Forgets the entry table and the page table (a new data file).
void TPE_ClearTable();
// A texture value for a resource that has an entry or a texture of its own.
int64_t TPE_GetOwnTexture(TexturePageEntry* entry, int32_t ownIndex);

enum class TextureValueKind { None, Index, Entry, Illegal };
struct TextureValue {
    TextureValueKind kind = TextureValueKind::None;
    int32_t index = -1;                  // the texture index (for an entry: its page's)
    TexturePageEntry* entry = nullptr;
};
// What a script's texture value names.
TextureValue Texture_ResolveValue(double value);
