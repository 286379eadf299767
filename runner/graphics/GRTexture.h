// Device texture records: one device texture together with what is needed to make it
// again (format kind, size, a pixel copy or the encoded image it came from), render
// targets with their depth, binding to texture stages and the stage-0 blending.
#pragma once
#include <cstdint>

#include "platform/gfx/GfxDevice.h"

// The record's format number.
enum TextureFormatKind : int32_t {
    TEXKIND_FROM_FILE = 0,
    TEXKIND_DXT1 = 1, TEXKIND_DXT2 = 2, TEXKIND_DXT3 = 3, TEXKIND_DXT4 = 4, TEXKIND_DXT5 = 5,
    TEXKIND_A8R8G8B8 = 6,
    TEXKIND_D32 = 7,
    TEXKIND_D24S8 = 8,
    TEXKIND_R16F = 9,
    TEXKIND_R32F = 10,
    TEXKIND_A4R4G4B4 = 11,
};

constexpr uint32_t GRTEX_RENDER_TARGET_WRITTEN = 0x1;
constexpr uint32_t GRTEX_POOL_DEFAULT = 0x8;
constexpr uint32_t GRTEX_POOL_MANAGED = 0x10;
constexpr int32_t kMaxRecordSize = 8192;  // what the packed size can hold

struct GRTexture {
    GRTexture(int32_t width, int32_t height, int32_t levels);
    static GRTexture* GRTextureFromDevice(GfxTexture* texture, int32_t width, int32_t height, int32_t levels,
                                          int32_t kind);
    ~GRTexture();
    GRTexture(const GRTexture&) = delete;
    GRTexture& operator=(const GRTexture&) = delete;

    int32_t Width() const { return static_cast<int32_t>(m_PackedSize & 0x1FFF) + 1; }
    int32_t Height() const { return static_cast<int32_t>((m_PackedSize >> 13) & 0x1FFF) + 1; }
    int32_t Levels() const { return static_cast<int32_t>(m_PackedSize >> 26) + 1; }
    void SetSize(int32_t width, int32_t height, int32_t levels);
    bool IsRenderTarget() const { return m_pDepthSurface != nullptr || m_RenderTargetRole; }

    int32_t m_Kind = TEXKIND_A8R8G8B8;
    uint32_t m_PackedSize = 0;
    uint32_t m_Flags = 0;
    GfxTexture* m_pTexture = nullptr;
    // A render target is drawn into directly on this platform: its surface and its
    // depth are the device texture itself.
    GfxTexture* m_pSurface = nullptr;
    GfxTexture* m_pDepthSurface = nullptr;
    void* m_pPixelBlock = nullptr;
    void* m_pPixels = nullptr;
    void* m_pImageData = nullptr;
    uint32_t m_ImageSize = 0;
    GRTexture* m_pNext = nullptr;
    bool m_RenderTargetRole = false;
};

// Seven words filled for the caller of a creation.
struct TextureImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t mipLevels = 0;
    int32_t format = 0;
    int32_t resourceType = 0;
    int32_t fileFormat = 0;
};

// Arguments of GR_D3D_TextureFromFile. The data stays the caller's; a "RAW " block is
// converted in place.
struct TextureFileRequest {
    void* data = nullptr;
    uint32_t size = 0;
    TextureImageInfo* info = nullptr;
    int32_t kind = TEXKIND_A8R8G8B8;
    int32_t flag = 0;
};

// Options and counters.
extern bool g_CreateTexturesOnDemand;   // options.ini Windows/CreateTexturesOnDemand
extern bool g_CompressTextures;         // -compresstextures: encoded images become DXT5 with mipmaps
extern int64_t g_TextureSwapCount;      // read and reset by the debug overlay
extern int64_t g_RenderTargetResolveCount;

GRTexture* GRTexture_ListHead();

GRTexture* GR_D3D_CreateTexture(int32_t width, int32_t height, uint32_t flags, int32_t kind);
GRTexture* GR_D3D_TextureFromPixels(const void* pixels, int32_t width, int32_t height, TextureImageInfo* info);
GRTexture* GR_D3D_TextureFromFile(const TextureFileRequest& request);
void SetupD3DTexture(GRTexture* record);
void GR_D3D_EnsureTexture(GRTexture* record);
void GR_D3D_PrefetchTexture(GRTexture* record);
bool GR_D3D_UploadPixels(GRTexture* record, int32_t level, int32_t width, int32_t height, const void* pixels);
bool GR_D3D_UpdateRect(GRTexture* record, int32_t x, int32_t y, int32_t width, int32_t height);
void GR_D3D_DecodeImage(GRTexture* record);
void GR_D3D_ResolveTarget(GRTexture* record);
void GR_D3D_SetTexture(int32_t stage, GRTexture* record);
void GR_D3D_SetTextureBlending(bool on);
GRTexture* GR_D3D_SetTexturePool(GRTexture* record, int32_t pool);
int32_t GR_D3D_MaxTextureSize();
int32_t GR_D3D_BytesPerPixel(int32_t kind);
void GR_D3D_ReleaseTexture(GRTexture* record);
void GR_D3D_FreeTexture(GRTexture* record);

// The device format of a kind.
uint32_t GR_D3D_KindFormat(int32_t kind);
// Rounds a size up to a power of two, stopping at the limit.
int32_t GR_D3D_RoundTextureSize(int32_t size, int32_t limit);
// The texture pool of new records: 1 managed with plain Direct3D 9, else 0.
int32_t GR_D3D_TexturePool();
// Forgets every record's device objects (the device is gone); the records stay.
void GR_D3D_ForgetDeviceObjects();

// Reads the size of a PNG image in memory; false when it is not a readable PNG.
bool GR_PNGGetSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
// Decodes a PNG image in memory to 32-bit blue-green-red-alpha pixels (memory manager
// block, the caller frees it); null when it cannot be read or is larger than the limit.
uint8_t* GR_PNGDecode(const void* data, uint32_t size, int32_t limit, int32_t* width, int32_t* height);
