// The handlers of the graphics family, group by group; GraphicsFunctions.cpp registers them.
// Each reads the arguments its registration counts (missing ones arrive undefined).
#pragma once
#include "core/Builtins.h"

// Gives each handler the one parameter list that Padded passes on, so that it can be a
// BuiltinHandler template argument. The macro ends without a semicolon, so it can head a
// declaration or a definition. With Padded<5, Handler>, a call with two arguments reaches the
// handler with argc 5 and three undefined values, which the typed getters refuse with an error.
// This header declares 245 handlers while the family registers 286 names, so a script name and a
// handler need not pair one to one.
#define KW_GRAPHICS_HANDLER(name) void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

// Display (DisplayFunctions.cpp).
KW_GRAPHICS_HANDLER(F_DisplayGetWidth);
KW_GRAPHICS_HANDLER(F_DisplayGetHeight);
KW_GRAPHICS_HANDLER(F_DisplayGetColourDepth);
KW_GRAPHICS_HANDLER(F_DisplayGetFrequency);
KW_GRAPHICS_HANDLER(F_DisplayGetOrientation);
KW_GRAPHICS_HANDLER(F_DisplaySetSize);
KW_GRAPHICS_HANDLER(F_DisplaySetColourDepth);
KW_GRAPHICS_HANDLER(F_DisplaySetFrequency);
KW_GRAPHICS_HANDLER(F_DisplaySetAll);
KW_GRAPHICS_HANDLER(F_DisplayTestAll);
KW_GRAPHICS_HANDLER(F_DisplayReset);
KW_GRAPHICS_HANDLER(F_DisplayMouseGetX);
KW_GRAPHICS_HANDLER(F_DisplayMouseGetY);
KW_GRAPHICS_HANDLER(F_DisplayMouseSet);
KW_GRAPHICS_HANDLER(F_DrawEnableDrawEvent);
// Display_VertexBufferMethod gives the value scripts see. The single-buffer flag wins, so with
// both flags set the method is 0, not 2.
KW_GRAPHICS_HANDLER(F_DisplayGetVertexBufferMethod);
KW_GRAPHICS_HANDLER(F_DisplayGetAlternateSync);
// Until a script sets the method, the flags come from the command line and options.ini. They reach
// the vertex batch through Display_ApplyVertexBufferSettings, so a change to the flags has to be
// followed by that step.
KW_GRAPHICS_HANDLER(F_DisplaySetVertexBufferMethod);
KW_GRAPHICS_HANDLER(F_DisplaySetAlternateSync);
// The switch and the level are two separate settings. Vector sprite drawing reads them through
// Display_VectorAAEnabled and Display_VectorAALevel.
KW_GRAPHICS_HANDLER(F_DrawEnableSwfAA);
// The level that drawing reads lies between 0 and 1.
KW_GRAPHICS_HANDLER(F_DrawSetSwfAALevel);
KW_GRAPHICS_HANDLER(F_DrawGetSwfAALevel);

