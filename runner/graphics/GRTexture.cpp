/*
 * Keeps texture records in one linked list and moves their pixels from images or memory buffers to
 * device textures. A record may hold a pixel copy, a pointer to image data, or neither, and this
 * decides how its device texture is made. With g_CreateTexturesOnDemand off, creating a record
 * makes the device texture at once; with it on, SetupD3DTexture makes it when the record is first
 * bound, prefetched or uploaded to. Uploads go into the pixel copy first and from there to the
 * device. GR_D3D_FreeTexture is what undoes all of this for a record.
 */
#include "graphics/GRTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/VertexBatch.h"

// While true, sizes are also kept as requested; the rounding to powers of two applies to plain
// textures made at once.
bool g_CreateTexturesOnDemand = false;
// Overrides the requested kind with DXT5 for decoded image files; "RAW " blocks and textures made
// from pixels keep their own kind.
bool g_CompressTextures = false;
int64_t g_TextureSwapCount = 0;
// Counts resolves that were carried through, including those where no copy was needed.
int64_t g_RenderTargetResolveCount = 0;

namespace {
namespace KW_LOCAL {

// The newest record comes first, since the constructor links each one in at the head.
GRTexture* s_ListHead = nullptr;
// Used to count texture changes, not to skip binds: the device is given the texture even when it
// equals this one.
GfxTexture* s_LastBound = nullptr;

// The code reported for a request the device was never asked (a size the record
// cannot hold, an image that cannot be read).
constexpr uint32_t kErrorInvalidCall = 0x8876086Cu;

// The first character lands in the lowest byte, so 'D', 'X', 'T', '1' gives 0x31545844. Going
// through uint8_t keeps a negative char from spreading its sign into the higher bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Builds the value byte by byte, lowest first, so p needs no alignment and the result does not
// depend on the host's byte order.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Asks for 16 bytes because the header is the tag followed by width, height and format, four bytes
// each; callers read those fields without another size check.
bool IsRaw(const void* data, uint32_t size) {
    return data != nullptr && size >= 16 && std::memcmp(data, "RAW ", 4) == 0;
}

// The constant is the byte sequence 89 50 4E 47 read lowest byte first, the first half of the
// eight-byte PNG signature.
bool IsPNGStart(const void* data, uint32_t size) {
    return data != nullptr && size >= 4 && ReadU32(static_cast<const uint8_t*>(data)) == 0x474E5089u;
}

// Walks the links rather than the records, so removing the head needs no special case. A record
// that is not in the list changes nothing.
void Unlink(GRTexture* record) {
    for (GRTexture** link = &s_ListHead; *link != nullptr; link = &(*link)->m_pNext) {
        if (*link == record) {
            *link = record->m_pNext;
            record->m_pNext = nullptr;
            return;
        }
    }
}

// Clears both pool bits first, so a record never carries the two at once; a pool other than 0 or 1
// leaves it with neither. Other flags are kept.
void SetPoolFlags(GRTexture* record, int32_t pool) {
    record->m_Flags &= ~(GRTEX_POOL_DEFAULT | GRTEX_POOL_MANAGED);
    if (pool == 0) record->m_Flags |= GRTEX_POOL_DEFAULT;
    if (pool == 1) record->m_Flags |= GRTEX_POOL_MANAGED;
}

// Reserves 4 bytes per pixel whatever the kind, plus 16 so that the start can be moved up to a
// multiple of 16: a block at 0x1008 gives pixels at 0x1010. The block pointer is kept as well
// because that one, not the aligned one, has to be freed.
void AllocatePixelCopy(GRTexture* record) {
    const size_t bytes = static_cast<size_t>(record->Width()) * record->Height() * 4 + 16;
    record->m_pPixelBlock = MEM_ALLOC(bytes);
    const auto address = reinterpret_cast<uintptr_t>(record->m_pPixelBlock);
    record->m_pPixels = reinterpret_cast<void*>((address + 15) & ~static_cast<uintptr_t>(15));
}

bool IsBlockKind(int32_t kind) { return kind >= TEXKIND_DXT1 && kind <= TEXKIND_DXT5; }

// The number of levels of a whole chain down to 1 x 1.
int32_t FullChain(int32_t width, int32_t height) {
    // For 300 x 200 the longer side runs 300, 150, 75, 37, 18, 9, 4, 2, 1, which makes 9 levels.
    int32_t levels = 1;
    for (int32_t size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

// The next level of a chain: each pixel the average of the (up to) 2 x 2 pixels above it.
std::vector<uint8_t> HalvedLevel(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes) {
    // A side never falls below 1, so a long thin image goes on halving its longer side alone.
    const int32_t w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    std::vector<uint8_t> half(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y) {
        // The clamp matters when a side is already 1: both samples then fall on the same pixel,
        // which simply counts twice. With an odd side above 1 the last row or column is left out,
        // as 5 pixels halve to 2 and read 0 to 3.
        const int32_t y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            for (int32_t c = 0; c < 4; ++c) {
                const auto at = [&](int32_t px, int32_t py) {
                    return static_cast<int32_t>(pixels[static_cast<size_t>(py) * rowBytes + static_cast<size_t>(px) * 4 + c]);
                };
                const int32_t sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 before the division rounds to nearest: 10, 10, 11, 11 sum to 42 and
                // give 11. The result rows are packed without padding.
                half[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// Fills every level of a block-compressed texture from 32-bit pixels of level 0, the device
// compressing each level.
bool LoadChain(GfxTexture* texture, const uint8_t* rows, int32_t width, int32_t height, int32_t rowBytes) {
    // Owns the pixels of the current smaller level; it lives outside the loop because the next
    // pass still reads them.
    std::vector<uint8_t> level;
    const uint8_t* pixels = rows;
    for (uint32_t n = 0; n < texture->Levels(); ++n) {
        if (!g_pGfxDevice->LoadLevelFromPixels(texture, n, pixels, static_cast<uint32_t>(rowBytes))) return false;
        if (n + 1 == texture->Levels()) break;
        // The new level is finished in a vector of its own before the assignment replaces the one
        // pixels points into, so the source stays valid while it is read. Afterwards pixels must
        // be pointed at the new data.
        level = HalvedLevel(pixels, width, height, rowBytes);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        // Only level 0 may have a row spacing chosen by the caller; halved levels are packed, so
        // this follows the new width.
        rowBytes = width * 4;
        pixels = level.data();
    }
    return true;
}

// The row spacing of the pixel copy, which has no padding: a record 64 wide has rows of 128 bytes
// as A4R4G4B4 and 256 otherwise. Block-compressed kinds count as 4 bytes too, since their copy
// stays uncompressed.
int32_t RowBytes(const GRTexture* record) {
    return record->Width() * (record->m_Kind == TEXKIND_A4R4G4B4 ? 2 : 4);
}

// Releases the device objects of a record (the render-target surface and depth are the
// texture itself on this platform).
void ReleaseDeviceObjects(GRTexture* record) {
    if (record->m_pTexture != nullptr) {
        // Forgotten before the texture is destroyed, so a later texture at the same address still
        // counts as a change.
        if (s_LastBound == record->m_pTexture) s_LastBound = nullptr;
        if (g_pGfxDevice != nullptr) g_pGfxDevice->DestroyTexture(record->m_pTexture);
    }
    // The three pointers can name the same device texture, so it is destroyed once and they are
    // cleared together.
    record->m_pTexture = record->m_pSurface = record->m_pDepthSurface = nullptr;
}

// Makes the device objects of a plain texture or a render target. False (and nothing
// kept) on failure; the device's error code in *code.
bool CreateDeviceObjects(GRTexture* record, bool renderTarget, uint32_t* code) {
    *code = kErrorInvalidCall;
    // With no device to ask, the code set beforehand is what the caller reports.
    if (g_pGfxDevice == nullptr) return false;
    GfxTextureDesc desc;
    desc.width = static_cast<uint32_t>(record->Width());
    desc.height = static_cast<uint32_t>(record->Height());
    desc.format = GR_D3D_KindFormat(record->m_Kind);
    desc.renderTarget = renderTarget;
    desc.levels = renderTarget ? 1u : static_cast<uint32_t>(record->Levels());
    // Render targets are drawn with the samples the device was last reset with.
    desc.samples = renderTarget ? g_Display.present.multiSampleType : 0u;
    GfxTexture* texture = g_pGfxDevice->CreateTexture(desc);
    if (texture == nullptr) {
        *code = g_pGfxDevice->LastErrorCode();
        return false;
    }
    // Overwrites the pointer without releasing what it held, so the record must have no device
    // texture on entry.
    record->m_pTexture = texture;
    record->m_pSurface = texture;
    record->m_pDepthSurface = renderTarget ? texture : nullptr;
    // Set only on success, so a failed attempt leaves the role as it was.
    record->m_RenderTargetRole = renderTarget;
    return true;
}

// Writes rows of pixels (rowBytes apart) into the whole of the record's device texture.
bool WriteDeviceTexture(GRTexture* record, const uint8_t* rows, int32_t rowBytes) {
    if (g_pGfxDevice == nullptr || record->m_pTexture == nullptr) return false;
    const int32_t width = record->Width(), height = record->Height();
    // A block-compressed record keeps 32-bit pixels; the device compresses them.
    if (IsBlockKind(record->m_Kind)) return LoadChain(record->m_pTexture, rows, width, height, rowBytes);
    // The row length the device's format calls for, which can differ from the spacing of the rows
    // passed in.
    const int32_t copyBytes = width * GR_D3D_BytesPerPixel(record->m_Kind);
    // A managed texture whose rows are laid out otherwise than the device's is written through a
    // lock, row by row.
    if ((record->m_Flags & GRTEX_POOL_MANAGED) != 0 && copyBytes != rowBytes) {
        GfxLockedRect locked;
        if (!g_pGfxDevice->LockRect(record->m_pTexture, &locked, nullptr, true)) return false;
        auto* dest = static_cast<uint8_t*>(locked.Bits);
        for (int32_t y = 0; y < height; ++y) {
            // Destination rows are Pitch apart and source rows rowBytes apart. Copying the shorter
            // of the two lengths keeps each row inside its own bounds.
            std::memcpy(dest + static_cast<size_t>(y) * locked.Pitch, rows + static_cast<size_t>(y) * rowBytes,
                        static_cast<size_t>(std::min(copyBytes, rowBytes)));
        }
        return g_pGfxDevice->UnlockRect(record->m_pTexture);
    }
    // Otherwise the whole texture is written at once, the way a staging copy fills the default
    // pool: no locked copy of it is made.
    return g_pGfxDevice->UpdateTexture(record->m_pTexture, 0, 0, static_cast<uint32_t>(width),
                                       static_cast<uint32_t>(height), rows, static_cast<uint32_t>(rowBytes));
}

// Converts the pixels of a "RAW " block in place; the kind and bits per pixel in the out
// values; false for an unknown pixel format.
bool ConvertRaw(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t format, int32_t* kind, int32_t* depth) {
    // Each conversion is its own inverse, so a block must go through here exactly once; a second
    // pass would put the old order back.
    const size_t count = static_cast<size_t>(width) * height;
    if (format == 0) {
        // Swapping bytes 0 and 2 exchanges red and blue and leaves green and alpha where they are.
        for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
        *kind = TEXKIND_A8R8G8B8;
        *depth = 32;
        return true;
    }
    if (format == 1) {
        for (size_t i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, pixels + i * 2, 2);
            // Reverses the order of the four 4-bit channels: 0x1234 becomes 0x4000 | 0x0300 |
            // 0x0020 | 0x0001, which is 0x4321.
            v = static_cast<uint16_t>(((v & 0xF) << 12) | ((v & 0xF0) << 4) | ((v >> 4) & 0xF0) | (v >> 12));
            std::memcpy(pixels + i * 2, &v, 2);
        }
        *kind = TEXKIND_A4R4G4B4;
        *depth = 16;
        return true;
    }
    return false;
}

}  // namespace KW_LOCAL
}  // namespace

// Every record joins the list on construction, so it has to be unlinked before its memory goes.
GRTexture::GRTexture(int32_t width, int32_t height, int32_t levels) {
    SetSize(width, height, levels);
    m_pNext = KW_LOCAL::s_ListHead;
    KW_LOCAL::s_ListHead = this;
}

// Releases no device objects and does not unlink; GR_D3D_FreeTexture does both before it deletes.
// Deleting a record directly would leave the list pointing at freed memory.
GRTexture::~GRTexture() = default;

// Wraps a texture that already exists and makes no pixel copy for it. The record takes the texture
// over: freeing the record destroys it.
GRTexture* GRTexture::GRTextureFromDevice(GfxTexture* texture, int32_t width, int32_t height, int32_t levels,
                                          int32_t kind) {
    auto* record = new GRTexture(width, height, levels);
    record->m_pTexture = texture;
    record->m_Kind = kind;
    return record;
}

// Each value is stored minus one, in 13, 13 and 6 bits, so kMaxRecordSize may not exceed 8192. For
// 256 x 128 with 1 level this packs 255 | (127 << 13) | 0, or 1040639. Values out of range are
// clamped without notice, so callers that must refuse them check first.
void GRTexture::SetSize(int32_t width, int32_t height, int32_t levels) {
    const auto w = static_cast<uint32_t>(std::clamp(width, 1, kMaxRecordSize) - 1);
    const auto h = static_cast<uint32_t>(std::clamp(height, 1, kMaxRecordSize) - 1);
    const auto l = static_cast<uint32_t>(std::clamp(levels, 1, 64) - 1);
    m_PackedSize = w | (h << 13) | (l << 26);
}

GRTexture* GRTexture_ListHead() { return KW_LOCAL::s_ListHead; }

uint32_t GR_D3D_KindFormat(int32_t kind) {
    using namespace KW_LOCAL;
    switch (kind) {
        case TEXKIND_FROM_FILE: return GFX_FMT_UNKNOWN;
        case TEXKIND_DXT1: return FourCC('D', 'X', 'T', '1');
        case TEXKIND_DXT2: return FourCC('D', 'X', 'T', '2');
        case TEXKIND_DXT3: return FourCC('D', 'X', 'T', '3');
        case TEXKIND_DXT4: return FourCC('D', 'X', 'T', '4');
        case TEXKIND_DXT5: return FourCC('D', 'X', 'T', '5');
        case TEXKIND_A8R8G8B8: return GFX_FMT_A8R8G8B8;
        case TEXKIND_D32: return GFX_FMT_D32;
        case TEXKIND_D24S8: return GFX_FMT_D24S8;
        case TEXKIND_R16F: return GFX_FMT_R16F;
        case TEXKIND_R32F: return GFX_FMT_R32F;
        case TEXKIND_A4R4G4B4: return GFX_FMT_A4R4G4B4;
        // Any other kind is taken to be a device format code already and passed through unchanged.
        default: return static_cast<uint32_t>(kind);
    }
}

int32_t GR_D3D_BytesPerPixel(int32_t kind) {
    switch (kind) {
        case TEXKIND_A8R8G8B8:
        case TEXKIND_D32:
        case TEXKIND_D24S8:
        case TEXKIND_R32F: return 4;
        case TEXKIND_R16F:
        case TEXKIND_A4R4G4B4: return 2;
        // Block-compressed kinds end up here too; WriteDeviceTexture deals with them before it
        // asks for this value.
        default: return 1;
    }
}

// One limit serves both sides, so it is the smallest of the device's width limit, its height limit
// and what a record can hold. Without a device, or when either limit is reported as 0, the
// record's own limit stands.
int32_t GR_D3D_MaxTextureSize() {
    int32_t size = kMaxRecordSize;
    if (g_pGfxDevice != nullptr) {
        const GfxCaps& caps = g_pGfxDevice->Caps();
        if (caps.MaxTextureWidth != 0 && caps.MaxTextureHeight != 0) {
            size = static_cast<int32_t>(std::min<uint32_t>({caps.MaxTextureWidth, caps.MaxTextureHeight,
                                                             static_cast<uint32_t>(kMaxRecordSize)}));
        }
    }
    return size;
}

// Gives the next power of two, so 300 becomes 512 and 256 stays 256. Sizes of 0 or less become 1.
int32_t GR_D3D_RoundTextureSize(int32_t size, int32_t limit) {
    int32_t rounded = 1;
    while (rounded < size) {
        // Tested before doubling, so the result can neither pass the limit nor overflow: 5000 with
        // a limit of 4096 stops at 4096. A limit that is no power of two can be returned as it is.
        if (rounded > limit / 2) return limit;
        rounded *= 2;
    }
    return rounded;
}

// The numbers are those SetPoolFlags expects: 1 for managed, 0 for default.
int32_t GR_D3D_TexturePool() { return g_Display.plain9 ? 1 : 0; }

// Changes the record's flags only; a device texture that already exists is not remade. The flags
// decide how later pixel writes reach the device.
GRTexture* GR_D3D_SetTexturePool(GRTexture* record, int32_t pool) {
    if (record == nullptr) return nullptr;
    KW_LOCAL::SetPoolFlags(record, pool);
    return record;
}

GRTexture* GR_D3D_CreateTexture(int32_t width, int32_t height, uint32_t flags, int32_t kind) {
    using namespace KW_LOCAL;
    const bool renderTarget = (flags & 1) != 0;
    // Render targets keep the exact size asked for, as do records whose device texture is made
    // later.
    if (!renderTarget && !g_CreateTexturesOnDemand) {
        const int32_t limit = GR_D3D_MaxTextureSize();
        width = GR_D3D_RoundTextureSize(width, limit);
        height = GR_D3D_RoundTextureSize(height, limit);
    }
    // SetSize would clamp such a size silently, so it has to be refused before the record is
    // built.
    if (width < 1 || height < 1 || width > kMaxRecordSize || height > kMaxRecordSize) {
        LOG("CreateTexture failed - %08x\n", kErrorInvalidCall);
        return nullptr;
    }
    const int32_t pool = renderTarget ? 0 : GR_D3D_TexturePool();
    auto* record = new GRTexture(width, height, 1);
    record->m_Kind = kind;
    record->m_RenderTargetRole = renderTarget;
    // The absence of pixels is the sign by which SetupD3DTexture later knows that it must make a
    // render target, so an on-demand target must not get a copy here.
    if (!(renderTarget && g_CreateTexturesOnDemand)) AllocatePixelCopy(record);
    SetPoolFlags(record, pool);
    if (!g_CreateTexturesOnDemand) {
        uint32_t code = 0;
        if (!CreateDeviceObjects(record, renderTarget, &code)) {
            LOG("CreateTexture failed - %08x\n", code);
            // Also unlinks the record and frees its pixel copy, so a failure leaves nothing
            // behind.
            GR_D3D_FreeTexture(record);
            return nullptr;
        }
    }
    return record;
}

GRTexture* GR_D3D_TextureFromPixels(const void* pixels, int32_t width, int32_t height, TextureImageInfo* info) {
    if (pixels == nullptr || width < 1 || height < 1) return nullptr;
    int32_t w = width, h = height;
    // The rounding is done here as well so that info reports the final size. GR_D3D_CreateTexture
    // rounds again, which leaves an already rounded size alone.
    if (!g_CreateTexturesOnDemand) {
        const int32_t limit = GR_D3D_MaxTextureSize();
        w = GR_D3D_RoundTextureSize(width, limit);
        h = GR_D3D_RoundTextureSize(height, limit);
    }
    if (info != nullptr) *info = TextureImageInfo{w, h, 32, 0, TEXKIND_A8R8G8B8, -1, TEXKIND_A8R8G8B8};
    GRTexture* record = GR_D3D_CreateTexture(w, h, 0, TEXKIND_A8R8G8B8);
    // Passes the source size, not the rounded one: a 100 x 60 image lands in the top-left corner
    // of a 128 x 64 texture.
    if (record != nullptr) GR_D3D_UploadPixels(record, 0, width, height, pixels);
    return record;
}

GRTexture* GR_D3D_TextureFromFile(const TextureFileRequest& request) {
    using namespace KW_LOCAL;
    auto* data = static_cast<uint8_t*>(request.data);
    const uint32_t size = request.size;
    TextureImageInfo scratch;
    // Lets the code below fill in the image information whether or not the caller asked for it.
    TextureImageInfo* info = request.info != nullptr ? request.info : &scratch;
    if (data == nullptr || size < 4) return nullptr;

    if (IsRaw(data, size)) {
        const uint32_t width = ReadU32(data + 4), height = ReadU32(data + 8), format = ReadU32(data + 12);
        // Unknown formats are turned away here, so the conversion below cannot fail.
        if (format > 1) return nullptr;
        const uint64_t pixelBytes = static_cast<uint64_t>(width) * height * (format == 0 ? 4 : 2);
        // The sides are checked before pixelBytes, so a product that wrapped around is never
        // relied on. A 4 x 4 image of format 1 needs 32 bytes after the header, hence a size of at
        // least 48. IsRaw has ensured that size - 16 does not go below 0.
        if (width < 1 || height < 1 || width > static_cast<uint32_t>(kMaxRecordSize) ||
            height > static_cast<uint32_t>(kMaxRecordSize) || pixelBytes > size - 16u) {
            return nullptr;
        }
        int32_t kind = TEXKIND_A8R8G8B8, depth = 32;
        // Changes the caller's buffer itself. The on-demand record below depends on this, because
        // SetupD3DTexture uploads those bytes without converting them again.
        ConvertRaw(data + 16, width, height, format, &kind, &depth);
        *info = TextureImageInfo{static_cast<int32_t>(width), static_cast<int32_t>(height), depth, 0, kind, -1, kind};
        if (g_CreateTexturesOnDemand) {
            auto* record = new GRTexture(static_cast<int32_t>(width), static_cast<int32_t>(height), 1);
            // The record points into the caller's buffer instead of copying it, so the buffer must
            // stay in place for as long as the device texture may have to be built or rebuilt.
            record->m_pImageData = data;
            record->m_ImageSize = size;
            record->m_Kind = kind;
            SetPoolFlags(record, GR_D3D_TexturePool());
            return record;
        }
        GRTexture* record =
            GR_D3D_CreateTexture(static_cast<int32_t>(width), static_cast<int32_t>(height), 0, kind);
        if (record != nullptr) {
            GR_D3D_UploadPixels(record, 0, static_cast<int32_t>(width), static_cast<int32_t>(height), data + 16);
        }
        return record;
    }

    if (g_CreateTexturesOnDemand) {
        // The size of 1 x 1 holds only until GR_D3D_DecodeImage has read the real one.
        auto* record = new GRTexture(1, 1, 1);
        record->m_pImageData = data;
        record->m_ImageSize = size;
        record->m_Kind = request.kind;
        SetPoolFlags(record, GR_D3D_TexturePool());
        if (IsPNGStart(data, size)) {
            // Reads no pixels, just the size; they are decoded when the device texture is made. It
            // must run before info is filled from the record.
            GR_D3D_DecodeImage(record);
            *info = TextureImageInfo{record->Width(), record->Height(), record->m_Kind == TEXKIND_A8R8G8B8 ? 32 : 16,
                                     0, record->m_Kind, 3, record->m_Kind};
            return record;
        }
        // Only PNG images can be read on this platform: other data has no image information.
        GR_D3D_FreeTexture(record);
        return nullptr;
    }

    // Only a kind of "from file", A8R8G8B8 or a block-compressed one can be filled from the 32-bit
    // pixels of the decoder.
    if (request.kind != TEXKIND_FROM_FILE && request.kind != TEXKIND_A8R8G8B8 && !IsBlockKind(request.kind)) {
        return nullptr;
    }
    int32_t width = 0, height = 0;
    // The decoded pixels belong to this function and are given back with MEM_FREE on both the
    // success and the failure path below.
    uint8_t* pixels = GR_PNGDecode(data, size, GR_D3D_MaxTextureSize(), &width, &height);
    if (pixels == nullptr) {
        LOG("CreateTexture failed - %08x\n", kErrorInvalidCall);
        return nullptr;
    }
    // A texture from an image file has the image's own size. Compressed, it has the whole chain
    // of levels, each made from the one above.
    const int32_t kind = g_CompressTextures ? TEXKIND_DXT5 : IsBlockKind(request.kind) ? request.kind : TEXKIND_A8R8G8B8;
    // The number of levels goes into the record, from which CreateDeviceObjects takes it for the
    // device texture.
    const int32_t levels = IsBlockKind(kind) ? FullChain(width, height) : 1;
    *info = TextureImageInfo{width, height, 32, levels, request.kind, 3, 3};
    // Built directly because GR_D3D_CreateTexture would round the size and allow a single level.
    auto* record = new GRTexture(width, height, levels);
    record->m_Kind = kind;
    AllocatePixelCopy(record);
    SetPoolFlags(record, GR_D3D_TexturePool());
    uint32_t code = 0;
    if (!CreateDeviceObjects(record, false, &code)) {
        LOG("CreateTexture failed - %08x\n", code);
        GR_D3D_FreeTexture(record);
        record = nullptr;
    }
    if (record != nullptr) {
        GR_D3D_UploadPixels(record, 0, width, height, pixels);
    }
    // The upload has copied the pixels into the record, so the decoder's buffer is no longer
    // needed.
    MEM_FREE(pixels);
    return record;
}

// Chooses the pixel source in a fixed order: image data first, then the pixel copy, and with
// neither of them a render target. On failure the record keeps no device texture, so the next call
// to GR_D3D_EnsureTexture tries again.
void SetupD3DTexture(GRTexture* record) {
    using namespace KW_LOCAL;
    if (record == nullptr || g_pGfxDevice == nullptr) return;
    uint32_t code = 0;
    const uint8_t* raw = nullptr;
    int32_t rowBytes = RowBytes(record);
    uint8_t* decoded = nullptr;
    if (record->m_pImageData != nullptr) {
        if (IsRaw(record->m_pImageData, record->m_ImageSize)) {
            // Skips the header; the pixels behind it were converted when the block was loaded.
            raw = static_cast<const uint8_t*>(record->m_pImageData) + 16;
        } else {
            int32_t width = 0, height = 0;
            decoded = GR_PNGDecode(record->m_pImageData, record->m_ImageSize, kMaxRecordSize, &width, &height);
            if (decoded == nullptr) {
                LOG("SetupD3DTexture failed - %08x\n", kErrorInvalidCall);
                return;
            }
            // Size and kind must be settled before CreateDeviceObjects, which describes the device
            // texture from them.
            record->SetSize(width, height, record->Levels());
            if (record->m_Kind == TEXKIND_FROM_FILE) record->m_Kind = TEXKIND_A8R8G8B8;
            if (g_CompressTextures) record->m_Kind = TEXKIND_DXT5;
            raw = decoded;
            // The decoder's rows are 4 bytes per pixel whatever kind the record has, so the
            // spacing worked out above is replaced.
            rowBytes = width * 4;
        }
    } else if (record->m_pPixels != nullptr) {
        raw = static_cast<const uint8_t*>(record->m_pPixels);
    }

    if (raw == nullptr) {
        if (!CreateDeviceObjects(record, true, &code)) LOG("SetupD3DTexture failed - %08x\n", code);
        return;
    }
    if (!CreateDeviceObjects(record, false, &code)) {
        LOG("SetupD3DTexture failed - %08x\n", code);
    } else if (!WriteDeviceTexture(record, raw, rowBytes)) {
        LOG("SetupD3DTexture failed - %08x\n", g_pGfxDevice->LastErrorCode());
    }
    if (decoded != nullptr) MEM_FREE(decoded);
}

// Does nothing for a record that already has its device texture, so it can be called before every
// use.
void GR_D3D_EnsureTexture(GRTexture* record) {
    if (record != nullptr && record->m_pTexture == nullptr) SetupD3DTexture(record);
}

void GR_D3D_PrefetchTexture(GRTexture* record) {
    if (g_CreateTexturesOnDemand) GR_D3D_EnsureTexture(record);
}

// Takes rows packed to the given width and brings both the pixel copy and the device texture up to
// date.
bool GR_D3D_UploadPixels(GRTexture* record, int32_t level, int32_t width, int32_t height, const void* pixels) {
    if (record == nullptr || pixels == nullptr || width < 1 || height < 1) return false;
    const int32_t bytesPerPixel = record->m_Kind == TEXKIND_A4R4G4B4 ? 2 : 4;
    if (record->m_pPixels != nullptr) {
        const int32_t rows = std::min(height, record->Height());
        // Only the part common to source and record is copied; pixels of the record beyond it keep
        // their old content.
        const size_t rowCopy = static_cast<size_t>(std::min(width, record->Width())) * bytesPerPixel;
        const auto* source = static_cast<const uint8_t*>(pixels);
        auto* dest = static_cast<uint8_t*>(record->m_pPixels);
        for (int32_t y = 0; y < rows; ++y) {
            // The two sides have different row spacings: with 32-bit pixels, a source 100 wide in
            // a record 128 wide copies 400 bytes per row, reading 400 and writing 512 bytes apart.
            std::memcpy(dest + static_cast<size_t>(y) * record->Width() * bytesPerPixel,
                        source + static_cast<size_t>(y) * width * bytesPerPixel, rowCopy);
        }
    }
    // Making the device texture also fills it, so no second write follows.
    if (g_CreateTexturesOnDemand && record->m_pTexture == nullptr) {
        SetupD3DTexture(record);
        return record->m_pTexture != nullptr;
    }
    // What goes to the device is the record's whole pixel copy rather than the caller's buffer, so
    // a record without one cannot be updated here.
    if (level < 0 || level >= record->Levels() || record->m_pPixels == nullptr) return false;
    return KW_LOCAL::WriteDeviceTexture(record, static_cast<const uint8_t*>(record->m_pPixels), KW_LOCAL::RowBytes(record));
}

// Sends a changed part of the pixel copy to the device; the caller has already altered m_pPixels.
bool GR_D3D_UpdateRect(GRTexture* record, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (record == nullptr || record->m_pPixels == nullptr) return false;
    // Nothing to send yet counts as success, since the pixel copy already holds the change.
    if (record->m_pTexture == nullptr || g_pGfxDevice == nullptr) return true;
    // Added in 64 bits so that a large x and width cannot overflow, and before x is moved to 0 so
    // that the part cut off is lost: x = -10 with width 30 gives 0 to 20.
    int64_t right = static_cast<int64_t>(x) + width, bottom = static_cast<int64_t>(y) + height;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x >= record->Width() || y >= record->Height() || right < 0 || bottom < 0) return true;
    right = std::min<int64_t>(right, record->Width());
    bottom = std::min<int64_t>(bottom, record->Height());
    if (right <= x || bottom <= y) return true;
    const int32_t bytesPerPixel = record->m_Kind == TEXKIND_A4R4G4B4 ? 2 : 4;
    // Outside the managed pool the whole texture is written again, however small the rectangle.
    if ((record->m_Flags & GRTEX_POOL_MANAGED) == 0) {
        return KW_LOCAL::WriteDeviceTexture(record, static_cast<const uint8_t*>(record->m_pPixels), KW_LOCAL::RowBytes(record));
    }
    GfxRect rect{x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
    GfxLockedRect locked;
    if (!g_pGfxDevice->LockRect(record->m_pTexture, &locked, &rect, false)) return false;
    const auto* source = static_cast<const uint8_t*>(record->m_pPixels);
    auto* dest = static_cast<uint8_t*>(locked.Bits);
    const size_t rowCopy = static_cast<size_t>(right - x) * bytesPerPixel;
    for (int64_t row = y; row < bottom; ++row) {
        // The locked memory starts at the rectangle's corner, so its rows count from 0, while the
        // source is addressed from the top-left of the whole record.
        std::memcpy(dest + static_cast<size_t>(row - y) * locked.Pitch,
                    source + (static_cast<size_t>(row) * record->Width() + x) * bytesPerPixel, rowCopy);
    }
    return g_pGfxDevice->UnlockRect(record->m_pTexture);
}

void GR_D3D_DecodeImage(GRTexture* record) {
    if (record == nullptr) return;
    int32_t width = 0, height = 0;
    // A size the record cannot hold is treated like an unreadable image: size and kind stay as
    // they were.
    if (GR_PNGGetSize(record->m_pImageData, record->m_ImageSize, &width, &height) && width <= kMaxRecordSize &&
        height <= kMaxRecordSize) {
        record->SetSize(width, height, record->Levels());
        record->m_Kind = TEXKIND_A8R8G8B8;
    } else {
        LOG("an error occured");
    }
}

void GR_D3D_ResolveTarget(GRTexture* record) {
    if (record == nullptr) return;
    // Leaves the written flag set, so the resolve is still due once a device texture exists.
    if (g_CreateTexturesOnDemand && record->m_pTexture == nullptr) return;
    record->m_Flags &= ~GRTEX_RENDER_TARGET_WRITTEN;
    // The target is drawn into the texture itself here, so the copy has nothing to move.
    if (record->m_pSurface != nullptr && record->m_pSurface != record->m_pTexture && g_pGfxDevice != nullptr) {
        g_pGfxDevice->StretchRect(record->m_pSurface, nullptr, record->m_pTexture, nullptr, true);
    }
    ++g_RenderTargetResolveCount;
}

void GR_D3D_SetTexture(int32_t stage, GRTexture* record) {
    if (stage < 0 || stage > 8 || g_pGfxDevice == nullptr) return;
    // Unbinding leaves s_LastBound alone, so binding the same texture again afterwards is not
    // counted as a change.
    if (record == nullptr) {
        g_pGfxDevice->SetTexture(static_cast<uint32_t>(stage), nullptr);
        return;
    }
    // The device texture has to exist before the resolve, which gives up without one, and the
    // resolve has to come before the bind so that finished content is sampled.
    if (g_CreateTexturesOnDemand) GR_D3D_EnsureTexture(record);
    if ((record->m_Flags & GRTEX_RENDER_TARGET_WRITTEN) != 0) GR_D3D_ResolveTarget(record);
    g_pGfxDevice->SetTexture(static_cast<uint32_t>(stage), record->m_pTexture);
    if (record->m_pTexture != KW_LOCAL::s_LastBound) {
        ++g_TextureSwapCount;
        KW_LOCAL::s_LastBound = record->m_pTexture;
    }
}

// On multiplies the texture by the diffuse colour, alpha included. Off passes argument 1 through;
// only the operations are set then, so the arguments stay as they were last set.
void GR_D3D_SetTextureBlending(bool on) {
    if (g_pGfxDevice == nullptr) return;
    GfxDevice& d = *g_pGfxDevice;
    if (on) {
        d.SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        d.SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        d.SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        d.SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
        d.SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        d.SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    } else {
        d.SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        d.SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    }
}

// Works only in on-demand mode, where the record stays usable and the next bind builds its device
// texture again from the image data or pixel copy. A render target has neither, so its content
// does not come back.
void GR_D3D_ReleaseTexture(GRTexture* record) {
    if (record == nullptr || !g_CreateTexturesOnDemand) return;
    // Other holders of the record are told before its device objects go; the render-target hook
    // may be absent.
    Graphics_ForgetTexture(record);
    if (Graphics_Services().renderTargetForget != nullptr) Graphics_Services().renderTargetForget(record);
    KW_LOCAL::ReleaseDeviceObjects(record);
}

void GR_D3D_FreeTexture(GRTexture* record) {
    if (record == nullptr) return;
    Graphics_ForgetTexture(record);
    if (Graphics_Services().renderTargetForget != nullptr) Graphics_Services().renderTargetForget(record);
    KW_LOCAL::ReleaseDeviceObjects(record);
    // Frees the block as it was allocated; m_pPixels is merely the aligned address inside it.
    if (record->m_pPixelBlock != nullptr) MEM_FREE(record->m_pPixelBlock);
    record->m_pPixelBlock = record->m_pPixels = nullptr;
    // Dropped without being freed, since the image data was never the record's own.
    record->m_pImageData = nullptr;
    // Must come before the delete, as unlinking reads the record's m_pNext.
    KW_LOCAL::Unlink(record);
    delete record;
}

// Clears the pointers without destroying anything, for use when the device's objects are already
// gone. The records and their pixel copies stay, so GR_D3D_EnsureTexture can build new device
// textures from them.
void GR_D3D_ForgetDeviceObjects() {
    for (GRTexture* r = KW_LOCAL::s_ListHead; r != nullptr; r = r->m_pNext) {
        r->m_pTexture = r->m_pSurface = r->m_pDepthSurface = nullptr;
    }
    KW_LOCAL::s_LastBound = nullptr;
}
