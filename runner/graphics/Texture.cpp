/*
 * Keeps the runner's images in a growable array of slots named by a small index, and the
 * texture-page entries of the data file in a table named by handles. The creation functions first
 * get a device record and then put it in a slot through NewSlot, so an image whose record is null
 * can still have an index. TPE_LoadList has to run before Texture_LoadPages, because the second
 * rewrites the page numbers of the entries the first one listed. Texture_ResolveValue joins both
 * sides by telling an index from an entry handle.
 */
#include "graphics/Texture.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsServices.h"

// The array holds pointers, so a TextureSlot keeps its address when the array itself is
// reallocated. Only Texture_FreeArray ends a slot's life.
TextureSlot** g_TextureSlots = nullptr;
int32_t g_TextureCount = 0;
int32_t g_TextureAllocated = 0;

namespace {
namespace KW_LOCAL {

// The texture indexes of the pages of the last TXTR chunk.
int32_t* s_PageTable = nullptr;
int32_t s_PageCount = 0;

// The entry table: handle - base is the position; the listed entries of the TPAG chunk
// come first, in list order.
std::vector<TexturePageEntry*> s_Entries;
// The reverse of s_Entries, so that asking twice for an entry gives the same handle. The key is
// the entry's address: the loaded data must stay where it is while the table is in use.
std::unordered_map<const TexturePageEntry*, int64_t> s_EntryHandles;
std::unordered_map<uint32_t, int32_t> s_EntryByOffset;
int32_t s_ListCount = 0;

// Copies the bytes because offsets taken from the file need not be aligned for a 32-bit read.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A size of 0 gives 0 instead of a division by zero; a size of 256 gives 0.00390625.
float Reciprocal(int32_t size) { return size != 0 ? 1.0f / static_cast<float>(size) : 0.0f; }

int16_t Size16(int32_t size) { return static_cast<int16_t>(size); }

// The common last step of creation: takes an index and fills its slot. The record may be null.
TextureSlot* NewSlot(GRTexture* record, int32_t width, int32_t height, float reciprocalWidth,
                     float reciprocalHeight, int32_t* index) {
    *index = Texture_AllocSlot();
    TextureSlot* slot = g_TextureSlots[*index];
    slot->record = record;
    slot->width = Size16(width);
    slot->height = Size16(height);
    slot->reciprocalWidth = reciprocalWidth;
    slot->reciprocalHeight = reciprocalHeight;
    // Texture_AllocSlot does not mark the slot it finds, so until this is set another call would
    // hand out the same index.
    slot->inUse = true;
    return slot;
}

// The white texture and the texture array of the device code.
int32_t ServiceCreate(int32_t width, int32_t height, const void* pixels, int32_t bytesPerPixel, GRTexture** record) {
    // This size decides how Texture_Create reads the data: with 4 bytes per pixel it equals width
    // * height * 4 and the data is taken as pixels.
    const uint32_t size = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) *
                          static_cast<uint32_t>(bytesPerPixel);
    const int32_t index = Texture_Create(width, height, const_cast<void*>(pixels), size);
    if (record != nullptr) *record = Texture_GetRecord(index);
    return index;
}

void ServiceFree(int32_t index) { Texture_Free(index); }

// The list of a chunk that starts with its count; false when it runs past the chunk or file.
bool ChunkList(const uint8_t* base, uint64_t fileSize, uint32_t bodyOffset, uint32_t bodyLength, uint32_t* count) {
    *count = 0;
    // Added in 64 bits, so that an offset and length near the 32-bit limit cannot wrap round and
    // pass the check.
    const uint64_t end = static_cast<uint64_t>(bodyOffset) + bodyLength;
    if (base == nullptr || end > fileSize || bodyLength < 4) return false;
    *count = ReadU32(base + bodyOffset);
    // The first 4 bytes of the body are the count itself: a body of 20 bytes holds at most (20 -
    // 4) / 4 = 4 offsets. Dividing the length avoids the overflow that multiplying a huge count by
    // 4 could give.
    return *count <= (bodyLength - 4u) / 4u;
}

}  // namespace KW_LOCAL
}  // namespace

