/*
 * Draws 2-D points, lines, triangles, rectangles, ellipses, rounded rectangles, arrows, buttons
 * and health bars by writing vertices straight into the shared vertex batch. Shapes without
 * colours of their own use the device colour in g_DrawColour; the coloured forms convert theirs
 * with the current draw alpha first. Round shapes read the cosine and sine tables that
 * GR_SetCirclePrecision fills, so these must exist before the first one is drawn. User primitives
 * are instead gathered in a static array between begin and end, and reach the batch as one
 * request. Each vertex takes the depth current when it is written.
 */
#include "graphics/Primitives2D.h"

#include <algorithm>
#include <cmath>

#include "core/RuntimeError.h"
#include "graphics/Colour.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"

DrawColourState g_DrawColour;

namespace {
namespace KW_LOCAL {

constexpr float kOx = kPrimitiveOffset;
constexpr float kOy = kPrimitiveOffset;

// The one user primitive being built. Begin resets it, the vertex calls fill it and end copies it
// to the batch, so primitives cannot be nested.
struct UserPrimitive {
    int32_t kind = 0;
    int32_t texture = -1;
    TexturePageEntry* entry = nullptr;
    float pageWidth = 1.0f;
    float pageHeight = 1.0f;
    int32_t count = 0;
    BatchVertex24 vertices[kUserPrimitiveMaxVertices];
};
UserPrimitive s_Primitive;

// Its constructor sets the default colour and fills the circle tables during static
// initialisation. g_DrawColour is defined earlier in the same file and is therefore constructed
// first.
struct DrawColourStart {
    DrawColourStart() { GR_Draw_Init(); }
};
DrawColourStart s_DrawColourStart;

float Depth() { return g_DrawState.currentDepth; }

// Space for untextured 16-byte vertices holding position, depth and colour. The result can be
// null, and callers then skip the shape.
BatchVertex16* Alloc16(int32_t type, int32_t n) {
    return static_cast<BatchVertex16*>(Graphics_AllocVerts(type, nullptr, 16, n));
}

// The 24-byte format adds texture coordinates; the shapes here pass no texture and Put24 writes
// zeros for them.
BatchVertex24* Alloc24(int32_t type, int32_t n) {
    return static_cast<BatchVertex24*>(Graphics_AllocVerts(type, nullptr, 24, n));
}

void Put16(BatchVertex16* v, float x, float y, uint32_t colour) { *v = {x, y, Depth(), colour}; }

void Put24(BatchVertex24* v, float x, float y, uint32_t colour) { *v = {x, y, Depth(), colour, 0.0f, 0.0f}; }

// Tells edges that fall exactly on a whole coordinate, which the coloured and rounded rectangles
// then move by 0.01.
bool IsWhole(float v) { return std::floor(v) == v; }

void SortPair(float* a, float* b) {
    if (*a > *b) std::swap(*a, *b);
}

void TwoPointLine(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    BatchVertex16* v = Alloc16(PR_LINELIST, 2);
    if (v == nullptr) return;
    Put16(&v[0], x1 + kOx, y1 + kOy, c1);
    Put16(&v[1], x2 + kOx, y2 + kOy, c2);
}

// Draws the line as a four-cornered fan, with c1 on both corners at the start and c2 on both at
// the end.
void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    const float length = std::sqrt((y2 - y1) * (y2 - y1) + (x2 - x1) * (x2 - x1));
    // A line without length has no direction to widen along, and the divisions below would be by
    // zero.
    if (length == 0.0f) return;
    const float X1 = x1 + kOx, Y1 = y1 + kOy, X2 = x2 + kOx, Y2 = y2 + kOy;
    // (-t, u) is the line's perpendicular scaled to half the width. From (0, 0) to (10, 0) with
    // width 4, t is 0 and u is 10 * 2 / 10 = 2, so the corners lie 2 to either side.
    const float t = (y2 - y1) * (width / 2.0f) / length;
    const float u = (x2 - x1) * (width / 2.0f) / length;
    BatchVertex16* v = Alloc16(PR_TRIANGLEFAN, 4);
    if (v == nullptr) return;
    Put16(&v[0], X1 - t, Y1 + u, c1);
    Put16(&v[1], X2 - t, Y2 + u, c2);
    Put16(&v[2], X2 + t, Y2 - u, c2);
    Put16(&v[3], X1 + t, Y1 - u, c1);
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              bool outline) {
    if (outline) {
        BatchVertex24* v = Alloc24(PR_LINESTRIP, 4);
        if (v == nullptr) return;
        Put24(&v[0], x1, y1, c1);
        Put24(&v[1], x2, y2, c2);
        Put24(&v[2], x3, y3, c3);
        // The strip returns to the first corner, as otherwise the third side would be missing.
        Put24(&v[3], x1, y1, c1);
    } else {
        BatchVertex24* v = Alloc24(PR_TRIANGLELIST, 3);
        if (v == nullptr) return;
        Put24(&v[0], x1, y1, c1);
        Put24(&v[1], x2, y2, c2);
        Put24(&v[2], x3, y3, c3);
    }
}

// A filled rectangle whose right and bottom edges carry the offset (corners sorted).
void FilledRectangle(float x1, float y1, float x2, float y2, uint32_t colour) {
    // Callers must pass sorted corners, because the offset has to land on the right and bottom
    // edges. The six vertices are two triangles sharing the diagonal from the top left to the
    // bottom right.
    const float X2 = x2 + kOx, Y2 = y2 + kOy;
    BatchVertex24* v = Alloc24(PR_TRIANGLELIST, 6);
    if (v == nullptr) return;
    Put24(&v[0], x1, y1, colour);
    Put24(&v[1], X2, y1, colour);
    Put24(&v[2], X2, Y2, colour);
    Put24(&v[3], X2, Y2, colour);
    Put24(&v[4], x1, Y2, colour);
    Put24(&v[5], x1, y1, colour);
}

// Device colours for the corners.
void ColouredRectangle(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                       bool outline) {
    float X2 = x2 + kOx, Y2 = y2 + kOy;
    // Sorting moves the coordinates but not the colours: c1 goes to the top left, c2 to the top
    // right, c3 to the bottom right and c4 to the bottom left, whichever way round the corners
    // were given.
    SortPair(&x1, &X2);
    SortPair(&y1, &Y2);
    // A right edge that comes out at exactly 20 becomes 20.01, so it no longer sits on a whole
    // coordinate.
    if (IsWhole(X2)) X2 += 0.01f;
    if (IsWhole(Y2)) Y2 += 0.01f;
    // Five vertices serve both forms. As a strip the last one closes the loop; as a fan it only
    // adds a triangle without area.
    BatchVertex24* v = Alloc24(outline ? PR_LINESTRIP : PR_TRIANGLEFAN, 5);
    if (v == nullptr) return;
    Put24(&v[0], x1, y1, c1);
    Put24(&v[1], X2, y1, c2);
    Put24(&v[2], X2, Y2, c3);
    Put24(&v[3], x1, Y2, c4);
    Put24(&v[4], x1, y1, c1);
}

// Builds the outline from four quarter arcs, one per corner. The straight sides arise by
// themselves, as the end of one arc is joined to the start of the next.
void RoundRectBase(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
                   bool outline) {
    const float X1 = x1 + kOx, Y1 = y1 + kOy, X2 = x2 + kOx, Y2 = y2 + kOy;
    const float cx = (X1 + X2) / 2.0f, cy = (Y1 + Y2) / 2.0f;
    const float W = std::fabs(X2 - X1), H = std::fabs(Y2 - Y1);
    // rx and ry are the full width and height of a corner's ellipse, not radii. Limiting them to
    // the rectangle's size keeps the corner centres from crossing.
    rx = std::min(rx, W);
    ry = std::min(ry, H);
    // Distance from the middle to the corner centres: with W 100 and rx 20, dx is 50 - 10 = 40,
    // and the arc's own 10 reaches the edge at 50.
    const float dx = W / 2.0f - rx / 2.0f, dy = H / 2.0f - ry / 2.0f;
    const int32_t n = g_DrawColour.circlePrecision, q = n / 4;
    // One slot for the centre, n + 4 for the arcs and one to close. With n 24 each arc has 7
    // points, so 1 + 28 + 1 = 30. This holds only while n is a multiple of 4.
    const int32_t total = n + 6;
    BatchVertex24* v = Alloc24(outline ? PR_LINESTRIP : PR_TRIANGLEFAN, total);
    if (v == nullptr) return;
    const float cornerX[4] = {cx + dx, cx - dx, cx - dx, cx + dx};
    const float cornerY[4] = {cy + dy, cy + dy, cy - dy, cy - dy};
    int32_t w = 1;
    for (int32_t arc = 0; arc < 4; ++arc) {
        // Both ends are included, so a boundary angle is written twice, once around each of the
        // two neighbouring corner centres.
        for (int32_t i = arc * q; i <= (arc + 1) * q; ++i) {
            Put24(&v[w++], g_DrawColour.cosTable[i] * rx / 2.0f + cornerX[arc],
                  g_DrawColour.sinTable[i] * ry / 2.0f + cornerY[arc], edge);
        }
    }
    v[w] = v[1];
    if (outline) {
        // A strip has no centre; repeating the first arc point fills the slot with a line of no
        // length.
        v[0] = v[1];
    } else {
        Put24(&v[0], cx, cy, centre);
    }
}

void RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
               bool outline) {
    // Sorting and the 0.01 step come before the offset here, whereas ColouredRectangle adds the
    // offset first.
    SortPair(&x1, &x2);
    SortPair(&y1, &y2);
    if (IsWhole(x2)) x2 += 0.01f;
    if (IsWhole(y2)) y2 += 0.01f;
    RoundRectBase(x1, y1, x2, y2, rx, ry, centre, edge, outline);
}

