// The matrix store (view, projection, world and the two products), the views and
// projections of 2-D and 3-D drawing, the world transforms, the world-matrix stack and
// the visible rectangle and region used for culling. Main thread only.
#pragma once
#include <cstdint>

#include "graphics/Matrix.h"

enum MatrixKind : int32_t { MK_VIEW = 0, MK_PROJECTION = 1, MK_WORLD = 2 };

// View, projection, world, world x view, world x view x projection: the block the
// shader constant of the matrices receives.
constexpr int32_t kMatrixStoreCount = 5;
constexpr int32_t kMatrixWorldView = 3;
constexpr int32_t kMatrixWorldViewProjection = 4;
constexpr int32_t kWorldStackSize = 51;

struct ViewState {
    GfxMatrix store[kMatrixStoreCount];
    bool scriptOrthographic = false;
    bool halfPixel = true;
    // Views in 3-D mode are seen in perspective (d3d_set_perspective); off, they keep the
    // orthographic view of 2-D drawing.
    bool perspective = true;
    // The last rectangle given to GR_SetView.
    float viewX = 0.0f, viewY = 0.0f, viewW = 0.0f, viewH = 0.0f, viewAngle = 0.0f;
    // The visible rectangle and the visible region (the rectangle under the inverse world).
    int32_t visibleLeft = 0, visibleTop = 0, visibleRight = 0, visibleBottom = 0;
    int32_t regionMinX = 0, regionMinY = 0, regionMaxX = 0, regionMaxY = 0;
    bool regionDirty = true;
    GfxMatrix stack[kWorldStackSize];
    int32_t stackTop = -1;
};
extern ViewState g_View;

// Called with the five matrices after every change while a shader is current (the
// shader code installs it); without it nothing happens.
extern void (*g_ShaderMatricesHook)(const GfxMatrix* five);

// Puts the store back to its start: world, view and projection identity, stack empty.
void View_Reset();
// Installs the matrix and view entries of the graphics services.
void View_InstallServices();

GfxMatrix GR_D3D_GetMatrix(int32_t kind);
void GR_D3D_SetMatrix(int32_t kind, const GfxMatrix& matrix);
const GfxMatrix* GR_GetMatrixBlock();

void GR_SetView(float x, float y, float w, float h, float angle);
void GR_SetPerspective(bool on);
void GR_SetProjection(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX, float upY,
                      float upZ);
void GR_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX, float upY,
                         float upZ, float angle, float aspect, float nearPlane, float farPlane);
void GR_SetProjectionOrtho(float x, float y, float w, float h, float angle);
void GR_SetProjectionPerspective(float x, float y, float w, float h, float angle);

void GR_Transform_SetIdentity();
void GR_Transform_SetTranslation(float x, float y, float z);
void GR_Transform_SetScaling(float x, float y, float z);
void GR_Transform_SetRotationX(float degrees);
void GR_Transform_SetRotationY(float degrees);
void GR_Transform_SetRotationZ(float degrees);
void GR_Transform_SetRotationAxis(float x, float y, float z, float degrees);
void GR_Transform_AddTranslation(float x, float y, float z);
void GR_Transform_AddScaling(float x, float y, float z);
void GR_Transform_AddRotationX(float degrees);
void GR_Transform_AddRotationY(float degrees);
void GR_Transform_AddRotationZ(float degrees);
void GR_Transform_AddRotationAxis(float x, float y, float z, float degrees);
// (x, y, z, 1) x world, in place.
void GR_TransformPoint(float* x, float* y, float* z);

void MatrixStack_Clear();
bool MatrixStack_IsEmpty();
bool MatrixStack_Push();
bool MatrixStack_Pop();
bool MatrixStack_Top();
bool MatrixStack_Discard();

// The box of a view rectangle (rotated about its centre by the angle in degrees), in
// whole numbers truncated toward zero.
void GR_ComputeVisibleRect(float x, float y, float w, float h, float angle);
// Sets the visible rectangle directly (room drawing, surface targets); marks the region.
void GR_SetVisibleRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void GR_MarkVisibleRegionDirty();
void GR_UpdateVisibleRegion();
