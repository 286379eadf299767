/*
 * Collects the vertices of one 3-D primitive in the global state and submits them to the vertex
 * batch, or to a recorder when one is set. A begin call resets the count and resolves the texture,
 * the vertex calls fill in default normals, colours or texture coordinates and append, and the end
 * call submits. When the array fills in between, PartialSubmit sends what is held and carries over
 * the vertices that join the next part to it.
 */
#include "graphics/Primitive3D.h"

#include <algorithm>

#include "graphics/Colour.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsRecorder.h"
#include "graphics/Primitives2D.h"
#include "graphics/Texture.h"

Primitive3DState g_Primitive3D;

namespace {
namespace KW_LOCAL {

bool IsKnownKind(int32_t kind) { return kind >= PR_POINTLIST && kind <= PR_TRIANGLEFAN; }

// Lists are cut to whole primitives: a stray vertex would otherwise shift every vertex the
// batch (or a recorder's list) joins after it.
int32_t WholeCount(int32_t kind, int32_t count) {
    // Seven vertices of a triangle list become 6 and five of a line list become 4; strips, fans
    // and points pass unchanged.
    switch (kind) {
        case PR_LINELIST: return count - count % 2;
        case PR_TRIANGLELIST: return count - count % 3;
        default: return count;
    }
}

// Both the end call and a partial submit come through here, so the kind check, the trimming and
// the choice of target apply to each. Nothing is requested when the count makes no primitive.
void Submit(int32_t kind, int32_t count, const BatchVertex36* vertices) {
    if (!IsKnownKind(kind)) return;
    count = WholeCount(kind, count);
    if (Graphics_PrimitiveCount(kind, count) <= 0) return;
    // With a recorder set, the vertices go to it instead of the batch, and the texture of the
    // begin call is not passed on.
    if (g_Primitive3D.recorder != nullptr) {
        GraphicsRecorder_Record(g_Primitive3D.recorder, kind, count, vertices);
        return;
    }
    auto* out = static_cast<BatchVertex36*>(
        Graphics_AllocVerts(kind, Texture_GetRecord(g_Primitive3D.texture), 36, count));
    if (out == nullptr) return;
    std::copy(vertices, vertices + count, out);
}

// The array is full: submits what it holds and starts again with the vertices the
// primitive needs to go on.
void PartialSubmit() {
    // The kept vertices are copied aside first, because the restart overwrites the front of the
    // same array.
    Primitive3DState& p = g_Primitive3D;
    BatchVertex36 keep[3];
    int32_t kept = 0;
    const int32_t n = p.count;
    switch (p.kind) {
        case PR_LINESTRIP:
            // The last point starts the next part, so the line has no gap.
            keep[kept++] = p.vertices[n - 1];
            break;
        case PR_TRIANGLESTRIP:
            // An odd count repeats the second-to-last vertex, which keeps the winding of
            // the triangles that follow.
            if (n % 2 != 0) keep[kept++] = p.vertices[n - 2];
            // The last two vertices are the edge the next triangle is built on. At 1000 vertices
            // these are 998 and 999, and they restart the strip on an even position, as before.
            keep[kept++] = p.vertices[n - 2];
            keep[kept++] = p.vertices[n - 1];
            break;
        case PR_TRIANGLEFAN:
            // Every triangle of a fan needs the first vertex, and the next one also shares the
            // latest.
            keep[kept++] = p.vertices[0];
            keep[kept++] = p.vertices[n - 1];
            break;
        // Lists carry nothing over, since their capacities (999 for triangles, 1000 for lines)
        // hold whole primitives only.
        default: break;
    }
    Submit(p.kind, n, p.vertices);
    std::copy(keep, keep + kept, p.vertices);
    p.count = kept;
}

void AddVertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
    const Primitive3DState& p = g_Primitive3D;
    if (p.entry != nullptr) {
        // Maps 0..1 across the entry to page coordinates: with x 64, cropWidth 32 and a page 256
        // wide, u 0.5 gives (64 + 16) / 256 = 0.3125.
        u = (static_cast<float>(p.entry->x) + static_cast<float>(p.entry->cropWidth) * u) / p.pageWidth;
        v = (static_cast<float>(p.entry->y) + static_cast<float>(p.entry->cropHeight) * v) / p.pageHeight;
    }
    Primitive3D_Append({x, y, z, nx, ny, nz, colour, u, v});
}

}  // namespace KW_LOCAL
}  // namespace

