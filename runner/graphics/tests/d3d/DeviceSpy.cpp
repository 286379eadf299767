/*
 * Puts the spy in place of the global device on construction and puts the old device back on
 * destruction; the setters in between note their arguments, then pass the call on and return the
 * real device's answer.
 */
#include "DeviceSpy.h"

#include "graphics/GraphicsDevice.h"

DeviceSpy::DeviceSpy() : m_Real(g_pGfxDevice) { g_pGfxDevice = this; }

DeviceSpy::~DeviceSpy() { g_pGfxDevice = m_Real; }

bool DeviceSpy::SetLight(uint32_t index, const GfxLight& light) {
    if (index < GFX_MAX_LIGHTS) {
        lights[index] = light;
        lightSet[index] = true;
    }
    return m_Real->SetLight(index, light);
}

bool DeviceSpy::LightEnable(uint32_t index, bool on) {
    if (index < GFX_MAX_LIGHTS) lightOn[index] = on;
    return m_Real->LightEnable(index, on);
}

bool DeviceSpy::SetMaterial(const GfxMaterial& m) {
    material = m;
    materialSet = true;
    return m_Real->SetMaterial(m);
}
