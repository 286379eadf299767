// The handlers of the 3-D family, shared between the files that implement them and the
// registration table.
#pragma once
#include "core/Builtins.h"

// Gives all handlers of the family one signature, so that their addresses fit the BuiltinHandler
// field of the registration table. The same macro heads the declarations here and the definitions
// in the implementing files: a semicolon after it declares, a body after it defines. The parameter
// names belong to the macro, which is why handler bodies use result, argc and args without
// declaring them. A change to the parameters therefore reaches every handler at once and must
// match BuiltinHandler.
#define KW_D3D_HANDLER(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

// 3-D mode, render states, projections, transforms and the world stack, flushes.
KW_D3D_HANDLER(F_D3DStart);
KW_D3D_HANDLER(F_D3DEnd);
KW_D3D_HANDLER(F_D3DSetPerspective);
KW_D3D_HANDLER(F_D3DSetHidden);
KW_D3D_HANDLER(F_D3DSetDepth);
KW_D3D_HANDLER(F_D3DSetLighting);
KW_D3D_HANDLER(F_D3DSetShading);
// Arguments in order: the switch, the colour, the start and the end.
KW_D3D_HANDLER(F_D3DSetFog);
KW_D3D_HANDLER(F_D3DSetCulling);
KW_D3D_HANDLER(F_D3DSetZWriteEnable);
KW_D3D_HANDLER(F_D3DSetProjection);
KW_D3D_HANDLER(F_D3DSetProjectionExt);
KW_D3D_HANDLER(F_D3DSetProjectionOrtho);
KW_D3D_HANDLER(F_D3DSetProjectionPerspective);
KW_D3D_HANDLER(F_D3DTransformSetIdentity);
KW_D3D_HANDLER(F_D3DTransformSetTranslation);
KW_D3D_HANDLER(F_D3DTransformSetScaling);
KW_D3D_HANDLER(F_D3DTransformSetRotationX);
KW_D3D_HANDLER(F_D3DTransformSetRotationY);
KW_D3D_HANDLER(F_D3DTransformSetRotationZ);
KW_D3D_HANDLER(F_D3DTransformSetRotationAxis);
KW_D3D_HANDLER(F_D3DTransformAddTranslation);
KW_D3D_HANDLER(F_D3DTransformAddScaling);
KW_D3D_HANDLER(F_D3DTransformAddRotationX);
KW_D3D_HANDLER(F_D3DTransformAddRotationY);
KW_D3D_HANDLER(F_D3DTransformAddRotationZ);
KW_D3D_HANDLER(F_D3DTransformAddRotationAxis);
KW_D3D_HANDLER(F_D3DTransformStackClear);
// This handler and the push, pop, top and discard handlers answer with a real 1 or 0; the clear
// handler writes no result.
KW_D3D_HANDLER(F_D3DTransformStackEmpty);
KW_D3D_HANDLER(F_D3DTransformStackPush);
KW_D3D_HANDLER(F_D3DTransformStackPop);
KW_D3D_HANDLER(F_D3DTransformStackTop);
KW_D3D_HANDLER(F_D3DTransformStackDiscard);
// Unlike the switches above, this one checks its argument count and type itself.
KW_D3D_HANDLER(F_DrawEnableAlphaBlend);
KW_D3D_HANDLER(F_DrawTextureFlush);
KW_D3D_HANDLER(F_DrawFlush);

// Primitives and shapes.
KW_D3D_HANDLER(F_D3DPrimitiveBegin);
// Takes the texture from its second argument, where F_D3DPrimitiveBegin passes -1 in its place.
KW_D3D_HANDLER(F_D3DPrimitiveBeginTexture);
KW_D3D_HANDLER(F_D3DPrimitiveEnd);
KW_D3D_HANDLER(F_D3DVertex);
KW_D3D_HANDLER(F_D3DVertexColour);
KW_D3D_HANDLER(F_D3DVertexTexture);
KW_D3D_HANDLER(F_D3DVertexTextureColour);
KW_D3D_HANDLER(F_D3DVertexNormal);
KW_D3D_HANDLER(F_D3DVertexNormalColour);
KW_D3D_HANDLER(F_D3DVertexNormalTexture);
KW_D3D_HANDLER(F_D3DVertexNormalTextureColour);
KW_D3D_HANDLER(F_D3DDrawBlock);
// The cylinder and the cone read the same eleven arguments; the last two are the closed switch and
// the step count.
KW_D3D_HANDLER(F_D3DDrawCylinder);
KW_D3D_HANDLER(F_D3DDrawCone);
KW_D3D_HANDLER(F_D3DDrawEllipsoid);
KW_D3D_HANDLER(F_D3DDrawWall);
KW_D3D_HANDLER(F_D3DDrawFloor);

// Matrices and the frustum.
KW_D3D_HANDLER(F_D3DTransformVertex);
KW_D3D_HANDLER(F_MatrixGet);
KW_D3D_HANDLER(F_MatrixSet);
KW_D3D_HANDLER(F_MatrixBuild);
KW_D3D_HANDLER(F_MatrixMultiply);
KW_D3D_HANDLER(F_FrustumBuild);
KW_D3D_HANDLER(F_FrustumTestSphere);

// Lights.
KW_D3D_HANDLER(F_D3DLightDefineAmbient);
KW_D3D_HANDLER(F_D3DLightDefineDirection);
KW_D3D_HANDLER(F_D3DLightDefinePoint);
KW_D3D_HANDLER(F_D3DLightEnable);

// Models.
KW_D3D_HANDLER(F_D3DModelCreate);
KW_D3D_HANDLER(F_D3DModelDestroy);
KW_D3D_HANDLER(F_D3DModelClear);
KW_D3D_HANDLER(F_D3DModelLoad);
KW_D3D_HANDLER(F_D3DModelSave);
KW_D3D_HANDLER(F_D3DModelDraw);
KW_D3D_HANDLER(F_D3DModelPrimitiveBegin);
KW_D3D_HANDLER(F_D3DModelPrimitiveEnd);
KW_D3D_HANDLER(F_D3DModelVertex);
KW_D3D_HANDLER(F_D3DModelVertexColour);
KW_D3D_HANDLER(F_D3DModelVertexTexture);
KW_D3D_HANDLER(F_D3DModelVertexTextureColour);
KW_D3D_HANDLER(F_D3DModelVertexNormal);
KW_D3D_HANDLER(F_D3DModelVertexNormalColour);
KW_D3D_HANDLER(F_D3DModelVertexNormalTexture);
KW_D3D_HANDLER(F_D3DModelVertexNormalTextureColour);
KW_D3D_HANDLER(F_D3DModelBlock);
KW_D3D_HANDLER(F_D3DModelCylinder);
KW_D3D_HANDLER(F_D3DModelCone);
KW_D3D_HANDLER(F_D3DModelEllipsoid);
KW_D3D_HANDLER(F_D3DModelWall);
KW_D3D_HANDLER(F_D3DModelFloor);