void AddPrimitiveVertex(float x, float y, uint32_t colour, float u, float v) {
    // Vertices beyond the array's size are dropped without an error, so the primitive ends with
    // those already held.
    if (s_Primitive.count >= kUserPrimitiveMaxVertices) return;
    if (s_Primitive.entry != nullptr) {
        const TexturePageEntry* e = s_Primitive.entry;
        // Texture coordinates run 0..1 across the entry and are turned into page coordinates: x
        // 100, cropWidth 50 and a 200-wide page map u 1 to 150 / 200 = 0.75.
        u = (static_cast<float>(e->x) + static_cast<float>(e->cropWidth) * u) / s_Primitive.pageWidth;
        v = (static_cast<float>(e->y) + static_cast<float>(e->cropHeight) * v) / s_Primitive.pageHeight;
    }
    s_Primitive.vertices[s_Primitive.count++] = {x, y, Depth(), colour, u, v};
}

}  // namespace KW_LOCAL
}  // namespace

// ---- Draw colour -------------------------------------------------------------------------------

void GR_Draw_Init() {
    // Opaque black, written directly in device form; alpha holds the same 255 as the colour's top
    // byte.
    g_DrawColour.colour = 0xFF000000u;
    g_DrawColour.alpha = 255;
    GR_SetCirclePrecision(24);
}

