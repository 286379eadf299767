// BackgroundResource: one image for room backgrounds, tiles and the background drawing
// built-ins, drawn from its texture-page entry in the data file or from a bitmap and texture
// of its own; and the background table through which everything reaches it by index.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sprites/Bitmap32.h"

struct TexturePageEntry;
struct DataFileView;
struct DataChunk;
class IBitmap;

class BackgroundResource {
public:
    BackgroundResource() = default;
    ~BackgroundResource();
    BackgroundResource(const BackgroundResource&) = delete;
    BackgroundResource& operator=(const BackgroundResource&) = delete;

    // Takes the flags and page entry of the BGND record at `offset` (20 bytes); false (and
    // nothing changed) when the record or its entry lies outside the file.
    bool LoadFromChunk(const DataFileView& view, uint64_t offset);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    bool GetTransparent() const { return m_Transparent; }
    bool GetSmooth() const { return m_Smooth; }
    bool GetPreload() const { return m_Preload; }
    int32_t GetTextureIndex() const { return m_Texture; }
    const CBitmap32* GetBitmap() const { return m_pBitmap; }
    TexturePageEntry* GetPageEntry() const { return m_pPageEntry; }

    void RebuildTexture();
    void Assign(const BackgroundResource& other);
    // A bitmap of its own read from its page; false (nothing changed) when it has a bitmap
    // already or the page cannot be read.
    bool MakeBitmapFromPage();
    void CreateFromTBitmap(IBitmap* bitmap, bool removeBackground, bool smooth, bool preload, bool keepAlpha);
    void CreateColour(int32_t width, int32_t height, uint32_t colour, bool preload);
    void CreateGradient(int32_t width, int32_t height, uint32_t colourA, uint32_t colourB, GradientKind kind,
                        bool preload);
    void SetAlphaFrom(const BackgroundResource& other);
    // Takes decoded pixels (a memory-manager block of width × height, bytes blue, green, red,
    // alpha) as its image, worked on in place; false, with the block freed, when there are none.
    bool CreateFromPixels(uint8_t* pixels, int32_t width, int32_t height, bool removeBackground, bool smooth,
                          bool preload, bool keepAlpha);
    bool Decode(const char* displayName, const uint8_t* data, size_t length, bool removeBackground, bool smooth,
                bool preload, bool keepAlpha);
    bool LoadFromFile(const char* mappedName, bool removeBackground, bool smooth, bool preload, bool keepAlpha);

    // Draw wrappers: the page entry when there is one, else the own texture. Angles in degrees.
    bool Draw(float x, float y) const;
    bool DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour, double alpha) const;
    bool DrawStretched(float x, float y, float width, float height, uint32_t colour, double alpha) const;
    bool DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  uint32_t colour, double alpha) const;
    bool DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                     float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha) const;
    bool DrawTiled(float x, float y, float xscale, float yscale, bool horizontal, bool vertical, float left, float top,
                   float width, float height, uint32_t colour, double alpha) const;

private:
    void FreeImage();
    // Drops the image for a plain one of its own (a colour or a gradient) of that size.
    void ResetForOwnImage(int32_t width, int32_t height, bool preload);
    // Drops the image for one of that size made from a file, the screen or a surface. An image
    // wider or taller than the largest texture is reported and replaced by a red placeholder of
    // the largest size, and the answer is false: the image itself is not to be used.
    bool StartImage(int32_t width, int32_t height, bool removeBackground, bool smooth, bool preload);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_Transparent = false;
    bool m_Smooth = false;
    bool m_Preload = false;
    int32_t m_Texture = -1;
    CBitmap32* m_pBitmap = nullptr;
    TexturePageEntry* m_pPageEntry = nullptr;
};

// The user record of a background loaded from a URL.
struct BackgroundRequest {
    int32_t index;
    int32_t flags;  // bit 0 remove background, bit 1 smooth, bit 2 preload
};
constexpr int32_t BACKGROUND_REQUEST_REMOVE = 1;
constexpr int32_t BACKGROUND_REQUEST_SMOOTH = 2;
constexpr int32_t BACKGROUND_REQUEST_PRELOAD = 4;

// How the table starts a URL load (installed by the networking code): true when the GET was
// started; the request is then the caller's to keep until Background_ImageArrived.
struct BackgroundHttpHooks {
    bool (*get)(const char* url, const BackgroundRequest& request) = nullptr;
};
extern BackgroundHttpHooks g_BackgroundHttpHooks;

// ---- The background table ----------------------------------------------------------------------
void Background_DeleteAll();
// Reads the BGND chunk. Every record, name and page entry is checked against the file first;
// a damaged chunk leaves the table empty and answers false (Background_LoadError tells why).
bool Background_Load(const DataFileView& view, const DataChunk& chunk);
const char* Background_LoadError();
// After the TPAG list is known: every page entry a background of the file uses must be one of
// the listed entries. False (the load error set, the table emptied) when one is not.
bool Background_CheckPageEntries(const DataFileView& view);
// The size of a background; false when it does not exist (for the built-in variables).
bool Background_GetSize(int32_t index, int32_t* width, int32_t* height);
void Background_InitTextures();
void Background_Shutdown();
int32_t Background_Count();
bool Background_Exists(int64_t index);
BackgroundResource* Background_Get(int64_t index);
const char* Background_GetName(int64_t index);
int32_t Background_Find(const char* name);
int32_t Background_AddEmpty();
int32_t Background_Add(const char* name, bool removeBackground, bool smooth, bool preload);
bool Background_Replace(int64_t index, const char* name, bool removeBackground, bool smooth, bool preload);
bool Background_Delete(int64_t index);
int32_t Background_Duplicate(int64_t index);
bool Background_Assign(int64_t destination, int64_t source);
// A finished URL load: decodes the data into the request's background when the status is 200,
// data arrived and the slot is still used. The image-loaded event's "status": -1 without data,
// else 0.
int32_t Background_ImageArrived(const char* url, const BackgroundRequest& request, int32_t httpStatus,
                                const uint8_t* data, size_t length);
// The completion of a URL load on the main thread: Background_ImageArrived, then a new map of
// "filename", "id", "http_status" and "status" whose handle goes to `outMap`; answers the
// asynchronous image-loaded event, 60.
constexpr int32_t BACKGROUND_IMAGE_LOADED_EVENT = 60;
int32_t Background_OnImageLoaded(const char* url, const BackgroundRequest& request, int32_t httpStatus,
                                 const uint8_t* data, size_t length, int32_t* outMap);
