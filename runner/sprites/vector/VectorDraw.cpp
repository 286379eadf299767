// Drawing one frame of a vector sprite into the vertex batch. Clip layers are counted in the
// stencil buffer: a layer increments it where it covers, the objects up to its clip depth are
// drawn where the count equals the number of active layers, and the layer decrements it again
// when it ends. Render and sampler states are put back as they were found.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/Colour.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"
#include "graphics/View.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/Sprite.h"
#include "sprites/vector/VectorData.h"

namespace {
namespace KW_LOCAL {

// Device stencil functions and operations as the render-state cache takes them.
constexpr uint32_t kCompareEqual = 3, kCompareAlways = 8;
constexpr uint32_t kStencilKeep = 1, kStencilIncrement = 7, kStencilDecrement = 8;

int32_t Channel(uint32_t colour, int32_t channel) {
    // channel 0 red, 1 green, 2 blue, 3 alpha of a device colour 0xAARRGGBB
    static constexpr int32_t kShift[4] = {16, 8, 0, 24};
    return static_cast<int32_t>((colour >> kShift[channel]) & 0xFFu);
}

// The transform's terms are whole 32-bit words of the file: the sums are taken in 64 bits.
int32_t Clamp(int64_t v) { return v > 254 ? 255 : (v < 0 ? 0 : static_cast<int32_t>(v)); }

// Nothing is masked here, so the channels must already lie in 0 to 255, as Clamp leaves them; a
// larger red would spill into alpha.
uint32_t Pack(const int32_t c[4]) {
    return (static_cast<uint32_t>(c[3]) << 24) | (static_cast<uint32_t>(c[0]) << 16) |
           (static_cast<uint32_t>(c[1]) << 8) | static_cast<uint32_t>(c[2]);
}

// A solid or line colour through the object's colour transform.
uint32_t SolidColour(const VectorDisplayObject& o, uint32_t fill, uint32_t colour) {
    int32_t c[4];
    for (int32_t ch = 0; ch < 4; ++ch) {
        // The shift divides by 256, not 255, so two full channels give 255 * 255 >> 8 = 254.
        const int32_t tinted = (Channel(fill, ch) * Channel(colour, ch)) >> 8;
        // A multiply term of 256 stands for one, and the add term follows in whole colour steps:
        // tinted 100 with multiply 128 and add 30 gives 50 + 30 = 80. The shift rounds negative
        // products down, where the division in TexturedColour rounds them towards zero.
        c[ch] = Clamp(((int64_t{o.multiply[ch]} * tinted) >> 8) + o.add[ch]);
    }
    return Pack(c);
}

// The colour of a textured fill: no fill colour, only the transform.
uint32_t TexturedColour(const VectorDisplayObject& o, uint32_t colour) {
    int32_t c[4];
    for (int32_t ch = 0; ch < 4; ++ch) c[ch] = Clamp(Channel(colour, ch) * int64_t{o.multiply[ch]} / 256 + o.add[ch]);
    return Pack(c);
}

struct Point {
    float x, y;
};

// A unit step along x goes to (a, b) and one along y to (c, d); the translation is added last.
// Emitter::Room relies on this split.
Point Apply(const VectorMatrix& m, float x, float y) { return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty}; }

// One list of triangles (a fill or a line) with its fringe.
struct Surface {
    // The lists are borrowed from the mesh, which must outlive the Surface. Coordinates lie as x,
    // y pairs, vertex i at 2i and 2i + 1.
    const std::vector<float>* vertices;
    const std::vector<uint16_t>* triangles;
    const std::vector<uint16_t>* fringeEdges;
    const std::vector<float>* fringeOffsets;
};

// Turns one surface at a time into loose triangles. Matrix, fringe and depth are set first, then
// Build fills the buffers and Send hands them to the batch. The next Build overwrites them, so a
// surface must be sent before another is built.
struct Emitter {
    VectorMatrix object;
    float fringe = 0;  // 0: no fringe
    float depth = 0;
    std::vector<Point> transformed;
    std::vector<BatchVertex24> out;