// The stored alpha is applied again on each change of colour, so setting a colour does not alter
// the transparency.
void GR_SetColour(uint32_t colour) { g_DrawColour.colour = Colour_ToDevice(colour, g_DrawColour.alpha); }

// Replaces only the alpha byte of the stored colour and remembers it for later colour changes and
// for the coloured shapes.
void GR_SetAlpha(double alpha) {
    g_DrawColour.alpha = Colour_AlphaToByte(alpha);
    g_DrawColour.colour = Colour_SetAlphaByte(g_DrawColour.colour, g_DrawColour.alpha);
}

uint32_t GR_GetColour() { return GR_SwapRedBlue(g_DrawColour.colour); }

// Alpha is kept as a byte, so the value read back is a multiple of 1/255 and may differ slightly
// from the one set.
double GR_GetAlpha() { return static_cast<double>(g_DrawColour.alpha) / 255.0; }

uint32_t GR_ColourWithDrawAlpha(uint32_t colour) { return Colour_ToDevice(colour, g_DrawColour.alpha); }

void GR_Draw_Clear(uint32_t colour) {
    // Shapes still waiting in the batch belong before the clear; without the flush they would be
    // drawn on top of the cleared target.
    GraphicsFlush();
    GR_D3D_Clear(colour, 1.0f, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL);
}

void GR_Draw_Clear_Alpha(uint32_t colour, double alpha) {
    GR_Draw_Clear(Colour_SetAlphaByte(colour, Colour_AlphaToByte(alpha)));
}

// ---- Points and lines ------------------------------------------------------------------------------

void GR_Draw_Point(float x, float y) {
    using namespace KW_LOCAL;
    BatchVertex16* v = Alloc16(PR_POINTLIST, 1);
    if (v != nullptr) Put16(v, x + kOx, y + kOy, g_DrawColour.colour);
}

void GR_Draw_Point_Colour(float x, float y, uint32_t colour) {
    using namespace KW_LOCAL;
    BatchVertex16* v = Alloc16(PR_POINTLIST, 1);
    if (v != nullptr) Put16(v, x + kOx, y + kOy, GR_ColourWithDrawAlpha(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
    KW_LOCAL::TwoPointLine(x1, y1, x2, y2, g_DrawColour.colour, g_DrawColour.colour);
}

void GR_Draw_Line_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    KW_LOCAL::TwoPointLine(x1, y1, x2, y2, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2));
}

