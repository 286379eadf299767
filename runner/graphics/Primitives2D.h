// The draw colour and alpha, the circle precision, the clears and the back ends of the
// 2-D shape built-ins: points, lines, triangles, rectangles, ellipses and circles, rounded
// rectangles, arrows, buttons, health bars and user primitives. Every shape writes its
// vertices straight into the vertex batch, without a texture, at the current depth.
// Colours given to shapes are script colours used with the current draw alpha.
#pragma once
#include <cstdint>

// Points, lines and outlines are shifted by this many pixels before they are written.
constexpr float kPrimitiveOffset = 1.0f;
constexpr int32_t kUserPrimitiveMaxVertices = 1001;

struct DrawColourState {
    uint32_t colour = 0xFF000000u;  // device colour
    uint32_t alpha = 255;
    int32_t circlePrecision = 24;
    float cosTable[65] = {};
    float sinTable[65] = {};
};
extern DrawColourState g_DrawColour;

// Start-up: black, opaque, 24 segments.
void GR_Draw_Init();

void GR_SetColour(uint32_t scriptColour);
void GR_SetAlpha(double alpha);
uint32_t GR_GetColour();   // script order, the alpha byte on top
double GR_GetAlpha();
// A script colour as a device colour with the current draw alpha.
uint32_t GR_ColourWithDrawAlpha(uint32_t scriptColour);

// colour: a script colour with an alpha byte on top.
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_Clear_Alpha(uint32_t colour, double alpha);

void GR_Draw_Point(float x, float y);
void GR_Draw_Point_Colour(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_Line_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width);
void GR_Draw_Line_Width_Colour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_Triangle_Colour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                             uint32_t c3, bool outline);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Rectangle_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                              uint32_t c4, bool outline);
void GR_SetCirclePrecision(int32_t n);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_Circle_Colour(float x, float y, float r, uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Ellipse_Colour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, bool outline);
// The colours are device colours.
void GR_Draw_Ellipse_Base(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, bool outline);
void GR_Draw_RoundRect_Colour(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t c1, uint32_t c2,
                              bool outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour,
                       uint32_t minColour, uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack,
                       bool showBorder);

// User primitives. The texture is a script texture value (-1 none, a texture index or an
// entry handle); anything else is the fatal error "Illegal texture supplied.".
void GR_Primitive_Begin(int32_t kind, double texture);
void GR_Primitive_Vertex(float x, float y);
void GR_Primitive_Vertex_Colour(float x, float y, uint32_t colour, double alpha);
void GR_Primitive_Vertex_Texture(float x, float y, float u, float v);
void GR_Primitive_Vertex_Texture_Colour(float x, float y, float u, float v, uint32_t colour, double alpha);
void GR_Primitive_End();
// The vertices held by the current user primitive.
int32_t GR_Primitive_VertexCount();
