// The user-primitive built-ins: a primitive of one kind (with or without a texture) built
// vertex by vertex and submitted at its end. The graphics core holds the vertices (at most
// 1,001) and resolves the texture value, refusing one that names no texture or entry.
#include "graphics/Primitives2D.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsHandlers.h"

KW_GRAPHICS_HANDLER(F_DrawPrimitiveBegin) { GR_Primitive_Begin(ReadArg<int32_t>(args, 0), -1.0); }

KW_GRAPHICS_HANDLER(F_DrawPrimitiveBeginTexture) {
    const int32_t kind = ReadArg<int32_t>(args, 0);
    GR_Primitive_Begin(kind, GraphicsArg_Texture(args, 1));
}

KW_GRAPHICS_HANDLER(F_DrawPrimitiveEnd) { GR_Primitive_End(); }

KW_GRAPHICS_HANDLER(F_DrawVertex) {
    const auto [x, y] = ReadArgs<float, float>(args);
    GR_Primitive_Vertex(x, y);
}

KW_GRAPHICS_HANDLER(F_DrawVertexColour) {
    const auto [x, y, colour, alpha] = ReadArgs<float, float, uint32_t, float>(args);
    GR_Primitive_Vertex_Colour(x, y, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawVertexTexture) {
    const auto [x, y, u, v] = ReadArgs<float, float, float, float>(args);
    GR_Primitive_Vertex_Texture(x, y, u, v);
}

KW_GRAPHICS_HANDLER(F_DrawVertexTextureColour) {
    const auto [x, y, u, v, colour, alpha] = ReadArgs<float, float, float, float, uint32_t, float>(args);
    GR_Primitive_Vertex_Texture_Colour(x, y, u, v, colour, alpha);
}