    // Vertex i of the surface, or its fringe vertex, in room space and untransformed.
    Point Local(const Surface& s, uint16_t i, bool outer) const {
        float x = (*s.vertices)[size_t{i} * 2], y = (*s.vertices)[size_t{i} * 2 + 1];
        if (outer) {
            x += fringe * (*s.fringeOffsets)[size_t{i} * 2];
            y += fringe * (*s.fringeOffsets)[size_t{i} * 2 + 1];
        }
        return {x, y};
    }
    Point Room(const Surface& s, uint16_t i, bool outer) const {
        Point p = transformed[i];
        if (outer) {
            const float ox = fringe * (*s.fringeOffsets)[size_t{i} * 2];
            const float oy = fringe * (*s.fringeOffsets)[size_t{i} * 2 + 1];
            // The offset goes through the linear part of the matrix alone, as the translation is
            // already in the transformed point. The sum equals Apply on the point that Local
            // gives.
            p.x += object.a * ox + object.c * oy;
            p.y += object.b * ox + object.d * oy;
        }
        return p;
    }

    // Builds the triangles of the surface (fringe first) in `out`.
    void Build(const Surface& s, uint32_t inner, uint32_t outerColour, const VectorMatrix* texture) {
        out.clear();
        const size_t n = s.vertices->size() / 2;
        transformed.resize(n);
        for (size_t i = 0; i < n; ++i)
            transformed[i] = Apply(object, (*s.vertices)[i * 2], (*s.vertices)[i * 2 + 1]);
        auto put = [&](uint16_t i, bool outer) {
            const Point p = Room(s, i, outer);
            BatchVertex24 v{p.x, p.y, depth, outer ? outerColour : inner, 0.0f, 0.0f};
            if (texture != nullptr) {
                const Point l = Local(s, i, outer);
                // Texture coordinates come from the untransformed position, fringe offset
                // included, so the image carries on across the fringe.
                const Point uv = Apply(*texture, l.x, l.y);
                v.u = uv.x, v.v = uv.y;
            }
            out.push_back(v);
        };
        if (fringe != 0.0f) {
            for (size_t e = 0; e + 1 < s.fringeEdges->size(); e += 2) {
                const uint16_t i = (*s.fringeEdges)[e], j = (*s.fringeEdges)[e + 1];
                // An edge and its moved copy form a quad of two triangles. The edge carries the
                // inner colour and the copy the outer one, so the colour fades between them.
                put(i, false), put(j, false), put(i, true);
                put(i, true), put(j, false), put(j, true);
            }
        }
        for (uint16_t i : *s.triangles) put(i, false);
    }

    // Sends `out` to the batch in pieces the batch holds; the triangles written.
    int32_t Send(GRTexture* texture) const {
        // Rounded down to whole triangles so that none is split between two pieces: a limit of
        // 1000 gives 999. The limit must be at least 3, or the loop would not advance.
        const size_t piece = static_cast<size_t>(Graphics_GetMaxBatchVertices() / 3 * 3);
        for (size_t at = 0; at < out.size(); at += piece) {
            const size_t n = std::min(piece, out.size() - at);
            if (texture == nullptr) {
                auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_TRIANGLELIST, nullptr, 16, int32_t(n)));
                if (v == nullptr) return 0;
                for (size_t k = 0; k < n; ++k) v[k] = {out[at + k].x, out[at + k].y, out[at + k].z, out[at + k].colour};
            } else {
                auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, texture, 24, int32_t(n)));
                if (v == nullptr) return 0;
                std::copy(out.begin() + long(at), out.begin() + long(at + n), v);
            }
        }
        return static_cast<int32_t>(out.size() / 3);
    }
};

