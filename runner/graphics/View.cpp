/*
 * Keeps the view, projection and world matrices in g_View and hands each change on to the graphics
 * device. The view, projection, world and stack functions all end in GR_D3D_SetMatrix, which
 * flushes the batch, stores the matrix, rebuilds the two products and then sets the device
 * transform. World changes made through SetWorld also mark the visible region dirty. The region is
 * worked out lazily: GR_UpdateVisibleRegion must run before its bounds are read, and it does work
 * only when the dirty flag is set.
 */
#include "graphics/View.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shader.h"
#include "graphics/VertexBatch.h"

ViewState g_View;
void (*g_ShaderMatricesHook)(const GfxMatrix* five) = nullptr;

namespace {
namespace KW_LOCAL {

constexpr float kNear2D = 1.0f;
constexpr float kFar2D = 32000.0f;

// Its constructor fills the store during static initialisation. This works because g_View is
// defined higher up in the same file and so is constructed first; keep that order.
struct ViewStoreStart {
    ViewStoreStart() { View_Reset(); }
};
ViewStoreStart s_ViewStoreStart;

// Truncation toward zero that stays defined for values an int cannot hold.
int32_t TruncInt(float v) {
    // The negated comparison is also true for NaN, which gives 0. Other values that land here,
    // -2147483520 included, give INT32_MIN.
    if (!(v > -2147483520.0f)) return v != v ? 0 : INT32_MIN;
    // 2147483520 is the largest float below 2^31, so the next float up would already overflow the
    // cast.
    if (v > 2147483520.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

uint32_t DeviceTransform(int32_t kind) {
    switch (kind) {
        case MK_VIEW: return GFX_TS_VIEW;
        case MK_PROJECTION: return GFX_TS_PROJECTION;
        default: return GFX_TS_WORLD;
    }
}

// The visible region is the visible rectangle under the inverse world, so a new world makes the
// old region stale.
void SetWorld(const GfxMatrix& m) {
    GR_D3D_SetMatrix(MK_WORLD, m);
    GR_MarkVisibleRegionDirty();
}

// Points are row vectors, so the matrix on the right acts last: the new transform follows those
// already in the world. Adding a translation of 10 and then a scaling of 2 takes x = 0 to 10 and
// then to 20.
void AddWorld(const GfxMatrix& m) { SetWorld(Matrix_Multiply(g_View.store[MK_WORLD], m)); }

// The eye, target and up of a view of a rectangle seen straight on.
GfxMatrix RectangleLookAt(float x, float y, float w, float h, float angle, float eyeZ) {
    const float a = angle * kViewDegreesToRadians;
    // Eye and target share x and y, so the line of sight runs along z through the middle of the
    // rectangle. With x = 100 and w = 640 both sit at x = 420. The angle only tilts the up vector,
    // which is (0, 1, 0) at angle 0.
    const Vec3 eye{x + w / 2.0f, y + h / 2.0f, eyeZ};
    const Vec3 at{x + w / 2.0f, y + h / 2.0f, 0.0f};
    const Vec3 up{std::sin(-a), std::cos(-a), 0.0f};
    return Matrix_LookAt(eye, at, up);
}

void Set2DView(float x, float y, float w, float h, float angle) {
    // With the eye at z = -16000, the plane z = 0 lies at depth 16000, about midway between the
    // near and far planes. World z from -15999 to 16000 stays inside them.
    GR_D3D_SetMatrix(MK_VIEW, RectangleLookAt(x, y, w, h, angle, -16000.0f));
    // The planes are written before the projection is set, because that call runs
    // GR_UpdateFogRange and the new values have to be in place by then.
    g_Projection.nearPlane = kNear2D;
    g_Projection.farPlane = kFar2D;
    g_Projection.orthographic = true;
    // The up vector points to larger y, and the negative height turns that over, so y grows down
    // the screen.
    GR_D3D_SetMatrix(MK_PROJECTION, Matrix_BuildOrtho(w, -h, kNear2D, kFar2D));
}

void Set3DView(float x, float y, float w, float h, float angle) {
    // The eye stands w units away from the plane z = 0. The projection below sees 1 by h / w at
    // depth 1, so at depth w it sees exactly w by h: for 640 x 480, 1 x 0.75 grows to 640 x 480.
    // The height is not negated here, unlike in Set2DView.
    GR_D3D_SetMatrix(MK_VIEW, RectangleLookAt(x, y, w, h, angle, -w));
    g_Projection.nearPlane = kNear2D;
    g_Projection.farPlane = kFar2D;
    g_Projection.orthographic = false;
    GR_D3D_SetMatrix(MK_PROJECTION, Matrix_BuildPerspective(1.0f, h / w, kNear2D, kFar2D));
}

}  // namespace KW_LOCAL
}  // namespace

// Writes the store directly, with no flush and no device call, so it can run before a device
// exists. The device may then hold other matrices than the store, which is why GR_D3D_SetMatrix
// compares with both before it skips a change. Old stack entries stay in memory but are out of
// reach once stackTop is -1.
void View_Reset() {
    for (GfxMatrix& m : g_View.store) m = Matrix_Identity();
    g_View.scriptOrthographic = false;
    g_View.halfPixel = true;
    g_View.perspective = true;
    g_View.viewX = g_View.viewY = g_View.viewW = g_View.viewH = g_View.viewAngle = 0.0f;
    g_View.visibleLeft = g_View.visibleTop = g_View.visibleRight = g_View.visibleBottom = 0;
    g_View.regionMinX = g_View.regionMinY = g_View.regionMaxX = g_View.regionMaxY = 0;
    g_View.regionDirty = true;
    g_View.stackTop = -1;
}

void View_InstallServices() {
    Graphics_Services().setWorldIdentity = GR_Transform_SetIdentity;
    Graphics_Services().setView = GR_SetView;
}

// ---- The matrix store ----------------------------------------------------------------

GfxMatrix GR_D3D_GetMatrix(int32_t kind) {
    // The two products are outside this range as well and come back as identity; read them through
    // GR_GetMatrixBlock.
    if (kind < MK_VIEW || kind > MK_WORLD) return Matrix_Identity();
    return g_View.store[kind];
}

// Points at the live store, so the contents change with the next matrix that is set.
const GfxMatrix* GR_GetMatrixBlock() { return g_View.store; }

void GR_D3D_SetMatrix(int32_t kind, const GfxMatrix& matrix) {
    // Without a device the store is left alone too. The products cannot be set from outside, since
    // they are derived below.
    if (g_pGfxDevice == nullptr || kind < MK_VIEW || kind > MK_WORLD) return;
    GfxMatrix m = matrix;
    if (kind == MK_PROJECTION && g_View.halfPixel) {
        // Half a pixel left and up, so that pixel centres meet texel centres.
        if (g_Display.portWidth > 0) m.m[3][0] -= 1.0f / static_cast<float>(g_Display.portWidth);
        if (g_Display.portHeight > 0) m.m[3][1] += 1.0f / static_cast<float>(g_Display.portHeight);
    }
    // The matrix the store and the device hold already changes nothing, so what is batched
    // goes on with it. A shader in use is fed again all the same: its constants may have been
    // set since.
    if (g_ShaderSelection.applied == nullptr && GfxMatrix_Same(g_View.store[kind], m)) {
        GfxMatrix held;
        if (g_pGfxDevice->GetTransform(KW_LOCAL::DeviceTransform(kind), &held) && GfxMatrix_Same(held, m)) {
            // The near and far planes may have changed even though the matrix did not, so the fog
            // range is still refreshed.
            if (kind == MK_PROJECTION) GR_UpdateFogRange();
            return;
        }
    }
    // Vertices already batched belong to the old matrices and must be drawn before the store or
    // the device changes.
    GraphicsFlush();
    g_View.store[kind] = m;
    // Both products are rebuilt whichever kind was set. World x view comes first because the
    // second product is built from it.
    g_View.store[kMatrixWorldView] = Matrix_Multiply(g_View.store[MK_WORLD], g_View.store[MK_VIEW]);
    g_View.store[kMatrixWorldViewProjection] =
        Matrix_Multiply(g_View.store[kMatrixWorldView], g_View.store[MK_PROJECTION]);
    g_pGfxDevice->SetTransform(KW_LOCAL::DeviceTransform(kind), m);
    if (kind == MK_PROJECTION) GR_UpdateFogRange();
    // Comes last, so that the hook sees all five matrices up to date.
    if (g_ShaderMatricesHook != nullptr) g_ShaderMatricesHook(g_View.store);
}

// ---- Views and projections ---------------------------------------------------------------

void GR_SetView(float x, float y, float w, float h, float angle) {
    g_View.viewX = x;
    g_View.viewY = y;
    g_View.viewW = w;
    g_View.viewH = h;
    g_View.viewAngle = angle;
    // Also marks the region dirty, so the view needs no mark of its own.
    GR_ComputeVisibleRect(x, y, w, h, angle);
    if (g_DrawState.mode3D && g_View.perspective) {
        KW_LOCAL::Set3DView(x, y, w, h, angle);
    } else {
        KW_LOCAL::Set2DView(x, y, w, h, angle);
    }
}

// Only sets the flag; the matrices follow at the next GR_SetView.
void GR_SetPerspective(bool on) { g_View.perspective = on; }

// Replaces the view matrix alone. The projection and its planes stay as they were.
void GR_SetProjection(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX, float upY,
                      float upZ) {
    GR_D3D_SetMatrix(MK_VIEW, Matrix_LookAt({fromX, fromY, fromZ}, {toX, toY, toZ}, {upX, upY, upZ}));
    GR_MarkVisibleRegionDirty();
}

void GR_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX, float upY,
                         float upZ, float angle, float aspect, float nearPlane, float farPlane) {
    GR_D3D_SetMatrix(MK_VIEW, Matrix_LookAt({fromX, fromY, fromZ}, {toX, toY, toZ}, {upX, upY, upZ}));
    g_Projection.nearPlane = nearPlane;
    g_Projection.farPlane = farPlane;
    g_Projection.orthographic = false;
    GR_D3D_SetMatrix(MK_PROJECTION, Matrix_BuildPerspectiveFov(angle * kDegreesToRadians, aspect, nearPlane, farPlane));
    g_View.scriptOrthographic = false;
    GR_MarkVisibleRegionDirty();
}

// Unlike GR_SetView, this leaves the recorded view and the visible rectangle as they are.
void GR_SetProjectionOrtho(float x, float y, float w, float h, float angle) {
    KW_LOCAL::Set2DView(x, y, w, h, angle);
    g_View.scriptOrthographic = true;
    GR_MarkVisibleRegionDirty();
}

void GR_SetProjectionPerspective(float x, float y, float w, float h, float angle) {
    KW_LOCAL::Set3DView(x, y, w, h, angle);
    g_View.scriptOrthographic = false;
    GR_MarkVisibleRegionDirty();
}

// ---- World transforms ------------------------------------------------------------------------

void GR_Transform_SetIdentity() { KW_LOCAL::SetWorld(Matrix_Identity()); }
void GR_Transform_SetTranslation(float x, float y, float z) { KW_LOCAL::SetWorld(Matrix_BuildTranslation(x, y, z)); }
void GR_Transform_SetScaling(float x, float y, float z) { KW_LOCAL::SetWorld(Matrix_BuildScaling(x, y, z)); }
void GR_Transform_SetRotationX(float degrees) { KW_LOCAL::SetWorld(Matrix_BuildRotationX(degrees)); }
void GR_Transform_SetRotationY(float degrees) { KW_LOCAL::SetWorld(Matrix_BuildRotationY(degrees)); }
void GR_Transform_SetRotationZ(float degrees) { KW_LOCAL::SetWorld(Matrix_BuildRotationZ(degrees)); }
void GR_Transform_SetRotationAxis(float x, float y, float z, float degrees) {
    Vec3 axis{x, y, z};
    // The angle is negated here and in GR_Transform_AddRotationAxis, but not for the X, Y and Z
    // rotations. Keep the two axis functions in step.
    KW_LOCAL::SetWorld(Matrix_BuildRotationAxis(&axis, -degrees));
}
void GR_Transform_AddTranslation(float x, float y, float z) { KW_LOCAL::AddWorld(Matrix_BuildTranslation(x, y, z)); }
void GR_Transform_AddScaling(float x, float y, float z) { KW_LOCAL::AddWorld(Matrix_BuildScaling(x, y, z)); }
void GR_Transform_AddRotationX(float degrees) { KW_LOCAL::AddWorld(Matrix_BuildRotationX(degrees)); }
void GR_Transform_AddRotationY(float degrees) { KW_LOCAL::AddWorld(Matrix_BuildRotationY(degrees)); }
void GR_Transform_AddRotationZ(float degrees) { KW_LOCAL::AddWorld(Matrix_BuildRotationZ(degrees)); }
void GR_Transform_AddRotationAxis(float x, float y, float z, float degrees) {
    Vec3 axis{x, y, z};
    KW_LOCAL::AddWorld(Matrix_BuildRotationAxis(&axis, -degrees));
}

void GR_TransformPoint(float* x, float* y, float* z) {
    const Vec3 p = Matrix_TransformPoint(g_View.store[MK_WORLD], {*x, *y, *z});
    *x = p.x;
    *y = p.y;
    *z = p.z;
}

// ---- The world-matrix stack -------------------------------------------------------------------

void MatrixStack_Clear() { g_View.stackTop = -1; }

bool MatrixStack_IsEmpty() { return g_View.stackTop < 0; }

bool MatrixStack_Push() {
    // The last usable index is 50, so a push onto 51 entries fails and changes nothing.
    if (g_View.stackTop + 1 >= kWorldStackSize) return false;
    ++g_View.stackTop;
    g_View.stack[g_View.stackTop] = g_View.store[MK_WORLD];
    return true;
}

bool MatrixStack_Pop() {
    if (g_View.stackTop < 0) return false;
    GR_D3D_SetMatrix(MK_WORLD, g_View.stack[g_View.stackTop]);
    GR_MarkVisibleRegionDirty();
    --g_View.stackTop;
    return true;
}

bool MatrixStack_Top() {
    if (g_View.stackTop < 0) return false;
    GR_D3D_SetMatrix(MK_WORLD, g_View.stack[g_View.stackTop]);
    return true;
}

// Drops the top entry without restoring it; the current world stays in force.
bool MatrixStack_Discard() {
    if (g_View.stackTop < 0) return false;
    --g_View.stackTop;
    return true;
}

// ---- Visible rectangle and region ------------------------------------------------------------

void GR_ComputeVisibleRect(float x, float y, float w, float h, float angle) {
    using namespace KW_LOCAL;
    if (std::fabs(angle) < 0.001f) {
        // The 0.999 widens the rectangle before truncation so that partly covered units count.
        // With x = 10.5 and w = 100, left is 9.501, cut to 9, and right is 111.499, cut to 111.
        g_View.visibleLeft = TruncInt(x - 0.999f);
        g_View.visibleTop = TruncInt(y - 0.999f);
        g_View.visibleRight = TruncInt(x + w + 0.999f);
        g_View.visibleBottom = TruncInt(y + h + 0.999f);
    } else {
        const float a = angle * kViewDegreesToRadians;
        const float c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        // Size of the upright box around the turned rectangle, kept on the same centre. At 90
        // degrees 640 x 480 becomes 480 x 640, so left moves to about x + 80 and top to y - 80.
        const float boxW = c * w + s * h, boxH = s * w + c * h;
        g_View.visibleLeft = TruncInt(x + (w - boxW) / 2.0f);
        g_View.visibleRight = TruncInt(x + (w + boxW) / 2.0f);
        g_View.visibleTop = TruncInt(y + (h - boxH) / 2.0f);
        g_View.visibleBottom = TruncInt(y + (h + boxH) / 2.0f);
    }
    GR_MarkVisibleRegionDirty();
}

void GR_SetVisibleRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    g_View.visibleLeft = left;
    g_View.visibleTop = top;
    g_View.visibleRight = right;
    g_View.visibleBottom = bottom;
    GR_MarkVisibleRegionDirty();
}