void Texture_InstallServices() {
    Graphics_Services().textureFreeArray = Texture_FreeArray;
    Graphics_Services().textureCreate = KW_LOCAL::ServiceCreate;
    Graphics_Services().textureFree = KW_LOCAL::ServiceFree;
}

// ---- The array ---------------------------------------------------------------------------------

int32_t Texture_AllocSlot() {
    // The first free slot is taken again before the array grows, so a freed index may later name
    // another image. Holders of an index must forget it when they free it.
    for (int32_t i = 0; i < g_TextureCount; ++i) {
        if (!g_TextureSlots[i]->inUse) return i;
    }
    g_TextureSlots = static_cast<TextureSlot**>(
        MEM_REALLOC(g_TextureSlots, sizeof(TextureSlot*) * static_cast<size_t>(g_TextureAllocated + 1)));
    g_TextureSlots[g_TextureAllocated] = static_cast<TextureSlot*>(MEM_ALLOC(sizeof(TextureSlot)));
    ++g_TextureAllocated;
    ++g_TextureCount;
    return g_TextureCount - 1;
}

// Frees the slots and the array but not the device records they name, which is why Texture_FreeAll
// releases those first. Every index given out before is invalid afterwards.
void Texture_FreeArray() {
    for (int32_t i = 0; i < g_TextureAllocated; ++i) MEM_FREE(g_TextureSlots[i]);
    if (g_TextureSlots != nullptr) MEM_FREE(g_TextureSlots);
    g_TextureSlots = nullptr;
    g_TextureCount = g_TextureAllocated = 0;
}

void Texture_FreeAll() {
    // Surfaces go first, while their texture indexes still name their records, so that
    // nothing they hold (bound targets, saved levels) outlives the records.
    if (Graphics_Services().surfaceFreeAll != nullptr) Graphics_Services().surfaceFreeAll();
    for (int32_t i = 0; i < g_TextureCount; ++i) {
        TextureSlot* slot = g_TextureSlots[i];
        if (!slot->inUse) continue;
        GR_D3D_FreeTexture(slot->record);
        slot->record = nullptr;
        slot->inUse = false;
    }
    Texture_FreeArray();
}

// ---- Creation ---------------------------------------------------------------------------------

int32_t Texture_Create(int32_t width, int32_t height, void* data, uint32_t size) {
    using namespace KW_LOCAL;
    TextureImageInfo info;
    GRTexture* record = nullptr;
    // The size alone chooses the reading: 64 x 64 with 16384 bytes is pixels, the same dimensions
    // with 5000 bytes is read as an image file. A width or height of 0 or less also leads to the
    // file reader.
    if (width > 0 && height > 0 && static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u == size) {
        record = GR_D3D_TextureFromPixels(data, width, height, &info);
    } else {
        TextureFileRequest request;
        request.data = data;
        request.size = size;
        request.info = &info;
        request.kind = TEXKIND_A8R8G8B8;
        record = GR_D3D_TextureFromFile(request);
    }
    int32_t index = -1;
    // The slot keeps the caller's width and height, but the reciprocals come from the info given
    // to the loader. The two may differ, and the ratio functions depend on that difference.
    NewSlot(record, width, height, Reciprocal(info.width), Reciprocal(info.height), &index);
    return index;
}

// The image's own size fills both the slot size and the reciprocals, so the caller needs no
// dimensions and the ratios come to about 1.
int32_t Texture_CreateFromFile(void* data, uint32_t size, int32_t flags) {
    using namespace KW_LOCAL;
    TextureImageInfo info;
    TextureFileRequest request;
    request.data = data;
    request.size = size;
    request.info = &info;
    request.kind = TEXKIND_A8R8G8B8;
    request.flag = flags;
    GRTexture* record = GR_D3D_TextureFromFile(request);
    int32_t index = -1;
    NewSlot(record, info.width, info.height, Reciprocal(info.width), Reciprocal(info.height), &index);
    return index;
}

