// The 3-D primitive and shape built-ins: they read their arguments as reals (coordinates,
// normals, texture coordinates, alphas and repeats narrowed to floats, colours, kinds and
// step counts rounded) and hand them to the primitive builder and the shapes. No result.
#include "graphics/D3DArgs.h"
#include "graphics/D3DHandlers.h"
#include "graphics/Primitive3D.h"
#include "graphics/Shapes3D.h"

namespace {
namespace KW_LOCAL {

// A block, wall or floor: the box, the texture and the repeats.
template <typename Shape>
void DrawBox(Shape draw, DynValue* args, int argc) {
    const D3DArgs<9> a(args, argc);
    draw(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Texture(6), a.Float(7), a.Float(8));
}

// A cylinder or cone: the box, the texture, the repeats, closed and the steps.
template <typename Shape>
void DrawRound(Shape draw, DynValue* args, int argc) {
    const D3DArgs<11> a(args, argc);
    draw(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Texture(6), a.Float(7), a.Float(8),
         a.Switch(9), a.Rounded(10));
}

}  // namespace KW_LOCAL
}  // namespace

KW_D3D_HANDLER(F_D3DPrimitiveBegin) { GR_D3D_PrimitiveBegin(D3DArgs<1>(args, argc).Rounded(0), -1.0); }

KW_D3D_HANDLER(F_D3DPrimitiveBeginTexture) {
    const D3DArgs<2> a(args, argc);
    GR_D3D_PrimitiveBegin(a.Rounded(0), a.Texture(1));
}

KW_D3D_HANDLER(F_D3DPrimitiveEnd) { GR_D3D_PrimitiveEnd(); }

KW_D3D_HANDLER(F_D3DVertex) { D3D_CallWithFloats<3>(GR_D3D_AddVertex, args, argc); }

KW_D3D_HANDLER(F_D3DVertexColour) {
    const D3DArgs<5> a(args, argc);
    GR_D3D_AddVertexColour(a.Float(0), a.Float(1), a.Float(2), a.Colour(3), a.Float(4));
}

KW_D3D_HANDLER(F_D3DVertexTexture) { D3D_CallWithFloats<5>(GR_D3D_AddVertexTexture, args, argc); }

KW_D3D_HANDLER(F_D3DVertexTextureColour) {
    const D3DArgs<7> a(args, argc);
    GR_D3D_AddVertexTextureColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Colour(5),
                                  a.Float(6));
}

KW_D3D_HANDLER(F_D3DVertexNormal) { D3D_CallWithFloats<6>(GR_D3D_AddVertexNormal, args, argc); }

KW_D3D_HANDLER(F_D3DVertexNormalColour) {
    const D3DArgs<8> a(args, argc);
    GR_D3D_AddVertexNormalColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Colour(6),
                                 a.Float(7));
}

KW_D3D_HANDLER(F_D3DVertexNormalTexture) { D3D_CallWithFloats<8>(GR_D3D_AddVertexNormalTexture, args, argc); }

KW_D3D_HANDLER(F_D3DVertexNormalTextureColour) {
    const D3DArgs<10> a(args, argc);
    GR_D3D_AddVertexNormalTextureColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5),
                                        a.Float(6), a.Float(7), a.Colour(8), a.Float(9));
}

KW_D3D_HANDLER(F_D3DDrawBlock) { KW_LOCAL::DrawBox(GR_D3D_DrawBlock, args, argc); }

KW_D3D_HANDLER(F_D3DDrawCylinder) { KW_LOCAL::DrawRound(GR_D3D_DrawCylinder, args, argc); }

KW_D3D_HANDLER(F_D3DDrawCone) { KW_LOCAL::DrawRound(GR_D3D_DrawCone, args, argc); }

KW_D3D_HANDLER(F_D3DDrawEllipsoid) {
    const D3DArgs<10> a(args, argc);
    GR_D3D_DrawEllipsoid(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Texture(6),
                         a.Float(7), a.Float(8), a.Rounded(9));
}

KW_D3D_HANDLER(F_D3DDrawWall) { KW_LOCAL::DrawBox(GR_D3D_DrawWall, args, argc); }

KW_D3D_HANDLER(F_D3DDrawFloor) { KW_LOCAL::DrawBox(GR_D3D_DrawFloor, args, argc); }
