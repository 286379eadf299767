// Room drawing: one frame of the current room into the application surface, once per
// visible view (or once without views), the pre-draw, post-draw and GUI events, the
// application surface drawn into the window, the GUI layer's projection and the cursor.
//
// The graphics library knows nothing of rooms and instances: the game fills a
// `RoomDrawScene` (the room's flags and views, plus callbacks that run events and draw the
// room's content) and hands it to `DrawRoom`. Main thread only.
#pragma once
#include <cstdint>

#include "graphics/Matrix.h"

class CInstance;

constexpr int32_t kRoomDrawViewCount = 8;

// Draws an instance that has no draw event with its sprite (floorFrame: the frame is
// image_index rounded down, else truncated). Installed by the sprite code; null draws nothing.
extern void (*g_RoomDrawInstanceSprite)(CInstance* instance, bool floorFrame);
// The instance whose sprite the room drawing is drawing (the skeleton drawing reads its
// state); null outside that drawing.
extern CInstance* g_pRoomDrawInstance;

// Event types and subtypes the room drawing runs.
constexpr int32_t kEventDraw = 8;
constexpr int32_t kDrawNormal = 0;
constexpr int32_t kDrawGUI = 64;
constexpr int32_t kDrawBegin = 72;
constexpr int32_t kDrawEnd = 73;
constexpr int32_t kDrawGUIBegin = 74;
constexpr int32_t kDrawGUIEnd = 75;
constexpr int32_t kDrawPre = 76;
constexpr int32_t kDrawPost = 77;

struct RoomDrawRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What the drawing needs of one room view.
struct RoomDrawView {
    bool visible = false;
    float x = 0, y = 0, w = 640, h = 480;
    int32_t portX = 0, portY = 0, portW = 640, portH = 480;
    float angle = 0;
    int32_t surface = -1;
};

struct RoomDrawScene {
    int32_t width = 640, height = 480;
    uint32_t colour = 0xC0C0C0;     // script colour (0xBBGGRR)
    bool showColour = true;
    bool viewsEnabled = false;
    bool clearViewBackground = false;   // clear to the window colour before the views
    bool clearDisplay = false;          // clear to the window colour before pre-draw
    uint32_t windowColour = 0;          // script colour of the window
    RoomDrawView views[kRoomDrawViewCount];

    void* context = nullptr;
    // Runs an event for every drawable instance of the draw list that has it; true when
    // at least one instance ran it. `beforeFirst` (may be null) is called once, just
    // before the first instance's event runs.
    bool (*runEvent)(void* context, int32_t type, int32_t subtype, void (*beforeFirst)(void*),
                     void* beforeContext) = nullptr;
    // Backgrounds, instances, tiles, particles and foregrounds over the visible rectangle
    // (everything of the room between the draw-begin and draw-end events).
    void (*drawContent)(void* context, const RoomDrawRect& rect) = nullptr;
    // Follows, borders and speeds of the views (before the ports are taken).
    void (*updateViews)(void* context, RoomDrawScene& scene) = nullptr;
    // Draws the cursor sprite at the window position (null or false: no cursor sprite).
    bool (*drawCursor)(void* context, float x, float y) = nullptr;
};

// The frame globals of the room drawing.
struct RoomDrawState {
    bool surfaceWanted = true;          // application_surface_enable
    bool surfaceEnabledThisFrame = true;
    bool surfaceDrawEnabled = true;     // application_surface_draw_enable
    bool surfaceEnabledLastFrame = true;
    int32_t requestedWidth = -1, requestedHeight = -1;   // size asked for when enabling
    bool pendingResize = false;
    int32_t pendingWidth = -1, pendingHeight = -1;
    float portScaleX = 1.0f, portScaleY = 1.0f;
    int32_t viewCurrent = 0;
    int32_t viewTexture = -1;           // the texture of the view surface being drawn
    bool inGUI = false;
    int32_t guiWidth = -1, guiHeight = -1;
    bool guiMaximise = false;
    float guiMaxScaleX = 1.0f, guiMaxScaleY = 1.0f;
    float guiOffsetX = 0.0f, guiOffsetY = 0.0f;
    GfxMatrix inverseGUI = {};
    // Whether the last frame reported an unbalanced surface stack.
    bool lastFrameUnbalanced = false;
    // The application surface's rectangle in the window; null: the whole back buffer.
    void (*applicationSurfaceRect)(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) = nullptr;
    // The mouse's window position (for the cursor sprite); null: (0, 0).
    void (*mouseWindowPosition)(int32_t* x, int32_t* y) = nullptr;
};
extern RoomDrawState g_RoomDraw;