void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width) {
    KW_LOCAL::WideLine(x1, y1, x2, y2, width, g_DrawColour.colour, g_DrawColour.colour);
}

void GR_Draw_Line_Width_Colour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    KW_LOCAL::WideLine(x1, y1, x2, y2, width, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2));
}

// ---- Triangles and rectangles --------------------------------------------------------------------

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    const uint32_t c = g_DrawColour.colour;
    KW_LOCAL::Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void GR_Draw_Triangle_Colour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                             uint32_t c3, bool outline) {
    KW_LOCAL::Triangle(x1, y1, x2, y2, x3, y3, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2),
             GR_ColourWithDrawAlpha(c3), outline);
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
    using namespace KW_LOCAL;
    // FilledRectangle relies on this order. The outline below would look the same either way, but
    // shares the sorted values.
    SortPair(&x1, &x2);
    SortPair(&y1, &y2);
    const uint32_t c = g_DrawColour.colour;
    if (!outline) {
        FilledRectangle(x1, y1, x2, y2, c);
        return;
    }
    // The outline carries the offset on all four edges, unlike the filled form, which has it only
    // on the right and bottom.
    const float X1 = x1 + kOx, Y1 = y1 + kOy, X2 = x2 + kOx, Y2 = y2 + kOy;
    BatchVertex24* v = Alloc24(PR_LINESTRIP, 5);
    if (v == nullptr) return;
    Put24(&v[0], X1, Y1, c);
    Put24(&v[1], X2, Y1, c);
    Put24(&v[2], X2, Y2, c);
    Put24(&v[3], X1, Y2, c);
    Put24(&v[4], X1, Y1, c);
    // Line drawing leaves out corner pixels: the four corners as points.
    BatchVertex24* p = Alloc24(PR_POINTLIST, 4);
    if (p == nullptr) return;
    Put24(&p[0], X1, Y1, c);
    Put24(&p[1], X2, Y1, c);
    Put24(&p[2], X2, Y2, c);
    Put24(&p[3], X1, Y2, c);
}

void GR_Draw_Rectangle_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                              uint32_t c4, bool outline) {
    KW_LOCAL::ColouredRectangle(x1, y1, x2, y2, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2),
                      GR_ColourWithDrawAlpha(c3), GR_ColourWithDrawAlpha(c4), outline);
}

// ---- Circles, ellipses, rounded rectangles ---------------------------------------------------------

void GR_SetCirclePrecision(int32_t n) {
    // Limits the count to 4..64 and then rounds it down to a multiple of 4, which the quarter arcs
    // of RoundRectBase need: 30 becomes 28, and 3 becomes 4.
    n = std::clamp(n, 4, 64);
    n -= n % 4;
    g_DrawColour.circlePrecision = n;
    // Fills n + 1 entries, the last repeating the full turn, so loops can read entry i + 1 without
    // wrapping round.
    for (int32_t i = 0; i <= n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        g_DrawColour.cosTable[i] = static_cast<float>(std::cos(a));
        g_DrawColour.sinTable[i] = static_cast<float>(std::sin(a));
    }
}

// Takes device colours, so callers convert theirs first. The two points are opposite corners of
// the bounding box and may come in either order, since the radii use absolute values.
void GR_Draw_Ellipse_Base(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    using namespace KW_LOCAL;
    const float X1 = x1 + kOx, Y1 = y1 + kOy, X2 = x2 + kOx, Y2 = y2 + kOy;
    const float cx = (X1 + X2) / 2.0f, cy = (Y1 + Y2) / 2.0f;
    const float rx = std::fabs(X1 - X2) / 2.0f, ry = std::fabs(Y1 - Y2) / 2.0f;
    const int32_t n = g_DrawColour.circlePrecision;
    const float* c = g_DrawColour.cosTable;
    const float* s = g_DrawColour.sinTable;
    if (outline) {
        BatchVertex16* v = Alloc16(PR_LINESTRIP, n + 1);
        if (v == nullptr) return;
        for (int32_t i = 0; i <= n; ++i) Put16(&v[i], c[i] * rx + cx, s[i] * ry + cy, edge);
        return;
    }
    // Filled ellipses are n separate triangles around the centre, 72 vertices at a precision of
    // 24. The centre colour fades to the edge colour across each one.
    BatchVertex16* v = Alloc16(PR_TRIANGLELIST, 3 * n);
    if (v == nullptr) return;
    for (int32_t i = 0; i < n; ++i) {
        Put16(&v[3 * i], cx, cy, centre);
        Put16(&v[3 * i + 1], c[i] * rx + cx, s[i] * ry + cy, edge);
        Put16(&v[3 * i + 2], c[i + 1] * rx + cx, s[i + 1] * ry + cy, edge);
    }
}