// The fringe width for the object's matrix: the level over half the larger screen length of
// one unit of the shape along x or y.
float FringeWidth(const VectorMatrix& m) {
    const float level = Display_VectorAALevel();
    const GfxMatrix wvp = GR_D3D_GetMatrix(kMatrixWorldViewProjection);
    float portW = 0, portH = 0;
    // With no device the port stays 0 by 0, both lengths come out 0 and the plain level is
    // returned.
    if (g_pGfxDevice != nullptr) {
        const GfxViewport port = g_pGfxDevice->GetViewport();
        portW = static_cast<float>(port.Width), portH = static_cast<float>(port.Height);
    }
    // Projects a point with the perspective divide. Clip space spans -1 to 1, so scaling by the
    // full port size gives twice the pixel distance; the halving below makes up for it.
    auto screen = [&](float x, float y) {
        const Point p = Apply(m, x, y);
        const float cx = p.x * wvp.m[0][0] + p.y * wvp.m[1][0] + wvp.m[3][0];
        const float cy = p.x * wvp.m[0][1] + p.y * wvp.m[1][1] + wvp.m[3][1];
        const float cw = p.x * wvp.m[0][3] + p.y * wvp.m[1][3] + wvp.m[3][3];
        return cw != 0.0f ? Point{cx / cw * portW, cy / cw * portH} : Point{0, 0};
    };
    const Point o = screen(0, 0), ux = screen(1, 0), uy = screen(0, 1);
    const float lx = std::hypot(ux.x - o.x, ux.y - o.y), ly = std::hypot(uy.x - o.x, uy.y - o.y);
    const float half = std::max(lx, ly) / 2.0f;
    // Dividing turns a width in pixels into shape units, so the fringe keeps its screen width
    // under scaling. If a unit covers 0.05 pixel, a level of 1 gives 1 / 0.05 = 20 units.
    return half == 0.0f ? level : level / half;
}

void SetAddressing(bool repeat) {
    RenderStateCache::SetSamplerState(0, SK_ADDRESSU, repeat ? 0u : 1u);
    RenderStateCache::SetSamplerState(0, SK_ADDRESSV, repeat ? 0u : 1u);
}

// Draws the fills and lines of one object under whatever stencil and write states the caller has
// set. A clip layer passes through here twice, once to raise the count and once to lower it, so
// the geometry must depend on nothing that changes between the two calls.
int32_t EmitShape(const VectorData& data, const VectorDisplayObject& o, const VectorMatrix& instance,
                  uint32_t withAlpha, uint32_t withoutAlpha, bool fringe) {
    if (!o.drawn) return 0;
    const VectorItem& item = data.items[static_cast<size_t>(o.item)];
    if (item.type != VECTOR_ITEM_SHAPE) return 0;
    Emitter e;
    // The object's matrix places the shape within the frame, then the instance matrix takes the
    // frame to the room.
    e.object = VectorMatrix_Multiply(o.matrix, instance);
    e.fringe = fringe ? FringeWidth(e.object) : 0.0f;
    e.depth = g_DrawState.currentDepth;
    int32_t triangles = 0;
    VectorMatrix gradientMatrix;
    // Maps the gradient square, -16384 to 16384 on both axes, to texture coordinates: -16384 /
    // 32768 + 0.5 = 0 and 16384 / 32768 + 0.5 = 1.
    gradientMatrix.a = gradientMatrix.d = 1.0f / 32768.0f;
    gradientMatrix.tx = gradientMatrix.ty = 0.5f;
    for (const VectorSubshape& s : item.subshapes)
        for (const VectorMesh& m : s.meshes) {
            if (m.fillStyle >= 0 && !m.fillTriangles.empty()) {
                const Surface fill{&m.fillVertices, &m.fillTriangles, &m.fillFringeEdges, &m.fillFringeOffsets};
                const VectorFillStyle& style = s.fills[static_cast<size_t>(m.fillStyle)];
                if (style.kind == VECTOR_FILL_SOLID) {
                    e.Build(fill, SolidColour(o, style.colour, withAlpha), SolidColour(o, style.colour, withoutAlpha),
                            nullptr);
                    triangles += e.Send(nullptr);
                } else if (style.kind == VECTOR_FILL_GRADIENT || style.kind == VECTOR_FILL_BITMAP) {
                    int32_t texture = -1;
                    VectorMatrix uv;
                    bool repeat = false;
                    if (style.kind == VECTOR_FILL_GRADIENT) {
                        texture = style.gradient.texture;
                        uv = VectorMatrix_Multiply(style.gradient.matrix, gradientMatrix);
                    } else if (style.bitmapItem >= 0) {
                        texture = data.items[static_cast<size_t>(style.bitmapItem)].texture;
                        repeat = style.bitmapFillType == 0 || style.bitmapFillType == 2;
                    }
                    const TextureSlot* slot = Texture_GetSlot(texture);
                    if (slot == nullptr) continue;
                    // The bitmap's matrix yields texels, and the slot's reciprocal size brings
                    // these to the range 0 to 1: texel 32 of a texture 64 wide becomes 0.5.
                    if (style.kind == VECTOR_FILL_BITMAP) {
                        VectorMatrix scale;
                        scale.a = slot->reciprocalWidth;
                        scale.d = slot->reciprocalHeight;
                        uv = VectorMatrix_Multiply(style.matrix, scale);
                    }
                    SetAddressing(repeat);
                    e.Build(fill, TexturedColour(o, withAlpha), TexturedColour(o, withoutAlpha), &uv);
                    triangles += e.Send(slot->record);
                }
            }
            if (m.lineStyle >= 0 && !m.lineTriangles.empty()) {
                const Surface line{&m.lineVertices, &m.lineTriangles, &m.lineFringeEdges, &m.lineFringeOffsets};
                const uint32_t colour = s.lineColours[static_cast<size_t>(m.lineStyle)];
                e.Build(line, SolidColour(o, colour, withAlpha), SolidColour(o, colour, withoutAlpha), nullptr);
                triangles += e.Send(nullptr);
            }
        }
    return triangles;
}

