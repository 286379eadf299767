// The room drawing frame, the views' ports and the application surface.
#include "graphics/RoomDraw.h"

#include <algorithm>
#include <cmath>

#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/SurfaceTargets.h"
#include "graphics/VertexBatch.h"
#include "graphics/View.h"

RoomDrawState g_RoomDraw;
void (*g_RoomDrawInstanceSprite)(CInstance* instance, bool floorFrame) = nullptr;
CInstance* g_pRoomDrawInstance = nullptr;

namespace {
namespace KW_LOCAL {

constexpr int32_t kProfileDrawRoom = 12;
constexpr int32_t kProfileDrawTheRoom = 13;

// The view and projection of the whole back buffer, as last set by SetScreenPortAndView.
GfxMatrix g_ScreenView, g_ScreenProjection;

void SetScreenPortAndView() {
    const int32_t bw = g_Display.backBufferWidth, bh = g_Display.backBufferHeight;
    GR_SetPort(0, 0, bw, bh);
    GR_SetView(0.0f, 0.0f, static_cast<float>(bw), static_cast<float>(bh), 0.0f);
    g_ScreenView = g_View.store[MK_VIEW];
    g_ScreenProjection = g_View.store[MK_PROJECTION];
}

// Copies the application surface onto the back buffer when drawing it there would give exactly
// its pixels: 1:1 at whole coordinates inside the back buffer, through the screen's own port and
// view with no world transform, no shader, solid fill, every colour channel written and no
// other target bound (the states the drawing sets itself are set by the caller; the device's
// own states are read, as the drawing would meet them). A copy moves the pixels without running
// a program over each of them. False (nothing done) when a draw is needed.
bool CopyApplicationSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height) {
    GfxDevice* device = g_pGfxDevice;
    GRTexture* record = Surface_GetRecord(surface);
    if (device == nullptr || record == nullptr) return false;
    const uint32_t bw = static_cast<uint32_t>(std::max(g_Display.backBufferWidth, 0));
    const uint32_t bh = static_cast<uint32_t>(std::max(g_Display.backBufferHeight, 0));
    if (width != Surface_GetWidth(surface) || height != Surface_GetHeight(surface) || width <= 0 || height <= 0 ||
        x < 0 || y < 0 || static_cast<uint32_t>(x + width) > bw || static_cast<uint32_t>(y + height) > bh) {
        return false;
    }
    if (device->GetRenderTarget(0) != device->BackBuffer()) return false;
    for (uint32_t slot = 1; slot < GFX_MAX_RENDER_TARGETS; ++slot) {
        if (device->GetRenderTarget(slot) != nullptr) return false;
    }
    const GfxViewport port = device->GetViewport();
    if (port.X != 0 || port.Y != 0 || port.Width != bw || port.Height != bh) return false;
    GfxMatrix world, view, projection;
    if (!device->GetTransform(GFX_TS_WORLD, &world) || !device->GetTransform(GFX_TS_VIEW, &view) ||
        !device->GetTransform(GFX_TS_PROJECTION, &projection) || !GfxMatrix_Same(world, Matrix_Identity()) ||
        !GfxMatrix_Same(view, g_ScreenView) || !GfxMatrix_Same(projection, g_ScreenProjection)) {
        return false;
    }
    if (g_ShaderSelection.wanted != nullptr || g_ShaderSelection.applied != nullptr || device->GetProgram() != nullptr) {
        return false;
    }
    if ((device->GetRenderState(GFX_RS_COLORWRITEENABLE) & 15u) != 15u) return false;
    const uint32_t fill = device->GetRenderState(GFX_RS_FILLMODE);
    if (fill == GFX_FILL_POINT || fill == GFX_FILL_WIREFRAME) return false;
    if (g_CreateTexturesOnDemand) GR_D3D_EnsureTexture(record);
    if ((record->m_Flags & GRTEX_RENDER_TARGET_WRITTEN) != 0) GR_D3D_ResolveTarget(record);
    if (record->m_pTexture == nullptr) return false;
    const GfxRect source{0, 0, width, height};
    const GfxRect destination{x, y, x + width, y + height};
    return device->StretchRect(record->m_pTexture, &source, device->BackBuffer(), &destination, false);
}

RoomDrawRect WindowRect() {
    return {0, 0, g_Display.backBufferWidth, g_Display.backBufferHeight};
}

struct PendingClear {
    uint32_t colour;
    bool done;
};

// Clears the window (the back buffer) to the colour. After the room is drawn a surface is still
// the target only when a draw event set one and never reset it: the frame is then reported and
// not shown, and what the room drew into the application surface must survive to be read.
//
// This is a deliberate departure from clearing whatever is the target at this point. The clear
// left over from the pre-draw step (the room asked for one and no pre-draw event made it) is
// meant for the window, and normally the window is the target here. With a forgotten
// surface_reset_target, resetting the room's target pops the game's surface instead, so the
// target left is the application surface, and a plain clear would wipe the room this frame
// just drew into it: the game's next look at application_surface (a read-back, a screenshot,
// a copy) would find the window colour instead of its room. So the clear goes to the back
// buffer in every case, and the room stays drawn in the application surface.
void ClearWindow(uint32_t colour) {
    if (Surface_FrameDepth() == 0) {
        GR_Draw_Clear(colour);
        return;
    }
    // A frame to come back to (the surface's targets, port and view), then the back buffer.
    if (!Surface_SetBackBufferTarget()) return;
    if (GR_D3D_BindBackBuffer()) GR_Draw_Clear(colour);
    Surface_ResetTarget();
}

void ClearBeforeFirst(void* context) {
    auto* pending = static_cast<PendingClear*>(context);
    GR_Draw_Clear(pending->colour);
    pending->done = true;
}

// Runs an event over the rectangle; with a clear pending, the window colour is cleared just
// before the first instance runs it. Answers whether that clear happened.
bool RunDrawEvent(RoomDrawScene& scene, const RoomDrawRect& rect, int32_t subtype, PendingClear* clear) {
    GR_SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom);
    if (scene.runEvent == nullptr) return false;
    scene.runEvent(scene.context, kEventDraw, subtype, clear != nullptr ? ClearBeforeFirst : nullptr, clear);
    return clear != nullptr && clear->done;
}