void GR_Draw_Circle(float x, float y, float r, bool outline) {
    GR_Draw_Ellipse_Base(x - r, y - r, x + r, y + r, g_DrawColour.colour, g_DrawColour.colour, outline);
}

void GR_Draw_Circle_Colour(float x, float y, float r, uint32_t c1, uint32_t c2, bool outline) {
    GR_Draw_Ellipse_Base(x - r, y - r, x + r, y + r, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2), outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
    GR_Draw_Ellipse_Base(x1, y1, x2, y2, g_DrawColour.colour, g_DrawColour.colour, outline);
}

void GR_Draw_Ellipse_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, bool outline) {
    GR_Draw_Ellipse_Base(x1, y1, x2, y2, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2), outline);
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline) {
    KW_LOCAL::RoundRect(x1, y1, x2, y2, rx, ry, g_DrawColour.colour, g_DrawColour.colour, outline);
}

void GR_Draw_RoundRect_Colour(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t c1, uint32_t c2,
                              bool outline) {
    KW_LOCAL::RoundRect(x1, y1, x2, y2, rx, ry, GR_ColourWithDrawAlpha(c1), GR_ColourWithDrawAlpha(c2), outline);
}

// ---- Arrows, buttons, health bars ----------------------------------------------------------------------

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Start and tip coincide, so there is no direction for the head and the divisions below would
    // be by zero.
    if (length == 0.0f) return;
    // The head is never longer than the line itself.
    size = std::min(size, length);
    const uint32_t c = g_DrawColour.colour;
    KW_LOCAL::TwoPointLine(x1, y1, x2, y2, c, c);
    // (dx, dy) leads back from the tip by the head's length, and a third of it is the half width
    // of the base. From (0, 0) to (30, 0) with size 9 the base corners are (21, 3) and (21, -3).
    const float dx = size * (x2 - x1) / length, dy = size * (y2 - y1) / length;
    KW_LOCAL::Triangle(x2 - dx - dy / 3.0f, y2 - dy + dx / 3.0f, x2, y2, x2 - dx + dy / 3.0f, y2 - dy - dx / 3.0f, c, c, c,
             false);
}

