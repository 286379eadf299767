// Lights of 3-D drawing: eight lights, each directional or a point light with a range, and
// one ambient colour. Every definition goes two ways: into the device's fixed-function lights
// (used while no shader is applied and lighting is on) and into the light table, from which
// an applied shader's reserved light uniforms are fed. Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t kLightCount = 8;

struct LightTable {
    float enabled[kLightCount] = {};
    float colour[kLightCount][4] = {};          // red, green, blue, alpha 0..1
    float direction[kLightCount][4] = {};       // directional: the direction negated, and 1
    float positionRange[kLightCount][4] = {};   // point: x, y, z and range
    bool lighting = false;                      // d3d_set_lighting
    uint32_t ambient = 0xFFFFFFFFu;             // script colour, the top byte read as alpha
};
extern LightTable g_LightTable;

// Puts the table back to its start.
void Lights_Reset();

// The device material (white diffuse, ambient and specular, no emission, power 1) and the
// ambient render state of a script colour (its top byte as alpha).
void GR_D3D_SetMaterial(uint32_t colour);
// The device side of a light: a directional light of a direction and colour, a point light
// of a position, range and colour (colours are script colours; the alpha sent is 0).
void Light_DefineDirection(int32_t index, float x, float y, float z, uint32_t colour);
void Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
void Light_Enable(int32_t index, bool on);

// The light operations of the built-ins (the index is 0 to 7; the table and the device both
// change). A direction of length 0 makes a light that adds nothing: black, with a stand-in
// direction, so that nothing downstream divides by zero.
void Lights_DefineAmbient(uint32_t colour);
void Lights_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour);
void Lights_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
void Lights_Enable(int32_t index, bool on);