void UpkeepApplicationSurface() {
    RoomDrawState& s = g_RoomDraw;
    if (s.surfaceWanted) {
        if (!s.surfaceEnabledLastFrame) {
            g_ApplicationSurfaceWidth = s.requestedWidth;
            g_ApplicationSurfaceHeight = s.requestedHeight;
        }
        // A size never set (or set to nothing) takes the back buffer's.
        if (g_ApplicationSurfaceWidth <= 0 || g_ApplicationSurfaceHeight <= 0) {
            g_ApplicationSurfaceWidth = g_Display.backBufferWidth;
            g_ApplicationSurfaceHeight = g_Display.backBufferHeight;
        }
        if (g_ApplicationSurface < 0 || !Surface_Exists(g_ApplicationSurface)) {
            const int32_t w = g_ApplicationSurfaceWidth, h = g_ApplicationSurfaceHeight;
            const int32_t id = Surface_Create(w, h, -1);
            g_ApplicationSurface = id >= 0 ? id : kNoApplicationSurface;
            g_ApplicationSurfaceWidth = w;
            g_ApplicationSurfaceHeight = h;
            if (id >= 0) {
                g_Display.windowedWidth = w;
                g_Display.windowedHeight = h;
            }
        }
        if (s.pendingResize) {
            s.pendingResize = false;
            if (s.pendingWidth > 0 && s.pendingHeight > 0 &&
                Surface_Resize(g_ApplicationSurface, s.pendingWidth, s.pendingHeight)) {
                g_ApplicationSurfaceWidth = s.pendingWidth;
                g_ApplicationSurfaceHeight = s.pendingHeight;
            }
        }
    } else {
        g_ApplicationSurfaceWidth = g_Display.backBufferWidth;
        g_ApplicationSurfaceHeight = g_Display.backBufferHeight;
        if (g_ApplicationSurface >= 0 && Surface_Exists(g_ApplicationSurface)) Surface_Free(g_ApplicationSurface, true);
        g_ApplicationSurface = kNoApplicationSurface;
    }
    s.surfaceEnabledLastFrame = s.surfaceWanted;
    // Without a surface there is nothing to draw into: this frame draws to the screen.
    s.surfaceEnabledThisFrame = s.surfaceWanted && g_ApplicationSurface >= 0;
}

bool InGUI() { return g_RoomDraw.inGUI; }