// Two triangles cover the whole rectangle, light at the top left and dark at the bottom right. The
// face drawn last leaves a 2-unit rim of them showing, and swapping the shades makes the button
// look pressed.
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    using namespace KW_LOCAL;
    uint32_t light = GR_ColourWithDrawAlpha(0xFFFFFFu), dark = GR_ColourWithDrawAlpha(0x808080u);
    if (!up) std::swap(light, dark);
    Triangle(x1, y1, x2, y1, x1, y2, light, light, light, false);
    Triangle(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
    float fx1 = x1 + 2.0f, fy1 = y1 + 2.0f, fx2 = x2 - 2.0f, fy2 = y2 - 2.0f;
    // On a button less than 4 units wide or high the inset edges cross: 10..12 gives 12 and 10.
    // They are sorted again because FilledRectangle expects ordered corners.
    SortPair(&fx1, &fx2);
    SortPair(&fy1, &fy2);
    FilledRectangle(fx1, fy1, fx2, fy2, g_DrawColour.colour);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder) {
    // The background comes first so that the bar covers it. Its border matters when the amount is
    // zero, as the function then returns before the border at the end.
    if (showBack) {
        GR_Draw_Rectangle_Colour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
        if (showBorder) GR_Draw_Rectangle_Colour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    // Written as a negated comparison so that a NaN amount, which passes through the clamp, also
    // draws no bar.
    if (!(amount > 0.0f)) return;
    float fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
    // Chooses the edge that moves: the bar grows from the left by default, from the right for 1,
    // from the top for 2 and from the bottom for 3. For x 0..200 and amount 25, the default fills
    // 0..50 and direction 1 fills 150..200.
    switch (direction) {
        case 1: fx1 = x2 - (x2 - x1) * amount / 100.0f; break;
        case 2: fy2 = y1 + (y2 - y1) * amount / 100.0f; break;
        case 3: fy1 = y2 - (y2 - y1) * amount / 100.0f; break;
        default: fx2 = x1 + (x2 - x1) * amount / 100.0f; break;
    }
    // The lower half blends min to mid and the upper half mid to max: 25 gives a factor of 0.5 in
    // the first blend, 75 gives 0.5 in the second.
    const uint32_t colour = amount <= 50.0f ? Colour_Merge(minColour, midColour, amount / 50.0)
                                            : Colour_Merge(midColour, maxColour, (amount - 50.0) / 50.0);
    GR_Draw_Rectangle_Colour(fx1, fy1, fx2, fy2, colour, colour, colour, colour, false);
    // The fill has covered part of any border drawn earlier, so the border is drawn once more on
    // top.
    if (showBorder) GR_Draw_Rectangle_Colour(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

// ---- User primitives ------------------------------------------------------------------------------------

void GR_Primitive_Begin(int32_t kind, double texture) {
    using namespace KW_LOCAL;
    s_Primitive.count = 0;
    s_Primitive.kind = kind;
    s_Primitive.entry = nullptr;
    s_Primitive.texture = -1;
    // Stays at 1 unless an entry's texture record supplies the real size, so the division for
    // texture coordinates is never by zero.
    s_Primitive.pageWidth = s_Primitive.pageHeight = 1.0f;
    const TextureValue value = Texture_ResolveValue(texture);
    switch (value.kind) {
        case TextureValueKind::None: break;
        case TextureValueKind::Index: s_Primitive.texture = value.index; break;
        case TextureValueKind::Entry: {
            s_Primitive.entry = value.entry;
            s_Primitive.texture = value.index;
            const GRTexture* record = Texture_GetRecord(value.index);
            if (record != nullptr) {
                s_Primitive.pageWidth = static_cast<float>(record->Width());
                s_Primitive.pageHeight = static_cast<float>(record->Height());
            }
            break;
        }
        // The state has already been reset to no texture and no entry before the error is raised.
        case TextureValueKind::Illegal: Runtime_Error("Illegal texture supplied."); break;
    }
}

void GR_Primitive_Vertex(float x, float y) { KW_LOCAL::AddPrimitiveVertex(x, y, g_DrawColour.colour, 0.0f, 0.0f); }

// The alpha given here replaces the draw alpha for this vertex, unlike in the coloured shapes,
// which use the draw alpha.
void GR_Primitive_Vertex_Colour(float x, float y, uint32_t colour, double alpha) {
    KW_LOCAL::AddPrimitiveVertex(x, y, Colour_WithAlpha(colour, alpha), 0.0f, 0.0f);
}

void GR_Primitive_Vertex_Texture(float x, float y, float u, float v) {
    KW_LOCAL::AddPrimitiveVertex(x, y, g_DrawColour.colour, u, v);
}

void GR_Primitive_Vertex_Texture_Colour(float x, float y, float u, float v, uint32_t colour, double alpha) {
    KW_LOCAL::AddPrimitiveVertex(x, y, Colour_WithAlpha(colour, alpha), u, v);
}

// Copies the held vertices to the batch in one request. An unknown kind, or too few vertices for
// one primitive, draws nothing.
void GR_Primitive_End() {
    using namespace KW_LOCAL;
    const int32_t kind = s_Primitive.kind;
    if (kind < PR_POINTLIST || kind > PR_TRIANGLEFAN) return;
    const int32_t primitives = Graphics_PrimitiveCount(kind, s_Primitive.count);
    if (primitives <= 0) return;
    // Lists join later requests of the same kind: only whole primitives go into the batch,
    // so that a partial one cannot shift the vertices drawn after it.
    int32_t count = s_Primitive.count;
    if (kind == PR_POINTLIST) count = primitives;
    if (kind == PR_LINELIST) count = primitives * 2;
    // Seven vertices make 2 whole triangles, so 6 are sent. Strips and fans keep their full count.
    if (kind == PR_TRIANGLELIST) count = primitives * 3;
    auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(kind, Texture_GetRecord(s_Primitive.texture), 24, count));
    if (v == nullptr) return;
    std::copy(s_Primitive.vertices, s_Primitive.vertices + count, v);
}

// Ending a primitive does not reset the count, so it can still be read until the next begin.
int32_t GR_Primitive_VertexCount() { return KW_LOCAL::s_Primitive.count; }
