// CSprite: the image resource that instances show and collide with (frames, origin, bounding
// box, collision masks and what the frames are drawn from), and the sprite table through
// which everything else reaches a sprite by index. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "core/Unbuilt.h"

class CBitmap32;
class CInstance;
class IBitmap;
class TBitmap;
struct TexturePageEntry;
struct DataFileView;
struct DataChunk;

constexpr int32_t SPRITE_KIND_BITMAP = 0;
constexpr int32_t SPRITE_KIND_VECTOR = 1;
constexpr int32_t SPRITE_KIND_SKELETAL = 2;
constexpr int32_t SPRITE_SKELETON_FRAMES = 0x7fffffff;

constexpr int32_t SPRITE_BBOX_AUTOMATIC = 0;
constexpr int32_t SPRITE_BBOX_FULL = 1;
constexpr int32_t SPRITE_BBOX_MANUAL = 2;

// Mask shapes of CSprite::BuildMask.
constexpr int32_t SPRITE_MASK_PRECISE = 0;
constexpr int32_t SPRITE_MASK_RECTANGLE = 1;
constexpr int32_t SPRITE_MASK_ELLIPSE = 2;
constexpr int32_t SPRITE_MASK_DIAMOND = 3;

// An inclusive rectangle in pixels.
struct SpriteRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One collision mask: width × height bytes, 1 solid, 0 clear, rows top to bottom.
using SpriteMask = std::vector<uint8_t>;

class CSprite;

// How an image becomes frames: a strip of imageCount frames side by side (below 1 counts as
// 1), the background colour removed when transparent, the edges smoothed; keepAlpha takes
// the image's own alpha and does neither.
struct SpriteImageOptions {
    int32_t imageCount = 1;
    bool precise = false;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t xorigin = 0;
    int32_t yorigin = 0;
    bool keepAlpha = false;
};

