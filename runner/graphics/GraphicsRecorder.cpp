/*
 * Turns submitted primitives into triangle, line and point lists, then draws them from memory as
 * often as asked. Recording only appends, and recolouring rewrites the vertices in place. Drawing
 * goes to the device directly, around the batch, so it flushes the batch first, sends the pending
 * states, and puts the world matrix and repeat back at the end. The triangles pass through a
 * culling step whose runs are kept in the recorder and rebuilt when the triangle count changes.
 */
#include "graphics/GraphicsRecorder.h"

#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

void Append(std::vector<BatchVertex36>* list, const BatchVertex36& a, const BatchVertex36& b) {
    list->push_back(a);
    list->push_back(b);
}

void Append(std::vector<BatchVertex36>* list, const BatchVertex36& a, const BatchVertex36& b,
            const BatchVertex36& c) {
    list->push_back(a);
    list->push_back(b);
    list->push_back(c);
}

// Matches by value alone: a vertex given its own colour that happens to equal the recorded one
// changes too.
void Recolour(std::vector<BatchVertex36>* list, uint32_t from, uint32_t to) {
    for (BatchVertex36& v : *list) {
        if (v.colour == from) v.colour = to;
    }
}

void DrawList(uint32_t type, const std::vector<BatchVertex36>& list) {
    if (list.empty()) return;
    const int32_t primitives = Graphics_PrimitiveCount(static_cast<int32_t>(type), static_cast<int32_t>(list.size()));
    if (primitives <= 0) return;
    g_pGfxDevice->SetFVF(GFX_FVF_BATCH36);
    g_pGfxDevice->DrawPrimitiveUP(type, static_cast<uint32_t>(primitives), list.data(), sizeof(BatchVertex36));
}

// The triangles to send: those that can reach the viewport when the fixed function places
// them, else the whole list.
const std::vector<BatchVertex36>& TrianglesToSend(GraphicsRecorder* r) {
    // Static so that the returned reference outlives the call; the next gather reuses it, so the
    // result has to be drawn before this is called again.
    static std::vector<BatchVertex36> shown;
    if (r->triangles.empty() || g_pGfxDevice->GetProgram() != nullptr) return r->triangles;
    GfxMatrix world, view, projection;
    if (!g_pGfxDevice->GetTransform(GFX_TS_WORLD, &world) || !g_pGfxDevice->GetTransform(GFX_TS_VIEW, &view) ||
        !g_pGfxDevice->GetTransform(GFX_TS_PROJECTION, &projection)) {
        return r->triangles;
    }
    // A differing count is the sign of stale runs: 300 vertices need runs for 100 triangles. An
    // edit that moved vertices without changing the count would go unnoticed.
    if (r->triangleRuns.triangles != r->triangles.size() / 3) TriangleRuns_Build(&r->triangleRuns, r->triangles);
    // The product as the device forms it for its vertex stage.
    const GfxMatrix worldViewProjection = GfxMatrix_Multiply(GfxMatrix_Multiply(world, view), projection);
    const GfxViewport port = g_pGfxDevice->GetViewport();
    const ClipVolume volume = ClipVolume_Make(worldViewProjection, port.Width, port.Height);
    return ModelCulling_Gather(volume, r->triangleRuns, r->triangles, &shown) ? shown : r->triangles;
}

}  // namespace KW_LOCAL
}  // namespace

void GraphicsRecorder_Record(GraphicsRecorder* r, int32_t kind, int32_t n, const BatchVertex36* p) {
    using namespace KW_LOCAL;
    switch (kind) {
        case PR_POINTLIST: r->points.insert(r->points.end(), p, p + n); break;
        // A leftover vertex is dropped, or it would pair with the first vertex of the next list: 5
        // vertices add 4.
        case PR_LINELIST: r->lines.insert(r->lines.end(), p, p + n - n % 2); break;
        case PR_LINESTRIP:
            for (int32_t i = 0; i + 1 < n; ++i) Append(&r->lines, p[i], p[i + 1]);
            break;
        case PR_TRIANGLELIST: r->triangles.insert(r->triangles.end(), p, p + n - n % 3); break;
        case PR_TRIANGLESTRIP:
            for (int32_t i = 0; i + 2 < n; ++i) {
                if (i % 2 == 0) {
                    Append(&r->triangles, p[i], p[i + 1], p[i + 2]);
                } else {
                    // Read backwards to keep the winding: a strip of 4 gives 0, 1, 2 and then 3,
                    // 2, 1.
                    Append(&r->triangles, p[i + 2], p[i + 1], p[i]);
                }
            }
            break;
        case PR_TRIANGLEFAN:
            for (int32_t i = 0; i + 2 < n; ++i) Append(&r->triangles, p[0], p[i + 1], p[i + 2]);
            break;
        default: break;
    }
}

void GraphicsRecorder_Recolour(GraphicsRecorder* r, uint32_t colour) {
    using namespace KW_LOCAL;
    const uint32_t to = colour & ~1u;
    Recolour(&r->triangles, r->recordedColour, to);
    Recolour(&r->lines, r->recordedColour, to);
    Recolour(&r->points, r->recordedColour, to);
    r->recordedColour = to;
}

void Model_DrawVertexBuffers(GraphicsRecorder* r, float x, float y, float z) {
    using namespace KW_LOCAL;
    if (g_pGfxDevice == nullptr) return;
    // Vertices already batched belong under the old world matrix, so they are drawn before it
    // changes.
    GraphicsFlush();
    const GfxMatrix world = GR_D3D_GetMatrix(MK_WORLD);
    // The translation comes first, so the world matrix acts on it too: x = 10 under a world scale
    // of 2 lands at 20.
    GR_D3D_SetMatrix(MK_WORLD, Matrix_Multiply(Matrix_BuildTranslation(x, y, z), world));
    GR_MarkVisibleRegionDirty();
    const bool repeat = GR_GetRepeat();
    GR_SetRepeat(true);
    // The lists are drawn on the device directly: the states set since the last draw (the
    // repeat above among them) are sent first.
    RenderStateCache::Flush();
    // -1, and a value that names neither a texture nor an entry, resolve to index -1: none.
    GR_D3D_SetTexture(g_DrawState.baseTextureStage, Texture_GetRecord(Texture_ResolveValue(r->textureKey).index));
    DrawList(GFX_PT_TRIANGLELIST, TrianglesToSend(r));
    DrawList(GFX_PT_LINELIST, r->lines);
    DrawList(GFX_PT_POINTLIST, r->points);
    Graphics_EndBatchForDirectDraw();
    GR_SetRepeat(repeat);
    GR_D3D_SetMatrix(MK_WORLD, world);
    GR_MarkVisibleRegionDirty();
}