// Window (WindowFunctions.cpp).
KW_GRAPHICS_HANDLER(F_WindowSetVisible);
KW_GRAPHICS_HANDLER(F_WindowGetVisible);
KW_GRAPHICS_HANDLER(F_WindowSetFullscreen);
KW_GRAPHICS_HANDLER(F_WindowGetFullscreen);
KW_GRAPHICS_HANDLER(F_WindowSetShowBorder);
KW_GRAPHICS_HANDLER(F_WindowGetShowBorder);
KW_GRAPHICS_HANDLER(F_WindowSetShowIcons);
KW_GRAPHICS_HANDLER(F_WindowGetShowIcons);
KW_GRAPHICS_HANDLER(F_WindowSetStayOnTop);
KW_GRAPHICS_HANDLER(F_WindowGetStayOnTop);
KW_GRAPHICS_HANDLER(F_WindowSetSizeable);
KW_GRAPHICS_HANDLER(F_WindowGetSizeable);
// Compiled code can set the caption through Window_SetCaption_Direct with a plain text, so a
// change in behaviour here has to be matched there.
KW_GRAPHICS_HANDLER(F_WindowSetCaption);
KW_GRAPHICS_HANDLER(F_WindowGetCaption);
KW_GRAPHICS_HANDLER(F_WindowSetCursor);
KW_GRAPHICS_HANDLER(F_WindowGetCursor);
KW_GRAPHICS_HANDLER(F_WindowSetColour);
KW_GRAPHICS_HANDLER(F_WindowGetColour);
KW_GRAPHICS_HANDLER(F_WindowSetMinWidth);
KW_GRAPHICS_HANDLER(F_WindowSetMaxWidth);
KW_GRAPHICS_HANDLER(F_WindowSetMinHeight);
KW_GRAPHICS_HANDLER(F_WindowSetMaxHeight);
KW_GRAPHICS_HANDLER(F_WindowSetPosition);
KW_GRAPHICS_HANDLER(F_WindowSetSize);
KW_GRAPHICS_HANDLER(F_WindowSetRectangle);
KW_GRAPHICS_HANDLER(F_WindowCenter);
KW_GRAPHICS_HANDLER(F_WindowDefault);
KW_GRAPHICS_HANDLER(F_WindowGetX);
KW_GRAPHICS_HANDLER(F_WindowGetY);
KW_GRAPHICS_HANDLER(F_WindowGetWidth);
KW_GRAPHICS_HANDLER(F_WindowGetHeight);
KW_GRAPHICS_HANDLER(F_WindowGetVisibleRects);
KW_GRAPHICS_HANDLER(F_WindowMouseGetX);
KW_GRAPHICS_HANDLER(F_WindowMouseGetY);
KW_GRAPHICS_HANDLER(F_WindowMouseSet);
KW_GRAPHICS_HANDLER(F_WindowViewMouseGetX);
KW_GRAPHICS_HANDLER(F_WindowViewMouseGetY);
KW_GRAPHICS_HANDLER(F_WindowViewMouseSet);
KW_GRAPHICS_HANDLER(F_WindowViewsMouseGetX);
KW_GRAPHICS_HANDLER(F_WindowViewsMouseGetY);
KW_GRAPHICS_HANDLER(F_WindowViewsMouseSet);

// Draw state (DrawStateFunctions.cpp).
KW_GRAPHICS_HANDLER(F_DrawSetColour);
// Reals come in through ReadArg<float> or ReadArg<double>, and the choice decides the precision a
// handler sees.
KW_GRAPHICS_HANDLER(F_DrawSetAlpha);
KW_GRAPHICS_HANDLER(F_DrawGetColour);
KW_GRAPHICS_HANDLER(F_DrawGetAlpha);
KW_GRAPHICS_HANDLER(F_DrawSetBlendMode);
KW_GRAPHICS_HANDLER(F_DrawSetBlendModeExt);
KW_GRAPHICS_HANDLER(F_DrawSetColourWriteEnable);
KW_GRAPHICS_HANDLER(F_DrawSetAlphaTest);
KW_GRAPHICS_HANDLER(F_DrawSetAlphaTestRefValue);
KW_GRAPHICS_HANDLER(F_DrawGetAlphaTest);
KW_GRAPHICS_HANDLER(F_DrawGetAlphaTestRefValue);
KW_GRAPHICS_HANDLER(F_DrawSetCirclePrecision);
// GR_Text_SetFont_Direct is the typed counterpart and takes the font as an integer. The two must
// keep the same meaning.
KW_GRAPHICS_HANDLER(F_DrawSetFont);
// This one also has a typed counterpart, GR_Text_SetHAlign_Direct. GraphicsFunctions.h declares
// none for the vertical alignment below.
KW_GRAPHICS_HANDLER(F_DrawSetHAlign);
KW_GRAPHICS_HANDLER(F_DrawSetVAlign);
KW_GRAPHICS_HANDLER(F_ShaderEnableCornerId);

// Shapes, clearing and pixel reading (PrimitiveFunctions.cpp).
KW_GRAPHICS_HANDLER(F_DrawGetPixel);
KW_GRAPHICS_HANDLER(F_DrawGetPixelExt);
KW_GRAPHICS_HANDLER(F_DrawClear);
KW_GRAPHICS_HANDLER(F_DrawClearAlpha);
KW_GRAPHICS_HANDLER(F_DrawPoint);
KW_GRAPHICS_HANDLER(F_DrawLine);
KW_GRAPHICS_HANDLER(F_DrawLineWidth);
// A flag such as outline is true above 0.5 when read with ReadArg<bool>, so 0.5 itself counts as
// false and 1 as true.
KW_GRAPHICS_HANDLER(F_DrawRectangle);
KW_GRAPHICS_HANDLER(F_DrawRoundRect);
KW_GRAPHICS_HANDLER(F_DrawRoundRectExt);
KW_GRAPHICS_HANDLER(F_DrawTriangle);
KW_GRAPHICS_HANDLER(F_DrawCircle);
KW_GRAPHICS_HANDLER(F_DrawEllipse);
KW_GRAPHICS_HANDLER(F_DrawArrow);
KW_GRAPHICS_HANDLER(F_DrawButton);
KW_GRAPHICS_HANDLER(F_DrawHealthbar);
KW_GRAPHICS_HANDLER(F_DrawPath);
// ReadArg<uint32_t> takes a colour as the 32 bits of an integer, so a script's -1 arrives as
// 4294967295 and is not refused for being negative.
KW_GRAPHICS_HANDLER(F_DrawPointColour);
KW_GRAPHICS_HANDLER(F_DrawLineColour);
KW_GRAPHICS_HANDLER(F_DrawLineWidthColour);
KW_GRAPHICS_HANDLER(F_DrawRectangleColour);
KW_GRAPHICS_HANDLER(F_DrawRoundRectColour);
KW_GRAPHICS_HANDLER(F_DrawRoundRectColourExt);
KW_GRAPHICS_HANDLER(F_DrawTriangleColour);
KW_GRAPHICS_HANDLER(F_DrawCircleColour);
KW_GRAPHICS_HANDLER(F_DrawEllipseColour);

