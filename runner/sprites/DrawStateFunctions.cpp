// The draw-state built-ins: draw colour and alpha, blending, the colour write mask, the alpha
// test, circle precision, the quad-corner mode, and the font and alignment of text. The state
// lives in the graphics core; these convert the arguments and answer in script form.
#include "graphics/DrawTPE.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/TextDraw.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/GraphicsHandlers.h"

void GR_Text_SetFont_Direct(int32_t font) { GR_Text_SetFont(font); }
void GR_Text_SetHAlign_Direct(int32_t align) { GR_Text_SetHAlign(align); }

KW_GRAPHICS_HANDLER(F_DrawSetColour) { GR_SetColour(static_cast<uint32_t>(Arg_GetInt32(args, 0)) & 0xFFFFFFu); }
KW_GRAPHICS_HANDLER(F_DrawGetColour) { DynValue_SetReal(result, GR_GetColour() & 0xFFFFFFu); }
KW_GRAPHICS_HANDLER(F_DrawSetAlpha) { GR_SetAlpha(Arg_GetReal(args, 0)); }
KW_GRAPHICS_HANDLER(F_DrawGetAlpha) { DynValue_SetReal(result, GR_GetAlpha()); }

KW_GRAPHICS_HANDLER(F_DrawSetBlendMode) { GR_SetBlendMode(Arg_GetInt32(args, 0)); }

KW_GRAPHICS_HANDLER(F_DrawSetBlendModeExt) {
    const auto [source, destination] = ReadArgs<uint32_t, uint32_t>(args);
    GR_SetBlendPair(source, destination);
}

KW_GRAPHICS_HANDLER(F_DrawSetColourWriteEnable) {
    const auto [red, green, blue, alpha] = ReadArgs<bool, bool, bool, bool>(args);
    GR_SetColourWriteMask(red, green, blue, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSetAlphaTest) { GR_SetAlphaTest(Arg_GetBool(args, 0)); }
KW_GRAPHICS_HANDLER(F_DrawGetAlphaTest) { DynValue_SetReal(result, GR_GetAlphaTest() ? 1.0 : 0.0); }
KW_GRAPHICS_HANDLER(F_DrawSetAlphaTestRefValue) { GR_SetAlphaTestRef(static_cast<uint32_t>(Arg_GetInt32(args, 0))); }
KW_GRAPHICS_HANDLER(F_DrawGetAlphaTestRefValue) { DynValue_SetReal(result, GR_GetAlphaTestRef()); }

KW_GRAPHICS_HANDLER(F_DrawSetCirclePrecision) { GR_SetCirclePrecision(Arg_GetInt32(args, 0)); }
KW_GRAPHICS_HANDLER(F_ShaderEnableCornerId) { GR_SetCornerIdFlag(Arg_GetBool(args, 0)); }

KW_GRAPHICS_HANDLER(F_DrawSetFont) { GR_Text_SetFont(Arg_GetInt32(args, 0)); }
KW_GRAPHICS_HANDLER(F_DrawSetHAlign) { GR_Text_SetHAlign(Arg_GetInt32(args, 0)); }
KW_GRAPHICS_HANDLER(F_DrawSetVAlign) { GR_Text_SetVAlign(Arg_GetInt32(args, 0)); }