// Whether this frame's room goes straight into the back buffer rather than into the application
// surface: for a game that cannot tell (g_Display.roomIntoBackBuffer), while the surface has the
// back buffer's size and is drawn into it, and the room clears all of it (a surface keeps its
// image from frame to frame; the window's back buffer does not).
bool RoomIntoBackBuffer(const RoomDrawScene& scene) {
    const RoomDrawState& s = g_RoomDraw;
    return g_Display.roomIntoBackBuffer && s.surfaceEnabledThisFrame && s.surfaceDrawEnabled &&
           g_ApplicationSurfaceWidth == g_Display.backBufferWidth &&
           g_ApplicationSurfaceHeight == g_Display.backBufferHeight && scene.showColour &&
           (!scene.viewsEnabled || scene.clearViewBackground);
}

// The states the drawing of the application surface leaves behind.
void SetApplicationSurfaceStates() {
    D3D_SetRenderStateKind(RS_CULLMODE, 0);
    D3D_SetRenderStateKind(RS_ZENABLE, 0);
    D3D_SetRenderStateKind(RS_LIGHTING, 0);
    D3D_SetRenderStateKind(RS_FOGENABLE, 0);
    D3D_SetRenderStateKind(RS_ALPHABLENDENABLE, 0);
    D3D_SetRenderStateKind(RS_ALPHATESTENABLE, 0);
    D3D_SetRenderStateKind(RS_STENCILENABLE, 0);
}

}  // namespace KW_LOCAL
}  // namespace

float Graphics_FloorF(float value) { return std::floor(value); }

void RoomDraw_Reset() {
    g_RoomDraw = RoomDrawState{};
}

void RoomDraw_InstallServices() {
    Surface_Services().inGUI = KW_LOCAL::InGUI;
    Surface_Services().setGUI = GR_SetGUI;
}

// ---- Views ------------------------------------------------------------------------------------

void View_Follow(ViewFollow& view, float x, float y, int32_t roomWidth, int32_t roomHeight) {
    const float px = std::floor(x), py = std::floor(y);
    float nx = view.x, ny = view.y;
    if (2.0f * static_cast<float>(view.hborder) >= view.w) {
        nx = px - view.w / 2.0f;
    } else if (px - static_cast<float>(view.hborder) < view.x) {
        nx = px - static_cast<float>(view.hborder);
    } else if (px + static_cast<float>(view.hborder) > view.x + view.w) {
        nx = px + static_cast<float>(view.hborder) - view.w;
    }
    if (2.0f * static_cast<float>(view.vborder) >= view.h) {
        ny = py - view.h / 2.0f;
    } else if (py - static_cast<float>(view.vborder) < view.y) {
        ny = py - static_cast<float>(view.vborder);
    } else if (py + static_cast<float>(view.vborder) > view.y + view.h) {
        ny = py + static_cast<float>(view.vborder) - view.h;
    }
    if (nx < 0.0f) nx = 0.0f;
    if (nx + view.w > static_cast<float>(roomWidth)) nx = static_cast<float>(roomWidth) - view.w;
    if (ny < 0.0f) ny = 0.0f;
    if (ny + view.h > static_cast<float>(roomHeight)) ny = static_cast<float>(roomHeight) - view.h;
    if (view.hspeed >= 0) {
        const float limit = static_cast<float>(view.hspeed);
        nx = std::clamp(nx, view.x - limit, view.x + limit);
    }
    if (view.vspeed >= 0) {
        const float limit = static_cast<float>(view.vspeed);
        ny = std::clamp(ny, view.y - limit, view.y + limit);
    }
    view.x = nx;
    view.y = ny;
}

void View_UpdateAll(RoomDrawScene& scene) {
    if (scene.updateViews != nullptr) scene.updateViews(scene.context, scene);
    if (!scene.viewsEnabled) return;
    bool any = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (const RoomDrawView& v : scene.views) {
        if (!v.visible) continue;
        if (!any) {
            left = v.portX, top = v.portY, right = v.portX + v.portW, bottom = v.portY + v.portH;
            any = true;
        } else {
            left = std::min(left, v.portX);
            top = std::min(top, v.portY);
            right = std::max(right, v.portX + v.portW);
            bottom = std::max(bottom, v.portY + v.portH);
        }
    }
    // A box without width or height leaves that scale at 1.
    const int32_t bw = right - left, bh = bottom - top;
    g_RoomDraw.portScaleX = any && bw > 0 ? static_cast<float>(g_ApplicationSurfaceWidth) / static_cast<float>(bw) : 1.0f;
    g_RoomDraw.portScaleY = any && bh > 0 ? static_cast<float>(g_ApplicationSurfaceHeight) / static_cast<float>(bh) : 1.0f;
}