// VectorSprite_Draw fills this by position and the fields share one type, so a new order here must
// be matched there; the compiler would not notice a mismatch.
struct SavedStates {
    uint32_t addressU, addressV, reference, enable, function, pass, colourWrite, depthWrite;
};

// Layer passes give 0 for both writes, so they change the count and leave colour and depth alone.
// The reference value and the enable flag are set separately.
void SetStencil(uint32_t function, uint32_t pass, uint32_t colourWrite, uint32_t depthWrite) {
    RenderStateCache::SetRenderState(RS_STENCILFUNC, function);
    RenderStateCache::SetRenderState(RS_STENCILPASS, pass);
    RenderStateCache::SetRenderState(RS_COLORWRITEENABLE, colourWrite);
    RenderStateCache::SetRenderState(RS_ZWRITEENABLE, depthWrite);
}

}  // namespace KW_LOCAL
}  // namespace

// Builds the matrix from shape units to the room, then walks the frame's objects in list order,
// keeping the open clip layers in step with the stencil count. The list is expected in rising
// depth, because a layer is closed for good at the first object beyond its clip depth. A sprite
// without items or frames returns before a state is touched.
void VectorSprite_Draw(const CSprite* sprite, int32_t frame, float xorigin, float yorigin, float x, float y,
                       float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    using namespace KW_LOCAL;
    VectorData* data = static_cast<VectorData*>(sprite->m_pVectorItems);
    if (data == nullptr || data->items.empty() || data->frames.empty()) return;
    VectorData_CreateTextures(data);

    const SavedStates saved{RenderStateCache::GetSamplerState(0, SK_ADDRESSU),
                            RenderStateCache::GetSamplerState(0, SK_ADDRESSV),
                            RenderStateCache::GetRenderState(RS_STENCILREF),
                            RenderStateCache::GetRenderState(RS_STENCILENABLE),
                            RenderStateCache::GetRenderState(RS_STENCILFUNC),
                            RenderStateCache::GetRenderState(RS_STENCILPASS),
                            RenderStateCache::GetRenderState(RS_COLORWRITEENABLE),
                            RenderStateCache::GetRenderState(RS_ZWRITEENABLE)};

    const int32_t count = static_cast<int32_t>(data->frames.size());
    // Wraps the frame number into the list, negative ones included: with 5 frames, -1 gives (-1 +
    // 5) % 5 = 4 and 7 gives 2.
    const VectorFrame& f = data->frames[static_cast<size_t>(((frame % count) + count) % count)];

    const uint32_t withAlpha = Colour_WithAlpha(colour, alpha);
    // The outer edge of the fringe takes the tint with alpha 0, so it fades out. The object's add
    // term is applied later and can raise that alpha.
    const uint32_t withoutAlpha = GR_SwapRedBlue(colour) & 0xFFFFFFu;

    // Shape units are twentieths of a pixel.
    VectorMatrix instance;
    // Moves the sprite's origin to 0, an origin of 16 pixels being a shift of -320 units. This has
    // to precede scaling and rotation, which then work about that point.
    instance.tx = -xorigin * 20.0f, instance.ty = -yorigin * 20.0f;
    VectorMatrix scale;
    scale.a = 0.05f * xscale, scale.d = 0.05f * yscale;
    instance = VectorMatrix_Multiply(instance, scale);
    const float radians = angle * kDegreesToRadians, c = std::cos(radians), s = std::sin(radians);
    VectorMatrix rotate;
    rotate.a = c, rotate.c = s, rotate.b = -s, rotate.d = c;
    instance = VectorMatrix_Multiply(instance, rotate);
    instance.tx += x, instance.ty += y;

    const bool fringe = Display_VectorAAEnabled();
    // Open layers, oldest first. The pointers lead into the frame's object list, which does not
    // change while drawing; the size is the count a visible pixel must hold.
    std::vector<const VectorDisplayObject*> clips;
    for (const VectorDisplayObject& o : f.objects) {
        // Layers that end below this object come off the count, in the order they were added.
        for (auto it = clips.begin(); it != clips.end();) {
            // The clip depth is inclusive: a layer with clip depth 5 still clips an object at
            // depth 5 and ends before one at depth 6.
            if ((*it)->clipDepth >= o.depth) {
                ++it;
                continue;
            }
            // Drawing the same triangles with the decrement takes back what this layer added, so
            // layers may end in a different order than they began.
            SetStencil(kCompareAlways, kStencilDecrement, 0, 0);
            EmitShape(*data, **it, instance, withAlpha, withoutAlpha, false);
            it = clips.erase(it);
            // Set after the erase, so the size no longer includes the ended layer.
            RenderStateCache::SetRenderState(RS_STENCILREF, static_cast<uint32_t>(clips.size()));
            SetStencil(kCompareEqual, kStencilKeep, saved.colourWrite, saved.depthWrite);
        }
        if (o.clipDepth >= 1) {
            clips.push_back(&o);
            RenderStateCache::SetRenderState(RS_STENCILENABLE, 1);
            // The layer counts wherever it covers, inside the other layers or not. With two open,
            // a pixel under both holds 2 and passes, while a pixel under one holds 1 and fails.
            SetStencil(kCompareAlways, kStencilIncrement, 0, 0);
            // A layer is drawn without a fringe, whose quads would raise the count beyond the
            // shape's edge and widen the clip.
            EmitShape(*data, o, instance, withAlpha, withoutAlpha, false);
            RenderStateCache::SetRenderState(RS_STENCILREF, static_cast<uint32_t>(clips.size()));
            SetStencil(kCompareEqual, kStencilKeep, saved.colourWrite, saved.depthWrite);
            continue;
        }
        if (clips.empty()) RenderStateCache::SetRenderState(RS_STENCILENABLE, 0);
        EmitShape(*data, o, instance, withAlpha, withoutAlpha, fringe);
    }
    // Layers that reach to the last object are still in the count and have to come off before the
    // next use of the stencil.
    for (const VectorDisplayObject* layer : clips) {
        SetStencil(kCompareAlways, kStencilDecrement, 0, 0);
        EmitShape(*data, *layer, instance, withAlpha, withoutAlpha, false);
    }

    RenderStateCache::SetSamplerState(0, SK_ADDRESSU, saved.addressU);
    RenderStateCache::SetSamplerState(0, SK_ADDRESSV, saved.addressV);
    RenderStateCache::SetRenderState(RS_STENCILREF, saved.reference);
    RenderStateCache::SetRenderState(RS_STENCILENABLE, saved.enable);
    SetStencil(saved.function, saved.pass, saved.colourWrite, saved.depthWrite);
}