// Puts every frame global back to its start value.
void RoomDraw_Reset();
// Installs the GUI entries of the surface services (in-GUI flag, GUI set-up).
void RoomDraw_InstallServices();

// The frame.
void DrawRoom(RoomDrawScene& scene);
// The room's content over the rectangle (clear, draw-begin, content, draw-end).
void DrawTheRoom(RoomDrawScene& scene, const RoomDrawRect& rect);
// The ports' bounding box and the port scale; clears nothing when views are disabled.
void View_UpdateAll(RoomDrawScene& scene);
// Sizes the game's drawing area from the visible views' ports (or the room).
void UpdateVisibleViewPorts(const RoomDrawScene& scene);
// The size UpdateVisibleViewPorts asks for, capped at the desktop size given.
void RoomDraw_WindowSizeFromViews(const RoomDrawScene& scene, int32_t desktopWidth, int32_t desktopHeight,
                                  int32_t* width, int32_t* height);

void GR_DrawApplicationSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool keepAspect);
// The rectangle GR_DrawApplicationSurface draws a surface of that size into (left, top,
// right, bottom relative to x, y).
RoomDrawRect GR_ApplicationSurfaceRect(int32_t surfaceWidth, int32_t surfaceHeight, int32_t width, int32_t height,
                                       bool keepAspect);
void GR_SetGUI();
void GR_SetGUIProjection();
float Graphics_FloorF(float value);

// ---- View following -------------------------------------------------------------------------
struct ViewFollow {
    float x = 0, y = 0, w = 640, h = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
};
// Moves the view toward the followed position (x, y) in a room of the size given.
void View_Follow(ViewFollow& view, float x, float y, int32_t roomWidth, int32_t roomHeight);

// ---- Instances, tiles and particle systems by depth ------------------------------------------
// The room's drawables, each sequence in decreasing depth. An index is the position in its
// sequence. Particle depths come from the two queries; a depth counts while above -1e8.
struct RoomDrawLayers {
    void* context = nullptr;
    int32_t instanceCount = 0;
    float (*instanceDepth)(void* context, int32_t index) = nullptr;
    // floorFrame: a plain sprite frame is image_index rounded down (else truncated).
    void (*drawInstance)(void* context, int32_t index, bool floorFrame) = nullptr;
    int32_t tileCount = 0;
    float (*tileDepth)(void* context, int32_t index) = nullptr;
    void (*drawTile)(void* context, int32_t index) = nullptr;
    // Null when there are no automatically drawn particle systems.
    float (*particleDeepest)(void* context) = nullptr;
    float (*particleNext)(void* context, float depth) = nullptr;
    void (*drawParticles)(void* context, float depth) = nullptr;
};
constexpr float kNoParticleDepth = -1e8f;

// Chooses the pass: tiles (or nothing at all) the interleaved one, instances with particles
// the instance-and-particle one, instances alone the instance pass.
void DrawRoom_Layers(const RoomDrawLayers& layers);
void DrawRoom_InstancesAndTiles(const RoomDrawLayers& layers);
void DrawRoom_InstancesAndParticles(const RoomDrawLayers& layers);
void DrawRoom_Instances(const RoomDrawLayers& layers);
// Whether a tile's box (either way round when scaled negatively) overlaps the rectangle;
// touching edges count.
bool RoomDraw_TileOverlaps(float x, float y, int32_t width, int32_t height, float xScale, float yScale,
                           const RoomDrawRect& rect);