void RoomDraw_WindowSizeFromViews(const RoomDrawScene& scene, int32_t desktopWidth, int32_t desktopHeight,
                                  int32_t* width, int32_t* height) {
    int32_t w = scene.width, h = scene.height;
    if (scene.viewsEnabled) {
        w = 8, h = 8;
        for (const RoomDrawView& v : scene.views) {
            if (!v.visible) continue;
            w = std::max(w, v.portX + v.portW);
            h = std::max(h, v.portY + v.portH);
        }
    }
    if (desktopWidth > 0) w = std::min(w, desktopWidth);
    if (desktopHeight > 0) h = std::min(h, desktopHeight);
    *width = w;
    *height = h;
}

void UpdateVisibleViewPorts(const RoomDrawScene& scene) {
    int32_t w = 0, h = 0;
    RoomDraw_WindowSizeFromViews(scene, Display_GetWidth(), Display_GetHeight(), &w, &h);
    int32_t sw = 0, sh = 0;
    GR_GetScreenSize(&sw, &sh);
    if (w != sw || h != sh) GR_SetScreenSize(w, h);
}

// ---- The application surface --------------------------------------------------------------------

RoomDrawRect GR_ApplicationSurfaceRect(int32_t surfaceWidth, int32_t surfaceHeight, int32_t width, int32_t height,
                                       bool keepAspect) {
    RoomDrawRect r{0, 0, width, height};
    if (!keepAspect || surfaceWidth <= 0 || surfaceHeight <= 0) return r;
    const float a = static_cast<float>(surfaceWidth) / static_cast<float>(surfaceHeight);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (h > w / a) {
        const float drawn = static_cast<float>(surfaceHeight) / static_cast<float>(surfaceWidth) * w;
        r.top = static_cast<int32_t>((h - drawn) / 2.0f);
        r.bottom = r.top + static_cast<int32_t>(drawn);
    } else if (h < w / a) {
        const float drawn = h * a;
        r.left = static_cast<int32_t>((w - drawn) / 2.0f);
        r.right = r.left + static_cast<int32_t>(drawn);
    }
    return r;
}

void GR_DrawApplicationSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool keepAspect) {
    GraphicsFlush();
    if (Surface_GetRecord(surface) == nullptr) return;
    KW_LOCAL::SetApplicationSurfaceStates();
    const RoomDrawRect r =
        GR_ApplicationSurfaceRect(Surface_GetWidth(surface), Surface_GetHeight(surface), width, height, keepAspect);
    if (KW_LOCAL::CopyApplicationSurface(surface, x + r.left, y + r.top, r.right - r.left, r.bottom - r.top)) {
        RenderStateCache::ForceAll();
        return;
    }
    Surface_DrawStretched(surface, static_cast<float>(x + r.left), static_cast<float>(y + r.top),
                          static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top), 0xFFFFFFu, 1.0);
    GraphicsFlush();
    RenderStateCache::ForceAll();
}

// ---- The GUI layer --------------------------------------------------------------------------------

void GR_SetGUI() {
    const int32_t bw = g_Display.backBufferWidth, bh = g_Display.backBufferHeight;
    GR_SetPort(0, 0, bw, bh);
    GR_D3D_SetMatrix(MK_PROJECTION,
                     Matrix_BuildOrtho(static_cast<float>(bw), -static_cast<float>(bh), 1.0f, 32000.0f));
    GR_SetGUIProjection();
}

