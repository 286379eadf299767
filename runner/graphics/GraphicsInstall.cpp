// Binds the graphics core's parts to each other for a running game: the texture array, the
// matrices and views, surfaces and the render-target stack, buffer transfers of surfaces,
// the texture drawers and views surfaces draw with, the GUI layer, the shaders' matrices,
// the vertex formats and buffers the batch and the device shutdown use, and the profiler's
// markers of the frame, the room drawing and the batch.
#include "core/Profiler.h"
#include "graphics/DebugOverlay.h"
#include "graphics/DrawTPE.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RoomDraw.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "graphics/VertexBuffer.h"
#include "graphics/VertexFormat.h"
#include "graphics/View.h"

void Graphics_InstallServices() {
    Texture_InstallServices();
    DebugOverlay_InstallServices();
    View_InstallServices();
    Surface_InstallGraphicsServices();
    Surface_InstallBufferHooks();
    Shader_InstallServices();
    VertexFormat_InstallServices();
    VertexBuffer_InstallServices();
    Graphics_Services().profilerBegin = Profiler_PushStep;
    Graphics_Services().profilerEnd = Profiler_PopStep;

    SurfaceServices& s = Surface_Services();
    s.textureCreateBlank = Texture_CreateBlank;
    s.textureGetRecord = Texture_GetRecord;
    s.textureFree = Texture_Free;
    s.textureDraw = Texture_Draw;
    s.textureDrawExt = Texture_DrawExt;
    s.textureDrawPart = Texture_DrawPart;
    s.textureDrawGeneral = Texture_DrawGeneral;
    s.textureDrawTiled = Texture_DrawTiled;
    s.getView = [](float* x, float* y, float* w, float* h, float* angle) {
        *x = g_View.viewX;
        *y = g_View.viewY;
        *w = g_View.viewW;
        *h = g_View.viewH;
        *angle = g_View.viewAngle;
    };
    s.getScriptOrtho = [] { return g_View.scriptOrthographic; };
    s.setScriptOrtho = [](bool on) { g_View.scriptOrthographic = on; };
    s.markVisibleRegionDirty = GR_MarkVisibleRegionDirty;
    RoomDraw_InstallServices();
}