// User primitives (UserPrimitiveFunctions.cpp).
KW_GRAPHICS_HANDLER(F_DrawPrimitiveBegin);
// A texture argument may be a number or a pointer value. GraphicsArg_Texture accepts both kinds,
// which an integer getter is not meant to do.
KW_GRAPHICS_HANDLER(F_DrawPrimitiveBeginTexture);
KW_GRAPHICS_HANDLER(F_DrawPrimitiveEnd);
// Vertices belong between a begin call and F_DrawPrimitiveEnd, so these handlers depend on state
// that an earlier call left behind.
KW_GRAPHICS_HANDLER(F_DrawVertex);
KW_GRAPHICS_HANDLER(F_DrawVertexColour);
KW_GRAPHICS_HANDLER(F_DrawVertexTexture);
KW_GRAPHICS_HANDLER(F_DrawVertexTextureColour);

// Textures and texture coordinates (TextureFunctions.cpp).
KW_GRAPHICS_HANDLER(F_SpriteGetUVs);
KW_GRAPHICS_HANDLER(F_BackgroundGetUVs);
KW_GRAPHICS_HANDLER(F_FontGetUVs);
// Scripts see a texture as a pointer-kind value made by GraphicsResult_Texture, not as a plain
// number. The same value can be handed back to handlers that take a texture.
KW_GRAPHICS_HANDLER(F_SpriteGetTexture);
KW_GRAPHICS_HANDLER(F_BackgroundGetTexture);
KW_GRAPHICS_HANDLER(F_FontGetTexture);
KW_GRAPHICS_HANDLER(F_TextureExists);
KW_GRAPHICS_HANDLER(F_TextureSetInterpolation);
KW_GRAPHICS_HANDLER(F_TextureSetInterpolationExt);
KW_GRAPHICS_HANDLER(F_TextureSetBlending);
KW_GRAPHICS_HANDLER(F_TextureSetRepeat);
KW_GRAPHICS_HANDLER(F_TextureSetRepeatExt);
KW_GRAPHICS_HANDLER(F_TextureGetWidth);
KW_GRAPHICS_HANDLER(F_TextureGetHeight);
KW_GRAPHICS_HANDLER(F_TexturePreload);
KW_GRAPHICS_HANDLER(F_TextureSetPriority);

// Text (TextFunctions.cpp).
KW_GRAPHICS_HANDLER(F_StringWidth);
KW_GRAPHICS_HANDLER(F_StringHeight);
KW_GRAPHICS_HANDLER(F_StringWidthExt);
KW_GRAPHICS_HANDLER(F_StringHeightExt);
KW_GRAPHICS_HANDLER(F_DrawText);
KW_GRAPHICS_HANDLER(F_DrawTextExt);
KW_GRAPHICS_HANDLER(F_DrawTextTransformed);
KW_GRAPHICS_HANDLER(F_DrawTextExtTransformed);
KW_GRAPHICS_HANDLER(F_DrawTextColour);
KW_GRAPHICS_HANDLER(F_DrawTextTransformedColour);
KW_GRAPHICS_HANDLER(F_DrawTextExtColour);
KW_GRAPHICS_HANDLER(F_DrawTextExtTransformedColour);