int32_t Texture_CreateBlank(int32_t width, int32_t height, bool renderTarget) {
    using namespace KW_LOCAL;
    GRTexture* record = GR_D3D_CreateTexture(width, height, renderTarget ? 1u : 0u, TEXKIND_A8R8G8B8);
    // The size is asked of the record, which covers a device texture larger than the image. A null
    // record still takes a slot, so a caller that must know looks at Texture_GetRecord.
    const float rw = record != nullptr ? Reciprocal(record->Width()) : 1.0f;
    const float rh = record != nullptr ? Reciprocal(record->Height()) : 1.0f;
    int32_t index = -1;
    NewSlot(record, width, height, rw, rh, &index);
    return index;
}

// The slot takes charge of the record: Texture_Free will pass it to GR_D3D_FreeTexture.
int32_t Texture_FromRecord(GRTexture* record, int32_t width, int32_t height) {
    using namespace KW_LOCAL;
    int32_t index = -1;
    NewSlot(record, width, height, Reciprocal(width), Reciprocal(height), &index);
    return index;
}

int32_t Texture_FromAlphaMap(int32_t width, int32_t height, const CoverageMap& map) {
    // Checked before a slot is taken, so these refusals leave the array unchanged. The product is
    // formed in 64 bits to keep large dimensions from wrapping to a small number.
    if (width <= 0 || height <= 0 || map.data == nullptr ||
        static_cast<uint64_t>(map.size) < static_cast<uint64_t>(width) * static_cast<uint64_t>(height)) {
        return -1;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* block = static_cast<uint32_t*>(MEM_ALLOC_NOCLEAR(count * 4));
    // A coverage byte of 0x80 becomes 0x80FFFFFF: white with alpha 128.
    for (size_t i = 0; i < count; ++i) block[i] = (static_cast<uint32_t>(map.data[i]) << 24) | 0xFFFFFFu;
    int32_t index = Texture_CreateBlank(width, height, false);
    // When the upload fails, the slot just taken is given back. The block is freed on both paths.
    if (!GR_D3D_UploadPixels(Texture_GetRecord(index), 0, width, height, block)) {
        Texture_Free(index);
        index = -1;
    }
    MEM_FREE(block);
    return index;
}

// ---- Queries and control ---------------------------------------------------------------------------

TextureSlot* Texture_GetSlot(int64_t index) {
    // The full 64-bit value is compared before it is used, so a value such as 4294967296 is
    // refused instead of being cut to index 0.
    if (index < 0 || index >= g_TextureCount) return nullptr;
    TextureSlot* slot = g_TextureSlots[index];
    return slot->inUse ? slot : nullptr;
}

bool Texture_IsValid(int64_t index) { return Texture_GetSlot(index) != nullptr; }

// Null has two meanings here: the index is not valid, or its slot is in use without a record.
GRTexture* Texture_GetRecord(int64_t index) {
    const TextureSlot* slot = Texture_GetSlot(index);
    return slot != nullptr ? slot->record : nullptr;
}

// The part of the texture's width that the image covers: an image 100 wide in a texture 128 wide
// gives 100 / 128 = 0.78125. An invalid index gives 1, the whole texture.
float Texture_GetWidthRatio(int64_t index) {
    const TextureSlot* slot = Texture_GetSlot(index);
    return slot != nullptr ? static_cast<float>(slot->width) * slot->reciprocalWidth : 1.0f;
}

float Texture_GetHeightRatio(int64_t index) {
    const TextureSlot* slot = Texture_GetSlot(index);
    return slot != nullptr ? static_cast<float>(slot->height) * slot->reciprocalHeight : 1.0f;
}

void Texture_Preload(int64_t index) {
    GRTexture* record = Texture_GetRecord(index);
    if (record != nullptr) GR_D3D_PrefetchTexture(record);
}

void Texture_SetPriority(int64_t index, double) {
    // Textures here stay resident while they exist: there is no residency to prioritise.
    (void)Texture_GetSlot(index);
}

// Null is returned only for an index outside the array. A slot that is already free is returned
// untouched, so freeing twice in a row does not free a record twice.
TextureSlot* Texture_Free(int64_t index) {
    if (index < 0 || index >= g_TextureCount) return nullptr;
    TextureSlot* slot = g_TextureSlots[index];
    if (!slot->inUse) return slot;
    GR_D3D_FreeTexture(slot->record);
    slot->record = nullptr;
    slot->inUse = false;
    return slot;
}

// The -1 matters because the freed index can be handed out again; a second release through the old
// value would free someone else's image.
void Texture_ReleaseIndex(int32_t* index) {
    if (index == nullptr || *index < 0) return;
    Texture_Free(*index);
    *index = -1;
}

// Walks the list of all device records, not the slots, so indexes and slots stay as they are. The
// next pointer is read after the release, so the release must leave the record in the list.
void Texture_ReleaseDeviceAll() {
    for (GRTexture* r = GRTexture_ListHead(); r != nullptr; r = r->m_pNext) GR_D3D_ReleaseTexture(r);
}

// ---- Texture-page entries ---------------------------------------------------------------------------

void TPE_ClearTable() {
    using namespace KW_LOCAL;
    // The three containers describe the same entries and have to be emptied together, or a lookup
    // would give a position that no longer exists.
    s_Entries.clear();
    s_EntryHandles.clear();
    s_EntryByOffset.clear();
    s_ListCount = 0;
    // Only the table of indexes goes; the page textures stay in their slots until they are freed
    // there.
    if (s_PageTable != nullptr) MEM_FREE(s_PageTable);
    s_PageTable = nullptr;
    s_PageCount = 0;
}

bool TPE_LoadList(uint8_t* base, uint64_t fileSize, uint32_t bodyOffset, uint32_t bodyLength) {
    using namespace KW_LOCAL;
    uint32_t count = 0;
    if (!ChunkList(base, fileSize, bodyOffset, bodyLength, &count)) return false;
    // The first pass only checks. A bad offset returns before the old table is touched, which the
    // second pass could not undo.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32(base + bodyOffset + 4 + 4 * static_cast<uint64_t>(i));
        if (static_cast<uint64_t>(offset) + sizeof(TexturePageEntry) > fileSize) return false;
    }
    s_Entries.clear();
    s_EntryHandles.clear();
    s_EntryByOffset.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32(base + bodyOffset + 4 + 4 * static_cast<uint64_t>(i));
        auto* entry = reinterpret_cast<TexturePageEntry*>(base + offset);
        // The position gives the handle: the third entry has position 2 and handle 16385 + 2 =
        // 16387.
        const int32_t position = static_cast<int32_t>(s_Entries.size());
        s_EntryByOffset.emplace(offset, position);
        // An entry listed twice keeps its first handle.
        s_EntryHandles.emplace(entry, kTextureEntryHandleBase + position);
        s_Entries.push_back(entry);
    }
    s_ListCount = static_cast<int32_t>(count);
    return true;
}

