// The 3-D shapes: block, cylinder, cone, ellipsoid, wall and floor, built through the 3-D
// primitive builder (so a model being replayed records them). Every shape draws with texture
// repeat on for all stages and puts the previous repeat setting back; texture coordinates run
// from 0 to the horizontal and vertical repeat counts over the texture as a whole. Vertices
// take the draw colour.
#pragma once
#include <cstdint>

// Round shapes use 3 to 128 steps around.
constexpr int32_t kShapeMinSteps = 3;
constexpr int32_t kShapeMaxSteps = 128;

void GR_D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hrepeat,
                      float vrepeat);
void GR_D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hrepeat,
                         float vrepeat, bool closed, int32_t steps);
void GR_D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hrepeat,
                     float vrepeat, bool closed, int32_t steps);
void GR_D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hrepeat,
                          float vrepeat, int32_t steps);
// A wall (or floor) of length 0 draws nothing.
void GR_D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hrepeat,
                     float vrepeat);
void GR_D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hrepeat,
                      float vrepeat);
