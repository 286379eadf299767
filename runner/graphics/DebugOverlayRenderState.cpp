// The overlay's screen-space drawing state: an orthographic view of the whole back buffer,
// no culling, depth, lighting or fog, alpha blending on, the world the identity and the debug
// font on stage 0; everything but the world goes back as it was afterwards.
#include "graphics/DebugOverlay.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Matrix.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

struct SavedState {
    uint32_t zEnable = 0, cullMode = 0, lighting = 0, fog = 0;
    GfxMatrix view{}, projection{};
    bool orthographic = false;
};
SavedState s_Saved;

// Puts a matrix into the store as it is: the overlay's projection goes without the half-pixel
// shift of 2-D drawing (its view makes its own), and a projection kept earlier already holds
// its shift.
void PutMatrix(int32_t kind, const GfxMatrix& matrix) {
    const bool halfPixel = g_View.halfPixel;
    g_View.halfPixel = false;
    GR_D3D_SetMatrix(kind, matrix);
    g_View.halfPixel = halfPixel;
}

}  // namespace KW_LOCAL
}  // namespace

void DebugOverlay_SaveRenderState() {
    using namespace KW_LOCAL;
    GraphicsFlush();
    s_Saved.zEnable = RenderStateCache::GetRenderState(RS_ZENABLE);
    s_Saved.cullMode = RenderStateCache::GetRenderState(RS_CULLMODE);
    s_Saved.lighting = RenderStateCache::GetRenderState(RS_LIGHTING);
    s_Saved.fog = RenderStateCache::GetRenderState(RS_FOGENABLE);
    s_Saved.view = GR_D3D_GetMatrix(MK_VIEW);
    s_Saved.projection = GR_D3D_GetMatrix(MK_PROJECTION);
    s_Saved.orthographic = g_View.scriptOrthographic;

    const int32_t width = g_Display.backBufferWidth, height = g_Display.backBufferHeight;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    GfxMatrix view = Matrix_Identity();
    view.m[3][0] = -static_cast<float>(width / 2) - (width > 0 ? 1.0f / w : 0.0f);
    view.m[3][1] = -static_cast<float>(height / 2) + (height > 0 ? 1.0f / h : 0.0f);
    view.m[3][2] = 16000.0f;
    GR_D3D_SetMatrix(MK_VIEW, view);
    PutMatrix(MK_PROJECTION, Matrix_BuildOrtho(w, -h, 1.0f, 32000.0f));
    g_View.scriptOrthographic = true;

    RenderStateCache::SetRenderState(RS_CULLMODE, 0);
    RenderStateCache::SetRenderState(RS_ZENABLE, 0);
    RenderStateCache::SetRenderState(RS_LIGHTING, 0);
    RenderStateCache::SetRenderState(RS_FOGENABLE, 0);
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 1);
    GR_D3D_SetMatrix(MK_WORLD, Matrix_Identity());
    GR_D3D_SetTexture(0, DebugOverlay_FontRecord());
}

void DebugOverlay_RestoreRenderState() {
    using namespace KW_LOCAL;
    GraphicsFlush();
    GR_D3D_SetTexture(0, nullptr);
    RenderStateCache::SetRenderState(RS_ZENABLE, s_Saved.zEnable);
    RenderStateCache::SetRenderState(RS_CULLMODE, s_Saved.cullMode);
    RenderStateCache::SetRenderState(RS_LIGHTING, s_Saved.lighting);
    RenderStateCache::SetRenderState(RS_FOGENABLE, s_Saved.fog);
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 1);
    PutMatrix(MK_PROJECTION, s_Saved.projection);
    PutMatrix(MK_VIEW, s_Saved.view);
    g_View.scriptOrthographic = s_Saved.orthographic;
}

void DebugOverlay_FillRect(float x, float y, float width, float height, uint32_t colour) {
    auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLESTRIP, nullptr, 24, 4));
    if (v == nullptr) return;
    v[0] = BatchVertex24{x, y + height, 0.0f, colour, 0.0f, 0.0f};
    v[1] = BatchVertex24{x, y, 0.0f, colour, 0.0f, 0.0f};
    v[2] = BatchVertex24{x + width, y + height, 0.0f, colour, 0.0f, 0.0f};
    v[3] = BatchVertex24{x + width, y, 0.0f, colour, 0.0f, 0.0f};
}
