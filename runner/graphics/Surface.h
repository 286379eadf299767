// Surfaces: off-screen images that scripts draw into and then draw, save or copy like any
// other texture. Each surface is an integer id mapped to a record naming its texture index,
// whose device record is a render target with its own depth. Setting a surface as target 0
// saves the port, view, script-orthographic flag and bound surfaces as one frame and pushes
// the device's targets (SurfaceTargets.h); resetting the target restores both.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

struct GRTexture;
struct TextureSlot;
class IBitmap;

struct SurfaceRecord {
    int32_t id;
    int32_t texture;
    int32_t width;
    int32_t height;
};
static_assert(sizeof(SurfaceRecord) == 16);

// The application surface: its id (kNoApplicationSurface when there is none) and its
// logical size, kept up to date by Surface_Create and Surface_Resize.
constexpr int32_t kNoApplicationSurface = static_cast<int32_t>(0xFEEEDEADu);
extern int32_t g_ApplicationSurface;
extern int32_t g_ApplicationSurfaceWidth;
extern int32_t g_ApplicationSurfaceHeight;

// What surfaces ask of the texture array, the texture drawers, matrices and views, the GUI
// layer and the bitmaps of the sprite code. Each neighbour installs its entries; an empty
// entry does nothing and answers "none".
struct SurfaceServices {
    // Texture array: a blank texture (a render target when asked), the device record of an
    // index (null when there is none) and freeing an index.
    int32_t (*textureCreateBlank)(int32_t width, int32_t height, bool renderTarget) = nullptr;
    GRTexture* (*textureGetRecord)(int64_t index) = nullptr;
    TextureSlot* (*textureFree)(int64_t index) = nullptr;

    // Texture drawers; angles in radians, colours are script colours.
    bool (*textureDraw)(int32_t index, float x, float y) = nullptr;
    bool (*textureDrawExt)(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale,
                           float yScale, float angle, uint32_t colour, double alpha) = nullptr;
    bool (*textureDrawPart)(int32_t index, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t colour, double alpha) = nullptr;
    bool (*textureDrawGeneral)(int32_t index, float left, float top, float width, float height, float x, float y,
                               float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                               uint32_t c4, double alpha) = nullptr;
    bool (*textureDrawTiled)(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale,
                             float yScale, bool horizontal, bool vertical, float regionLeft, float regionTop,
                             float regionWidth, float regionHeight, uint32_t colour, double alpha) = nullptr;

    // Views: the last view given to GR_SetView; the script-orthographic flag; marking the
    // visible region dirty. (Setting a view goes through Graphics_Services().setView.)
    void (*getView)(float* x, float* y, float* width, float* height, float* angle) = nullptr;
    bool (*getScriptOrtho)() = nullptr;
    void (*setScriptOrtho)(bool on) = nullptr;
    void (*markVisibleRegionDirty)() = nullptr;

    // GUI layer: true while the GUI events are drawn; restores the GUI set-up.
    bool (*inGUI)() = nullptr;
    void (*setGUI)() = nullptr;

    // A new empty bitmap (the sprite code's TBitmap).
    IBitmap* (*newBitmap)() = nullptr;
};

SurfaceServices& Surface_Services();

// Fills the surface and target-stack entries of Graphics_Services() (freeing every
// surface, popping and unwinding the device targets, forgetting a freed record).
void Surface_InstallGraphicsServices();
// Lets buffers read and write surface pixels (buffer_get_surface, buffer_set_surface).
void Surface_InstallBufferHooks();
// Deletes every surface record without touching their textures (the texture array frees
// those itself when it is emptied).
void Surface_DeleteAllRecords();
// Empties the surface map and puts every surface global back to its start value without
// touching textures (tests and a fresh start).
void Surface_ResetGlobals();

// ---- Surfaces ---------------------------------------------------------------------------
// id < 0: a new surface under a new id; id >= 0: a new texture for the existing surface of
// that id. Answers the id, or -1 when the surface is absent or its texture cannot be made
// (nothing half-made is kept).
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
bool Surface_Exists(int32_t id);
SurfaceRecord* Surface_Get(int32_t id);
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
// The device record of a surface's texture; null when absent or without one.
GRTexture* Surface_GetRecord(int32_t id);
// Unbinds the surface (one target reset) and frees its texture; the record stays.
SurfaceRecord* Surface_Remove(int32_t id);
// Frees texture and record; the application surface only when forced.
bool Surface_Free(int32_t id, bool force);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
void Surface_FreeAll();
// Number of surfaces in the map.
int32_t Surface_Count();
// The ids of the surfaces in the map's iteration order (the debugger lists them).
std::vector<int32_t> Surface_Ids();

// ---- Targets -----------------------------------------------------------------------------
bool Surface_SetTarget(int32_t slot, int32_t id);
bool Surface_ResetTarget();
// Pushes a frame as setting a surface of the back buffer's size as the target does, with the back
// buffer staying the target (a room drawn straight into it meets the same ports, views and stack);
// Surface_ResetTarget takes it off.
bool Surface_SetBackBufferTarget();
// The surface id bound to a render-target slot 0-3 (-1: none, the back buffer).
int32_t Surface_BoundId(int32_t slot);
// The surface bound to slot 0, -1 while drawing goes to the screen.
int32_t GR_TargetSurface();
// Number of saved slot-0 frames.
int32_t Surface_FrameDepth();

constexpr const char* kSurfaceStackFull =
    "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().";
constexpr const char* kSurfaceStackUnbalanced =
    "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";
constexpr const char* kSurfaceMissing = "Trying to use non-existing surface.";

// Reports kSurfaceStackUnbalanced (and answers true) when slot-0 frames are still saved; the
// room drawing calls it after its last event.
bool Surface_CheckStackBalanced();

// ---- Draws (angles in degrees, colours are script colours) ---------------------------------
bool Surface_Draw(int32_t id, float x, float y);
bool Surface_DrawExt(int32_t id, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                     double alpha);
bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, double alpha);
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xScale,
                      float yScale, uint32_t colour, double alpha);
bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         double alpha);
bool Surface_DrawTiled(int32_t id, float x, float y, float xScale, float yScale, bool horizontal, bool vertical,
                       float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                       double alpha);

// The rectangle of a surface in a new 32-bit bitmap (made by Surface_Services().newBitmap);
// null without a device, for an absent surface or when it cannot be read.
IBitmap* Surface_ToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