void GR_SetGUIProjection() {
    const RoomDrawState& s = g_RoomDraw;
    const float bw = static_cast<float>(g_Display.backBufferWidth);
    const float bh = static_cast<float>(g_Display.backBufferHeight);
    int32_t rl = 0, rt = 0, rr = g_Display.backBufferWidth, rb = g_Display.backBufferHeight;
    if (s.applicationSurfaceRect != nullptr) s.applicationSurfaceRect(&rl, &rt, &rr, &rb);
    const float rw = static_cast<float>(rr - rl), rh = static_cast<float>(rb - rt);

    float sx = 1.0f, sy = 1.0f, ox = 0.0f, oy = 0.0f;
    if (s.guiMaximise) {
        sx = s.guiMaxScaleX;
        sy = s.guiMaxScaleY;
        ox = s.guiOffsetX - std::floor(bw / 2.0f);
        oy = s.guiOffsetY - std::floor(bh / 2.0f);
    } else {
        if (s.guiWidth > 0) sx = rw / static_cast<float>(s.guiWidth);
        if (s.guiHeight > 0) sy = rh / static_cast<float>(s.guiHeight);
        ox = -std::floor(rw / 2.0f);
        oy = -std::floor(rh / 2.0f);
    }
    // A scale of nothing (an empty window rectangle, a zero maximise scale) cannot be
    // inverted: it counts as 1.
    if (!(sx != 0.0f) || !std::isfinite(sx)) sx = 1.0f;
    if (!(sy != 0.0f) || !std::isfinite(sy)) sy = 1.0f;

    GfxMatrix view = Matrix_Identity();
    view.m[0][0] = sx;
    view.m[1][1] = sy;
    view.m[3][0] = ox;
    view.m[3][1] = oy;
    view.m[3][2] = 1.0f;
    GR_D3D_SetMatrix(MK_VIEW, view);

    GfxMatrix inverse = Matrix_Identity();
    inverse.m[0][0] = 1.0f / sx;
    inverse.m[1][1] = 1.0f / sy;
    inverse.m[3][0] = -(bw / 2.0f + ox) / sx;
    inverse.m[3][1] = -(bh / 2.0f + oy) / sy;
    inverse.m[3][2] = -1.0f;
    g_RoomDraw.inverseGUI = inverse;

    GR_SetVisibleRect(static_cast<int32_t>(std::floor((-bw / 2.0f - ox) / sx)),
                      static_cast<int32_t>(std::floor((-bh / 2.0f - oy) / sy)),
                      static_cast<int32_t>(std::ceil((bw / 2.0f - ox) / sx)),
                      static_cast<int32_t>(std::ceil((bh / 2.0f - oy) / sy)));
}

// ---- The frame ------------------------------------------------------------------------------------

void DrawTheRoom(RoomDrawScene& scene, const RoomDrawRect& rect) {
    using namespace KW_LOCAL;
    GraphicsProfileScope profile(kProfileDrawTheRoom);
    GR_SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom);
    uint32_t flags = 0;
    if (g_DrawState.mode3D) flags |= GFX_CLEAR_ZBUFFER;
    if (scene.showColour) flags |= GFX_CLEAR_TARGET;
    if (flags != 0) {
        flags |= GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL;
        const uint32_t colour = scene.showColour ? 0xFF000000u | (scene.colour & 0xFFFFFFu) : 0u;
        GR_D3D_Clear(colour, 1.0f, flags);
    }
    RunDrawEvent(scene, rect, kDrawBegin, nullptr);
    GR_SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom);
    GR_SetDepth(12000.0f);
    if (scene.drawContent != nullptr) scene.drawContent(scene.context, rect);
    GR_SetDepth(-13000.0f);
    RunDrawEvent(scene, rect, kDrawEnd, nullptr);
}