// Needs the list from TPE_LoadList and may run only once on it: page numbers are overwritten in
// place, and a second run would take texture indexes for page numbers.
bool Texture_LoadPages(uint8_t* base, uint64_t fileSize, uint32_t bodyOffset, uint32_t bodyLength) {
    using namespace KW_LOCAL;
    uint32_t count = 0;
    if (!ChunkList(base, fileSize, bodyOffset, bodyLength, &count)) return false;
    if (s_PageTable != nullptr) MEM_FREE(s_PageTable);
    s_PageTable = static_cast<int32_t*>(MEM_ALLOC(sizeof(int32_t) * (static_cast<size_t>(count) + 1)));
    s_PageCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = ReadU32(base + bodyOffset + 4 + 4 * static_cast<uint64_t>(i));
        void* data = nullptr;
        uint32_t size = 0;
        int32_t flags = 0;
        // A page's record starts with two 32-bit words: flags, of which only the lowest bit is
        // used, and the file offset of the image data.
        if (static_cast<uint64_t>(record) + 8 <= fileSize) {
            flags = static_cast<int32_t>(ReadU32(base + record) & 1u);
            const uint32_t dataOffset = ReadU32(base + record + 4);
            if (dataOffset < fileSize) {
                // The chunk's length stands in for the image's size, but never past the file.
                data = base + dataOffset;
                // With a body of 1000 bytes and only 300 bytes left in the file, the size given is
                // 300.
                const uint64_t left = fileSize - dataOffset;
                size = static_cast<uint32_t>(left < bodyLength ? left : bodyLength);
            }
        }
        // A page that could not be located is passed on as null with size 0, so that position i of
        // the table still belongs to page i.
        s_PageTable[i] = Texture_CreateFromFile(data, size, flags);
    }
    for (int32_t i = 0; i < s_ListCount; ++i) {
        TexturePageEntry* entry = s_Entries[static_cast<size_t>(i)];
        const int32_t page = entry->texture;
        if (page >= 0 && page < s_PageCount) {
            // If page 2 got texture index 7, an entry that held 2 now holds 7. An entry with a
            // page number out of range keeps that number.
            entry->texture = static_cast<int16_t>(s_PageTable[page] & 0xFFFF);
        } else {
            g_pMainConsole->Output("what!!!!\n");
        }
    }
    return true;
}

