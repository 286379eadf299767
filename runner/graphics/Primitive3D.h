// The 3-D primitive builder: vertices of one primitive are collected in a fixed array of
// 36-byte vertices and handed to the vertex batch as one request, or, while a model is
// replayed, to that model's recorder. A full array is submitted part by part, keeping the
// vertices a strip or fan needs to go on. Main thread only.
#pragma once
#include <cstdint>

#include "graphics/VertexBatch.h"

struct GraphicsRecorder;
struct TexturePageEntry;

// Vertices held before a partial submit: 999 for triangle lists (whole triangles), else 1000.
constexpr int32_t kPrimitive3DCapacity = 1000;
constexpr int32_t kPrimitive3DListCapacity = 999;

struct Primitive3DState {
    int32_t kind = 0;
    int32_t count = 0;
    int32_t capacity = kPrimitive3DCapacity;
    int32_t texture = -1;                 // texture index, -1 for none
    TexturePageEntry* entry = nullptr;    // the entry a texture value named, with its page size
    float pageWidth = 1.0f;
    float pageHeight = 1.0f;
    GraphicsRecorder* recorder = nullptr;
    BatchVertex36 vertices[kPrimitive3DCapacity];
};
extern Primitive3DState g_Primitive3D;

// The colour a vertex without a colour of its own takes: the draw colour with bit 0 cleared.
uint32_t Primitive3D_DrawColour();
// A script colour of a vertex's own, with the lowest bit of red set, and its alpha 0..1.
uint32_t Primitive3D_OwnColour(uint32_t scriptColour, double alpha);

// Starts a primitive of a kind with a texture value: -1 none, a valid texture index, or an
// entry handle (its page is the texture and texture coordinates map into the entry). Any
// other value draws without a texture.
void GR_D3D_PrimitiveBegin(int32_t kind, double texture);
void GR_D3D_AddVertex(float x, float y, float z);
void GR_D3D_AddVertexColour(float x, float y, float z, uint32_t colour, double alpha);
void GR_D3D_AddVertexTexture(float x, float y, float z, float u, float v);
void GR_D3D_AddVertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, double alpha);
void GR_D3D_AddVertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_D3D_AddVertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour,
                                  double alpha);
void GR_D3D_AddVertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_D3D_AddVertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                         uint32_t colour, double alpha);
// Submits the held vertices (nothing for a kind outside 1 to 6).
void GR_D3D_PrimitiveEnd();

// Appends one finished vertex (texture coordinates as given), after a partial submit when
// the array is full. The shapes build their vertices through it.
void Primitive3D_Append(const BatchVertex36& vertex);