void DrawRoom(RoomDrawScene& scene) {
    using namespace KW_LOCAL;
    GraphicsProfileScope profile(kProfileDrawRoom);
    RoomDrawState& s = g_RoomDraw;

    UpkeepApplicationSurface();
    const bool direct = RoomIntoBackBuffer(scene);
    const bool surfaceOn = s.surfaceEnabledThisFrame && !direct;

    SetScreenPortAndView();
    s.portScaleX = s.portScaleY = 1.0f;

    PendingClear preClear{scene.windowColour, false};
    const bool clearWanted = scene.clearDisplay && surfaceOn;
    RunDrawEvent(scene, WindowRect(), kDrawPre, clearWanted ? &preClear : nullptr);

    if (surfaceOn) Surface_SetTarget(0, g_ApplicationSurface);
    if (direct) Surface_SetBackBufferTarget();

    View_UpdateAll(scene);
    s.viewTexture = -1;

    if (scene.viewsEnabled) {
        if (scene.clearViewBackground) GR_Draw_Clear(scene.windowColour);
        for (int32_t i = 0; i < kRoomDrawViewCount; ++i) {
            s.viewCurrent = i;
            const RoomDrawView& v = scene.views[i];
            if (!v.visible) continue;
            const float savedX = s.portScaleX, savedY = s.portScaleY;
            const bool ownSurface = v.surface >= 0 && Surface_Exists(v.surface);
            if (ownSurface) {
                GraphicsFlush();
                Surface_SetTarget(0, v.surface);
                s.viewTexture = Surface_GetTexture(v.surface);
                GR_SetPort(0, 0, Surface_GetWidth(v.surface), Surface_GetHeight(v.surface));
            } else {
                GR_SetPort(static_cast<int32_t>(static_cast<float>(v.portX) * s.portScaleX),
                           static_cast<int32_t>(static_cast<float>(v.portY) * s.portScaleY),
                           static_cast<int32_t>(static_cast<float>(v.portW) * s.portScaleX),
                           static_cast<int32_t>(static_cast<float>(v.portH) * s.portScaleY));
            }
            GR_SetView(v.x, v.y, v.w, v.h, v.angle);
            DrawTheRoom(scene, {g_View.visibleLeft, g_View.visibleTop, g_View.visibleRight, g_View.visibleBottom});
            if (ownSurface) {
                s.viewTexture = -1;
                Surface_ResetTarget();
            }
            s.portScaleX = savedX, s.portScaleY = savedY;
        }
        GraphicsFlush();
    } else {
        s.viewCurrent = 0;
        GraphicsFlush();
        GR_SetPort(0, 0, g_ApplicationSurfaceWidth, g_ApplicationSurfaceHeight);
        GR_SetView(0.0f, 0.0f, static_cast<float>(scene.width), static_cast<float>(scene.height), 0.0f);
        DrawTheRoom(scene, {g_View.visibleLeft, g_View.visibleTop, g_View.visibleRight, g_View.visibleBottom});
    }

    if (surfaceOn || direct) Surface_ResetTarget();

    const bool saved3D = g_DrawState.mode3D;
    g_DrawState.mode3D = false;
    SetScreenPortAndView();
    const float savedX = s.portScaleX, savedY = s.portScaleY;
    s.portScaleX = s.portScaleY = 1.0f;
    if (clearWanted && !preClear.done) ClearWindow(scene.windowColour);
    RunDrawEvent(scene, WindowRect(), kDrawPost, nullptr);

    const bool balanced = Surface_CheckStackBalanced();
    s.lastFrameUnbalanced = !balanced;
    if (balanced) {
        s.portScaleX = savedX, s.portScaleY = savedY;
        if (s.surfaceDrawEnabled && surfaceOn) {
            GR_DrawApplicationSurface(g_ApplicationSurface, 0, 0, g_Display.backBufferWidth,
                                      g_Display.backBufferHeight, g_Display.keepAspect);
        } else if (direct) {
            // The room is in place already; the drawing's states are left as drawing it leaves them.
            GraphicsFlush();
            SetApplicationSurfaceStates();
            RenderStateCache::ForceAll();
        }
        g_DrawState.mode3D = saved3D;
        GR_Set3DMode(false);
        GR_SetDepth(0.0f);
        s.inGUI = true;
        GR_SetGUI();
        const RoomDrawRect gui{g_View.visibleLeft, g_View.visibleTop, g_View.visibleRight, g_View.visibleBottom};
        RunDrawEvent(scene, gui, kDrawGUIBegin, nullptr);
        RunDrawEvent(scene, gui, kDrawGUI, nullptr);
        RunDrawEvent(scene, gui, kDrawGUIEnd, nullptr);
        s.inGUI = false;

        if (scene.drawCursor != nullptr) {
            int32_t mx = 0, my = 0;
            if (s.mouseWindowPosition != nullptr) s.mouseWindowPosition(&mx, &my);
            GR_D3D_SetMatrix(MK_VIEW,
                             Matrix_BuildTranslation(-static_cast<float>(g_Display.backBufferWidth) / 2.0f,
                                                     -static_cast<float>(g_Display.backBufferHeight) / 2.0f, 16000.0f));
            const bool ortho = g_View.scriptOrthographic;
            g_View.scriptOrthographic = true;
            scene.drawCursor(scene.context, static_cast<float>(mx), static_cast<float>(my));
            g_View.scriptOrthographic = ortho;
        }
    }
    GR_Set3DMode(saved3D);
    s.viewCurrent = 0;
}

