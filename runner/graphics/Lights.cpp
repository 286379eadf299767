/*
 * Keeps each light in two places: the light table and the device's fixed-function lights. The
 * Lights_ operations write the table first and then call the device side, which draws the pending
 * batch before changing state and does nothing without a device, so the table is filled either
 * way. A slot holds one kind of light at a time: defining one kind zeroes the table entry of the
 * other. Indexes are used unchecked, so callers must keep them within 0 to 7.
 */
#include "graphics/Lights.h"

#include <cmath>

#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"

LightTable g_LightTable;

namespace {
namespace KW_LOCAL {

constexpr float kByteScale = 1.0f / 255.0f;

// Red sits in the low byte: 0x0080FF gives red 1, green about 0.5 and blue 0. The top byte is
// ignored.
GfxColorValue DiffuseOf(uint32_t colour) {
    GfxColorValue c;
    c.r = static_cast<float>(colour & 0xFFu) * kByteScale;
    c.g = static_cast<float>((colour >> 8) & 0xFFu) * kByteScale;
    c.b = static_cast<float>((colour >> 16) & 0xFFu) * kByteScale;
    c.a = 0.0f;
    return c;
}

void SetTableColour(int32_t index, uint32_t colour) {
    float* c = g_LightTable.colour[index];
    c[0] = static_cast<float>(colour & 0xFFu) * kByteScale;
    c[1] = static_cast<float>((colour >> 8) & 0xFFu) * kByteScale;
    c[2] = static_cast<float>((colour >> 16) & 0xFFu) * kByteScale;
    c[3] = 1.0f;
}

void Set4(float* out, float a, float b, float c, float d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

// The device's fixed-function state changes at once: the pending batch is drawn first.
bool DeviceReady() {
    if (g_pGfxDevice == nullptr) return false;
    GraphicsFlush();
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

// Changes the table alone; lights already set on the device stay as they are.
void Lights_Reset() { g_LightTable = LightTable{}; }

void GR_D3D_SetMaterial(uint32_t colour) {
    if (!KW_LOCAL::DeviceReady()) return;
    GfxMaterial material;
    material.Diffuse = material.Ambient = material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    material.Power = 1.0f;
    g_pGfxDevice->SetMaterial(material);
    g_pGfxDevice->SetRenderState(GFX_RS_AMBIENT, GR_SwapRedBlue(colour));
}

void Light_DefineDirection(int32_t index, float x, float y, float z, uint32_t colour) {
    if (!KW_LOCAL::DeviceReady()) return;
    GfxLight light;
    light.Type = GFX_LIGHT_DIRECTIONAL;
    light.Diffuse = KW_LOCAL::DiffuseOf(colour);
    light.Direction = {x, y, z};
    g_pGfxDevice->SetLight(static_cast<uint32_t>(index), light);
}

void Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    if (!KW_LOCAL::DeviceReady()) return;
    GfxLight light;
    light.Type = GFX_LIGHT_POINT;
    light.Diffuse = KW_LOCAL::DiffuseOf(colour);
    light.Position = {x, y, z};
    light.Range = range;
    light.Attenuation0 = 1.0f;
    // With the constant term 1, the two terms sum to 2 at the full range: a range of 200 gives
    // 0.005 per unit. A range of 0 or less skips the division.
    if (range > 0.0f) light.Attenuation1 = 1.0f / range;
    g_pGfxDevice->SetLight(static_cast<uint32_t>(index), light);
}

void Light_Enable(int32_t index, bool on) {
    if (!KW_LOCAL::DeviceReady()) return;
    g_pGfxDevice->LightEnable(static_cast<uint32_t>(index), on);
}

void Lights_DefineAmbient(uint32_t colour) {
    g_LightTable.ambient = colour;
    GR_D3D_SetMaterial(colour);
}

void Lights_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour) {
    using namespace KW_LOCAL;
    // The length is worked out in double precision so that large components cannot overflow.
    const double x = dx, y = dy, z = dz;
    const float length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    Set4(g_LightTable.positionRange[index], 0.0f, 0.0f, 0.0f, 0.0f);
    // Written as a negation so that NaN is caught too; the finite test catches a length too large
    // for a float.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        // No direction to light along: a black light pointing down the z axis.
        Set4(g_LightTable.colour[index], 0.0f, 0.0f, 0.0f, 1.0f);
        Set4(g_LightTable.direction[index], 0.0f, 0.0f, -1.0f, 1.0f);
        Light_DefineDirection(index, 0.0f, 0.0f, 1.0f, 0);
        return;
    }
    SetTableColour(index, colour);
    // The table points towards the light, the device along its rays: (3, 0, 4) has length 5 and is
    // stored as (-0.6, 0, -0.8) but sent as (0.6, 0, 0.8).
    Set4(g_LightTable.direction[index], -dx / length, -dy / length, -dz / length, 1.0f);
    Light_DefineDirection(index, dx / length, dy / length, dz / length, colour | 0xFF000000u);
}

void Lights_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    using namespace KW_LOCAL;
    Set4(g_LightTable.direction[index], 0.0f, 0.0f, 0.0f, 0.0f);
    Set4(g_LightTable.positionRange[index], x, y, z, range);
    SetTableColour(index, colour);
    Light_DefinePoint(index, x, y, z, range, colour & 0xFFFFFFu);
}

void Lights_Enable(int32_t index, bool on) {
    g_LightTable.enabled[index] = on ? 1.0f : 0.0f;
    Light_Enable(index, on);
}