uint32_t Primitive3D_DrawColour() { return g_DrawColour.colour & ~1u; }

uint32_t Primitive3D_OwnColour(uint32_t scriptColour, double alpha) { return Colour_WithAlpha(scriptColour | 1u, alpha); }

void Primitive3D_Append(const BatchVertex36& vertex) {
    Primitive3DState& p = g_Primitive3D;
    // Vertices added before any begin, or under a kind that is never drawn, are dropped at
    // the same capacity, so they can never run past the array.
    if (p.count >= p.capacity) KW_LOCAL::PartialSubmit();
    p.vertices[p.count++] = vertex;
}

// Resets everything except the recorder, which stays in force from one primitive to the next.
void GR_D3D_PrimitiveBegin(int32_t kind, double texture) {
    Primitive3DState& p = g_Primitive3D;
    p.count = 0;
    p.kind = kind;
    p.capacity = kind == PR_TRIANGLELIST ? kPrimitive3DListCapacity : kPrimitive3DCapacity;
    p.texture = -1;
    p.entry = nullptr;
    // A page size of 1 keeps the division in AddVertex defined when an entry's texture record is
    // null.
    p.pageWidth = p.pageHeight = 1.0f;
    const TextureValue value = Texture_ResolveValue(texture);
    if (value.kind == TextureValueKind::Index) {
        p.texture = value.index;
    } else if (value.kind == TextureValueKind::Entry) {
        p.texture = value.index;
        p.entry = value.entry;
        if (const GRTexture* record = Texture_GetRecord(value.index); record != nullptr) {
            p.pageWidth = static_cast<float>(record->Width());
            p.pageHeight = static_cast<float>(record->Height());
        }
    }
}

// The draw colour is read as each vertex is added, so changing it between two calls gives the
// vertices different colours.
void GR_D3D_AddVertex(float x, float y, float z) {
    KW_LOCAL::AddVertex(x, y, z, 0.0f, 0.0f, 0.0f, Primitive3D_DrawColour(), 0.0f, 0.0f);
}

void GR_D3D_AddVertexColour(float x, float y, float z, uint32_t colour, double alpha) {
    KW_LOCAL::AddVertex(x, y, z, 0.0f, 0.0f, 0.0f, Primitive3D_OwnColour(colour, alpha), 0.0f, 0.0f);
}

void GR_D3D_AddVertexTexture(float x, float y, float z, float u, float v) {
    KW_LOCAL::AddVertex(x, y, z, 0.0f, 0.0f, 0.0f, Primitive3D_DrawColour(), u, v);
}

void GR_D3D_AddVertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, double alpha) {
    KW_LOCAL::AddVertex(x, y, z, 0.0f, 0.0f, 0.0f, Primitive3D_OwnColour(colour, alpha), u, v);
}

void GR_D3D_AddVertexNormal(float x, float y, float z, float nx, float ny, float nz) {
    KW_LOCAL::AddVertex(x, y, z, nx, ny, nz, Primitive3D_DrawColour(), 0.0f, 0.0f);
}

void GR_D3D_AddVertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour,
                                  double alpha) {
    KW_LOCAL::AddVertex(x, y, z, nx, ny, nz, Primitive3D_OwnColour(colour, alpha), 0.0f, 0.0f);
}

void GR_D3D_AddVertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    KW_LOCAL::AddVertex(x, y, z, nx, ny, nz, Primitive3D_DrawColour(), u, v);
}

void GR_D3D_AddVertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                         uint32_t colour, double alpha) {
    KW_LOCAL::AddVertex(x, y, z, nx, ny, nz, Primitive3D_OwnColour(colour, alpha), u, v);
}

void GR_D3D_PrimitiveEnd() {
    KW_LOCAL::Submit(g_Primitive3D.kind, g_Primitive3D.count, g_Primitive3D.vertices);
}