// Sprites (SpriteDrawFunctions.cpp).
KW_GRAPHICS_HANDLER(F_DrawSelf);
// A negative sub-image stands for the calling instance's image_index. GraphicsArg_SubImage does
// that replacement, and it needs self to be non-null.
KW_GRAPHICS_HANDLER(F_DrawSprite);
// The typed Sprite_DrawExt_Direct truncates image_index where GraphicsArg_SubImage rounds down. An
// index of 2.999 gives frame 2 either way, but -0.5 gives 0 in the typed entry and -1 through the
// argument reader.
KW_GRAPHICS_HANDLER(F_DrawSpriteExt);
KW_GRAPHICS_HANDLER(F_DrawSpritePos);
KW_GRAPHICS_HANDLER(F_DrawSpriteStretched);
KW_GRAPHICS_HANDLER(F_DrawSpriteStretchedExt);
KW_GRAPHICS_HANDLER(F_DrawSpritePart);
KW_GRAPHICS_HANDLER(F_DrawSpritePartExt);
KW_GRAPHICS_HANDLER(F_DrawSpriteGeneral);
// Tiled drawings cover the rectangle from Graphics_RoomSize. Without a current room that is 0 by
// 0, so there is no area to fill.
KW_GRAPHICS_HANDLER(F_DrawSpriteTiled);
KW_GRAPHICS_HANDLER(F_DrawSpriteTiledExt);

// Backgrounds (BackgroundDrawFunctions.cpp).
KW_GRAPHICS_HANDLER(F_DrawBackground);
KW_GRAPHICS_HANDLER(F_DrawBackgroundExt);
KW_GRAPHICS_HANDLER(F_DrawBackgroundStretched);
KW_GRAPHICS_HANDLER(F_DrawBackgroundStretchedExt);
KW_GRAPHICS_HANDLER(F_DrawBackgroundPart);
KW_GRAPHICS_HANDLER(F_DrawBackgroundPartExt);
KW_GRAPHICS_HANDLER(F_DrawBackgroundGeneral);
// The region is the room's, as for tiled sprites, and not the size of the window or view.
KW_GRAPHICS_HANDLER(F_DrawBackgroundTiled);
KW_GRAPHICS_HANDLER(F_DrawBackgroundTiledExt);

// Surfaces and targets (SurfaceFunctions.cpp).
KW_GRAPHICS_HANDLER(F_SurfaceCreate);
KW_GRAPHICS_HANDLER(F_SurfaceCreateExt);
KW_GRAPHICS_HANDLER(F_SurfaceResize);
KW_GRAPHICS_HANDLER(F_SurfaceFree);
KW_GRAPHICS_HANDLER(F_SurfaceExists);
KW_GRAPHICS_HANDLER(F_SurfaceGetWidth);
KW_GRAPHICS_HANDLER(F_SurfaceGetHeight);
KW_GRAPHICS_HANDLER(F_SurfaceGetTexture);
// Surface_SetTarget_Direct is the typed counterpart and returns true when the surface became the
// target. Drawing that relies on the new target should depend on that answer.
KW_GRAPHICS_HANDLER(F_SurfaceSetTarget);
KW_GRAPHICS_HANDLER(F_SurfaceSetTargetExt);
// Ends what a set-target call began, so the order in a script is set, draw, reset.
KW_GRAPHICS_HANDLER(F_SurfaceResetTarget);

// Drawing surfaces (SurfaceDrawFunctions.cpp).
KW_GRAPHICS_HANDLER(F_DrawSurface);
KW_GRAPHICS_HANDLER(F_DrawSurfaceExt);
KW_GRAPHICS_HANDLER(F_DrawSurfaceStretched);
KW_GRAPHICS_HANDLER(F_DrawSurfaceStretchedExt);
KW_GRAPHICS_HANDLER(F_DrawSurfacePart);
KW_GRAPHICS_HANDLER(F_DrawSurfacePartExt);
KW_GRAPHICS_HANDLER(F_DrawSurfaceGeneral);
// Uses the same room rectangle as the tiled sprites and backgrounds, so a change to
// Graphics_RoomSize affects all three groups.
KW_GRAPHICS_HANDLER(F_DrawSurfaceTiled);
KW_GRAPHICS_HANDLER(F_DrawSurfaceTiledExt);

// Reading, copying and saving surfaces and the screen (SurfaceReadFunctions.cpp).
KW_GRAPHICS_HANDLER(F_SurfaceSave);
KW_GRAPHICS_HANDLER(F_SurfaceSavePart);
KW_GRAPHICS_HANDLER(F_SurfaceGetPixel);
KW_GRAPHICS_HANDLER(F_SurfaceGetPixelExt);
KW_GRAPHICS_HANDLER(F_SurfaceCopy);
KW_GRAPHICS_HANDLER(F_SurfaceCopyPart);
KW_GRAPHICS_HANDLER(F_ScreenSave);
KW_GRAPHICS_HANDLER(F_ScreenSavePart);