int32_t Texture_PageCount() { return KW_LOCAL::s_PageCount; }

int32_t Texture_PageIndex(int32_t page) {
    return page >= 0 && page < KW_LOCAL::s_PageCount ? KW_LOCAL::s_PageTable[page] : -1;
}

TexturePageEntry* TPE_FromFileOffset(uint32_t offset) {
    using namespace KW_LOCAL;
    const auto it = s_EntryByOffset.find(offset);
    return it != s_EntryByOffset.end() ? s_Entries[static_cast<size_t>(it->second)] : nullptr;
}

int32_t TPE_ListCount() { return KW_LOCAL::s_ListCount; }

// Bounded by the list count, not the table size, so entries added later by TPE_Handle are not
// returned here.
TexturePageEntry* TPE_ListEntry(int32_t i) {
    return i >= 0 && i < KW_LOCAL::s_ListCount ? KW_LOCAL::s_Entries[static_cast<size_t>(i)] : nullptr;
}

int64_t TPE_Handle(TexturePageEntry* entry) {
    using namespace KW_LOCAL;
    if (entry == nullptr) return -1;
    const auto it = s_EntryHandles.find(entry);
    if (it != s_EntryHandles.end()) return it->second;
    // An entry not seen before goes to the end: with 10 entries in the table it gets 16385 + 10 =
    // 16395. The table keeps only the pointer, so the entry must live as long as its handle is
    // used.
    const int64_t handle = kTextureEntryHandleBase + static_cast<int64_t>(s_Entries.size());
    s_Entries.push_back(entry);
    s_EntryHandles.emplace(entry, handle);
    return handle;
}

TexturePageEntry* TPE_FromHandle(int64_t value) {
    if (value < kTextureEntryHandleBase) return nullptr;
    const uint64_t position = static_cast<uint64_t>(value - kTextureEntryHandleBase);
    return position < KW_LOCAL::s_Entries.size() ? KW_LOCAL::s_Entries[position] : nullptr;
}

// The entry wins when a resource has both. Asking may add the entry to the table.
int64_t TPE_GetOwnTexture(TexturePageEntry* entry, int32_t ownIndex) {
    return entry != nullptr ? TPE_Handle(entry) : ownIndex;
}

TextureValue Texture_ResolveValue(double value) {
    TextureValue result;
    // Tested before the conversion, because turning NaN or a number outside the 64-bit range into
    // an integer is undefined.
    if (!std::isfinite(value) || value < -9.0e18 || value > 9.0e18) {
        result.kind = TextureValueKind::Illegal;
        return result;
    }
    // The fraction is cut toward zero: 3.7 names index 3, and -1.5 becomes -1, which is none.
    const int64_t number = static_cast<int64_t>(value);
    if (number == -1) return result;
    if (Texture_IsValid(number)) {
        result.kind = TextureValueKind::Index;
        result.index = static_cast<int32_t>(number);
        return result;
    }
    TexturePageEntry* entry = TPE_FromHandle(number);
    if (entry != nullptr) {
        result.kind = TextureValueKind::Entry;
        result.entry = entry;
        // This is a texture index only after Texture_LoadPages has replaced the entry's page
        // number.
        result.index = entry->texture;
        return result;
    }
    result.kind = TextureValueKind::Illegal;
    return result;
}