// What the vector and skeletal-animation code do for the sprite record. Until that code is
// built, special sprites keep their kind and hold no frames (their data stays in the file, and
// there is nothing to free); measuring or drawing one raises the error naming the entry.
struct SpriteSpecialHooks {
    // Kind 1: reads the vector data that starts at `offset` of the file (with the origin
    // already set) and sets the frame count, size, box and culling radius; false when the
    // data is damaged.
    bool (*loadVector)(CSprite* sprite, const DataFileView& view, uint64_t offset) = nullptr;
    void (*freeVector)(CSprite* sprite) = nullptr;
    // Kind 1: the bounds of a frame of the timeline (whole timeline for frame -1); false when
    // there is no timeline.
    bool (*vectorBounds)(const CSprite* sprite, int32_t frame, float* left, float* top, float* right, float* bottom) =
        Unbuilt<"g_SpriteSpecialHooks.vectorBounds">{};
    // Kind 2: the skeleton made from the stored skeleton data and atlas text (both checked to
    // lie inside the file) and the three values; null when it cannot be made.
    void* (*loadSkeleton)(CSprite* sprite, const uint8_t* skeleton, uint32_t skeletonLength, const uint8_t* atlas,
                          uint32_t atlasLength, const uint32_t values[3]) = nullptr;
    void (*deleteSkeleton)(void* skeleton) = nullptr;
    // Drawing one frame of a vector sprite about the origin given, angle in degrees.
    void (*drawVector)(const CSprite* sprite, int32_t frame, float xorigin, float yorigin, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour, float alpha) = Unbuilt<"g_SpriteSpecialHooks.drawVector">{};
    // Drawing one frame of a skeleton sprite (the instance being drawn gives its state).
    void (*drawSkeleton)(const CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha) = Unbuilt<"g_SpriteSpecialHooks.drawSkeleton">{};
    // Files added at run time: a ".zus" vector file read from the mapped path with the origin
    // (the kind becomes 1; false when it cannot be read), and ".json" skeleton data with the
    // ".atlas" beside it (the skeleton made, the sprite left alone; or null). Until the vector
    // and skeleton code install them, an addition that needs one raises the run-time error
    // naming the missing loader.
    bool (*loadVectorFile)(CSprite* sprite, const char* path, int32_t xorigin, int32_t yorigin) = nullptr;
    void* (*loadSkeletonFile)(CSprite* sprite, const char* path) = nullptr;
};
extern SpriteSpecialHooks g_SpriteSpecialHooks;

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Back to an empty bitmap sprite (the culling radius is kept).
    void Clear();
    // Fills the sprite from the SPRT record at `offset`; false (the sprite cleared) when the
    // record, its page-entry list or its masks do not lie inside the file.
    bool LoadFromChunk(const DataFileView& view, uint64_t offset);

    // Textures of its own from its frame images (nothing for a sprite of the data file).
    void CreateTextures();
    void FreeTextures();
    // Page entries of its own over its textures.
    void BuildTexturePageEntries();
    // The texture value of a frame: the page entry's handle for a data-file sprite, else the
    // frame's texture index; -1 for vector sprites and sprites without frames.
    int64_t GetTexture(int32_t frame) const;
    // Where the frame's image lies inside the frame; zeros for a frame out of range.
    SpriteRect GetFrameRect(int32_t frame) const;

    // ---- Frames made at run time (from images, the screen, surfaces and other sprites) --------
    // Loads an image file of the save or bundle area (a mapped path); a ".json" path is tried
    // as skeleton data first. False when nothing was loaded.
    bool LoadFromFile(const char* path, const SpriteImageOptions& options);
    // Decodes image data of that kind; false when it does not decode or makes no frame.
    bool CreateFromPNG(const uint8_t* data, size_t size, const SpriteImageOptions& options);
    bool CreateFromJPEG(const uint8_t* data, size_t size, const SpriteImageOptions& options);
    bool CreateFromGIF(const uint8_t* data, size_t size, const SpriteImageOptions& options);
    // Decoded pixels (bytes blue, green, red, alpha) cut into the frames of a strip, with
    // textures, page entries, box and masks of its own. The pixels are a memory-manager block,
    // which the sprite takes: a strip of one frame keeps it as that frame. False (the sprite as
    // it was, the block freed) when the frames would be less than a pixel wide or larger than a
    // page entry holds.
    bool CreateFromImage(uint8_t* pixels, int32_t width, int32_t height, const SpriteImageOptions& options);
    // One frame of the bitmap's size (a screen or surface rectangle).
    void CreateFromBitmap(IBitmap* bitmap, const SpriteImageOptions& options);
    // Appends a frame made from the bitmap, resized to the sprite's size (a sprite without
    // frames takes the bitmap's). False (nothing changed) when an earlier frame has no image:
    // a sprite of the data file must be duplicated first.
    bool AddFrameFromBitmap(IBitmap* bitmap, const SpriteImageOptions& options);
    // True when every frame holds an image of its own (run-time and duplicated sprites).
    bool HasFrameBitmaps() const;
    // Textures, page entries, bounding box and masks made anew from the frame images.
    void RebuildFromBitmaps();
    // Becomes a copy of a bitmap sprite (sharing the page entries of a data-file sprite);
    // nothing for another kind or for itself.
    void CopyFrom(const CSprite& source);
    // Frame images read back from the texture pages of the shared page entries, each of the
    // full frame size with transparent margins; false (nothing changed) when a page cannot be
    // read, and for vector and skeleton sprites.
    bool BitmapsFromTexturePages();
    // After BitmapsFromTexturePages: the shared entries give way to textures and entries of its
    // own (the masks are not made).
    void UseOwnTextures();
    // Appends copies of the source's frames resized to this sprite's size; reports and changes
    // nothing when either sprite has no frame images.
    void Merge(const CSprite& source);
    // Frame i takes its alpha from source frame i modulo the source's count; reports and
    // changes nothing when either draws from the data file.
    void SetAlphaFromSprite(const CSprite& source);
    // A new TBitmap (bytes red, green, blue, alpha) of a frame's image; null without one.
    TBitmap* GetFrameBitmap(int32_t frame) const;

    // ---- Drawing (angles in degrees, script colours, alpha 0..1) -----------------------------
    // Each does nothing for a sprite without frames. The frame wraps: -1 is the last one.
    void Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
              float alpha) const;
    void DrawSimple(int32_t frame, float x, float y) const;
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                     float yscale, float angle, uint32_t colourTopLeft, uint32_t colourTopRight,
                     uint32_t colourBottomRight, uint32_t colourBottomLeft, float alpha) const;
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, uint32_t colour, float alpha) const;
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha) const;
    void DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour,
                       float alpha) const;
    void DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool tileHorizontal,
                   bool tileVertical, float regionX, float regionY, float regionWidth, float regionHeight,
                   uint32_t colour, float alpha) const;

    // ---- Bounding boxes and masks ----------------------------------------------------------
    void UpdateBoundingBox();
    void SetBoundingBoxMode(int32_t mode);
    void SetBoundingBox(const SpriteRect& box);
    void SetPrecise(bool precise);
    void FreeMasks();
    void BuildMasksFromBitmaps();
    void GenerateCollisionMasks(bool separate, int32_t bboxMode, const SpriteRect& box, int32_t shape,
                                uint32_t tolerance);
    void BuildMask(const SpriteMask* earlier, SpriteMask* target, const CBitmap32* frame, int32_t shape,
                   uint32_t tolerance) const;
    // Runs of (bit 7 value, low 7 bits length - 1) per mask; runs beyond a mask's size are
    // dropped.
    void SetMasksFromRLE(const uint8_t* const* data, const uint32_t* lengths, int32_t count);

    // ---- Precise collision (x, y the instance position, angles in degrees) ------------------
    bool PreciseCollision(int32_t frameA, const SpriteRect& boxA, int32_t xA, int32_t yA, float xscaleA, float yscaleA,
                          float angleA, const CSprite* other, int32_t frameB, const SpriteRect& boxB, int32_t xB,
                          int32_t yB, float xscaleB, float yscaleB, float angleB) const;
    bool CollidePoint(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                      float angle, int32_t px, int32_t py) const;
    bool CollideRectangle(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, const SpriteRect& rect) const;
    bool CollideEllipse(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                        float angle, const SpriteRect& rect) const;
    bool CollideLine(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                     float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

    // ---- Queries -----------------------------------------------------------------------------
    int32_t GetMaskCount() const { return static_cast<int32_t>(m_Masks.size()); }
    // True when the sprite draws from page entries of the data file (it holds no images).
    bool DrawsFromDataFile() const { return m_HasPageEntries && !m_OwnsPageEntries; }
    SpriteRect GetBoundingBox() const { return {m_BBoxLeft, m_BBoxTop, m_BBoxRight, m_BBoxBottom}; }

    // The mask that frame f is tested against (f modulo the mask count, non-negative).
    const SpriteMask* MaskForFrame(int32_t frame) const;
    // Recomputes the culling radius from the size and origin.
    void ComputeCullRadius();

    // The record's fields.
    int32_t m_BBoxMode;
    int32_t m_BBoxLeft, m_BBoxTop, m_BBoxRight, m_BBoxBottom;
    int32_t m_FrameCount;
    int32_t m_Width, m_Height;
    int32_t m_XOrigin, m_YOrigin;
    int32_t m_CullRadius;
    bool m_Precise;
    bool m_HasMasks;
    bool m_Transparent;
    bool m_Smooth;
    bool m_Preload;
    bool m_OwnsPageEntries;
    bool m_HasPageEntries;  // the page-entry array exists (one per frame)
    int32_t m_OwnedPageEntryCount;
    std::vector<SpriteMask> m_Masks;
    std::vector<CBitmap32*> m_Bitmaps;           // frame images (run-time sprites), owned
    std::vector<int32_t> m_Textures;             // per frame, -1 when freed
    std::vector<TexturePageEntry*> m_PageEntries;  // per frame; in the data file unless owned
    void* m_pSkeleton;
    const char* m_pName;  // the table's text for this slot
    int32_t m_Index;
    int32_t m_Kind;
    bool m_VectorFromDataFile;
    void* m_pVectorItems;
    int32_t m_VectorItemCount;
    void* m_pVectorTimeline;

private:
    void FreePageEntries();
    void FreeBitmaps();
    // Room pixel → frame pixel for the tests: true with (column, row) inside the frame.
    bool SolidAtRotated(const SpriteMask* mask, double px, double py, int32_t x, int32_t y, float xscale,
                        float yscale, float angle) const;
};