// Tiles of the current room (TileFunctions.cpp).
KW_GRAPHICS_HANDLER(F_TileGetX);
// Tile handlers work on the current room, so what they find changes when the room does.
KW_GRAPHICS_HANDLER(F_TileGetY);
KW_GRAPHICS_HANDLER(F_TileGetLeft);
KW_GRAPHICS_HANDLER(F_TileGetTop);
KW_GRAPHICS_HANDLER(F_TileGetWidth);
KW_GRAPHICS_HANDLER(F_TileGetHeight);
KW_GRAPHICS_HANDLER(F_TileGetDepth);
KW_GRAPHICS_HANDLER(F_TileGetVisible);
KW_GRAPHICS_HANDLER(F_TileGetXScale);
KW_GRAPHICS_HANDLER(F_TileGetYScale);
KW_GRAPHICS_HANDLER(F_TileGetBlend);
KW_GRAPHICS_HANDLER(F_TileGetAlpha);
KW_GRAPHICS_HANDLER(F_TileGetBackground);
KW_GRAPHICS_HANDLER(F_TileSetVisible);
KW_GRAPHICS_HANDLER(F_TileSetBackground);
KW_GRAPHICS_HANDLER(F_TileSetRegion);
KW_GRAPHICS_HANDLER(F_TileSetPosition);
KW_GRAPHICS_HANDLER(F_TileSetDepth);
KW_GRAPHICS_HANDLER(F_TileSetScale);
KW_GRAPHICS_HANDLER(F_TileSetBlend);
KW_GRAPHICS_HANDLER(F_TileSetAlpha);
KW_GRAPHICS_HANDLER(F_TileGetCount);
KW_GRAPHICS_HANDLER(F_TileGetId);
KW_GRAPHICS_HANDLER(F_TileGetIds);
KW_GRAPHICS_HANDLER(F_TileGetIdsAtDepth);
KW_GRAPHICS_HANDLER(F_TileAdd);
KW_GRAPHICS_HANDLER(F_TileExists);
KW_GRAPHICS_HANDLER(F_TileDelete);
KW_GRAPHICS_HANDLER(F_TileLayerHide);
KW_GRAPHICS_HANDLER(F_TileLayerShow);
KW_GRAPHICS_HANDLER(F_TileLayerDelete);
KW_GRAPHICS_HANDLER(F_TileLayerShift);
KW_GRAPHICS_HANDLER(F_TileLayerFind);
KW_GRAPHICS_HANDLER(F_TileLayerDeleteAt);
KW_GRAPHICS_HANDLER(F_TileLayerDepth);

// Skeletons (skeleton/SkeletonFunctions.cpp).
KW_GRAPHICS_HANDLER(F_SkeletonAnimationSet);
// The skeleton handlers are defined in their own directory but are declared here, because the
// graphics family registers them with the rest.
KW_GRAPHICS_HANDLER(F_SkeletonAnimationSetExt);
KW_GRAPHICS_HANDLER(F_SkeletonAnimationGet);
KW_GRAPHICS_HANDLER(F_SkeletonAnimationGetDuration);
KW_GRAPHICS_HANDLER(F_SkeletonAnimationClear);
KW_GRAPHICS_HANDLER(F_SkeletonAnimationMix);
KW_GRAPHICS_HANDLER(F_SkeletonSkinSet);
KW_GRAPHICS_HANDLER(F_SkeletonSkinGet);
KW_GRAPHICS_HANDLER(F_SkeletonAttachmentSet);
KW_GRAPHICS_HANDLER(F_SkeletonAttachmentGet);
KW_GRAPHICS_HANDLER(F_SkeletonAttachmentCreate);
KW_GRAPHICS_HANDLER(F_SkeletonCollisionDrawSet);
KW_GRAPHICS_HANDLER(F_SkeletonBoneDataGet);
KW_GRAPHICS_HANDLER(F_SkeletonBoneDataSet);
KW_GRAPHICS_HANDLER(F_SkeletonBoneStateGet);
KW_GRAPHICS_HANDLER(F_SkeletonBoneStateSet);
KW_GRAPHICS_HANDLER(F_DrawSkeleton);
KW_GRAPHICS_HANDLER(F_DrawSkeletonTime);
KW_GRAPHICS_HANDLER(F_DrawSkeletonCollision);
KW_GRAPHICS_HANDLER(F_SkeletonAnimationList);
KW_GRAPHICS_HANDLER(F_SkeletonSkinList);
KW_GRAPHICS_HANDLER(F_SkeletonSlotData);