// ---- Instances, tiles and particle systems by depth -----------------------------------------------

namespace {
namespace KW_LOCAL {

float DepthFor3D(float depth) { return std::min(depth, 11000.0f); }

float FirstParticleDepth(const RoomDrawLayers& l) {
    return l.particleDeepest != nullptr ? l.particleDeepest(l.context) : -1e9f;
}

float NextParticleDepth(const RoomDrawLayers& l, float depth) {
    return l.particleNext != nullptr ? l.particleNext(l.context, depth) : -1e9f;
}

// The merge of the three sequences; with withTiles false the tiles are left out.
void MergePass(const RoomDrawLayers& l, bool withTiles) {
    int32_t instance = 0, tile = 0;
    const int32_t tiles = withTiles ? l.tileCount : 0;
    float particle = FirstParticleDepth(l);
    for (;;) {
        const bool haveInstance = instance < l.instanceCount;
        const bool haveTile = tile < tiles;
        const bool haveParticle = particle > kNoParticleDepth;
        if (!haveInstance && !haveTile && !haveParticle) break;
        const float instanceDepth = haveInstance ? l.instanceDepth(l.context, instance) : 0.0f;
        const float tileDepth = haveTile ? l.tileDepth(l.context, tile) : 0.0f;
        if (haveParticle && (!haveInstance || particle > instanceDepth) && (!haveTile || particle >= tileDepth)) {
            if (withTiles || g_DrawState.mode3D) GR_SetDepth(DepthFor3D(particle));
            if (l.drawParticles != nullptr) l.drawParticles(l.context, particle);
            const float next = NextParticleDepth(l, particle);
            // A query that does not move on would never end the pass.
            particle = next < particle ? next : -1e9f;
        } else if (haveTile && (!haveInstance || instanceDepth < tileDepth)) {
            GR_SetDepth(DepthFor3D(tileDepth));
            if (l.drawTile != nullptr) l.drawTile(l.context, tile);
            ++tile;
        } else {
            if (withTiles || g_DrawState.mode3D) GR_SetDepth(DepthFor3D(instanceDepth));
            if (l.drawInstance != nullptr) l.drawInstance(l.context, instance, true);
            ++instance;
        }
    }
    GraphicsFlush();
}

}  // namespace KW_LOCAL
}  // namespace

void DrawRoom_InstancesAndTiles(const RoomDrawLayers& layers) { KW_LOCAL::MergePass(layers, true); }

void DrawRoom_InstancesAndParticles(const RoomDrawLayers& layers) { KW_LOCAL::MergePass(layers, false); }

void DrawRoom_Instances(const RoomDrawLayers& layers) {
    for (int32_t i = 0; i < layers.instanceCount; ++i) {
        if (g_DrawState.mode3D) GR_SetDepth(KW_LOCAL::DepthFor3D(layers.instanceDepth(layers.context, i)));
        if (layers.drawInstance != nullptr) layers.drawInstance(layers.context, i, false);
    }
}

void DrawRoom_Layers(const RoomDrawLayers& layers) {
    using namespace KW_LOCAL;
    if (layers.tileCount > 0) {
        DrawRoom_InstancesAndTiles(layers);
    } else if (layers.instanceCount > 0 && FirstParticleDepth(layers) > kNoParticleDepth) {
        DrawRoom_InstancesAndParticles(layers);
    } else if (layers.instanceCount > 0) {
        DrawRoom_Instances(layers);
    } else {
        DrawRoom_InstancesAndTiles(layers);
    }
}

bool RoomDraw_TileOverlaps(float x, float y, int32_t width, int32_t height, float xScale, float yScale,
                           const RoomDrawRect& rect) {
    float x1 = x, x2 = x + static_cast<float>(width) * xScale;
    float y1 = y, y2 = y + static_cast<float>(height) * yScale;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    return x2 >= static_cast<float>(rect.left) && x1 <= static_cast<float>(rect.right) &&
           y2 >= static_cast<float>(rect.top) && y1 <= static_cast<float>(rect.bottom);
}