// ---- The sprite table ----------------------------------------------------------------------------
void Sprite_DeleteAll();
// Reads the SPRT chunk into the table. Every record, name, page-entry offset and mask is
// checked against the file first; a damaged chunk leaves the table empty and answers false
// (Sprite_LoadError tells why).
bool Sprite_Load(const DataFileView& view, const DataChunk& chunk);
const char* Sprite_LoadError();
// After the TPAG list is known (the SPRT chunk comes before it): every page entry a sprite of
// the file uses must be one of the listed entries, or its page would never become a texture.
// False (the load error set, the table emptied) when one is not.
bool Sprite_CheckPageEntries(const DataFileView& view);
// The frame size of a sprite; false when it does not exist (for the built-in variables).
bool Sprite_GetSize(int32_t index, int32_t* width, int32_t* height);
void Sprite_InitTextures();
int32_t Sprite_Count();
bool Sprite_Exists(int64_t index);
const char* Sprite_GetName(int64_t index);
int32_t Sprite_Find(const char* name);
CSprite* Sprite_Get(int64_t index);
bool Sprite_Delete(int64_t index);
// Appends a slot holding the sprite under a copy of the name; the new index.
int32_t Sprite_Add(CSprite* sprite, const char* name);
// Appends a slot holding a new empty sprite named "__newsprite<index>"; the new index.
int32_t Sprite_AppendNew();
// Takes back the last slot (an addition whose load failed): the next one reuses its index.
void Sprite_RemoveLast();
// The sprite of a slot, an empty slot inside the table first getting a new one; null outside.
CSprite* Sprite_GetOrCreate(int64_t index);
// Sets the sprite's index and name fields from its slot again (loading clears them).
void Sprite_BindSlot(int64_t index);
void Sprite_Shutdown();
void Sprite_FreeTable();
void Sprite_EmptyShutdownHook();
// An image index as a frame number, truncated towards zero; values no frame number can hold
// (NaN, beyond the 32-bit range) give frame 0 rather than whatever the conversion would make.
int32_t Sprite_FrameFromIndex(float index);
// The room drawing's default for an instance without a draw event (floorFrame: the plain
// drawing takes image_index rounded down, else truncated), and its installation.
void Sprite_DrawInstance(CInstance* instance, bool floorFrame);
void Sprite_InstallRoomDrawing();
// Lets instances read their sprite's box, origin and frame count from this table.
void Sprite_InstallInstanceHooks();
// Lets sprite fonts reach this table (the font code lives in the graphics library).
void Sprite_InstallFontServices();