void GR_MarkVisibleRegionDirty() { g_View.regionDirty = true; }

void GR_UpdateVisibleRegion() {
    if (!g_View.regionDirty) return;
    GfxMatrix inverse = g_View.store[MK_WORLD];
    Matrix_Invert(&inverse);  // a singular world is used as it is
    const float xs[4] = {static_cast<float>(g_View.visibleLeft), static_cast<float>(g_View.visibleRight),
                         static_cast<float>(g_View.visibleRight), static_cast<float>(g_View.visibleLeft)};
    const float ys[4] = {static_cast<float>(g_View.visibleTop), static_cast<float>(g_View.visibleTop),
                         static_cast<float>(g_View.visibleBottom), static_cast<float>(g_View.visibleBottom)};
    for (int i = 0; i < 4; ++i) {
        // The corners lie at z = 0, so the z row of the inverse drops out. A world translated by
        // 100 in x turns a rectangle from 0 to 640 into a region from -100 to 540.
        const int32_t px = KW_LOCAL::TruncInt(xs[i] * inverse.m[0][0] + ys[i] * inverse.m[1][0] + inverse.m[3][0]);
        const int32_t py = KW_LOCAL::TruncInt(xs[i] * inverse.m[0][1] + ys[i] * inverse.m[1][1] + inverse.m[3][1]);
        // The first corner replaces the old bounds, or they would only ever grow. The other three
        // are needed because a rotation or a negative scale can make any corner the extreme one.
        if (i == 0) {
            g_View.regionMinX = g_View.regionMaxX = px;
            g_View.regionMinY = g_View.regionMaxY = py;
        } else {
            g_View.regionMinX = std::min(g_View.regionMinX, px);
            g_View.regionMaxX = std::max(g_View.regionMaxX, px);
            g_View.regionMinY = std::min(g_View.regionMinY, py);
            g_View.regionMaxY = std::max(g_View.regionMaxY, py);
        }
    }
    g_View.regionDirty = false;
}
